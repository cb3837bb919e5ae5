#include "toolkit/ContentPage.h"

#include "toolkit/AlertPresenter.h"

#include <QPointer>

ContentPage::ContentPage(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground);
}

void ContentPage::SetTitle(const QString& title) {
    _title = title;
    emit ChromeChanged();
}

void ContentPage::SetBackgroundColor(const QColor& colour) {
    // An object-name selector, so that the colour does not cascade to the page's children.
    if (objectName().isEmpty()) {
        setObjectName(QString::fromLatin1(metaObject()->className()));
    }
    setStyleSheet(QStringLiteral("#%1 { background-color: %2; }")
                      .arg(objectName(), colour.name(QColor::HexArgb)));
}

void ContentPage::SetNavBarIsVisible(bool visible) {
    _navBarIsVisible = visible;
    emit ChromeChanged();
}

QCoro::Task<bool> ContentPage::DisplayAlertAsync(QString title, QString message, QString accept,
                                                 QString cancel) {
    // A named record: this compiler destroys a braced temporary inside co_await twice.
    const Alert alert{title, message, accept, cancel};
    const bool accepted = co_await AlertPresenter::Default().ShowAsync(this, alert);
    co_return accepted;
}

QCoro::Task<bool> ContentPage::DisplayDestructiveAlertAsync(QString title, QString message,
                                                            QString accept, QString cancel) {
    const Alert alert{title, message, accept, cancel, AlertKind::Destructive};
    const bool accepted = co_await AlertPresenter::Default().ShowAsync(this, alert);
    co_return accepted;
}

QCoro::Task<> ContentPage::DisplayAlertAsync(QString title, QString message, QString cancel) {
    const Alert alert{title, message, QString(), cancel};
    co_await AlertPresenter::Default().ShowAsync(this, alert);
}
