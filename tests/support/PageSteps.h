#pragma once

#include "AppHarness.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPalette>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

// What a user does and sees on any page: find a named view, type, click, read.
namespace PageSteps {

// The named view of the page; a missing view fails the test.
template <typename T> T* View(QWidget* page, const QString& name) {
    T* view = page != nullptr ? page->findChild<T*>(name) : nullptr;
    EXPECT_NE(view, nullptr) << name.toStdString();
    return view;
}
inline QLabel* Label(QWidget* page, const QString& name) {
    return View<QLabel>(page, name);
}
inline QPushButton* Button(QWidget* page, const QString& name) {
    return View<QPushButton>(page, name);
}
inline QLineEdit* LineEntry(QWidget* page, const QString& name) {
    return View<QLineEdit>(page, name);
}

// Waits until the visible page is a TPage and answers it (null on timeout).
template <typename TPage> TPage* WaitForPage(AppHarness& app, int timeoutMs = 5000) {
    return app.WaitForPage<TPage>(timeoutMs);
}

// Empties the entry and types text as keys.
inline void TypeInto(QLineEdit* entry, const QString& text) {
    ASSERT_NE(entry, nullptr);
    entry->setFocus();
    entry->selectAll();
    QTest::keyClick(entry, Qt::Key_Backspace);
    QTest::keyClicks(entry, text);
}

inline void ClickView(QWidget* view) {
    ASSERT_NE(view, nullptr);
    QTest::mouseClick(view, Qt::LeftButton);
}
inline void ClickButton(QWidget* page, const QString& name) {
    ClickView(Button(page, name));
}

// A label as the user sees it: its text when shown, else the empty text.
inline QString Shown(QWidget* page, const QString& name) {
    QLabel* label = Label(page, name);
    return label != nullptr && label->isVisibleTo(page) ? label->text() : QString();
}

// The colour the label's text is drawn in.
inline QColor TextColour(QLabel* label) {
    label->ensurePolished();
    return label->palette().color(QPalette::WindowText);
}

// The texts the named list view's model holds, row by row.
inline QStringList ListTexts(QWidget* page, const QString& name) {
    QStringList texts;
    QListView* view = View<QListView>(page, name);
    for (int row = 0; view != nullptr && row < view->model()->rowCount(); ++row) {
        texts.append(view->model()->index(row, 0).data().toString());
    }
    return texts;
}

} // namespace PageSteps
