#pragma once

#include "AppHarness.h"
#include "FakeBiometricBackend.h"
#include "FakeSecureStorage.h"
#include "PageSteps.h"

#include "core/Base64.h"
#include "services/PinService.h"
#include "toolkit/ContentPage.h"

#include <QCoroTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <chrono>
#include <gtest/gtest.h>

// What a user does and sees on the PIN pages.
namespace PinPageSteps {

inline QLineEdit* Entry(QWidget* page) {
    return PageSteps::LineEntry(page, QStringLiteral("SecretEntry"));
}
using PageSteps::Button;
using PageSteps::Label;
using PageSteps::WaitForPage;

// Empties the entry and types text as keys.
inline void Type(QWidget* page, const QString& text) {
    PageSteps::TypeInto(Entry(page), text);
}

inline void Click(QWidget* page, const char* name) {
    PageSteps::ClickView(Button(page, name));
}

inline void PressReturn(QWidget* page) {
    QTest::keyClick(Entry(page), Qt::Key_Return);
}

// The status line as the user sees it: its text when shown, else the empty text.
inline QString Status(QWidget* page) {
    return PageSteps::Shown(page, QStringLiteral("StatusLabel"));
}

// A PIN in the store as PinService writes it.
inline void StorePin(FakeSecureStorage& storage, const QString& pin) {
    const QByteArray salt = PinService::NewSalt();
    storage.Entries.insert(PinService::PinHashKey, PinService::HashPin(pin, salt));
    storage.Entries.insert(PinService::PinSaltKey, Base64::Encode(salt));
}

// The pages the shell has made so far (an item's page is made when it is first shown).
inline QList<QWidget*> MadePages(Shell& shell) {
    QList<QWidget*> made;
    auto* pages = shell.findChild<QStackedWidget*>(QStringLiteral("ShellPages"));
    for (int i = 0; pages != nullptr && i < pages->count(); ++i) {
        made << pages->widget(i);
    }
    return made;
}

// A store that answers each read a turn of the event loop later, as a keyring does.
class SlowSecureStorage : public FakeSecureStorage {
public:
    QCoro::Task<std::optional<QString>> GetAsync(QString key) override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        const std::optional<QString> value = co_await FakeSecureStorage::GetAsync(key);
        co_return value;
    }
};

} // namespace PinPageSteps
