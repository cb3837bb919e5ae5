#pragma once

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAbstractButton;
class QLineEdit;

// The base of every page. A page owns its Ui:: form, sets its texts in its constructor and
// overrides the two hooks that the shell calls on every change of the visible page.
//
// Query values: a page that takes one declares the property and maps the query parameter
// to it, and the shell sets it (still escaped) before the page is shown:
//   Q_PROPERTY(QString ContactName MEMBER _contactName)
//   Q_CLASSINFO("QueryProperty:name", "ContactName")
class ContentPage : public QWidget {
    Q_OBJECT
public:
    explicit ContentPage(QWidget* parent = nullptr);

    // Shown in the shell's top bar.
    QString Title() const { return _title; }
    void SetTitle(const QString& title);

    // Call after the form is set up (setupUi sets the page's object name).
    void SetBackgroundColor(const QColor& colour);

    // Whether the shell shows its top bar (title, back button) over this page.
    bool NavBarIsVisible() const { return _navBarIsVisible; }
    void SetNavBarIsVisible(bool visible);

    // Escape clicks this button, the page's back or cancel button. On a pushed page that
    // declares none, Escape goes back as the shell's back button does.
    void SetCancelButton(QAbstractButton* button);
    QAbstractButton* CancelButton() const;
    // Focus to the first shown, editable single-line entry in tab order; on a page without
    // one, to the page itself, so that keys typed meanwhile land in no control.
    void FocusFirstEntry();

    // Scrolls a status line that was just shown or changed into sight, with the control the
    // user last worked where both fit. One shown while the page appears leaves the page where
    // it stands.
    void RevealStatus(QWidget* status);

    // An alert over this page: true when the user chose accept, false for cancel.
    QCoro::Task<bool> DisplayAlertAsync(QString title, QString message, QString accept,
                                        QString cancel);
    // The same, where accepting destroys something: cancel is the default button.
    QCoro::Task<bool> DisplayDestructiveAlertAsync(QString title, QString message, QString accept,
                                                   QString cancel);
    // The one-button form; completes when the alert is dismissed.
    QCoro::Task<> DisplayAlertAsync(QString title, QString message, QString cancel);

signals:
    // The title or the top bar's visibility changed.
    void ChromeChanged();
    // The page moved to another step of its own (the confirmation of a two-step entry): like a
    // page the shell opens, it takes nothing of the click that brought it.
    void StepChanged();

protected:
    bool event(QEvent* event) override;

    // Called by the shell each time the page becomes the visible page / stops being it.
    virtual void OnAppearing() {}
    virtual void OnDisappearing() {}

private:
    friend class Shell;
    // A control that takes the keyboard, other than by a click, is scrolled into sight.
    void FollowFocus(QWidget* now);

    QString _title;
    bool _navBarIsVisible = true;
    QPointer<QAbstractButton> _cancelButton;
    // The control of this page that last had the keyboard: what caused the next status.
    QPointer<QWidget> _lastControl;
    // From the page's showing until the event loop turns: what its appearing hook shows.
    bool _appearing = false;
};
