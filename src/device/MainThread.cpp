#include "device/MainThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

void MainThread::BeginInvokeOnMainThread(QObject* context, std::function<void()> action) {
    // A queued call on an object of the main thread runs on the main thread; Qt drops it when
    // the object is gone by then.
    QObject* target = context ? context : QCoreApplication::instance();
    QMetaObject::invokeMethod(target, std::move(action), Qt::QueuedConnection);
}

bool MainThread::IsMainThread() {
    return QCoreApplication::instance() &&
           QThread::currentThread() == QCoreApplication::instance()->thread();
}
