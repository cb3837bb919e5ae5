#include "pages/PageActions.h"

#include "device/Clipboard.h"
#include "toolkit/Shell.h"

#include <exception>

QCoro::Task<std::optional<QString>> TryGoToAsync(QString address) {
    std::optional<QString> failure;
    try {
        if (Shell* shell = Shell::Current()) {
            co_await shell->GoToAsync(address);
        }
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    co_return failure;
}

QCoro::Task<std::optional<QString>> TryCopyAsync(QString text) {
    std::optional<QString> failure;
    try {
        co_await Clipboard::Default().SetTextAsync(text);
    } catch (const std::exception& error) {
        failure = QString::fromUtf8(error.what());
    }
    co_return failure;
}
