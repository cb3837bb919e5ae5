// The strict Base64 reader, against the rules it states and OpenSSL's decoder.
#include "FuzzSupport.h"
#include "core/Base64.h"

#include <QByteArray>
#include <openssl/evp.h>

namespace {

// Only the 64 characters of the standard alphabet count; "=" is not among them, so padding
// anywhere but the end fails.
bool IsAlphabet(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') ||
           u == u'+' || u == u'/';
}

// Valid after space, tab, CR and LF are dropped: groups of four alphabet characters, the
// last of which may end in "=" or "==".
bool IsValid(const QString& compact, qsizetype& padding) {
    padding = 0;
    // An empty text passes these rules.
    if (compact.size() % 4 != 0) {
        return false;
    }
    if (compact.endsWith(QStringLiteral("=="))) {
        padding = 2;
    } else if (compact.endsWith(u'=')) {
        padding = 1;
    }
    // The padding characters are left out of the scan, so a text ending in "===" fails on its
    // third "=" from the end.
    for (qsizetype i = 0; i < compact.size() - padding; ++i) {
        if (!IsAlphabet(compact[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = FuzzText(data, size);
    const std::optional<QByteArray> decoded = Base64::TryDecode(text);

    QString compact;
    for (const QChar c : text) {
        if (c != u' ' && c != u'\t' && c != u'\r' && c != u'\n') {
            compact.append(c);
        }
    }
    qsizetype padding = 0;
    const bool valid = IsValid(compact, padding);
    // The reader must accept exactly the texts these rules accept.
    Require(decoded.has_value() == valid, "the reader and the rules disagree on a text");
    if (!decoded) {
        return 0;
    }
    const QByteArray ascii = compact.toLatin1();
    // Three bytes per group of four characters, so eight characters give room for seven bytes.
    QByteArray expected(ascii.size() / 4 * 3 + 1, '\0');
    const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(expected.data()),
                                       reinterpret_cast<const unsigned char*>(ascii.constData()),
                                       static_cast<int>(ascii.size()));
    Require(length >= 0, "OpenSSL refuses a text the reader took");
    // EVP_DecodeBlock keeps the zero bytes that padding stands for: "QQ==" yields 3 bytes, cut
    // here to 1.
    expected.truncate(length - padding);
    Require(*decoded == expected, "the reader and OpenSSL decode a text differently");
    // Whatever was decoded must encode to a text that the reader takes back to the same bytes.
    Require(Base64::TryDecode(Base64::Encode(*decoded)) == decoded, "Base64 round trip");
    return 0;
}
