/*
 * Records Qt warning text while an instance lives by installing its own static handler, which
 * reaches the instance through Current. Every message is also passed on to the handler that was
 * installed before.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

// The warnings written while it lives (they go on to standard error as well).
class WarningCapture {
public:
    WarningCapture() : _previous(qInstallMessageHandler(&WarningCapture::Handle)) {
        Current = this;
    }
    ~WarningCapture() {
        qInstallMessageHandler(_previous);
        Current = nullptr;
    }
    WarningCapture(const WarningCapture&) = delete;
    WarningCapture& operator=(const WarningCapture&) = delete;

    QStringList Warnings;

private:
    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg && Current != nullptr) {
            Current->Warnings.append(text);
        }
        // All message types, not only warnings, are forwarded when a previous handler exists, so
        // output still reaches it.
        if (Current != nullptr && Current->_previous != nullptr) {
            Current->_previous(type, context, text);
        }
    }
    static inline WarningCapture* Current = nullptr;
    QtMessageHandler _previous;
};
