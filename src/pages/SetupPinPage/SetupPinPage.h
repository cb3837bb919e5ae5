#pragma once

#include "core/SecretBytes.h"
#include "pages/PageActions.h"
#include "pages/TwoStepEntry.h"
#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class PinService;

namespace Ui {
class SetupPinPage;
}

// Takes a new PIN of 4 to 6 characters in two steps, entry and confirmation, and stores it.
// The first PIN is dropped once the PIN is stored, on a start over and when the page is left,
// which also starts the entry over.
class SetupPinPage : public ContentPage {
    Q_OBJECT
public:
    static const QString TitleText;
    static const QString SymbolText;
    static const QString ExplanationText;
    static const QString InitialPrompt;
    static const QString ConfirmPrompt;
    static const QString InitialButtonText;
    static const QString ConfirmButtonText;
    static const QString LengthMessage;

    static constexpr qsizetype MinimumLength = 4;
    static constexpr qsizetype MaximumLength = 6;

    explicit SetupPinPage(std::shared_ptr<PinService> pinService);
    ~SetupPinPage() override;

protected:
    void OnDisappearing() override;

private:
    QCoro::Task<> OnSubmitClicked();
    void ShowError(const QString& message);
    void Reset();

    SecretBytes _firstPin;
    std::unique_ptr<Ui::SetupPinPage> ui;
    PageActions _actions;
    std::shared_ptr<PinService> _pinService;
    bool _confirming = false;
    std::optional<TwoStepEntry> _steps;
};
