#pragma once

#include "core/SecretBytes.h"
#include "device/RunSync.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Delivers the events already posted and those they post in turn until none is left:
// layout, queued resumptions, one-turn delays, deferred deletions. It does not wait for work
// on another thread or behind a timer; wait for that work's own sign of its end.
void Settle();

// Points XDG_DATA_HOME at a fresh folder for the life of the object, so that the
// application data directory (and the vault file in it) is private to one test.
class TempDataHome {
public:
    TempDataHome();
    ~TempDataHome();
    QString Path() const { return _dir.path(); }
    // The application data directory under this folder.
    QString AppDataPath() const;

private:
    QTemporaryDir _dir;
    QByteArray _previous;
    bool _hadPrevious;
};

struct ProcessResult {
    int ExitCode = -1;
    QByteArray StdOut;
    QByteArray StdErr;
};

// Runs an independent tool (openssl, zbarimg, qrencode...) and waits for it.
ProcessResult RunTool(const QString& program, const QStringList& arguments,
                      const QByteArray& standardInput = {});

// The whole file, or nothing when it cannot be read.
QByteArray ReadFileBytes(const QString& path);

QString HexOf(const QByteArray& bytes);
// A copy of the key's bytes to compare; a test's own keys are no secrets.
QByteArray BytesOf(const SecretBytes& key);
QByteArray BytesOfHex(const QString& hex);
