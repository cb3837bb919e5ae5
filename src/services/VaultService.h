#pragma once

#include "core/SecretBytes.h"
#include "model/Contact.h"
#include "services/ContactsJsonWriter.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>
#include <mutex>

class VaultFileWriter;

// The one owner of the contacts, the vault key and the vault file. Locked until created or
// unlocked; every change of the unlocked contents rewrites the whole encrypted file.
class VaultService : public QObject {
    Q_OBJECT

public:
    static const QByteArray FileMagic;
    static const QString VaultFileName;

    static constexpr const char VaultLockedMessage[] = "The vault is locked.";
    static constexpr const char NameRequiredMessage[] = "A name is required.";
    static constexpr const char KeyRequiredMessage[] = "A key is required.";
    static constexpr const char PasswordRequiredMessage[] = "A password is required.";
    static constexpr const char VaultExistsMessage[] = "A vault already exists.";

    static constexpr int SaltSize = 16;
    static constexpr int IvSize = 16;
    static constexpr int KeySize = 32;
    static constexpr int Iterations = 200'000;

    explicit VaultService(QObject* parent = nullptr);
    ~VaultService() override;

    // 32 random bytes as standard Base64: 44 characters.
    static QString GenerateKey();
    static QString VaultFilePath();

    bool IsUnlocked() const;
    // A vault file exists, or the open vault stands for one: its file was read or written
    // in this run, or it holds contacts.
    bool VaultExists() const;

    // Fails with ArgumentError (empty password) or InvalidOperationError (a file exists);
    // a failing save fails the task but leaves the vault unlocked.
    QCoro::Task<> CreateAsync(const QString& password);
    // No for every failure; the vault then keeps its previous state.
    QCoro::Task<bool> UnlockAsync(const QString& password);
    void Lock();

    // Sorted by name; the elements are the stored records themselves.
    QList<std::shared_ptr<Contact>> GetAll() const;
    std::shared_ptr<Contact> Get(const QString& name) const;
    QCoro::Task<> AddOrUpdateAsync(std::shared_ptr<Contact> contact);
    QCoro::Task<bool> DeleteAsync(const QString& name);
    QCoro::Task<> ResetAsync();

signals:
    void Changed();

private:
    friend struct VaultServiceProbe; // tests look at the live key

    QCoro::Task<> SaveAsync();
    void RequireKey() const;

    mutable std::mutex _sync;
    SecretBytes _key;
    SecretBytes _salt;
    QList<std::shared_ptr<Contact>> _contacts;
    // Each contact's text as the last save wrote it; it holds keys, so Lock wipes it.
    ContactsJsonWriter _json;
    // The room the saves keep between them, unless overlapping saves both need one: the
    // plaintext's, wiped after each save, and the file's.
    QByteArray _plaintextRoom;
    std::shared_ptr<QByteArray> _fileRoom;
    // Whether the open vault's file was read or written: a creation whose save failed has
    // no file to stand for. Every install and Lock starts a new generation, so that a save
    // of an earlier vault never marks a later one.
    bool _fileReached = false;
    quint64 _generation = 0;
    // Orders the file writes of overlapping saves; shared with writes still under way.
    quint64 _saveSequence = 0;
    std::shared_ptr<VaultFileWriter> _writer;
};
