/*
 * Tests that AppResources::Build assembles the application's resource dictionary and installs it
 * as the application's resources. The dictionary holds 28 own keys in a fixed order above two
 * merged dictionaries. The tests also check that its styles render into the expected style sheet
 * blocks and reach real widgets. The fixture's ApplicationThemeScope member is constructed before
 * SetUp runs, and SetUp registers a body font alias and builds fresh resources. Blocks renders the
 * sheet for the requested theme and groups its declarations by selector. ApplySheet pushes the
 * resources onto the running QApplication, so widgets made afterwards take the sheet when they are
 * polished.
 */
#include "resources/theme/AppResources.h"
#include "ApplicationThemeScope.h"
#include "StyleSheetBlocks.h"
#include "resources/theme/ColorsDictionary.h"
#include "resources/theme/StylesDictionary.h"
#include "toolkit/FontAliases.h"

#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// The lookup also reaches the merged dictionaries: ThemeAccent is not an own key, yet it is found
// through it. A missing key gives "missing" rather than a null dereference, so the failure prints
// as a readable mismatch. A value that is not a colour makes std::get throw
// std::bad_variant_access.
QString HexAt(const ResourceDictionary& dictionary, const QString& key) {
    const ResourceValue* value = dictionary.TryGetValue(key);
    return value != nullptr ? std::get<ColorRef>(*value)->ToHex() : QStringLiteral("missing");
}

// A point at mid height near the left edge: inside the rounded outline, clear of the text.
QColor BackgroundOf(QWidget& widget) {
    // grab renders the widget into a pixmap, so the check sees what the sheet actually paints
    // rather than the palette's values.
    const QImage image = widget.grab().toImage();
    return image.pixelColor(5, image.height() / 2);
}

class AppResourcesFixture : public ::testing::Test {
protected:
    // The alias is registered before the resources are built and rendered, so the family can
    // appear in the sheet that BodyFontReachesOnlyStylesThatNameIt scans.
    void SetUp() override {
        // A family that the body font alias stands for, to see where it reaches.
        FontAliases::Register("BodyFont", "Test Body Family");
        // Build also makes the result the application's resources, which the first test checks by
        // comparing pointers.
        _resources = AppResources::Build();
    }

    // Renders for the requested theme, which is dark even though the platform reports light.
    // QMap::value on a selector the sheet lacks gives an empty list, so an absent block fails as a
    // mismatch instead of crashing.
    QMap<QString, QStringList> Blocks() const {
        return StyleSheetBlocks(
            StyleSheetRenderer::Render(*_resources, ApplicationTheme::RequestedTheme()).StyleSheet);
    }

    // The cast requires the test process's core application to be a QApplication.
    void ApplySheet() {
        ThemeApplier::ApplyApplicationResources(
            *qobject_cast<QApplication*>(QCoreApplication::instance()));
    }

    // Declared before _resources, so it is constructed first and destroyed last, around the
    // dictionary's whole life.
    ApplicationThemeScope _scope;
    std::shared_ptr<ResourceDictionary> _resources;
};
} // namespace

TEST_F(AppResourcesFixture, BuildsInOrderAndBecomesTheApplicationsResources) {
    EXPECT_EQ(ApplicationTheme::Resources(), _resources);
    EXPECT_EQ(ApplicationTheme::UserAppTheme(), AppTheme::Dark);
    ASSERT_EQ(_resources->MergedDictionaries().size(), 2);
    // The colours dictionary comes first, identified both by its source and by its concrete type,
    // and the styles dictionary second.
    EXPECT_EQ(_resources->MergedDictionaries()[0]->Source().toString(), AppResources::ColorsSource);
    EXPECT_NE(std::dynamic_pointer_cast<ColorsDictionary>(
                  _resources->MergedDictionaries()[0]->SourceDictionary()),
              nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<StylesDictionary>(
                  _resources->MergedDictionaries()[1]->SourceDictionary()),
              nullptr);

    const QStringList keys = _resources->OwnKeys();
    // The 28 own keys are 14 colours followed by 14 styles. Implicit styles are listed under
    // ImplicitKey of their control type, and keyed styles under their names. The comparison is
    // order-sensitive, so OwnKeys must keep insertion order, not sort.
    ASSERT_EQ(keys.size(), 28);
    EXPECT_EQ(keys.mid(0, 14), QStringList({"AppBackground", "AppCard", "AppInput", "AppButton",
                                            "AppButtonSecondary", "AppAccent", "AppText",
                                            "AppTextMuted", "AppDanger", "AppLightRed", "AppGold",
                                            "AppSuccess", "AppNotice", "AppError"}));
    EXPECT_EQ(keys.mid(14),
              QStringList({ResourceDictionary::ImplicitKey(ControlType::ContentPage),
                           ResourceDictionary::ImplicitKey(ControlType::Button), "AccentButton",
                           "SecondaryButton", "LinkButton", "DangerButton",
                           ResourceDictionary::ImplicitKey(ControlType::Label), "CaptionLabel",
                           "AccentLabel", ResourceDictionary::ImplicitKey(ControlType::Entry),
                           ResourceDictionary::ImplicitKey(ControlType::Editor), "CardBorder",
                           "InputBorder", ResourceDictionary::ImplicitKey(ControlType::Picker)}));
}

TEST_F(AppResourcesFixture, LooksUpOwnColoursAndThePaletteBeneath) {
    EXPECT_EQ(HexAt(*_resources, "AppGold"), "#FFD700");
    EXPECT_EQ(HexAt(*_resources, "AppLightRed"), "#FFB0B0");
    EXPECT_EQ(HexAt(*_resources, "ThemeAccent"), "#512BD4");
    EXPECT_EQ(HexAt(*_resources, "AppButton"), "#1A4A1A");
    // The keyed default label styles stay reachable.
    EXPECT_NE(_resources->TryGetValue("TitleLabel"), nullptr);
    // A setter holds the colour object stored under the key.
    const auto& button = std::get<StyleRef>(
        *_resources->TryGetValue(ResourceDictionary::ImplicitKey(ControlType::Button)));
    // Compares the setter's value with the dictionary entry itself, not with its hex text.
    EXPECT_EQ(std::get<ColorRef>(*button->Find(Property::BackgroundColor)),
              std::get<ColorRef>(*_resources->TryGetValue("AppButton")));
}

// Each tone of a status line is a colour of the palette, held once under its key.
TEST_F(AppResourcesFixture, TheStatusTonesAreColoursOfThePalette) {
    // Chrome is optional; the assert stops the test before an empty value is dereferenced.
    ASSERT_TRUE(_resources->Chrome().has_value());
    const DesktopChrome& chrome = *_resources->Chrome();
    // Each row ties a chrome tone to the palette key it must equal and to that key's expected hex
    // text.
    const struct {
        ColorRef Tone;
        const char* Key;
        const char* Hex;
    } tones[] = {{chrome.StatusNormal, "AppTextMuted", "#7A9A7A"},
                 {chrome.StatusSuccess, "AppSuccess", "#00C853"},
                 {chrome.StatusNotice, "AppNotice", "#FFC857"},
                 {chrome.StatusError, "AppError", "#FF6B6B"}};
    for (const auto& tone : tones) {
        SCOPED_TRACE(tone.Key);
        EXPECT_EQ(HexAt(*_resources, tone.Key), tone.Hex);
        // Compares the tone with the stored entry, not just with the same hex.
        EXPECT_EQ(tone.Tone, std::get<ColorRef>(*_resources->TryGetValue(tone.Key)));
    }
}

TEST_F(AppResourcesFixture, DarkSheetGivesAPlainButtonOnlyTheApplicationsButtonStyle) {
    // The desktop is light; the user theme keeps everything dark.
    EXPECT_EQ(ApplicationTheme::PlatformTheme(), AppTheme::Light);
    const auto blocks = Blocks();
    // Declarations are compared as an ordered list, so a reordered or extra declaration fails too.
    EXPECT_EQ(blocks.value(".QPushButton"),
              QStringList({"background-color: #1A4A1A", "color: #D0F0D0", "border-radius: 8px",
                           "font-size: 14px"}));
    // No other selector may mention QPushButton, not a state such as ":disabled" and not a
    // descendant rule. The disabled check in WidgetsTakeTheSheetAndTheirOwnValuesWin depends on
    // this.
    for (const QString& selector : blocks.keys()) {
        EXPECT_FALSE(selector.contains("QPushButton") && selector != ".QPushButton")
            << selector.toStdString();
    }
    EXPECT_EQ(blocks.value(".QLabel"), QStringList({"color: #D0F0D0"}));
    EXPECT_EQ(blocks.value(".QLineEdit"),
              QStringList({"color: #D0F0D0", "background-color: transparent"}));
    EXPECT_EQ(blocks.value(".QPlainTextEdit"),
              QStringList({"color: #D0F0D0", "background-color: transparent"}));
    EXPECT_EQ(blocks.value(".QComboBox"),
              QStringList({"color: #D0F0D0", "background-color: #0A180A"}));
    EXPECT_EQ(blocks.value(".ContentPage"), QStringList({"background-color: #0A1A0A"}));
    // Pages of the application's own classes derive from the content page.
    EXPECT_EQ(blocks.value("ContentPage"),
              QStringList({"padding: 0px 0px 0px 0px", "background-color: #1F1F1F"}));
    EXPECT_EQ(blocks.value("Shell"), QStringList({"background-color: #1F1F1F"}));
    EXPECT_EQ(blocks.value("Shell #ShellTopBar"), QStringList({"background-color: #1F1F1F"}));
    EXPECT_EQ(blocks.value("Shell #ShellTitleLabel"), QStringList({"color: #9880E5"}));
    EXPECT_EQ(blocks.value("Shell #ShellBackButton").first(), "color: #9880E5");
    EXPECT_EQ(blocks.value("Shell #ShellBackButton:disabled"), QStringList({"color: #141414"}));
    // The bare type selector has no block at all, while the class selector carries the colour.
    EXPECT_EQ(blocks.value("ActivityIndicator"), QStringList());
    EXPECT_EQ(blocks.value(".ActivityIndicator"), QStringList({"color: #FFFFFF"}));
    EXPECT_EQ(blocks.value(".QFrame"), QStringList({"border-style: solid", "border-color: #6E6E6E",
                                                    "border-radius: 0px", "border-width: 1px"}));
}

TEST_F(AppResourcesFixture, BodyFontReachesOnlyStylesThatNameIt) {
    const auto blocks = Blocks();
    QStringList withBodyFont;
    // QMap iterates in sorted key order, so the matches are collected alphabetically, which is why
    // the expected list is in that order.
    for (auto it = blocks.cbegin(); it != blocks.cend(); ++it) {
        if (it.value().contains("font-family: \"Test Body Family\"")) {
            withBodyFont << it.key();
        }
    }
    // Of the default text styles only those that nothing hides, and only where a widget
    // stands in for them.
    EXPECT_EQ(withBodyFont, QStringList({".QDateEdit", ".QRadioButton", ".QTimeEdit"}));
}

TEST_F(AppResourcesFixture, WidgetsTakeTheSheetAndTheirOwnValuesWin) {
    // The sheet is applied before any widget below exists, so each one polishes against it.
    ApplySheet();
    QPushButton plain(QStringLiteral("Plain"));
    QPushButton disabled(QStringLiteral("Disabled"));
    disabled.setEnabled(false);
    QPushButton own(QStringLiteral("Own"));
    own.setStyleSheet(QStringLiteral("background-color: #00DD77; color: #062C12;"));
    QLabel label(QStringLiteral("Label"));
    QLineEdit entry;
    QPlainTextEdit editor;
    QComboBox picker;
    for (QWidget* widget : std::initializer_list<QWidget*>{&plain, &disabled, &own, &label, &entry,
                                                           &editor, &picker}) {
        // A fixed size gives grab a predictable height for the mid-height sample; ensurePolished
        // applies the sheet to palette and font now rather than at first show.
        widget->resize(160, 60);
        widget->ensurePolished();
    }

    EXPECT_EQ(BackgroundOf(plain), QColor("#1A4A1A"));
    EXPECT_EQ(plain.palette().color(QPalette::ButtonText), QColor("#D0F0D0"));
    // 14 comes from the button style's "font-size: 14px", and the family check shows the body font
    // does not reach buttons.
    EXPECT_EQ(plain.font().pixelSize(), 14);
    EXPECT_NE(plain.font().family(), "Test Body Family");
    EXPECT_LT(plain.minimumSizeHint().height(), 44);
    // Coloured by the sheet, a button still keeps the platform's room around its text.
    EXPECT_GE(plain.sizeHint().height(), plain.fontMetrics().height() + 16);
    // No disabled look of the hidden default style.
    EXPECT_EQ(BackgroundOf(disabled), QColor("#1A4A1A"));
    // The widget's own sheet wins over the application's sheet for both background and text
    // colour.
    EXPECT_EQ(BackgroundOf(own), QColor("#00DD77"));
    EXPECT_EQ(own.palette().color(QPalette::ButtonText), QColor("#062C12"));
    EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor("#D0F0D0"));
    EXPECT_EQ(entry.palette().color(QPalette::Text), QColor("#D0F0D0"));
    // The placeholder colour equals AppTextMuted's "#7A9A7A", which the status tone test also
    // checks.
    EXPECT_EQ(entry.palette().color(QPalette::PlaceholderText), QColor("#7A9A7A"));
    EXPECT_EQ(editor.palette().color(QPalette::PlaceholderText), QColor("#7A9A7A"));
    EXPECT_EQ(picker.palette().color(QPalette::PlaceholderText), QColor("#7A9A7A"));
}
