#pragma once

#include "AppHarness.h"

#include "toolkit/AlertPresenter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

// The message box itself in place of the scripted alerts, for the life of the object.
class RealAlerts {
public:
    explicit RealAlerts(AppHarness& app) : _app(app) { AlertPresenter::SetDefault(nullptr); }
    ~RealAlerts() { AlertPresenter::SetDefault(_app.Fakes().Alerts); }
    RealAlerts(const RealAlerts&) = delete;
    RealAlerts& operator=(const RealAlerts&) = delete;

    // Waits for the open message box and its first drawing; null when none opens.
    static QMessageBox* WaitForBox() {
        QMessageBox* found = nullptr;
        (void)QTest::qWaitFor([&found] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                    found = box;
                }
            }
            return found != nullptr;
        });
        if (found != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(found));
        }
        return found;
    }

    // Whether a message box is still shown.
    static bool BoxOpen() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<QMessageBox*>(widget) != nullptr && widget->isVisible()) {
                return true;
            }
        }
        return false;
    }

    static QPushButton* ButtonOf(QMessageBox* box, const QString& text) {
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == text) {
                return qobject_cast<QPushButton*>(button);
            }
        }
        return nullptr;
    }

private:
    AppHarness& _app;
};
