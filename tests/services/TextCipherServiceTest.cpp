/*
 * Checks TextCipherService against the openssl command line through OpenSslTool. The key comes
 * from PBKDF2-SHA256 over the UTF-8 key text with a fixed salt and 100,000 rounds. An encrypted
 * text is the standard Base64 of a 16-byte IV followed by AES-CBC ciphertext. Helpers build
 * reference keys and reference texts with a fixed IV, so each direction is tested against output
 * the service did not make. Other tests pin lengths, white-space handling, the empty answer for
 * every failure, and how invalid UTF-8 in a decrypted message turns into replacement characters.
 */
#include "services/TextCipherService.h"

#include "OpenSslTool.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// Non-ASCII letters, a symbol and digits, so a key read in any encoding other than UTF-8 would
// derive a different key.
const QString ContactKey = QStringLiteral("Grüne Brücke ✓ 42");
// Starts with bytes whose Base64 is "+/+/", so the encrypted text uses both symbols.
const QByteArray FixedIv = BytesOfHex("fbffbf00112233445566778899aabbcc");

// The reference derivation, with salt and round count fixed here, so a change to either in the
// service shows up in DeriveKeyMatchesOpenSsl.
QByteArray OpenSslKey(const QString& key) {
    return OpenSslTool::Pbkdf2Sha256(key.toUtf8(), QByteArrayLiteral("Tovrani.TextCipher.Salt.v1"),
                                     100000);
}

// An encrypted text made entirely by the openssl command line.
QString OpenSslEncryptedText(const QByteArray& plaintext, const QString& key) {
    const auto ciphertext = OpenSslTool::AesCbc(true, plaintext, OpenSslKey(key), FixedIv);
    EXPECT_TRUE(ciphertext.has_value());
    // The IV goes in front of the ciphertext before Base64, the layout Decrypt reads back. If
    // openssl fails, the EXPECT records it and an IV-only text is returned, which Decrypt answers
    // with the empty text.
    return QString::fromLatin1((FixedIv + ciphertext.value_or(QByteArray())).toBase64());
}

class TextCipherServiceTest : public ::testing::Test {
protected:
    TextCipherService cipher;
};

} // namespace

TEST_F(TextCipherServiceTest, DeriveKeyMatchesOpenSsl) {
    // Compared as hex, so a mismatch prints both keys readably.
    EXPECT_EQ(HexOf(BytesOf(TextCipherService::DeriveKey(ContactKey))),
              HexOf(OpenSslKey(ContactKey)));
    // The key text is used as typed: a blank is a key of its own.
    EXPECT_EQ(HexOf(BytesOf(TextCipherService::DeriveKey(" "))), HexOf(OpenSslKey(" ")));
}

TEST_F(TextCipherServiceTest, DecryptsTextMadeByOpenSsl) {
    const QString message = QStringLiteral("Grüße aus Zürich 👋\r\nzweite Zeile\t!");
    const QString encrypted = OpenSslEncryptedText(message.toUtf8(), ContactKey);
    EXPECT_EQ(cipher.Decrypt(encrypted, ContactKey), message);
}

TEST_F(TextCipherServiceTest, OpenSslDecryptsOurText) {
    const QString message = QStringLiteral("Ça va? Éé — 😀 and a line\nbreak");
    const QString encrypted = cipher.Encrypt(message, ContactKey);
    // Strict decoding: any character outside the standard alphabet aborts and leaves no value,
    // which the ASSERT below catches.
    const std::optional<QByteArray> bytes =
        QByteArray::fromBase64Encoding(encrypted.toLatin1(),
                                       QByteArray::AbortOnBase64DecodingErrors)
            .decoded;
    ASSERT_TRUE(bytes.has_value());
    // One 16-byte IV plus at least one 16-byte cipher block.
    ASSERT_GE(bytes->size(), 32);
    // mid(16) and left(16) split the text back into ciphertext and IV. Equal bytes show the
    // service uses the same key, IV placement and padding as openssl.
    const auto plaintext =
        OpenSslTool::AesCbc(false, bytes->mid(16), OpenSslKey(ContactKey), bytes->left(16));
    ASSERT_TRUE(plaintext.has_value());
    EXPECT_EQ(*plaintext, message.toUtf8());
}

TEST_F(TextCipherServiceTest, SameMessageTwiceGivesDifferentTextsThatBothDecrypt) {
    const QString message = QStringLiteral("meet at noon");
    const QString first = cipher.Encrypt(message, ContactKey);
    const QString second = cipher.Encrypt(message, ContactKey);
    EXPECT_NE(first, second);
    // Sixteen IV bytes fill the first 21⅓ Base64 characters, so the first 22 characters differ
    // whenever the IVs do.
    EXPECT_NE(first.left(22), second.left(22)); // a fresh IV each time
    EXPECT_EQ(cipher.Decrypt(first, ContactKey), message);
    EXPECT_EQ(cipher.Decrypt(second, ContactKey), message);
}

TEST_F(TextCipherServiceTest, EncryptedLengthFollowsTheUtf8Length) {
    // The length is the Base64 of 16 IV bytes plus the UTF-8 length padded to the next whole
    // block, with a full block added when it is already a multiple of 16. 15 bytes give 16+16 = 32
    // bytes, which is 4·⌈32/3⌉ = 44 characters. 16 bytes give 16+32 = 48, which is 64 characters.
    // 48 bytes give 16+64 = 80, which is 108 characters.
    const struct {
        QString Message;
        qsizetype Length;
    } cases[] = {
        {QStringLiteral("a"), 44},
        {QString(15, 'x'), 44},
        {QString(16, 'x'), 64},
        {QStringLiteral("é").repeated(8), 64}, // 16 UTF-8 bytes in 8 characters
        {QString(31, 'x'), 64},
        {QString(32, 'x'), 88},
        {QString(47, 'x'), 88},
        {QString(48, 'x'), 108},
        {QString(63, 'x'), 108},
    };
    // Anchored, so URL-safe symbols or '=' anywhere but the end fail the match.
    const QRegularExpression standardBase64(QStringLiteral("^[A-Za-z0-9+/]+={0,2}$"));
    for (const auto& entry : cases) {
        const QString encrypted = cipher.Encrypt(entry.Message, QStringLiteral(" "));
        EXPECT_EQ(encrypted.size(), entry.Length) << entry.Message.toStdString();
        EXPECT_TRUE(standardBase64.match(encrypted).hasMatch());
        // Each case also round-trips, so the 'é' case shows that Decrypt rebuilds 8 characters
        // from 16 bytes.
        EXPECT_EQ(cipher.Decrypt(encrypted, QStringLiteral(" ")), entry.Message);
    }
}

TEST_F(TextCipherServiceTest, WhiteSpaceAroundAndInsideTheTextIsIgnored) {
    const QString encrypted = OpenSslEncryptedText("hello", ContactKey);
    const QString spaced = QStringLiteral("  \r\n") + encrypted.left(10) + QStringLiteral("\n \t") +
                           encrypted.mid(10) + QStringLiteral("\r\n ");
    // Decrypt must drop the leading, inner and trailing CR, LF, blank and tab before its strict
    // Base64 decoding.
    EXPECT_EQ(cipher.Decrypt(spaced, ContactKey), QStringLiteral("hello"));
}

TEST_F(TextCipherServiceTest, InvalidUtf8BecomesReplacementCharacters) {
    const QString encrypted = OpenSslEncryptedText(QByteArray("ab\xff"
                                                              "c"),
                                                   ContactKey);
    // The invalid byte becomes one U+FFFD and the bytes around it decode as usual, so bad UTF-8
    // does not fail the decryption.
    EXPECT_EQ(cipher.Decrypt(encrypted, ContactKey), QStringLiteral("ab\uFFFDc"));
}

TEST_F(TextCipherServiceTest, FailuresAnswerTheEmptyText) {
    const QString valid = OpenSslEncryptedText("a secret", ContactKey);
    // The fixed IV makes the text begin with "+/+/", so the URL-safe case below really differs
    // from the valid text.
    ASSERT_TRUE(valid.startsWith(QStringLiteral("+/+/")));
    // The unchanged text and key work, so each case below fails because of its one change.
    ASSERT_EQ(cipher.Decrypt(valid, ContactKey), QStringLiteral("a secret"));
    QString urlSafe = valid;
    urlSafe.replace('+', '-').replace('/', '_');
    // 8 plaintext bytes make 16+16 = 32 bytes, which is 44 characters ending in one '='. The index
    // below therefore falls in the bits of the last two ciphertext bytes.
    QString altered = valid;
    // Flip the last ciphertext character: the padding check fails.
    altered[altered.size() - 3] = altered[altered.size() - 3] == 'A' ? 'B' : 'A';

    // Every case must answer the empty QString. "15 bytes" is shorter than an IV, "only an IV" has
    // no cipher block, and 16+15 bytes leave a partial block. The 22 unpadded characters are
    // refused even though they would carry 16 bytes.
    const struct {
        const char* Case;
        QString Text;
        QString Key;
    } cases[] = {
        {"empty text", QString(), ContactKey},
        {"empty key", valid, QString()},
        {"foreign character", valid.left(8) + QStringLiteral("$") + valid.mid(9), ContactKey},
        {"URL-safe alphabet", urlSafe, ContactKey},
        {"missing padding", QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA"), ContactKey},
        {"15 bytes", QString::fromLatin1(QByteArray(15, 'x').toBase64()), ContactKey},
        {"only an IV", QString::fromLatin1(QByteArray(16, 'x').toBase64()), ContactKey},
        {"ciphertext not whole blocks", QString::fromLatin1(QByteArray(16 + 15, 'x').toBase64()),
         ContactKey},
        {"wrong key", valid, QStringLiteral("Grüne Brücke ✓ 43")},
        {"altered ciphertext", altered, ContactKey},
    };
    for (const auto& entry : cases)
        EXPECT_EQ(cipher.Decrypt(entry.Text, entry.Key), QString()) << entry.Case;

    // Encrypt also answers the empty text for an empty message or an empty key, so callers test
    // one value for failure in both directions.
    EXPECT_EQ(cipher.Encrypt(QString(), ContactKey), QString());
    EXPECT_EQ(cipher.Encrypt(QStringLiteral("text"), QString()), QString());
}

TEST_F(TextCipherServiceTest, WhiteSpaceIsContent) {
    // A one-blank key and a one-blank message are both real input.
    const QString encrypted = cipher.Encrypt(QStringLiteral(" "), QStringLiteral(" "));
    // One UTF-8 byte pads to one block, so 16+16 bytes give 44 characters, as for "a".
    EXPECT_EQ(encrypted.size(), 44);
    EXPECT_EQ(cipher.Decrypt(encrypted, QStringLiteral(" ")), QStringLiteral(" "));
    // Two blanks are another key: they never give the message back. (They nearly always fail
    // the padding check; with a fresh IV, one text in 256 or so passes it as other bytes.)
    EXPECT_NE(cipher.Decrypt(encrypted, QStringLiteral("  ")), QStringLiteral(" "));
}

TEST_F(TextCipherServiceTest, NewIvIsSixteenFreshBytes) {
    const QByteArray first = TextCipherService::NewIv();
    EXPECT_EQ(first.size(), 16);
    // Two draws of 16 random bytes match only with negligible chance, so equality would mean the
    // IV is not fresh.
    EXPECT_NE(first, TextCipherService::NewIv());
}

// A U+FEFF is text like any other, at the start of the message and of the key as well.
TEST_F(TextCipherServiceTest, LeadingU_FEFFSurvivesBothWaysThroughOpenSsl) {
    const QString message = QStringLiteral("\uFEFFhello \uFEFF world");
    const QString key = QStringLiteral("\uFEFFkey");
    const QByteArray messageBytes = "\xEF\xBB\xBFhello \xEF\xBB\xBF world";
    ASSERT_EQ(message.toUtf8(), messageBytes);

    EXPECT_EQ(cipher.Decrypt(OpenSslEncryptedText(messageBytes, key), key), message);

    const QString encrypted = cipher.Encrypt(message, key);
    // The 18 message bytes (3+6+3+6) pad to 32, hence the size 16+32 below.
    const QByteArray bytes = QByteArray::fromBase64(encrypted.toLatin1());
    ASSERT_EQ(bytes.size(), 16 + 32);
    const auto plaintext =
        OpenSslTool::AesCbc(false, bytes.mid(16), OpenSslKey(key), bytes.left(16));
    ASSERT_TRUE(plaintext.has_value());
    EXPECT_EQ(*plaintext, messageBytes);
    EXPECT_EQ(cipher.Decrypt(encrypted, key), message);
}

TEST_F(TextCipherServiceTest, EachMaximalIllFormedSubpartBecomesOneReplacement) {
    const struct {
        QByteArray Plaintext;
        QString Expected;
    } cases[] = {
        {"a\xE2\x82"
         "b",
         QStringLiteral("a\uFFFDb")},
        {"a\xF0\x9F\x98", QStringLiteral("a\uFFFD")},
        {"\xC0\x80", QStringLiteral("\uFFFD\uFFFD")},
        {"\xED\xA0\x80!", QStringLiteral("\uFFFD\uFFFD\uFFFD!")},
    };
    // openssl encrypts each byte string, so Decrypt sees exactly these bytes, and the expected
    // text fixes how many U+FFFD each ill-formed run yields.
    for (const auto& entry : cases)
        EXPECT_EQ(cipher.Decrypt(OpenSslEncryptedText(entry.Plaintext, ContactKey), ContactKey),
                  entry.Expected)
            << entry.Plaintext.toHex().constData();
}
