#include "pages/TwoStepEntry.h"
#include "core/SecretBytes.h"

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
        : steps(first, confirming, {&prompt, &entry, &button},
                {"First", "Again", "Next", "Save", "4 to 6", "Differs", 4, 6},
                {[this](const QString& message) { shown.append(message); },
                 [this] { shown.append(QString()); }}) {}

    std::optional<QString> Submit(const QString& typed) {
        entry.setText(typed);
        return steps.Submit();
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

    // Confirmed: the secret is answered; the page drops the first entry once it has served.
    EXPECT_EQ(Submit("1234"), QStringLiteral("1234"));
    EXPECT_TRUE(confirming);
    steps.DropFirst();
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(prompt.text(), "Again");

    // Leaving the page starts over: nothing kept, the first texts back.
    EXPECT_EQ(Submit("5678"), std::nullopt);
    steps.Reset();
    EXPECT_FALSE(confirming);
    EXPECT_TRUE(first.IsEmpty());
    EXPECT_EQ(prompt.text(), "First");
    EXPECT_EQ(button.text(), "Next");
    EXPECT_EQ(entry.text(), "");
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
