// The class format of toolbar classes over a real library: first opening, control idents and full
// ids, the notation properties of classes and controls, moving lines and control descriptions.
#include "menus/tests/toollibrary.h"
#include "menus/toolwindow.h"

#include "exec/methodcopy.h"
#include "library/instfmt.h"
#include "rows/recdef.h"

namespace {

using toollib::Fatal;
using toollib::textOf;

class ToolFormat : public toollib::ToolLibrary {};

TEST_F(ToolFormat, AFirstOpeningInitialisesAndStoresTheClassOnce)
{
    {
        toolfmt f(&lib, cls);
        crb* row = f.getPropertyRecord();
        EXPECT_EQ(row->getLong(TOOLcolInitialised), 1);
        EXPECT_EQ(f.dockPosition(), 1);
        EXPECT_EQ(f.levelMask(), 0);
        EXPECT_FALSE(lib.isClassChanged(cls));  // stored at once
        f.setDockPosition(4);
        f.saveClass(true);
    }
    {
        toolfmt f(&lib, cls);
        EXPECT_EQ(f.dockPosition(), 4);  // not set back to 1 on the second opening
        EXPECT_FALSE(lib.isClassChanged(cls));
    }
    int error = 0;
    std::unique_ptr<APPFMT> f(APPFMTnewFormatForClass(&lib, cls, error));
    ASSERT_EQ(error, 0);
    EXPECT_NE(dynamic_cast<toolfmt*>(f.get()), nullptr);
    EXPECT_THROW(toolfmt(&lib, 9999), Fatal);
}

TEST_F(ToolFormat, IdentsAreNeverReusedAndTheLineCountIsLimited)
{
    toolfmt f(&lib, cls);
    EXPECT_EQ(f.addLine(1), 1);
    EXPECT_EQ(f.identOf(1), 1001);
    f.deleteLine(1);
    EXPECT_EQ(f.addLine(1), 1);
    EXPECT_EQ(f.identOf(1), 1002);
    // Default names: class, kind and ident (a new line is a separator until its kind is set).
    str255 name;
    f.getLineName(1, name);
    EXPECT_EQ(std::string(name.cstring(STRtagInternal)), "tools_separator_1002");
    // Numbers name lines by number up to 999 and by ident above.
    EXPECT_EQ(f.lineOfId(1002), 1);
    EXPECT_EQ(f.lineOfId(1), 1);
    EXPECT_EQ(f.lineOfId(999), 0);
    EXPECT_EQ(f.lineOfId(1001), 0);
    for (int i = 2; i <= TOOLmaxLines; ++i)
        ASSERT_EQ(f.addLine(i), i);
    EXPECT_EQ(f.lineCount(), 500);
    EXPECT_EQ(f.addLine(501), 0);
    EXPECT_EQ(f.lineCount(), 500);
    // Adding at a position inserts there.
    f.deleteLine(500);
    EXPECT_EQ(f.addLine(2), 2);
    EXPECT_EQ(f.identOf(2), 1502);  // the refused 501st line took no ident
    EXPECT_EQ(f.identOf(3), 1003);
}

TEST_F(ToolFormat, FullIdsCarryTheSuperclassLevel)
{
    toolfmt f(&lib, cls);
    for (int i = 1; i <= 4; ++i)
        f.addLine(i);
    f.setLineOrigin(4, 2 << 16);
    int32_t full = f.fullIdOfLine(4);
    EXPECT_EQ(full, (2 << 24) | 1004);
    EXPECT_EQ(f.lineOfFullId(full), 4);
    EXPECT_EQ(f.lineOfFullId(1004), 0);             // level 0 does not match
    EXPECT_EQ(f.lineOfFullId((1 << 24) | 1004), 0);  // nor another level
    EXPECT_EQ(f.lineOfFullId(3), 3);                // small numbers are line numbers
}

TEST_F(ToolFormat, ClassProperties)
{
    toolfmt f(&lib, cls);
    fldvalbuf r;
    ASSERT_TRUE(f.classProperty(nullptr, TOOLpropLevels, 0, 0, nullptr, r));
    EXPECT_EQ(textOf(r), "12345678");
    fldvalbuf digits;
    str255 s;
    s.set("51", STRtagInternal);
    digits.setChar(s, 0);
    ASSERT_TRUE(f.classProperty(&digits, TOOLpropLevels, 9, 0, nullptr, r));
    EXPECT_EQ(f.levelMask(), (1 << 2) | (1 << 3) | (1 << 4) | (1 << 6) | (1 << 7) | (1 << 8));
    f.classProperty(nullptr, TOOLpropLevels, 0, 0, nullptr, r);
    EXPECT_EQ(textOf(r), "15");
    // 506 reads true while column 8 is 0; assigning false stores 1.
    f.classProperty(nullptr, TOOLpropActive, 0, 0, nullptr, r);
    bool ok = false;
    EXPECT_EQ(r.getLongConv(ok), 1);
    fldvalbuf no;
    no.setLong(0);
    f.classProperty(&no, TOOLpropActive, 9, 0, nullptr, r);
    EXPECT_EQ(f.getPropertyRecord()->getLong(TOOLcolInactive), 1);
    // The title is kept tokenised and read back as written.
    s.set("Tools [1+2]", STRtagInternal);
    fldvalbuf title;
    title.setChar(s, 0);
    ASSERT_TRUE(f.classProperty(&title, TOOLpropTitle, 9, 0, nullptr, r));
    EXPECT_EQ(f.title().encoding, 0);
    f.classProperty(nullptr, TOOLpropTitle, 0, 0, nullptr, r);
    EXPECT_EQ(textOf(r), "Tools [1+2]");
    EXPECT_EQ(f.evaluate(f.title()), "Tools 3");
    // A position outside 1 to 5 is refused (not stored).
    fldvalbuf position;
    position.setLong(9);
    f.classProperty(&position, TOOLpropDockPosition, 9, 0, nullptr, r);
    EXPECT_EQ(f.dockPosition(), 1);
    position.setLong(5);
    f.classProperty(&position, TOOLpropDockPosition, 9, 0, nullptr, r);
    EXPECT_EQ(f.dockPosition(), 5);
}

TEST_F(ToolFormat, ControlProperties)
{
    toolfmt f(&lib, cls);
    f.addLine(1);
    f.addLine(2);
    f.setKind(2, TOOLkindButton);
    // Complemented flags: a new control reads -1, 5 reads back as -11.
    EXPECT_EQ(get(f, 2, TOOLpropFlags), "-1");
    EXPECT_TRUE(set(f, 2, TOOLpropFlags, 5));
    EXPECT_EQ(get(f, 2, TOOLpropFlags), "-11");
    EXPECT_EQ(f.controlLong(2, TOOLctlFlags), 0xA);
    // List lines below 1 are 5.
    EXPECT_EQ(get(f, 2, TOOLpropListLines), "5");
    EXPECT_TRUE(set(f, 2, TOOLpropListLines, 0));
    EXPECT_EQ(f.controlLong(2, TOOLctlListLines), 5);
    EXPECT_TRUE(set(f, 2, TOOLpropListLines, 12));
    EXPECT_EQ(get(f, 2, TOOLpropListLines), "12");
    // The kind reads as its constant (kind + 1); assigning the constant stores the kind.
    fldvalbuf r;
    ASSERT_TRUE(f.lineProperty(nullptr, 1, TOOLpropKind, 0, 0, nullptr, r));
    bool ok = false;
    EXPECT_EQ(r.getLongConv(ok), 1);
    fldvalbuf constant;
    constant.setConstOrLong(TOOLconstFirstKind, TOOLconstLastKind, 8);
    EXPECT_TRUE(set(f, 1, TOOLpropKind, constant));
    EXPECT_EQ(f.kind(1), TOOLkindComboBox);
    EXPECT_TRUE(set(f, 1, TOOLpropKind, 1));
    EXPECT_EQ(f.kind(1), TOOLkindSeparator);
    // A kind outside 0 to 12 is refused.
    EXPECT_FALSE(set(f, 1, TOOLpropKind, 20));
    EXPECT_EQ(f.kind(1), TOOLkindSeparator);
    // The plain gap of a separator, only for separators.
    EXPECT_TRUE(canAssign(f, 1, TOOLpropNoLine));
    EXPECT_FALSE(canAssign(f, 2, TOOLpropNoLine));
    EXPECT_TRUE(set(f, 1, TOOLpropNoLine, 1));
    EXPECT_FALSE(set(f, 2, TOOLpropNoLine, 1));
    EXPECT_EQ(f.controlLong(2, TOOLctlNoLine), 0);
    // A control by its ident, and numbers that name no line.
    EXPECT_TRUE(set(f, 1002, TOOLpropIcon, 1700));
    EXPECT_EQ(f.controlLong(2, TOOLctlIcon), 1700);
    EXPECT_FALSE(set(f, 3, TOOLpropIcon, 1));
    EXPECT_FALSE(set(f, 1005, TOOLpropIcon, 1));
    EXPECT_EQ(get(f, 7, TOOLpropIcon), "0");
    // Levels of a control.
    EXPECT_EQ(get(f, 2, TOOLpropLevels), "12345678");
    EXPECT_TRUE(setText(f, 2, TOOLpropLevels, "8"));
    EXPECT_EQ(get(f, 2, TOOLpropLevels), "8");
}

TEST_F(ToolFormat, AnUnnamedLineIsNamedAfterItsText)
{
    toolfmt f(&lib, cls);
    f.addLine(1);
    f.addLine(2);
    f.setLineText(1, str255());
    EXPECT_TRUE(setText(f, 1, TOOLpropText, "Save [1+1]"));
    EXPECT_EQ(get(f, 1, TOOLpropName), "Save");
    EXPECT_EQ(get(f, 1, TOOLpropText), "Save [1+1]");
    // A line with a name keeps it.
    std::string before = get(f, 2, TOOLpropName);
    EXPECT_TRUE(setText(f, 2, TOOLpropText, "Open [1]"));
    EXPECT_EQ(get(f, 2, TOOLpropName), before);
    // A text that does not tokenise is not stored.
    EXPECT_FALSE(setText(f, 2, TOOLpropText, "Bad [1+]"));
    EXPECT_EQ(get(f, 2, TOOLpropText), "Open [1]");
}

TEST_F(ToolFormat, MovingALineKeepsEverythingItHas)
{
    toolfmt f(&lib, cls);
    for (int i = 1; i <= 4; ++i)
        f.addLine(i);
    f.setKind(1, TOOLkindDropList);
    fldvalbuf help;
    str255 s;
    s.set("Pick one", STRtagInternal);
    help.setChar(s, 0);
    f.setHelp(1, help);
    f.setControlLong(1, TOOLctlListLines, 9);
    f.setLabelFlags(1, 2);
    f.moveLine(1, 3);
    EXPECT_EQ(f.identOf(3), 1001);
    EXPECT_EQ(f.identOf(1), 1002);
    EXPECT_EQ(f.identOf(2), 1003);
    EXPECT_EQ(f.identOf(4), 1004);
    EXPECT_EQ(f.kind(3), TOOLkindDropList);
    EXPECT_EQ(f.listLines(3), 9);
    EXPECT_EQ(f.labelFlags(3) & 0xF, 2);
    fldvalbuf back;
    f.getHelp(3, back);
    EXPECT_EQ(textOf(back), "Pick one");
    // And back down.
    f.moveLine(3, 1);
    EXPECT_EQ(f.identOf(1), 1001);
    EXPECT_EQ(f.identOf(3), 1003);
}

TEST_F(ToolFormat, ControlDescriptions)
{
    toolfmt f(&lib, cls);
    f.addLine(1);
    f.setKind(1, TOOLkindButton);
    TOOLtokens text, tip;
    ASSERT_TRUE(f.tokenize("Total [2+3]", 0, text));
    ASSERT_TRUE(f.tokenize("Adds [1]", 0, tip));
    f.setTextCalc(1, text, false);
    f.setControlTokens(1, TOOLctlTooltip, tip);
    f.setControlLong(1, TOOLctlActive, 1);
    f.setControlLong(1, TOOLctlIcon, 1610);
    std::unique_ptr<toolctrldesc> d = f.buildControlDesc(1, false);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->fullId, 1001);
    EXPECT_EQ(d->kind, TOOLkindButton);
    EXPECT_EQ(d->text, "Total 5");
    EXPECT_TRUE(d->active);
    EXPECT_EQ(d->icon, 1610);
    EXPECT_EQ(d->flags, -1);
    EXPECT_EQ(f.detokenize(d->tooltip), "Adds [1]");
    EXPECT_EQ(f.buildControlDesc(1, true)->text, "Total [2+3]");
    EXPECT_EQ(f.buildControlDesc(2, false), nullptr);
    // The text is cut to 80 characters.
    TOOLtokens longText;
    ASSERT_TRUE(f.tokenize(std::string(100, 'x'), 0, longText));
    f.setTextCalc(1, longText, false);
    EXPECT_EQ(f.buildControlDesc(1, true)->text.size(), 80u);
}

TEST_F(ToolFormat, AToolbarShowsTheControlsOfAClassItIsGiven)
{
    {
        toolfmt f(&lib, cls);
        for (int line = 1; line <= 3; ++line) {
            f.addLine(line);
            f.setKind(line, line == 2 ? TOOLkindSeparator : TOOLkindButton);
        }
        ASSERT_EQ(f.saveClass(true), 0);
    }
    toolwindow t;
    t.rect = qrect{0, 0, 299, 26};
    ASSERT_TRUE(t.TOOLWINsetClass(CLASSREF{&lib, cls}));
    EXPECT_EQ(t.cls.number, cls);
    ASSERT_EQ(t.allControls().size(), 3u);
    EXPECT_EQ(t.allControls()[0]->id, 1001);
    EXPECT_GT(t.allControls()[2]->rect.left, t.allControls()[0]->rect.right) << "laid out along the toolbar";
    // A class that is not there leaves the toolbar as it was.
    EXPECT_FALSE(t.TOOLWINsetClass(CLASSREF{&lib, cls + 50}));
    EXPECT_EQ(t.allControls().size(), 3u);
    EXPECT_EQ(t.cls.number, cls);
}

// Renumbering the class variables rewrites the variable a list control shows.
TEST_F(ToolFormat, AControlsVariableIsKeptAndRenumberedWithTheVariables)
{
    {
        int error = 0;
        INSTFMT f(&lib, cls, error);
        ASSERT_EQ(error, 0);
        int e = 0;
        recdef* d = RECDEFinit(e);
        const char* names[] = {"cUnused", "cChoice"};
        for (int c = 1; c <= 2; ++c) {
            RECDEFsetColumnName(*d, c, str255(names[c - 1], STRtagInternal));
            fftdesc type;
            type.type = 26;
            RECDEFsetColumnType(*d, c, type);
        }
        d->changed = 1;
        f.setGroupVars(REFkindClassVar, d, true, true);
        f.saveClass(true);
    }
    {
        toolfmt f(&lib, cls);
        f.addLine(1);
        f.setKind(1, TOOLkindList);
        FVALREF ref(REFkindClassVar, 2);
        f.setControlRef(1, TOOLctlDataRef, ref);
        f.saveClass(true);
    }
    {
        int error = 0;
        INSTFMT f(&lib, cls, error);
        INSTFMTremoveUnusedVariables(f, true, false, true, false);
        f.saveClass(true);
    }
    toolfmt f(&lib, cls);
    FVALREF ref;
    ASSERT_TRUE(f.controlRef(1, TOOLctlDataRef, ref));
    EXPECT_EQ(ref.getKind(), REFkindClassVar);
    EXPECT_EQ(ref.getNumber(), 1) << "cChoice was 2";
}

}  // namespace
