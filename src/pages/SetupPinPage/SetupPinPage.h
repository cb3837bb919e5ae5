#pragma once

#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class PinService;

namespace Ui {
class SetupPinPage;
}

// Takes a new PIN of 4 to 6 characters in two steps, entry and confirmation, and stores it.
class SetupPinPage : public ContentPage {
    Q_OBJECT
public:
    static inline const QString TitleText = QStringLiteral("Set up PIN");
    static inline const QString SymbolText = QStringLiteral("\U0001F511");
    static inline const QString ExplanationText =
        QStringLiteral("Choose a PIN of 4 to 6 characters to protect Tovrani.");
    static inline const QString InitialPrompt = QStringLiteral("Enter a new PIN");
    static inline const QString ConfirmPrompt = QStringLiteral("Enter the PIN again");
    static inline const QString InitialButtonText = QStringLiteral("Next");
    static inline const QString ConfirmButtonText = QStringLiteral("Save PIN");
    static inline const QString LengthMessage =
        QStringLiteral("The PIN must have 4 to 6 characters.");

    static constexpr qsizetype MinimumLength = 4;
    static constexpr qsizetype MaximumLength = 6;

    explicit SetupPinPage(std::shared_ptr<PinService> pinService);
    ~SetupPinPage() override;

private:
    QCoro::Task<> OnSubmitClicked();
    void ShowError(const QString& message);
    void Reset();

    QString _firstPin;
    std::unique_ptr<Ui::SetupPinPage> ui;
    std::shared_ptr<PinService> _pinService;
    bool _confirming = false;
};
