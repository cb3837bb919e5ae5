// The text a contact QR code carries, read by the scan page, held to a slow reference
// written from the card's reading rules.
#include "CardReference.h"
#include "FuzzSupport.h"
#include "model/ContactCard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzText(data, size);
    const std::optional<ContactCard> card = ContactCard::TryParse(text);
    const CardReference::Result reference = CardReference::TryParse(text);
    if (reference.Is == CardReference::Outcome::TooDeep) {
        return 0;
    }
    const bool read = reference.Is == CardReference::Outcome::Card;
    Require(card.has_value() == read, read ? "the codec refuses what the rules read"
                                           : "the codec reads what the rules refuse");
    if (!card) {
        return 0;
    }
    Require(card->Name == reference.Name && card->Key == reference.Key,
            "the codec reads another card than the rules");
    Require(text.startsWith(ContactCard::CardPrefix), "a card from a text without the prefix");
    // What was read is written and read back exactly.
    const std::optional<ContactCard> again = ContactCard::TryParse(ContactCard::ToText(*card));
    Require(again && again->Name == card->Name && again->Key == card->Key,
            "a card does not read back as written");
    return 0;
}
