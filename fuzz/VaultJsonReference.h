#pragma once

#include "core/UtcDateTime.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

// A second reader of the vault's contact array, written plainly from the reading rules over
// the reference JSON parser: it builds the whole JSON value first and only then reads the
// contacts, so that the fast reader can be checked against it on every input.
class VaultJsonReference {
public:
    struct Contact {
        QString Name;
        QString Key;
        std::optional<UtcDateTime> CreatedAt; // none: absent, so the time of reading
        std::optional<QString> Note;
    };

    enum class Outcome { Read, Refused, TooDeep };

    struct Result {
        Outcome Is = Outcome::Refused;
        QList<Contact> Contacts;
    };

    static Result Read(const QByteArray& bytes);
};
