/*
 * Drives the contact list page with GoogleTest through the app harness: each test sets up a vault
 * through the harness's VaultService, goes to the contacts route and reads the list back through
 * the row delegate's texts. Helpers open vaults and add contacts, tap rows by clicking the
 * viewport at a row's visual rectangle, and pin the process time zone. The tests cover the vault
 * gate, name order and UTC dates, reloads while the page is hidden, the navigation buttons and a
 * failure alert. They also cover a ten-thousand-contact vault file written with the openssl tool
 * and timed, and the scroll position after a delete. The fixture's vault is the harness's own
 * service, so changes made through it reach the shown page.
 */
#include "AppHarness.h"
#include "FailingPages.h"
#include "OpenSslTool.h"
#include "PageSteps.h"

#include "pages/ContactDetailPage/ContactDetailPage.h"
#include "pages/ContactListPage/ContactCollection.h"
#include "pages/ContactListPage/ContactListPage.h"
#include "pages/ContactListPage/ContactRowDelegate.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/VaultService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <ctime>
#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <thread>

using namespace PageSteps;

namespace {

// Every vault in this file is created or encrypted with this text; WriteLargeVault derives its key
// from it, so UnlockAsync must be given the same password.
const QString Password = QStringLiteral("List password 1");

// The date text as the date command prints it for a time in UTC.
QString DateCommandUtcText(const UtcDateTime& time) {
    // The division drops any sub-second ticks. The date tool reads "@N" as N seconds since the
    // Unix epoch, and -u makes it print in UTC regardless of TZ.
    const qint64 seconds = time.Ticks() / UtcDateTime::TicksPerSecond;
    const ProcessResult result =
        RunTool("date", {"-u", "-d", "@" + QString::number(seconds), "+%Y-%m-%d %H:%M UTC"});
    // A failed run is recorded as a failure, but the trimmed output is still returned, so the
    // caller's comparison fails as well.
    EXPECT_EQ(result.ExitCode, 0) << result.StdErr.toStdString();
    return QString::fromUtf8(result.StdOut).trimmed();
}

UtcDateTime Utc(const char* iso) {
    // A text that does not parse fails the test and yields a default UtcDateTime, so the test runs
    // on and reports its other checks.
    const auto parsed = UtcDateTime::TryParseIso8601(QString::fromLatin1(iso));
    EXPECT_TRUE(parsed.has_value()) << iso;
    return parsed.value_or(UtcDateTime());
}

// Sets the process's time zone for the life of the object.
class TimeZoneScope {
public:
    // Whether TZ was set is captured before qputenv, so the destructor can tell an unset TZ from
    // an empty one; tzset makes the C library reread TZ at once.
    explicit TimeZoneScope(const char* zone) : _had(qEnvironmentVariableIsSet("TZ")) {
        _previous = qgetenv("TZ");
        qputenv("TZ", zone);
        tzset();
    }
    // Restores TZ to its earlier value, or removes it if it was unset, then calls tzset again so
    // later code sees the earlier zone.
    ~TimeZoneScope() {
        if (_had) {
            qputenv("TZ", _previous);
        } else {
            qunsetenv("TZ");
        }
        tzset();
    }

private:
    bool _had;
    QByteArray _previous;
};

void AddContact(VaultService& vault, const QString& name,
                const UtcDateTime& createdAt = UtcDateTime::Now()) {
    // Each contact gets a freshly generated key. RunSync blocks until the vault's save completes,
    // so the contact is stored when this returns; the default createdAt is taken anew on each
    // call.
    auto contact = std::make_shared<Contact>();
    contact->Name = name;
    contact->Key = VaultService::GenerateKey();
    contact->CreatedAt = createdAt;
    RunSync(vault.AddOrUpdateAsync(contact));
}

void OpenVault(VaultService& vault, const QStringList& names = {}) {
    // Creates a new vault with Password and leaves it open. The names are added in the order
    // given, which the list's own sorting must not depend on.
    RunSync(vault.CreateAsync(Password));
    for (const QString& name : names) {
        AddContact(vault, name);
    }
}

QListView* List(ContactListPage* page) {
    // Finds the list view by its object name, so a rename of the widget breaks every lookup here.
    return View<QListView>(page, "ContactsView");
}

// What each row of the list shows.
QList<ContactRowDelegate::RowTexts> Rows(ContactListPage* page) {
    // Rows come from the delegate's TextsOf for every model row, not from painted widgets, so rows
    // scrolled out of view are included.
    QListView* view = List(page);
    QList<ContactRowDelegate::RowTexts> rows;
    auto* delegate = qobject_cast<ContactRowDelegate*>(view->itemDelegate());
    // If the view's delegate is not a ContactRowDelegate, this check fails and the loop below is
    // skipped, giving an empty list.
    EXPECT_NE(delegate, nullptr);
    for (int row = 0; delegate && row < view->model()->rowCount(); ++row) {
        rows.append(delegate->TextsOf(view->model()->index(row, 0)));
    }
    return rows;
}
QStringList Names(ContactListPage* page) {
    // Only the name of each row, in the list's order, for comparing against expected name lists.
    QStringList names;
    for (const auto& row : Rows(page)) {
        names.append(row.Name);
    }
    return names;
}

// Taps a row as a finger would.
void TapRow(ContactListPage* page, int row) {
    QListView* view = List(page);
    const QModelIndex index = view->model()->index(row, 0);
    // Scrolling first brings the row into the viewport, so the click at its centre lands on that
    // row even far down a long list.
    view->scrollTo(index);
    const QRect rect = view->visualRect(index);
    ASSERT_TRUE(rect.isValid());
    // The click goes to the viewport, the child widget that receives mouse events for an item
    // view.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
}

class ContactListPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own started harness; vault is that harness's service, so the page and
        // the test share one vault.
        app.Start();
        vault = app.Service<VaultService>();
    }

    void AddContact(const QString& name, const UtcDateTime& createdAt = UtcDateTime::Now()) {
        ::AddContact(*vault, name, createdAt);
    }
    void OpenVault(const QStringList& names = {}) { ::OpenVault(*vault, names); }

    ContactListPage* ShowList() {
        // The absolute route leaves whatever was pushed before. The page is returned even when the
        // wait failed, possibly null, so every caller asserts on it.
        app.GoTo(Routes::Absolute(Routes::Contacts));
        EXPECT_TRUE(app.WaitForLocation("//contacts")) << Location().toStdString();
        return app.CurrentPage<ContactListPage>();
    }

    QString Location() { return app.Shell().CurrentLocation(); }

    AppHarness app;
    std::shared_ptr<VaultService> vault;
};

// Each case builds and starts its own harness, runs Arrange on that harness's vault and then asks
// for the contacts route. The shell must end on the gate's location, and the list page must hold
// rows only when the vault is open.
TEST(ContactListPageGateTest, EachShowingAppliesTheVaultGate) {
    const struct {
        const char* Case;
        std::function<void(VaultService&)> Arrange;
        QString Location;
        QStringList Rows;
    } cases[] = {
        {"no vault file", [](VaultService&) {}, "//create-vault", {}},
        {"locked vault",
         [](VaultService& vault) {
             OpenVault(vault, {"Anna"});
             vault.Lock();
         },
         "//vault-unlock",
         {}},
        {"open vault",
         [](VaultService& vault) { OpenVault(vault, {"Anna"}); },
         "//contacts",
         {"Anna"}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        AppHarness app;
        app.Start();
        item.Arrange(*app.Service<VaultService>());
        app.GoTo(Routes::Absolute(Routes::Contacts));
        EXPECT_TRUE(app.WaitForLocation(item.Location))
            << app.Shell().CurrentLocation().toStdString();
        // Settle lets pending events run, so a second redirect after the first match would show up
        // in the next check.
        Settle();
        EXPECT_EQ(app.Shell().CurrentLocation(), item.Location);
        // findChild searches the whole shell because, after a redirect, the current page is not
        // the list page; the list page must still exist, and for gated cases be empty.
        auto* page = app.Shell().findChild<ContactListPage*>();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Names(page), item.Rows);
    }
}

TEST_F(ContactListPageTest, RowsAreSortedByNameWithTheirUtcDateAndTheSymbol) {
    // Far from UTC, so that local time would fall on another day.
    TimeZoneScope zone("Asia/Tokyo");
    // In Tokyo, UTC+9, 23:30 UTC on 9 March is 08:30 on 10 March local time; the assert below
    // proves the zone really took effect.
    const UtcDateTime lateEvening = Utc("2024-03-09T23:30:00Z");
    ASSERT_NE(lateEvening.ToLocalText("yyyy-MM-dd"), "2024-03-09");
    OpenVault();
    // Added out of name order (Carl, Anna, Bert), so a list in insertion order would fail.
    AddContact("Carl", Utc("2023-12-31T08:05:00Z"));
    AddContact("Anna", lateEvening);
    AddContact("Bert", Utc("2024-01-01T00:00:00Z"));
    ContactListPage* page = ShowList();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->Title(), SharedTexts::ContactsTitle);
    EXPECT_EQ(Shown(page, "EmptyLabel"), "");

    const QList<ContactRowDelegate::RowTexts> rows = Rows(page);
    ASSERT_EQ(rows.size(), 3);
    const struct {
        QString Name;
        UtcDateTime CreatedAt;
    } expected[] = {{"Anna", lateEvening},
                    {"Bert", Utc("2024-01-01T00:00:00Z")},
                    {"Carl", Utc("2023-12-31T08:05:00Z")}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].Name.toStdString());
        EXPECT_EQ(rows[i].Name, expected[i].Name);
        // The expected date comes from date -u, not from the app's own formatting, so a row
        // showing local time would read 2024-03-10 here.
        EXPECT_EQ(rows[i].Date, DateCommandUtcText(expected[i].CreatedAt));
        EXPECT_EQ(rows[i].Symbol, SharedTexts::VaultSymbol);
    }
    // Pins the exact text once: the late-evening row still reads as 9 March because it is shown in
    // UTC.
    EXPECT_EQ(rows[0].Date, "2024-03-09 23:30 UTC");
    // The rows are the vault's own records.
    EXPECT_EQ(page->Items()->At(0), vault->Get("Anna"));
    // A valid rectangle for the third row shows that all three rows were laid out.
    EXPECT_TRUE(List(page)->visualRect(List(page)->model()->index(2, 0)).isValid());
}

TEST_F(ContactListPageTest, AnEmptyVaultShowsTheEmptyListTextUntilAContactArrives) {
    OpenVault();
    ContactListPage* page = ShowList();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Names(page), QStringList{});
    EXPECT_EQ(Shown(page, "EmptyLabel"), ContactListPage::EmptyListText);
    AddContact("Anna");
    // Nothing tells the page directly; the list must pick up the vault's change by itself within
    // qWaitFor's timeout.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Names(page) == QStringList{"Anna"}; }));
    EXPECT_EQ(Shown(page, "EmptyLabel"), "");
}

TEST_F(ContactListPageTest, SelectingARowOpensItsDetailOnceWithTheEscapedName) {
    // "A & B" sorts before "Anna" because a space comes before 'n', which puts it at row 0.
    OpenVault({"Anna", "A & B"});
    ContactListPage* page = ShowList();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(Names(page), (QStringList{"A & B", "Anna"}));

    TapRow(page, 0);
    ASSERT_TRUE(app.WaitForLocation("//contacts/contact-detail")) << Location().toStdString();
    Settle();
    // Exactly one pushed page: a single tap must not push the detail page twice.
    ASSERT_EQ(app.Shell().PushedPages().size(), 1);
    ContactDetailPage* detail = app.WaitForPage<ContactDetailPage>();
    ASSERT_NE(detail, nullptr);
    // ContactName keeps the route parameter percent-encoded (space as %20, & as %26), while the
    // label shows the decoded name.
    EXPECT_EQ(detail->ContactName(), "A%20%26%20B");
    EXPECT_EQ(Label(detail, "NameLabel")->text(), "A & B");
    // The selection is cleared after opening, so tapping the same row again counts as a new
    // selection; the next test relies on this.
    EXPECT_TRUE(List(page)->selectionModel()->selectedIndexes().isEmpty());
}

TEST_F(ContactListPageTest, SelectingTheSameRowAgainOpensTheDetailAgain) {
    OpenVault({"Anna"});
    ContactListPage* page = ShowList();
    ASSERT_NE(page, nullptr);
    // QPointer turns null when its page is destroyed instead of dangling.
    QList<QPointer<ContentPage>> opened;
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        TapRow(page, 0);
        ASSERT_TRUE(app.WaitForLocation("//contacts/contact-detail")) << Location().toStdString();
        Settle();
        ASSERT_EQ(app.Shell().PushedPages().size(), 1);
        ContactDetailPage* detail = app.WaitForPage<ContactDetailPage>();
        ASSERT_NE(detail, nullptr);
        opened.append(detail);
        EXPECT_EQ(detail->ContactName(), "Anna");
        app.GoTo(Routes::Back);
        ASSERT_TRUE(app.WaitForLocation("//contacts")) << Location().toStdString();
    }
    // Different pointers show the second tap built a new detail page. A destroyed first page reads
    // as null, which also differs.
    EXPECT_NE(opened[0], opened[1]);
}

TEST_F(ContactListPageTest, ChangesReloadTheListWithoutNavigatingAlsoWhileItIsHidden) {
    OpenVault({"Carl", "Anna"});
    ContactListPage* page = ShowList();
    ASSERT_NE(page, nullptr);
    ClickButton(page, "AddContactButton");
    ASSERT_TRUE(app.WaitForLocation("//contacts/new-contact")) << Location().toStdString();

    // Saved while another page is shown: already in its sorted place.
    AddContact("Bert");
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return Names(page) == QStringList{"Anna", "Bert", "Carl"};
    })) << Names(page).join(", ").toStdString();
    EXPECT_EQ(Location(), "//contacts/new-contact");

    // A lock raised on another thread empties the list and leads nowhere.
    std::thread locker([this] { vault->Lock(); });
    locker.join();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Names(page).isEmpty(); }));
    Settle();
    // Emptying the list while another page is shown must not redirect anywhere.
    EXPECT_EQ(Location(), "//contacts/new-contact");

    // Back on the list, the gate applies again.
    app.GoTo(Routes::Back);
    // Going back shows the list again, and the gate applies on that showing, now leading to the
    // unlock page.
    EXPECT_TRUE(app.WaitForLocation("//vault-unlock")) << Location().toStdString();
}

TEST_F(ContactListPageTest, LockLocksTheVaultAndGoesToTheMessagePage) {
    OpenVault({"Anna"});
    ContactListPage* page = ShowList();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(View<QPushButton>(page, "LockButton")->text(), ContactListPage::LockText);
    ClickButton(page, "LockButton");
    EXPECT_TRUE(app.WaitForLocation("//message")) << Location().toStdString();
    EXPECT_FALSE(vault->IsUnlocked());
    // The items are cleared asynchronously after the lock, hence the wait rather than a direct
    // check.
    EXPECT_TRUE(QTest::qWaitFor([&] { return page->Items()->Count() == 0; }));

    app.GoTo(Routes::Absolute(Routes::Contacts));
    EXPECT_TRUE(app.WaitForLocation("//vault-unlock")) << Location().toStdString();
}

TEST_F(ContactListPageTest, EachNavigationButtonOpensItsPage) {
    const struct {
        const char* Button;
        QString Text;
        QString Location;
    } cases[] = {
        {"AddContactButton", ContactListPage::AddContactText, "//contacts/new-contact"},
        {"ScanButton", ContactListPage::ScanText, "//contacts/scan-contact"},
        {"ReceiveButton", ContactListPage::ReceiveText, "//contacts/receive-contact"},
        {"MessagesButton", ContactListPage::ShowMessagesText, "//message"},
    };
    OpenVault({"Anna"});
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Button);
        // Each case starts from the list page again; the absolute route leaves the page the
        // previous button opened.
        ContactListPage* page = ShowList();
        ASSERT_NE(page, nullptr);
        QPushButton* button = Button(page, item.Button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), item.Text);
        ClickView(button);
        EXPECT_TRUE(app.WaitForLocation(item.Location)) << Location().toStdString();
        Settle();
        EXPECT_EQ(Location(), item.Location);
        // The vault stays open.
        EXPECT_TRUE(vault->IsUnlocked());
    }
}

TEST_F(ContactListPageTest, AFailedNavigationIsShownInAnAlertAndTheApplicationGoesOn) {
    // This application's new-contact page cannot be made.
    app.Shell().RegisterRoute(Routes::NewContact, FailingPages::Factory());
    OpenVault({"Anna"});
    ContactListPage* page = ShowList();
    ASSERT_NE(page, nullptr);
    // The answer is queued before the click, so the fake alert can reply when it is shown.
    app.Fakes().Alerts->QueueAnswer(false);
    ClickButton(page, "AddContactButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.Fakes().Alerts->Shown.size() == 1; }));
    const Alert alert = app.Fakes().Alerts->Shown.first();
    EXPECT_EQ(alert.Title, SharedTexts::FailureAlertTitle);
    EXPECT_EQ(alert.Message, FailingPages::Message);
    EXPECT_EQ(alert.Cancel, SharedTexts::FailureAlertButtonText);
    // The alert is raised on the list page itself, the page that asked for the navigation.
    EXPECT_EQ(app.Fakes().Alerts->ShownOn.first(), page);
    EXPECT_EQ(Location(), "//contacts");
    // The list stays where it was and keeps its rows after the failure.
    EXPECT_EQ(Names(page), QStringList{"Anna"});
}

// A vault file of many contacts, made with the openssl command line in one go.
void WriteLargeVault(int count, QStringList& names) {
    // Writes the vault file directly, not through VaultService. The layout is FileMagic, a 16-byte
    // salt, a 16-byte IV, then AES-CBC ciphertext of the compact JSON array. The key comes from
    // PBKDF2-SHA256 of Password over 200000 iterations. Fixed salt and IV are enough because the
    // only thing checked is that the service can read the file.
    const QByteArray salt = QByteArray(16, '\x5a');
    const QByteArray iv = QByteArray(16, '\x3c');
    QJsonArray contacts;
    // The fixed seed makes the same names on every run.
    QRandomGenerator random(7);
    for (int i = 0; i < count; ++i) {
        // The number is padded to eight digits, so 42 gives "Contact 00000042 #0" and text order
        // follows numeric order; the "#i" suffix keeps names distinct when two random numbers
        // collide.
        const QString name = QStringLiteral("Contact %1")
                                 .arg(random.generate() % 100000000, 8, 10, QLatin1Char('0')) +
                             QStringLiteral(" #%1").arg(i);
        names.append(name);
        contacts.append(QJsonObject{{"Name", name},
                                    {"Key", "a2V5IG9mIGEgY29udGFjdA=="},
                                    {"CreatedAt", "2024-05-01T12:00:00Z"},
                                    {"Note", QJsonValue::Null}});
    }
    const QByteArray plaintext = QJsonDocument(contacts).toJson(QJsonDocument::Compact);
    const QByteArray key = OpenSslTool::Pbkdf2Sha256(Password.toUtf8(), salt, 200000);
    const auto ciphertext = OpenSslTool::AesCbc(true, plaintext, key, iv);
    // A failed ASSERT only returns from this helper; the test then goes on to the unlock, which
    // fails.
    ASSERT_TRUE(ciphertext.has_value());
    const QString path = VaultService::VaultFilePath();
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Written in one write; the QFile closes when this function returns, before the unlock reads
    // the file.
    file.write(VaultService::FileMagic + salt + iv + *ciphertext);
}

TEST_F(ContactListPageTest, TenThousandContactsLoadAndScrollWithoutAPause) {
    constexpr int Count = 10000;
    QStringList names;
    WriteLargeVault(Count, names);
    // The unlock reads the file written above, so it also checks that the layout matches what the
    // service reads.
    ASSERT_TRUE(RunSync(vault->UnlockAsync(Password)));
    // Sorted case-insensitively to match the page's order, which the checks at the end compare row
    // by row.
    names.sort(Qt::CaseInsensitive);

    QElapsedTimer timer;
    // The load time covers navigation, filling all ten thousand rows and one forced paint.
    timer.start();
    ContactListPage* page = ShowList();
    ASSERT_NE(page, nullptr);
    QListView* view = List(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return view->model()->rowCount() == Count; }));
    // repaint paints at once rather than scheduling, so drawing the visible rows is included in
    // the time.
    view->viewport()->repaint();
    const qint64 loadMs = timer.elapsed();
    // Generous for the sanitizer build on a busy machine; a widget per row takes far longer.
    EXPECT_LT(loadMs, 3000);

    timer.restart();
    view->scrollToBottom();
    view->viewport()->repaint();
    // Jumping to the bottom and then to the middle forces layout and painting at both places
    // within the timed span.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    view->viewport()->repaint();
    const qint64 scrollMs = timer.elapsed();
    EXPECT_LT(scrollMs, 1000);
    std::cout << "load " << loadMs << " ms, scroll " << scrollMs << " ms\n";

    const QStringList shown = Names(page);
    EXPECT_EQ(shown.first(), names.first());
    EXPECT_EQ(shown.last(), names.last());
    EXPECT_EQ(shown, names);
    // Tapping far down still opens that contact.
    TapRow(page, Count - 1);
    ASSERT_TRUE(app.WaitForLocation("//contacts/contact-detail")) << Location().toStdString();
    ContactDetailPage* detail = app.WaitForPage<ContactDetailPage>();
    ASSERT_NE(detail, nullptr);
    // ContactName is still percent-encoded, and these names contain spaces and '#', so it is
    // decoded before comparing.
    EXPECT_EQ(QUrl::fromPercentEncoding(detail->ContactName().toUtf8()), names.last());
    EXPECT_EQ(Label(detail, "NameLabel")->text(), names.last());
}

} // namespace

// Deleting a contact from its detail page comes back to a list whose top row is whole: the
// first row when the list stood near its top, even after the click on a row that the list's
// edge cut scrolled it by part of a row.
TEST_F(ContactListPageTest, AfterADeleteTheListShowsItsFirstRowWhole) {
    QStringList names;
    for (int i = 0; i < 30; ++i) {
        names.append(QStringLiteral("Contact %1").arg(i, 2, 10, QLatin1Char('0')));
    }
    OpenVault(names);
    // Rows 0 and 1 lie at the top of the list; row 25 is far enough down that tapping it scrolls
    // the list.
    for (const int row : {0, 1, 25}) {
        SCOPED_TRACE(row);
        ContactListPage* page = ShowList();
        ASSERT_NE(page, nullptr);
        Settle();
        QListView* view = List(page);
        // The name is read before the delete so the test can wait for that contact to leave the
        // vault.
        const QString name = view->model()->index(row, 0).data().toString();
        if (row == 1) {
            // The first row cut by the top edge, as a click on a row cut by the bottom edge
            // leaves the list.
            view->verticalScrollBar()->setValue(13);
            Settle();
            // Clicks row 1 at its current rectangle instead of using TapRow, whose scrollTo would
            // move the list and undo the partial offset.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                              view->visualRect(view->model()->index(1, 0)).center());
        } else {
            TapRow(page, row);
        }
        ContactDetailPage* detail = app.WaitForPage<ContactDetailPage>();
        ASSERT_NE(detail, nullptr);
        Settle();
        // Answers the delete confirmation with yes.
        app.Fakes().Alerts->QueueAnswer(true);
        ClickButton(detail, "DeleteButton");
        ASSERT_TRUE(app.WaitForLocation("//contacts")) << Location().toStdString();
        // Reaching the list and the removal from the vault are awaited separately, as either may
        // finish first.
        ASSERT_TRUE(QTest::qWaitFor([&] { return vault->Get(name) == nullptr; }));
        Settle();
        // The same list page object is shown again, so its view keeps its earlier scroll state.
        ASSERT_EQ(app.CurrentPage<ContactListPage>(), page);
        // With 29 contacts left, the list must still scroll; otherwise a top row at 0 would prove
        // nothing.
        ASSERT_GT(view->verticalScrollBar()->maximum(), 0) << "the list is longer than the page";
        // indexAt at the viewport's top-left corner gives the row in the top line.
        const QModelIndex top = view->indexAt(QPoint(0, 0));
        ASSERT_TRUE(top.isValid());
        EXPECT_EQ(view->visualRect(top).top(), 0) << "the top row is cut";
        // Only rows opened near the top (0 and 1) must come back to the first row; for row 25 only
        // the whole top row is checked.
        if (row < 5) {
            EXPECT_EQ(top.row(), 0);
        }
    }
}
