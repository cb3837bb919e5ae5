/*
 * Holds one replaceable process-wide instance. The real SetTextAsync sets the text on the
 * application's clipboard directly and awaits nothing before it completes.
 */
#include "device/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace {
std::shared_ptr<Clipboard>& Slot() {
    static std::shared_ptr<Clipboard> instance = std::make_shared<Clipboard>();
    return instance;
}
} // namespace

Clipboard& Clipboard::Default() {
    return *Slot();
}

void Clipboard::SetDefault(std::shared_ptr<Clipboard> clipboard) {
    Slot() = clipboard ? std::move(clipboard) : std::make_shared<Clipboard>();
}

QCoro::Task<> Clipboard::SetTextAsync(QString text) {
    QGuiApplication::clipboard()->setText(text);
    co_return;
}
