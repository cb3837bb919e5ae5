/*
 * Drives the send and receive contact pages against the application's registered transport, or
 * against a FakeContactExchange whose flags the tests set and whose counters, sent cards and
 * delivered cards they read. The fixture's Start registers the fake, opens a new vault and shows
 * the contacts item; each test then opens a page by address and checks the status text and colour,
 * the busy indicator, the result panel, the vault and the transport's calls. Send addresses are
 * built with every query value percent-encoded, and the pages are expected to decode each value
 * exactly once. Loops return to //contacts after each case, so the next case opens its page from
 * there.
 */
#include "AppHarness.h"
#include "FakeContactExchange.h"
#include "PageSteps.h"
#include "ReplaceSteps.h"

#include "pages/ReceiveContactPage/ReceiveContactPage.h"
#include "pages/SendContactPage/SendContactPage.h"
#include "pages/SharedTexts.h"
#include "services/IContactExchange.h"
#include "services/NullContactExchange.h"
#include "services/VaultService.h"
#include "toolkit/ActivityIndicator.h"

#include <QDateTime>
#include <QFrame>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using namespace PageSteps;

// Used both to create the vault in Start and to unlock it again after a case locks it.
const QString Password = QStringLiteral("Sesame 7");
// Base64 with plus signs, slashes and padding, as a generated key may hold.
const QString KeyA = QStringLiteral("q+/Zb3Ky0T9mJ8x+HbB4aYwD/1ZkzP0d3Lh2T2NlE1o=");
// Differs from KeyA, so a card with this key under a stored name counts as a different key and
// asks before replacing.
const QString KeyB = QStringLiteral("Yk9/+2c1uTq0dWm3Rz8vLx+AaBbCcDdEeFfGgHhIiJk=");
// ErrorColour marks failures, NormalColour a received card, and InitialColour a page still waiting
// or offering.
const QColor ErrorColour(0xFF, 0x6B, 0x6B);
const QColor NormalColour(0x00, 0xC8, 0x53);
const QColor InitialColour(0x00, 0xDD, 0x77);

// Every character outside the unreserved set is escaped, so '&', '=' and '?' become "%26", "%3D"
// and "%3F", and '%' itself becomes "%25".
QString Escaped(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// With both values escaped, nothing in a name or key can split the query; KeyA's '+' and '/'
// arrive as "%2B" and "%2F".
QString SendAddress(const QString& name, const QString& key) {
    return QStringLiteral("send-contact?name=%1&key=%2").arg(Escaped(name), Escaped(key));
}

// The colour the status line is drawn in.
QColor TextColour(QWidget* page, const QString& name) {
    // A label that is missing yields an invalid colour, so the comparison fails instead of
    // dereferencing null.
    QLabel* label = Label(page, name);
    return label != nullptr ? PageSteps::TextColour(label) : QColor();
}

// False when the page has no indicator as well as when it is stopped.
bool Spinning(QWidget* page) {
    auto* indicator = View<ActivityIndicator>(page, "BusyIndicator");
    return indicator != nullptr && indicator->IsRunning();
}

// isVisibleTo judges the panel relative to the page, so the answer does not depend on whether the
// page itself is on screen.
bool PanelShown(QWidget* page) {
    auto* panel = View<QFrame>(page, "ResultPanel");
    return panel != nullptr && panel->isVisibleTo(page);
}

QString EntryText(QWidget* page) {
    QLineEdit* entry = LineEntry(page, "NameEntry");
    return entry != nullptr ? entry->text() : QString();
}

// The application with the registered transport, or with a fake one in its place; the vault
// open and the contacts item shown, as the pages are opened from there.
class ExchangePagesTest : public ::testing::Test {
protected:
    // The fake is registered before Start; with withFake false the application's own transport
    // stays in place.
    void Start(bool withFake = true) {
        if (withFake) {
            app.ReplaceServices([](ServiceCollection& services) {
                services.AddSingleton<IContactExchange, FakeContactExchange>();
            });
        }
        app.Start();
        // The cast gives null when the transport is not the fake, so tests that call Start(false)
        // must not touch exchange.
        exchange = std::dynamic_pointer_cast<FakeContactExchange>(app.Service<IContactExchange>());
        vault = app.Service<VaultService>();
        // An open vault, so that the contacts page stays shown instead of asking for one.
        RunSync(vault->CreateAsync(Password));
        app.GoTo("//contacts");
        // An ASSERT inside this helper only returns from Start; the test itself carries on.
        ASSERT_TRUE(app.WaitForLocation("//contacts"));
    }

    QWidget* Open(const QString& address) {
        app.GoTo(address);
        return app.Shell().CurrentPage();
    }
    // Returns null when no SendContactPage appears, which callers check.
    SendContactPage* OpenSend(const QString& name, const QString& key) {
        app.GoTo(SendAddress(name, key));
        return app.WaitForPage<SendContactPage>();
    }
    ReceiveContactPage* OpenReceive() {
        app.GoTo("receive-contact");
        return app.WaitForPage<ReceiveContactPage>();
    }

    // A receive page showing one delivered card, the vault open.
    ReceiveContactPage* ReceiveOneCard(const QString& name, const QString& key) {
        ReceiveContactPage* page = OpenReceive();
        EXPECT_NE(page, nullptr);
        EXPECT_TRUE(exchange->DeliverCard({name, key}));
        return page;
    }

    AppHarness app;
    std::shared_ptr<FakeContactExchange> exchange;
    std::shared_ptr<VaultService> vault;
};

TEST_F(ExchangePagesTest, WithTheRegisteredTransportBothPagesStopAtNotSupportedAndCancelReturns) {
    // Without the fake, the registered transport must be NullContactExchange, and both pages must
    // stop at the not-supported text.
    Start(false);
    ASSERT_NE(std::dynamic_pointer_cast<NullContactExchange>(app.Service<IContactExchange>()),
              nullptr);
    for (const QString& address : {SendAddress("Anna", KeyA), QStringLiteral("receive-contact")}) {
        SCOPED_TRACE(address.toStdString());
        QWidget* page = Open(address);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Shown(page, "StatusLabel"), SharedTexts::NotSupportedText);
        EXPECT_EQ(TextColour(page, "StatusLabel"), ErrorColour);
        EXPECT_FALSE(Spinning(page));
        // The send page shows no card name, and the receive page keeps its result panel hidden.
        if (qobject_cast<SendContactPage*>(page) != nullptr) {
            EXPECT_EQ(Label(page, "NameLabel")->text(), QString());
        } else {
            EXPECT_FALSE(PanelShown(page));
        }
        // Its stops do nothing, also when called twice (cancel, then the hiding).
        ClickButton(page, "CancelButton");
        EXPECT_TRUE(app.WaitForLocation("//contacts"));
    }
}

// Each case sets the fake's flags before opening, so the page checks them on showing and must
// neither offer a card nor start receiving.
TEST_F(ExchangePagesTest, AnUnusableTransportStopsEitherPageBeforeAnythingStarts) {
    Start();
    const struct {
        const char* Case;
        QString Address;
        bool Supported;
        bool Enabled;
        QString Expected;
    } cases[] = {
        {"send, not supported", SendAddress("Anna", KeyA), false, true,
         SharedTexts::NotSupportedText},
        {"send, switched off", SendAddress("Anna", KeyA), true, false,
         SendContactPage::NotEnabledText},
        {"receive, not supported", "receive-contact", false, true, SharedTexts::NotSupportedText},
        {"receive, switched off", "receive-contact", true, false,
         ReceiveContactPage::NotEnabledText},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        exchange->Supported = item.Supported;
        exchange->Enabled = item.Enabled;
        QWidget* page = Open(item.Address);
        EXPECT_EQ(Shown(page, "StatusLabel"), item.Expected);
        EXPECT_EQ(TextColour(page, "StatusLabel"), ErrorColour);
        EXPECT_FALSE(Spinning(page));
        EXPECT_TRUE(exchange->Sent.isEmpty());
        EXPECT_EQ(exchange->StartCount, 0);
        // Leaving lets the next case open its page anew with the new flags.
        app.GoTo("//contacts");
    }
}

// A page that cannot start says why in its status line and stops its indicator; the rest of
// the page, its explanation included, stays as it was.
TEST_F(ExchangePagesTest, APageThatCannotStartStopsOnlyItsIndicator) {
    Start();
    const struct {
        const char* Case;
        QString Address;
        bool Supported;
        bool Enabled;
        bool Spins;
        QString Explanation;
    } cases[] = {
        {"send, not supported", SendAddress("Anna", KeyA), false, true, false,
         SendContactPage::ExplanationText},
        {"send, switched off", SendAddress("Anna", KeyA), true, false, false,
         SendContactPage::ExplanationText},
        {"send, no card", SendAddress("", KeyA), true, true, false,
         SendContactPage::ExplanationText},
        {"send, usable", SendAddress("Anna", KeyA), true, true, true,
         SendContactPage::ExplanationText},
        {"receive, not supported", "receive-contact", false, true, false,
         ReceiveContactPage::ExplanationText},
        {"receive, switched off", "receive-contact", true, false, false,
         ReceiveContactPage::ExplanationText},
        {"receive, usable", "receive-contact", true, true, true,
         ReceiveContactPage::ExplanationText},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        exchange->Supported = item.Supported;
        exchange->Enabled = item.Enabled;
        QWidget* page = Open(item.Address);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Spinning(page), item.Spins);
        EXPECT_EQ(Shown(page, "ExplanationLabel"), item.Explanation);
        app.GoTo("//contacts");
    }
}

TEST_F(ExchangePagesTest, SendOffersTheCardOfExactlyTheDecodedNameAndKey) {
    Start();
    // Unescaped, '&', '=' and '?' would split the query; SendAddress passes the name as
    // "a%26b%3Dc%3F".
    const QString name = QStringLiteral("a&b=c?");
    SendContactPage* page = OpenSend(name, KeyA);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(exchange->Sent.size(), 1);
    EXPECT_EQ(exchange->Sent[0].Name, name);
    EXPECT_EQ(exchange->Sent[0].Key, KeyA);
    EXPECT_EQ(Shown(page, "NameLabel"), SharedTexts::CardNamePrefix + name);
    EXPECT_EQ(Shown(page, "StatusLabel"), SendContactPage::SentText);
    // The offer goes on until the page is left.
    EXPECT_EQ(TextColour(page, "StatusLabel"), InitialColour);
    EXPECT_TRUE(Spinning(page));
    // No stop yet, since the page is still shown.
    EXPECT_EQ(exchange->StopSendingCount, 0);
}

// A value holding what looks like an escape is decoded once only: %41 stays %41.
TEST_F(ExchangePagesTest, SendDecodesTheQueryValuesOnlyOnce) {
    Start();
    // Encoded, this becomes "100%2541%20%26%205%25": one decoding gives the name back, while a
    // second would turn "%41" into "A".
    const QString name = QStringLiteral("100%41 & 5%");
    // Travels as "a2V5%252B"; one decoding gives "a2V5%2B", whereas two would give "a2V5+".
    const QString key = QStringLiteral("a2V5%2B");
    SendContactPage* page = OpenSend(name, key);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Shown(page, "NameLabel"), SharedTexts::CardNamePrefix + name);
    ASSERT_EQ(exchange->Sent.size(), 1);
    EXPECT_EQ(exchange->Sent[0].Name, name);
    EXPECT_EQ(exchange->Sent[0].Key, key);
}

TEST_F(ExchangePagesTest, SendWithoutANameOrAKeyShowsTheMissingCardAndSendsNothing) {
    Start();
    // In turn: empty key, no key, empty name, no name, and neither value.
    const char* cases[] = {"send-contact?name=Anna&key=", "send-contact?name=Anna",
                           "send-contact?name=&key=abc", "send-contact?key=abc", "send-contact"};
    for (const char* address : cases) {
        SCOPED_TRACE(address);
        QWidget* page = Open(QString::fromLatin1(address));
        EXPECT_EQ(Shown(page, "StatusLabel"), SendContactPage::MissingCardText);
        EXPECT_EQ(TextColour(page, "StatusLabel"), ErrorColour);
        EXPECT_FALSE(Spinning(page));
        EXPECT_EQ(Label(page, "NameLabel")->text(), QString());
        EXPECT_TRUE(exchange->Sent.isEmpty());
        app.GoTo("//contacts");
    }
}

TEST_F(ExchangePagesTest, ReceiveShowsTheTransportsErrorsAndStopsOnlyWhenTheStartFails) {
    Start();
    // A start that fails with an error shows that error and leaves nothing spinning.
    exchange->StartAnswer = false;
    exchange->StartError = QStringLiteral("The radio is off.");
    QWidget* page = OpenReceive();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(exchange->StartCount, 1);
    EXPECT_EQ(Shown(page, "StatusLabel"), "The radio is off.");
    EXPECT_EQ(TextColour(page, "StatusLabel"), ErrorColour);
    EXPECT_FALSE(Spinning(page));
    EXPECT_FALSE(PanelShown(page));

    // A started receiver keeps waiting after an error.
    app.GoTo("//contacts");
    exchange->StartAnswer = true;
    // The error is cleared so that the second start reports nothing.
    exchange->StartError.reset();
    page = OpenReceive();
    EXPECT_EQ(Shown(page, "StatusLabel"), ReceiveContactPage::InitialStatusText);
    EXPECT_EQ(TextColour(page, "StatusLabel"), InitialColour);
    EXPECT_TRUE(Spinning(page));
    // An error reported after a successful start changes the status text and colour but leaves the
    // indicator running.
    ASSERT_TRUE(exchange->ReportError("Lost the other device."));
    EXPECT_EQ(Shown(page, "StatusLabel"), "Lost the other device.");
    EXPECT_EQ(TextColour(page, "StatusLabel"), ErrorColour);
    EXPECT_TRUE(Spinning(page));
}

TEST_F(ExchangePagesTest, EachReceivedCardReplacesTheLastAndTheSavedContactReplacesItsNamesake) {
    Start();
    auto namesake = std::make_shared<Contact>();
    // Differs from the saved "Bertha" only in case; the single contact left after saving shows
    // that the vault treats the two as one name.
    namesake->Name = "BERTHA";
    namesake->Key = KeyA;
    RunSync(vault->AddOrUpdateAsync(namesake));
    ReceiveContactPage* page = OpenReceive();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(PanelShown(page));

    ASSERT_TRUE(exchange->DeliverCard({"Anna", KeyA}));
    EXPECT_EQ(Shown(page, "StatusLabel"), ReceiveContactPage::CardReceivedText);
    EXPECT_EQ(TextColour(page, "StatusLabel"), NormalColour);
    EXPECT_TRUE(PanelShown(page));
    EXPECT_EQ(Shown(page, "CardNameLabel"), SharedTexts::ReceivedCardNamePrefix + "Anna");
    EXPECT_EQ(EntryText(page), "Anna");
    EXPECT_FALSE(Spinning(page));

    // Receiving goes on: the next card overwrites the edited name.
    TypeInto(LineEntry(page, "NameEntry"), "Edited");
    ASSERT_TRUE(exchange->DeliverCard({"Bert", KeyB}));
    EXPECT_EQ(Shown(page, "CardNameLabel"), SharedTexts::ReceivedCardNamePrefix + "Bert");
    EXPECT_EQ(EntryText(page), "Bert");
    EXPECT_EQ(exchange->StopReceivingCount, 0);

    // The surrounding spaces are trimmed, so the contact is saved as "Bertha".
    TypeInto(LineEntry(page, "NameEntry"), "  Bertha ");
    // The note carries the date of saving; the time is read before and after, so a tick of the
    // format's resolution between the two still passes.
    const QString before = QDateTime::currentDateTime().toString(SharedTexts::DateFormat);
    const UtcDateTime earliest = UtcDateTime::Now();
    // Answers the replace question ahead of time, since the namesake holds KeyA and the card holds
    // KeyB.
    app.Fakes().Alerts->QueueAnswer(true);
    ClickButton(page, "SaveButton");
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    const QString after = QDateTime::currentDateTime().toString(SharedTexts::DateFormat);

    const QList<std::shared_ptr<Contact>> contacts = vault->GetAll();
    ASSERT_EQ(contacts.size(), 1);
    EXPECT_EQ(contacts[0]->Name, "Bertha");
    EXPECT_EQ(contacts[0]->Key, KeyB);
    ASSERT_TRUE(contacts[0]->Note.has_value());
    EXPECT_TRUE(*contacts[0]->Note == ReceiveContactPage::NotePrefix + before ||
                *contacts[0]->Note == ReceiveContactPage::NotePrefix + after)
        << contacts[0]->Note->toStdString();
    // CreatedAt must fall between the click and now.
    EXPECT_GE(contacts[0]->CreatedAt, earliest);
    EXPECT_LE(contacts[0]->CreatedAt, UtcDateTime::Now());
    // The one alert asked before replacing the namesake.
    ASSERT_EQ(app.Fakes().Alerts->Shown.size(), 1);
    EXPECT_EQ(app.Fakes().Alerts->Shown[0].Title, SharedTexts::ReplaceTitle);
    // Leaving for the contacts hid the page, which stopped receiving.
    EXPECT_EQ(exchange->StopReceivingCount, 1);
}

// The same card received again loses nothing: it is saved without a question.
TEST_F(ExchangePagesTest, SavingTheStoredKeyAgainAsksNothing) {
    // The stored contact and the received card share KeyA and differ only in the case of the name.
    Start();
    auto stored = std::make_shared<Contact>();
    stored->Name = "Anna";
    stored->Key = KeyA;
    RunSync(vault->AddOrUpdateAsync(stored));
    ReceiveContactPage* page = ReceiveOneCard("anna", KeyA);
    ASSERT_NE(page, nullptr);
    ClickButton(page, "SaveButton");
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    EXPECT_TRUE(app.Fakes().Alerts->Shown.isEmpty());
    ASSERT_EQ(vault->GetAll().size(), 1);
    // The lookup "Anna" finds the record now named "anna": the name was updated, with no question
    // asked.
    EXPECT_EQ(vault->Get("Anna")->Name, "anna");
    EXPECT_EQ(vault->Get("Anna")->Key, KeyA);
    EXPECT_TRUE(vault->Get("Anna")->Note->startsWith(ReceiveContactPage::NotePrefix));
}

// Saving a received card over a stored contact asks first: accepting replaces it; keeping
// leaves the vault file byte for byte and the page receiving with its card as it was.
TEST_F(ExchangePagesTest, SavingOverAStoredContactAsksAndOnlyAcceptingReplacesIt) {
    Start();
    auto& alerts = *app.Fakes().Alerts;
    // Keeping runs first; the stored Anna is added again at the start of each pass.
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "replace" : "keep");
        auto stored = std::make_shared<Contact>();
        stored->Name = "Anna";
        stored->Key = KeyA;
        RunSync(vault->AddOrUpdateAsync(stored));
        // Read after storing and before receiving, so that any write caused by the save would show
        // up.
        const QByteArray fileBefore = ReplaceSteps::VaultFileBytes();
        ReceiveContactPage* page = ReceiveOneCard("ANNA", KeyB);
        ASSERT_NE(page, nullptr);
        ClickButton(page, "SaveButton");
        // The question names the stored "Anna", not the received "ANNA".
        ReplaceSteps::ExpectQuestion(alerts, "Anna");
        ASSERT_TRUE(alerts.Answer(accept));
        if (accept) {
            ASSERT_TRUE(app.WaitForLocation("//contacts"));
            EXPECT_EQ(vault->Get("anna")->Name, "ANNA");
            EXPECT_EQ(vault->Get("anna")->Key, KeyB);
            continue;
        }
        // Lets the page handle the declined answer before anything is checked.
        QCoreApplication::processEvents();
        EXPECT_EQ(app.Shell().CurrentPage(), page);
        EXPECT_EQ(ReplaceSteps::VaultFileBytes(), fileBefore);
        EXPECT_EQ(vault->Get("anna")->Name, "Anna");
        // Compared as UTF-8 bytes, so that the stored key is exactly what it was.
        EXPECT_EQ(vault->Get("anna")->Key.toUtf8(), KeyA.toUtf8());
        EXPECT_TRUE(PanelShown(page));
        EXPECT_EQ(EntryText(page), "ANNA");
        EXPECT_EQ(Shown(page, "StatusLabel"), ReceiveContactPage::CardReceivedText);
        EXPECT_EQ(exchange->StopReceivingCount, 0);
        // Leaving stops receiving before the next pass adds Anna again.
        app.GoTo("//contacts");
        ASSERT_TRUE(app.WaitForLocation("//contacts"));
    }
}

TEST_F(ExchangePagesTest, ASaveThatCannotBeMadeKeepsThePageAndTheCard) {
    Start();
    const struct {
        const char* Case;
        QString Key;
        QString Name;
        bool LockFirst;
        // The locked case checks an alert instead of the status line.
        QString Expected; // empty: the locked-vault alert instead
    } cases[] = {
        {"name cleared", KeyA, "   ", false, SharedTexts::NameMissingText},
        {"key of white space", "  ", "Anna", false,
         SharedTexts::FailurePrefix + VaultService::KeyRequiredMessage},
        {"vault locked", KeyA, "Anna", true, QString()},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        ReceiveContactPage* page = ReceiveOneCard("Anna", item.Key);
        ASSERT_NE(page, nullptr);
        // Locking happens after the card arrives, so the page is already showing it when Save is
        // pressed.
        if (item.LockFirst) {
            vault->Lock();
        }
        TypeInto(LineEntry(page, "NameEntry"), item.Name);
        // Counted before the click, so the failing cases can show that no new alert was opened.
        const qsizetype alerts = app.Fakes().Alerts->Shown.size();
        ClickButton(page, "SaveButton");
        if (item.Expected.isEmpty()) {
            // Waits until the locked-vault alert is open before reading it.
            ASSERT_TRUE(QTest::qWaitFor([&] { return app.Fakes().Alerts->OpenCount() == 1; }));
            const Alert alert = app.Fakes().Alerts->Shown.last();
            EXPECT_EQ(alert.Title, SharedTexts::VaultLockedText);
            EXPECT_EQ(alert.Message, ReceiveContactPage::LockedMessage);
            EXPECT_EQ(alert.Cancel, SharedTexts::LockedAlertButtonText);
            EXPECT_TRUE(alert.Accept.isEmpty());
            // Declines with the only button, the cancel text.
            ASSERT_TRUE(app.Fakes().Alerts->Answer(false));
            QCoreApplication::processEvents();
            EXPECT_EQ(Shown(page, "StatusLabel"), ReceiveContactPage::CardReceivedText);
            // Unlocks again so that the next case starts with an open vault.
            ASSERT_TRUE(RunSync(vault->UnlockAsync(Password)));
        } else {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return Shown(page, "StatusLabel") == item.Expected; }));
            EXPECT_EQ(TextColour(page, "StatusLabel"), ErrorColour);
            EXPECT_EQ(app.Fakes().Alerts->Shown.size(), alerts);
        }
        // In every case the page stays where it was.
        EXPECT_EQ(app.Shell().CurrentLocation(), "//contacts/receive-contact");
        EXPECT_TRUE(PanelShown(page));
        // Nothing was saved, because each test's vault starts empty.
        EXPECT_TRUE(vault->GetAll().isEmpty());
        app.GoTo("//contacts");
    }
}

TEST_F(ExchangePagesTest, EveryWayOutStopsTheTransportAndShowingAgainStartsIt) {
    Start();
    const struct {
        const char* Case;
        const char* Address;
        const char* Leave; // a button of the page, the shell's back button, or an address
        QString Location;
        // The cancel button stops twice, once when clicked and once when the page is hidden; every
        // other way out stops once.
        int Stops;
    } cases[] = {
        {"send, cancel", "send-contact?name=Anna&key=abc", "CancelButton", "//contacts", 2},
        {"send, top-bar back", "send-contact?name=Anna&key=abc", "ShellBackButton", "//contacts",
         1},
        {"send, other item", "send-contact?name=Anna&key=abc", "//message", "//message", 1},
        {"receive, cancel", "receive-contact", "CancelButton", "//contacts", 2},
        {"receive, top-bar back", "receive-contact", "ShellBackButton", "//contacts", 1},
        {"receive, other item", "receive-contact", "//message", "//message", 1},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        app.GoTo("//contacts");
        // Counters are reset per case, so Stops counts only this case's calls.
        exchange->StopSendingCount = 0;
        exchange->StopReceivingCount = 0;
        // The address decides which transport direction's stops are counted.
        const bool sending = QString::fromLatin1(item.Address).startsWith("send");
        QWidget* page = Open(QString::fromLatin1(item.Address));
        const QString leave = QString::fromLatin1(item.Leave);
        if (leave == "CancelButton") {
            ClickButton(page, leave);
        } else if (leave == "ShellBackButton") {
            // The shell's own back button is found by its object name.
            ClickView(app.Shell().findChild<QPushButton*>(leave));
        } else {
            app.GoTo(leave);
        }
        ASSERT_TRUE(app.WaitForLocation(item.Location));
        EXPECT_EQ(sending ? exchange->StopSendingCount : exchange->StopReceivingCount, item.Stops);
        // The other direction is never stopped.
        EXPECT_EQ(sending ? exchange->StopReceivingCount : exchange->StopSendingCount, 0);
    }

    // Hidden under another page and shown again, each page starts over.
    app.GoTo("//contacts");
    exchange->Sent.clear();
    exchange->StartCount = 0;
    exchange->StopSendingCount = 0;
    exchange->StopReceivingCount = 0;
    app.GoTo(SendAddress("Anna", KeyA));
    app.GoTo("receive-contact");
    EXPECT_EQ(exchange->StopSendingCount, 1);
    // Only one receiver has started so far: the receive page, when it was first shown.
    EXPECT_EQ(exchange->StartCount, 1);
    app.GoTo("send-contact?name=Bert&key=abc");
    EXPECT_EQ(exchange->StopReceivingCount, 1);
    app.GoTo("..");
    // Returning to the receive page started it a second time.
    EXPECT_EQ(exchange->StartCount, 2);
    app.GoTo("..");
    // Offers: Anna, Bert, then Anna again once her page is shown anew.
    ASSERT_EQ(exchange->Sent.size(), 3);
    EXPECT_EQ(exchange->Sent[2].Name, "Anna");
    EXPECT_EQ(exchange->Sent[2].Key, KeyA);
}

} // namespace
