#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

// Destructive: accepting destroys something (a delete, a reset, a replace), so cancel is the
// default button and accept looks dangerous.
enum class AlertKind { Plain, Destructive };

// One alert as a page asks for it. Accept is empty for the one-button form, whose only
// button carries Cancel.
struct Alert {
    QString Title;
    QString Message;
    QString Accept;
    QString Cancel;
    AlertKind Kind = AlertKind::Plain;
};

// Shows the alerts of ContentPage::DisplayAlertAsync. The default shows a message box over
// the page's window without blocking the event loop; tests put a scripted presenter in its
// place.
class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    static AlertPresenter& Default();
    // Replaces the default instance; nullptr restores the message box.
    static void SetDefault(std::shared_ptr<AlertPresenter> presenter);

    // Answers true for the accept button, false for cancel or a closed box.
    virtual QCoro::Task<bool> ShowAsync(QPointer<QWidget> page, Alert alert);

    // The dynamic property that marks the accept button of a destructive alert, which the
    // application sheet draws in its danger colours.
    static constexpr const char* DestructiveProperty = "destructive";
};
