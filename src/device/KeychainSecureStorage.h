#pragma once

#include "device/ISecureStorage.h"

// Secure storage in the system keyring (the Secret Service on Linux). Entries are never
// written anywhere else: when the keyring is missing, locked or refuses, the operation fails.
class KeychainSecureStorage : public ISecureStorage {
public:
    explicit KeychainSecureStorage(QString service);

    QCoro::Task<std::optional<QString>> GetAsync(QString key) override;
    QCoro::Task<> SetAsync(QString key, QString value) override;
    QCoro::Task<bool> RemoveAsync(QString key) override;

private:
    QString _service;
};
