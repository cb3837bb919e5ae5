// The text a contact QR code carries, read by the scan page.
#include "FuzzSupport.h"
#include "model/ContactCard.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzText(data, size);
    const std::optional<ContactCard> card = ContactCard::TryParse(text);
    if (!card) {
        return 0;
    }
    Require(text.startsWith(ContactCard::CardPrefix), "a card from a text without the prefix");
    Require(!card->Name.isEmpty() && !card->Key.isEmpty(), "a card with an empty name or key");
    // What was read is written and read back exactly.
    const std::optional<ContactCard> again = ContactCard::TryParse(ContactCard::ToText(*card));
    Require(again && again->Name == card->Name && again->Key == card->Key,
            "a card does not read back as written");
    return 0;
}
