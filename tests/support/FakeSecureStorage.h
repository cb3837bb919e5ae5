#pragma once

#include "device/ISecureStorage.h"
#include "device/SecureStorage.h"

#include <QMap>
#include <QSet>
#include <memory>
#include <stdexcept>

// An in-memory secure storage whose reads, writes and removals can be made to fail with a
// given message, for all keys or for chosen ones.
class FakeSecureStorage : public ISecureStorage {
public:
    QMap<QString, QString> Entries;
    QString FailureMessage = QStringLiteral("The keyring is locked.");
    bool FailReads = false;
    bool FailWrites = false;
    bool FailRemovals = false;
    // When not empty, writes fail only for these keys.
    QSet<QString> FailWritesOf;
    QStringList Calls;

    QCoro::Task<std::optional<QString>> GetAsync(QString key) override {
        Calls << QStringLiteral("get ") + key;
        if (FailReads)
            throw std::runtime_error(FailureMessage.toStdString());
        if (!Entries.contains(key))
            co_return std::nullopt;
        co_return Entries.value(key);
    }

    QCoro::Task<> SetAsync(QString key, QString value) override {
        Calls << QStringLiteral("set ") + key;
        if (FailWrites || FailWritesOf.contains(key))
            throw std::runtime_error(FailureMessage.toStdString());
        Entries.insert(key, value);
        co_return;
    }

    QCoro::Task<bool> RemoveAsync(QString key) override {
        Calls << QStringLiteral("remove ") + key;
        if (FailRemovals)
            throw std::runtime_error(FailureMessage.toStdString());
        co_return Entries.remove(key) > 0;
    }
};

// Puts a storage in place of the keyring for the life of the object.
class ScopedSecureStorage {
public:
    explicit ScopedSecureStorage(std::shared_ptr<ISecureStorage> storage) {
        SecureStorage::SetDefault(std::move(storage));
    }
    ~ScopedSecureStorage() { SecureStorage::SetDefault(nullptr); }
    ScopedSecureStorage(const ScopedSecureStorage&) = delete;
    ScopedSecureStorage& operator=(const ScopedSecureStorage&) = delete;
};
