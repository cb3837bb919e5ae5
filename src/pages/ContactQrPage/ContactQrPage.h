#pragma once

#include "pages/PageActions.h"
#include "toolkit/ContentPage.h"

#include <QCoroTask>
#include <QImage>
#include <QString>
#include <memory>

namespace Ui {
class ContactQrPage;
}

// Shows one contact card, a name and a key taken from the route's query, as a QR code for
// the other device to scan. Uses no service and stores nothing.
class ContactQrPage : public ContentPage {
    Q_OBJECT
    Q_PROPERTY(QString ContactName MEMBER ContactName)
    Q_PROPERTY(QString ContactKey MEMBER ContactKey)
    Q_CLASSINFO("QueryProperty:name", "ContactName")
    Q_CLASSINFO("QueryProperty:key", "ContactKey")
public:
    static const QString TitleText;
    static const QString HeadingText;
    static const QString HintText;
    static const QString MissingCardText;
    static const QString ErrorPrefix;
    // Image pixels per QR module, and the square the image is fitted into.
    static constexpr int PixelsPerModule = 10;
    static constexpr int ImageSide = 280;
    // Below this many pixels per module at ImageSide, a code is drawn with whole pixels per
    // module instead, as large as the page's column allows: a reader cannot take a denser code
    // from a screen.
    static constexpr int ReadablePixelsPerModule = 3;

    ContactQrPage();
    ~ContactQrPage() override;

    // The query values as received, still escaped.
    QString ContactName;
    QString ContactKey;

protected:
    void OnAppearing() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowError(const QString& message);
    QCoro::Task<> OnBackClicked();
    void ShowCode(const QImage& code);
    void HideCode();
    // Draws the code for the column's current width.
    void FitCode();
    int AvailableSide() const;

    std::unique_ptr<Ui::ContactQrPage> ui;
    PageActions _actions;
    // The code as drawn at PixelsPerModule, quiet zone included; null while none is shown.
    QImage _code;
};
