#pragma once

#include "core/SecretBytes.h"
#include "core/UtcDateTime.h"

#include <QString>
#include <optional>

// One vault entry. A plain record: the vault hands out and stores the record itself.
struct Contact {
    QString Name;
    QString Key;
    UtcDateTime CreatedAt = UtcDateTime::Now();
    std::optional<QString> Note;

    Contact() = default;
    Contact(const Contact&) = default;
    Contact(Contact&&) = default;
    Contact& operator=(const Contact&) = default;
    Contact& operator=(Contact&&) = default;
    // The key and the note are secrets: the last holder of their text overwrites it.
    ~Contact() {
        SecretBytes::WipeText(Key);
        if (Note)
            SecretBytes::WipeText(*Note);
    }
};
