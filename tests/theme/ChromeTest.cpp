#include "AppHarness.h"
#include "Contrast.h"
#include "PageSteps.h"

#include "pages/Routes.h"
#include "services/PinService.h"
#include "services/VaultService.h"
#include "toolkit/FocusRing.h"
#include "toolkit/ResourceDictionary.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFocusFrame>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QUrl>
#include <gtest/gtest.h>

using namespace PageSteps;

namespace {
// A colour of the application's theme, looked up as the application's resources hold it.
QColor Theme(const char* key) {
    return StaticResource::FindColor(QString::fromLatin1(key), {})->ToQColor();
}

std::string Hex(const QColor& colour) {
    return colour.name().toStdString();
}

void Settle() {
    for (int turn = 0; turn < 20; ++turn) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// The application with a PIN, an open vault and contacts, on the message page.
void StartWithContacts(AppHarness& app, const QStringList& names) {
    app.Start();
    RunSync(app.Service<PinService>()->SetPinAsync(QStringLiteral("2468")));
    const auto vault = app.Service<VaultService>();
    RunSync(vault->CreateAsync(QStringLiteral("sample vault password")));
    for (const QString& name : names) {
        auto contact = std::make_shared<Contact>();
        contact->Name = name;
        contact->Key = VaultService::GenerateKey();
        RunSync(vault->AddOrUpdateAsync(contact));
    }
}

QImage Grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}
} // namespace

TEST(ChromeTest, TheTopBarHasOneHeightOnEveryPage) {
    AppHarness app;
    StartWithContacts(app, {QStringLiteral("Ada")});
    Shell& shell = app.Shell();
    auto* bar = shell.findChild<QWidget*>(QStringLiteral("ShellTopBar"));
    ASSERT_NE(bar, nullptr);

    QMap<QString, int> heights;
    const auto measure = [&](const QString& route) {
        Settle();
        if (bar->isVisible()) {
            heights.insert(route, bar->height());
        }
        while (app.Fakes().Alerts->Answer(false)) {
        }
    };
    for (const ShellItem& item : shell.Items()) {
        app.GoTo(Routes::Absolute(item.Route));
        measure(item.Route);
    }
    const QString query =
        QStringLiteral("?name=Ada&key=") + QString::fromLatin1(QUrl::toPercentEncoding(
                                               app.Service<VaultService>()->GetAll().first()->Key));
    for (const QString& route : shell.Routes()) {
        bool isItem = false;
        for (const ShellItem& item : shell.Items()) {
            isItem = isItem || item.Route == route;
        }
        if (isItem) {
            continue;
        }
        app.GoTo(Routes::Absolute(Routes::Contacts));
        Settle();
        app.GoTo(route + query);
        measure(route);
    }

    // Item pages (title alone, or with the icon) and pushed pages (with the back button).
    ASSERT_TRUE(heights.contains(Routes::Message));
    ASSERT_TRUE(heights.contains(Routes::Contacts));
    ASSERT_TRUE(heights.contains(Routes::About));
    const int expected = heights.value(Routes::About);
    EXPECT_GE(expected, 24);
    for (auto it = heights.cbegin(); it != heights.cend(); ++it) {
        EXPECT_EQ(it.value(), expected) << it.key().toStdString();
    }
}

TEST(ChromeTest, ScrollBarsAreDrawnInTheThemesColours) {
    AppHarness app;
    StartWithContacts(app, {});
    app.GoTo(Routes::Absolute(Routes::Contacts));
    app.GoTo(Routes::About);
    Settle();
    // The about page is longer than the window.
    QScrollBar* bar = nullptr;
    for (QScrollBar* candidate : app.Shell().CurrentPage()->findChildren<QScrollBar*>()) {
        if (candidate->isVisible() && candidate->orientation() == Qt::Vertical) {
            bar = candidate;
        }
    }
    ASSERT_NE(bar, nullptr) << "the about page shows no scroll bar";
    bar->setValue(bar->minimum());
    Settle();

    const QImage image = Grab(bar);
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.pageStep = bar->pageStep();
    option.singleStep = bar->singleStep();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                      QStyle::SC_ScrollBarSlider, bar);
    ASSERT_TRUE(handle.isValid());
    const QColor handleColour = image.pixelColor(handle.center());
    const QColor track = image.pixelColor(image.width() / 2, image.height() - 2);
    EXPECT_EQ(Hex(track), Hex(Theme("AppBackground")));
    EXPECT_EQ(Hex(handleColour), Hex(Theme("AppTextMuted")));
    // A control's parts stand out from what is around them (3:1 for what is not text).
    EXPECT_GE(Contrast::Ratio(handleColour, track), 3.0);
}

TEST(ChromeTest, ThePickersListIsDrawnInTheThemesColours) {
    AppHarness app;
    StartWithContacts(app, {QStringLiteral("Ada"), QStringLiteral("Bob"), QStringLiteral("Cy")});
    app.GoTo(Routes::Absolute(Routes::Message));
    Settle();
    auto* picker = View<QComboBox>(app.Shell().CurrentPage(), QStringLiteral("ContactPicker"));
    ASSERT_NE(picker, nullptr);
    ASSERT_GE(picker->count(), 3);
    picker->showPopup();
    QAbstractItemView* list = picker->view();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    Settle();

    const QImage image = Grab(list->viewport());
    const QModelIndex current = list->currentIndex();
    ASSERT_TRUE(current.isValid());
    for (int row = 0; row < picker->count(); ++row) {
        SCOPED_TRACE(row);
        const QRect rect = list->visualRect(picker->model()->index(row, 0));
        const QColor ground =
            image.pixelColor(std::min(rect.right(), image.width() - 1) - 2, rect.center().y());
        // The selected row in the theme's selection, the others on the theme's field.
        EXPECT_EQ(Hex(ground),
                  Hex(Theme(row == current.row() ? "AppButtonSecondary" : "AppInput")));
        EXPECT_GE(Contrast::Strongest(image, rect, ground), 4.5) << "on " << Hex(ground);
    }
    picker->hidePopup();
}

TEST(ChromeTest, TheKeyboardFocusIsARingAroundTheControlInTheThemesColour) {
    AppHarness app;
    StartWithContacts(app, {QStringLiteral("Ada")});
    app.GoTo(Routes::Absolute(Routes::Message));
    Settle();
    QWidget* window = app.Shell().window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    ContentPage* page = app.Shell().CurrentPage();
    auto* ring = qApp->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(ring, nullptr);

    QPushButton* encrypt = Button(page, QStringLiteral("EncryptButton"));
    auto* editor = View<QPlainTextEdit>(page, QStringLiteral("InputEditor"));
    ASSERT_NE(encrypt, nullptr);
    ASSERT_NE(editor, nullptr);
    const QImage unfocused = Grab(encrypt);
    for (QWidget* control : {static_cast<QWidget*>(encrypt), static_cast<QWidget*>(editor)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        // Focus as the keyboard gives it.
        control->setFocus(Qt::TabFocusReason);
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        Settle();
        ASSERT_TRUE(control->hasFocus());
        // The editor sits in a frame of its own, which the ring goes around.
        ASSERT_EQ(ring->Widget(),
                  control == editor ? editor->parentWidget() : static_cast<QWidget*>(encrypt));
        QFocusFrame* frame = ring->Frame();
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->isVisible());
        // Around the control, not inside it.
        const QRect around(frame->mapTo(window, QPoint(0, 0)), frame->size());
        const QRect inner(control->mapTo(window, QPoint(0, 0)), control->size());
        EXPECT_TRUE(around.contains(inner));
        EXPECT_NE(around, inner);

        const QImage drawn = Grab(window);
        const QColor ringColour = drawn.pixelColor(around.center().x(), around.top());
        const QColor outside = drawn.pixelColor(around.center().x(), around.top() - 3);
        EXPECT_EQ(Hex(ringColour), Hex(Theme("AppText")));
        EXPECT_GE(Contrast::Ratio(ringColour, outside), 3.0) << "on " << Hex(outside);
    }
    // The button itself looks as it does without the focus: no band drawn inside it.
    encrypt->setFocus(Qt::TabFocusReason);
    Settle();
    EXPECT_TRUE(Grab(encrypt) == unfocused);

    // Focus on something that takes no ring hides it.
    page->setFocus();
    Settle();
    EXPECT_EQ(ring->Widget(), nullptr);
}
