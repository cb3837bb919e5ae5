/*
 * Declares the send page. The class infos map the route's name and key parameters onto ContactName
 * and ContactKey, whose setters store the values unchanged for AppearingAsync to read. The page
 * also keeps its views, its actions and a shared contact exchange.
 */
#pragma once

#include "pages/PageActions.h"
#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class IContactExchange;

namespace Ui {
class SendContactPage;
}

// Offers the card of one contact (the route's name and key, still escaped) over the contact
// exchange, from each appearing until the page is left.
class SendContactPage : public ContentPage {
    Q_OBJECT
    Q_PROPERTY(QString ContactName READ ContactName WRITE SetContactName)
    Q_PROPERTY(QString ContactKey READ ContactKey WRITE SetContactKey)
    Q_CLASSINFO("QueryProperty:name", "ContactName")
    Q_CLASSINFO("QueryProperty:key", "ContactKey")
public:
    static const QString TitleText;
    static const QString SymbolText;
    static const QString HeadingText;
    static const QString InitialStatusText;
    static const QString ExplanationText;
    static const QString NotEnabledText;
    static const QString SentText;
    static const QString MissingCardText;

    explicit SendContactPage(std::shared_ptr<IContactExchange> exchange);
    ~SendContactPage() override;

    // The accessors pass values through untouched; any unescaping happens only when AppearingAsync
    // reads them.
    QString ContactName() const { return _contactName; }
    void SetContactName(const QString& value) { _contactName = value; }
    QString ContactKey() const { return _contactKey; }
    void SetContactKey(const QString& value) { _contactKey = value; }

protected:
    void OnAppearing() override;
    void OnDisappearing() override;

private:
    QCoro::Task<> OnCancelClicked();
    QCoro::Task<> AppearingAsync();

    std::unique_ptr<Ui::SendContactPage> ui;
    PageActions _actions;
    // Shared so that AppearingAsync can hold its own copy across the send.
    std::shared_ptr<IContactExchange> _exchange;
    QString _contactName;
    QString _contactKey;
};
