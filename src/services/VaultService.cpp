/*
 * Keeps the open vault's key, salt and contacts in memory under one mutex, and rewrites the whole
 * encrypted file after every change. CreateAsync, UnlockAsync and Lock each replace that state and
 * bump a generation counter. SaveAsync takes a snapshot under the mutex, encrypts it outside the
 * lock and hands the bytes to the shared writer with the next number from _saveSequence.
 * UnlockAsync reads only after the writes numbered up to its start have settled, and reads again
 * if a save begins while it decrypts. The plaintext and file buffers are kept for the next save
 * only while the generation is unchanged.
 */
#include "services/VaultService.h"

#include "core/ArgumentError.h"
#include "core/Base64.h"
#include "core/CryptoPrimitives.h"
#include "core/InvalidOperationError.h"
#include "device/AppDataDirectory.h"
#include "services/ContactsJsonReader.h"
#include "services/ContactsJsonWriter.h"
#include "services/VaultFileWriter.h"

#include <QCoroFuture>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <openssl/crypto.h>
#include <optional>
#include <stdexcept>
#include <utility>

// The file is this magic, then SaltSize salt bytes, then IvSize IV bytes, then the AES-CBC
// ciphertext; UnlockAsync checks the prefix in that order.
const QByteArray VaultService::FileMagic = QStringLiteral("TOVRANI-VAULT-1").toUtf8();
const QString VaultService::VaultFileName = QStringLiteral("contacts.vault");

namespace {

using ContactList = QList<std::shared_ptr<Contact>>;

// Ok is false when the file cannot be opened or the read ends in an error; Bytes may then hold
// part of the file.
struct ReadResult {
    bool Ok = false;
    QByteArray Bytes;
};

ReadResult ReadWholeFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    ReadResult result{true, file.readAll()};
    // Set true above, then replaced by the device's error state, so a read that fails partway
    // answers false even though some bytes arrived.
    result.Ok = file.error() == QFileDevice::NoError;
    return result;
}

// Empty or only white space, without the copy that trimmed() makes of a key.
bool IsBlank(const QString& text) {
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isSpace(); });
}

// Only A to Z are folded; every other unit passes through unchanged, which is why SameName hands
// non-ASCII names to Qt.
char16_t AsciiLower(char16_t unit) {
    return unit >= u'A' && unit <= u'Z' ? unit + (u'a' - u'A') : unit;
}

// The same as QString::compare(a, b, Qt::CaseInsensitive) == 0, which folds each UTF-16 unit
// to one through Unicode's tables: names of other lengths never match, and plain ASCII units,
// which fold among themselves, are settled here. Every save looks up a name among all.
bool SameName(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        // Earlier units already matched, so the first non-ASCII unit in either name hands the
        // whole pair to Qt: "ana" against "ANA" is settled here, while "Émile" against "émile"
        // goes to QString::compare.
        if (x >= 0x80 || y >= 0x80)
            return QString::compare(a, b, Qt::CaseInsensitive) == 0;
        if (AsciiLower(x) != AsciiLower(y))
            return false;
    }
    return true;
}

// A linear scan that answers the first match, or -1 when none matches or the list is empty.
qsizetype IndexOfName(const ContactList& contacts, const QString& name) {
    for (qsizetype i = 0; i < contacts.size(); ++i) {
        if (SameName(contacts[i]->Name, name))
            return i;
    }
    return -1;
}

} // namespace

VaultService::VaultService(QObject* parent)
    : QObject(parent), _writer(std::make_shared<VaultFileWriter>()) {}

VaultService::~VaultService() = default;

QString VaultService::GenerateKey() {
    QByteArray bytes = CryptoPrimitives::RandomBytes(32);
    const QString key = Base64::Encode(bytes);
    // The random bytes are wiped once encoded, so only the Base64 text remains.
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
    {
        // The contacts in memory are the vault even if its file went away meanwhile: no page
        // may then offer to create a new, empty one over them. The next save writes it again.
        std::lock_guard lock(_sync);
        if (!_key.IsEmpty() && (_fileReached || !_contacts.isEmpty()))
            return true;
    }
    // Locked, or unlocked with no file reached and no contacts: only a regular file at
    // VaultFilePath counts.
    return QFileInfo(VaultFilePath()).isFile();
}

QCoro::Task<> VaultService::CreateAsync(const QString& passwordArgument) {
    const QString password = passwordArgument; // the caller's text may not outlive a wait
    if (password.isEmpty())
        throw ArgumentError(PasswordRequiredMessage);
    if (VaultExists())
        throw InvalidOperationError(VaultExistsMessage);
    // Each creation gets a fresh salt, and it is stored next to the key derived from it, so
    // SaveAsync writes the salt that key came from.
    const QByteArray salt = CryptoPrimitives::RandomBytes(SaltSize);
    SecretBytes key = CryptoPrimitives::DeriveKey(password, salt, Iterations);
    {
        std::lock_guard lock(_sync);
        _salt = SecretBytes(salt);
        _key = std::move(key);
        _contacts.clear();
        _json.Clear();
        // Stays false until a save of this generation succeeds, so an empty vault whose first save
        // failed does not hide a missing file.
        _fileReached = false;
        ++_generation;
    }
    // A failing save throws out of CreateAsync, but the key stays installed and the vault stays
    // unlocked.
    co_await SaveAsync();
}

QCoro::Task<bool> VaultService::UnlockAsync(const QString& passwordArgument) {
    const QString password = passwordArgument;
    const QString path = VaultFilePath();
    QByteArray keySalt; // the salt `key` was derived with
    SecretBytes key;
    // Repeats only when a save begins between the read and the install; each pass reads the file
    // again.
    for (;;) {
        quint64 readAfter = 0;
        {
            std::lock_guard lock(_sync);
            // Every save started so far holds a sequence number no higher than this value.
            readAfter = _saveSequence;
        }
        // A save under way may end as a success: the file it leaves is the vault, so the read
        // waits for it rather than taking the file it replaces.
        const QFuture<void> settled = _writer->Settled(readAfter);
        co_await settled;
        // Runs on a worker thread: first the writer's RemoveLeftovers for the path, then a read of
        // the whole file.
        const QFuture<ReadResult> reading = QtConcurrent::run([writer = _writer, path] {
            writer->RemoveLeftovers(path);
            return ReadWholeFile(path);
        });
        const ReadResult read = co_await reading;
        const QByteArray& file = read.Bytes;
        const qsizetype magicSize = FileMagic.size();
        // Too short for the magic plus 16 salt and 16 IV bytes, or the wrong magic: the answer is
        // false and the state is untouched.
        if (!read.Ok || file.size() < magicSize + SaltSize + IvSize || !file.startsWith(FileMagic))
            co_return false;
        try {
            const QByteArray salt = file.mid(magicSize, SaltSize);
            const QByteArray iv = file.mid(magicSize + SaltSize, IvSize);
            // Deriving the key is the costly step at Iterations rounds, so a repeat pass derives
            // it again only when the file now carries a different salt.
            if (key.IsEmpty() || salt != keySalt) {
                key = CryptoPrimitives::DeriveKey(password, salt, Iterations);
                keySalt = salt;
            }
            // Any std::exception from deriving the key, decrypting or parsing is caught below and
            // answers false.
            QByteArray plaintext =
                CryptoPrimitives::AesCbcDecrypt(file.mid(magicSize + SaltSize + IvSize), key, iv);
            std::optional<ContactList> contacts;
            {
                // The guard wipes the decrypted text when the scope ends, even if Read throws.
                const auto wipe =
                    qScopeGuard([&plaintext] { SecretBytes::WipeByteArray(plaintext); });
                contacts = ContactsJsonReader::Read(plaintext);
            }
            if (!contacts)
                co_return false;
            // Held to the end of this pass, through either the continue or the install.
            std::lock_guard lock(_sync);
            // A save began after the read: what it writes holds contacts this read lacks.
            if (_saveSequence != readAfter)
                continue;
            // The key, salt and contacts replace the previous vault together; _json is cleared
            // because its texts belong to the old contacts.
            _salt = SecretBytes(salt);
            _key = std::move(key);
            _contacts = std::move(*contacts);
            _json.Clear();
            // The file was read, so VaultExists holds even for a vault with no contacts.
            _fileReached = true;
            ++_generation;
        } catch (const std::exception&) {
            co_return false;
        }
        co_return true;
    }
}

void VaultService::Lock() {
    {
        std::lock_guard lock(_sync);
        _key.Clear(); // zeroes before dropping
        _salt.Clear();
        _contacts = ContactList();
        _json.Clear();
        _plaintextRoom = QByteArray();
        _fileRoom.reset();
        _fileReached = false;
        ++_generation;
    }
    // Emitted after the mutex is released: std::mutex is not recursive, so a slot that calls
    // GetAll would otherwise deadlock.
    emit Changed();
}

QList<std::shared_ptr<Contact>> VaultService::GetAll() const {
    std::lock_guard lock(_sync);
    RequireKey();
    // A copy is sorted, so _contacts keeps the order in which contacts were added, and saves write
    // in that order; the stable sort keeps names that are equal ignoring case in their stored
    // order.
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
    // Checked before taking the lock; a name that differs from a stored one only by case replaces
    // that contact.
    if (!contact || IsBlank(contact->Name))
        throw ArgumentError(NameRequiredMessage);
    if (IsBlank(contact->Key))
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
    // Changed is emitted only after a successful save; a failing save throws past it while the
    // change stays in memory.
    co_await SaveAsync();
    emit Changed();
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
    // When nothing matched there is no save and no signal.
    if (!removed)
        co_return false;
    co_await SaveAsync();
    emit Changed();
    co_return true;
}

QCoro::Task<> VaultService::ResetAsync() {
    Lock();
    VaultFileWriter::Ticket ticket;
    {
        std::lock_guard lock(_sync);
        // Uses the same counter as SaveAsync, so an unlock already under way reads the file again
        // rather than installing what it read.
        ticket = _writer->Begin(++_saveSequence);
    }
    const QString path = VaultFilePath();
    const QFuture<QString> removing =
        QtConcurrent::run([writer = _writer, path, ticket = std::move(ticket)] {
            return writer->Remove(path, ticket.Sequence());
        });
    const QString error = co_await removing;
    // The writer's error text becomes an exception; the vault stays locked either way.
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
}

QCoro::Task<> VaultService::SaveAsync() {
    SecretBytes key;
    SecretBytes salt;
    QByteArray plaintext;
    std::shared_ptr<QByteArray> file;
    VaultFileWriter::Ticket ticket;
    quint64 generation = 0;
    {
        std::lock_guard lock(_sync);
        // Both the key and the salt must be present; a locked vault cannot be saved.
        if (_key.IsEmpty() || _salt.IsEmpty())
            throw InvalidOperationError(VaultLockedMessage);
        // Copies: a Lock while the save is under way must not pull the key from under it.
        key = _key;
        salt = _salt;
        // Takes the kept buffers and leaves the rooms empty, so an overlapping save starts with
        // buffers of its own.
        plaintext.swap(_plaintextRoom);
        file = std::exchange(_fileRoom, nullptr);
        // Serialized under the lock, so the snapshot matches _contacts at one moment, and later
        // edits cannot mix into it.
        _json.WriteInto(_contacts, plaintext);
        // The sequence number is taken in the same lock section as the snapshot, so a higher
        // number always carries a later snapshot.
        ticket = _writer->Begin(++_saveSequence);
        // Lets the steps after the write tell whether the vault is still the one that was saved.
        generation = _generation;
    }
    if (!file)
        file = std::make_shared<QByteArray>();
    {
        // Runs at the end of this scope, even on an exception from RandomBytes or encryption. It
        // wipes the plaintext, then gives the buffer back to _plaintextRoom unless a Lock or an
        // install came in between.
        const auto wipe = qScopeGuard([&] {
            SecretBytes::WipeByteArray(plaintext);
            std::lock_guard lock(_sync);
            if (_generation == generation)
                _plaintextRoom.swap(plaintext);
        });
        const QByteArray iv = CryptoPrimitives::RandomBytes(IvSize);
        // One buffer: a large vault is megabytes, and every copy of it shows in a save.
        file->resize(0);
        // Room for the header, the plaintext and one extra AES block, so the ciphertext appends
        // into the same allocation.
        file->reserve(FileMagic.size() + SaltSize + IvSize + plaintext.size() +
                      CryptoPrimitives::AesBlockSize);
        // Not append(FileMagic): on an empty array that shares the magic and drops the room.
        file->append(FileMagic.constData(), FileMagic.size())
            .append(reinterpret_cast<const char*>(salt.Data()), SaltSize)
            .append(iv);
        CryptoPrimitives::AesCbcEncryptAppend(plaintext, key, iv, *file);
    }
    const QString path = VaultFilePath();
    const QFuture<QString> writing =
        QtConcurrent::run([writer = _writer, path, file, ticket = std::move(ticket)] {
            return writer->Write(path, *file, ticket.Sequence());
        });
    const QString error = co_await writing;
    std::lock_guard lock(_sync);
    // The buffer goes back for reuse even when the write failed, but only to the same generation.
    if (_generation == generation)
        _fileRoom = std::move(file);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    // Success marks the file as reached only for the vault that was saved; after a Lock or a new
    // install the flag belongs to that vault.
    if (_generation == generation)
        _fileReached = true;
}

// Every caller shown holds _sync around this call.
void VaultService::RequireKey() const {
    if (_key.IsEmpty())
        throw InvalidOperationError(VaultLockedMessage);
}
