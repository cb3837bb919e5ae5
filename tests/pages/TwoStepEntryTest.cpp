#include "pages/TwoStepEntry.h"
#include "AppHarness.h"
#include "core/SecretBytes.h"
#include "pages/PageActions.h"
#include "toolkit/ContentPage.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

SecretBytes CodeUnits(const QString& text) {
    return SecretBytes(reinterpret_cast<const unsigned char*>(text.constData()),
                       static_cast<std::size_t>(text.size()) * sizeof(QChar));
}

// The steps on their own views, the page's two fields in the open, and the error line as a
// record of what it showed.
class TwoStepEntryTest : public ::testing::Test {
protected:
    TwoStepEntryTest()
        : steps({&prompt, &entry, &button},
                {"First", "Again", "Next", "Save", "4 to 6", "Differs", 4, 6},
                {[this](const QString& message) { shown.append(message); },
                 [this] { shown.append(QString()); }}) {}

    std::optional<QString> Submit(const QString& typed) {
        entry.setText(typed);
        return steps.Submit(first, confirming);
    }

    QLabel prompt;
    QLineEdit entry;
    QPushButton button;
    SecretBytes first;
    bool confirming = false;
    QStringList shown; // an empty text: the line was hidden
    TwoStepEntry steps;
};

TEST_F(TwoStepEntryTest, KeepsTheFirstEntryOnlyWhileItIsNeeded) {
    EXPECT_EQ(Submit(" 1234 "), std::nullopt);
    EXPECT_TRUE(confirming);
    EXPECT_TRUE(first == CodeUnits("1234"));
    EXPECT_EQ(prompt.text(), "Again");
    EXPECT_EQ(button.text(), "Save");
    EXPECT_EQ(entry.text(), "");
    EXPECT_EQ(shown, QStringList{QString()});

    // Confirmed: the secret is answered.
    EXPECT_EQ(Submit("1234"), QStringLiteral("1234"));
    EXPECT_TRUE(confirming);
    EXPECT_EQ(prompt.text(), "Again");

    // Leaving the page starts over: nothing kept, the first texts back.
    EXPECT_EQ(Submit("5678"), std::nullopt);
    steps.Reset(first, confirming);
    EXPECT_FALSE(confirming);
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(prompt.text(), "First");
    EXPECT_EQ(button.text(), "Next");
    EXPECT_EQ(entry.text(), "");
}

// Once the confirmed secret is stored, the first entry is wiped and the page goes on, still on
// its confirmation step.
TEST_F(TwoStepEntryTest, AStoredSecretWipesTheFirstEntryBeforeThePageGoesOn) {
    AppHarness app;
    app.Start();
    ContentPage page;
    QString stored;
    const auto store = [&stored](const QString& secret) -> QCoro::Task<> {
        stored = secret;
        co_return;
    };
    EXPECT_EQ(Submit("1234"), std::nullopt);
    entry.setText(QStringLiteral("1234"));
    RunSync(steps.SubmitAsync(first, confirming, PageActions(&page), store,
                              QStringLiteral("//message")));
    EXPECT_EQ(stored, QStringLiteral("1234"));
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_TRUE(confirming);
    EXPECT_EQ(prompt.text(), "Again");
    EXPECT_TRUE(app.WaitForLocation(QStringLiteral("//message")));
}

TEST_F(TwoStepEntryTest, AMismatchStartsOverAndDropsTheFirstEntry) {
    EXPECT_EQ(Submit("abcd"), std::nullopt);
    EXPECT_EQ(Submit("ABCD"), std::nullopt);
    EXPECT_FALSE(confirming);
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(shown.last(), "Differs");
    EXPECT_EQ(prompt.text(), "First");

    // The length rule keeps the step and the first entry.
    EXPECT_EQ(Submit("abcd"), std::nullopt);
    for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("abcdefg"), QString()}) {
        EXPECT_EQ(Submit(typed), std::nullopt);
        EXPECT_EQ(shown.last(), "4 to 6");
        EXPECT_TRUE(confirming);
        EXPECT_TRUE(first == CodeUnits("abcd"));
    }
}

} // namespace
