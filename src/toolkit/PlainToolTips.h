#pragma once

#include <QObject>
#include <QString>

// Shows every tooltip of the application as plain text, as wide as its longest line and
// wrapped only where the screen ends. A tooltip holds names from outside (a scanned card may
// name a contact "<img src=...>"), which the platform would draw as markup, and a long name,
// which it would show as one line running off the screen. The tooltip texts themselves stay
// plain: widgets and models keep the whole text.
class PlainToolTips : public QObject {
    Q_OBJECT
public:
    // Watches the application's tooltip events for as long as it lives.
    explicit PlainToolTips(QObject* parent);

    // The markup that shows text literally: escaped, its spaces and line breaks kept, and
    // a break allowed inside a run of characters too long for one line.
    static QString Markup(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
