#pragma once

#include "pages/PageActions.h"
#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class VaultService;
struct Contact;

namespace Ui {
class ContactDetailPage;
}

// Shows one stored contact, looked up by the escaped name of the route's query each time the
// page is shown. Without a contact found, every button does nothing.
class ContactDetailPage : public ContentPage {
    Q_OBJECT
    Q_PROPERTY(QString ContactName READ ContactName WRITE SetContactName)
    Q_CLASSINFO("QueryProperty:name", "ContactName")
public:
    static const QString TitleText;
    static const QString DeleteText;
    static const QString CopyConfirmation;
    static const QString DatePrefix;
    static const QString DeleteTitle;
    static const QString DeleteMessageStart;
    static const QString DeleteMessageEnd;
    static const QString DeleteAcceptText;
    static const QString DeleteCancelText;

    explicit ContactDetailPage(std::shared_ptr<VaultService> vault);
    ~ContactDetailPage() override;

    // As received from the query, still escaped.
    QString ContactName() const { return _contactName; }
    void SetContactName(const QString& name) { _contactName = name; }

protected:
    void OnAppearing() override;

private:
    QCoro::Task<> OnCopyKeyClicked();
    QCoro::Task<> OnSendCardClicked();
    QCoro::Task<> OnShowQrClicked();
    QCoro::Task<> OnDeleteClicked();
    // Hands the contact to the route's page; the two share buttons differ by route.
    QCoro::Task<> ShareAsync(QString route);
    void ShowStatus(const QString& message);

    std::unique_ptr<Ui::ContactDetailPage> ui;
    PageActions _actions;
    std::shared_ptr<VaultService> _vault;
    std::shared_ptr<Contact> _contact;
    QString _contactName;
};
