/*
 * Tests the toolkit's theming model: colours and their hex and CSS forms, the stroke-shape parser,
 * resource dictionaries and their lookup order, static resources, the requested theme,
 * visual-state fallbacks and the choice of implicit style per control type. The helpers build
 * colours from packed integers, read a colour entry by key and make styles for a control type.
 * Lookups go first to a dictionary's own entries, then its merged dictionaries from last to first.
 * Static resources search the given dictionaries before the application dictionary installed
 * through ApplicationTheme. Tests that change that global theme state open an
 * ApplicationThemeScope first.
 */
#include "toolkit/ResourceDictionary.h"
#include "ApplicationThemeScope.h"
#include "core/ArgumentError.h"
#include "toolkit/StyleSheetRenderer.h"

#include <gtest/gtest.h>

namespace {
// Splits a packed 0xRRGGBB value into bytes: 0x0A0B0C gives red 0x0A, green 0x0B and blue 0x0C.
// FromRgb leaves alpha at 1.0, as the first colour test shows.
ColorRef Rgb(int rgb) {
    return MakeColor(Color::FromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
}

// Returns null for an absent key. std::get throws std::bad_variant_access if the entry holds
// something other than a colour, such as a style.
ColorRef ColorAt(const ResourceDictionary& dictionary, const QString& key) {
    const ResourceValue* value = dictionary.TryGetValue(key);
    return value != nullptr ? std::get<ColorRef>(*value) : nullptr;
}

// With the default of false the style reaches only the exact control type. With true it also
// reaches subclasses, as the implicit-style test relies on.
std::shared_ptr<Style> StyleOf(ControlType type, bool derived = false) {
    auto style = std::make_shared<Style>(type);
    style->SetApplyToDerivedTypes(derived);
    return style;
}
} // namespace

TEST(ColorTest, ComponentsAreExactFractionsAndHexRoundTrips) {
    const Color color = Color::FromRgb(0xD6, 0x00, 0xAA);
    // Components are stored as byte/255 doubles and compared exactly, so the conversion must
    // produce exactly that quotient.
    EXPECT_EQ(color.Red, 0xD6 / 255.0);
    EXPECT_EQ(color.Green, 0.0);
    EXPECT_EQ(color.Blue, 0xAA / 255.0);
    EXPECT_EQ(color.Alpha, 1.0);
    EXPECT_EQ(color.ToHex(), "#D600AA");
    // Eight hex digits put alpha first: #B4FFFFFF is white with alpha 0xB4 = 180. Round-tripping
    // keeps all eight digits, and ToCss reports alpha as the byte 180, not as a fraction.
    EXPECT_EQ(Color::FromHex("#B4FFFFFF").ToHex(), "#B4FFFFFF");
    EXPECT_EQ(Color::FromHex("#B4FFFFFF").Alpha, 180 / 255.0);
    EXPECT_EQ(Color::FromHex("#B4FFFFFF").ToCss(), "rgba(255, 255, 255, 180)");
    // Five digits match neither the six- nor the eight-digit form, and G is not a hex digit. Both
    // inputs throw ArgumentError.
    EXPECT_THROW(Color::FromHex("#12345"), ArgumentError);
    EXPECT_THROW(Color::FromHex("#GG0000"), ArgumentError);
}

TEST(ColorTest, NamedColoursAreSharedObjects) {
    // ColorRef is compared by pointer, so each call must hand back the same shared object.
    EXPECT_EQ(Colors::White(), Colors::White());
    EXPECT_EQ(Colors::White()->ToHex(), "#FFFFFF");
    EXPECT_EQ(Colors::Black()->ToHex(), "#000000");
    EXPECT_EQ(Colors::Transparent()->Alpha, 0.0);
}

TEST(StrokeShapeTest, ConverterAcceptsShapesOnly) {
    // An empty Kind means the parser must reject the text. Radius is only checked for accepted
    // text.
    struct Case {
        const char* Text;
        std::optional<StrokeShape::Kind> Kind;
        double Radius;
    };
    // Surrounding spaces are ignored and a missing radius becomes 0. Unknown shape names, a radius
    // that is not a number and a negative radius are all rejected.
    const Case cases[] = {
        {"Rectangle", StrokeShape::Kind::Rectangle, 0},
        {"RoundRectangle 10", StrokeShape::Kind::RoundRectangle, 10},
        {" RoundRectangle ", StrokeShape::Kind::RoundRectangle, 0},
        {"", std::nullopt, 0},
        {"Ellipse", std::nullopt, 0},
        {"RoundRectangle x", std::nullopt, 0},
        {"RoundRectangle -1", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const auto shape = StrokeShape::FromText(QString::fromLatin1(c.Text));
        // ASSERT stops the test on a mismatch, so *c.Kind below is only read when both sides hold
        // a value.
        ASSERT_EQ(shape.has_value(), c.Kind.has_value()) << c.Text;
        if (shape) {
            EXPECT_EQ(shape->ShapeKind, *c.Kind) << c.Text;
            EXPECT_EQ(shape->CornerRadius, c.Radius) << c.Text;
        }
    }
}

// Traced: "Shared" is #000001 in first and #000003 in second. Second is merged later and wins.
// Once the outer dictionary gets its own "Shared", that entry beats both merged ones.
TEST(ResourceDictionaryTest, OwnEntriesComeBeforeMergedOnesAndLaterMergesBeforeEarlier) {
    ResourceDictionary resources;
    auto first = std::make_shared<ResourceDictionary>();
    auto second = std::make_shared<ResourceDictionary>();
    first->Add("Shared", Rgb(0x000001));
    first->Add("OnlyFirst", Rgb(0x000002));
    second->Add("Shared", Rgb(0x000003));
    resources.MergedDictionaries() << first << second;
    resources.Add("Own", Rgb(0x000004));

    EXPECT_EQ(ColorAt(resources, "Shared")->ToHex(), "#000003");
    EXPECT_EQ(ColorAt(resources, "OnlyFirst")->ToHex(), "#000002");
    EXPECT_EQ(ColorAt(resources, "Own")->ToHex(), "#000004");
    EXPECT_EQ(resources.TryGetValue("Missing"), nullptr);

    // Not a duplicate: uniqueness is checked only against the dictionary's own entries, not
    // against merged ones.
    resources.Add("Shared", Rgb(0x000005));
    EXPECT_EQ(ColorAt(resources, "Shared")->ToHex(), "#000005");
    // OwnKeys lists only entries added directly. "OnlyFirst" from the merged dictionary is absent.
    EXPECT_EQ(resources.OwnKeys(), QStringList({"Own", "Shared"}));
}

TEST(ResourceDictionaryTest, KeysAreUniqueAndImplicitStylesLiveUnderTheirType) {
    ResourceDictionary resources;
    resources.Add("Key", Rgb(0x010101));
    EXPECT_THROW(resources.Add("Key", Rgb(0x020202)), ArgumentError);

    auto implicit = StyleOf(ControlType::Button);
    auto keyed = StyleOf(ControlType::Button);
    // With no key, the style is stored under ImplicitKey(Button). With the key "Button", it is
    // stored under that literal string. The two do not collide.
    resources.AddStyle(implicit);
    resources.AddStyle(keyed, "Button");
    EXPECT_EQ(std::get<StyleRef>(
                  *resources.TryGetValue(ResourceDictionary::ImplicitKey(ControlType::Button))),
              implicit);
    EXPECT_EQ(std::get<StyleRef>(*resources.TryGetValue("Button")), keyed);
    // A second implicit Button style throws because the implicit key is already taken.
    EXPECT_THROW(resources.AddStyle(StyleOf(ControlType::Button)), ArgumentError);
}

TEST(ResourceDictionaryTest, SourceCreatesTheDesignatedDictionary) {
    int created = 0;
    // RegisterSource binds a name to a factory. SetSource runs that factory once and makes the
    // created dictionary's entries visible through lookups on the dictionary that set the source.
    ResourceDictionary::RegisterSource("Test/Source", [&created] {
        ++created;
        auto dictionary = std::make_shared<ResourceDictionary>();
        dictionary->Add("FromSource", Rgb(0x0A0B0C));
        return dictionary;
    });
    ResourceDictionary merged;
    merged.SetSource(QUrl("Test/Source"));
    EXPECT_EQ(created, 1);
    EXPECT_EQ(merged.Source(), QUrl("Test/Source"));
    EXPECT_EQ(ColorAt(merged, "FromSource")->ToHex(), "#0A0B0C");

    ResourceDictionary unknown;
    // A source name with no registered factory throws ArgumentError.
    EXPECT_THROW(unknown.SetSource(QUrl("Test/Nowhere")), ArgumentError);
}

TEST(StaticResourceTest, SearchesParentsThenApplicationResources) {
    ApplicationThemeScope scope;
    ResourceDictionary local;
    local.Add("Both", Rgb(0x111111));
    local.Add("AStyle", StyleRef(StyleOf(ControlType::Label)));
    auto application = std::make_shared<ResourceDictionary>();
    application->Add("Both", Rgb(0x222222));
    application->Add("AppOnly", Rgb(0x333333));

    // No application resources have been set yet, so a key found only there fails.
    EXPECT_THROW(StaticResource::FindColor("AppOnly", {&local}), ArgumentError);
    ApplicationTheme::SetResources(application);
    // The searched dictionaries win over the application: "Both" resolves to the local #111111,
    // not #222222.
    EXPECT_EQ(StaticResource::FindColor("Both", {&local})->ToHex(), "#111111");
    // Compared by pointer, so the very colour object stored in the application dictionary is
    // returned.
    EXPECT_EQ(StaticResource::FindColor("AppOnly", {&local}), ColorAt(*application, "AppOnly"));
    EXPECT_THROW(StaticResource::FindColor("Missing", {&local}), ArgumentError);
    // An entry that exists but holds a style is reported as ArgumentError rather than a
    // variant-access error.
    EXPECT_THROW(StaticResource::FindColor("AStyle", {&local}), ArgumentError);

    // The light key and the dark key are resolved separately into one pair. For then picks the
    // member matching the theme.
    const AppThemeColor pair = StaticResource::FindThemeColor("Both", "AppOnly", {&local});
    EXPECT_EQ(pair.For(AppTheme::Light)->ToHex(), "#111111");
    EXPECT_EQ(pair.For(AppTheme::Dark)->ToHex(), "#333333");
}

// Starts at Light. The platform override to Dark takes effect, a user choice of Light beats it,
// and in the reverse arrangement the user's Dark still wins.
TEST(ApplicationThemeTest, UserThemeWinsOverTheDesktop) {
    ApplicationThemeScope scope;
    EXPECT_EQ(ApplicationTheme::RequestedTheme(), AppTheme::Light);
    ApplicationTheme::SetPlatformThemeOverride(AppTheme::Dark);
    EXPECT_EQ(ApplicationTheme::RequestedTheme(), AppTheme::Dark);
    ApplicationTheme::SetUserAppTheme(AppTheme::Light);
    EXPECT_EQ(ApplicationTheme::RequestedTheme(), AppTheme::Light);
    ApplicationTheme::SetPlatformThemeOverride(AppTheme::Light);
    ApplicationTheme::SetUserAppTheme(AppTheme::Dark);
    EXPECT_EQ(ApplicationTheme::RequestedTheme(), AppTheme::Dark);
}

// FindInState looks in the named state's setters first, then in the style's own setters. Traced:
// ThumbColor in On gives #030303 from the state. OnColor in On and ThumbColor in the empty Normal
// state fall back to #010101 and #020202.
TEST(StyleTest, StateValuesFallBackToTheStylesOwn) {
    Style style(ControlType::Switch);
    style.AddSetter(Property::OnColor, Rgb(0x010101));
    style.AddSetter(Property::ThumbColor, Rgb(0x020202));
    style.AddVisualStateGroup({VisualStates::CommonStates,
                               {{VisualStates::Normal, {}},
                                {VisualStates::On, {{Property::ThumbColor, Rgb(0x030303)}}}}});
    const auto hex = [](const SetterValue* value) {
        // For a plain colour, ResolveColor yields that colour regardless of theme. Dark is passed
        // only to satisfy the signature.
        return ResolveColor(*value, AppTheme::Dark)->ToHex();
    };
    EXPECT_EQ(hex(style.FindInState(Property::ThumbColor, VisualStates::On)), "#030303");
    EXPECT_EQ(hex(style.FindInState(Property::OnColor, VisualStates::On)), "#010101");
    EXPECT_EQ(hex(style.FindInState(Property::ThumbColor, VisualStates::Normal)), "#020202");
    EXPECT_EQ(style.Find(Property::Opacity), nullptr);
}

// The Derived flag stands for an application subclass of the control type. An own exact style
// beats a merged one. A subclass gets only a style set to apply to derived types, found on the
// type's base types.
TEST(EffectiveImplicitStyleTest, ExactStylesBeforeBaseStylesThatReachDerivedTypes) {
    auto defaults = std::make_shared<ResourceDictionary>();
    auto page = StyleOf(ControlType::Page, true);
    auto shell = StyleOf(ControlType::Shell, true);
    auto defaultButton = StyleOf(ControlType::Button);
    auto defaultNavigation = StyleOf(ControlType::NavigationPage);
    defaults->AddStyle(page);
    defaults->AddStyle(shell);
    defaults->AddStyle(defaultButton);
    defaults->AddStyle(defaultNavigation);
    ResourceDictionary resources;
    resources.MergedDictionaries().append(defaults);
    auto contentPage = StyleOf(ControlType::ContentPage);
    auto ownButton = StyleOf(ControlType::Button);
    resources.AddStyle(contentPage);
    resources.AddStyle(ownButton);

    using StyleSheetRenderer::EffectiveImplicitStyle;
    struct Case {
        ControlType Type;
        bool Derived;
        StyleRef Expected;
    };
    // ContentPage and NavigationPage have their own exact styles, but these do not reach
    // subclasses, so a derived page gets the Page style. TabbedPage has no style of its own and
    // also gets Page. Shell's style reaches both cases, and Label matches nothing.
    const Case cases[] = {
        {ControlType::Button, false, ownButton}, // the own style hides the merged one
        {ControlType::Button, true, nullptr},    // neither reaches a subclass
        {ControlType::ContentPage, false, contentPage},
        {ControlType::ContentPage, true, page}, // an application page class
        {ControlType::Shell, false, shell},
        {ControlType::Shell, true, shell},
        {ControlType::NavigationPage, true, page},
        {ControlType::TabbedPage, false, page},
        {ControlType::Label, false, nullptr},
    };
    for (const Case& c : cases) {
        // The type name and flag are streamed so a failing row can be identified.
        EXPECT_EQ(EffectiveImplicitStyle(resources, c.Type, c.Derived), c.Expected)
            << ControlTypeName(c.Type).toStdString() << " derived " << c.Derived;
    }
}
