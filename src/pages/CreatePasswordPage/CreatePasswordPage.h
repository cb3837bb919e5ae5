#pragma once

#include "core/SecretBytes.h"
#include "pages/PageActions.h"
#include "pages/TwoStepEntry.h"
#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

class VaultService;

namespace Ui {
class CreatePasswordPage;
}

// Takes a new vault password twice (entry, then confirmation) and creates the vault with it.
// The first password is dropped once the vault is created, on a start over and when the page
// is left, which also starts the entry over.
class CreatePasswordPage : public ContentPage {
    Q_OBJECT
public:
    static const QString TitleText;
    static const QString ExplanationText;
    static const QString InitialPromptText;
    static const QString ConfirmPromptText;
    static const QString InitialButtonText;
    static const QString ConfirmButtonText;
    static const QString LengthMessage;
    static constexpr int MinimumLength = 4;
    static constexpr int MaximumLength = 12;

    explicit CreatePasswordPage(std::shared_ptr<VaultService> vault);
    ~CreatePasswordPage() override;

protected:
    void OnDisappearing() override;

private:
    QCoro::Task<> OnSubmitClicked();
    void Reset();
    void ShowError(const QString& message);

    SecretBytes _firstPassword;
    std::unique_ptr<Ui::CreatePasswordPage> ui;
    PageActions _actions;
    std::shared_ptr<VaultService> _vault;
    bool _confirming = false;
    std::optional<TwoStepEntry> _steps;
};
