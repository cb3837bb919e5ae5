#pragma once

#include <QByteArray>
#include <QString>
#include <mutex>

// Writes the vault file, one write at a time and in order. Each save carries the sequence
// number it drew when it took its snapshot; a write that arrives after a later one has
// landed is dropped, so the file never goes back to older contents. A write goes to a
// temporary file beside the vault, named like `contacts.vault.XXXXXX`, which then replaces
// the vault in one step: a failed or killed save leaves the previous file as it was.
class VaultFileWriter {
public:
    // The empty text, or the failure with its cause in plain words.
    QString Write(const QString& path, const QByteArray& bytes, quint64 sequence);
    QString Remove(const QString& path, quint64 sequence);

    // Removes the temporary files that saves killed midway left beside `path`: named like
    // ours and holding a vault's start or nothing. Only ever while this process holds the
    // data folder, so no other copy's save is under way.
    void RemoveLeftovers(const QString& path);

    // Why a file operation failed, for the user: errno in plain words.
    static QString Reason(int error);

private:
    std::mutex _mutex;
    quint64 _lastDone = 0;
};
