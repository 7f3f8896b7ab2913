// The menu editor's bar and line list over menu classes of a real library on the headless
// display: titles laid out and limited to 24, the list of the selected title's lines, typing into
// lines and taking characters off again, inserting, deleting and shortcuts, each change read back
// from the menu class.
#include "menus/menueditfields.h"

#include <memory>

#include "core/services.h"
#include "fields/tests/program.h"
#include "fields/attributes.h"
#include "fields/drag.h"
#include "menus/menuclass.h"
#include "menus/menunums.h"
#include "values/fldval.h"
#include "menus/tests/fixture.h"
#include "notation/services.h"
#include "platform/gdifonts.h"

namespace {

// Fixture for the tests below: a started program with its library, one open window and an empty
// title bar in it. The tests change menu classes through the bar and its list, then read the class
// again through a separate menufmt, so a change that reached only the screen fields would fail.
class MenuEditFields : public ::testing::Test, public fldtest::Program, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        ASSERT_NE(menutest::textModule(), nullptr);
        Program::start(ZV_MENUS_EDITING, "menuedit");
        // The whole table is copied before it is touched: one copy is changed and installed, the
        // other stays as it was for TearDown. The beep hook captures the fixture, so the saved
        // table has to be back before the fixture goes.
        savedCore = SVCserviceTable();
        SVCservices core = savedCore;
        core.shell.beep = [this] { ++beeps; };
        SVCsetServices(core);
        GDIreadSystemFonts();
        window = openWindow(qrect{10, 10, 409, 309});
        window->library = library;
        FLDCREATE rec;
        rec.initFromParent(window, nullptr);
        rec.kind = FLDkindMenuEditBar;
        rec.number = 1;
        rec.rect = qrect{0, 0, 399, 19};
        bar = new fldmenueditbar(&rec);
        bar->setDefaults();
        // The bar is made in three steps, constructor, defaults and then its window, with the same
        // record given to the first and the last. The second bar in the drop test is made in the
        // same order.
        bar->createWindow(rec);
    }
    void TearDown() override
    {
        // The windows go first, while the services and the program they were opened under are
        // still in place. The window and bar pointers of the fixture are not to be used after
        // this.
        windows.clear();
        SVCsetServices(savedCore);
        stop();
    }
    // Looks the class up by name in the test library. A failed look-up is reported by EXPECT and
    // not ASSERT, because ASSERT cannot return from a function with a result; the caller then goes
    // on with whatever findByName left in cls.
    CLASSREF menu(const std::string& name)
    {
        CLASSREF cls;
        int kind = 0;
        str255 text(name.c_str(), STRtagOs);
        EXPECT_TRUE(CLASSREF::findByName(cls, text, library, false, &kind));
        return cls;
    }
    // Opens a new format over the class at each call, so a check sees what the class holds now and
    // not what an earlier format had read. Tests that keep a CLASSREF can go on using it after
    // edits, since only library and number are taken from it.
    std::unique_ptr<menufmt> format(const CLASSREF& cls)
    {
        int error = 0;
        auto f = std::make_unique<menufmt>(cls.library, cls.number, &error);
        EXPECT_EQ(error, 0);
        return f;
    }
    std::string lineText(const CLASSREF& cls, int32_t line)
    {
        auto f = format(cls);
        return f->detokenise(f->getTextCalc(line));
    }
    // The list of the selected title, with a line made current.
    fldmenueditlist* listOn(const std::string& name, int32_t current)
    {
        EXPECT_TRUE(bar->addTitle(menu(name), CLASSREF{}));
        // Titles are numbered from 1 and a new one goes at the end, so the entry count is the
        // number of the title just added. The selection must come before lineList, which gives the
        // list of the selected title.
        bar->selectTitle(bar->entryCount());
        fldmenueditlist* list = bar->lineList();
        EXPECT_NE(list, nullptr);
        if (list)
            list->setCurrentLine(current, true);
        return list;
    }
    // Sends a key-down straight to the list, without regard to where the focus is. No key-up
    // follows, and the result is dropped, so tests judge a key by its effect on the class, the
    // list or the beep count.
    static void press(fldmenueditlist* list, const qkey& key)
    {
        list->keyEvent(FLDgetHwnd(list), FLDmKeyDown, key, false);
    }
    static void type(fldmenueditlist* list, const std::string& text)
    {
        for (char c : text)
            press(list, qkey::qkeyChar(uint8_t(c), false, false, false));
    }
    static qkey virtualKey(uint8_t vchar) { return qkey::qkeyVirtual(vchar, false, false, false); }

    SVCservices savedCore;
    fldtest::RecWindow* window = nullptr;
    fldmenueditbar* bar = nullptr;
    int beeps = 0;
};

}  // namespace

TEST_F(MenuEditFields, TitlesLieSideBySideFromTheMenusTitlesAndATwentyFifthIsRefused)
{
    const CLASSREF file = menu("mFile"), one = menu("mOne");
    ASSERT_TRUE(bar->addTitle(file, CLASSREF{}));
    ASSERT_TRUE(bar->addTitle(one, CLASSREF{}));
    EXPECT_EQ(bar->titleText(1), "&File");
    EXPECT_EQ(bar->entry(1).left, 2);
    // Worked through for the first title: it starts at 2 and is as wide as its text plus 12. The
    // text is measured as "File", without the ampersand that titleText keeps, and the second title
    // starts exactly where the first one ends.
    EXPECT_EQ(bar->entry(1).right, 2 + MENUmeasureText("File", 0) + 12);
    EXPECT_EQ(bar->entry(2).left, bar->entry(1).right);
    EXPECT_EQ(bar->entry(2).right, bar->entry(2).left + MENUmeasureText("One", 0) + 12);
    // Two titles are in already, so the loop starts at 3 and fills the bar to its limit. The same
    // class may be added many times; only the count matters for the refusal that follows.
    for (int n = 3; n <= FLDmenuBarTitles; n++)
        ASSERT_TRUE(bar->addTitle(one, CLASSREF{}));
    EXPECT_FALSE(bar->addTitle(file, CLASSREF{}));
    EXPECT_EQ(bar->entryCount(), FLDmenuBarTitles);
    EXPECT_EQ(bar->titleCount(), FLDmenuBarTitles);
}

TEST_F(MenuEditFields, SelectingATitleListsItsLinesUnderItAndNoneHidesTheList)
{
    fldmenueditlist* list = listOn("mFile", 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->kind, FLDkindMenuEditList);
    EXPECT_EQ(list->getLineCount(), 3);
    EXPECT_EQ(list->getLineText(1), "&New");
    EXPECT_EQ(list->getLineText(2), "");
    EXPECT_EQ(list->getCurrentLine(), 0);
    EXPECT_TRUE(FLDisShown(list, false));
    EXPECT_GE(list->lineHeight, MNUEDlineHeightLeast);
    EXPECT_EQ(list->lineHeight % 2, 0);
    CLASSREF cls, merged;
    ASSERT_TRUE(bar->selectedClasses(cls, merged));
    EXPECT_EQ(cls.number, menu("mFile").number);
    // The list stands under its title.
    qrect r;
    FLDgetRectInParent(list, r);
    EXPECT_EQ(r.left, bar->entry(1).left);

    // Selecting title 0 selects none. The title stays in the bar, but the list is hidden and
    // selectedClasses has no class to give.
    bar->selectTitle(0);
    EXPECT_FALSE(FLDisShown(list, false));
    EXPECT_FALSE(bar->selectedClasses(cls, merged));
}

// Typing on a line just made current starts a new text: "&New" becomes "O" and then "Op", not
// "&NewOp". Backspace then walks back through "O" and the empty text, and the line itself goes
// only with one more Backspace.
TEST_F(MenuEditFields, TypingReplacesAFreshLineAndBackspaceTakesItOffThenDeletesTheLine)
{
    const CLASSREF file = menu("mFile");
    fldmenueditlist* list = listOn("mFile", 1);
    ASSERT_NE(list, nullptr);
    type(list, "Op");
    EXPECT_EQ(lineText(file, 1), "Op");
    press(list, virtualKey(VCHbackspace));
    EXPECT_EQ(lineText(file, 1), "O");
    press(list, virtualKey(VCHbackspace));
    EXPECT_EQ(lineText(file, 1), "");
    EXPECT_EQ(format(file)->lineCountOf(), 3);
    // Every typed character is gone: the next Backspace deletes the line.
    press(list, virtualKey(VCHbackspace));
    EXPECT_EQ(format(file)->lineCountOf(), 2);
    EXPECT_EQ(list->getLineCount(), 2);
    EXPECT_EQ(list->getCurrentLine(), 1);

    // Backspace on a line just made current takes the last character of its own text.
    list->setCurrentLine(2, true);
    // Making a line current restarts the typing, so nothing counts as typed yet. The first
    // Backspace therefore works on the stored text, and what is left of it, "&Sav", becomes the
    // typed text that later keys continue.
    EXPECT_TRUE(list->freshTyping());
    press(list, virtualKey(VCHbackspace));
    EXPECT_EQ(lineText(file, 2), "&Sav");
    EXPECT_EQ(list->typed(), "&Sav");
}

TEST_F(MenuEditFields, ReturnInsertsALineAfterTheCurrentOneAndDeleteAsksFirst)
{
    const CLASSREF file = menu("mFile");
    fldmenueditlist* list = listOn("mFile", 1);
    ASSERT_NE(list, nullptr);
    press(list, virtualKey(VCHenter));
    EXPECT_EQ(format(file)->lineCountOf(), 4);
    EXPECT_EQ(list->getCurrentLine(), 2);
    type(list, "Open");
    EXPECT_EQ(lineText(file, 2), "Open");
    EXPECT_EQ(lineText(file, 3), "");  // the separator moved down
    press(list, virtualKey(VCHdelete));
    EXPECT_TRUE(logged("Delete the menu line?")) << joined();
    EXPECT_EQ(format(file)->lineCountOf(), 3);
    EXPECT_EQ(lineText(file, 2), "");
}

TEST_F(MenuEditFields, DeletingTheOnlyLineHidesTheList)
{
    const CLASSREF one = menu("mOne");
    fldmenueditlist* list = listOn("mOne", 1);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(FLDisShown(list, false));
    list->deleteLine(1);
    EXPECT_EQ(format(one)->lineCountOf(), 0);
    EXPECT_EQ(list->getLineCount(), 0);
    // With no line left the current line falls back to 0. The second deleteLine(1) then names a
    // line that does not exist and must do nothing at all, not even beep.
    EXPECT_EQ(list->getCurrentLine(), 0);
    EXPECT_FALSE(FLDisShown(list, false));
    // Nothing left to delete: the list stays as it is.
    list->deleteLine(1);
    EXPECT_EQ(beeps, 0);
}

TEST_F(MenuEditFields, ATextEndingInABracketIsStoredAsACalculation)
{
    const CLASSREF one = menu("mOne");
    fldmenueditlist* list = listOn("mOne", 0);
    ASSERT_NE(list, nullptr);
    // An opening bracket at the very end marks the whole text as a calculation. The blanks around
    // it are trimmed and the bracket is dropped, so the title reads back as join('Fi','le'), the
    // source of the expression and not its value. The second text ends in a closing bracket and
    // stays a text.
    ASSERT_TRUE(list->setLineText("  join('Fi','le')[ ", 0));
    MNUcalc title = format(one)->getTextCalc(0);
    EXPECT_EQ(title.kind, MNUFMTcalcExpression);
    EXPECT_EQ(bar->titleText(1), "join('Fi','le')");
    // A plain text stays a text with bracketed calculations, trimmed.
    ASSERT_TRUE(list->setLineText(" Total [1+1] ", 1));
    EXPECT_EQ(format(one)->getTextCalc(1).kind, MNUFMTcalcText);
    EXPECT_EQ(lineText(one, 1), "Total [1+1]");
}

TEST_F(MenuEditFields, AShortcutKeyOnTheCurrentLineBecomesItsKey)
{
    const CLASSREF file = menu("mFile");
    fldmenueditlist* list = listOn("mFile", 3);
    ASSERT_NE(list, nullptr);
    // The flags after the character are Shift, Alt and Ctrl in that order, so this is Ctrl+K. The
    // key is stored as a capital 'K' although a small letter was pressed, and the line keeps its
    // text.
    press(list, qkey::qkeyChar('k', false, false, true));
    MNUkey key = format(file)->getKey(3, 1);
    EXPECT_EQ(key.key, 'K');
    EXPECT_TRUE(key.ctrl);
    EXPECT_FALSE(key.function);
    EXPECT_EQ(lineText(file, 3), "&Save") << "a shortcut is no typing";
    // Virtual key 5 with Shift is Shift+F5. It takes the place of Ctrl+K, since a line holds one
    // key for a platform.
    press(list, qkey::qkeyVirtual(5, true, false, false));
    key = format(file)->getKey(3, 1);
    EXPECT_TRUE(key.function);
    EXPECT_EQ(key.key, 5);
    EXPECT_TRUE(key.shift);
    // The line's width makes room for its shortcut text.
    EXPECT_EQ(list->measureLine(3).x, MENUmeasureText("&Save", 0) + 5 * MENUmeasureText("w", 0) + MNUEDiconColumn +
                                          MENUmeasureText("\\sF5", 0));
}

TEST_F(MenuEditFields, ADisabledBarChangesNothingAndBeeps)
{
    const CLASSREF file = menu("mFile");
    fldmenueditlist* list = listOn("mFile", 1);
    ASSERT_NE(list, nullptr);
    FLDenable(bar, false);
    type(list, "X");
    press(list, virtualKey(VCHdelete));
    EXPECT_EQ(list->insertLine(1), 0);
    EXPECT_EQ(lineText(file, 1), "&New");
    EXPECT_EQ(format(file)->lineCountOf(), 3);
    // The three attempts above, a typed character, the Delete key and insertLine, make two beeps
    // between them, and insertLine answers 0 where it would otherwise give the new line's number.
    EXPECT_EQ(beeps, 2);
    CLASSREF cls;
    int32_t line = 0;
    // The answer of checkLineEditable is 0 when the line may be worked on and something else when
    // it may not, the opposite sense to a bool.
    EXPECT_NE(bar->checkLineEditable(1, cls, line), 0);
}

TEST_F(MenuEditFields, ALineOrTheTitleEditedInPlaceTakesTheTextOnReturnAndKeepsItsOwnOnEscape)
{
    const CLASSREF file = menu("mFile");
    fldmenueditlist* list = listOn("mFile", 1);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->editInPlace(1));
    EXPECT_EQ(list->editingLine(), 1);
    EXPECT_FALSE(list->editInPlace(3)) << "one edit at a time";
    // The edit runs in a field of its own that takes the focus, which is the only way the test
    // gets hold of it. It has to be fetched again for each edit, because the field of the finished
    // one is not to be used any more.
    fldbasic* editor = FLDglobals().focus;
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor, list);
    str255 shown;
    FLDgetText(editor, shown);
    EXPECT_EQ(std::string(shown.cstring(STRtagOs), size_t(shown.length())), "&New");
    const std::string typed = "&Open...";
    FLDsetText(editor, STRtagOs, typed.data(), int32_t(typed.size()), false);
    editor->keyEvent(FLDgetHwnd(editor), FLDmKeyDown, virtualKey(VCHenter), false);
    // No edit is under way when the editing line is -1. It cannot be 0, because 0 is the title,
    // which is edited in place just as a line is.
    EXPECT_EQ(list->editingLine(), -1);
    EXPECT_EQ(lineText(file, 1), "&Open...");

    // Escape leaves the title as it was; Return stores the new one and lays the titles out.
    ASSERT_TRUE(list->editInPlace(0));
    editor = FLDglobals().focus;
    ASSERT_NE(editor, nullptr);
    FLDsetText(editor, STRtagOs, "Files", 5, false);
    editor->keyEvent(FLDgetHwnd(editor), FLDmKeyDown, virtualKey(VCHescape), false);
    EXPECT_EQ(bar->titleText(1), "&File");
    ASSERT_TRUE(list->editInPlace(0));
    editor = FLDglobals().focus;
    FLDsetText(editor, STRtagOs, "Files", 5, false);
    editor->keyEvent(FLDgetHwnd(editor), FLDmKeyDown, virtualKey(VCHenter), false);
    EXPECT_EQ(bar->titleText(1), "Files");
    // Storing the title has to lay the bar out again: the right edge now follows the width of
    // "Files", where Escape had left both text and layout alone.
    EXPECT_EQ(bar->entry(1).right, 2 + MENUmeasureText("Files", 0) + 12);

    // A disabled bar starts no edit.
    FLDenable(bar, false);
    EXPECT_FALSE(list->editInPlace(1));
}

TEST_F(MenuEditFields, ADoubleClickOnALineWithTextOpensItsMethodsAndASeparatorNone)
{
    const CLASSREF file = menu("mFile");
    const NOTservices saved = NOTserviceTable();
    NOTservices s = saved;
    std::vector<int32_t> opened;
    // Stands in for opening the method editor and only notes the line number, which arrives as the
    // item. The note goes to a local vector, so the saved services are put back at the end of the
    // test.
    s.showMethod = [&](tqappfile* lib, int32_t number, int16_t item, int16_t, int32_t) {
        EXPECT_EQ(lib, file.library);
        EXPECT_EQ(number, file.number);
        opened.push_back(item);
        return true;
    };
    NOTsetServices(s);
    fldmenueditlist* list = listOn("mFile", 3);
    ASSERT_NE(list, nullptr);
    // Clicks 30 pixels in from the left edge and halfway down the line, so the point is inside the
    // line whatever height the font gives it.
    const auto doubleClick = [&](int32_t line) {
        const qrect r = list->lineRect(line);
        list->mouseEvent(FLDgetHwnd(list), FLDmLeftDouble, qkey{}, qpoint{r.left + 30, (r.top + r.bottom) / 2}, false);
    };
    doubleClick(3);
    list->setCurrentLine(2, true);
    doubleClick(2);  // a separator has no methods
    EXPECT_EQ(opened, std::vector<int32_t>{3});
    // A disabled bar opens none and beeps.
    list->setCurrentLine(1, true);
    FLDenable(bar, false);
    EXPECT_FALSE(list->openLineMethods(1));
    // The one beep comes from the disabled bar. The double click on the separator before it opened
    // nothing and made no sound.
    EXPECT_EQ(beeps, 1);
    NOTsetServices(saved);
}

TEST_F(MenuEditFields, TheBarAnswersForTheSelectedMenuAndTheListForItsCurrentLine)
{
    const CLASSREF file = menu("mFile");
    fldmenueditlist* list = listOn("mFile", 3);
    ASSERT_NE(list, nullptr);
    fldval title, result;
    title.setCharData(STRtagOs, "&Edit", 5, 0);
    ASSERT_TRUE(FLDattribute(bar, MENUpropTitle, FLDopAssign, &title, result));
    EXPECT_EQ(lineText(file, 0), "&Edit");
    EXPECT_EQ(bar->entry(1).right, 2 + MENUmeasureText("Edit", 0) + 12);
    fldval off;
    off.setLong(0);
    ASSERT_TRUE(FLDattribute(bar, MENUpropEnabled, FLDopAssign, &off, result));
    EXPECT_FALSE(format(file)->isEnabled(0));

    fldval text;
    ASSERT_TRUE(FLDattribute(list, MENUpropText, FLDopGet, nullptr, text));
    str255 t;
    text.getChar(t);
    EXPECT_EQ(std::string(t.cstring(STRtagInternal), size_t(t.length())), "&Save");
    fldval on;
    on.setLong(1);
    ASSERT_TRUE(FLDattribute(list, MENUpropChecked, FLDopAssign, &on, result));
    EXPECT_TRUE(format(file)->isChecked(3));
    // A disabled bar takes no assignment of a line's property.
    FLDenable(bar, false);
    fldval can;
    ASSERT_TRUE(FLDattribute(list, MENUpropChecked, FLDopCanAssign, nullptr, can));
    EXPECT_EQ(can.getLong(), 0);
    // The call still returns true for a disabled bar, because the property is known; the refusal
    // shows only in the class. The value in off is still 0, so a line that stays checked proves
    // that nothing was stored.
    ASSERT_TRUE(FLDattribute(list, MENUpropChecked, FLDopAssign, &off, result));
    EXPECT_TRUE(format(file)->isChecked(3));
}

TEST_F(MenuEditFields, ADroppedLineMovesWithinItsMenuOrIsCopiedFromAnother)
{
    const CLASSREF file = menu("mFile"), one = menu("mOne");
    fldmenueditlist* list = listOn("mFile", 0);
    ASSERT_NE(list, nullptr);
    const int32_t newId = format(file)->lineIdent(1);
    // "&New" to the end: the separator and "&Save" move up.
    ASSERT_TRUE(list->dropLine(*list, 1, 4));
    EXPECT_EQ(lineText(file, 1), "");
    EXPECT_EQ(lineText(file, 2), "&Save");
    EXPECT_EQ(lineText(file, 3), "&New");
    EXPECT_EQ(format(file)->lineIdent(3), newId) << "the line keeps its id";
    EXPECT_EQ(format(file)->getKey(3, 1).key, 'N');
    EXPECT_EQ(list->getCurrentLine(), 3);
    // And back to the top.
    ASSERT_TRUE(list->dropLine(*list, 3, 1));
    EXPECT_EQ(lineText(file, 1), "&New");
    EXPECT_EQ(lineText(file, 3), "&Save");

    // From another editor's list: copied, the source keeps its line.
    fldbasic* otherWindow = openWindow(qrect{20, 20, 319, 219});
    FLDCREATE rec;
    rec.initFromParent(otherWindow, nullptr);
    rec.kind = FLDkindMenuEditBar;
    rec.rect = qrect{0, 0, 299, 19};
    auto* otherBar = new fldmenueditbar(&rec);
    otherBar->setDefaults();
    otherBar->createWindow(rec);
    ASSERT_TRUE(otherBar->addTitle(one, CLASSREF{}));
    otherBar->selectTitle(1);
    fldmenueditlist* other = otherBar->lineList();
    ASSERT_NE(other, nullptr);
    // The source list belongs to another bar and another menu, so the line is copied: mFile grows
    // from 3 lines to 4 with "Only" at 2, and mOne still has its one line.
    ASSERT_TRUE(list->dropLine(*other, 1, 2));
    EXPECT_EQ(format(file)->lineCountOf(), 4);
    EXPECT_EQ(lineText(file, 2), "Only");
    EXPECT_EQ(format(one)->lineCountOf(), 1);
    EXPECT_EQ(list->getCurrentLine(), 2);

    // Drops are taken only from menu editor lists, and only while the bar is enabled.
    FLDdragRecord drag;
    drag.source = other;
    drag.sourceSerial = FLDserialOf(other);
    // This message only asks whether a drop would be taken: 1 is yes and 0 is no. The bar is
    // refused as a source although it belongs to the same editor, since what counts is that the
    // source is a menu editor list.
    EXPECT_EQ(list->dragDrop(FLDgetHwnd(list), FLDmDragDrop, FLDdragMayDrop, intptr_t(&drag), 0), 1);
    drag.source = bar;
    drag.sourceSerial = FLDserialOf(bar);
    EXPECT_EQ(list->dragDrop(FLDgetHwnd(list), FLDmDragDrop, FLDdragMayDrop, intptr_t(&drag), 0), 0);
    FLDenable(bar, false);
    EXPECT_FALSE(list->dropLine(*list, 1, 3));
}

TEST_F(MenuEditFields, ALineDraggedWithTheMouseMovesToTheLineItIsDroppedOn)
{
    const CLASSREF file = menu("mFile");
    fldmenueditlist* list = listOn("mFile", 1);
    ASSERT_NE(list, nullptr);
    const auto mouse = [&](uint32_t message, qpoint p) {
        // Once a drag has captured the mouse, messages belong to the capturing window, so the
        // point, given in the list's coordinates, is converted to that window first. Before the
        // capture both windows are the same.
        os::Win w = WNDgetCapture(1) ? WNDgetCapture(1) : FLDgetHwnd(list);
        WNDmapWindowPoint(FLDgetHwnd(list), w, &p);
        list->dragDrop(w, message, 0, os::makeLong(p.x, p.y), 0);
    };
    const qrect first = list->lineRect(1), third = list->lineRect(3);
    mouse(FLDmLeftDown, qpoint{first.left + 30, first.top + 5});
    mouse(FLDmMouseMove, qpoint{first.left + 30, first.top + 15});
    ASSERT_NE(FLDglobals().drag, nullptr);
    mouse(FLDmMouseMove, qpoint{third.left + 30, third.top + 5});
    mouse(FLDmLeftUp, qpoint{third.left + 30, third.top + 5});
    EXPECT_EQ(FLDglobals().drag, nullptr);
    EXPECT_EQ(lineText(file, 1), "");
    EXPECT_EQ(lineText(file, 2), "&New");
    EXPECT_EQ(lineText(file, 3), "&Save");
}

TEST_F(MenuEditFields, ASubclassShowsItsInheritedLinesUnchangedAndAddsAndMovesOnlyItsOwn)
{
    const CLASSREF file = menu("mFile"), orders = menu("mOrders");
    fldmenueditlist* list = listOn("mOrders", 1);
    ASSERT_NE(list, nullptr);
    // The running menu's lines: the superclass's first, where the class puts them.
    ASSERT_EQ(list->getLineCount(), 5);
    EXPECT_EQ(list->getLineText(1), "&New");
    EXPECT_EQ(list->getLineText(3), "&Save");
    EXPECT_EQ(list->getLineText(4), "&Print");
    CLASSREF cls;
    int32_t line = 0;
    bool readOnly = false;
    ASSERT_TRUE(bar->resolveLine(3, cls, line, readOnly));
    EXPECT_TRUE(cls.library == file.library && cls.number == file.number && line == 3 && readOnly);
    ASSERT_TRUE(bar->resolveLine(5, cls, line, readOnly));
    EXPECT_TRUE(cls.number == orders.number && line == 2 && !readOnly);

    // Typing, a shortcut, Delete and property assignments leave an inherited line as it is.
    type(list, "X");
    press(list, qkey::qkeyChar('K', false, false, true));
    list->setCurrentLine(3, true);
    press(list, virtualKey(VCHdelete));
    fldval on, result, can;
    on.setLong(1);
    ASSERT_TRUE(FLDattribute(list, MENUpropChecked, FLDopAssign, &on, result));
    ASSERT_TRUE(FLDattribute(list, MENUpropChecked, FLDopCanAssign, nullptr, can));
    EXPECT_EQ(can.getLong(), 0);
    // Four attempts were made, a character, a shortcut, Delete and an assignment, and they beep
    // twice between them. The checks below read mFile itself, because a wrongly routed edit would
    // change the superclass for every menu built on it.
    EXPECT_EQ(beeps, 2);
    EXPECT_EQ(lineText(file, 1), "&New");
    EXPECT_EQ(format(file)->getKey(1, 1).key, 'N');
    EXPECT_EQ(format(file)->lineCountOf(), 3);
    EXPECT_FALSE(format(file)->isChecked(3));
    EXPECT_FALSE(list->editInPlace(3));
    EXPECT_FALSE(list->dropLine(*list, 2, 5)) << "an inherited line does not move";
    // The title too is the superclass's: shown, not edited here.
    EXPECT_TRUE(bar->titleInherited());
    EXPECT_EQ(bar->titleText(1), "&File");
    EXPECT_FALSE(list->editInPlace(0));
    EXPECT_FALSE(list->setLineText("&Orders", 0));
    EXPECT_EQ(lineText(file, 0), "&File");
    // Its methods are its own class's.
    EXPECT_EQ(bar->checkLineEditable(1, cls, line), 0);
    EXPECT_TRUE(cls.number == file.number && line == 1);

    // Return on an inherited line: the new line goes before the class's next own line.
    list->setCurrentLine(2, true);
    press(list, virtualKey(VCHenter));
    EXPECT_EQ(format(file)->lineCountOf(), 3);
    ASSERT_EQ(format(orders)->lineCountOf(), 3);
    EXPECT_EQ(list->getLineCount(), 6);
    EXPECT_EQ(list->getCurrentLine(), 4);
    type(list, "Find");
    EXPECT_EQ(lineText(orders, 1), "Find");
    EXPECT_EQ(list->getLineText(4), "Find");

    // P&ost dropped on the first line: before the class's own lines, after the inherited ones.
    ASSERT_TRUE(list->dropLine(*list, 6, 1));
    EXPECT_EQ(lineText(orders, 1), "P&ost");
    EXPECT_EQ(lineText(orders, 2), "Find");
    EXPECT_EQ(list->getCurrentLine(), 4);
    EXPECT_EQ(list->getLineText(4), "P&ost");
    // The own line deleted: the inherited ones stay.
    list->deleteLine(4);
    EXPECT_EQ(format(orders)->lineCountOf(), 2);
    EXPECT_EQ(list->getLineCount(), 5);
    EXPECT_EQ(list->getLineText(4), "Find");
}
