#include "PageSteps.h"
#include "QrTools.h"
#include "ReplaceSteps.h"

#include "model/ContactCard.h"
#include "pages/ContactListPage/ContactListPage.h"
#include "pages/ContactQrPage/ContactQrPage.h"
#include "pages/ScanContactPage/ScanContactPage.h"
#include "pages/SharedTexts.h"
#include "services/VaultService.h"
#include "toolkit/CameraBarcodeReaderView.h"

#include <QCameraDevice>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFrame>
#include <QMediaDevices>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>
#include <QTransform>
#include <QUrl>
#include <gtest/gtest.h>

using namespace PageSteps;

namespace {

// The status lines' colours for a failure and a success.
const QColor ErrorColour(QStringLiteral("#FF6B6B"));
const QColor SuccessColour(QStringLiteral("#00C853"));

const QString Password = QStringLiteral("Sesame 7");
// A name that needs escaping in a query, with letters beyond ASCII, and a Base64 key.
const QString TrickyName = QStringLiteral("Zo\u00eb & J\u00f6rg + \u0141ukasz");
const QString TrickyKey = QStringLiteral("q+/Rz0m8X2b7+k1W/9aTf3cV0e/nH8sLr2pQ+y4uAjE=");

QString Query(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A card text built by hand: prefix, then Base64 of the magic and the JSON of name and key.
QByteArray HandMadeCardText(const QByteArray& nameJson, const QByteArray& keyJson) {
    const QByteArray json = "{\"Name\":\"" + nameJson + "\",\"Key\":\"" + keyJson + "\"}";
    return "TOVRANI:CARD:" + (QByteArray("\x54\x56\x43\x01", 4) + json).toBase64();
}

// The application started with an open, empty vault and the camera permission granted.
class ContactQrPagesTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.Start();
        vault = app.Service<VaultService>();
        RunSync(vault->CreateAsync(Password));
        app.GoTo("//contacts");
    }

    ContactQrPage* OpenQrPage(const QString& query) {
        app.GoTo(QStringLiteral("contact-qr") + query);
        return WaitForPage<ContactQrPage>(app);
    }
    ContactQrPage* OpenQrPage(const QString& name, const QString& key) {
        return OpenQrPage(QStringLiteral("?name=") + Query(name) + QStringLiteral("&key=") +
                          Query(key));
    }

    ScanContactPage* OpenScanPage() {
        app.GoTo("scan-contact");
        auto* page = WaitForPage<ScanContactPage>(app);
        if (page != nullptr) {
            // The permission is asked for on appearing; let that finish.
            QCoreApplication::processEvents();
        }
        return page;
    }

    static CameraBarcodeReaderView* Camera(QWidget* page) {
        return View<CameraBarcodeReaderView>(page, "CameraView");
    }

    // Holds a picture in front of the camera and waits until the page has dealt with it.
    // False when the camera view dropped it.
    static bool ShowToCamera(QWidget* page, const QImage& picture) {
        CameraBarcodeReaderView* camera = Camera(page);
        const qint64 before = camera->HandledFrameCount();
        if (!camera->SubmitFrame(picture))
            return false;
        EXPECT_TRUE(QTest::qWaitFor([&] { return camera->HandledFrameCount() > before; }, 10000));
        // What the detection handler posted runs now.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        return true;
    }

    static QImage CardCode(const ContactCard& card) {
        return QrTools::DrawWithQrencode(ContactCard::ToText(card).toUtf8(), 6);
    }

    static bool PanelShown(QWidget* page) {
        auto* panel = View<QFrame>(page, "ResultPanel");
        return panel != nullptr && panel->isVisibleTo(page);
    }

    AppHarness app;
    std::shared_ptr<VaultService> vault;
};

TEST_F(ContactQrPagesTest, TheQrPageShowsTheCardAsAQrCodeThatAnIndependentReaderReads) {
    ContactQrPage* page = OpenQrPage(TrickyName, TrickyKey);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(app.Shell().CurrentLocation(), "//contacts/contact-qr");
    EXPECT_EQ(Shown(page, "NameLabel"), SharedTexts::CardNamePrefix + TrickyName);
    EXPECT_EQ(Shown(page, "StatusLabel"), QString());

    QLabel* image = Label(page, "QrImage");
    ASSERT_NE(image, nullptr);
    const QPixmap pixmap = image->pixmap();
    ASSERT_FALSE(pixmap.isNull());
    // Fitted into the 280 by 280 square, keeping its proportions (a QR code is square).
    EXPECT_EQ(pixmap.size(), QSize(280, 280));
    const QByteArray expected = ContactCard::ToText({TrickyName, TrickyKey}).toUtf8();
    EXPECT_EQ(QrTools::ReadWithZbar(image->grab().toImage()), expected);
}

// The image is drawn at 10 pixels per module and only then fitted into the square: the
// shown pixels are those of qrencode's 10-pixel drawing scaled the same way, and a drawing of
// another module size scales to other pixels.
TEST_F(ContactQrPagesTest, TheQrPageDrawsTenPixelsPerModuleBeforeFittingTheSquare) {
    ContactQrPage* page = OpenQrPage(TrickyName, TrickyKey);
    ASSERT_NE(page, nullptr);
    const QImage shown =
        Label(page, "QrImage")->pixmap().toImage().convertToFormat(QImage::Format_Grayscale8);
    const QByteArray text = ContactCard::ToText({TrickyName, TrickyKey}).toUtf8();
    const auto fitted = [&](int pixelsPerModule) {
        return QrTools::DrawWithQrencode(text, pixelsPerModule)
            .scaled(280, 280, Qt::KeepAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    };
    EXPECT_EQ(shown, fitted(10));
    for (const int other : {1, 9, 11}) {
        SCOPED_TRACE(other);
        EXPECT_NE(shown, fitted(other));
    }
}

// A value holding what looks like an escape is decoded once only: %41 stays %41.
TEST_F(ContactQrPagesTest, TheQrPageDecodesTheQueryValuesOnlyOnce) {
    const QString name = QStringLiteral("100%41 & 5%");
    const QString key = QStringLiteral("a2V5%2B");
    ContactQrPage* page = OpenQrPage(name, key);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Shown(page, "NameLabel"), SharedTexts::CardNamePrefix + name);
    const QByteArray read = QrTools::ReadWithZbar(Label(page, "QrImage")->pixmap().toImage());
    EXPECT_EQ(read, ContactCard::ToText({name, key}).toUtf8());
}

TEST_F(ContactQrPagesTest, TheQrPageTakesTheQueryValuesAsTheyAreWithoutTrimming) {
    ContactQrPage* page = OpenQrPage(QStringLiteral("  Ann  "), QStringLiteral(" k "));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Shown(page, "NameLabel"), SharedTexts::CardNamePrefix + "  Ann  ");
    const QByteArray read = QrTools::ReadWithZbar(Label(page, "QrImage")->pixmap().toImage());
    const auto card = ContactCard::TryParse(QString::fromUtf8(read));
    ASSERT_TRUE(card.has_value());
    EXPECT_EQ(card->Name, "  Ann  ");
    EXPECT_EQ(card->Key, " k ");
}

TEST_F(ContactQrPagesTest, TheQrPageNamesAMissingCardAndATextTooLongForAQrCode) {
    const QString tooLong(3000, QLatin1Char('k'));
    const struct {
        const char* Case;
        QString Query;
        QString Status;
        QString Name;
    } cases[] = {
        {"no query", "", ContactQrPage::MissingCardText, ""},
        {"empty name", "?name=&key=abc", ContactQrPage::MissingCardText, ""},
        {"empty key", "?name=Ann&key=", ContactQrPage::MissingCardText, ""},
        {"too long", "?name=Ann&key=" + tooLong,
         ContactQrPage::ErrorPrefix + "The text is too long for a QR code.",
         SharedTexts::CardNamePrefix + "Ann"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        ContactQrPage* page = OpenQrPage(item.Query);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Shown(page, "StatusLabel"), item.Status);
        EXPECT_EQ(TextColour(Label(page, "StatusLabel")), QColor("#CC3333"));
        EXPECT_EQ(Shown(page, "NameLabel"), item.Name);
        EXPECT_TRUE(Label(page, "QrImage")->pixmap().isNull());
        // Only the message: no empty white frame, no hint to scan what is not there.
        EXPECT_FALSE(View<QFrame>(page, "QrFrame")->isVisibleTo(page));
        EXPECT_EQ(Shown(page, "HintLabel"), "");
        app.GoTo("..");
    }
}

TEST_F(ContactQrPagesTest, TheQrPageBackButtonReturnsToThePageThatOpenedIt) {
    ContactQrPage* page = OpenQrPage("Ann", "abc");
    ASSERT_NE(page, nullptr);
    ClickButton(page, "BackButton");
    EXPECT_TRUE(app.WaitForLocation("//contacts"));
}

// A card shown by the QR page, grabbed from the screen and held in front of the scan
// page's camera, is saved with exactly its key.
TEST_F(ContactQrPagesTest, ACardShownByTheQrPageIsScannedAndSavedWithItsKey) {
    ContactQrPage* qrPage = OpenQrPage(TrickyName, TrickyKey);
    ASSERT_NE(qrPage, nullptr);
    const QImage shown = View<QFrame>(qrPage, "QrFrame")->grab().toImage();
    app.GoTo("..");

    ScanContactPage* page = OpenScanPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(app.Shell().CurrentLocation(), "//contacts/scan-contact");
    EXPECT_EQ(Shown(page, "StatusLabel"), ScanContactPage::ScanHintText);
    EXPECT_FALSE(PanelShown(page));
    if (QMediaDevices::defaultVideoInput().isNull()) {
        EXPECT_EQ(Camera(page)->MessageText(), CameraBarcodeReaderView::NoCameraText);
        // In the muted colour of a plain status line.
        EXPECT_EQ(TextColour(Label(Camera(page), "CameraMessageLabel")), QColor("#7A9A7A"));
    }

    ASSERT_TRUE(ShowToCamera(page, shown));
    ASSERT_TRUE(PanelShown(page));
    EXPECT_EQ(Shown(page, "CardNameLabel"), SharedTexts::ReceivedCardNamePrefix + TrickyName);
    EXPECT_EQ(LineEntry(page, "NameEntry")->text(), TrickyName);
    EXPECT_EQ(Shown(page, "StatusLabel"), ScanContactPage::CardReadText);
    EXPECT_EQ(TextColour(Label(page, "StatusLabel")), SuccessColour);
    EXPECT_FALSE(Camera(page)->IsDetecting());

    const UtcDateTime before = UtcDateTime::Now();
    ClickButton(page, "SaveButton");
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    const UtcDateTime after = UtcDateTime::Now();
    // The list shows the saved contact at once.
    ContactListPage* list = WaitForPage<ContactListPage>(app);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return ListTexts(list, "ContactsView") == QStringList{TrickyName};
    })) << ListTexts(list, "ContactsView").join(", ").toStdString();
    ASSERT_EQ(vault->GetAll().size(), 1);
    const auto saved = vault->Get(TrickyName);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Name, TrickyName);
    EXPECT_EQ(saved->Key, TrickyKey);
    EXPECT_GE(saved->CreatedAt, before);
    EXPECT_LE(saved->CreatedAt, after);
    ASSERT_TRUE(saved->Note.has_value());
    // The note prefix and the local time in the fixed format.
    const QRegularExpression note("^" + QRegularExpression::escape(ScanContactPage::NotePrefix) +
                                  "\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}$");
    EXPECT_TRUE(note.match(*saved->Note).hasMatch()) << saved->Note->toStdString();
    const QString beforeText = before.ToLocalText(SharedTexts::DateFormat);
    const QString afterText = after.ToLocalText(SharedTexts::DateFormat);
    EXPECT_TRUE(*saved->Note == ScanContactPage::NotePrefix + beforeText ||
                *saved->Note == ScanContactPage::NotePrefix + afterText);
}

// Codes drawn by the qrencode command line, held up straight, turned and out of focus.
TEST_F(ContactQrPagesTest, AHandMadeCardDrawnByQrencodeIsReadStraightTurnedAndBlurred) {
    const QByteArray text = HandMadeCardText("Bob \\u00e9", "a2V5LW9mLWJvYg==");
    const QImage straight = QrTools::DrawWithQrencode(text, 6);
    QImage turned = straight.convertToFormat(QImage::Format_RGB32)
                        .transformed(QTransform().rotate(25), Qt::SmoothTransformation);
    {
        // Corners uncovered by the turn are the white of the card, not black.
        QImage ground(turned.size(), QImage::Format_RGB32);
        ground.fill(Qt::white);
        QPainter painter(&ground);
        painter.drawImage(0, 0, turned);
        turned = ground;
    }
    const QImage blurred =
        straight
            .scaled(straight.width() * 2 / 5, straight.height() * 2 / 5, Qt::IgnoreAspectRatio,
                    Qt::SmoothTransformation)
            .scaled(straight.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const struct {
        const char* Case;
        QImage Picture;
    } cases[] = {{"straight", straight}, {"turned", turned}, {"blurred", blurred}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        ScanContactPage* page = OpenScanPage();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ShowToCamera(page, item.Picture));
        ASSERT_TRUE(PanelShown(page));
        EXPECT_EQ(LineEntry(page, "NameEntry")->text(), QStringLiteral("Bob \u00e9"));
        app.GoTo("..");
    }
}

// Another code leaves the hint and scanning goes on; once a card is read, a second card
// never replaces it, not even after a failed save or a new appearance of the page.
TEST_F(ContactQrPagesTest, OnlyTheFirstCardIsAcceptedAndOtherCodesAreIgnored) {
    ScanContactPage* page = OpenScanPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(ShowToCamera(page, QrTools::DrawWithQrencode("https://example.org/", 6)));
    ASSERT_TRUE(ShowToCamera(page, QrTools::DrawWithQrencode("TOVRANI:CARD:bm9wZQ==", 6)));
    // A card text behind a U+FEFF does not begin with the prefix.
    ASSERT_TRUE(
        ShowToCamera(page, QrTools::DrawWithQrencode(
                               "\xEF\xBB\xBF" + ContactCard::ToText({"Bom", "a2V5"}).toUtf8(), 6)));
    EXPECT_FALSE(PanelShown(page));
    EXPECT_EQ(Shown(page, "StatusLabel"), ScanContactPage::ScanHintText);
    EXPECT_TRUE(Camera(page)->IsDetecting());

    // A key of blanks passes the card codec, but the vault refuses it.
    ASSERT_TRUE(ShowToCamera(page, CardCode({"First", "   "})));
    ASSERT_TRUE(PanelShown(page));
    ClickButton(page, "SaveButton");
    QLabel* status = Label(page, "StatusLabel");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return status->text().startsWith(SharedTexts::FailurePrefix); }, 5000));
    EXPECT_EQ(TextColour(status), ErrorColour);
    EXPECT_TRUE(vault->GetAll().isEmpty());
    EXPECT_EQ(app.Shell().CurrentLocation(), "//contacts/scan-contact");

    // Detection is off now: the camera drops the second card.
    EXPECT_FALSE(ShowToCamera(page, CardCode({"Second", "k2"})));
    // Shown again (after a page above it), the page detects again but keeps its first card.
    app.GoTo("contact-qr?name=x&key=y");
    EXPECT_FALSE(Camera(page)->IsDetecting());
    app.GoTo("..");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Camera(page)->IsDetecting(); }, 5000));
    ASSERT_TRUE(ShowToCamera(page, CardCode({"Second", "k2"})));
    EXPECT_EQ(Shown(page, "CardNameLabel"), SharedTexts::ReceivedCardNamePrefix + "First");
    EXPECT_EQ(LineEntry(page, "NameEntry")->text(), "First");
}

// The scan page reads QR codes only, turned or not, searching hard, one code a frame, in
// UTF-8, and never light codes on a dark ground.
TEST_F(ContactQrPagesTest, TheScanPageReadsDarkQrCodesOnlyWithItsOwnReaderOptions) {
    ScanContactPage* page = OpenScanPage();
    ASSERT_NE(page, nullptr);
    const BarcodeReaderOptions options = Camera(page)->Options();
    EXPECT_EQ(options.Formats, BarcodeFormat::QrCode);
    EXPECT_TRUE(options.AutoRotate);
    EXPECT_TRUE(options.TryHarder);
    EXPECT_FALSE(options.TryInverted);
    EXPECT_FALSE(options.Multiple);
    EXPECT_FALSE(options.UseCode39ExtendedMode);
    EXPECT_EQ(options.CharacterSet, QStringLiteral("UTF-8"));

    QImage inverted = CardCode({"Ivy", "a2V5"});
    inverted.invertPixels();
    {
        // The same frame is a readable code for a reader that looks for inverted ones.
        CameraBarcodeReaderView reader;
        BarcodeReaderOptions invertedToo = options;
        invertedToo.TryInverted = true;
        reader.SetOptions(invertedToo);
        QStringList texts;
        QObject::connect(&reader, &CameraBarcodeReaderView::BarcodesDetected, &reader,
                         [&texts](const BarcodeDetectionEventArgs& args) {
                             for (const BarcodeResult& result : args.Results)
                                 texts.append(result.Value);
                         });
        ASSERT_TRUE(reader.SubmitFrame(inverted));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reader.HandledFrameCount() == 1; }, 10000));
        QCoreApplication::processEvents();
        EXPECT_EQ(texts, QStringList{ContactCard::ToText({"Ivy", "a2V5"})});
    }

    ASSERT_TRUE(ShowToCamera(page, inverted));
    EXPECT_FALSE(PanelShown(page));
    EXPECT_EQ(Shown(page, "StatusLabel"), ScanContactPage::ScanHintText);
    EXPECT_TRUE(Camera(page)->IsDetecting());
    ASSERT_TRUE(ShowToCamera(page, CardCode({"Ivy", "a2V5"})));
    EXPECT_TRUE(PanelShown(page));
}

// A scan page left or destroyed while a card is being decoded, or while the found card waits
// to be shown, runs nothing afterwards: nothing is stored and nowhere is gone to.
TEST_F(ContactQrPagesTest, NothingRunsOnAScanPageThatIsLeftOrDestroyedDuringAScan) {
    // Large and turned, so that the thorough search takes a while.
    const QImage slow = CardCode({"Gus", "a2V5"})
                            .scaled(2400, 2400)
                            .convertToFormat(QImage::Format_RGB32)
                            .transformed(QTransform().rotate(33));
    enum class Moment { Decoding, ResultQueued };
    enum class Way { CancelButton, ShellBackButton, Destroyed };
    const struct {
        const char* Case;
        Moment When;
        Way How;
    } cases[] = {
        {"decoding, cancel", Moment::Decoding, Way::CancelButton},
        {"decoding, top-bar back", Moment::Decoding, Way::ShellBackButton},
        {"decoding, destroyed", Moment::Decoding, Way::Destroyed},
        {"result queued, cancel", Moment::ResultQueued, Way::CancelButton},
        {"result queued, destroyed", Moment::ResultQueued, Way::Destroyed},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        ScanContactPage* opened = OpenScanPage();
        ASSERT_NE(opened, nullptr);
        QPointer<ScanContactPage> page(opened);
        CameraBarcodeReaderView* camera = Camera(page);
        const qint64 before = camera->HandledFrameCount();
        ASSERT_TRUE(
            camera->SubmitFrame(item.When == Moment::Decoding ? slow : CardCode({"Gus", "a2V5"})));
        if (item.When == Moment::ResultQueued) {
            // Without running the event loop, so the found card's post stays queued.
            const QDeadlineTimer deadline(10000);
            while (camera->HandledFrameCount() == before && !deadline.hasExpired())
                QThread::msleep(5);
            ASSERT_GT(camera->HandledFrameCount(), before);
        }
        switch (item.How) {
        case Way::CancelButton:
            ClickButton(page, "CancelButton");
            break;
        case Way::ShellBackButton:
            ClickView(app.Shell().findChild<QPushButton*>("ShellBackButton"));
            break;
        case Way::Destroyed: {
            // Popped, then deleted before any other queued work runs.
            auto popping = app.Shell().GoToAsync("..");
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(page.isNull());
            break;
        }
        }
        // The page's decoder has stopped with it; whatever it left behind is queued here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return page.isNull(); }, 5000));
        Settle();
        EXPECT_EQ(app.Shell().CurrentLocation(), "//contacts");
        EXPECT_TRUE(vault->GetAll().isEmpty());
        EXPECT_TRUE(app.Fakes().Alerts->Shown.isEmpty());
    }
}

TEST_F(ContactQrPagesTest, SavingTrimsTheNameAndReplacesAContactOfTheSameNameIgnoringCase) {
    auto old = std::make_shared<Contact>();
    old->Name = "anna";
    old->Key = "old key";
    old->Note = "old note";
    RunSync(vault->AddOrUpdateAsync(old));

    ScanContactPage* page = OpenScanPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(ShowToCamera(page, CardCode({"Anna B", "bmV3IGtleQ=="})));
    TypeInto(LineEntry(page, "NameEntry"), "  ANNA  ");
    app.Fakes().Alerts->QueueAnswer(true);
    ClickButton(page, "SaveButton");
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    const QList<std::shared_ptr<Contact>> all = vault->GetAll();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first()->Name, "ANNA");
    EXPECT_EQ(all.first()->Key, "bmV3IGtleQ==");
    EXPECT_TRUE(all.first()->Note->startsWith(ScanContactPage::NotePrefix));
}

// The same card scanned again loses nothing: it is saved without a question.
TEST_F(ContactQrPagesTest, SavingTheStoredKeyAgainAsksNothing) {
    auto stored = std::make_shared<Contact>();
    stored->Name = "Anna";
    stored->Key = "c3RvcmVkIGtleQ==";
    stored->Note = "old note";
    RunSync(vault->AddOrUpdateAsync(stored));
    ScanContactPage* page = OpenScanPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(ShowToCamera(page, CardCode({"Anna", "c3RvcmVkIGtleQ=="})));
    ClickButton(page, "SaveButton");
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    EXPECT_TRUE(app.Fakes().Alerts->Shown.isEmpty());
    ASSERT_EQ(vault->GetAll().size(), 1);
    EXPECT_EQ(vault->Get("Anna")->Key, "c3RvcmVkIGtleQ==");
    EXPECT_TRUE(vault->Get("Anna")->Note->startsWith(ScanContactPage::NotePrefix));
}

// Saving a scanned card over a stored contact asks first: accepting replaces it; keeping leaves
// the vault file byte for byte and the page with its card as it was.
TEST_F(ContactQrPagesTest, SavingOverAStoredContactAsksAndOnlyAcceptingReplacesIt) {
    auto& alerts = *app.Fakes().Alerts;
    for (const bool accept : {false, true}) {
        SCOPED_TRACE(accept ? "replace" : "keep");
        auto stored = std::make_shared<Contact>();
        stored->Name = "Anna";
        stored->Key = "c3RvcmVkIGtleQ==";
        RunSync(vault->AddOrUpdateAsync(stored));
        const QByteArray fileBefore = ReplaceSteps::VaultFileBytes();
        ScanContactPage* page = OpenScanPage();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(ShowToCamera(page, CardCode({"anna", "bmV3IGtleQ=="})));
        const QString statusBefore = Shown(page, "StatusLabel");
        ClickButton(page, "SaveButton");
        ReplaceSteps::ExpectQuestion(alerts, "Anna");
        ASSERT_TRUE(alerts.Answer(accept));
        if (accept) {
            ASSERT_TRUE(app.WaitForLocation("//contacts"));
            EXPECT_EQ(vault->Get("ANNA")->Name, "anna");
            EXPECT_EQ(vault->Get("ANNA")->Key, "bmV3IGtleQ==");
            continue;
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(app.Shell().CurrentPage(), page);
        EXPECT_EQ(ReplaceSteps::VaultFileBytes(), fileBefore);
        EXPECT_EQ(vault->Get("ANNA")->Name, "Anna");
        EXPECT_EQ(vault->Get("ANNA")->Key.toUtf8(), QByteArray("c3RvcmVkIGtleQ=="));
        EXPECT_TRUE(PanelShown(page));
        EXPECT_EQ(LineEntry(page, "NameEntry")->text(), "anna");
        EXPECT_EQ(Shown(page, "StatusLabel"), statusBefore);
        app.GoTo("//contacts");
        ASSERT_TRUE(app.WaitForLocation("//contacts"));
    }
}

TEST_F(ContactQrPagesTest, ABlankNameOrALockedVaultStoresNothingAndKeepsTheCard) {
    ScanContactPage* page = OpenScanPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(ShowToCamera(page, CardCode({"Carl", "a2V5"})));
    QLabel* status = Label(page, "StatusLabel");

    for (const QString& blank : {QString(), QStringLiteral("   ")}) {
        TypeInto(LineEntry(page, "NameEntry"), blank);
        ClickButton(page, "SaveButton");
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return status->text() == SharedTexts::NameMissingText; }, 5000));
        EXPECT_EQ(TextColour(status), ErrorColour);
        EXPECT_TRUE(vault->GetAll().isEmpty());
    }

    TypeInto(LineEntry(page, "NameEntry"), "Carl");
    vault->Lock();
    ClickButton(page, "SaveButton");
    auto& alerts = *app.Fakes().Alerts;
    ASSERT_TRUE(QTest::qWaitFor([&] { return alerts.OpenCount() == 1; }, 5000));
    EXPECT_EQ(alerts.Shown.last().Title, SharedTexts::VaultLockedText);
    EXPECT_EQ(alerts.Shown.last().Message, ScanContactPage::LockedMessage);
    EXPECT_EQ(alerts.Shown.last().Cancel, SharedTexts::LockedAlertButtonText);
    ASSERT_TRUE(alerts.Answer(false));
    QCoreApplication::processEvents();
    EXPECT_EQ(app.Shell().CurrentLocation(), "//contacts/scan-contact");
    EXPECT_TRUE(PanelShown(page));
    EXPECT_EQ(LineEntry(page, "NameEntry")->text(), "Carl");
    ASSERT_TRUE(RunSync(vault->UnlockAsync(Password)));
    EXPECT_TRUE(vault->GetAll().isEmpty());
}

TEST_F(ContactQrPagesTest, CancelLeavesWithoutStoring) {
    ScanContactPage* page = OpenScanPage();
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(ShowToCamera(page, CardCode({"Dora", "a2V5"})));
    ClickButton(page, "CancelButton");
    ASSERT_TRUE(app.WaitForLocation("//contacts"));
    EXPECT_TRUE(vault->GetAll().isEmpty());
}

// Only granted counts; a refusal, by the check and then by the request, shows the refused
// text in the error colour and nothing is read.
TEST_F(ContactQrPagesTest, ARefusedCameraShowsTheRefusedTextAndReadsNothing) {
    auto& permission = *app.Fakes().CameraPermissionFake;
    const struct {
        const char* Case;
        PermissionStatus Check;
        PermissionStatus Request;
        bool Reads;
    } cases[] = {
        {"granted", PermissionStatus::Granted, PermissionStatus::Denied, true},
        {"granted when asked", PermissionStatus::Unknown, PermissionStatus::Granted, true},
        {"denied", PermissionStatus::Denied, PermissionStatus::Denied, false},
        {"disabled", PermissionStatus::Unknown, PermissionStatus::Disabled, false},
        {"restricted", PermissionStatus::Restricted, PermissionStatus::Restricted, false},
        {"limited", PermissionStatus::Limited, PermissionStatus::Limited, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Case);
        permission.Status = item.Check;
        permission.RequestAnswer = item.Request;
        ScanContactPage* page = OpenScanPage();
        ASSERT_NE(page, nullptr);
        QLabel* status = Label(page, "StatusLabel");
        if (item.Reads) {
            EXPECT_EQ(status->text(), ScanContactPage::ScanHintText);
            EXPECT_TRUE(Camera(page)->IsDetecting());
            EXPECT_TRUE(ShowToCamera(page, CardCode({"Eve", "a2V5"})));
            EXPECT_TRUE(PanelShown(page));
        } else {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return status->text() == ScanContactPage::CameraRefusedText; }, 5000));
            EXPECT_TRUE(status->isVisibleTo(page));
            EXPECT_EQ(TextColour(status), ErrorColour);
            EXPECT_FALSE(Camera(page)->IsDetecting());
            EXPECT_FALSE(ShowToCamera(page, CardCode({"Eve", "a2V5"})));
            EXPECT_FALSE(PanelShown(page));
        }
        app.GoTo("..");
    }
}

// A permission check that fails is shown after the failure prefix, and nothing is read.
TEST_F(ContactQrPagesTest, AFailedPermissionCheckIsShownAndReadsNothing) {
    auto& permission = *app.Fakes().CameraPermissionFake;
    permission.CheckFails = true;
    ScanContactPage* page = OpenScanPage();
    ASSERT_NE(page, nullptr);
    QLabel* status = Label(page, "StatusLabel");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return status->text() == SharedTexts::FailurePrefix + "The camera service stopped.";
        },
        5000));
    EXPECT_EQ(TextColour(status), ErrorColour);
    EXPECT_EQ(permission.Requests, 0);
    EXPECT_FALSE(Camera(page)->IsDetecting());
    EXPECT_FALSE(ShowToCamera(page, CardCode({"Eve", "a2V5"})));
    permission.CheckFails = false;
}

} // namespace
