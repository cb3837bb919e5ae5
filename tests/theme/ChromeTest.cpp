/*
 * Drives the running application through AppHarness to check that the chrome around pages follows
 * the theme. It covers one top bar height on every route, the scroll bars, the picker's list and
 * face, the focus ring, context menus, selected text and tooltips. Each test starts the
 * application with a PIN, a newly created vault and any contacts it needs. It then navigates with
 * GoTo and Settle, grabs widgets into RGB32 images and compares pixels with colours looked up from
 * the application's resources. Contrast helpers measure readability against the sampled ground,
 * and the tooltip tests send help events directly and read the shown label back as plain text.
 */
#include "AppHarness.h"
#include "Contrast.h"
#include "PageSteps.h"

#include "pages/Routes.h"
#include "services/PinService.h"
#include "services/VaultService.h"
#include "toolkit/FocusRing.h"
#include "toolkit/ResourceDictionary.h"
#include "toolkit/TextEditor.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTextDocument>
#include <QToolTip>
#include <QUrl>
#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace PageSteps;

namespace {
// A colour of the application's theme, looked up as the application's resources hold it.
QColor Theme(const char* key) {
    // The lookup goes through the application's resources, so it gives the theme's value only once
    // the harness has started the application.
    return StaticResource::FindColor(QString::fromLatin1(key), {})->ToQColor();
}

// QColor::name gives lower-case "#rrggbb" without alpha, so colours are compared by their RGB
// alone and mismatches print readably.
std::string Hex(const QColor& colour) {
    return colour.name().toStdString();
}

// The application with a PIN, an open vault and contacts, on the message page.
void StartWithContacts(AppHarness& app, const QStringList& names) {
    // Start must come first because the services belong to the running application. RunSync waits
    // for each async call, so the PIN, the vault and every contact exist before the test
    // navigates.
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

// Converting every grab to RGB32 gives all images one pixel format, so pixel reads and the
// opaque-alpha comparisons behave alike for every widget.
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
    // Records a height only when the bar is visible, so routes that hide it are left out. It then
    // answers alerts with false for as long as Answer reports one, so a dialog cannot hold up the
    // next navigation.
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
    // Pushed pages get the first contact's name and key as a query; Ada is the only contact, and
    // the key is percent-encoded so it survives in a URL.
    const QString query =
        QStringLiteral("?name=Ada&key=") + QString::fromLatin1(QUrl::toPercentEncoding(
                                               app.Service<VaultService>()->GetAll().first()->Key));
    // Routes that are shell items were measured in the first loop and are skipped here.
    for (const QString& route : shell.Routes()) {
        bool isItem = false;
        for (const ShellItem& item : shell.Items()) {
            isItem = isItem || item.Route == route;
        }
        if (isItem) {
            continue;
        }
        // Starting each push from the contacts item gives every pushed page the same page beneath
        // it.
        app.GoTo(Routes::Absolute(Routes::Contacts));
        Settle();
        app.GoTo(route + query);
        measure(route);
    }

    // Item pages (title alone, or with the icon) and pushed pages (with the back button).
    ASSERT_TRUE(heights.contains(Routes::Message));
    ASSERT_TRUE(heights.contains(Routes::Contacts));
    ASSERT_TRUE(heights.contains(Routes::About));
    // The about page's height is the reference. Every recorded height, including its own, must
    // equal it, and it must be at least 24 pixels.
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
    // The about page is pushed from the contacts item by its relative route.
    app.GoTo(Routes::About);
    Settle();
    // The about page is longer than the window.
    QScrollBar* bar = nullptr;
    // If several visible vertical bars exist, the last one found is used.
    for (QScrollBar* candidate : app.Shell().CurrentPage()->findChildren<QScrollBar*>()) {
        if (candidate->isVisible() && candidate->orientation() == Qt::Vertical) {
            bar = candidate;
        }
    }
    ASSERT_NE(bar, nullptr) << "the about page shows no scroll bar";
    // With the handle at the top of its range, the bottom of the track is left uncovered for the
    // track sample below.
    bar->setValue(bar->minimum());
    Settle();

    const QImage image = Grab(bar);
    // The option mirrors the bar's state, so subControlRect reports the handle where the style
    // drew it in the grab.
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
    // Two pixels above the bottom edge at mid width, a point the handle at its minimum does not
    // cover.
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
    // The popup is a window of its own; grabbing it before it is exposed would read an unpainted
    // image.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list->window()));
    Settle();

    const QImage image = Grab(list->viewport());
    const QModelIndex current = list->currentIndex();
    ASSERT_TRUE(current.isValid());
    for (int row = 0; row < picker->count(); ++row) {
        SCOPED_TRACE(row);
        const QRect rect = list->visualRect(picker->model()->index(row, 0));
        // Sampled two pixels in from the row's right end, clamped to the image's width, at the
        // row's mid height.
        const QColor ground =
            image.pixelColor(std::min(rect.right(), image.width() - 1) - 2, rect.center().y());
        // The selected row in the theme's selection, the others on the theme's field.
        EXPECT_EQ(Hex(ground),
                  Hex(Theme(row == current.row() ? "AppButtonSecondary" : "AppInput")));
        // Strongest finds the pixel in the row that contrasts most with its ground; 4.5 is the
        // ratio required for text.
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
    // The ring is a direct child of the application object, and it is found without searching
    // deeper.
    auto* ring = qApp->findChild<FocusRing*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(ring, nullptr);

    QPushButton* encrypt = Button(page, QStringLiteral("EncryptButton"));
    auto* editor = View<QPlainTextEdit>(page, QStringLiteral("InputEditor"));
    ASSERT_NE(encrypt, nullptr);
    ASSERT_NE(editor, nullptr);
    // Kept for the end of the test, where the focused button must look exactly like this.
    const QImage unfocused = Grab(encrypt);
    for (QWidget* control : {static_cast<QWidget*>(encrypt), static_cast<QWidget*>(editor)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        // Focus as the keyboard gives it.
        control->setFocus(Qt::TabFocusReason);
        // Marks the focus change as coming from the keyboard, as tab navigation would, so the
        // focus indication is drawn.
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
        // The ring is read at the middle of the frame's top edge, and its surroundings three
        // pixels above it; both must lie inside the window's grab.
        const QColor ringColour = drawn.pixelColor(around.center().x(), around.top());
        const QColor outside = drawn.pixelColor(around.center().x(), around.top() - 3);
        EXPECT_EQ(Hex(ringColour), Hex(Theme("AppText")));
        EXPECT_GE(Contrast::Ratio(ringColour, outside), 3.0) << "on " << Hex(outside);
    }
    // The button itself looks as it does without the focus: no band drawn inside it.
    encrypt->setFocus(Qt::TabFocusReason);
    Settle();
    // Pixel-for-pixel equality with the grab taken before any focus.
    EXPECT_TRUE(Grab(encrypt) == unfocused);

    // Focus on something that takes no ring hides it.
    page->setFocus();
    Settle();
    // A null widget means the ring is not attached to anything.
    EXPECT_EQ(ring->Widget(), nullptr);
}

namespace {
// Opens the context menu of an entry or editor as a right click does and answers it.
QMenu* OpenContextMenu(QWidget* input) {
    // Scroll areas such as the editor take context menu events on their viewport, so the event
    // goes there; an entry takes it directly.
    auto* editor = qobject_cast<QAbstractScrollArea*>(input);
    QWidget* target = editor != nullptr ? editor->viewport() : input;
    const QPoint at(10, 10);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    QMenu* menu = nullptr;
    (void)QTest::qWaitFor([&] {
        menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        return menu != nullptr && menu->isVisible();
    });
    return menu;
}

QAction* ActionNamed(QMenu* menu, const QString& start) {
    for (QAction* action : menu->actions()) {
        // Mnemonic ampersands are stripped, so "&Copy" matches "Copy". The prefix match also
        // ignores anything that follows the label, such as a shortcut.
        if (action->text().remove(QLatin1Char('&')).startsWith(start)) {
            return action;
        }
    }
    return nullptr;
}
} // namespace

// The right-click menu of every entry and editor: framed in the theme's edge colour on the
// theme's ground, the active item marked, the unavailable items muted, every item
// readable.
TEST(ChromeTest, ContextMenusOfEntriesAndEditorsAreDrawnInTheThemesColours) {
    AppHarness app;
    StartWithContacts(app, {QStringLiteral("Ada")});
    QWidget* window = app.Shell().window();
    // The message page by its absolute route, and the new contact page pushed from the contacts
    // item.
    const QStringList addresses = {Routes::Absolute(Routes::Message), Routes::NewContact};
    int menus = 0;
    for (const QString& address : addresses) {
        app.GoTo(Routes::Absolute(Routes::Contacts));
        app.GoTo(address);
        Settle();
        QList<QWidget*> inputs;
        for (QLineEdit* entry : app.Shell().CurrentPage()->findChildren<QLineEdit*>()) {
            inputs.append(entry);
        }
        for (TextEditor* editor : app.Shell().CurrentPage()->findChildren<TextEditor*>()) {
            inputs.append(editor);
        }
        for (QWidget* input : inputs) {
            // Hidden inputs and inputs without an object name are skipped.
            if (!input->isVisibleTo(window) || input->objectName().isEmpty()) {
                continue;
            }
            SCOPED_TRACE(input->objectName().toStdString());
            // Every input gets text so Select All is available, while Copy stays disabled because
            // nothing is selected. An editor that already has text keeps it.
            if (auto* entry = qobject_cast<QLineEdit*>(input)) {
                entry->setText(QStringLiteral("Ada"));
            } else if (auto* editor = qobject_cast<TextEditor*>(input); editor->Text().isEmpty()) {
                editor->SetText(QStringLiteral("Ada"));
            }
            QMenu* menu = OpenContextMenu(input);
            ASSERT_NE(menu, nullptr);
            ++menus;
            // Nothing selected: nothing to copy. Select all is there to choose.
            QAction* undo = ActionNamed(menu, QStringLiteral("Copy"));
            QAction* selectAll = ActionNamed(menu, QStringLiteral("Select All"));
            ASSERT_NE(undo, nullptr);
            ASSERT_NE(selectAll, nullptr);
            ASSERT_FALSE(undo->isEnabled()) << "nothing is selected to copy";
            ASSERT_TRUE(selectAll->isEnabled());
            // Marking Select All active makes its row show the active-item look that is sampled
            // below.
            menu->setActiveAction(selectAll);
            Settle();
            const QImage image = Grab(menu);
            // The menu's left edge at mid height is its frame.
            EXPECT_EQ(Hex(image.pixelColor(0, image.height() / 2)),
                      Hex(Theme("AppButtonSecondary")))
                << "the frame";
            const QRect plainRow = menu->actionGeometry(undo);
            const QRect markedRow = menu->actionGeometry(selectAll);
            // The dominant colour of each row is taken as its ground, so the text pixels do not
            // affect it.
            const QColor ground = Contrast::Dominant(image, plainRow);
            const QColor marked = Contrast::Dominant(image, markedRow);
            EXPECT_EQ(Hex(ground), Hex(Theme("AppCard")));
            EXPECT_EQ(Hex(marked), Hex(Theme("AppButtonSecondary")));
            EXPECT_GE(Contrast::Strongest(image, markedRow, marked), 4.5);
            // Muted: the unavailable item reads, but less strongly than an available one.
            const double muted = Contrast::Strongest(image, plainRow, ground);
            EXPECT_GE(muted, 4.5);
            // The disabled Copy row's strongest contrast must match AppTextMuted's ratio on the
            // ground to within 0.3, so it reads as muted text.
            EXPECT_NEAR(muted, Contrast::Ratio(Theme("AppTextMuted"), ground), 0.3);
            for (QAction* action : menu->actions()) {
                // Every other enabled item, apart from separators and the marked one, must read at
                // AppText's ratio.
                if (action->isEnabled() && action != selectAll && !action->isSeparator()) {
                    const QRect row = menu->actionGeometry(action);
                    EXPECT_NEAR(Contrast::Strongest(image, row, ground),
                                Contrast::Ratio(Theme("AppText"), ground), 0.3)
                        << action->text().toStdString();
                }
            }
            menu->close();
            Settle();
        }
    }
    // At least four menus across both pages, so the test cannot pass because it found no inputs.
    EXPECT_GE(menus, 4);
}

// Selected text in an entry and an editor, in the theme's selection colour and readable on it.
TEST(ChromeTest, SelectedTextIsDrawnInTheThemesColours) {
    AppHarness app;
    StartWithContacts(app, {});
    app.GoTo(Routes::Absolute(Routes::Contacts));
    app.GoTo(Routes::NewContact);
    Settle();
    ContentPage* page = app.Shell().CurrentPage();
    auto* entry = View<QLineEdit>(page, QStringLiteral("NameEntry"));
    auto* editor = View<QPlainTextEdit>(page, QStringLiteral("KeyEditor"));
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(editor, nullptr);
    entry->setText(QStringLiteral("Ada Lovelace"));
    for (QWidget* input : {static_cast<QWidget*>(entry), static_cast<QWidget*>(editor)}) {
        SCOPED_TRACE(input->objectName().toStdString());
        input->setFocus();
        if (input == entry) {
            entry->selectAll();
        } else {
            editor->selectAll();
        }
        Settle();
        const QImage image = Grab(input);
        const QRgb selection = Theme("AppButtonSecondary").rgb();
        QRect selected;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // ORing in 0xFF000000 forces both alphas opaque, so only the RGB channels are
                // compared.
                if ((image.pixel(x, y) | 0xFF000000u) == (selection | 0xFF000000u)) {
                    // Grows the bounding box of every pixel in the selection colour.
                    selected = selected.united(QRect(x, y, 1, 1));
                }
            }
        }
        // A box wider than 40 pixels counts as the selection being drawn in the theme's colour.
        ASSERT_GT(selected.width(), 40) << "no selection in the theme's colour";
        EXPECT_GE(Contrast::Strongest(image, selected, Theme("AppButtonSecondary")), 4.5);
    }
}

namespace {
// Hovers the widget (the row of a list at its centre) until its tooltip shows, and answers the
// tooltip's label.
QLabel* ShowToolTip(QWidget* widget, const QPoint& at) {
    // Sends the ToolTip help event directly instead of hovering. It then polls every widget for a
    // visible tooltip-type window, keeping the last one found, until one appears or the wait times
    // out.
    QHelpEvent event(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &event);
    QLabel* tip = nullptr;
    (void)QTest::qWaitFor([&] {
        for (QWidget* top : QApplication::allWidgets()) {
            if (top->windowType() == Qt::ToolTip && top->isVisible()) {
                tip = qobject_cast<QLabel*>(top);
            }
        }
        return tip != nullptr;
    });
    return tip;
}

// What a person reads in the tooltip.
QString ReadToolTip(QLabel* tip) {
    QTextDocument document;
    // Mirrors the label's own choice: plain text, or auto text that does not look rich, is read
    // literally, and anything else is parsed as HTML.
    if (tip->textFormat() == Qt::PlainText ||
        (tip->textFormat() == Qt::AutoText && !Qt::mightBeRichText(tip->text()))) {
        document.setPlainText(tip->text());
    } else {
        document.setHtml(tip->text());
    }
    // Zero-width spaces are removed, so text that carries them still compares equal to the name.
    return document.toPlainText().remove(QChar(0x200B));
}
} // namespace

// Names from a card are shown in tooltips as they are spelled, never as markup, and a long name
// wraps within the screen: in the list's rows, in the picker and in a card's name line.
TEST(ChromeTest, TooltipsShowNamesAsPlainTextAndWrap) {
    const QString heading = QStringLiteral("<h1>X</h1>");
    const QString picture = QStringLiteral("<img src=\"file:///etc/x.png\"> & &amp; Ada");
    // 403 characters: a bold tag followed by 400 W's with no space, so wrapping cannot rely on
    // word breaks.
    const QString longName = QStringLiteral("<b>") + QString(400, QLatin1Char('W'));
    AppHarness app;
    StartWithContacts(app, {heading, picture, longName});
    QWidget* window = app.Shell().window();
    const QRect screen = window->screen()->geometry();
    const auto expectShown = [&](QLabel* tip, const QString& name) {
        ASSERT_NE(tip, nullptr) << "no tooltip";
        EXPECT_EQ(ReadToolTip(tip), name);
        EXPECT_LE(tip->width(), screen.width());
        if (name == longName) {
            // Taller than three line spacings shows the long name was broken onto several lines.
            EXPECT_GT(tip->height(), 3 * tip->fontMetrics().lineSpacing()) << "not wrapped";
        }
        QToolTip::hideText();
        Settle();
    };

    app.GoTo(Routes::Absolute(Routes::Contacts));
    Settle();
    auto* list = View<QListView>(app.Shell().CurrentPage(), QStringLiteral("ContactsView"));
    ASSERT_NE(list, nullptr);
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        SCOPED_TRACE(index.data().toString().left(20).toStdString());
        // The row's tooltip is asked for on the list's viewport at the row's centre and must match
        // the row's text.
        expectShown(ShowToolTip(list->viewport(), list->visualRect(index).center()),
                    index.data().toString());
    }

    app.GoTo(Routes::Absolute(Routes::Message));
    Settle();
    auto* picker = View<QComboBox>(app.Shell().CurrentPage(), QStringLiteral("ContactPicker"));
    ASSERT_NE(picker, nullptr);
    for (const QString& name : {heading, picture, longName}) {
        SCOPED_TRACE(name.left(20).toStdString());
        picker->setCurrentIndex(picker->findText(name));
        Settle();
        expectShown(ShowToolTip(picker, picker->rect().center()), name);
    }

    app.GoTo(Routes::Absolute(Routes::Contacts));
    // The long name goes through the detail page and then the QR page, where its name line is
    // expected to carry a tooltip.
    app.GoTo(Routes::ContactDetail + QStringLiteral("?name=") +
             QString::fromLatin1(QUrl::toPercentEncoding(longName)));
    Settle();
    app.GoTo(Routes::Absolute(Routes::Contacts));
    app.GoTo(Routes::ContactQr + QStringLiteral("?name=") +
             QString::fromLatin1(QUrl::toPercentEncoding(longName)) + QStringLiteral("&key=abc"));
    Settle();
    QLabel* nameLine = Label(app.Shell().CurrentPage(), QStringLiteral("NameLabel"));
    ASSERT_NE(nameLine, nullptr);
    ASSERT_FALSE(nameLine->toolTip().isEmpty()) << "the card's name line is not cut";
    expectShown(ShowToolTip(nameLine, nameLine->rect().center()), nameLine->toolTip());
    // The tooltip may begin with other text but must end with the full name.
    EXPECT_TRUE(nameLine->toolTip().endsWith(longName));
}

// A tooltip is as wide as its text needs, up to the screen's width: a long name stays on one
// line where the screen holds it, and a longer one wraps only at the screen's edge.
TEST(ChromeTest, TooltipsTakeTheWidthTheirTextNeedsUpToTheScreens) {
    const QString shortName = QStringLiteral("Ada");
    const QString lineName =
        QStringLiteral("Maximiliane Theodora Wilhelmina von Hohenzollern-Sigmaringen");
    QString screensName;
    while (screensName.size() < 400) {
        // "Wolfgang " is 9 characters, so the loop stops at 45 repeats and 405 characters: 44
        // repeats make only 396.
        screensName += QStringLiteral("Wolfgang ");
    }
    AppHarness app;
    StartWithContacts(app, {shortName, lineName, screensName});
    app.GoTo(Routes::Absolute(Routes::Message));
    Settle();
    auto* picker = View<QComboBox>(app.Shell().CurrentPage(), QStringLiteral("ContactPicker"));
    ASSERT_NE(picker, nullptr);
    // Available geometry excludes areas the desktop reserves, so the tooltips must fit within what
    // remains.
    const QRect screen = picker->screen()->availableGeometry();
    const auto tipFor = [&](const QString& name) {
        picker->setCurrentIndex(picker->findText(name));
        Settle();
        QLabel* tip = ShowToolTip(picker, picker->rect().center());
        EXPECT_NE(tip, nullptr) << "no tooltip";
        const QRect shown = tip != nullptr ? tip->geometry() : QRect();
        // The name's width in the tooltip's own font, 0 when no tooltip showed.
        const int advance = tip != nullptr ? tip->fontMetrics().horizontalAdvance(name) : 0;
        QToolTip::hideText();
        Settle();
        return std::pair{shown, advance};
    };

    const auto [oneLine, shortAdvance] = tipFor(shortName);
    const auto [line, lineAdvance] = tipFor(lineName);
    // Under half the screen's width, the name has room for one line, so any wrap would be
    // unnecessary.
    ASSERT_LT(lineAdvance, screen.width() / 2);
    EXPECT_GE(line.width(), lineAdvance);
    EXPECT_EQ(line.height(), oneLine.height()) << "wrapped";
    EXPECT_TRUE(screen.contains(line));

    const auto [wrapped, wrappedAdvance] = tipFor(screensName);
    ASSERT_GT(wrappedAdvance, screen.width());
    EXPECT_LE(wrapped.width(), screen.width());
    // Wider than 90% of the screen shows the tooltip grew to the screen's edge before wrapping.
    EXPECT_GT(wrapped.width(), screen.width() * 9 / 10);
    EXPECT_GT(wrapped.height(), 2 * oneLine.height()) << "not wrapped";
    EXPECT_TRUE(screen.contains(wrapped));
}

// The picker's face is flat in the theme's field colour, as the platform would shade it.
TEST(ChromeTest, ThePickersFaceIsFlatInTheThemesFieldColour) {
    AppHarness app;
    StartWithContacts(app, {QStringLiteral("Ada")});
    app.GoTo(Routes::Absolute(Routes::Message));
    Settle();
    auto* picker = View<QComboBox>(app.Shell().CurrentPage(), QStringLiteral("ContactPicker"));
    ASSERT_NE(picker, nullptr);
    ASSERT_TRUE(picker->isVisible());
    const QImage face = Grab(picker);
    std::set<std::string> colours;
    // Above and below the text, and the edges beside it.
    for (int x = 0; x < face.width(); ++x) {
        // The top two and bottom two rows of the face across its whole width, then the two
        // leftmost columns down its height.
        for (const int y : {0, 1, face.height() - 2, face.height() - 1}) {
            colours.insert(Hex(face.pixelColor(x, y)));
        }
    }
    for (int y = 0; y < face.height(); ++y) {
        colours.insert(Hex(face.pixelColor(0, y)));
        colours.insert(Hex(face.pixelColor(1, y)));
    }
    // Every sampled pixel must be the one field colour, with no gradient or border shade.
    EXPECT_EQ(colours, std::set<std::string>({Hex(Theme("AppInput"))}));
}

// A tooltip looks the same whatever it is shown for: the theme's tooltip, in the application's
// font, not dressed in the style of its control (the contacts button's large symbol on a
// transparent ground, the picker's field, a name line's larger muted text).
TEST(ChromeTest, TooltipsTakeTheThemesLookNotTheirControls) {
    const QString longName = QString(200, QLatin1Char('W'));
    AppHarness app;
    StartWithContacts(app, {longName});
    // The plain tooltip font is the reference that each control's tooltip must keep.
    const QFontInfo plainFont(QToolTip::font());
    const auto expectPlain = [&](QLabel* tip) {
        ASSERT_NE(tip, nullptr) << "no tooltip";
        EXPECT_EQ(QFontInfo(tip->font()).pixelSize(), plainFont.pixelSize());
        EXPECT_FALSE(tip->font().bold());
        const QImage image = Grab(tip);
        const QColor ground = Contrast::Dominant(image, image.rect());
        EXPECT_EQ(Hex(ground), Hex(Theme("AppCard")));
        EXPECT_NEAR(Contrast::Strongest(image, image.rect(), ground),
                    Contrast::Ratio(Theme("AppText"), ground), 0.3);
        QToolTip::hideText();
        Settle();
    };

    app.GoTo(Routes::Absolute(Routes::Message));
    Settle();
    ContentPage* page = app.Shell().CurrentPage();
    QPushButton* contacts = Button(page, QStringLiteral("HeaderButton"));
    ASSERT_NE(contacts, nullptr);
    {
        SCOPED_TRACE("the contacts button");
        expectPlain(ShowToolTip(contacts, contacts->rect().center()));
    }
    auto* picker = View<QComboBox>(page, QStringLiteral("ContactPicker"));
    ASSERT_NE(picker, nullptr);
    {
        SCOPED_TRACE("the picker");
        expectPlain(ShowToolTip(picker, picker->rect().center()));
    }

    app.GoTo(Routes::Absolute(Routes::Contacts));
    // A name of only W's needs no percent-encoding in the query.
    app.GoTo(Routes::ContactQr + QStringLiteral("?name=") + longName + QStringLiteral("&key=abc"));
    Settle();
    QLabel* nameLine = Label(app.Shell().CurrentPage(), QStringLiteral("NameLabel"));
    ASSERT_NE(nameLine, nullptr);
    ASSERT_FALSE(nameLine->toolTip().isEmpty()) << "the name line is not cut";
    {
        SCOPED_TRACE("the card's name line");
        expectPlain(ShowToolTip(nameLine, nameLine->rect().center()));
    }
    // The back button belongs to the shell, not to the page.
    QWidget* back = app.Shell().findChild<QWidget*>(QStringLiteral("ShellBackButton"));
    ASSERT_NE(back, nullptr);
    {
        SCOPED_TRACE("the top bar's back button");
        expectPlain(ShowToolTip(back, back->rect().center()));
    }
}
