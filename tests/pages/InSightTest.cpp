/*
 * Runs the whole application and checks three things across window sizes: the control with
 * keyboard focus stays whole in sight inside its scroll views, with the focus ring drawn around
 * it; each status a page shows comes into sight together with the control that caused it; and a
 * page opened from the keyboard opens at its top. The fixture sets a PIN, creates a vault and
 * swaps in a fake contact exchange before any page opens. The helpers measure every rectangle in
 * the coordinates of the top-level window, so that a widget's place and the part of the window it
 * can be seen in can be compared directly. Each check opens a page by route, acts on it with keys
 * or clicks, lets the UI settle, and then compares those rectangles or samples pixels of the ring.
 */
#include "AppHarness.h"
#include "FakeContactExchange.h"
#include "PageSteps.h"
#include "UpdateServerScope.h"

#include "pages/AboutPage/AboutPage.h"
#include "pages/ContactDetailPage/ContactDetailPage.h"
#include "pages/CreatePasswordPage/CreatePasswordPage.h"
#include "pages/MessagePage/MessagePage.h"
#include "pages/NewContactPage/NewContactPage.h"
#include "pages/ReceiveContactPage/ReceiveContactPage.h"
#include "pages/Routes.h"
#include "pages/SharedTexts.h"
#include "services/PinService.h"
#include "services/VaultService.h"
#include "toolkit/FocusRing.h"
#include "toolkit/LongLineEditor.h"
#include "toolkit/ResourceDictionary.h"
#include "toolkit/TextEditor.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QImage>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>

using namespace PageSteps;

namespace {

// Creates the vault in SetUp and unlocks it again in SetContacts, so both places must use this
// same value.
const QString Password = QStringLiteral("Sight pass 1");
// Set as the PIN in SetUp; the "wrong PIN" case types a different four digits against it.
const QString Pin = QStringLiteral("2468");
// Stored as the key of each contact that SetContacts adds, and carried in the contact queries and
// the delivered card; it holds '+', '/' and '=', which is why ContactQuery percent-encodes it.
const QString Key = QStringLiteral("q+/Zb3Ky0T9mJ8x+HbB4aYwD/1ZkzP0d3Lh2T2NlE1o=");

// Smallest is fixed at 420x610, Default is whatever size the window had after start, and Maximised
// is what the window manager gives.
enum class Size { Smallest, Default, Maximised };

// Gives SCOPED_TRACE a label, so a failure names the size it happened at.
const char* SizeName(Size size) {
    switch (size) {
    case Size::Smallest:
        return "420x610";
    case Size::Default:
        return "default";
    case Size::Maximised:
        return "maximised";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

// Gives the widget's rectangle in its top-level window's coordinates, the one frame all
// comparisons here use; a widget at 10,20 inside a parent placed at 0,100 gives 10,120 with the
// widget's own size.
QRect InWindow(QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Where the widget can be seen: the window, cut by the view of each scroll area around it.
QRect SightOf(QWidget* widget) {
    // Starts from the whole window and narrows it once for each enclosing scroll area.
    QRect sight = widget->window()->rect();
    // Stops below the window, so only scroll areas inside this window cut the sight.
    for (QWidget* parent = widget->parentWidget(); parent != nullptr && !parent->isWindow();
         parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent)) {
            // Intersects with the viewport rather than the area itself, so scroll bars and frames
            // fall outside the sight; a viewport at 0,50 sized 400x300 narrows a 420x610 window to
            // 0,50 400x300, and a nested viewport narrows it further.
            sight &= InWindow(area->viewport());
        }
    }
    return sight;
}

// Formats a rectangle as "x,y wxh", for example "0,50 400x300", for failure messages.
std::string Text(const QRect& rect) {
    return QStringLiteral("%1,%2 %3x%4")
        .arg(rect.x())
        .arg(rect.y())
        .arg(rect.width())
        .arg(rect.height())
        .toStdString();
}

// Shows object name and class in traces; a widget with no name appears as " (QPushButton)".
std::string Describe(QWidget* widget) {
    return widget->objectName().toStdString() + " (" + widget->metaObject()->className() + ")";
}

// Builds "?name=...&key=..." with both values percent-encoded, so that characters such as '+' in
// the key reach the page unchanged; "Ada" gives "?name=Ada&key=" followed by the encoded key.
QString ContactQuery(const QString& name) {
    return QStringLiteral("?name=%1&key=%2")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(name)),
             QString::fromLatin1(QUrl::toPercentEncoding(Key)));
}

// The application with a PIN, an open vault and a fake card transport, its window active so
// that keys reach the focused control as they do for a user.
class InSightTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registers the fake before Start so the app resolves IContactExchange to it; the cast
        // afterwards reaches it again for DeliverCard.
        app.ReplaceServices([](ServiceCollection& services) {
            services.AddSingleton<IContactExchange, FakeContactExchange>();
        });
        app.Start();
        exchange = std::dynamic_pointer_cast<FakeContactExchange>(app.Service<IContactExchange>());
        vault = app.Service<VaultService>();
        // The PIN and the vault exist before any page opens, so the Unlock and VaultUnlock pages
        // have something to check typed secrets against.
        RunSync(app.Service<PinService>()->SetPinAsync(Pin));
        RunSync(vault->CreateAsync(Password));
        window = app.Application().App()->MainWindow();
        // Kept both as the Default size and as the width that maximising must exceed.
        defaultSize = window->size();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // Looks for the ring only among the application object's direct children; if it is not
        // there, setup fails.
        ring = qApp->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_NE(ring, nullptr);
    }

    void Resize(Size size) {
        if (size == Size::Maximised) {
            // The only sign of maximising that is checked is the width growing past the default
            // width.
            window->showMaximized();
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() > defaultSize.width(); }));
        } else {
            // Leaves any maximised state from an earlier size first, so the window can take the
            // requested size.
            window->showNormal();
            const QSize wanted = size == Size::Smallest ? QSize(420, 610) : defaultSize;
            window->resize(wanted);
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->size() == wanted; }));
        }
        // Lets layouts and scroll ranges follow the new size before anything is measured.
        Settle();
    }

    void SetContacts(const QStringList& names) {
        // A case may leave the vault locked ("wrong password" locks it), so unlock it before
        // replacing its contents.
        if (!vault->IsUnlocked()) {
            RunSync(vault->UnlockAsync(Password));
        }
        // Deletes every existing contact by name, so the vault afterwards holds exactly the given
        // names; an empty list leaves it empty, as the "no contact" case needs.
        for (const auto& contact : vault->GetAll()) {
            RunSync(vault->DeleteAsync(contact->Name));
        }
        for (const QString& name : names) {
            auto contact = std::make_shared<Contact>();
            contact->Name = name;
            contact->Key = Key;
            RunSync(vault->AddOrUpdateAsync(contact));
        }
    }

    // Opens the page as a user reaches it: a pushed page from the contact list.
    ContentPage* Open(const QString& address) {
        // Addresses starting with "//" are absolute; any other address is pushed on top of the
        // contact list, so the page sits in the stack as it does for a user.
        if (!address.startsWith(QLatin1String("//"))) {
            app.GoTo(Routes::Absolute(Routes::Contacts));
        }
        app.GoTo(address);
        Settle();
        // Callers assert this is not null before using the page.
        return app.Shell().CurrentPage();
    }

    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        // Falls back to the window when nothing has focus, so the first Tab still reaches the
        // window.
        QTest::keyClick(focus != nullptr ? focus : window, key, modifiers);
    }

    // The focused control stands whole in sight with the ring around it, whole in sight too.
    void ExpectFocusInSight() {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        SCOPED_TRACE(Describe(focus));
        // Fails for any Tab stop that the ring does not mark.
        ASSERT_TRUE(FocusRing::Marks(focus)) << "a stop of Tab that shows no ring";
        // The marked widget can differ from the focused one; sight and ring are both checked
        // against the marked widget.
        QWidget* marked = FocusRing::MarkedWidget(focus);
        const QRect sight = SightOf(marked);
        EXPECT_TRUE(sight.contains(InWindow(marked)))
            << "at " << InWindow(marked).y() << "+" << marked->height() << ", sight " << sight.y()
            << "+" << sight.height();
        // The ring must currently sit on this widget, not on one left over from earlier.
        ASSERT_EQ(ring->Widget(), marked);
        QFocusFrame* frame = ring->Frame();
        ASSERT_NE(frame, nullptr);
        EXPECT_TRUE(frame->isVisible());
        // Drawn around the control, or just inside the edges of a window that it spans, whole
        // in sight: the middle of each side is in the ring's colour.
        const QRect drawn = InWindow(frame) & SightOf(frame);
        EXPECT_TRUE(drawn.contains(InWindow(marked) & sight));
        // Equal top and bottom edges mean no viewport cut the frame vertically, so all four sides
        // can be sampled.
        EXPECT_EQ(drawn.top(), InWindow(frame).top()) << "the ring is cut";
        EXPECT_EQ(drawn.bottom(), InWindow(frame).bottom()) << "the ring is cut";
        const QImage image = window->grab(drawn).toImage();
        // Colours are compared by name (#rrggbb), so alpha plays no part.
        const QColor colour = StaticResource::FindColor(QStringLiteral("AppText"), {})->ToQColor();
        // Samples the middle of each side of the grabbed image; a 100x40 grab gives right 99 and
        // bottom 39, so the points are 49,0, 49,39, 0,19 and 99,19.
        const int right = image.width() - 1;
        const int bottom = image.height() - 1;
        for (const QPoint& side : {QPoint(right / 2, 0), QPoint(right / 2, bottom),
                                   QPoint(0, bottom / 2), QPoint(right, bottom / 2)}) {
            EXPECT_EQ(image.pixelColor(side).name().toStdString(), colour.name().toStdString())
                << "no ring at " << side.x() << "," << side.y() << " of " << Text(drawn);
        }
    }

    // Presses Tab (or Shift+Tab) until the focus is back on a control it has been on, checking
    // each control on the way; answers how many there were.
    int WalkFocus(bool forward) {
        QList<QWidget*> seen;
        // The cap of 60 ends a focus chain that never repeats.
        for (int step = 0; step < 60; ++step) {
            Press(forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
            Settle();
            QWidget* focus = QApplication::focusWidget();
            // Ends at the first control visited twice, or when focus is lost; the repeated control
            // is neither counted nor checked again. With a chain A, B, C, the presses land on A,
            // B, C, A and the result is 3.
            if (focus == nullptr || seen.contains(focus)) {
                break;
            }
            seen.append(focus);
            ExpectFocusInSight();
        }
        return static_cast<int>(seen.size());
    }

    AppHarness app;
    std::shared_ptr<FakeContactExchange> exchange;
    std::shared_ptr<VaultService> vault;
    QWidget* window = nullptr;
    QSize defaultSize;
    FocusRing* ring = nullptr;
};

} // namespace

TEST_F(InSightTest, TabAndShiftTabKeepEveryControlWholeInSightWithItsRing) {
    // One contact gives the message picker and the detail page something to show.
    SetContacts({QStringLiteral("Ada")});
    const QString name = QStringLiteral("Ada");
    const QStringList addresses = {
        Routes::Absolute(Routes::Message),
        Routes::Absolute(Routes::Contacts),
        Routes::ContactDetail + QStringLiteral("?name=Ada"),
        Routes::NewContact,
        Routes::ContactQr + ContactQuery(name),
        Routes::SendContact + ContactQuery(name),
        Routes::ReceiveContact,
        Routes::ScanContact,
        Routes::About,
        Routes::Absolute(Routes::VaultUnlock),
        Routes::Absolute(Routes::CreateVault),
        Routes::Absolute(Routes::SetupPin),
        Routes::Absolute(Routes::Unlock),
    };
    // Only the two extreme sizes are walked; the default size lies between them.
    for (const Size size : {Size::Smallest, Size::Maximised}) {
        Resize(size);
        for (const QString& address : addresses) {
            SCOPED_TRACE(address.toStdString() + ", " + SizeName(size));
            for (const bool forward : {true, false}) {
                SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
                // Each walk starts on a page just opened, scrolled to its top.
                ContentPage* page = Open(address);
                ASSERT_NE(page, nullptr);
                // Requires at least two distinct stops, so a page with one focusable control or
                // none fails.
                EXPECT_GE(WalkFocus(forward), 2);
            }
        }
    }
}

namespace {
struct StatusCase {
    // Names the case in traces.
    const char* Name;
    // The vault's full contents before the page opens.
    QStringList Contacts;
    QString Address;
    // What the user does on the page before the last click.
    std::function<void(ContentPage*)> Steps;
    // The button clicked last, or none where the status comes from elsewhere.
    const char* Button;
    // Object name of the label that must show the status.
    const char* Status;
    // The status line's text starts with it.
    QString Expected;
    // Where the status and its control do not fit the view together, the control has the
    // keyboard and stays in sight instead.
    bool ControlFirst = false;
};

// Sets the text directly, without typing, for editors whose content only has to be in place before
// the click.
void SetEditor(ContentPage* page, const char* name, const QString& text) {
    View<TextEditor>(page, QString::fromLatin1(name))->SetText(text);
}
} // namespace

TEST_F(InSightTest, EveryStatusAPageShowsComesIntoSightWithTheControlThatCausedIt) {
    const QStringList two = {QStringLiteral("Ada"), QStringLiteral("Bea")};
    const auto none = [](ContentPage*) {};
    // Clears the input, gives it focus as a mouse click would, then types real key presses, so the
    // page sees keyboard input.
    const auto typeMessage = [](ContentPage* page) {
        auto* input = View<LongLineEditor>(page, QStringLiteral("InputEditor"));
        input->SetText(QString());
        input->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(input, QStringLiteral("Meet at noon"));
    };
    const StatusCase cases[] = {
        {"no contact",
         {},
         Routes::Absolute(Routes::Message),
         none,
         "EncryptButton",
         "StatusLabel",
         MessagePage::NoContactText},
        {"empty message", two, Routes::Absolute(Routes::Message),
         [](ContentPage* page) {
             SetEditor(page, "InputEditor", QString());
             SetEditor(page, "OutputEditor", QString());
         },
         "EncryptButton", "StatusLabel", MessagePage::EmptyInputText},
        {"encrypted", two, Routes::Absolute(Routes::Message), typeMessage, "EncryptButton",
         "StatusLabel", MessagePage::EncryptedPrefix},
        {"copied", two, Routes::Absolute(Routes::Message),
         [&](ContentPage* page) {
             // Encrypts first, so there is output to copy.
             typeMessage(page);
             Button(page, QStringLiteral("EncryptButton"))->click();
         },
         "CopyButton", "StatusLabel", MessagePage::CopiedText},
        {"decrypted", two, Routes::Absolute(Routes::Message),
         [&](ContentPage* page) {
             // Encrypts first, so there is encrypted text for Decrypt to work on.
             typeMessage(page);
             Button(page, QStringLiteral("EncryptButton"))->click();
         },
         "DecryptButton", "StatusLabel", MessagePage::DecryptedPrefix},
        {"nothing to copy", two, Routes::Absolute(Routes::Message),
         [](ContentPage* page) { SetEditor(page, "OutputEditor", QString()); }, "CopyButton",
         "StatusLabel", MessagePage::NothingToCopyText},
        {"decryption failed", two, Routes::Absolute(Routes::Message),
         [](ContentPage* page) {
             SetEditor(page, "OutputEditor", QString());
             SetEditor(page, "InputEditor", QStringLiteral("no encrypted text"));
         },
         "DecryptButton", "StatusLabel", MessagePage::DecryptionFailedText},
        {"nothing to decrypt", two, Routes::Absolute(Routes::Message),
         [](ContentPage* page) {
             SetEditor(page, "OutputEditor", QString());
             SetEditor(page, "InputEditor", QString());
         },
         "DecryptButton", "StatusLabel", MessagePage::NothingToDecryptText},
        {"contact picked", two, Routes::Absolute(Routes::Message),
         [](ContentPage* page) {
             auto* picker = View<QComboBox>(page, QStringLiteral("ContactPicker"));
             // No button here: the status comes from Up changing the picker's choice, and the
             // picker, which holds focus, counts as the cause.
             picker->setFocus(Qt::TabFocusReason);
             QTest::keyClick(picker, Qt::Key_Up);
         },
         nullptr, "StatusLabel", MessagePage::SelectedContactPrefix + QStringLiteral("Ada"), true},
        {"new key", two, Routes::NewContact, none, "NewKeyButton", "StatusLabel",
         NewContactPage::NewKeyConfirmation},
        {"key copied", two, Routes::NewContact, none, "CopyKeyButton", "StatusLabel",
         NewContactPage::CopyConfirmation},
        {"no name", two, Routes::NewContact, none, "SaveButton", "StatusLabel",
         NewContactPage::NameMissingMessage},
        {"nothing to share", two, Routes::NewContact, none, "ShowQrButton", "StatusLabel",
         NewContactPage::MissingInputMessage},
        {"no key", two, Routes::NewContact,
         [](ContentPage* page) {
             TypeInto(LineEntry(page, QStringLiteral("NameEntry")), QStringLiteral("Cleo"));
             SetEditor(page, "KeyEditor", QString());
         },
         "SaveButton", "StatusLabel", NewContactPage::KeyMissingMessage},
        {"detail key copied", two, Routes::ContactDetail + QStringLiteral("?name=Ada"), none,
         "CopyKeyButton", "StatusLabel", ContactDetailPage::CopyConfirmation},
        {"update check failed", two, Routes::About,
         [](ContentPage*) { UpdateServer::SetTestOverride(NoUpdateServerPrefix); },
         "CheckUpdateButton", "UpdateStatusLabel", AboutPage::ErrorPrefix},
        {"card received", two, Routes::ReceiveContact,
         [&](ContentPage*) {
             // The status comes from the card arriving through the fake exchange, not from a
             // click.
             ASSERT_TRUE(exchange->DeliverCard({QStringLiteral("Dora"), Key}));
         },
         nullptr, "StatusLabel", ReceiveContactPage::CardReceivedText},
        {"received card without a name", two, Routes::ReceiveContact,
         [&](ContentPage* page) {
             ASSERT_TRUE(exchange->DeliverCard({QStringLiteral("Dora"), Key}));
             // Lets the page fill in the name from the card before it is cleared.
             Settle();
             TypeInto(LineEntry(page, QStringLiteral("NameEntry")), QString());
         },
         "SaveButton", "StatusLabel", SharedTexts::NameMissingText},
        {"password too short", two, Routes::Absolute(Routes::CreateVault),
         [](ContentPage* page) {
             TypeInto(LineEntry(page, QStringLiteral("SecretEntry")), QStringLiteral("abc"));
         },
         "SubmitButton", "StatusLabel", CreatePasswordPage::LengthMessage},
        {"PIN too short", two, Routes::Absolute(Routes::SetupPin),
         [](ContentPage* page) {
             TypeInto(LineEntry(page, QStringLiteral("SecretEntry")), QStringLiteral("12"));
         },
         "SubmitButton", "StatusLabel", QString()},
        {"wrong PIN", two, Routes::Absolute(Routes::Unlock),
         [](ContentPage* page) {
             TypeInto(LineEntry(page, QStringLiteral("SecretEntry")), QStringLiteral("0000"));
         },
         "UnlockButton", "StatusLabel", QString()},
        {"wrong password", two, Routes::Absolute(Routes::VaultUnlock),
         [&](ContentPage* page) {
             // Locks the vault so the unlock page has something to unlock; the next SetContacts
             // unlocks it again with Password.
             vault->Lock();
             TypeInto(LineEntry(page, QStringLiteral("SecretEntry")),
                      QStringLiteral("not the password"));
         },
         "UnlockButton", "StatusLabel", QString()},
    };
    for (const Size size : {Size::Smallest, Size::Default, Size::Maximised}) {
        Resize(size);
        for (const StatusCase& item : cases) {
            SCOPED_TRACE(std::string(item.Name) + ", " + SizeName(size));
            // Contacts are set before the page opens, so the page reads the new contents.
            SetContacts(item.Contacts);
            ContentPage* page = Open(item.Address);
            ASSERT_NE(page, nullptr);
            auto* status = Label(page, QString::fromLatin1(item.Status));
            ASSERT_NE(status, nullptr);
            item.Steps(page);
            Settle();
            QWidget* cause = nullptr;
            if (item.Button != nullptr) {
                QPushButton* button = Button(page, QString::fromLatin1(item.Button));
                ASSERT_NE(button, nullptr);
                // The user scrolls just far enough to see the button, then clicks it.
                if (auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("ContentScroll"))) {
                    scroll->ensureWidgetVisible(button, 0, 0);
                }
                Settle();
                // The button must be whole in sight before it is clicked.
                ASSERT_TRUE(SightOf(button).contains(InWindow(button)));
                ClickView(button);
                cause = button;
            } else {
                // Without a button, the cause is whatever has focus; it may be null or lie outside
                // the page.
                cause = QApplication::focusWidget();
            }
            // Waits for the expected text and, for cases with a button, for that button to be
            // enabled again.
            ASSERT_TRUE(QTest::qWaitFor([&] {
                const QString shown = Shown(page, QString::fromLatin1(item.Status));
                return !shown.isEmpty() && shown.startsWith(item.Expected) &&
                       (item.Button == nullptr ||
                        Button(page, QString::fromLatin1(item.Button))->isEnabled());
            })) << Shown(page, QString::fromLatin1(item.Status)).toStdString();
            Settle();
            const QRect sight = SightOf(status);
            const bool statusShown = sight.contains(InWindow(status));
            // With no cause on the page, only the status has to be in sight.
            if (cause == nullptr || !page->isAncestorOf(cause)) {
                EXPECT_TRUE(statusShown);
                continue;
            }
            // Both must be in sight when their union fits the sight's height. With the sight at
            // 0,50 and 300 high, a button at y 150 (30 high) and a status at y 400 (20 high) span
            // 270, which fits, so both must be shown; the status at 400 lies past 350, so this
            // fails unless the page scrolled to it.
            const QRect both = InWindow(status).united(InWindow(cause));
            const bool causeShown = SightOf(cause).contains(InWindow(cause));
            if (both.height() <= sight.height()) {
                EXPECT_TRUE(statusShown) << "status at " << InWindow(status).y() << ", sight "
                                         << sight.y() << "+" << sight.height();
                EXPECT_TRUE(causeShown);
            } else if (item.ControlFirst) {
                EXPECT_TRUE(causeShown);
            } else {
                EXPECT_TRUE(statusShown);
            }
        }
    }
}

// A page opened from a button opens at its top: the keyboard passing through its controls on
// the way from the page that is hidden scrolls nothing.
TEST_F(InSightTest, APageOpenedByKeyboardOpensAtItsTop) {
    SetContacts({QStringLiteral("Ada")});
    Resize(Size::Smallest);
    ContentPage* message = Open(Routes::Absolute(Routes::Message));
    ASSERT_NE(message, nullptr);
    // Gives focus as Tab would; Return then activates the button from the keyboard.
    Button(message, QStringLiteral("LinkButton"))->setFocus(Qt::TabFocusReason);
    Settle();
    Press(Qt::Key_Return);
    // The about page is pushed over the message page.
    ASSERT_TRUE(app.WaitForLocation(QStringLiteral("//message/about")));
    Settle();
    auto* scroll = View<QScrollArea>(app.Shell().CurrentPage(), QStringLiteral("ContentScroll"));
    ASSERT_NE(scroll, nullptr);
    // A page that does not scroll would pass the top check trivially, so it must be able to
    // scroll.
    EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the page does not scroll";
    // A value of 0 means the page is shown at its top.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
}
