#pragma once

#include "AppHarness.h"

#include "toolkit/ContentPage.h"

#include <QString>
#include <QUrl>
#include <memory>

// Stands in for the send and QR pages where the shell has not got them yet; it only keeps
// the query values the shell sets.
class ContactStandInPage : public ContentPage {
    Q_OBJECT
    Q_PROPERTY(QString ContactName MEMBER _contactName)
    Q_PROPERTY(QString ContactKey MEMBER _contactKey)
    Q_CLASSINFO("QueryProperty:name", "ContactName")
    Q_CLASSINFO("QueryProperty:key", "ContactKey")

private:
    QString _contactName;
    QString _contactKey;
};

// Registers the stand-in for route unless the application already has a page there.
inline void EnsureRoute(AppHarness& app, const QString& route) {
    if (!app.Shell().Routes().contains(route)) {
        app.Shell().RegisterRoute(route, [](ServiceProvider&) -> std::unique_ptr<ContentPage> {
            return std::make_unique<ContactStandInPage>();
        });
    }
}

// A query value that the visible page received, as received and after one decoding.
struct ReceivedValue {
    QString Raw;
    QString Decoded;
};
inline ReceivedValue Received(AppHarness& app, const char* property) {
    ContentPage* page = app.Shell().CurrentPage();
    const QString raw = page != nullptr ? page->property(property).toString() : QString();
    return {raw, QUrl::fromPercentEncoding(raw.toUtf8())};
}
