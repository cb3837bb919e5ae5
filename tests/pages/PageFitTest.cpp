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

// The contact pages: every caption starts at one edge, and the key starts at the top left of
// its frame as every input does.
TEST_F(PageFitTest, TheContactPagesLineUpTheirCaptionsAndTheKey) {
    StartWithVault();
    SaveContact(QStringLiteral("Ada"));
    for (const QString& address :
         {Routes::NewContact, Routes::ContactDetail + QStringLiteral("?name=Ada")}) {
        SCOPED_TRACE(address.toStdString());
        app.GoTo(Routes::Absolute(Routes::Contacts));
        app.GoTo(address);
        Settle();
        ContentPage* page = app.Shell().CurrentPage();
        ASSERT_NE(page, nullptr);
        const int captionLeft = InkLeft(window, Label(page, "KeyCaptionLabel"));
        if (address == Routes::NewContact) {
            EXPECT_NEAR(InkLeft(window, Label(page, "NameCaptionLabel")), captionLeft, 1);
            EXPECT_NEAR(InkLeft(window, Label(page, "NoteCaptionLabel")), captionLeft, 1);
        } else {
            EXPECT_NEAR(InkLeft(window, Label(page, "DateLabel")), captionLeft, 1);
        }
        auto* editor = View<QWidget>(page, "KeyEditor");
        auto* frame = View<QFrame>(page, "KeyFrame");
        // The editor's height request, at the frame's padding from its top.
        EXPECT_EQ(editor->height(), 100);
        EXPECT_EQ(editor->y(), frame->contentsRect().top() + 12);
        EXPECT_EQ(frame->height(), 100 + 2 * 12 + 2);
    }
}

namespace {
// Where the widget stands in what scrolls with it: the page's scrolled content, else the
// window.
QRect InContent(QWidget* widget) {
    for (QWidget* parent = widget->parentWidget(); parent != nullptr && !parent->isWindow();
         parent = parent->parentWidget()) {
        auto* scroll = qobject_cast<QScrollArea*>(parent);
        if (scroll != nullptr && scroll->widget() != nullptr &&
            scroll->widget()->isAncestorOf(widget)) {
            return QRect(widget->mapTo(scroll->widget(), QPoint(0, 0)), widget->size());
        }
    }
    return InWindow(widget);
}

// Where every shown, named widget of the window stands, the status line and the ring aside.
QHash<QString, QRect> Geometry(QWidget* window, QWidget* status) {
    QHash<QString, QRect> rects;
    for (QWidget* widget : window->findChildren<QWidget*>()) {
        if (widget->isVisibleTo(window) && !widget->objectName().isEmpty() && widget != status &&
            qobject_cast<QFocusFrame*>(widget) == nullptr) {
            rects.insert(widget->objectName(), InContent(widget));
        }
    }
    return rects;
}

enum class WindowHeight {
    Default,
    // The smallest in which the page needs no scroll bar.
    Fitting,
    // The smallest there is, scrolled down just far enough to show the clicked button.
    Smallest,
};
} // namespace

// A status line that appears, or replaces another, moves nothing above it, and a page that
// keeps a line for it moves nothing at all; only what holds the line may grow with it. It adds
// no scroll bar (that would narrow the page and wrap the key again) and takes none away, and
// the clicked button stays whole in sight.
TEST_F(PageFitTest, AStatusLineThatAppearsMovesNothing) {
    Start();
    // Active, so that a click gives the button the keyboard as it does for a user.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const auto open = [&](const QString& address) {
        if (!address.startsWith(QLatin1String("//"))) {
            app.GoTo(Routes::Absolute(Routes::Contacts));
        }
        app.GoTo(address);
        Settle();
        return app.Shell().CurrentPage();
    };
    const auto typeSecret = [](const char* secret) {
        return [secret](ContentPage* page) {
            TypeInto(LineEntry(page, "SecretEntry"), QString::fromLatin1(secret));
        };
    };
    const auto nothing = [](ContentPage*) {};
    const struct {
        const char* Page;
        WindowHeight Height;
        // Brings the application to the page's state and shows the page.
        std::function<ContentPage*()> Show;
        std::function<void(ContentPage*)> Steps;
        // Clicked in turn, each leaving a status line.
        QStringList Buttons;
        const char* Status;
        // The last line's text, where the case names it.
        QString Expected = QString();
    } cases[] = {
        {"PIN set-up",
         WindowHeight::Default,
         [&] { return static_cast<ContentPage*>(app.WaitForPage<SetupPinPage>()); },
         typeSecret("12"),
         {"SubmitButton"},
         "StatusLabel"},
        {"vault creation",
         WindowHeight::Default,
         [&] {
             RunSync(app.Service<PinService>()->SetPinAsync(QStringLiteral("2468")));
             return open(Routes::Absolute(Routes::CreateVault));
         },
         typeSecret("abc"),
         {"SubmitButton"},
         "StatusLabel",
         CreatePasswordPage::LengthMessage},
        {"vault unlock",
         WindowHeight::Default,
         [&] {
             RunSync(vault->CreateAsync(Password));
             vault->Lock();
             return open(Routes::Absolute(Routes::VaultUnlock));
         },
         typeSecret("not the password"),
         {"UnlockButton"},
         "StatusLabel"},
        {"PIN unlock",
         WindowHeight::Default,
         [&] { return open(Routes::Absolute(Routes::Unlock)); },
         typeSecret("0000"),
         {"UnlockButton"},
         "StatusLabel"},
        {"new contact",
         WindowHeight::Default,
         [&] {
             RunSync(vault->UnlockAsync(Password));
             SaveContact(QStringLiteral("Ada"));
             return open(Routes::NewContact);
         },
         [](ContentPage* page) { LineEntry(page, "NameEntry")->clear(); },
         {"SaveButton", "NewKeyButton"},
         "StatusLabel"},
        {"contact detail",
         WindowHeight::Default,
         [&] { return open(Routes::ContactDetail + QStringLiteral("?name=Ada")); },
         nothing,
         {"CopyKeyButton"},
         "StatusLabel"},
        {"new contact",
         WindowHeight::Fitting,
         [&] { return open(Routes::NewContact); },
         nothing,
         {"NewKeyButton"},
         "StatusLabel"},
        {"contact detail",
         WindowHeight::Fitting,
         [&] { return open(Routes::ContactDetail + QStringLiteral("?name=Ada")); },
         nothing,
         {"CopyKeyButton"},
         "StatusLabel"},
        {"about",
         WindowHeight::Smallest,
         [&] { return open(Routes::About); },
         nothing,
         {"CheckUpdateButton"},
         "UpdateStatusLabel"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(std::string(item.Page) + (item.Height == WindowHeight::Default ? ", default"
                                               : item.Height == WindowHeight::Fitting
                                                   ? ", fitting"
                                                   : ", smallest"));
        window->resize(windowSize);
        ContentPage* page = item.Show();
        ASSERT_NE(page, nullptr);
        Settle();
        auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("ContentScroll"));
        QPushButton* first = Button(page, item.Buttons.first());
        ASSERT_NE(first, nullptr);
        if (item.Height != WindowHeight::Default) {
            ASSERT_NE(scroll, nullptr);
            // No smaller than its minimum, whatever is asked.
            window->resize(1, 1);
            Settle();
        }
        if (item.Height == WindowHeight::Fitting) {
            const int content = scroll->widget()->heightForWidth(scroll->viewport()->width());
            window->resize(window->width(),
                           window->height() + content - scroll->viewport()->height());
            Settle();
            ASSERT_FALSE(scroll->verticalScrollBar()->isVisible()) << "the page does not fit";
        } else if (item.Height == WindowHeight::Smallest) {
            QScrollBar* bar = scroll->verticalScrollBar();
            bar->setValue(0);
            scroll->ensureWidgetVisible(first, 0, 10);
            Settle();
            ASSERT_LT(bar->value(), bar->maximum()) << "nothing of the page is below the view";
        }
        ASSERT_TRUE(
            InWindow(scroll != nullptr ? scroll->viewport() : window).contains(InWindow(first)));
        item.Steps(page);
        Settle();
        QLabel* status = Label(page, item.Status);
        ASSERT_NE(status, nullptr);
        // A line hidden without room kept for it pushes down what stands below it.
        const bool keepsRoom =
            status->isVisibleTo(page) || status->sizePolicy().retainSizeWhenHidden();
        const auto before = Geometry(window, status);
        EXPECT_FALSE(before.isEmpty());
        const bool scrollBar = scroll != nullptr && scroll->verticalScrollBar()->isVisible();
        for (const QString& name : item.Buttons) {
            SCOPED_TRACE(name.toStdString());
            QPushButton* button = Button(page, name);
            ASSERT_NE(button, nullptr);
            const QString earlier = Shown(page, item.Status);
            ClickButton(page, name);
            ASSERT_TRUE(QTest::qWaitFor([&] {
                const QString shown = Shown(page, item.Status);
                return button->isEnabled() && !shown.isEmpty() && shown != earlier;
            })) << Shown(page, item.Status).toStdString();
            Settle();
            EXPECT_EQ(scroll != nullptr && scroll->verticalScrollBar()->isVisible(), scrollBar);
            const QRect shown = InContent(status);
            for (const auto& [widget, rect] : Geometry(window, status).asKeyValueRange()) {
                const QRect was = before.value(widget);
                SCOPED_TRACE(widget.toStdString());
                EXPECT_EQ(rect.topLeft().x(), was.topLeft().x()) << "moved";
                EXPECT_EQ(rect.width(), was.width());
                if (keepsRoom || was.top() < shown.top()) {
                    EXPECT_EQ(rect.top(), was.top()) << "moved";
                }
                QWidget* holder =
                    page->objectName() == widget ? page : page->findChild<QWidget*>(widget);
                const bool holdsStatus = holder != nullptr && holder->isAncestorOf(status);
                if (keepsRoom || !holdsStatus) {
                    EXPECT_EQ(rect.height(), was.height());
                } else {
                    EXPECT_GE(rect.height(), was.height());
                }
            }
            EXPECT_TRUE(InWindow(scroll != nullptr ? scroll->viewport() : window)
                            .contains(InWindow(button)))
                << "the button left the view";
        }
        if (!item.Expected.isEmpty()) {
            EXPECT_EQ(Shown(page, item.Status), item.Expected);
        }
        SavePicture(QStringLiteral("status-%1-%2")
                        .arg(QString::fromLatin1(item.Page).replace(' ', '-'))
                        .arg(static_cast<int>(item.Height)));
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
