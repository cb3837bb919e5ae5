#include "AppHarness.h"
#include "FakeContactExchange.h"
#include "PageSteps.h"
#include "QrTools.h"

#include "model/ContactCard.h"
#include "pages/ContactDetailPage/ContactDetailPage.h"
#include "pages/ContactListPage/ContactListPage.h"
#include "pages/ContactQrPage/ContactQrPage.h"
#include "pages/CreatePasswordPage/CreatePasswordPage.h"
#include "pages/MessagePage/MessagePage.h"
#include "pages/NewContactPage/NewContactPage.h"
#include "pages/ReceiveContactPage/ReceiveContactPage.h"
#include "pages/Routes.h"
#include "pages/ScanContactPage/ScanContactPage.h"
#include "pages/SendContactPage/SendContactPage.h"
#include "pages/SetupPinPage/SetupPinPage.h"
#include "pages/UnlockPage/UnlockPage.h"
#include "pages/VaultUnlockPage/VaultUnlockPage.h"
#include "services/PinService.h"
#include "services/VaultService.h"
#include "toolkit/CameraBarcodeReaderView.h"
#include "toolkit/WrappingLabel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFocusFrame>
#include <QHash>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <algorithm>
#include <gtest/gtest.h>

using namespace PageSteps;

namespace {

const QString Password = QStringLiteral("Sesame 7");
const QString Key = QStringLiteral("q+/Zb3Ky0T9mJ8x+HbB4aYwD/1ZkzP0d3Lh2T2NlE1o=");
// The column that the content of a wide window keeps.
constexpr int ColumnWidth = 560;

// A name of the given length: words of seven letters, or one word without a space.
QString MakeName(int length, bool withSpaces) {
    QString name;
    for (int i = 0; i < length; ++i) {
        const bool space = withSpaces && i % 8 == 7 && i + 1 < length;
        name.append(space ? QChar(u' ') : QChar(u'A' + (i * 7) % 26));
    }
    return name;
}

QString Escaped(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

QString ContactQuery(const QString& name) {
    return QStringLiteral("?name=%1&key=%2").arg(Escaped(name), Escaped(Key));
}

// The rectangle of a widget in its window's coordinates.
QRect InWindow(QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

// Whether a widget sits inside a scroll area's content (reached by scrolling up and down).
bool Scrolled(QWidget* widget) {
    for (QWidget* parent = widget->parentWidget(); parent != nullptr;
         parent = parent->parentWidget()) {
        if (qobject_cast<QScrollArea*>(parent) != nullptr) {
            return true;
        }
    }
    return false;
}

// Everything a user reads or clicks on the shown page fits the window: no widget reaches
// past its sides, no button falls below it unless the page scrolls to it, every label shows
// its whole text or elides it with the whole text as its tooltip.
void ExpectFits(QWidget* window, const QSize& windowSize) {
    EXPECT_EQ(window->size(), windowSize) << "the page widened the window";
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        // The focus ring stands just outside the control it marks and follows the focus.
        if (!widget->isVisibleTo(window) || widget->isWindow() ||
            qobject_cast<QFocusFrame*>(widget) != nullptr) {
            continue;
        }
        const QRect rect = InWindow(widget);
        const std::string name =
            widget->objectName().toStdString() + " (" + widget->metaObject()->className() + ")";
        EXPECT_GE(rect.left(), 0) << name;
        EXPECT_LE(rect.right(), window->width() - 1) << name;
        if (auto* button = qobject_cast<QPushButton*>(widget)) {
            if (!Scrolled(button)) {
                EXPECT_GE(rect.top(), 0) << name;
                EXPECT_LE(rect.bottom(), window->height() - 1) << name;
            }
            EXPECT_GE(button->width(), button->minimumSizeHint().width()) << name;
        }
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty()) {
            if (auto* wrapping = qobject_cast<WrappingLabel*>(label)) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
                if (wrapping->IsElided()) {
                    EXPECT_EQ(label->toolTip(), label->text()) << name;
                }
            } else if (label->wordWrap()) {
                // No word wider than the label, no line below it.
                EXPECT_GE(label->width(), label->minimumSizeHint().width()) << name;
                EXPECT_GE(label->height(), label->heightForWidth(label->width())) << name;
            } else {
                EXPECT_GE(label->width(), label->sizeHint().width()) << name;
                EXPECT_GE(label->height(), label->sizeHint().height()) << name;
            }
        }
        if (auto* picker = qobject_cast<QComboBox*>(widget)) {
            const int textWidth = picker->fontMetrics().horizontalAdvance(picker->currentText());
            if (textWidth > picker->width()) {
                EXPECT_EQ(picker->toolTip(), picker->currentText()) << name;
            }
        }
    }
}

struct NameCase {
    int Length;
    bool Spaces;
};

const NameCase NameCases[] = {{1, false},  {60, false},   {60, true},  {300, false},
                              {300, true}, {1000, false}, {1000, true}};

class PageFitTest : public ::testing::Test {
protected:
    // The application with a fake transport, shown on its start page.
    void Start() {
        app.ReplaceServices([](ServiceCollection& services) {
            services.AddSingleton<IContactExchange, FakeContactExchange>();
        });
        app.Start();
        exchange = std::dynamic_pointer_cast<FakeContactExchange>(app.Service<IContactExchange>());
        vault = app.Service<VaultService>();
        window = app.Application().App()->MainWindow();
        Settle();
        windowSize = window->size();
    }
    // Started, with an open vault and the contact list shown.
    void StartWithVault() {
        Start();
        RunSync(vault->CreateAsync(Password));
        app.GoTo(Routes::Absolute(Routes::Contacts));
        Settle();
    }

    void SaveContact(const QString& name) {
        auto contact = std::make_shared<Contact>();
        contact->Name = name;
        contact->Key = Key;
        contact->Note = QStringLiteral("Met at the station.");
        RunSync(vault->AddOrUpdateAsync(contact));
    }

    // Shows the card to the scan page's camera and waits until the page has read it.
    bool ShowToCamera(QWidget* page, const QString& name) {
        auto* camera = View<CameraBarcodeReaderView>(page, "CameraView");
        const QImage picture =
            QrTools::DrawWithQrencode(ContactCard::ToText({name, Key}).toUtf8(), 4);
        const qint64 before = camera->HandledFrameCount();
        if (camera == nullptr || !camera->SubmitFrame(picture)) {
            return false;
        }
        const bool handled =
            QTest::qWaitFor([&] { return camera->HandledFrameCount() > before; }, 20000);
        Settle();
        return handled;
    }

    // Opens each page that shows the name, as a user reaches it, and hands it to check.
    void ForEachNamePage(const QString& name, const std::function<void(const QString&)>& check) {
        SaveContact(name);
        app.GoTo(Routes::Absolute(Routes::Message));
        auto* message = app.WaitForPage<MessagePage>();
        ASSERT_NE(message, nullptr);
        Settle();
        EXPECT_EQ(View<QComboBox>(message, "ContactPicker")->currentText(), name);
        check(Routes::Message);

        app.GoTo(Routes::Absolute(Routes::Contacts));
        auto* list = app.WaitForPage<ContactListPage>();
        ASSERT_NE(list, nullptr);
        Settle();
        auto* view = View<QListView>(list, "ContactsView");
        ASSERT_EQ(view->model()->rowCount(), 1);
        EXPECT_EQ(view->model()->index(0, 0).data(Qt::ToolTipRole).toString(), name);
        EXPECT_LE(view->visualRect(view->model()->index(0, 0)).right(),
                  view->viewport()->width() - 1);
        check(Routes::Contacts);

        app.GoTo(Routes::ContactDetail + QStringLiteral("?name=") + Escaped(name));
        auto* detail = app.WaitForPage<ContactDetailPage>();
        ASSERT_NE(detail, nullptr);
        Settle();
        EXPECT_EQ(Shown(detail, "NameLabel"), name);
        check(Routes::ContactDetail);

        app.GoTo(Routes::ContactQr + ContactQuery(name));
        ASSERT_NE(app.WaitForPage<ContactQrPage>(), nullptr);
        Settle();
        check(Routes::ContactQr);

        app.GoTo(Routes::Absolute(Routes::Contacts));
        app.GoTo(Routes::SendContact + ContactQuery(name));
        ASSERT_NE(app.WaitForPage<SendContactPage>(), nullptr);
        Settle();
        check(Routes::SendContact);

        app.GoTo(Routes::Absolute(Routes::Contacts));
        app.GoTo(Routes::ScanContact);
        auto* scan = app.WaitForPage<ScanContactPage>();
        ASSERT_NE(scan, nullptr);
        Settle();
        ASSERT_TRUE(ShowToCamera(scan, name));
        EXPECT_EQ(LineEntry(scan, "NameEntry")->text(), name);
        check(Routes::ScanContact);

        app.GoTo(Routes::Absolute(Routes::Contacts));
        app.GoTo(Routes::ReceiveContact);
        auto* receive = app.WaitForPage<ReceiveContactPage>();
        ASSERT_NE(receive, nullptr);
        ASSERT_TRUE(exchange->DeliverCard({name, Key}));
        Settle();
        EXPECT_EQ(LineEntry(receive, "NameEntry")->text(), name);
        check(Routes::ReceiveContact);

        app.GoTo(Routes::Absolute(Routes::Contacts));
        RunSync(vault->DeleteAsync(name));
    }

    // Shows the message page and answers its picker (null when the page does not show).
    QComboBox* ShowPicker() {
        app.GoTo(Routes::Absolute(Routes::Message));
        auto* page = app.WaitForPage<MessagePage>();
        Settle();
        return page != nullptr ? View<QComboBox>(page, "ContactPicker") : nullptr;
    }

    // Pictures of the long-name and wide-window cases for a person to look at.
    QDir PictureFolder() {
        QDir folder(QStringLiteral(TOVRANI_BINARY_DIR));
        folder.mkpath(QStringLiteral("screenshots-fit"));
        folder.cd(QStringLiteral("screenshots-fit"));
        return folder;
    }
    void SavePicture(const QString& file) {
        window->grab().save(PictureFolder().filePath(file + QStringLiteral(".png")));
    }

    AppHarness app;
    std::shared_ptr<FakeContactExchange> exchange;
    std::shared_ptr<VaultService> vault;
    QWidget* window = nullptr;
    QSize windowSize;
};

} // namespace

TEST_F(PageFitTest, EveryPageShowingANameFitsTheWindowAtAnyNameLength) {
    StartWithVault();
    EXPECT_EQ(windowSize, QSize(420, 780));
    for (const NameCase& item : NameCases) {
        const QString name = MakeName(item.Length, item.Spaces);
        const QString tag =
            QStringLiteral("%1-%2")
                .arg(item.Length)
                .arg(item.Spaces ? QStringLiteral("words") : QStringLiteral("word"));
        ForEachNamePage(name, [&](const QString& route) {
            SCOPED_TRACE((route + QLatin1Char(' ') + tag).toStdString());
            ExpectFits(window, windowSize);
            if (item.Length >= 60) {
                SavePicture(route + QLatin1Char('-') + tag);
            }
        });
    }
}

namespace {
// Where every shown control of the page stands, by name.
QHash<QString, QRect> Geometry(QWidget* window) {
    QHash<QString, QRect> rects;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isVisibleTo(window) && !widget->objectName().isEmpty() &&
            widget->objectName() != QLatin1String("StatusLabel") &&
            qobject_cast<QFocusFrame*>(widget) == nullptr) {
            rects.insert(widget->objectName(), InWindow(widget));
        }
    }
    return rects;
}

void ExpectSameGeometry(const QHash<QString, QRect>& before, const QHash<QString, QRect>& after) {
    EXPECT_FALSE(before.isEmpty());
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        EXPECT_EQ(after.value(it.key()), it.value()) << it.key().toStdString() << " moved";
    }
}
} // namespace

TEST_F(PageFitTest, AnErrorLineAppearingOnThePinAndVaultPasswordPagesMovesNothing) {
    {
        SCOPED_TRACE("PIN set-up");
        Start();
        auto* page = app.WaitForPage<SetupPinPage>();
        ASSERT_NE(page, nullptr);
        const auto before = Geometry(window);
        TypeInto(LineEntry(page, "SecretEntry"), "12");
        ClickButton(page, "SubmitButton");
        Settle();
        ASSERT_FALSE(Shown(page, "StatusLabel").isEmpty());
        ExpectSameGeometry(before, Geometry(window));
    }
    {
        SCOPED_TRACE("vault creation");
        RunSync(app.Service<PinService>()->SetPinAsync(QStringLiteral("2468")));
        app.GoTo(Routes::Absolute(Routes::CreateVault));
        auto* page = app.WaitForPage<CreatePasswordPage>();
        ASSERT_NE(page, nullptr);
        Settle();
        const auto before = Geometry(window);
        TypeInto(LineEntry(page, "SecretEntry"), "abc");
        ClickButton(page, "SubmitButton");
        Settle();
        ASSERT_EQ(Shown(page, "StatusLabel"), CreatePasswordPage::LengthMessage);
        ExpectSameGeometry(before, Geometry(window));
    }
    {
        SCOPED_TRACE("vault unlock");
        RunSync(vault->CreateAsync(Password));
        vault->Lock();
        app.GoTo(Routes::Absolute(Routes::VaultUnlock));
        auto* page = app.WaitForPage<VaultUnlockPage>();
        ASSERT_NE(page, nullptr);
        Settle();
        const auto before = Geometry(window);
        TypeInto(LineEntry(page, "SecretEntry"), "not the password");
        ClickButton(page, "UnlockButton");
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Shown(page, "StatusLabel").isEmpty(); }));
        Settle();
        ExpectSameGeometry(before, Geometry(window));
    }
    {
        SCOPED_TRACE("PIN unlock");
        app.GoTo(Routes::Absolute(Routes::Unlock));
        auto* page = app.WaitForPage<UnlockPage>();
        ASSERT_NE(page, nullptr);
        Settle();
        const auto before = Geometry(window);
        TypeInto(LineEntry(page, "SecretEntry"), "0000");
        ClickButton(page, "UnlockButton");
        Settle();
        ASSERT_FALSE(Shown(page, "StatusLabel").isEmpty());
        ExpectSameGeometry(before, Geometry(window));
    }
}

TEST_F(PageFitTest, AWideWindowKeepsTheContentInACentredReadableColumn) {
    StartWithVault();
    SaveContact(QStringLiteral("Ada Lovelace"));
    window->resize(1400, 900);
    Settle();
    const QStringList addresses = {
        Routes::Absolute(Routes::Message),
        Routes::Absolute(Routes::Contacts),
        Routes::ContactDetail + QStringLiteral("?name=Ada%20Lovelace"),
        Routes::NewContact,
        Routes::ContactQr + ContactQuery(QStringLiteral("Ada Lovelace")),
        Routes::About,
        Routes::Absolute(Routes::VaultUnlock),
        Routes::Absolute(Routes::Unlock),
    };
    for (const QString& address : addresses) {
        SCOPED_TRACE(address.toStdString());
        if (!address.startsWith(QLatin1String("//"))) {
            app.GoTo(Routes::Absolute(Routes::Contacts));
        }
        app.GoTo(address);
        Settle();
        ContentPage* page = app.Shell().CurrentPage();
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->width(), 1400) << "the page fills the window";
        QRect content;
        for (QWidget* widget : page->findChildren<QWidget*>()) {
            const bool control =
                qobject_cast<QPushButton*>(widget) || qobject_cast<QLabel*>(widget) ||
                qobject_cast<QLineEdit*>(widget) || qobject_cast<QComboBox*>(widget) ||
                qobject_cast<QAbstractScrollArea*>(widget);
            if (!control || !widget->isVisibleTo(window) || widget->objectName().isEmpty() ||
                widget->objectName() == QLatin1String("ContentScroll")) {
                continue;
            }
            if (auto* button = qobject_cast<QPushButton*>(widget)) {
                EXPECT_LE(button->width(), ColumnWidth) << button->objectName().toStdString();
            }
            content = content.united(InWindow(widget));
        }
        ASSERT_FALSE(content.isEmpty());
        EXPECT_LE(content.width(), ColumnWidth);
        EXPECT_GE(content.width(), ColumnWidth / 2) << "the column is used";
        // Centred; a vertical scroll bar takes a few pixels off one side.
        EXPECT_NEAR(content.center().x(), window->width() / 2, 10);
        SavePicture(QStringLiteral("wide-") + address.section(QLatin1Char('?'), 0, 0).remove('/'));
    }
}

TEST_F(PageFitTest, StatusLinesShowTheirWholeText) {
    StartWithVault();
    SaveContact(QStringLiteral("Ada"));
    app.GoTo(Routes::NewContact);
    auto* page = app.WaitForPage<NewContactPage>();
    ASSERT_NE(page, nullptr);
    Settle();
    // Each button leaves its line on the page; the save without a name leaves the last.
    for (const char* button : {"NewKeyButton", "CopyKeyButton", "SaveButton"}) {
        SCOPED_TRACE(button);
        if (QString::fromLatin1(button) == QLatin1String("SaveButton")) {
            LineEntry(page, "NameEntry")->clear();
        }
        ClickButton(page, button);
        Settle();
        ASSERT_FALSE(Shown(page, "StatusLabel").isEmpty());
        ExpectFits(window, windowSize);
        QLabel* status = Label(page, "StatusLabel");
        EXPECT_EQ(status->width(), status->parentWidget()->contentsRect().width() - 40)
            << "the line takes the column's width";
    }
    SavePicture(QStringLiteral("new-contact-status"));

    app.GoTo(Routes::Absolute(Routes::Contacts));
    app.GoTo(Routes::ContactDetail + QStringLiteral("?name=Ada"));
    auto* detail = app.WaitForPage<ContactDetailPage>();
    ASSERT_NE(detail, nullptr);
    ClickButton(detail, "CopyKeyButton");
    Settle();
    ASSERT_FALSE(Shown(detail, "StatusLabel").isEmpty());
    ExpectFits(window, windowSize);
    QLabel* status = Label(detail, "StatusLabel");
    EXPECT_EQ(status->width(), status->parentWidget()->contentsRect().width() - 40);
    SavePicture(QStringLiteral("contact-detail-status"));
}

TEST_F(PageFitTest, APageHiddenWhileTheWindowNarrowsFitsItWhenShownAgain) {
    StartWithVault();
    SaveContact(QStringLiteral("Ada Lovelace"));
    window->resize(1600, 1000);
    Settle();
    app.GoTo(Routes::ContactDetail + QStringLiteral("?name=Ada%20Lovelace"));
    ASSERT_NE(app.WaitForPage<ContactDetailPage>(), nullptr);
    Settle();
    window->resize(windowSize);
    Settle();
    app.GoTo(Routes::Back);
    auto* list = app.WaitForPage<ContactListPage>();
    ASSERT_NE(list, nullptr);
    Settle();
    EXPECT_EQ(list->width(), windowSize.width());
    ExpectFits(window, windowSize);
    EXPECT_GT(Button(list, "AddContactButton")->width(), windowSize.width() / 2);
}

TEST_F(PageFitTest, ThePickersListOpensNoWiderThanThePicker) {
    StartWithVault();
    const QString name = MakeName(300, false);
    SaveContact(name);
    SaveContact(QStringLiteral("Ada"));
    QComboBox* picker = ShowPicker();
    ASSERT_NE(picker, nullptr);
    picker->showPopup();
    QWidget* popup = picker->view()->window();
    ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }));
    Settle();
    const QPoint pickerLeft = picker->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(popup->geometry().left(), pickerLeft.x());
    EXPECT_LE(popup->width(), picker->width());
    picker->hidePopup();
}

namespace {
// The rightmost column of the row in which something is drawn on the row's ground (its colour
// at the row's left edge, where nothing is drawn).
int InkRight(const QImage& image, const QRect& row) {
    const QRgb ground = image.pixel(row.left(), row.center().y());
    for (int x = std::min(row.right(), image.width() - 1); x > row.left(); --x) {
        for (int y = row.top(); y <= std::min(row.bottom(), image.height() - 1); ++y) {
            if (image.pixel(x, y) != ground) {
                return x;
            }
        }
    }
    return row.left();
}
} // namespace

// Every item of the picker's list ends inside the list, the current one with its check mark
// too: a name longer than the list is cut with an ellipsis, not at the list's edge.
TEST_F(PageFitTest, ThePickersListCutsEveryLongItemInsideTheList) {
    StartWithVault();
    const QStringList names = {MakeName(300, false), MakeName(60, true), QStringLiteral("Ada")};
    for (const QString& name : names) {
        SaveContact(name);
    }
    QComboBox* picker = ShowPicker();
    ASSERT_NE(picker, nullptr);
    for (const QString& current : names) {
        SCOPED_TRACE(current.left(20).toStdString());
        picker->setCurrentIndex(picker->findText(current));
        picker->showPopup();
        QAbstractItemView* list = picker->view();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->window()->isVisible(); }));
        Settle();
        const QImage image =
            list->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        for (int row = 0; row < picker->count(); ++row) {
            const QModelIndex index = picker->model()->index(row, 0);
            SCOPED_TRACE(index.data().toString().left(20).toStdString());
            // The row as far as the list shows it.
            QRect rect = list->visualRect(index);
            rect.setRight(std::min(rect.right(), image.width() - 1));
            const int inkRight = InkRight(image, rect);
            if (index.data().toString().size() >= 60) {
                EXPECT_LE(inkRight, rect.right() - 4) << "cut at the edge";
                // Cut near the edge, not shortened further.
                EXPECT_GE(inkRight, rect.right() - 40);
            } else {
                EXPECT_LT(inkRight, rect.center().x());
            }
        }
        SavePicture(QStringLiteral("picker-list-%1").arg(current.size()));
        picker->hidePopup();
        Settle();
    }
}

// The QR code is whole in the window and an independent reader takes the card from a picture
// of the window, in the narrowest window and in a maximised one, for short and long names.
// An ordinary card keeps its 280-pixel square; a dense one is drawn with whole pixels per
// module and no smaller.
TEST_F(PageFitTest, TheQrCodeIsWholeAndReadableInTheNarrowestAndAMaximisedWindow) {
    StartWithVault();
    const QSize narrowest = window->minimumSize();
    EXPECT_LE(narrowest.width(), windowSize.width());
    for (const bool maximised : {false, true}) {
        if (maximised) {
            window->showMaximized();
        } else {
            window->resize(narrowest);
        }
        Settle();
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return maximised ? window->width() > windowSize.width() : window->size() == narrowest;
        }));
        for (const int length : {1, 300, 1000}) {
            const QString name = MakeName(length, false);
            SCOPED_TRACE(
                QStringLiteral("%1, %2 characters")
                    .arg(maximised ? QStringLiteral("maximised") : QStringLiteral("narrowest"))
                    .arg(length)
                    .toStdString());
            app.GoTo(Routes::Absolute(Routes::Contacts));
            app.GoTo(Routes::ContactQr + ContactQuery(name));
            auto* page = app.WaitForPage<ContactQrPage>();
            ASSERT_NE(page, nullptr);
            Settle();
            auto* frame = View<QWidget>(page, "QrFrame");
            auto* scroll = View<QScrollArea>(page, "ContentScroll");
            scroll->ensureWidgetVisible(frame, 0, 0);
            Settle();
            ExpectFits(window, window->size());
            const QRect shown = InWindow(frame);
            const QRect viewport = InWindow(scroll->viewport());
            EXPECT_TRUE(viewport.contains(shown)) << "the code is cut";

            const QImage picture = window->grab().toImage();
            EXPECT_EQ(QrTools::ReadWithZbar(picture), ContactCard::ToText({name, Key}).toUtf8());
            const QPixmap code = Label(page, "QrImage")->pixmap();
            if (length == 1) {
                EXPECT_EQ(code.size(), QSize(280, 280));
            } else {
                EXPECT_GE(Label(page, "QrImage")->width(), 280);
            }
            SavePicture(
                QStringLiteral("qr-%1-%2").arg(maximised ? "maximised" : "narrowest").arg(length));
        }
    }
}

// A dense code is drawn with the same whole number of pixels for every module: the picture
// the page shows is qrencode's drawing at that module size, its quiet zone given by the frame.
TEST_F(PageFitTest, ADenseQrCodeHasWholePixelsPerModuleAndGrowsWithTheWindow) {
    StartWithVault();
    const QString name = MakeName(300, false);
    const QByteArray text = ContactCard::ToText({name, Key}).toUtf8();
    int previous = 0;
    for (const int width : {420, 560, 900}) {
        SCOPED_TRACE(width);
        window->resize(width, windowSize.height());
        app.GoTo(Routes::Absolute(Routes::Contacts));
        app.GoTo(Routes::ContactQr + ContactQuery(name));
        auto* page = app.WaitForPage<ContactQrPage>();
        ASSERT_NE(page, nullptr);
        Settle();
        const QImage shown =
            Label(page, "QrImage")->pixmap().toImage().convertToFormat(QImage::Format_Grayscale8);
        // The modules of the code with its quiet zone, from qrencode at one pixel each.
        const int modules = QrTools::DrawWithQrencode(text, 1).width();
        ASSERT_GT(modules * ContactQrPage::ReadablePixelsPerModule, 280) << "not a dense code";
        int pixels = 0;
        for (int candidate = 1; candidate <= 10; ++candidate) {
            // qrencode's full quiet zone, less what the frame gives.
            const QImage reference = QrTools::DrawWithQrencode(text, candidate, 4);
            const int trim = (reference.width() - shown.width()) / 2;
            if (trim >= 0 && reference.width() == shown.width() + 2 * trim &&
                reference.copy(trim, trim, shown.width(), shown.height()) == shown) {
                pixels = candidate;
            }
        }
        ASSERT_GE(pixels, ContactQrPage::ReadablePixelsPerModule) << "not whole pixels per module";
        EXPECT_GE(pixels, previous) << "a wider window gives a smaller code";
        previous = pixels;
        ExpectFits(window, window->size());
    }
    EXPECT_GT(previous, ContactQrPage::ReadablePixelsPerModule) << "the code never grew";
}

namespace {
// The left edge of what is drawn inside the widget, in window coordinates: where its text
// starts.
int InkLeft(QWidget* window, QWidget* widget) {
    const QImage image = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect area = InWindow(widget);
    const QRgb ground = image.pixel(area.right() - 1, area.bottom() - 1);
    for (int x = area.left(); x <= area.right(); ++x) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            if (image.pixel(x, y) != ground) {
                return x;
            }
        }
    }
    return -1;
}
} // namespace

// The contact pages: a status line appearing below the buttons moves nothing, every caption
// starts at one edge, and the key starts at the top left of its frame as every input does.
TEST_F(PageFitTest, TheContactPagesKeepTheirLayoutWhenAStatusLineAppears) {
    StartWithVault();
    SaveContact(QStringLiteral("Ada"));
    app.GoTo(Routes::NewContact);
    auto* page = app.WaitForPage<NewContactPage>();
    ASSERT_NE(page, nullptr);
    Settle();
    const int captionLeft = InkLeft(window, Label(page, "NameCaptionLabel"));
    EXPECT_NEAR(InkLeft(window, Label(page, "NoteCaptionLabel")), captionLeft, 1);
    EXPECT_NEAR(InkLeft(window, Label(page, "KeyCaptionLabel")), captionLeft, 1);
    for (QWidget* current : {static_cast<QWidget*>(page), static_cast<QWidget*>(nullptr)}) {
        QWidget* shown = current;
        if (shown == nullptr) {
            app.GoTo(Routes::Absolute(Routes::Contacts));
            app.GoTo(Routes::ContactDetail + QStringLiteral("?name=Ada"));
            shown = app.WaitForPage<ContactDetailPage>();
            ASSERT_NE(shown, nullptr);
            Settle();
            EXPECT_NEAR(InkLeft(window, Label(shown, "KeyCaptionLabel")),
                        InkLeft(window, Label(shown, "DateLabel")), 1);
        }
        SCOPED_TRACE(shown->metaObject()->className());
        auto* editor = View<QWidget>(shown, "KeyEditor");
        auto* frame = View<QFrame>(shown, "KeyFrame");
        // The editor's height request, at the frame's padding from its top.
        EXPECT_EQ(editor->height(), 100);
        EXPECT_EQ(editor->y(), frame->contentsRect().top() + 12);
        EXPECT_EQ(frame->height(), 100 + 2 * 12 + 2);
        const auto before = Geometry(window);
        if (current != nullptr) {
            LineEntry(shown, "NameEntry")->clear();
            ClickButton(shown, "SaveButton");
            Settle();
            ASSERT_FALSE(Shown(shown, "StatusLabel").isEmpty());
            ExpectSameGeometry(before, Geometry(window));
            ClickButton(shown, "NewKeyButton");
        } else {
            ClickButton(shown, "CopyKeyButton");
        }
        Settle();
        ASSERT_FALSE(Shown(shown, "StatusLabel").isEmpty());
        ExpectSameGeometry(before, Geometry(window));
    }
}

// In a small window, the first status line of a page moves nothing above it. In the smallest
// window in which the page needs no scroll bar, it adds none that would narrow the page (and
// wrap the key again); in the smallest window, scrolled to show the clicked button, the page
// does not scroll the button away from under the pointer.
TEST_F(PageFitTest, InASmallWindowAFirstStatusLineMovesNothingAboveIt) {
    StartWithVault();
    SaveContact(QStringLiteral("Ada"));
    // Active, so that a click gives the button the keyboard as it does for a user.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    enum class Height { Smallest, Fitting };
    const struct {
        QString Address;
        const char* Button;
        const char* Status;
        Height Window;
    } cases[] = {
        {Routes::NewContact, "NewKeyButton", "StatusLabel", Height::Fitting},
        {Routes::ContactDetail + QStringLiteral("?name=Ada"), "CopyKeyButton", "StatusLabel",
         Height::Fitting},
        {Routes::About, "CheckUpdateButton", "UpdateStatusLabel", Height::Smallest},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Address.toStdString() +
                     (item.Window == Height::Smallest ? ", smallest" : ", fitting"));
        app.GoTo(Routes::Absolute(Routes::Contacts));
        app.GoTo(item.Address);
        Settle();
        // No smaller than its minimum, whatever is asked.
        window->resize(1, 1);
        Settle();
        ContentPage* page = app.Shell().CurrentPage();
        QPushButton* button = Button(page, item.Button);
        auto* scroll = View<QScrollArea>(page, "ContentScroll");
        if (item.Window == Height::Fitting) {
            const int content = scroll->widget()->heightForWidth(scroll->viewport()->width());
            window->resize(window->width(),
                           window->height() + content - scroll->viewport()->height());
            Settle();
            ASSERT_FALSE(scroll->verticalScrollBar()->isVisible()) << "the page does not fit";
        } else {
            // Scrolled down just far enough to show the button, more of the page below it.
            QScrollBar* bar = scroll->verticalScrollBar();
            bar->setValue(0);
            scroll->ensureWidgetVisible(button, 0, 10);
            Settle();
            ASSERT_LT(bar->value(), bar->maximum()) << "nothing of the page is below the view";
        }
        ASSERT_TRUE(InWindow(scroll->viewport()).contains(InWindow(button)));
        // Where each control down to the button starts and how wide it is; what holds the
        // status line grows with it.
        const auto above = [&] {
            QHash<QString, QRect> rects;
            const int bottom = InWindow(button).bottom();
            for (const auto& [name, rect] : Geometry(window).asKeyValueRange()) {
                if (rect.top() <= bottom) {
                    rects.insert(name, QRect(rect.topLeft(), QSize(rect.width(), 0)));
                }
            }
            return rects;
        };
        const QHash<QString, QRect> before = above();
        const bool scrollBar = scroll->verticalScrollBar()->isVisible();

        ClickButton(page, item.Button);
        ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }));
        Settle();
        ASSERT_FALSE(Shown(page, item.Status).isEmpty());
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), scrollBar);
        ExpectSameGeometry(before, above());
        SavePicture(QStringLiteral("small-%1-%2")
                        .arg(QLatin1String(item.Button))
                        .arg(item.Window == Height::Smallest ? "smallest" : "fitting"));
        window->resize(windowSize);
    }
}

// A status line that quotes a name stops after three lines, the whole text in its tooltip,
// and leaves the page's controls as wide as a short name does.
TEST_F(PageFitTest, AStatusLineQuotingALongNameStopsAfterThreeLines) {
    StartWithVault();
    QHash<QString, QRect> shortName;
    for (const QString& name :
         {QStringLiteral("Ada"), MakeName(1000, false), MakeName(1000, true)}) {
        SCOPED_TRACE(name.size());
        SaveContact(name);
        app.GoTo(Routes::Absolute(Routes::Message));
        auto* page = app.WaitForPage<MessagePage>();
        ASSERT_NE(page, nullptr);
        Settle();
        auto* picker = View<QComboBox>(page, "ContactPicker");
        picker->setCurrentIndex(picker->findText(name));
        Settle();
        auto* status = qobject_cast<WrappingLabel*>(Label(page, "StatusLabel"));
        ASSERT_NE(status, nullptr);
        ASSERT_EQ(status->text(), MessagePage::SelectedContactPrefix + name);
        EXPECT_LE(status->height(), 3 * status->fontMetrics().lineSpacing() + 4);
        ExpectFits(window, windowSize);
        QHash<QString, QRect> controls;
        for (const char* button : {"EncryptButton", "DecryptButton", "CopyButton"}) {
            controls.insert(QString::fromLatin1(button), InWindow(Button(page, button)));
        }
        if (name.size() == 3) {
            EXPECT_FALSE(status->IsElided());
            shortName = controls;
        } else {
            EXPECT_TRUE(status->IsElided());
            EXPECT_EQ(status->toolTip(), status->text());
            for (auto it = controls.cbegin(); it != controls.cend(); ++it) {
                EXPECT_EQ(it.value().width(), shortName.value(it.key()).width())
                    << it.key().toStdString();
            }
            SavePicture(
                QStringLiteral("message-status-%1").arg(name.contains(' ') ? "words" : "word"));
        }
        RunSync(vault->DeleteAsync(name));
    }
}

// Every button that shows a symbol instead of words says what it does in its tooltip and to
// a screen reader.
TEST_F(PageFitTest, EverySymbolOnlyButtonHasATooltipAndAnAccessibleName) {
    StartWithVault();
    SaveContact(QStringLiteral("Ada"));
    int symbolButtons = 0;
    for (const QString& address :
         {Routes::Absolute(Routes::Message), Routes::Absolute(Routes::Contacts),
          Routes::ContactDetail + QStringLiteral("?name=Ada"), Routes::NewContact,
          Routes::ContactQr + ContactQuery(QStringLiteral("Ada")), Routes::About}) {
        SCOPED_TRACE(address.toStdString());
        if (!address.startsWith(QLatin1String("//"))) {
            app.GoTo(Routes::Absolute(Routes::Contacts));
        }
        app.GoTo(address);
        Settle();
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            const QString text = button->text();
            const bool words = std::any_of(text.cbegin(), text.cend(),
                                           [](QChar c) { return c.isLetterOrNumber(); });
            if (!button->isVisibleTo(window) || words) {
                continue;
            }
            ++symbolButtons;
            SCOPED_TRACE(button->objectName().toStdString());
            EXPECT_FALSE(button->toolTip().isEmpty());
            EXPECT_FALSE(button->accessibleName().isEmpty());
        }
    }
    EXPECT_GE(symbolButtons, 2) << "the message page's contacts button and the back button";
}
