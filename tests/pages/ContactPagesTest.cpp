/*
 * Tests the new-contact and contact detail pages through the app harness. The fixture starts with
 * an open, empty vault on the contacts item and installs a Qt message handler that keeps every log
 * message. TearDown fails the test if any recorded key of eight or more characters appears in a
 * message, so tests must add each key they use to keysUsed. Helpers type into the key editor, open
 * the pages by relative route, store contacts straight into the vault and check what the send and
 * QR pages received. Fakes for alerts, clipboard, page factories and held saves drive the failure
 * and timing cases.
 */
#include "AppHarness.h"
#include "EditorSteps.h"
#include "FailingClipboard.h"
#include "FailingPages.h"
#include "HeldSaves.h"
#include "OpenSslTool.h"
#include "PageSteps.h"
#include "ReplaceSteps.h"

#include "pages/ContactDetailPage/ContactDetailPage.h"
#include "pages/ContactListPage/ContactListPage.h"
#include "pages/ContactListPage/ContactRowDelegate.h"
#include "pages/ContactQrPage/ContactQrPage.h"
#include "pages/NewContactPage/NewContactPage.h"
#include "pages/Routes.h"
#include "pages/SendContactPage/SendContactPage.h"
#include "pages/SharedTexts.h"
#include "pages/VaultUnlockPage/VaultUnlockPage.h"
#include "services/VaultService.h"
#include "toolkit/TextEditor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QUrl>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>

using namespace PageSteps;

namespace {

// The password of the fixture's vault; unlocks after a lock must use the same text.
const QString VaultPassword = QStringLiteral("vault pw");
// A Base64 key with every character that a query must escape.
const QString Base64Key = QStringLiteral("q+/Zx9w+M0p/aB==");
// Holds &, =, ?, %, space, + and /, each of which has a meaning in a route query, so the name only
// arrives whole if it was escaped.
const QString AwkwardName = QStringLiteral("a&b=c? 50% +/x");
// The status lines' colours for a failure and a success.
const QColor ErrorColour(QStringLiteral("#FF6B6B"));
const QColor SuccessColour(QStringLiteral("#00C853"));

// The two buttons that hand a contact to another page, on the new-contact and detail pages.
const struct {
    // Route is the relative route the button pushes, and Page the type that ExpectSharedCard
    // requires the shown page to inherit from.
    const char* Button;
    QString Route;
    const QMetaObject& Page;
} ShareCases[] = {{"SendCardButton", Routes::SendContact, SendContactPage::staticMetaObject},
                  {"ShowQrButton", Routes::ContactQr, ContactQrPage::staticMetaObject}};

// Globals let CaptureMessage, a plain function as qInstallMessageHandler requires, reach the
// fixture's log; while it is null, messages are only passed on.
QStringList* CapturedLog = nullptr;
QtMessageHandler PreviousHandler = nullptr;
void CaptureMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (CapturedLog != nullptr) {
        CapturedLog->append(message);
    }
    // Each message is passed on, so normal log output still appears.
    if (PreviousHandler != nullptr) {
        PreviousHandler(type, context, message);
    }
}

TextEditor* KeyEditor(QWidget* page) {
    return View<TextEditor>(page, "KeyEditor");
}

// Empties the key editor and types text, a line break as the return key.
void TypeKey(QWidget* page, const QString& text) {
    TextEditor* editor = KeyEditor(page);
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    // Select-all then Backspace clears the editor through key events, as a user would.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Backspace);
    // "ab\ncd" becomes keyClicks "ab", Return, keyClicks "cd"; a trailing "\n" leaves an empty
    // last line, so only Return is sent for it.
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            QTest::keyClick(editor, Qt::Key_Return);
        }
        QTest::keyClicks(editor, lines[i]);
    }
}

bool OnlyEscapedCharacters(const QString& raw) {
    // Allows only unreserved characters and '%', so any raw +, /, =, &, ? or space fails; an empty
    // string passes.
    static const QRegularExpression unreserved(QStringLiteral("^[A-Za-z0-9._~%-]*$"));
    return unreserved.match(raw).hasMatch();
}

// The application started with an open, empty vault and the contacts item shown; every log
// message is kept so that a test can show no key reached it.
class ContactPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The handler is installed before Start so messages logged during startup are captured
        // too; the previous handler is kept to chain to and restore.
        CapturedLog = &log;
        PreviousHandler = qInstallMessageHandler(CaptureMessage);
        app.Start();
        vault = app.Service<VaultService>();
        RunSync(vault->CreateAsync(VaultPassword));
        // Every test starts on the contacts item; relative routes such as NewContact are pushed on
        // top of it, giving "//contacts/new-contact".
        app.GoTo(Routes::Absolute(Routes::Contacts));
    }

    void TearDown() override {
        // The handler is restored first, so failure output from the checks below is not captured.
        qInstallMessageHandler(PreviousHandler);
        CapturedLog = nullptr;
        for (const QString& key : std::as_const(keysUsed)) {
            // Short keys would match unrelated words.
            if (key.size() < 8) {
                continue;
            }
            for (const QString& message : std::as_const(log)) {
                // Every kept message is checked against every long key used in the test.
                EXPECT_FALSE(message.contains(key)) << message.toStdString();
            }
        }
    }

    // The shown page is the given send or QR page and received the awkward name and the key,
    // each escaped to unreserved characters.
    void ExpectSharedCard(const QMetaObject& pageType) {
        // The shown page's "ContactName" and "ContactKey" properties are read through Qt's
        // property system; they must be raw escaped text that decodes back to the originals.
        ContentPage* shown = app.Shell().CurrentPage();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->metaObject()->inherits(&pageType)) << shown->metaObject()->className();
        const QString rawName = shown->property("ContactName").toString();
        const QString rawKey = shown->property("ContactKey").toString();
        EXPECT_TRUE(OnlyEscapedCharacters(rawName)) << rawName.toStdString();
        EXPECT_TRUE(OnlyEscapedCharacters(rawKey));
        EXPECT_EQ(QUrl::fromPercentEncoding(rawName.toUtf8()), AwkwardName);
        EXPECT_EQ(QUrl::fromPercentEncoding(rawKey.toUtf8()), Base64Key);
    }

    NewContactPage* OpenNewContact() {
        // A relative route pushes on top of the current location; WaitForPage may return null, so
        // callers assert on it.
        app.GoTo(Routes::NewContact);
        return app.WaitForPage<NewContactPage>();
    }

    ContactDetailPage* OpenDetail(const QString& escapedName) {
        // escapedName goes into the query verbatim, so callers percent-encode it first.
        app.GoTo(Routes::ContactDetail + "?" + Routes::NameParameter + "=" + escapedName);
        return app.WaitForPage<ContactDetailPage>();
    }

    std::shared_ptr<Contact> Store(const QString& name, const QString& key,
                                   std::optional<QString> note = std::nullopt) {
        auto contact = std::make_shared<Contact>();
        contact->Name = name;
        contact->Key = key;
        contact->Note = std::move(note);
        RunSync(vault->AddOrUpdateAsync(contact));
        keysUsed.append(key);
        return contact;
    }

    QStringList log;
    QStringList keysUsed;
    AppHarness app;
    std::shared_ptr<VaultService> vault;
};

// ---- new contact ----

TEST_F(ContactPagesTest, NewContactOpensWithAFreshKeyThatEachNewKeyTapReplaces) {
    auto* page = OpenNewContact();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Title(), NewContactPage::TitleText);
    EXPECT_EQ(LineEntry(page, "NameEntry")->text(), "");
    EXPECT_EQ(LineEntry(page, "NoteEntry")->text(), "");
    EXPECT_FALSE(KeyEditor(page)->isReadOnly());
    EXPECT_EQ(Button(page, "SendCardButton")->text(), SharedTexts::SendCardText);
    EXPECT_EQ(Button(page, "ShowQrButton")->text(), SharedTexts::ShowQrText);
    EXPECT_EQ(Shown(page, "StatusLabel"), "");

    QStringList keys;
    auto expectKey = [&](const QString& key) {
        // A 32-byte key in Base64 takes 44 characters: 32 bytes are ten 3-byte groups plus 2
        // bytes, which gives eleven 4-character groups ending in one '='.
        EXPECT_EQ(key.size(), 44) << key.toStdString();
        const auto decoded =
            QByteArray::fromBase64Encoding(key.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        EXPECT_TRUE(decoded.decodingStatus == QByteArray::Base64DecodingStatus::Ok);
        EXPECT_EQ(decoded.decoded.size(), 32);
        // Each key must differ from every key seen before, on this page and on the second one.
        EXPECT_FALSE(keys.contains(key));
        keys.append(key);
        keysUsed.append(key);
    };
    // The first key is already there when the page opens, before any tap.
    expectKey(KeyEditor(page)->Text());
    for (int tap = 0; tap < 3; ++tap) {
        ClickButton(page, "NewKeyButton");
        expectKey(KeyEditor(page)->Text());
        EXPECT_EQ(Shown(page, "StatusLabel"), NewContactPage::NewKeyConfirmation);
        EXPECT_EQ(TextColour(Label(page, "StatusLabel")), SuccessColour);
    }

    // Every opening is a new page with a key of its own.
    app.GoTo(Routes::Back);
    // Going back and opening again builds a new page with its own key and an empty status line.
    auto* second = OpenNewContact();
    ASSERT_NE(second, nullptr);
    expectKey(KeyEditor(second)->Text());
    EXPECT_EQ(Shown(second, "StatusLabel"), "");
}

TEST_F(ContactPagesTest, SaveStoresTheTrimmedContactAndGoesBack) {
    // Worked example of trimming: name " Bob " is stored as "Bob", note "  " as no note, and key "
    // ab\ncd " as "ab\ncd", keeping the inner line break.
    const struct {
        const char* Case;
        QString Name;
        QString Note;
        QString Key;
        QString StoredName;
        QString StoredKey;
        std::optional<QString> StoredNote;
    } cases[] = {
        {"blank note", " Bob ", "  ", " k ", "Bob", "k", std::nullopt},
        {"no note", "Bob", "", "k", "Bob", "k", std::nullopt},
        {"note with blanks", "Anna Lee", "  met at work ", Base64Key, "Anna Lee", Base64Key,
         QStringLiteral("met at work")},
        {"key over two lines", "Cy", "x", " ab\ncd ", "Cy", "ab\ncd", QStringLiteral("x")},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        // The vault is emptied before each case, so exactly one contact remains after the save.
        for (const auto& contact : vault->GetAll()) {
            RunSync(vault->DeleteAsync(contact->Name));
        }
        auto* page = OpenNewContact();
        ASSERT_NE(page, nullptr);
        TypeInto(LineEntry(page, "NameEntry"), item.Name);
        TypeInto(LineEntry(page, "NoteEntry"), item.Note);
        TypeKey(page, item.Key);
        // The stored, trimmed key is what may reach a log, so that is the text recorded.
        keysUsed.append(item.StoredKey);
        // The times taken before the click and after navigation bound CreatedAt.
        const UtcDateTime before = UtcDateTime::Now();
        ClickButton(page, "SaveButton");
        ASSERT_TRUE(app.WaitForLocation("//contacts"));
        const UtcDateTime after = UtcDateTime::Now();

        ASSERT_EQ(vault->GetAll().size(), 1);
        const auto stored = vault->GetAll().front();
        EXPECT_EQ(stored->Name, item.StoredName);
        EXPECT_EQ(stored->Key, item.StoredKey);
        EXPECT_EQ(stored->Note, item.StoredNote);
        EXPECT_GE(stored->CreatedAt, before);
        EXPECT_LE(stored->CreatedAt, after);
    }
    // It reached the file as well.
    vault->Lock();
    ASSERT_TRUE(RunSync(vault->UnlockAsync(VaultPassword)));
    ASSERT_EQ(vault->GetAll().size(), 1);
    EXPECT_EQ(vault->GetAll().front()->Key, "ab\ncd");
}

TEST_F(ContactPagesTest, SaveWithAMissingNameOrKeyShowsItsMessageAndStoresNothing) {
    // The second case leaves both empty and expects the name message, so the name is checked
    // first.
    const struct {
        const char* Case;
        QString Name;
        QString Key;
        QString Message;
    } cases[] = {
        {"blank name", "   ", "k", NewContactPage::NameMissingMessage},
        {"name checked before key", "", "", NewContactPage::NameMissingMessage},
        {"blank key", "Bob", "  \n ", NewContactPage::KeyMissingMessage},
        {"empty key", "Bob", "", NewContactPage::KeyMissingMessage},
    };
    auto* page = OpenNewContact();
    ASSERT_NE(page, nullptr);
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        TypeInto(LineEntry(page, "NameEntry"), item.Name);
        TypeKey(page, item.Key);
        ClickButton(page, "SaveButton");
        EXPECT_EQ(Shown(page, "StatusLabel"), item.Message);
        EXPECT_EQ(TextColour(Label(page, "StatusLabel")), ErrorColour);
        EXPECT_EQ(app.Shell().CurrentLocation(), "//contacts/new-contact");
        EXPECT_TRUE(vault->GetAll().isEmpty());
        // The normal colour comes back with the next confirmation.
        ClickButton(page, "NewKeyButton");
        EXPECT_EQ(TextColour(Label(page, "StatusLabel")), SuccessColour);
    }
}

TEST_F(ContactPagesTest, SaveReplacesAContactOfTheSameNameIgnoringCase) {
    // Stored as "anna" and saved as "ANNA": the lookup ignores case, the stored name takes the new
    // spelling, and the old note goes because none was typed.
    Store("anna", "old key", QStringLiteral("old note"));
    Store("Bert", "bert key");
    auto* page = OpenNewContact();
    ASSERT_NE(page, nullptr);
    TypeInto(LineEntry(page, "NameEntry"), "ANNA");
    TypeKey(page, "new key");
    keysUsed.append("new key");
    // Answers the replace question with yes.
    app.Fakes().Alerts->QueueAnswer(true);
    ClickButton(page, "SaveButton");
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    ASSERT_EQ(vault->GetAll().size(), 2);
    const auto anna = vault->Get("anna");
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->Name, "ANNA");
    EXPECT_EQ(anna->Key, "new key");
    EXPECT_EQ(anna->Note, std::nullopt);
}

// Saving over a stored contact asks first, naming it as stored: accepting replaces it; keeping
// leaves the vault file byte for byte and the page as it was.
TEST_F(ContactPagesTest, SaveOverAStoredContactAsksAndOnlyAcceptingReplacesIt) {
    // Both keys are long enough for TearDown's log check.
    const QString storedKey = QStringLiteral("c3RvcmVkIGtleSBvZiBBbm5h");
    const QString newKey = QStringLiteral("bmV3IGtleSBmb3IgYU5OQQ==");
    keysUsed.append(storedKey);
    keysUsed.append(newKey);
    auto& alerts = *app.Fakes().Alerts;
    // Keep comes first, then replace; each round stores the contact again, so both start from the
    // same stored key.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "replace" : "keep");
        Store("Anna", storedKey);
        // A snapshot of the file before the save, so keeping can be checked byte for byte.
        const QByteArray fileBefore = ReplaceSteps::VaultFileBytes();
        auto* page = OpenNewContact();
        ASSERT_NE(page, nullptr);
        TypeInto(LineEntry(page, "NameEntry"), "aNNA");
        TypeInto(LineEntry(page, "NoteEntry"), "met again");
        TypeKey(page, newKey);
        ClickButton(page, "SaveButton");
        // The question names the stored spelling, "Anna", not the typed "aNNA".
        ReplaceSteps::ExpectQuestion(alerts, "Anna");
        // Answer returns whether an alert was open to take the answer.
        ASSERT_TRUE(alerts.Answer(accept));
        if (accept) {
            ASSERT_TRUE(app.WaitForLocation("//contacts"));
            const auto stored = vault->Get("anna");
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->Name, "aNNA");
            EXPECT_EQ(stored->Key, newKey);
            continue;
        }
        // One round of events, so a save or navigation started by keeping would already have
        // begun.
        QCoreApplication::processEvents();
        EXPECT_EQ(app.Shell().CurrentPage(), page);
        EXPECT_EQ(ReplaceSteps::VaultFileBytes(), fileBefore);
        const auto stored = vault->Get("anna");
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->Name, "Anna");
        EXPECT_EQ(stored->Key.toUtf8(), storedKey.toUtf8());
        EXPECT_EQ(LineEntry(page, "NameEntry")->text(), "aNNA");
        EXPECT_EQ(LineEntry(page, "NoteEntry")->text(), "met again");
        EXPECT_EQ(KeyEditor(page)->Text(), newKey);
        EXPECT_EQ(Shown(page, "StatusLabel"), "");
        // No alert may remain open after keeping.
        EXPECT_EQ(alerts.OpenCount(), 0);
        // The absolute route returns to the list for the next round.
        app.GoTo(Routes::Absolute(Routes::Contacts));
        ASSERT_TRUE(app.WaitForLocation("//contacts"));
    }
}

// Saving the key already stored under the name loses nothing, so nothing is asked: the note
// and the name's letter case change, the key stays.
TEST_F(ContactPagesTest, SavingTheStoredKeyAgainAsksNothing) {
    const QString key = QStringLiteral("c2FtZSBrZXkgb2YgQW5uYQ==");
    Store("Anna", key, QStringLiteral("old note"));
    auto* page = OpenNewContact();
    ASSERT_NE(page, nullptr);
    TypeInto(LineEntry(page, "NameEntry"), "anna");
    TypeInto(LineEntry(page, "NoteEntry"), "new note");
    // Trimming makes the typed key equal to the stored one, so there is no key to lose and no
    // question.
    TypeKey(page, "  " + key + "  ");
    ClickButton(page, "SaveButton");
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    EXPECT_TRUE(app.Fakes().Alerts->Shown.isEmpty());
    ASSERT_EQ(vault->GetAll().size(), 1);
    const auto stored = vault->Get("Anna");
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Name, "anna");
    EXPECT_EQ(stored->Key, key);
    EXPECT_EQ(stored->Note, QStringLiteral("new note"));
}

TEST_F(ContactPagesTest, SaveWithALockedVaultShowsTheFailureAndKeepsThePage) {
    auto* page = OpenNewContact();
    ASSERT_NE(page, nullptr);
    const QString key = KeyEditor(page)->Text();
    keysUsed.append(key);
    TypeInto(LineEntry(page, "NameEntry"), "Bob");
    TypeInto(LineEntry(page, "NoteEntry"), "a note");
    // Locking between typing and saving makes the save fail inside the vault.
    vault->Lock();
    ClickButton(page, "SaveButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Shown(page, "StatusLabel").isEmpty(); }));
    EXPECT_EQ(Shown(page, "StatusLabel"),
              SharedTexts::FailurePrefix + QString::fromUtf8(VaultService::VaultLockedMessage));
    EXPECT_EQ(TextColour(Label(page, "StatusLabel")), ErrorColour);
    EXPECT_EQ(app.Shell().CurrentLocation(), "//contacts/new-contact");
    EXPECT_EQ(LineEntry(page, "NameEntry")->text(), "Bob");
    EXPECT_EQ(LineEntry(page, "NoteEntry")->text(), "a note");
    EXPECT_EQ(KeyEditor(page)->Text(), key);
    // Unlocking shows that the failed save stored nothing.
    ASSERT_TRUE(RunSync(vault->UnlockAsync(VaultPassword)));
    EXPECT_TRUE(vault->GetAll().isEmpty());
}

TEST_F(ContactPagesTest, CopyPutsTheKeyFieldOnTheClipboardExactlyAsTyped) {
    auto* page = OpenNewContact();
    ASSERT_NE(page, nullptr);
    auto& clipboard = *app.Fakes().ClipboardFake;

    // Only blanks: nothing is copied and nothing is shown.
    TypeKey(page, "  \n  ");
    // A key of only blanks counts as empty for copying: nothing goes to the clipboard and no
    // status is shown.
    ClickButton(page, "CopyKeyButton");
    QCoreApplication::processEvents();
    EXPECT_TRUE(clipboard.Texts.isEmpty());
    EXPECT_EQ(Shown(page, "StatusLabel"), "");

    const QString typed = QStringLiteral("  first line\nsecond line  ");
    // The trimmed text is a part of the typed one, so the log check on it also catches the full
    // text.
    keysUsed.append(typed.trimmed());
    TypeKey(page, typed);
    ASSERT_EQ(KeyEditor(page)->Text(), typed);
    ClickButton(page, "CopyKeyButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clipboard.Texts.isEmpty(); }));
    EXPECT_EQ(clipboard.Texts, QStringList{typed});
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Shown(page, "StatusLabel") == NewContactPage::CopyConfirmation; }));
    EXPECT_EQ(TextColour(Label(page, "StatusLabel")), SuccessColour);
}

// The stored keys by name, from the vault file as the openssl command line decrypts it.
QMap<QString, QString> KeysInTheVaultFile(const QString& password) {
    // Decrypts the file independently of the service: salt at FileMagic's end, IV 16 bytes later,
    // ciphertext from 32 bytes after the magic. A failed decrypt fails the check and gives an
    // empty map; a repeated name keeps the later key.
    const QByteArray file = ReplaceSteps::VaultFileBytes();
    const qsizetype magic = VaultService::FileMagic.size();
    const QByteArray key =
        OpenSslTool::Pbkdf2Sha256(password.toUtf8(), file.mid(magic, 16), 200000);
    const auto json =
        OpenSslTool::AesCbc(false, file.mid(magic + 32), key, file.mid(magic + 16, 16));
    EXPECT_TRUE(json.has_value());
    QMap<QString, QString> keys;
    for (const QJsonValue& contact : QJsonDocument::fromJson(json.value_or("")).array()) {
        keys.insert(contact["Name"].toString(), contact["Key"].toString());
    }
    return keys;
}

// A key typed or pasted on the new contact page reaches the vault file and the clipboard with
// every character it has, and the detail page that shows it gives it back the same.
TEST_F(ContactPagesTest, AKeyKeepsEveryCharacterItWasTypedOrPastedWith) {
    // The same keys go in once by typing and once by pasting.
    const struct {
        const char* Name;
        void (*Put)(QWidget*, const QString&);
    } ways[] = {{"typed", &EditorSteps::TypeOver}, {"pasted", &EditorSteps::PasteOver}};
    QMap<QString, QString> saved;
    for (const auto& way : ways) {
        for (const EditorSteps::CharacterCase& item : EditorSteps::Characters) {
            SCOPED_TRACE(std::string(way.Name) + ", " + item.Case);
            // The way and the case are both in the name, so every round stores a distinct contact.
            const QString name = QString::fromLatin1(way.Name) + " " + item.Case;
            const QString key = "pass" + item.Text + "phrase";
            keysUsed.append(key);
            auto* page = OpenNewContact();
            ASSERT_NE(page, nullptr);
            TypeInto(LineEntry(page, "NameEntry"), name);
            way.Put(KeyEditor(page), key);
            // The editor's content as copied out must equal the key before anything is saved.
            EXPECT_EQ(EditorSteps::CopyAll(KeyEditor(page)), key);
            ClickButton(page, "CopyKeyButton");
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return Shown(page, "StatusLabel") == NewContactPage::CopyConfirmation; }));
            EXPECT_EQ(app.Fakes().ClipboardFake->Texts.last(), key);
            ClickButton(page, "SaveButton");
            ASSERT_TRUE(app.WaitForLocation("//contacts"));
            saved.insert(name, key);

            // The name is percent-encoded for the route because the character cases may need
            // escaping.
            auto* detail = OpenDetail(QString::fromLatin1(QUrl::toPercentEncoding(name)));
            ASSERT_NE(detail, nullptr);
            EXPECT_EQ(KeyEditor(detail)->Text(), key);
            EXPECT_EQ(EditorSteps::CopyAll(KeyEditor(detail)), key);
            app.GoTo(Routes::Back);
            ASSERT_TRUE(app.WaitForLocation("//contacts"));
        }
    }
    // The file, decrypted outside the app, must hold every saved key unchanged under its name.
    EXPECT_EQ(KeysInTheVaultFile(VaultPassword), saved);
}

// On a slow disk the user saves a contact, goes back and locks the vault before the save has
// ended, then unlocks it again: the unlock opens the vault with that contact, and the next
// save keeps it in the file.
TEST_F(ContactPagesTest, AContactSavedJustBeforeLockIsInTheVaultTheUnlockOpens) {
    // The optional lets the test end the hold at a chosen point with reset.
    std::optional<HeldSaves> slowDisk(std::in_place, HeldSaves::Step::Written);
    auto* page = OpenNewContact();
    ASSERT_NE(page, nullptr);
    keysUsed.append(KeyEditor(page)->Text());
    TypeInto(LineEntry(page, "NameEntry"), "Xavier");
    ClickButton(page, "SaveButton");
    // Waits until the one save is held on the disk.
    EXPECT_TRUE(slowDisk->WaitUntilHeld(1));
    app.GoTo(Routes::Back);
    auto* list = app.WaitForPage<ContactListPage>();
    ASSERT_NE(list, nullptr);
    ClickButton(list, "LockButton");
    ASSERT_TRUE(app.WaitForLocation("//message"));
    app.GoTo(Routes::Absolute(Routes::Contacts));
    auto* unlock = app.WaitForPage<VaultUnlockPage>();
    ASSERT_NE(unlock, nullptr);
    TypeInto(LineEntry(unlock, "SecretEntry"), VaultPassword);
    ClickButton(unlock, "UnlockButton");
    // The unlock waits on the held save, so the vault stays locked until the save ends.
    EXPECT_TRUE(slowDisk->WaitUntilReadsWait());
    EXPECT_FALSE(vault->IsUnlocked());
    slowDisk.reset(); // the save ends, as a success
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    list = app.WaitForPage<ContactListPage>();
    ASSERT_NE(list, nullptr);
    // Reads the row names through the delegate, as the list page shows them.
    const auto shownNames = [list] {
        QListView* view = View<QListView>(list, "ContactsView");
        auto* rows = qobject_cast<ContactRowDelegate*>(view->itemDelegate());
        QStringList names;
        for (int row = 0; rows != nullptr && row < view->model()->rowCount(); ++row) {
            names.append(rows->TextsOf(view->model()->index(row, 0)).Name);
        }
        return names;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return shownNames() == QStringList{"Xavier"}; }))
        << shownNames().join(", ").toStdString();

    page = OpenNewContact();
    ASSERT_NE(page, nullptr);
    keysUsed.append(KeyEditor(page)->Text());
    TypeInto(LineEntry(page, "NameEntry"), "Yvonne");
    ClickButton(page, "SaveButton");
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    // QMap keys come back sorted, so both contacts must be in the file after the next save.
    EXPECT_EQ(KeysInTheVaultFile(VaultPassword).keys(), QStringList({"Xavier", "Yvonne"}));
}

TEST_F(ContactPagesTest, NewContactSharesTheTrimmedNameAndKeyWithoutStoringThem) {
    for (const auto& item : ShareCases) {
        SCOPED_TRACE(item.Button);
        auto* page = OpenNewContact();
        ASSERT_NE(page, nullptr);
        // The surrounding blanks must be trimmed from what is shared, while the field itself keeps
        // them.
        TypeInto(LineEntry(page, "NameEntry"), "  " + AwkwardName + " ");
        TypeInto(LineEntry(page, "NoteEntry"), "not passed on");
        TypeKey(page, " " + Base64Key + "\n");
        keysUsed.append(Base64Key);
        ClickButton(page, item.Button);
        // The share route nests under the new-contact page.
        ASSERT_TRUE(app.WaitForLocation("//contacts/new-contact/" + item.Route));
        ExpectSharedCard(item.Page);
        EXPECT_TRUE(vault->GetAll().isEmpty());

        // Back on the page, everything is as it was left.
        app.GoTo(Routes::Back);
        // Back returns to the same page object, with its fields as they were left.
        ASSERT_EQ(app.CurrentPage<NewContactPage>(), page);
        EXPECT_EQ(LineEntry(page, "NameEntry")->text(), "  " + AwkwardName + " ");
        EXPECT_EQ(KeyEditor(page)->Text(), " " + Base64Key + "\n");
        EXPECT_EQ(Shown(page, "StatusLabel"), "");
        app.GoTo(Routes::Back);
    }
}

TEST_F(ContactPagesTest, ShareWithAMissingNameOrKeyShowsOneMessageAndStays) {
    const struct {
        const char* Case;
        QString Name;
        QString Key;
    } cases[] = {{"no name", "  ", "k"}, {"no key", "Bob", " "}, {"neither", "", ""}};
    auto* page = OpenNewContact();
    ASSERT_NE(page, nullptr);
    for (const auto& item : cases) {
        for (const char* button : {"SendCardButton", "ShowQrButton"}) {
            SCOPED_TRACE(std::string(item.Case) + " " + button);
            // A new-key tap first sets the confirmation, so each missing-input message shown is a
            // fresh one.
            ClickButton(page, "NewKeyButton");
            TypeInto(LineEntry(page, "NameEntry"), item.Name);
            TypeKey(page, item.Key);
            ClickButton(page, button);
            // One round of events, so a navigation started by the click would have shown.
            QCoreApplication::processEvents();
            EXPECT_EQ(Shown(page, "StatusLabel"), NewContactPage::MissingInputMessage);
            EXPECT_EQ(TextColour(Label(page, "StatusLabel")), ErrorColour);
            EXPECT_EQ(app.Shell().CurrentLocation(), "//contacts/new-contact");
        }
    }
}

// ---- contact detail ----

TEST_F(ContactPagesTest, DetailFindsTheContactIgnoringCaseAndShowsItAsStored) {
    Store("Anna", Base64Key, QStringLiteral("met at work"));
    // The lowercase route name must still find the contact stored as "Anna".
    auto* page = OpenDetail("anna");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Title(), ContactDetailPage::TitleText);
    EXPECT_EQ(Shown(page, "NameLabel"), "Anna");
    EXPECT_EQ(Shown(page, "NoteLabel"), "met at work");
    EXPECT_TRUE(Shown(page, "DateLabel").startsWith(ContactDetailPage::DatePrefix));
    EXPECT_EQ(KeyEditor(page)->Text(), Base64Key);
    EXPECT_TRUE(KeyEditor(page)->isReadOnly());
    EXPECT_EQ(Shown(page, "StatusLabel"), "");
}

TEST_F(ContactPagesTest, DetailFindsANameThatNeedsEscaping) {
    Store(AwkwardName, "k1");
    // A contact named "a" exists too: unescaped, the awkward name's query would read as name=a and
    // open that contact instead.
    Store("a", "k2");
    auto* page = OpenDetail(QString::fromLatin1(QUrl::toPercentEncoding(AwkwardName)));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Shown(page, "NameLabel"), AwkwardName);
    EXPECT_EQ(KeyEditor(page)->Text(), "k1");
}

TEST_F(ContactPagesTest, DetailHidesAnAbsentOrEmptyNote) {
    const struct {
        const char* Case;
        std::optional<QString> Note;
    } cases[] = {{"absent", std::nullopt}, {"empty", QString()}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        Store("Bob", "k", item.Note);
        auto* page = OpenDetail("Bob");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Shown(page, "NameLabel"), "Bob");
        // Both an absent and an empty note hide the label; isVisibleTo checks against the page
        // regardless of whether the page is on screen.
        EXPECT_FALSE(Label(page, "NoteLabel")->isVisibleTo(page));
        app.GoTo(Routes::Back);
    }
}

TEST_F(ContactPagesTest, DetailShowsTheCreationTimeInTheDevicesTimeZone) {
    // Zones as the C library reads them, without a zone database; the expected text comes
    // from the date tool in the same zone.
    const struct {
        const char* Created;
        const char* Zone;
    } cases[] = {
        {"2024-03-09T23:30:00Z", "EAST-14"}, // the next day
        {"2024-03-01T00:30:00Z", "WEST+5"},  // the day before, across a month
        {"2023-12-31T23:59:59Z", "UTC0"},
    };
    // The earlier TZ is kept so it can be restored after the loop.
    const QByteArray previousZone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Zone);
        qputenv("TZ", item.Zone);
        tzset();
        auto contact = std::make_shared<Contact>();
        contact->Name = "Cy";
        contact->Key = "k";
        contact->CreatedAt = *UtcDateTime::TryParseIso8601(QString::fromLatin1(item.Created));
        // The same name each round replaces the earlier contact.
        RunSync(vault->AddOrUpdateAsync(contact));
        const ProcessResult date =
            RunTool("date", {"-d", QString::fromLatin1(item.Created), "+%Y-%m-%d %H:%M"});
        ASSERT_EQ(date.ExitCode, 0) << date.StdErr.toStdString();

        auto* page = OpenDetail("Cy");
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Shown(page, "DateLabel"),
                  ContactDetailPage::DatePrefix + QString::fromUtf8(date.StdOut).trimmed());
        app.GoTo(Routes::Back);
    }
    if (hadZone) {
        qputenv("TZ", previousZone);
    } else {
        qunsetenv("TZ");
    }
    tzset();
}

TEST_F(ContactPagesTest, DetailWithoutAContactShowsNothingAndItsButtonsDoNothing) {
    Store("Anna", "anna key", QStringLiteral("note"));
    const struct {
        const char* Case;
        QString Address;
        // Locked is applied only in the last case, so Anna stays readable in the earlier ones.
        bool Locked;
    } cases[] = {
        {"unknown name", "contact-detail?name=Nobody", false},
        {"no name", "contact-detail", false},
        {"empty name", "contact-detail?name=", false},
        {"locked vault", "contact-detail?name=Anna", true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        if (item.Locked) {
            vault->Lock();
        }
        // The route is relative, so it pushes on top of the contacts item.
        app.GoTo(item.Address);
        auto* page = app.WaitForPage<ContactDetailPage>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Label(page, "NameLabel")->text(), "");
        EXPECT_EQ(Label(page, "NoteLabel")->text(), "");
        EXPECT_EQ(Label(page, "DateLabel")->text(), "");
        EXPECT_EQ(KeyEditor(page)->Text(), "");
        const QString location = app.Shell().CurrentLocation();
        // Every action button is tapped on the empty page; none may navigate, copy, ask or show a
        // status.
        for (const char* button :
             {"CopyKeyButton", "SendCardButton", "ShowQrButton", "DeleteButton"}) {
            ClickButton(page, button);
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(app.Shell().CurrentLocation(), location);
        EXPECT_TRUE(app.Fakes().ClipboardFake->Texts.isEmpty());
        EXPECT_TRUE(app.Fakes().Alerts->Shown.isEmpty());
        EXPECT_EQ(Shown(page, "StatusLabel"), "");
        app.GoTo(Routes::Back);
    }
    // Unlocking shows that nothing tapped on the empty pages removed the contact.
    ASSERT_TRUE(RunSync(vault->UnlockAsync(VaultPassword)));
    EXPECT_NE(vault->Get("Anna"), nullptr);
}

TEST_F(ContactPagesTest, DetailCopiesTheStoredKey) {
    // A key with blanks is copied exactly as stored, blanks included.
    const QString key = QStringLiteral(" spaced key ");
    auto contact = std::make_shared<Contact>();
    contact->Name = "Anna";
    contact->Key = key;
    keysUsed.append(key);
    RunSync(vault->AddOrUpdateAsync(contact));
    auto* page = OpenDetail("Anna");
    ASSERT_NE(page, nullptr);
    ClickButton(page, "CopyKeyButton");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Shown(page, "StatusLabel") == ContactDetailPage::CopyConfirmation; }));
    EXPECT_EQ(app.Fakes().ClipboardFake->Texts, QStringList{key});
    // The detail page's status line uses a different colour from the new-contact success colour.
    EXPECT_EQ(TextColour(Label(page, "StatusLabel")), QColor("#00DD77"));
}

TEST_F(ContactPagesTest, DetailSharesTheStoredNameAndKeyAndLooksTheContactUpAgainOnReturn) {
    Store(AwkwardName, Base64Key, QStringLiteral("first note"));
    for (const auto& item : ShareCases) {
        SCOPED_TRACE(item.Button);
        auto* page = OpenDetail(QString::fromLatin1(QUrl::toPercentEncoding(AwkwardName)));
        ASSERT_NE(page, nullptr);
        ClickButton(page, item.Button);
        ASSERT_TRUE(app.WaitForLocation("//contacts/contact-detail/" + item.Route));
        ExpectSharedCard(item.Page);

        // The contact is looked up again when the page comes back.
        auto replaced = std::make_shared<Contact>();
        replaced->Name = AwkwardName;
        replaced->Key = Base64Key;
        replaced->Note = "after " + item.Route;
        RunSync(vault->AddOrUpdateAsync(replaced));
        app.GoTo(Routes::Back);
        ASSERT_EQ(app.CurrentPage<ContactDetailPage>(), page);
        EXPECT_EQ(Shown(page, "NoteLabel"), "after " + item.Route);
        app.GoTo(Routes::Back);
    }
}

TEST_F(ContactPagesTest, DetailDeleteAsksFirstAndCancelChangesNothing) {
    Store("Anna", "anna key");
    // The upper-case route name must still find "Anna".
    auto* page = OpenDetail("ANNA");
    ASSERT_NE(page, nullptr);
    auto& alerts = *app.Fakes().Alerts;
    ClickButton(page, "DeleteButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.OpenCount() == 1; }));
    const Alert& alert = alerts.Shown.front();
    EXPECT_EQ(alert.Title, ContactDetailPage::DeleteTitle);
    EXPECT_EQ(alert.Message,
              ContactDetailPage::DeleteMessageStart + "Anna" + ContactDetailPage::DeleteMessageEnd);
    EXPECT_EQ(alert.Accept, ContactDetailPage::DeleteAcceptText);
    EXPECT_EQ(alert.Cancel, ContactDetailPage::DeleteCancelText);
    EXPECT_EQ(alerts.ShownOn.front(), page);

    ASSERT_TRUE(alerts.Answer(false));
    // Two rounds of events, so any delete or navigation after the cancel would already have run.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(app.Shell().CurrentLocation(), "//contacts/contact-detail");
    EXPECT_NE(vault->Get("Anna"), nullptr);
    EXPECT_EQ(Shown(page, "NameLabel"), "Anna");
    EXPECT_EQ(Shown(page, "StatusLabel"), "");
}

TEST_F(ContactPagesTest, DetailDeleteAcceptedRemovesTheContactAndGoesBack) {
    Store("Anna", "anna key");
    Store("Bert", "bert key");
    auto* page = OpenDetail("anna");
    ASSERT_NE(page, nullptr);
    app.Fakes().Alerts->QueueAnswer(true);
    ClickButton(page, "DeleteButton");
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    EXPECT_EQ(vault->Get("Anna"), nullptr);
    EXPECT_NE(vault->Get("Bert"), nullptr);
    // The file no longer holds it.
    vault->Lock();
    ASSERT_TRUE(RunSync(vault->UnlockAsync(VaultPassword)));
    EXPECT_EQ(vault->Get("Anna"), nullptr);
    EXPECT_EQ(vault->GetAll().size(), 1);
}

TEST_F(ContactPagesTest, DetailDeleteGoesBackAlsoWhenTheContactIsAlreadyGone) {
    Store("Anna", "anna key");
    auto* page = OpenDetail("Anna");
    ASSERT_NE(page, nullptr);
    ClickButton(page, "DeleteButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.Fakes().Alerts->OpenCount() == 1; }));
    // The contact is removed while the question is open; accepting must still go back without a
    // failure.
    ASSERT_TRUE(RunSync(vault->DeleteAsync("Anna")));
    ASSERT_TRUE(app.Fakes().Alerts->Answer(true));
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    EXPECT_TRUE(vault->GetAll().isEmpty());
}

TEST_F(ContactPagesTest, DetailDeleteWithTheVaultLockedMeanwhileShowsTheFailure) {
    Store("Anna", "anna key");
    auto* page = OpenDetail("Anna");
    ASSERT_NE(page, nullptr);
    // Locked after the page opened, so the delete fails inside the vault after the question is
    // accepted.
    vault->Lock();
    app.Fakes().Alerts->QueueAnswer(true);
    ClickButton(page, "DeleteButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Shown(page, "StatusLabel").isEmpty(); }));
    EXPECT_EQ(Shown(page, "StatusLabel"),
              SharedTexts::FailurePrefix + QString::fromUtf8(VaultService::VaultLockedMessage));
    EXPECT_EQ(app.Shell().CurrentLocation(), "//contacts/contact-detail");
    // Unlocking shows the failed delete kept the contact.
    ASSERT_TRUE(RunSync(vault->UnlockAsync(VaultPassword)));
    EXPECT_NE(vault->Get("Anna"), nullptr);
}

// ---- failures ----

// The failing actions of both pages, as each page opens in the fixture with Anna stored.
class ContactPagesFailureTest : public ContactPagesTest {
protected:
    struct PageCase {
        const char* Page;
        bool IsNew;
        QString Location;
        QColor StatusColour; // the detail page's status line has one colour
    };
    const PageCase pageCases[2] = {
        {"new contact", true, "//contacts/new-contact", ErrorColour},
        {"detail", false, "//contacts/contact-detail", QColor("#00DD77")},
    };

    ContentPage* OpenFilled(const PageCase& item) {
        // The new page is filled with Anna and Base64Key, and the detail page shows the stored
        // Anna with the same key, so a copy on either page gives Base64Key.
        if (item.IsNew) {
            NewContactPage* page = OpenNewContact();
            if (page != nullptr) {
                TypeInto(LineEntry(page, "NameEntry"), "Anna");
                TypeKey(page, Base64Key);
            }
            return page;
        }
        return OpenDetail("Anna");
    }

    // The page shows the failure, stays where it was and still answers a tap.
    void ExpectFailureShown(const PageCase& item, ContentPage* page, const QString& failure) {
        // After the failure the page must still work: a further copy adds exactly one entry, and
        // the app has not quit.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Shown(page, "StatusLabel").isEmpty(); }));
        EXPECT_EQ(Shown(page, "StatusLabel"), SharedTexts::FailurePrefix + failure);
        EXPECT_EQ(TextColour(Label(page, "StatusLabel")), item.StatusColour);
        EXPECT_EQ(app.Shell().CurrentLocation(), item.Location);
        EXPECT_EQ(app.Shell().CurrentPage(), page);
        EXPECT_EQ(app.Fakes().QuitFake->Count, 0);
        QStringList& copied = app.Fakes().ClipboardFake->Texts;
        const qsizetype before = copied.size();
        ClickButton(page, "CopyKeyButton");
        ASSERT_TRUE(QTest::qWaitFor([&] { return copied.size() == before + 1; }));
        EXPECT_EQ(copied.last(), Base64Key);
    }

    void SetUp() override {
        ContactPagesTest::SetUp();
        // Anna is stored after the base setup, for the detail case and for sharing.
        Store("Anna", Base64Key);
    }
};

TEST_F(ContactPagesFailureTest, AFailedCopyIsShownOnThePage) {
    for (const auto& item : pageCases) {
        SCOPED_TRACE(item.Page);
        ContentPage* page = OpenFilled(item);
        ASSERT_NE(page, nullptr);
        // The failing clipboard is default only around the click; the fake is restored before the
        // checks, so the follow-up copy succeeds.
        Clipboard::SetDefault(std::make_shared<FailingClipboard>());
        ClickButton(page, "CopyKeyButton");
        Settle();
        Clipboard::SetDefault(app.Fakes().ClipboardFake);
        ExpectFailureShown(item, page, FailingClipboard::Message);
        app.GoTo(Routes::Back);
    }
}

TEST_F(ContactPagesFailureTest, AFailedShareNavigationIsShownOnThePage) {
    for (const auto& share : ShareCases) {
        // Both share routes get failing factories before any page opens.
        app.Shell().RegisterRoute(share.Route, FailingPages::Factory());
    }
    for (const auto& item : pageCases) {
        for (const auto& share : ShareCases) {
            SCOPED_TRACE(std::string(item.Page) + " " + share.Button);
            ContentPage* page = OpenFilled(item);
            ASSERT_NE(page, nullptr);
            ClickButton(page, share.Button);
            ExpectFailureShown(item, page, FailingPages::Message);
            // A failed share stores nothing beyond the one contact.
            EXPECT_EQ(vault->GetAll().size(), 1);
            app.GoTo(Routes::Back);
        }
    }
}

// The back navigation after a save or a delete fails when the contact list page under the
// pushed page is gone and cannot be made again: the page shows it and stays.
TEST(ContactPagesBackFailureTest, AFailedBackNavigationIsShownOnThePage) {
    using BrokenList = FailingPages::UnbuildablePage<ContactListPage, VaultService>;
    const struct {
        const char* Case;
        bool Delete; // else save
        QString Location;
        QColor StatusColour;
    } cases[] = {
        {"save", false, "//contacts/new-contact", ErrorColour},
        {"delete", true, "//contacts/contact-detail", QColor("#00DD77")},
    };
    // The guard sets Refuse back to true when the test ends, even after a failed ASSERT returns
    // early.
    const auto refuseAgain = qScopeGuard([] { BrokenList::Refuse = true; });
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        // Refusal is off so the list page can be built when it is first shown.
        BrokenList::Refuse = false;
        AppHarness app;
        // The replacement is installed before Start, so the harness builds its list page with it
        // from the beginning.
        app.ReplaceServices(&FailingPages::Replace<ContactListPage, VaultService>);
        app.Start();
        auto vault = app.Service<VaultService>();
        RunSync(vault->CreateAsync(VaultPassword));
        auto anna = std::make_shared<Contact>();
        anna->Name = "Anna";
        anna->Key = "anna key";
        RunSync(vault->AddOrUpdateAsync(anna));
        app.GoTo(Routes::Absolute(Routes::Contacts));
        // A QPointer, so the list can be deleted below and checked later.
        QPointer<ContactListPage> list = app.CurrentPage<ContactListPage>();
        ASSERT_NE(list, nullptr);

        app.GoTo(item.Delete ? Routes::ContactDetail + "?name=Anna" : Routes::NewContact);
        ContentPage* page = app.Shell().CurrentPage();
        ASSERT_EQ(app.Shell().CurrentLocation(), item.Location);
        // The list under the pushed page is deleted and refusal turned on, so going back can
        // neither find nor rebuild it.
        delete list.data();
        BrokenList::Refuse = true;
        if (item.Delete) {
            app.Fakes().Alerts->QueueAnswer(true);
            ClickButton(page, "DeleteButton");
        } else {
            TypeInto(LineEntry(page, "NameEntry"), "Bob");
            ClickButton(page, "SaveButton");
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Shown(page, "StatusLabel").isEmpty(); }));
        EXPECT_EQ(Shown(page, "StatusLabel"), SharedTexts::FailurePrefix + FailingPages::Message);
        EXPECT_EQ(TextColour(Label(page, "StatusLabel")), item.StatusColour);
        EXPECT_EQ(app.Shell().CurrentLocation(), item.Location);
        EXPECT_EQ(app.Shell().CurrentPage(), page);
        EXPECT_EQ(app.Fakes().QuitFake->Count, 0);
        // The vault change itself was made.
        EXPECT_EQ(vault->Get("Anna") == nullptr, item.Delete);
        EXPECT_EQ(vault->Get("Bob") != nullptr, !item.Delete);
    }
}

} // namespace
