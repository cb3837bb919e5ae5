#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// Secure key-value storage of texts. Every failure of the store is raised as a
// std::runtime_error whose message is the store's own.
class ISecureStorage {
public:
    virtual ~ISecureStorage() = default;

    // The stored text, or nothing when the key has no entry.
    virtual QCoro::Task<std::optional<QString>> GetAsync(QString key) = 0;
    // Creates or replaces the entry.
    virtual QCoro::Task<> SetAsync(QString key, QString value) = 0;
    // Answers whether an entry was there to remove; removing a missing entry is no error.
    virtual QCoro::Task<bool> RemoveAsync(QString key) = 0;
};
