#pragma once

#include <QByteArray>
#include <QString>
#include <mutex>

// Writes the vault file, one write at a time and in order. Each save carries the sequence
// number it drew when it took its snapshot; a write that arrives after a later one has
// landed is dropped, so the file never goes back to older contents. A write fills an unnamed
// file in the vault's folder, gives it a hidden name no user would give and renames it over
// the vault in one step: a failed or killed save leaves the previous file as it was. Where the
// file system has no unnamed files, the write fills a file of that hidden name instead.
class VaultFileWriter {
public:
    // `unnamedFiles` false writes as on a file system without unnamed files.
    explicit VaultFileWriter(bool unnamedFiles = true);

    // The empty text, or the failure with its cause in plain words.
    QString Write(const QString& path, const QByteArray& bytes, quint64 sequence);
    QString Remove(const QString& path, quint64 sequence);

    // Removes the files that saves killed midway left beside `path`: only files of the
    // hidden temporary name, and only those no save has open.
    void RemoveLeftovers(const QString& path);

    // Why a file operation failed, for the user: errno in plain words.
    static QString Reason(int error);

private:
    const bool _unnamedFiles;
    std::mutex _mutex;
    quint64 _lastDone = 0;
};
