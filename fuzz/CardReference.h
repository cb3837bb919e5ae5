#pragma once

#include <QByteArray>
#include <QString>

// A second reader of the card payload, written plainly from the card's reading rules over the
// reference JSON parser, so that the codec can be checked against it on every input.
namespace CardReference {

enum class Outcome { Card, NoCard, TooDeep };

struct Result {
    Outcome Is = Outcome::NoCard;
    QString Name;
    QString Key;
};

Result FromBytes(const QByteArray& bytes);
// The payload text; its Base64 is read by the application's Base64 reader, which its own
// target holds to its rules.
Result TryParse(const QString& text);

} // namespace CardReference
