#include "services/VaultService.h"

#include "core/ArgumentError.h"
#include "core/Base64.h"
#include "core/CryptoPrimitives.h"
#include "core/InvalidOperationError.h"
#include "device/AppDataDirectory.h"
#include "services/ContactsJsonReader.h"
#include "services/ContactsJsonWriter.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <openssl/crypto.h>
#include <optional>
#include <stdexcept>

const QByteArray VaultService::FileMagic = QStringLiteral("TOVRANI-VAULT-1").toUtf8();
const QString VaultService::VaultFileName = QStringLiteral("contacts.vault");

namespace {

using ContactList = QList<std::shared_ptr<Contact>>;

struct ReadResult {
    bool Ok = false;
    QByteArray Bytes;
};

ReadResult ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    ReadResult result{true, file.readAll()};
    result.Ok = file.error() == QFileDevice::NoError;
    return result;
}

constexpr QFile::Permissions OwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;

// Like mkpath, but every folder it creates is the owner's alone; existing ones stay as they are.
bool MakeOwnerOnlyPath(const QString& folder) {
    const QFileInfo info(folder);
    if (info.isDir())
        return true;
    if (info.exists())
        return false;
    const QString parent = info.absolutePath();
    if (parent != info.absoluteFilePath() && !MakeOwnerOnlyPath(parent))
        return false;
    return QDir().mkdir(folder, OwnerOnlyFile | QFile::ExeOwner) || QFileInfo(folder).isDir();
}

bool SameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

qsizetype IndexOfName(const ContactList& contacts, const QString& name) {
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (SameName(contacts[i]->Name, name))
            return i;
    }
    return -1;
}

} // namespace

// Serialises the file writes. Each save carries the sequence number it drew when it took its
// snapshot; a write that arrives after a later one has landed is dropped, so the file never
// goes back to older contents. QSaveFile replaces the file atomically, so a failed write
// leaves the previous file as it was.
struct VaultService::FileWriter {
    std::mutex Mutex;
    quint64 LastDone = 0;

    QString Write(const QString& path, const QByteArray& bytes, quint64 sequence) {
        std::lock_guard lock(Mutex);
        if (sequence < LastDone)
            return {};
        const QString folder = QFileInfo(path).absolutePath();
        if (!MakeOwnerOnlyPath(folder))
            return QStringLiteral("Could not create the folder %1.").arg(folder);
        QSaveFile file(path);
        // Unbuffered: a buffered flush can lose a short write (a full disk) without an error.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return QStringLiteral("Could not write %1: %2").arg(path, file.errorString());
        // The file is encrypted, yet no other user should get a copy to guess passwords
        // against. QSaveFile takes the mode of the file it replaces, so this narrows an
        // older, wider file as well.
        if (!file.setPermissions(OwnerOnlyFile)) {
            const QString error = file.errorString();
            file.cancelWriting();
            return QStringLiteral("Could not write %1: %2").arg(path, error);
        }
        if (file.write(bytes) != bytes.size() || !file.commit()) {
            const QString error = file.errorString();
            file.cancelWriting();
            return QStringLiteral("Could not write %1: %2").arg(path, error);
        }
        LastDone = sequence;
        return {};
    }

    QString Remove(const QString& path, quint64 sequence) {
        std::lock_guard lock(Mutex);
        LastDone = std::max(LastDone, sequence);
        QFile file(path);
        if (file.exists() && !file.remove())
            return QStringLiteral("Could not delete %1: %2").arg(path, file.errorString());
        return {};
    }
};

VaultService::VaultService(QObject* parent)
    : QObject(parent), _writer(std::make_shared<FileWriter>()) {}

VaultService::~VaultService() = default;

QString VaultService::GenerateKey() {
    QByteArray bytes = CryptoPrimitives::RandomBytes(32);
    const QString key = Base64::Encode(bytes);
    SecretBytes::WipeByteArray(bytes);
    return key;
}

QString VaultService::VaultFilePath() {
    return QDir(AppDataDirectory::Path()).filePath(VaultFileName);
}

bool VaultService::IsUnlocked() const {
    std::lock_guard lock(_sync);
    return !_key.IsEmpty();
}

bool VaultService::VaultExists() const {
    return QFileInfo(VaultFilePath()).isFile();
}

QCoro::Task<> VaultService::CreateAsync(const QString& passwordArgument) {
    const QString password = passwordArgument; // the caller's text may not outlive a wait
    if (password.isEmpty())
        throw ArgumentError(PasswordRequiredMessage);
    if (VaultExists())
        throw InvalidOperationError(VaultExistsMessage);
    const QByteArray salt = CryptoPrimitives::RandomBytes(SaltSize);
    SecretBytes key = DeriveKey(password, salt);
    {
        std::lock_guard lock(_sync);
        _salt = SecretBytes(salt);
        _key = std::move(key);
        _contacts.clear();
    }
    co_await SaveAsync();
}

QCoro::Task<bool> VaultService::UnlockAsync(const QString& passwordArgument) {
    const QString password = passwordArgument;
    if (!VaultExists())
        co_return false;
    // GCC 12 destroys temporaries inside a co_await expression twice: keep them out of it.
    const QString path = VaultFilePath();
    const QFuture<ReadResult> reading = QtConcurrent::run([path] { return ReadWholeFile(path); });
    const ReadResult read = co_await reading;
    const QByteArray& file = read.Bytes;
    const qsizetype magicSize = FileMagic.size();
    if (!read.Ok || file.size() < magicSize + SaltSize + IvSize || !file.startsWith(FileMagic))
        co_return false;
    try {
        const QByteArray salt = file.mid(magicSize, SaltSize);
        const QByteArray iv = file.mid(magicSize + SaltSize, IvSize);
        SecretBytes key = DeriveKey(password, salt);
        QByteArray plaintext = DecryptBytes(file.mid(magicSize + SaltSize + IvSize), key, iv);
        std::optional<ContactList> contacts;
        {
            const auto wipe = qScopeGuard([&plaintext] { SecretBytes::WipeByteArray(plaintext); });
            contacts = ContactsJsonReader::Read(plaintext);
        }
        if (!contacts)
            co_return false;
        std::lock_guard lock(_sync);
        _salt = SecretBytes(salt);
        _key = std::move(key);
        _contacts = std::move(*contacts);
    } catch (const std::exception&) {
        co_return false;
    }
    co_return true;
}

void VaultService::Lock() {
    {
        std::lock_guard lock(_sync);
        _key.Clear(); // zeroes before dropping
        _salt.Clear();
        _contacts = ContactList();
    }
    OnChanged();
}

QList<std::shared_ptr<Contact>> VaultService::GetAll() const {
    std::lock_guard lock(_sync);
    RequireKey();
    ContactList sorted = _contacts;
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
        return QString::compare(a->Name, b->Name, Qt::CaseInsensitive) < 0;
    });
    return sorted;
}

std::shared_ptr<Contact> VaultService::Get(const QString& name) const {
    std::lock_guard lock(_sync);
    RequireKey();
    const qsizetype index = IndexOfName(_contacts, name);
    return index < 0 ? nullptr : _contacts[index];
}

QCoro::Task<> VaultService::AddOrUpdateAsync(std::shared_ptr<Contact> contact) {
    if (!contact || contact->Name.trimmed().isEmpty())
        throw ArgumentError(NameRequiredMessage);
    if (contact->Key.trimmed().isEmpty())
        throw ArgumentError(KeyRequiredMessage);
    {
        std::lock_guard lock(_sync);
        RequireKey();
        const qsizetype index = IndexOfName(_contacts, contact->Name);
        if (index < 0)
            _contacts.append(contact);
        else
            _contacts[index] = contact;
    }
    co_await SaveAsync();
    OnChanged();
}

QCoro::Task<bool> VaultService::DeleteAsync(const QString& nameArgument) {
    const QString name = nameArgument;
    bool removed = false;
    {
        std::lock_guard lock(_sync);
        RequireKey();
        const qsizetype index = IndexOfName(_contacts, name);
        if (index >= 0) {
            _contacts.removeAt(index);
            removed = true;
        }
    }
    if (!removed)
        co_return false;
    co_await SaveAsync();
    OnChanged();
    co_return true;
}

QCoro::Task<> VaultService::ResetAsync() {
    Lock();
    quint64 sequence = 0;
    {
        std::lock_guard lock(_sync);
        sequence = ++_saveSequence;
    }
    const QString path = VaultFilePath();
    const QFuture<QString> removing = QtConcurrent::run(
        [writer = _writer, path, sequence] { return writer->Remove(path, sequence); });
    const QString error = co_await removing;
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

QCoro::Task<> VaultService::SaveAsync() {
    SecretBytes key;
    SecretBytes salt;
    QByteArray plaintext;
    quint64 sequence = 0;
    {
        std::lock_guard lock(_sync);
        if (_key.IsEmpty() || _salt.IsEmpty())
            throw InvalidOperationError(VaultLockedMessage);
        // Copies: a Lock while the save is under way must not pull the key from under it.
        key = _key;
        salt = _salt;
        plaintext = ContactsJsonWriter::Write(_contacts);
        sequence = ++_saveSequence;
    }
    QByteArray file;
    {
        const auto wipe = qScopeGuard([&plaintext] { SecretBytes::WipeByteArray(plaintext); });
        const QByteArray iv = CryptoPrimitives::RandomBytes(IvSize);
        const QByteArray ciphertext = EncryptBytes(plaintext, key, iv);
        // One buffer: a large vault is megabytes, and every copy of it shows in a save.
        file.reserve(FileMagic.size() + SaltSize + IvSize + ciphertext.size());
        file.append(FileMagic)
            .append(reinterpret_cast<const char*>(salt.Data()), SaltSize)
            .append(iv)
            .append(ciphertext);
    }
    const QString path = VaultFilePath();
    const QFuture<QString> writing = QtConcurrent::run(
        [writer = _writer, path, file, sequence] { return writer->Write(path, file, sequence); });
    const QString error = co_await writing;
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

void VaultService::RequireKey() const {
    if (_key.IsEmpty())
        throw InvalidOperationError(VaultLockedMessage);
}

void VaultService::OnChanged() {
    emit Changed();
}

SecretBytes VaultService::DeriveKey(const QString& password, const QByteArray& salt) {
    return CryptoPrimitives::DeriveKey(password, salt, Iterations);
}

QByteArray VaultService::EncryptBytes(const QByteArray& data, const SecretBytes& key,
                                      const QByteArray& iv) {
    return CryptoPrimitives::AesCbcEncrypt(data, key, iv);
}

QByteArray VaultService::DecryptBytes(const QByteArray& data, const SecretBytes& key,
                                      const QByteArray& iv) {
    return CryptoPrimitives::AesCbcDecrypt(data, key, iv);
}
