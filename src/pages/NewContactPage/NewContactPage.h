#pragma once

#include "pages/PageActions.h"
#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class VaultService;

namespace Ui {
class NewContactPage;
}

// Creates a contact by hand. The key field starts with a fresh random key; the share buttons
// hand the current name and key to the send or QR page without storing anything.
class NewContactPage : public ContentPage {
    Q_OBJECT
public:
    static const QString TitleText;
    static const QString NameCaptionText;
    static const QString NamePlaceholderText;
    static const QString NoteCaptionText;
    static const QString NotePlaceholderText;
    static const QString NewKeyText;
    static const QString SaveText;
    static const QString NewKeyConfirmation;
    static const QString CopyConfirmation;
    static const QString MissingInputMessage;
    static const QString NameMissingMessage;
    static const QString KeyMissingMessage;

    explicit NewContactPage(std::shared_ptr<VaultService> vault);
    ~NewContactPage() override;

private:
    void OnNewKeyClicked();
    QCoro::Task<> OnCopyKeyClicked();
    QCoro::Task<> OnSaveClicked();
    QCoro::Task<> OnSendCardClicked();
    QCoro::Task<> OnShowQrClicked();
    // Hands the name and key to the route's page; the two share buttons differ by route.
    QCoro::Task<> ShareAsync(QString route);
    bool TryGetInputs(QString& name, QString& key);
    void ShowStatus(const QString& message, bool isError);

    std::unique_ptr<Ui::NewContactPage> ui;
    PageActions _actions;
    std::shared_ptr<VaultService> _vault;
};
