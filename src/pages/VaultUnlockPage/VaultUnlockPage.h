#pragma once

#include "pages/PageActions.h"
#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QString>
#include <QtGlobal>
#include <chrono>
#include <memory>

class VaultService;

namespace Ui {
class VaultUnlockPage;
}

// Opens the vault with its password. Wrong passwords are counted on this page object; from
// the fifth on, each one sends the user back to the message page after a pause.
class VaultUnlockPage : public ContentPage {
    Q_OBJECT
public:
    static const QString TitleText;
    static const QString SymbolText;
    static const QString ExplanationText;
    static const QString WrongPasswordText;
    static const QString LockoutMessage;
    static constexpr std::chrono::milliseconds LockoutPause{1500};

    explicit VaultUnlockPage(std::shared_ptr<VaultService> vault);
    ~VaultUnlockPage() override;

private:
    // Also the entry's return key.
    QCoro::Task<> OnUnlockClicked();
    QCoro::Task<> OnCancelClicked();
    void ShowError(const QString& message);

    std::unique_ptr<Ui::VaultUnlockPage> ui;
    PageActions _actions;
    std::shared_ptr<VaultService> _vault;
    qint32 _failedAttempts = 0;
};
