/*
 * Tests the message page: the contact picker fed from the vault, encryption and decryption of the
 * two editors' texts with the selected contact's key, copying to the clipboard, the buttons that
 * depend on the vault's state, and how failures are reported. Every encrypted text is checked
 * through OpenSslTool, which derives the AES key from the contact key by PBKDF2-SHA256 with the
 * cipher service's fixed salt and iteration count and runs AES-CBC. The page's output format is
 * therefore fixed as Base64 of a 16-byte IV followed by the cipher text. The fixture starts the
 * app and fills the vault; the tests without a fixture build one AppHarness per case, starting
 * from a chosen vault state or with a page that cannot be made.
 */
#include "AppHarness.h"
#include "EditorSteps.h"
#include "FailingClipboard.h"
#include "FailingPages.h"
#include "OpenSslTool.h"
#include "PageSteps.h"

#include "pages/AboutPage/AboutPage.h"
#include "pages/ContactListPage/ContactListPage.h"
#include "pages/CreatePasswordPage/CreatePasswordPage.h"
#include "pages/MessagePage/MessagePage.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "pages/VaultUnlockPage/VaultUnlockPage.h"
#include "services/TextCipherService.h"
#include "services/VaultService.h"
#include "toolkit/LongLineEditor.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace PageSteps;

// Creates and unlocks the vault in these tests.
const QString VaultPassword = QStringLiteral("Sesame 7");

QByteArray CipherKeyOf(const QString& contactKey) {
    // The same inputs the page's cipher service uses, so a text made here and one made by the page
    // share one key.
    return OpenSslTool::Pbkdf2Sha256(contactKey.toUtf8(), TextCipherService::FixedSalt,
                                     TextCipherService::Iterations);
}

// What the openssl command line makes of an encrypted text for the contact key: the
// plaintext's bytes, or nothing when it refuses.
std::optional<QByteArray> OpenSslDecrypt(const QString& encrypted, const QString& contactKey) {
    const QByteArray bytes = QByteArray::fromBase64(encrypted.toLatin1());
    // Under 32 bytes there is no room for the 16-byte IV and one 16-byte AES block, so this fails
    // without calling the tool; a 20-byte text is one such case.
    if (bytes.size() < 32) {
        return std::nullopt;
    }
    // false selects decryption; the first 16 bytes are the IV and the rest the cipher text.
    return OpenSslTool::AesCbc(false, bytes.mid(16), CipherKeyOf(contactKey), bytes.left(16));
}

// An encrypted text made by the openssl command line with a chosen IV.
QString OpenSslEncrypt(const QString& message, const QString& contactKey) {
    // A fixed IV makes the text the same on every run.
    const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    const auto cipherText =
        OpenSslTool::AesCbc(true, message.toUtf8(), CipherKeyOf(contactKey), iv);
    EXPECT_TRUE(cipherText.has_value());
    // The IV is put in front of the cipher text and encoded as one Base64 string, the layout
    // OpenSslDecrypt reads; if the tool fails, the expectation fails and only the IV is encoded.
    return QString::fromLatin1((iv + cipherText.value_or(QByteArray())).toBase64());
}

QString KeyOf(const QString& name) {
    // Derived from the name, so a test can compute any contact's key without reading the vault.
    return QStringLiteral("shared key of ") + name;
}

// The application started on the message page, with the vault in a private data directory.
class MessagePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No services are replaced; the vault is taken from the started app.
        app.Start();
        vault = app.Service<VaultService>();
    }

    void CreateVault(const QStringList& names) {
        RunSync(vault->CreateAsync(VaultPassword));
        for (const QString& name : names) {
            Save(name);
        }
    }

    // A save made elsewhere (another page): it raises the vault's Changed.
    void Save(const QString& name) {
        auto contact = std::make_shared<Contact>();
        contact->Name = name;
        contact->Key = KeyOf(name);
        RunSync(vault->AddOrUpdateAsync(contact));
    }

    MessagePage* Open() {
        // The page pointer is kept for the helpers below, which are only used after Open; it is
        // null if the page never appears.
        app.GoTo(Routes::Absolute(Routes::Message));
        page = app.WaitForPage<MessagePage>();
        return page;
    }

    QComboBox* Picker() { return View<QComboBox>(page, "ContactPicker"); }
    LongLineEditor* Input() { return View<LongLineEditor>(page, "InputEditor"); }
    LongLineEditor* Output() { return View<LongLineEditor>(page, "OutputEditor"); }
    QString Status() { return Shown(page, "StatusLabel"); }

    // The names in the order the picker lists them.
    QStringList PickerNames() {
        QStringList names;
        for (int i = 0; i < Picker()->count(); ++i) {
            names.append(Picker()->itemText(i));
        }
        return names;
    }

    // What the user picks from the picker's list.
    void Pick(const QString& name) {
        // Exact and case-sensitive, so "bert" and "Bert" are different names; the ASSERT ends only
        // this helper, not the test.
        const int index = Picker()->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
        ASSERT_GE(index, 0) << name.toStdString();
        Picker()->setCurrentIndex(index);
    }

    void Type(LongLineEditor* editor, const QString& text) { EditorSteps::TypeOver(editor, text); }

    // The refresh after a change comes through the main thread's event loop.
    bool WaitForNames(const QStringList& names) {
        // Gives the refresh up to 5000 ms before the caller's ASSERT fails.
        return QTest::qWaitFor([&] { return PickerNames() == names; }, 5000);
    }

    AppHarness app;
    std::shared_ptr<VaultService> vault;
    // Null until Open has run.
    MessagePage* page = nullptr;
};

TEST_F(MessagePageTest, ShowsTheContactsInNameOrderAndSelectsTheLast) {
    // Created out of name order, so the sorted picker shows the page's own ordering; Carl, last by
    // name, is selected.
    CreateVault({"Carl", "Anna", "Bert"});
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(page->Title(), SharedTexts::AppName);
    EXPECT_EQ(PickerNames(), QStringList({"Anna", "Bert", "Carl"}));
    EXPECT_TRUE(Picker()->isVisible());
    EXPECT_EQ(Picker()->currentText(), "Carl");
    EXPECT_EQ(Status(), MessagePage::SelectedContactPrefix + "Carl");
    EXPECT_EQ(Shown(page, "VaultStateLabel"), MessagePage::PickContactHint);
    // With contacts in the vault the action button is hidden, and the header and link buttons stay
    // visible.
    EXPECT_FALSE(Button(page, "VaultActionButton")->isVisible());
    EXPECT_TRUE(Button(page, "HeaderButton")->isVisible());
    EXPECT_TRUE(Button(page, "LinkButton")->isVisible());

    Pick("Anna");
    EXPECT_EQ(Status(), MessagePage::SelectedContactPrefix + "Anna");
}

TEST_F(MessagePageTest, KeepsTheSelectionByNameAcrossChangesElseSelectsTheLast) {
    CreateVault({"Anna", "Bert", "Carl"});
    ASSERT_NE(Open(), nullptr);
    Pick("Bert");

    // The page refreshes on the vault's change and keeps Bert selected by name.
    Save("Dora");
    ASSERT_TRUE(WaitForNames({"Anna", "Bert", "Carl", "Dora"}));
    EXPECT_EQ(Picker()->currentText(), "Bert");
    EXPECT_EQ(Status(), MessagePage::SelectedContactPrefix + "Bert");

    // Once the selected contact is deleted, the selection falls to the last name, Dora.
    ASSERT_TRUE(RunSync(vault->DeleteAsync("Bert")));
    ASSERT_TRUE(WaitForNames({"Anna", "Carl", "Dora"}));
    EXPECT_EQ(Picker()->currentText(), "Dora");
    EXPECT_EQ(Status(), MessagePage::SelectedContactPrefix + "Dora");

    // Encryption follows the selection: the text is for Dora's key.
    Type(Input(), "hello");
    ClickButton(page, "EncryptButton");
    // Only Dora's key decrypts the text, so the key follows the selection, not the earlier pick.
    EXPECT_EQ(OpenSslDecrypt(Output()->Text(), KeyOf("Dora")), QByteArray("hello"));
}

TEST_F(MessagePageTest, ASavedNameInAnotherLetterCaseSelectsTheLastContact) {
    CreateVault({"Anna", "bert", "Carl"});
    ASSERT_NE(Open(), nullptr);
    Pick("bert");
    // The list keeps three names, so saving "Bert" replaces "bert"; the case-sensitive lookup then
    // finds no "bert" and selects the last, Carl.
    Save("Bert");
    ASSERT_TRUE(WaitForNames({"Anna", "Bert", "Carl"}));
    EXPECT_EQ(Picker()->currentText(), "Carl");
    EXPECT_EQ(Status(), MessagePage::SelectedContactPrefix + "Carl");
}

TEST_F(MessagePageTest, RefreshesWhileHiddenAndOnEveryAppearing) {
    CreateVault({"Anna"});
    ASSERT_NE(Open(), nullptr);
    // With the contact list shown, the message page is hidden but still refreshes on the vault's
    // change.
    app.GoTo(Routes::Absolute(Routes::Contacts));
    ASSERT_EQ(app.CurrentPage<MessagePage>(), nullptr);
    Save("Bert");
    ASSERT_TRUE(WaitForNames({"Anna", "Bert"}));
    EXPECT_EQ(Picker()->currentText(), "Anna");

    // Unlocking raises no change: the page shows it when it is shown again.
    vault->Lock();
    // Locking raises a change, so the hidden page empties its picker.
    ASSERT_TRUE(WaitForNames({}));
    ASSERT_TRUE(RunSync(vault->UnlockAsync(VaultPassword)));
    // Gives any queued refresh a chance to run; the names must still be empty.
    QCoreApplication::processEvents();
    EXPECT_EQ(PickerNames(), QStringList());
    // Shown again, the same page instance reloads the names.
    ASSERT_EQ(Open(), page);
    EXPECT_EQ(PickerNames(), QStringList({"Anna", "Bert"}));
    // The selection was dropped by the lock: the last contact is selected.
    EXPECT_EQ(Status(), MessagePage::SelectedContactPrefix + "Bert");
}

TEST_F(MessagePageTest, LockingElsewhereHidesThePickerAndKeepsTheTexts) {
    CreateVault({"Anna", "Bert"});
    ASSERT_NE(Open(), nullptr);
    Type(Input(), "meet at noon");
    ClickButton(page, "EncryptButton");
    const QString encrypted = Output()->Text();
    ASSERT_FALSE(encrypted.isEmpty());

    // The change is raised on another thread; the page refreshes on its own.
    std::thread locker([this] { vault->Lock(); });
    // Joined before waiting, so the lock has happened and only the page's refresh is awaited.
    locker.join();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Shown(page, "VaultStateLabel") == SharedTexts::VaultLockedText; }, 5000));
    EXPECT_FALSE(Picker()->isVisible());
    // The picker is hidden and emptied, the unlock button shown, and the status cleared, while
    // both editors keep their texts.
    EXPECT_EQ(Picker()->count(), 0);
    EXPECT_TRUE(Button(page, "VaultActionButton")->isVisible());
    EXPECT_EQ(Button(page, "VaultActionButton")->text(), MessagePage::UnlockVaultButtonText);
    EXPECT_EQ(Status(), "");
    EXPECT_EQ(Input()->Text(), "meet at noon");
    EXPECT_EQ(Output()->Text(), encrypted);

    for (const char* button : {"EncryptButton", "DecryptButton"}) {
        SCOPED_TRACE(button);
        ClickButton(page, button);
        // With no contact, both buttons refuse and leave the editors untouched.
        EXPECT_EQ(Status(), MessagePage::NoContactText);
        EXPECT_EQ(Input()->Text(), "meet at noon");
        EXPECT_EQ(Output()->Text(), encrypted);
    }
}

// The four states of the vault that the message page tells apart.
enum class VaultState { NoVault, Locked, NoContacts, Contacts };

// Applied in order: the vault is created, Anna added for Contacts, then locked for Locked;
// NoContacts leaves an open, empty vault.
void PutVaultIn(VaultService& vault, VaultState state) {
    if (state != VaultState::NoVault) {
        RunSync(vault.CreateAsync(VaultPassword));
    }
    if (state == VaultState::Contacts) {
        auto contact = std::make_shared<Contact>();
        contact->Name = "Anna";
        contact->Key = KeyOf("Anna");
        RunSync(vault.AddOrUpdateAsync(contact));
    }
    if (state == VaultState::Locked) {
        vault.Lock();
    }
}

// A fresh application per case, so no state carries over between vault states.
TEST(MessagePageStatesTest, EachVaultStateShowsItsTextsAndBothButtonsApplyTheGate) {
    const struct {
        const char* Case;
        VaultState State;
        QString StateText;
        QString ActionText; // empty: the action button is hidden
        QString Target;
    } cases[] = {
        {"no vault", VaultState::NoVault, MessagePage::NoVaultText, SharedTexts::CreateVaultText,
         "//create-vault"},
        {"locked", VaultState::Locked, SharedTexts::VaultLockedText,
         MessagePage::UnlockVaultButtonText, "//vault-unlock"},
        {"no contacts", VaultState::NoContacts, MessagePage::NoContactsText,
         MessagePage::AddContactsButtonText, "//contacts"},
        {"contacts", VaultState::Contacts, MessagePage::PickContactHint, QString(), "//contacts"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        AppHarness app;
        app.Start();
        PutVaultIn(*app.Service<VaultService>(), item.State);
        app.GoTo("//message");
        auto* page = app.WaitForPage<MessagePage>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Shown(page, "VaultStateLabel"), item.StateText);
        auto* picker = View<QComboBox>(page, "ContactPicker");
        // The picker is shown and filled only when contacts exist; then it holds the one contact,
        // Anna.
        EXPECT_EQ(picker->isVisible(), item.State == VaultState::Contacts);
        EXPECT_EQ(picker->count(), item.State == VaultState::Contacts ? 1 : 0);
        auto* action = Button(page, "VaultActionButton");
        EXPECT_EQ(action->isVisible(), !item.ActionText.isEmpty());
        if (!item.ActionText.isEmpty()) {
            EXPECT_EQ(action->text(), item.ActionText);
            EXPECT_EQ(Shown(page, "StatusLabel"), "");
        }

        // Each visible button must lead to the case's target; the page is then shown again and
        // must be the same instance.
        for (const char* button : {"HeaderButton", "VaultActionButton"}) {
            if (!Button(page, button)->isVisible()) {
                continue;
            }
            SCOPED_TRACE(button);
            ClickButton(page, button);
            EXPECT_TRUE(app.WaitForLocation(item.Target))
                << app.Shell().CurrentLocation().toStdString();
            app.GoTo("//message");
            ASSERT_EQ(app.CurrentPage<MessagePage>(), page);
        }
    }
}

TEST_F(MessagePageTest, TheGateReadsTheVaultWhenTapped) {
    ASSERT_NE(Open(), nullptr);
    // With no vault, the action button offers to create one.
    ASSERT_EQ(Button(page, "VaultActionButton")->text(), SharedTexts::CreateVaultText);
    // Creating the vault raises no change, so the page still shows the state without a file.
    RunSync(vault->CreateAsync(VaultPassword));
    QCoreApplication::processEvents();
    // The label still shows no vault, yet the tap below leads to the contact list, so the button
    // reads the vault's state when tapped.
    ASSERT_EQ(Shown(page, "VaultStateLabel"), MessagePage::NoVaultText);
    ClickButton(page, "VaultActionButton");
    EXPECT_TRUE(app.WaitForLocation("//contacts"));

    app.GoTo("//message");
    // Locked without a refresh of the page, the header button must still lead to the unlock page.
    vault->Lock();
    ClickButton(page, "HeaderButton");
    EXPECT_TRUE(app.WaitForLocation("//vault-unlock"));
}

TEST_F(MessagePageTest, EncryptsTheMessageExactlyAsTypedForTheSelectedContact) {
    CreateVault({"Anna", "Carl"});
    ASSERT_NE(Open(), nullptr);
    const struct {
        const char* Case;
        QString Message;
        // False means the message is set in the editor directly, as a paste would.
        bool Typed; // else pasted
    } cases[] = {
        {"typed, with spaces around it", "  see you at 8  ", true},
        {"pasted, beyond ASCII, over two lines", "\n Gr\u00FC\u00DFe \u2713\nbis bald ", false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        if (item.Typed) {
            Type(Input(), item.Message);
        } else {
            Input()->SetText(item.Message);
        }
        ClickButton(page, "EncryptButton");
        const QString first = Output()->Text();
        // Carl is selected as the last name; the input keeps the message as typed, spaces
        // included.
        EXPECT_EQ(Status(),
                  MessagePage::EncryptedPrefix + "Carl" + MessagePage::ConfirmationSuffix);
        EXPECT_EQ(Input()->Text(), item.Message);
        EXPECT_EQ(OpenSslDecrypt(first, KeyOf("Carl")), item.Message.toUtf8());

        // A fresh IV each time: another text for the same message, still the same plaintext.
        ClickButton(page, "EncryptButton");
        const QString second = Output()->Text();
        EXPECT_NE(second, first);
        EXPECT_EQ(OpenSslDecrypt(second, KeyOf("Carl")), item.Message.toUtf8());
        // The two texts differ in their first 16 decoded bytes, the IV.
        EXPECT_NE(QByteArray::fromBase64(first.toLatin1()).left(16),
                  QByteArray::fromBase64(second.toLatin1()).left(16));
    }
}

// However a message reaches the input editor, typed, pasted or put there by a decryption, it
// is encrypted with every character it has and copied out of the editor so.
TEST_F(MessagePageTest, EveryCharacterOfAMessageIsEncryptedAndCopiedOutAsItStands) {
    CreateVault({"Anna"});
    ASSERT_NE(Open(), nullptr);
    const QString key = KeyOf("Anna");
    auto& copied = app.Fakes().ClipboardFake->Texts;
    // The three ways text can reach the input editor.
    enum class Way { Typed, Pasted, Decrypted };
    const struct {
        const char* Name;
        Way How;
    } ways[] = {{"typed", Way::Typed}, {"pasted", Way::Pasted}, {"decrypted", Way::Decrypted}};
    for (const auto& way : ways) {
        for (const EditorSteps::CharacterCase& item : EditorSteps::Characters) {
            SCOPED_TRACE(std::string(way.Name) + ", " + item.Case);
            // Angle brackets around the character mark where the message starts and ends, so
            // spaces or breaks at its edges stay inside it.
            const QString message = "<" + item.Text + ">";
            switch (way.How) {
            case Way::Typed:
                Type(Input(), message);
                break;
            case Way::Pasted:
                EditorSteps::PasteOver(Input(), message);
                break;
            case Way::Decrypted:
                // The text made by the command line is pasted; the output is empty from the
                // previous decryption, so the page decrypts the input.
                EditorSteps::PasteOver(Input(), OpenSslEncrypt(message, key));
                break;
            }
            if (way.How != Way::Decrypted) {
                ClickButton(page, "EncryptButton");
                ASSERT_EQ(Status(),
                          MessagePage::EncryptedPrefix + "Anna" + MessagePage::ConfirmationSuffix);
                EXPECT_EQ(OpenSslDecrypt(Output()->Text(), key), message.toUtf8());
                const qsizetype before = copied.size();
                ClickButton(page, "CopyButton");
                // Copying completes asynchronously, so the recorded texts are waited on until one
                // is added.
                ASSERT_TRUE(QTest::qWaitFor([&] { return copied.size() > before; }, 5000));
                EXPECT_EQ(OpenSslDecrypt(copied.last(), key), message.toUtf8());
            }
            // Decrypted, the message is put back into the input editor by the page.
            ClickButton(page, "DecryptButton");
            ASSERT_EQ(Status(),
                      MessagePage::DecryptedPrefix + "Anna" + MessagePage::ConfirmationSuffix);
            EXPECT_EQ(Input()->Text(), message);
            EXPECT_EQ(EditorSteps::CopyAll(Input()), message);
        }
    }
}

TEST_F(MessagePageTest, BlankInputIsRefusedAndLeavesTheOutput) {
    CreateVault({"Anna"});
    ASSERT_NE(Open(), nullptr);
    Type(Input(), "first");
    ClickButton(page, "EncryptButton");
    const QString encrypted = Output()->Text();
    ASSERT_FALSE(encrypted.isEmpty());
    // Empty, spaces only, and spaces with a line break and a tab are all refused as blank, and the
    // last encrypted text stays.
    for (const QString& blank : {QString(), QStringLiteral("    "), QStringLiteral(" \n\t ")}) {
        SCOPED_TRACE(blank.toStdString());
        Input()->SetText(blank);
        ClickButton(page, "EncryptButton");
        EXPECT_EQ(Status(), MessagePage::EmptyInputText);
        EXPECT_EQ(Output()->Text(), encrypted);
    }
    // Nothing in either editor: nothing to decrypt.
    Output()->SetText("  ");
    Input()->SetText("");
    ClickButton(page, "DecryptButton");
    EXPECT_EQ(Status(), MessagePage::NothingToDecryptText);
}

TEST_F(MessagePageTest, DecryptsTheOutputAndEmptiesIt) {
    CreateVault({"Anna"});
    ASSERT_NE(Open(), nullptr);
    Type(Input(), "round trip");
    ClickButton(page, "EncryptButton");
    ASSERT_FALSE(Output()->Text().isEmpty());
    // A draft in the input is replaced by the plaintext, since the output is decrypted first.
    Type(Input(), "draft that the plaintext replaces");
    ClickButton(page, "DecryptButton");
    EXPECT_EQ(Input()->Text(), "round trip");
    EXPECT_EQ(Output()->Text(), "");
    EXPECT_EQ(Status(), MessagePage::DecryptedPrefix + "Anna" + MessagePage::ConfirmationSuffix);

    // No encrypted text is left, so nothing reaches the clipboard.
    ClickButton(page, "CopyButton");
    // The output was emptied by the decryption, so there is nothing to copy.
    EXPECT_EQ(Status(), MessagePage::NothingToCopyText);
    EXPECT_TRUE(app.Fakes().ClipboardFake->Texts.isEmpty());
}

TEST_F(MessagePageTest, DecryptsATextPastedIntoTheInputWhenTheOutputIsBlank) {
    CreateVault({"Anna", "Bert"});
    ASSERT_NE(Open(), nullptr);
    Pick("Anna");
    const QString message = QStringLiteral("from the command line \u2713");
    // Pasted with a line break at the end, as messengers often add one.
    Input()->SetText(OpenSslEncrypt(message, KeyOf("Anna")) + "\n");
    // An output of one space counts as blank, so the input is decrypted.
    Output()->SetText(" ");
    ClickButton(page, "DecryptButton");
    EXPECT_EQ(Input()->Text(), message);
    EXPECT_EQ(Output()->Text(), "");
    EXPECT_EQ(Status(), MessagePage::DecryptedPrefix + "Anna" + MessagePage::ConfirmationSuffix);
}

TEST_F(MessagePageTest, AFailedDecryptionChangesNeitherEditor) {
    CreateVault({"Anna", "Bert"});
    ASSERT_NE(Open(), nullptr);
    // Bert is selected, so Anna's text is decrypted with the wrong key.
    Pick("Bert");
    const struct {
        const char* Case;
        QString Input;
        QString Output;
    } cases[] = {
        {"not Base64 in the input", "this is not base64!", ""},
        {"not Base64 in the output", "my draft", "%%%%"},
        {"too short", "my draft", QString::fromLatin1(QByteArray(20, 'x').toBase64())},
        {"meant for another contact", "my draft", OpenSslEncrypt("for Anna", KeyOf("Anna"))},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        Input()->SetText(item.Input);
        Output()->SetText(item.Output);
        ClickButton(page, "DecryptButton");
        // Every kind of failure shows the same text and leaves both editors as they were.
        EXPECT_EQ(Status(), MessagePage::DecryptionFailedText);
        EXPECT_EQ(Input()->Text(), item.Input);
        EXPECT_EQ(Output()->Text(), item.Output);
    }
}

TEST_F(MessagePageTest, CopiesTheEncryptedText) {
    CreateVault({"Anna"});
    ASSERT_NE(Open(), nullptr);
    // Before any encryption there is nothing to copy.
    ClickButton(page, "CopyButton");
    EXPECT_EQ(Status(), MessagePage::NothingToCopyText);
    Type(Input(), "copy me");
    ClickButton(page, "EncryptButton");
    const QString encrypted = Output()->Text();
    ClickButton(page, "CopyButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == MessagePage::CopiedText; }, 5000));
    // Exactly one text reaches the clipboard, the one the output shows.
    EXPECT_EQ(app.Fakes().ClipboardFake->Texts, QStringList{encrypted});
    EXPECT_EQ(OpenSslDecrypt(app.Fakes().ClipboardFake->Texts.value(0), KeyOf("Anna")),
              QByteArray("copy me"));
}

// A message of hundreds of kilobytes in one line: its encrypted text is one line of more.
TEST_F(MessagePageTest, ALongMessageTravelsWholeThroughBothEditors) {
    CreateVault({"Anna"});
    ASSERT_NE(Open(), nullptr);
    QString message;
    // Built until at least 200000 characters, mixing ASCII with a character beyond it and with no
    // line break.
    while (message.size() < 200'000) {
        message += QStringLiteral("word \u2713 ");
    }
    const auto paste = [&](const QString& text) {
        Input()->setFocus();
        // Pasted through the system clipboard with Ctrl+A and Ctrl+V, as a user would.
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(Input(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(Input(), Qt::Key_V, Qt::ControlModifier);
    };
    paste(message);
    ClickButton(page, "EncryptButton");
    const QString encrypted = Output()->Text();
    // The single-line encrypted text is shown in several rows.
    EXPECT_GT(Output()->document()->blockCount(), 1) << "shown in rows";
    EXPECT_FALSE(encrypted.contains(QLatin1Char('\n')));
    EXPECT_EQ(OpenSslDecrypt(encrypted, KeyOf("Anna")), message.toUtf8());
    // The encrypted text in short rows, the message in rows longer than any written paragraph;
    // selected and copied, the encrypted text is still the one line.
    EXPECT_LE(EditorSteps::LongestBlock(Output()), LongLineEditor::EncodedTextRowLength);
    // The message has no line break and is shown in rows far longer than the encrypted ones.
    EXPECT_GT(EditorSteps::LongestBlock(Input()), 20'000);
    // Copied out of the editor, the rows join back into the one line.
    EXPECT_EQ(EditorSteps::CopyAll(Output()), encrypted);

    ClickButton(page, "CopyButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Status() == MessagePage::CopiedText; }, 5000));
    EXPECT_EQ(app.Fakes().ClipboardFake->Texts, QStringList{encrypted});

    ClickButton(page, "DecryptButton");
    EXPECT_EQ(Input()->Text(), message);
    EXPECT_EQ(Output()->Text(), "");

    // Received from elsewhere: made by the openssl command line and pasted into the input.
    const QString received = OpenSslEncrypt(message + "from elsewhere", KeyOf("Anna"));
    // Pasted over the decrypted message in the input, with the output empty, so the input is
    // decrypted.
    paste(received);
    EXPECT_EQ(Input()->Text(), received);
    ClickButton(page, "DecryptButton");
    EXPECT_EQ(Status(), MessagePage::DecryptedPrefix + "Anna" + MessagePage::ConfirmationSuffix);
    EXPECT_EQ(Input()->Text(), message + "from elsewhere");
}

TEST_F(MessagePageTest, AFailedCopyIsShownInTheStatusLine) {
    CreateVault({"Anna"});
    ASSERT_NE(Open(), nullptr);
    Type(Input(), "copy me");
    ClickButton(page, "EncryptButton");
    // The failing clipboard is set only for the click and restored at once; the test still expects
    // the failure message.
    Clipboard::SetDefault(std::make_shared<FailingClipboard>());
    ClickButton(page, "CopyButton");
    Clipboard::SetDefault(app.Fakes().ClipboardFake);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return Status() == SharedTexts::FailurePrefix + FailingClipboard::Message; }, 5000))
        << Status().toStdString();
    // The failure shows in the status line and the page stays.
    EXPECT_EQ(app.CurrentPage<MessagePage>(), page);
}

// The page a button leads to cannot be made: the failure shows in the status line and the
// message page stays, still working.
TEST(MessagePageNavigationTest, AFailedNavigationIsShownInTheStatusLine) {
    const struct {
        const char* Case;
        VaultState State;
        const char* Button;
        // Replaces a page's registration with one that cannot be made; the second template
        // argument lists what it is made with.
        void (*Break)(ServiceCollection&);
    } cases[] = {
        {"header, no vault", VaultState::NoVault, "HeaderButton",
         &FailingPages::Replace<CreatePasswordPage, VaultService>},
        {"vault action, locked", VaultState::Locked, "VaultActionButton",
         &FailingPages::Replace<VaultUnlockPage, VaultService>},
        {"vault action, no contacts", VaultState::NoContacts, "VaultActionButton",
         &FailingPages::Replace<ContactListPage, VaultService>},
        {"header, contacts", VaultState::Contacts, "HeaderButton",
         &FailingPages::Replace<ContactListPage, VaultService>},
        {"link", VaultState::Contacts, "LinkButton", &FailingPages::Replace<AboutPage>},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        AppHarness app;
        // Applied before Start, so the app is built with the broken page.
        app.ReplaceServices(item.Break);
        app.Start();
        PutVaultIn(*app.Service<VaultService>(), item.State);
        app.GoTo("//message");
        auto* page = app.WaitForPage<MessagePage>();
        ASSERT_NE(page, nullptr);
        ClickButton(page, item.Button);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return Shown(page, "StatusLabel") ==
                       SharedTexts::FailurePrefix + FailingPages::Message;
            },
            5000))
            << Shown(page, "StatusLabel").toStdString();
        EXPECT_EQ(app.Shell().CurrentLocation(), "//message");
        EXPECT_EQ(app.CurrentPage<MessagePage>(), page);
        // The failure does not quit the application.
        EXPECT_EQ(app.Fakes().QuitFake->Count, 0);

        // The page goes on answering taps.
        ClickButton(page, "EncryptButton");
        // With a contact the empty input is refused; without one the missing contact is reported.
        EXPECT_EQ(Shown(page, "StatusLabel"), item.State == VaultState::Contacts
                                                  ? MessagePage::EmptyInputText
                                                  : MessagePage::NoContactText);
    }
}

TEST_F(MessagePageTest, TheLinkButtonPushesTheAboutPage) {
    ASSERT_NE(Open(), nullptr);
    ClickButton(page, "LinkButton");
    // The link pushes the about page onto the message page.
    EXPECT_TRUE(app.WaitForLocation("//message/about"))
        << app.Shell().CurrentLocation().toStdString();
    EXPECT_NE(app.WaitForPage<AboutPage>(), nullptr);
    app.GoTo(Routes::Back);
    // Going back shows the same message page instance.
    EXPECT_EQ(app.CurrentPage<MessagePage>(), page);
}

} // namespace
