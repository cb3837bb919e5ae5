#include "AppHarness.h"
#include "Contrast.h"
#include "PageSteps.h"
#include "RealAlerts.h"

#include "app/DataFolderClaim.h"
#include "device/AppDataDirectory.h"
#include "device/RunningCopy.h"

#include "pages/Routes.h"
#include "services/PinService.h"
#include "services/VaultService.h"

#include "toolkit/AlertPresenter.h"
#include "toolkit/ContentPage.h"
#include "toolkit/Window.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLockFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>

using namespace PageSteps;

namespace {
const QString Title = QStringLiteral("Delete contact");
const QString Message = QStringLiteral("Delete Ada & Bob? The key is gone for good.");
const QString AcceptText = QStringLiteral("Delete");
const QString CancelText = QStringLiteral("Cancel");

// Asks the way a page handler does: started, not awaited by the test.
QCoro::Task<> AskAsync(QPointer<ContentPage> page, AlertKind kind, std::optional<bool>* answer) {
    if (kind == AlertKind::Destructive) {
        *answer =
            co_await page->DisplayDestructiveAlertAsync(Title, Message, AcceptText, CancelText);
    } else {
        *answer = co_await page->DisplayAlertAsync(Title, Message, AcceptText, CancelText);
    }
}

QMessageBox* WaitForBox() {
    return RealAlerts::WaitForBox();
}

QPushButton* ButtonOf(QMessageBox* box, const QString& text) {
    return RealAlerts::ButtonOf(box, text);
}

std::string Hex(const QColor& colour) {
    return colour.name().toStdString();
}

// A point at mid height near the left edge: inside the rounded outline, clear of the text.
QColor ButtonGround(const QImage& image) {
    return image.pixelColor(5, image.height() / 2);
}

// Saves what the user sees of the box for a person to look at.
void Save(const QImage& image, const QString& name) {
    QDir folder(QStringLiteral(TOVRANI_BINARY_DIR));
    ASSERT_TRUE(folder.mkpath(QStringLiteral("screenshots/alerts")));
    EXPECT_TRUE(image.save(folder.filePath(QStringLiteral("screenshots/alerts/") + name)));
}

// The title's and the message's text, and each button's text, read against their ground
// at 4.5:1 or better.
void ExpectReadable(QMessageBox* box, const QString& picture) {
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Save(image, picture);
    auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    const QRect area(label->mapTo(box, QPoint(0, 0)), label->size());
    const QColor ground = Contrast::Dominant(image, area);
    const QList<QRect> lines = Contrast::InkBands(image, area, ground);
    // The title, then (after an empty line) the message.
    ASSERT_GE(lines.size(), 2) << "no title and message drawn";
    EXPECT_GE(Contrast::Strongest(image, lines.first(), ground), 4.5) << "title on " << Hex(ground);
    EXPECT_GE(Contrast::Strongest(image, lines.last(), ground), 4.5)
        << "message on " << Hex(ground);
    // The box stands out from a light desktop: the application's dark ground.
    EXPECT_LT(Contrast::Luminance(ground), 0.05) << Hex(ground);

    for (QAbstractButton* button : box->buttons()) {
        SCOPED_TRACE(button->text().toStdString());
        const QImage drawn = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QColor buttonGround = ButtonGround(drawn);
        EXPECT_GE(Contrast::Strongest(drawn, drawn.rect(), buttonGround), 4.5)
            << "on " << Hex(buttonGround);
    }
}
} // namespace

TEST(AlertLookTest, AlertsReadInTheApplicationsColoursAndTheDestructiveOneIsMarked) {
    AppHarness app;
    app.Start();
    RealAlerts real(app);
    QPointer<ContentPage> page = app.Shell().CurrentPage();
    ASSERT_NE(page, nullptr);

    std::optional<bool> answer;
    AskAsync(page, AlertKind::Destructive, &answer);
    QMessageBox* box = WaitForBox();
    ASSERT_NE(box, nullptr);
    ExpectReadable(box, QStringLiteral("destructive.png"));
    QPushButton* accept = ButtonOf(box, AcceptText);
    QPushButton* cancel = ButtonOf(box, CancelText);
    ASSERT_NE(accept, nullptr);
    ASSERT_NE(cancel, nullptr);
    const QColor danger = ButtonGround(accept->grab().toImage());
    const QColor safe = ButtonGround(cancel->grab().toImage());
    // The theme's danger red on the accept button; the safe one keeps the theme's button.
    EXPECT_EQ(Hex(danger), "#cc3333");
    EXPECT_EQ(Hex(safe), "#1a4a1a");
    QTest::mouseClick(cancel, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);

    answer.reset();
    AskAsync(page, AlertKind::Plain, &answer);
    box = WaitForBox();
    ASSERT_NE(box, nullptr);
    ExpectReadable(box, QStringLiteral("plain.png"));
    // Nothing marks the accept button of an alert that destroys nothing.
    EXPECT_EQ(Hex(ButtonGround(ButtonOf(box, AcceptText)->grab().toImage())), "#1a4a1a");
    QTest::mouseClick(ButtonOf(box, AcceptText), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);
}

TEST(AlertLookTest, EnterAnswersTheDefaultButtonAndEscapeAnswersCancel) {
    AppHarness app;
    app.Start();
    RealAlerts real(app);
    QPointer<ContentPage> page = app.Shell().CurrentPage();
    ASSERT_NE(page, nullptr);

    const struct {
        const char* Name;
        AlertKind Kind;
        Qt::Key Key;
        bool Expected;
    } cases[] = {
        // Enter must not destroy anything: the destructive alert's default is cancel.
        {"destructive, Enter", AlertKind::Destructive, Qt::Key_Return, false},
        {"destructive, Escape", AlertKind::Destructive, Qt::Key_Escape, false},
        {"plain, Enter", AlertKind::Plain, Qt::Key_Return, true},
        {"plain, Escape", AlertKind::Plain, Qt::Key_Escape, false},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        std::optional<bool> answer;
        AskAsync(page, item.Kind, &answer);
        QMessageBox* box = WaitForBox();
        ASSERT_NE(box, nullptr);
        QPushButton* expectedDefault =
            ButtonOf(box, item.Kind == AlertKind::Destructive ? CancelText : AcceptText);
        EXPECT_EQ(box->defaultButton(), expectedDefault);
        // The default button also has the focus, so the keys go where the user expects.
        EXPECT_EQ(box->focusWidget(), expectedDefault);
        QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, item.Key);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }));
        EXPECT_EQ(*answer, item.Expected);
    }

    // The one-button form: Escape dismisses it.
    bool dismissed = false;
    [](QPointer<ContentPage> on, bool* done) -> QCoro::Task<> {
        co_await on->DisplayAlertAsync(Title, Message, CancelText);
        *done = true;
    }(page, &dismissed);
    QMessageBox* box = WaitForBox();
    ASSERT_NE(box, nullptr);
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return dismissed; }));
}

TEST(AlertLookTest, DeletingAContactAndResettingThePinAskDestructively) {
    AppHarness app;
    app.Start();
    RunSync(app.Service<PinService>()->SetPinAsync(QStringLiteral("2468")));
    app.GoTo(Routes::Absolute(Routes::Unlock));
    // The answers are no: nothing is deleted or reset.
    app.Fakes().Alerts->QueueAnswer(false);
    ClickButton(app.Shell().CurrentPage(), "ResetButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.Fakes().Alerts->Shown.size() == 1; }));
    EXPECT_EQ(app.Fakes().Alerts->Shown[0].Kind, AlertKind::Destructive);

    const auto vault = app.Service<VaultService>();
    RunSync(vault->CreateAsync(QStringLiteral("sample vault password")));
    auto contact = std::make_shared<Contact>();
    contact->Name = QStringLiteral("Ada");
    contact->Key = VaultService::GenerateKey();
    RunSync(vault->AddOrUpdateAsync(contact));
    app.GoTo(Routes::Absolute(Routes::Contacts));
    app.GoTo(Routes::ContactDetail + QStringLiteral("?name=Ada"));
    app.Fakes().Alerts->QueueAnswer(false);
    ClickButton(app.Shell().CurrentPage(), "DeleteButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return app.Fakes().Alerts->Shown.size() == 2; }));
    EXPECT_EQ(app.Fakes().Alerts->Shown[1].Kind, AlertKind::Destructive);
    EXPECT_EQ(vault->GetAll().size(), 1);
}

// An alert stands within its window, short or long, its whole text shown: the application's
// window at its default size, and a narrower one (the platform sizes a box against the screen,
// whatever the window).
TEST(AlertLookTest, AlertsFitTheirWindow) {
    AppHarness app;
    app.Start();
    RealAlerts real(app);
    ASSERT_EQ(app.Shell().window()->width(), 420);
    QWidget narrow;
    auto* narrowPage = new ContentPage(&narrow);
    narrow.resize(360, 600);
    narrow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&narrow));
    const QString longName = QString(300, QLatin1Char('W'));
    const struct {
        const char* Case;
        QString Message;
    } cases[] = {
        {"short", Message},
        {"long-words", QStringLiteral("Replace the contact %1? Its key is lost for good, and any "
                                      "message encrypted for it can no longer be read.")
                           .arg(QStringLiteral("Ada Lovelace"))},
        {"no-spaces", QStringLiteral("Delete %1?").arg(longName)},
    };
    for (QPointer<ContentPage> page :
         {QPointer<ContentPage>(app.Shell().CurrentPage()), QPointer<ContentPage>(narrowPage)}) {
        ASSERT_NE(page, nullptr);
        QWidget* window = page->window();
        for (const auto& item : cases) {
            SCOPED_TRACE(std::string(item.Case) + " in a window " +
                         std::to_string(window->width()) + " wide");
            bool done = false;
            [](QPointer<ContentPage> on, QString message, bool* finished) -> QCoro::Task<> {
                co_await on->DisplayDestructiveAlertAsync(Title, message, AcceptText, CancelText);
                *finished = true;
            }(page, item.Message, &done);
            QMessageBox* box = WaitForBox();
            ASSERT_NE(box, nullptr);
            QCoreApplication::processEvents();
            const QRect within = window->geometry();
            EXPECT_GE(box->geometry().left(), within.left());
            EXPECT_LE(box->geometry().right(), within.right());
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            ASSERT_NE(label, nullptr);
            EXPECT_GE(label->height(), label->heightForWidth(label->width())) << "text cut";
            for (QAbstractButton* button : box->buttons()) {
                const QRect rect(button->mapTo(box, QPoint(0, 0)), button->size());
                EXPECT_TRUE(box->rect().contains(rect)) << button->text().toStdString();
            }
            ExpectReadable(box, QStringLiteral("fit-%1-%2.png")
                                    .arg(window->width())
                                    .arg(QString::fromLatin1(item.Case)));
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return done; }));
        }
    }
}

// A start that ends shows its alert before the application object exists, in the same colours
// as every other alert: the card ground of the palette, its button in the button green.
TEST(AlertLookTest, TheAlertsOfAStartThatEndsReadInTheApplicationsColours) {
    ApplicationThemeScope theme;
    // The message box itself.
    AlertPresenter::SetDefault(nullptr);
    const struct {
        const char* Name;
        bool FolderInTheWay;
        QString Title;
    } cases[] = {
        {"already-running", false, DataFolderClaim::AlreadyRunningTitle},
        {"lock-in-the-way", true, DataFolderClaim::LockInTheWayTitle},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.Name);
        TempDataHome home;
        ASSERT_TRUE(AppDataDirectory::MakeOwnerOnly(AppDataDirectory::Path()));
        RunningCopy copy(AppDataDirectory::Path());
        // A live holder that answers nothing, or a folder of the user's in the lock's place.
        QLockFile held(copy.LockPath());
        if (item.FolderInTheWay) {
            ASSERT_TRUE(QDir().mkdir(copy.LockPath()));
            QFile note(QDir(copy.LockPath()).filePath(QStringLiteral("note.txt")));
            ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        } else {
            ASSERT_TRUE(held.tryLock(0));
        }

        QString title;
        // The claim waits for the alert in an event loop of its own; the look is read there.
        QTimer::singleShot(0, [&title, &item] {
            QMessageBox* box = WaitForBox();
            if (box == nullptr) {
                ADD_FAILURE() << "no alert";
                return;
            }
            title = box->windowTitle();
            ExpectReadable(box, QStringLiteral("%1.png").arg(QString::fromLatin1(item.Name)));
            const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(Hex(Contrast::Dominant(image, image.rect())), "#0d1f0d");
            QPushButton* ok = ButtonOf(box, DataFolderClaim::ButtonText);
            if (ok == nullptr) {
                ADD_FAILURE() << "no OK button";
                box->reject();
                return;
            }
            EXPECT_EQ(Hex(ButtonGround(ok->grab().toImage())), "#1a4a1a");
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        // A holder that does not answer is given up on sooner than by a start of its own.
        EXPECT_EQ(DataFolderClaim::Claim(copy, std::chrono::milliseconds(300)),
                  std::optional<int>(1));
        EXPECT_EQ(title, item.Title);
    }
}
