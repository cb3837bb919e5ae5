// The card payload bytes, with and without the magic in front, held to a slow reference
// written from the card's reading rules.
#include "CardReference.h"
#include "FuzzSupport.h"
#include "model/ContactCard.h"

#include <QByteArray>

namespace {

void Check(const QByteArray& bytes) {
    const std::optional<ContactCard> card = ContactCard::FromBytes(bytes);
    const CardReference::Result reference = CardReference::FromBytes(bytes);
    if (reference.Is == CardReference::Outcome::TooDeep) {
        return;
    }
    const bool read = reference.Is == CardReference::Outcome::Card;
    Require(card.has_value() == read, read ? "the codec refuses what the rules read"
                                           : "the codec reads what the rules refuse");
    if (!card) {
        return;
    }
    Require(card->Name == reference.Name && card->Key == reference.Key,
            "the codec reads another card than the rules");
    // No JSON text holds a NUL byte: one anywhere makes the payload malformed.
    Require(!bytes.contains('\0'), "a card from bytes with a NUL");
    const std::optional<ContactCard> again = ContactCard::FromBytes(ContactCard::ToBytes(*card));
    Require(again && again->Name == card->Name && again->Key == card->Key,
            "a card does not read back as written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Check(bytes);
    const QByteArray magic(reinterpret_cast<const char*>(ContactCard::CardMagic.data()),
                           qsizetype(ContactCard::CardMagic.size()));
    Check(magic + bytes);
    return 0;
}
