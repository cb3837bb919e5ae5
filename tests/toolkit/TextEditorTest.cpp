/*
 * Checks that both editor kinds give text back exactly as it went in, except that every kind of
 * line end reads back as a line feed. The Editors and Ways tables are crossed, so each editor
 * receives text by setting, pasting and typing. Each result is then read through Text() and
 * through copying all.
 */
#include "EditorSteps.h"

#include "toolkit/LongLineEditor.h"
#include "toolkit/TextEditor.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace EditorSteps;

// Both editors of the toolkit: the plain one and the one that cuts long lines into rows.
const struct {
    const char* Kind;
    // Make builds a fresh editor on each call, so each test owns its widget.
    std::function<std::unique_ptr<TextEditor>()> Make;
} Editors[] = {
    {"text editor", [] { return std::make_unique<TextEditor>(); }},
    {"long-line editor", [] { return std::make_unique<LongLineEditor>(); }},
};

const struct {
    const char* Way;
    std::function<void(TextEditor&, const QString&)> Put;
} Ways[] = {
    {"set", [](TextEditor& editor, const QString& text) { editor.SetText(text); }},
    {"pasted", [](TextEditor& editor, const QString& text) { PasteOver(&editor, text); }},
    {"typed", [](TextEditor& editor, const QString& text) { TypeOver(&editor, text); }},
};

TEST(TextEditorTest, EveryCharacterButALineEndComesBackAsItWent) {
    for (const auto& editorCase : Editors) {
        // One editor serves every way and case, so each Put must replace the earlier text rather
        // than add to it.
        const auto editor = editorCase.Make();
        for (const auto& way : Ways) {
            for (const CharacterCase& item : Characters) {
                // The trace names editor, way and case, so a failure shows which combination
                // broke.
                SCOPED_TRACE(std::string(editorCase.Kind) + ", " + way.Way + ", " + item.Case);
                way.Put(*editor, item.Text);
                EXPECT_EQ(editor->Text(), item.Text);
                EXPECT_EQ(CopyAll(editor.get()), item.Text);
            }
        }
    }
}

TEST(TextEditorTest, EveryLineEndComesBackAsALineFeed) {
    // CRLF, lone CR, U+2029 paragraph separator and LF; each must become exactly one line feed, so
    // CRLF counts as one end.
    const QString lineEnds = QStringLiteral("a\r\nb\rc\u2029d\n");
    for (const auto& editorCase : Editors) {
        SCOPED_TRACE(editorCase.Kind);
        const auto editor = editorCase.Make();
        editor->SetText(lineEnds);
        EXPECT_EQ(editor->Text(), "a\nb\nc\nd\n");
        PasteOver(editor.get(), lineEnds);
        EXPECT_EQ(editor->Text(), "a\nb\nc\nd\n");

        // Shift+Return as well: a line separator in its place would read back as itself.
        editor->SetText(QString());
        Type(editor.get(), "a");
        QTest::keyClick(editor.get(), Qt::Key_Return);
        Type(editor.get(), "b");
        QTest::keyClick(editor.get(), Qt::Key_Return, Qt::ShiftModifier);
        Type(editor.get(), "c");
        // Return and Shift+Return both read back as a line feed.
        EXPECT_EQ(editor->Text(), "a\nb\nc");
        EXPECT_EQ(CopyAll(editor.get()), "a\nb\nc");
    }
}

} // namespace
