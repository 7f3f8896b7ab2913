// The inspector's value editors without a display: which editor a value takes, stepping values,
// constant lists, calculation checks, icon and cursor values, the expanded editor's rectangle.
#include <gtest/gtest.h>

#include "core/keys.h"
#include "ide/inspector/inspectoreditors.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/tests/inspectorfixture.h"
#include "library/qspec.h"
#include "values/fldval.h"

namespace {

PRPinfo kindOf(uint8_t kind, uint16_t attributes = 0, uint8_t flags = 0)
{
    PRPinfo i;
    i.tabGroup = 1;
    i.valueKind = kind;
    i.attributes = attributes;
    i.flags = flags;
    return i;
}

int32_t stepped(int id, uint8_t kind, int32_t from)
{
    fldvalbuf v, next;
    v.setLong(from);
    EXPECT_TRUE(PRPnextValue(id, kindOf(kind), v, next)) << id << " " << from;
    return next.getLong();
}

TEST(InspectorEditors, EditorAndDropButtonByValueKind)
{
    struct {
        uint8_t kind;
        uint8_t flags;
        int editor;
        bool drop;
        bool readOnly;
    } cases[] = {
        {PRPkindBoolean, 0, PRPeditorEntry, true, true},
        {PRPkindConstant, 0, PRPeditorEntry, true, false},
        {PRPkindColour, 0, PRPeditorSwatch, false, false},
        {PRPkindPattern, PRPflagPopup, PRPeditorSwatch, true, false},
        {PRPkindIcon, 0, PRPeditorIcon, false, false},
        {PRPkindCursor, 0, PRPeditorIcon, false, false},
        {PRPkindBitSet, PRPflagPopup, PRPeditorEntry, true, true},
        {PRPkindText, 0, PRPeditorEntry, false, false},
        {PRPkindMethod, 0, PRPeditorEntry, false, true},
    };
    for (const auto& c : cases) {
        const PRPplacement p = PRPplaceCellEditor(1, kindOf(c.kind, 0, c.flags), true, false, true, PRPkindNone);
        EXPECT_EQ(p.editor, c.editor) << int(c.kind);
        EXPECT_EQ(p.dropButton, c.drop) << int(c.kind);
        EXPECT_EQ(p.readOnly, c.readOnly) << int(c.kind);
    }
    // A calculation has a drop button only in design mode when the object says it is one.
    EXPECT_TRUE(PRPplaceCellEditor(1, kindOf(PRPkindCalculation), true, false, true, PRPkindCalculation).dropButton);
    EXPECT_FALSE(PRPplaceCellEditor(1, kindOf(PRPkindCalculation), true, false, false, PRPkindCalculation).dropButton);
    // A value that cannot be assigned is read-only whatever its kind.
    EXPECT_TRUE(PRPplaceCellEditor(1, kindOf(PRPkindText), false, false, true, PRPkindNone).readOnly);
}

TEST(InspectorEditors, DoubleClickStepsForwardAndWraps)
{
    EXPECT_EQ(stepped(406, PRPkindBoolean, 1), 0);
    EXPECT_EQ(stepped(406, PRPkindBoolean, 0), 1);
    EXPECT_EQ(stepped(416, PRPkindColour, 255), 0);
    EXPECT_EQ(stepped(416, PRPkindColour, 7), 8);
    EXPECT_EQ(stepped(417, PRPkindPattern, 15), 0);
    EXPECT_EQ(stepped(465, PRPkindConstant, 14), 1);
    EXPECT_EQ(stepped(465, PRPkindConstant, 3), 4);
    // Class kinds (range 14-29): window (2) steps to report (3); the last, folder (34), wraps to
    // the first, file (1).
    EXPECT_EQ(stepped(140, PRPkindConstant, 2), 3);
    EXPECT_EQ(stepped(140, PRPkindConstant, 34), 1);
    // A value that is not among the choices stays; other kinds do not step.
    fldvalbuf v, next;
    v.setLong(999);
    EXPECT_FALSE(PRPnextValue(140, kindOf(PRPkindConstant), v, next));
    EXPECT_FALSE(PRPnextValue(1, kindOf(PRPkindText), v, next));
}

std::vector<FONTLIST::row> threeFonts(bool)
{
    return {{"Serif Book", 2, 0, 18}, {"Mono Plain", 2, 0, 49}, {"Sans Light", 2, 0, 34}};
}

TEST(InspectorEditors, FontNamesListAndStepThroughTheInstalledFonts)
{
    FONTLIST::setEnumeration(threeFonts);
    // The three, and the screen's fixed system face, sorted by name.
    const std::vector<PRPchoice> fonts = PRPinstalledFonts();
    ASSERT_EQ(fonts.size(), 4u);
    for (size_t i = 1; i < fonts.size(); ++i)
        EXPECT_LT(fonts[i - 1].text, fonts[i].text);
    auto next = [](const std::string& from, std::string& to) {
        fldvalbuf v, n;
        str255 t(from.c_str(), STRtagInternal);
        v.setChar(t, 0);
        if (!PRPnextValue(674, kindOf(PRPkindConstant), v, n))
            return false;
        str255 out;
        n.getChar(out);
        to.assign(reinterpret_cast<const char*>(out.chars()), size_t(out.length()));
        return true;
    };
    std::string to;
    EXPECT_TRUE(next("mono plain", to)) << "compared without case";
    EXPECT_NE(to, "Mono Plain");
    EXPECT_TRUE(next(fonts[1].text, to));
    EXPECT_EQ(to, fonts[2].text);
    EXPECT_TRUE(next(fonts.back().text, to));
    EXPECT_EQ(to, fonts.front().text) << "the last wraps to the first";
    EXPECT_FALSE(next("Not Installed", to)) << "a font that is not installed stays";
    FONTLIST::setEnumeration(nullptr);
}

TEST(InspectorEditors, ConstantListsTakeNamesAndValues)
{
    const std::vector<PRPchoice> booleans = PRPfillConstantList(31001, 31002);
    ASSERT_EQ(booleans.size(), 2u);
    EXPECT_EQ(booleans[0].text, "kFalse");
    EXPECT_EQ(booleans[0].datum, 0);
    EXPECT_EQ(booleans[1].text, "kTrue");
    EXPECT_EQ(booleans[1].datum, 1);
    const std::vector<PRPchoice> sizes = PRPfillConstantList(31830, 31833);
    ASSERT_EQ(sizes.size(), 4u);
    EXPECT_EQ(sizes[3].datum, 0x40000000);
}

TEST(InspectorEditors, IconAndCursorCommits)
{
    // Choosing the 48x48 size for an icon id keeps its number.
    EXPECT_EQ(PRPcommitIconKind(PRPkindIcon, 0x10000000 | 1710, 0x40000000), 0x40000000 | 1710);
    EXPECT_EQ(PRPcommitIconNumber(0x20000000 | 5, 0x7fffffff), 0x2fffffff);
    EXPECT_EQ(PRPcommitIconKind(PRPkindCursor, 0x03000005, 4), 0x04000000);
    EXPECT_EQ(PRPcommitIconKind(PRPkindCursor, 12, 127), 12);
    EXPECT_EQ(PRPcommitIconKind(PRPkindCursor, 0, 127), int32_t(0x7f000000));
}

TEST(InspectorEditors, ExpandedEditorRectangle)
{
    const PRPrect entry{100, 200, 299, 215};
    // One line: 10 pixels taller than a line, 8 wider than the entry's kept width.
    PRPrect r = PRPexpandedLayout(entry, 200, 14, 1);
    EXPECT_EQ(r.bottom - r.top, 14 + 10);
    EXPECT_EQ(r.right - r.left, 200 + 8);
    EXPECT_EQ(r.right, 303);
    EXPECT_EQ(r.top, 195);
    // Fourteen wrapped lines show ten.
    r = PRPexpandedLayout(entry, 200, 14, 14);
    EXPECT_EQ(r.bottom - r.top, 10 * 14 + 10);
}

class InspectorCalculations : public InspectorTest {};

TEST_F(InspectorCalculations, ASyntaxErrorIsFoundWithItsSpan)
{
    int error = 0;
    int32_t from = 0, to = 0;
    EXPECT_TRUE(PRPcheckCalculation("1+2", ctx, 1, error, from, to));
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(PRPcheckCalculation("1+(2", ctx, 1, error, from, to));
    EXPECT_NE(error, 0);
}

TEST_F(InspectorCalculations, ADoubleClickCommitsTheNextValue)
{
    const int32_t w = makeClass("wSteps", 2);
    PRPinspect(ctx, this, 0, classItem(w, 2), nullptr, true, false, false);
    PRPgrid& g = *PRPcurrent();
    PRPshowProperty(406);  // a boolean of the window
    ASSERT_NE(PRPlineRow(g, g.currentLine), nullptr);
    ASSERT_EQ(PRPlineRow(g, g.currentLine)->id, 406);
    fldvalbuf before, after;
    PRPgetValue(before, g, 406, 0, nullptr);
    ASSERT_TRUE(PRPcycleValue(g));
    PRPgetValue(after, g, 406, 0, nullptr);
    EXPECT_NE(before.getLong(), after.getLong());
}

}  // namespace

namespace {

TEST_F(InspectorCalculations, TheExpandedEditorCommitsChecksAndAbandons)
{
    const int32_t w = makeClass("wLong", 2);
    PRPinspect(ctx, this, 0, classItem(w, 2), nullptr, true, false, false);
    PRPgrid& g = *PRPcurrent();
    PRPshowProperty(2);  // the description, a text
    const int line = g.currentLine;
    ASSERT_EQ(PRPlineRow(g, line)->id, 2);

    // Escape after editing gives the entry's text back and commits nothing.
    PRPexpandedWindow abandoned(g, line, "old text", false, 0);
    abandoned.text = "a much longer text typed into the expanded editor";
    abandoned.escape();
    EXPECT_FALSE(abandoned.open);
    EXPECT_EQ(abandoned.text, "old text");
    fldvalbuf v;
    PRPgetValue(v, g, 2, 0, nullptr);
    EXPECT_EQ(text(v), "");

    // Return commits and closes.
    PRPexpandedWindow edited(g, line, "", false, 0);
    edited.text = "A window that lists the customers";
    EXPECT_TRUE(PRPexpandedCommit(edited));
    EXPECT_FALSE(edited.open);
    PRPgetValue(v, g, 2, 0, nullptr);
    EXPECT_EQ(text(v), "A window that lists the customers");

    // A calculation with a syntax error keeps the editor open with its text and the error's span.
    PRPexpandedWindow calc(g, line, "", true, 1);
    calc.text = "1+(2";
    EXPECT_FALSE(PRPexpandedCommit(calc));
    EXPECT_TRUE(calc.open);
    EXPECT_NE(calc.error, 0);
    EXPECT_EQ(calc.text, "1+(2");
    PRPgetValue(v, g, 2, 0, nullptr);
    EXPECT_EQ(text(v), "A window that lists the customers");
}


// The keyboard's own codes reach the editors as the keys they are: Backspace takes the character
// before the caret and Delete the one after it, in the expanded editor as in the entry.
TEST_F(InspectorCalculations, BackspaceAndDeleteOfTheKeyboardRemoveOnTheirSideOfTheCaret)
{
    const int32_t w = makeClass("wKeys", 2);
    PRPinspect(ctx, this, 0, classItem(w, 2), nullptr, true, false, false);
    PRPgrid& g = *PRPcurrent();
    PRPshowProperty(2);
    struct {
        int vchar;
        const char* after;
    } cases[] = {{VCHbackspace, "acd"}, {VCHdelete, "abd"}};
    for (const auto& c : cases) {
        PRPexpandedWindow e(g, g.currentLine, "", false, 0);
        e.text = "abcd";
        e.selStart = e.selEnd = 2;
        PRPkey k;
        k.vchar = c.vchar;
        PRPexpandedKey(e, k, 12, [](const std::string& t) { return int32_t(t.size() * 6); });
        EXPECT_EQ(e.text, c.after) << c.vchar;
    }
}

}  // namespace
