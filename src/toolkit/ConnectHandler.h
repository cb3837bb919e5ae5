#pragma once

#include "toolkit/StartDetached.h"

#include <QCoroTask>
#include <QMetaMethod>
#include <QObject>
#include <QString>
#include <functional>

// Connects a coroutine handler of a page to a signal; the handler takes none of the signal's
// arguments and runs only while the page lives. Each emission starts it through
// StartDetached, so that what escapes it is reported under the page's, the sender's and the
// signal's names instead of vanishing with the task nobody awaits.
template <typename Sender, typename Signal, typename Page, typename Handler>
QMetaObject::Connection ConnectHandler(Sender* sender, Signal signal, Page* page, Handler handler) {
    const QString senderName = sender->objectName().isEmpty()
                                   ? QString::fromLatin1(sender->metaObject()->className())
                                   : sender->objectName();
    const QString what =
        QStringLiteral("Handling %1 %2 on %3")
            .arg(senderName, QString::fromLatin1(QMetaMethod::fromSignal(signal).name()),
                 QString::fromLatin1(page->metaObject()->className()));
    return QObject::connect(sender, signal, page, [page, handler, what] {
        StartDetached(std::invoke(handler, page), what);
    });
}
