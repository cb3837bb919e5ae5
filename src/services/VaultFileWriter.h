#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <memory>
#include <mutex>

// Writes the vault file, one write at a time and in order. Each save carries the sequence
// number it drew when it took its snapshot; a write that arrives after a later one has
// landed is dropped, so the file never goes back to older contents. A write fills an unnamed
// file in the vault's folder, gives it a hidden name no user would give and renames it over
// the vault in one step: a failed or killed save leaves the previous file as it was. Where the
// file system has no unnamed files, the write fills a file of that hidden name instead. A vault
// file that is a link stays one: the write replaces the link's final target, beside it.
class VaultFileWriter {
    struct Pending;

public:
    // A write or removal of the file, from the moment it draws its sequence number until it
    // has ended, however it ends: a read waits for those drawn before it. It ends when the
    // ticket goes.
    class Ticket {
    public:
        Ticket() = default;
        Ticket(Ticket&& other) noexcept;
        Ticket& operator=(Ticket&& other) noexcept;
        ~Ticket();
        quint64 Sequence() const { return _sequence; }

    private:
        friend class VaultFileWriter;
        Ticket(std::shared_ptr<Pending> pending, quint64 sequence);
        void End();

        std::shared_ptr<Pending> _pending;
        quint64 _sequence = 0;
    };

    // Where a test can hold or watch the work; the application sets nothing.
    enum class Step {
        Named,    // the saving thread: a hidden-name file exists, not yet locked
        Written,  // the saving thread: the new file is on the disk, not yet in the vault's place
        ReadWaits // the reader's thread: a read waits for saves under way
    };
    using StepHook = void (*)(Step);
    static void SetStepHook(StepHook hook);

    // `unnamedFiles` false writes as on a file system without unnamed files.
    explicit VaultFileWriter(bool unnamedFiles = true);

    Ticket Begin(quint64 sequence);
    // Finished once every ticket drawn with a sequence up to `sequence` has ended.
    QFuture<void> Settled(quint64 sequence);

    // The empty text, or the failure with its cause in plain words.
    QString Write(const QString& path, const QByteArray& bytes, quint64 sequence);
    QString Remove(const QString& path, quint64 sequence);

    // Removes the files that saves killed midway left beside `path` (or beside the file a
    // link there leads to): only files of the hidden temporary name, and only those no save
    // has open.
    void RemoveLeftovers(const QString& path);

    // Why a file operation failed, for the user: errno in plain words.
    static QString Reason(int error);

private:
    const bool _unnamedFiles;
    std::mutex _mutex;
    quint64 _lastDone = 0;
    std::shared_ptr<Pending> _pending;
};
