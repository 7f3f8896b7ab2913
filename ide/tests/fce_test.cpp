// The file class editor: type codes and their lists, the window's lists and commands, column and
// index commits with their refusals, the three dialogs, and the class as stored afterwards (read
// again, and made into a data file).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/dialogtemplate.h"
#include "core/file.h"
#include "core/queue.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "ide/fileclasses/fcedialogs.h"
#include "ide/fileclasses/fceeditor.h"
#include "ide/fileclasses/fcenums.h"
#include "ide/fileclasses/fcetypes.h"
#include "ide/tests/dfmaintfixture.h"
#include "library/classref.h"
#include "library/filefmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/prefsitem.h"
#include "library/systables.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

// ---- type codes (no library needed) ----

class FceTypes : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite; the tests here share this environment and
    // make no library of their own.
    static void SetUpTestSuite() { DXMtestEnvironment(); }
};

TEST_F(FceTypes, DescriptorsAndEntriesTranslateBothWays)
{
    // Each row is checked in both directions, so an entry pair and its type and subtype must
    // belong together one to one. Entry 5/7, for instance, gives date subtype 20, and date subtype
    // 20 must lead back to 5/7. A second pair for the same type and subtype would fail on the way
    // back.
    struct row {
        int typeEntry, subEntry, type, subtype;
    } rows[] = {
        {1, 0, fftChar, 0},     {2, 0, fftChar, 1},    {3, 1, fftInteger, 0}, {3, 2, fftInteger, 32},
        {3, 3, fftNumber, 32},  {3, 4, fftNumber, 34}, {3, 5, fftNumber, 24},  {3, 6, fftNumber, 0},
        {3, 12, fftNumber, 6},  {3, 16, fftNumber, 14}, {5, 1, fftDate, 0},    {5, 4, fftDate, 6},
        {5, 5, fftDate, 4},     {5, 7, fftDate, 20},   {8, 0, fftList, 0},     {9, 0, fftList, 1},
        {10, 0, fftObject, 0},  {13, 0, fftObjRef, 0}, {14, 0, fftReference, 0},
    };
    for (const row& r : rows) {
        fftdesc t;
        t.length = 30;
        TYPEfromMenu(t, r.typeEntry, r.subEntry);
        EXPECT_EQ(t.type, r.type) << r.typeEntry << "/" << r.subEntry;
        EXPECT_EQ(t.subtype, r.subtype) << r.typeEntry << "/" << r.subEntry;
        int te = 0, se = 0;
        TYPEtoMenu(t, te, se);
        EXPECT_EQ(te, r.typeEntry) << "back for " << r.type << "/" << r.subtype;
        EXPECT_EQ(se, r.subEntry) << "back for " << r.type << "/" << r.subtype;
    }
    fftdesc list;
    // A length is set first so that the 0 expected below shows the call cleared it, not that it
    // was empty from the start.
    list.length = 30;
    TYPEfromMenu(list, 8, 0);
    EXPECT_EQ(list.length, 0) << "a list has no length";
    // The members are type, subtype and length. Entry 99 matches no type, so the call has to
    // return without touching what was there.
    fftdesc kept{fftBool, 7, 3};
    TYPEfromMenu(kept, 99, 0);
    EXPECT_EQ(kept.type, fftBool) << "an unknown entry leaves the descriptor";
}

TEST_F(FceTypes, SubtypeEntriesOfTheEdgeCases)
{
    int te = 0, se = 0;
    TYPEtoMenu(fftdesc{fftInteger, TYPEnoSubtype, 0}, te, se);
    EXPECT_EQ(se, 0);
    // The first five date entries are fixed and the library's formats follow them, so format k
    // sits at entry 5 + k. Here k is 1002 - 1000 = 2, which makes entry 7.
    TYPEtoMenu(fftdesc{fftDate, 1002, 0}, te, se);
    EXPECT_EQ(se, 7) << "1000 + k is date format k";
    TYPEtoMenu(fftdesc{fftDate, TYPEnoSubtype, 0}, te, se);
    EXPECT_EQ(se, 1);
    TYPEtoMenu(fftdesc{fftBinary, 0, 10}, te, se);
    EXPECT_EQ(te, 11);
    std::string t;
    TYPEdetailText(t, fftdesc{fftNumber, 2, 0}, nullptr, false);
    // The loaded text ends in a plus sign that the detail text goes without. Adding it back lets
    // the two be compared without spelling the text out in the test.
    EXPECT_EQ(t + "+", loadedText(3226));
    TYPEdetailText(t, fftdesc{fftNumber, 34, 0}, nullptr, false);
    EXPECT_EQ(t + "+", loadedText(3222));
    TYPEdetailText(t, fftdesc{fftBinary, 0, 10}, nullptr, false);
    EXPECT_EQ(t, loadedText(14026));
    TYPEdetailText(t, fftdesc{fftChar, 0, 40}, nullptr, false);
    EXPECT_EQ(t, "40");
    TYPEdetailText(t, fftdesc{fftChar, 0, 40}, nullptr, true);
    EXPECT_EQ(t, loadedText(14026)) << "the no-detail flag";
    // TYPEname returns the number of the text it used. For the empty type the flag picks between
    // two texts, so both settings are checked.
    EXPECT_EQ(TYPEname(t, fftdesc{fftEmpty, 0, 0}, true), 24989);
    EXPECT_EQ(TYPEname(t, fftdesc{fftEmpty, 0, 0}, false), 3025);
    EXPECT_EQ(TYPEname(t, fftdesc{fftList, 1, 0}, false), 3033);
    EXPECT_EQ(TYPEname(t, fftdesc{fftInteger, 0, 0}, false), 3011);
}

TEST_F(FceTypes, ListsAndIcons)
{
    FCEchoiceList all, fileClass;
    NEWFMODfillTypeList(all, true);
    NEWFMODfillTypeList(fileClass, false);
    EXPECT_EQ(fileClass.lines.size(), 14u);
    EXPECT_EQ(all.lines.size(), fileClass.lines.size() + 1) << "the file class list lacks the last type";
    EXPECT_EQ(fileClass.current, 1);

    FCEchoiceList numbers, dates, list;
    NEWFMODfillSubtypeList(numbers, 3, nullptr, nullptr, false);
    EXPECT_EQ(numbers.lines.size(), 16u) << "texts 3235 adds no entry";
    NEWFMODfillSubtypeList(dates, 5, nullptr, nullptr, false);
    EXPECT_EQ(dates.lines.size(), 5u) << "no library: no date formats";
    // The line is planted before the call: if the function cleared the list first and then found
    // nothing to add, it would be gone.
    list.lines = {"kept"};
    NEWFMODfillSubtypeList(list, 8, nullptr, nullptr, false);
    EXPECT_EQ(list.lines, std::vector<std::string>{"kept"}) << "lists without the class flag are left alone";

    // A class in another library is written separator, library, separator, class. The separator is
    // asked for at run time and not written into the expected names.
    std::string sep(1, FCElibrarySeparator());
    std::string qualified = sep + "lib" + sep + "Obj", plain = "Obj", empty;
    // A null name and an empty name differ: without a string there is no icon, while an empty
    // string in an object column still gets the class icon.
    EXPECT_EQ(NEWFMODsubtypeIcon(nullptr, fftObject), 0);
    EXPECT_EQ(NEWFMODsubtypeIcon(&qualified, fftList), FCEiconQualified);
    EXPECT_EQ(NEWFMODsubtypeIcon(&plain, fftObject), FCEiconClass);
    EXPECT_EQ(NEWFMODsubtypeIcon(&plain, fftList), 0);
    EXPECT_EQ(NEWFMODsubtypeIcon(&empty, fftObject), FCEiconClass);
}

TEST_F(FceTypes, NumberSetsAndObjectCells)
{
    // Bit n stands for number set n + 1. Bits 0 to 2 become 1-3, bit 4 stands alone as 5, and bits
    // 6 to 8 become 7-9; runs are joined by a dash and groups parted by a blank.
    EXPECT_EQ(FCEnumberSetText((1u << 0) | (1u << 1) | (1u << 2) | (1u << 4) | (1u << 6) | (1u << 7) | (1u << 8)),
              "1-3 5 7-9");
    EXPECT_EQ(FCEnumberSetText(0), "");
    // The top bit, 31, is set 32. The constant has to be unsigned, since the value does not fit a
    // signed 32-bit integer.
    EXPECT_EQ(FCEnumberSetText(0x80000000u), "32");
    std::string sep(1, FCElibrarySeparator());
    // The cell is two lead bytes, four bytes of icon number with the high byte first, then a blank
    // and the class name. 0x0674 is 6 * 256 + 116 = 1652, and 0x06b0 is 6 * 256 + 176 = 1712.
    std::string cell = FCEobjectClassCell(sep + "other" + sep + "Thing");
    EXPECT_EQ(cell.substr(0, 2), std::string("\x1b\x08"));
    // The length 4 is given because the literal starts with zero bytes; without it the string
    // would end before its first character.
    EXPECT_EQ(cell.substr(2, 4), std::string("\0\0\x06\x74", 4)) << "icon 1652";
    EXPECT_EQ(cell.substr(6), " Thing") << "the library part goes";
    // With one leading separator and no second one there is no library part to cut off, and the
    // name is shown with a question mark before it.
    EXPECT_EQ(FCEobjectClassCell(sep + "Thing").substr(6), " ?Thing");
    cell = FCEobjectClassCell("Thing");
    EXPECT_EQ(cell.substr(2, 4), std::string("\0\0\x06\xb0", 4)) << "icon 1712";
    EXPECT_EQ(cell.substr(6), " Thing");
}

// The windows find their fields by number, so a number lost from a template would show up at run
// time, not when compiling. The check goes one way: a template may hold further items that are not
// listed here.
TEST_F(FceTypes, TheTemplatesHoldEveryFieldTheWindowsName)
{
    struct dialog {
        uint32_t number;
        std::vector<int> fields;
    } dialogs[] = {
        {FCEfieldsTemplate, {3, 4, 5, 6, 7, 10, 12, 13, 14, 15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 901, 902, 903, 904, 905}},
        {FCEconnectionsWindow, {1, 254}},
        {FCEmodeWindow, {1, 2, 3, 4, 255}},
        {FCEsizeWindow, {1, 7, 902}},
    };
    for (const dialog& d : dialogs) {
        RESreader reader;
        // An assertion, not an expectation: with no open reader the item loop below would have
        // nothing valid to read.
        ASSERT_TRUE(RESopen(reader, d.number, 0, 0, 0)) << d.number;
        std::vector<int> ids;
        RESitem item;
        while (RESnextItem(reader, item))
            ids.push_back(item.id);
        RESclose(reader);
        for (int f : d.fields)
            EXPECT_NE(std::find(ids.begin(), ids.end(), f), ids.end()) << "template " << d.number << " field " << f;
    }
    RESreader outer;
    EXPECT_TRUE(RESopen(outer, FCEwindowTemplate, 0, 0, 0));
    RESclose(outer);
}

// ---- the editor over a library ----

struct boxes {
    // Message texts in the order they were shown. Tests clear the list just before a step so that
    // what is found afterwards comes from that step.
    std::vector<std::string> shown;
    std::vector<int> answers;  // answers in order; Yes (6) when they run out
};

// Runs the editor over a small library built from class sources. The tests act through the same
// event and command functions the window uses, then read the class back through a new filefmt, so
// they compare stored state with what the fields and lists show.
class Fce : public DataMaintTest {
protected:
    void SetUp() override
    {
        // Many tests rely on this order: Code is column 1, Qty 2, Note 3 and Price 4, and Code's
        // index is index 1. Other supplies a column name for the check across classes, and Thing
        // is the one object class. The sources must be set before the base SetUp, which builds the
        // library from them.
        sources = {{"Items.cls", "class Items\nkind file\ncolumn Code character 100 indexed\ncolumn Qty integer\n"
                                 "column Note character 20\ncolumn Price number 2dp\n"},
                   {"Empty.cls", "class Empty\nkind file\n"},
                   {"Other.cls", "class Other\nkind file\ncolumn Ref character 10\n"},
                   {"Thing.cls", "class Thing\nkind object\n"}};
        DataMaintTest::SetUp();
        // The name tests depend on this: "qty" has to clash with Qty, and index columns typed in
        // lower case have to be found.
        library->settings.flag6 = false;  // names compared without case
        // Replaces the message boxes, so no test waits for a user. The function holds a pointer to
        // this fixture, which is why TearDown must take it out again before the fixture goes.
        MSGsetAnswerer([this](const MSGbox& box) {
            b.shown.push_back(box.message);
            if (b.answers.empty())
                return 6;
            int a = b.answers.front();
            b.answers.erase(b.answers.begin());
            return a;
        });
    }
    void TearDown() override
    {
        // Closing takes the editor off the list, which is what ends the loop. It happens while the
        // answerer is still in place, since closing may put up a message, and before the base
        // class takes down the library the editors work on.
        while (!FCEeditors().empty())
            FCEclose(FCEeditors().back());
        MSGsetAnswerer(nullptr);
        DataMaintTest::TearDown();
    }
    CLASSREF classNamed(const std::string& name)
    {
        // A failed lookup is reported with the class name, but the test goes on with whatever
        // number is left, 0 if the lookup wrote none.
        int32_t number = 0;
        int kind = 0;
        EXPECT_TRUE(library->findClassByName(internalText(name), number, kind, true, true)) << name;
        return CLASSREF{library.get(), number};
    }
    fileclasseditor& open(const std::string& name, const FCEgoTo* goTo = nullptr)
    {
        // FCEopen returns a status, 0 for success, and not the editor, so the editor is looked up
        // by its class afterwards.
        EXPECT_EQ(FCEopen(classNamed(name), goTo), 0);
        return *FCEfind(classNamed(name));
    }
    bool type(fileclasseditor& e, int field, const std::string& text)
    {
        // Imitates typing and then leaving the field: the text is put in without an event, and the
        // leave event makes the commit. The result tells whether the focus may move on; false
        // stands for a refused text, but also for a cleared name.
        e.field(field).text = text;
        return FCEhandleChildEvent(e, field, FCEevLeave);
    }
    void selectLine(fileclasseditor& e, int line)
    {
        // Lines count from 1, so line n is column n and its cells are at lines[n - 1]. The line is
        // made current before the click because the handler takes the selection from the list.
        e.columnList.current = line;
        FCEhandleChildEvent(e, FCEfColumnList, FCEevClick);
    }
    void pick(fileclasseditor& e, int typeEntry, int subEntry)
    {
        // The type goes first, because its event decides what the subtype list holds. A subEntry
        // of 0 leaves the subtype as the type pick set it.
        e.typeList.current = typeEntry;
        FCEhandleChildEvent(e, FCEfType, FCEevPick);
        if (subEntry) {
            e.subtypeList.current = subEntry;
            FCEhandleChildEvent(e, FCEfSubtype, FCEevPick);
        }
    }
    void check(fileclasseditor& e, int field, bool on)
    {
        // The box gets its new state before the event, as with a control that has already switched
        // when it reports the click. The handler may set it back, as it does when a question is
        // answered No.
        e.field(field).checked = on;
        FCEhandleChildEvent(e, field, FCEevClick);
    }
    // The stored column: name, type, subtype, length, indexed, key length.
    struct column {
        // The defaults double as the answer for a column that does not exist: empty name, type 0,
        // not indexed.
        std::string name;
        int type = 0, subtype = 0, length = 0;
        bool indexed = false;
        int key = 0;
    };
    column stored(fileclasseditor& e, int n)
    {
        // A new filefmt for each call, so the result is what the class holds now and not what an
        // earlier reader or the editor's fields remember.
        filefmt fmt(e.library(), e.cls.number);
        column c;
        if (n > fmt.columnCount())
            return c;
        // The getters below take no column number; they read the column made current here. The
        // count is tested first so that asking about a missing column stays a plain read.
        fmt.ensureColumn(n);
        str255 name;
        fmt.getColumnName(name);
        c.name = textOf(name);
        FILEFMTtype t;
        fmt.getColumnType(t);
        c.type = t.type.type;
        c.subtype = t.type.subtype;
        c.length = t.type.length;
        c.indexed = t.indexed;
        c.key = t.keyLength;
        return c;
    }
    std::vector<int> indexColumns(fileclasseditor& e, int index)
    {
        // Gives the column numbers in key order, which matters because the same columns in another
        // order are a different index. An index number past the last one gives an empty list.
        filefmt fmt(e.library(), e.cls.number);
        std::vector<int> out;
        if (index > fmt.indexCount())
            return out;
        fmt.selectIndex(index);
        for (int k = 1; k <= fmt.indexPartCount(); ++k) {
            RECDEFkeyPart p;
            fmt.getIndexPart(k, p);
            out.push_back(p.column);
        }
        return out;
    }
    int columnCount(fileclasseditor& e)
    {
        // Unnamed columns are counted too, as long as they are in the class.
        filefmt fmt(e.library(), e.cls.number);
        return fmt.columnCount();
    }
    // Calling back() on an empty vector is undefined, so with no message shown the result is an
    // empty string and the comparison simply fails.
    std::string last() { return b.shown.empty() ? std::string() : b.shown.back(); }
    boxes b;
};

TEST_F(Fce, ANewFileClassOpensEmptyAndNamingALineMakesTheColumnsUpToIt)
{
    fileclasseditor& e = open("Empty");
    ASSERT_EQ(e.columnList.lines.size(), 400u);
    EXPECT_EQ(e.columnList.current, 1);
    EXPECT_EQ(e.column, 1);
    EXPECT_EQ(e.columnList.lines[0][0], "");
    EXPECT_EQ(e.columnList.lines[399][3], loadedText(FCEtxtNo));
    EXPECT_TRUE(e.columnView);
    // The window text has a $ where the name goes. What stands before it is kept, and the library
    // and class name follow.
    EXPECT_EQ(e.title, loadedText(3000).substr(0, loadedText(3000).find('$')) + "shop.Empty");

    selectLine(e, 5);
    EXPECT_TRUE(type(e, FCEfName, "Total"));
    EXPECT_EQ(columnCount(e), 5) << "columns 1-4 come unnamed";
    EXPECT_EQ(e.columnList.lines[4][0], "Total");
    selectLine(e, 8);
    EXPECT_TRUE(type(e, FCEfName, "Later"));
    EXPECT_EQ(columnCount(e), 8);
    EXPECT_FALSE(type(e, FCEfName, "")) << "clearing answers 14: the focus stays without a message";
    EXPECT_TRUE(b.shown.empty());
    FCEcommand(e, FCEcmdClose, 0, 0);
    EXPECT_EQ(columnCount(e), 5) << "saving drops unnamed columns from the end only";
    EXPECT_EQ(stored(e, 1).name, "");
}

TEST_F(Fce, OneEditorPerClassAndTheGoToRequest)
{
    fileclasseditor& e = open("Items");
    EXPECT_EQ(e.field(FCEfName).text, "Code");
    // The request is a column number and a part code. With an editor already open for the class it
    // is carried out there, moving the selection and the focus.
    FCEgoTo request{3, FCEpartDescription};
    e.postedFocus.clear();
    EXPECT_EQ(FCEopen(classNamed("Items"), &request), 0);
    EXPECT_EQ(FCEeditors().size(), 1u) << "no second window";
    EXPECT_EQ(e.columnList.current, 3);
    EXPECT_EQ(e.field(FCEfName).text, "Note");
    EXPECT_EQ(e.postedFocus, std::vector<int>{FCEfDescription});
    FCEgoTo partFour{2, 4};
    // Emptied again, so that a focus left from the first request is not taken for an effect of the
    // second. The column part of the request still works, as column 2 shows.
    e.postedFocus.clear();
    FCEopen(classNamed("Items"), &partFour);
    EXPECT_EQ(e.column, 2);
    EXPECT_TRUE(e.postedFocus.empty()) << "an unknown part code selects nothing";

    // The column is set directly, without a click, to bring the command to the end of the 400
    // lines.
    e.column = 400;
    FCEcommand(e, FCEcmdNextColumn, 0, 0);
    EXPECT_EQ(e.column, 400) << "the last column beeps";
    e.column = 2;
    // Starting from column 2, the command with 2300 added has to do the same as the plain one and
    // arrive at 3.
    FCEcommand(e, 2300 + FCEcmdNextColumn, 0, 0);
    EXPECT_EQ(e.column, 3) << "numbers above 2000 lose 2300";
}

TEST_F(Fce, AReadOnlyClassIsNotOpened)
{
    EXPECT_NE(FCEopen(classNamed("Thing"), nullptr), 0) << "an object class has no columns";
    EXPECT_NE(FCEopen(CLASSREF{library.get(), 99999}, nullptr), 0);
    EXPECT_TRUE(FCEeditors().empty());
    // Items opens with status 0 in the other tests, so the refusal here comes from the access
    // level alone. It is put back afterwards, as the teardown still works with this library.
    library->accessLevel = -1;
    EXPECT_NE(FCEopen(classNamed("Items"), nullptr), 0);
    EXPECT_TRUE(FCEeditors().empty());
    library->accessLevel = 0;
}

TEST_F(Fce, DateSubtypesFollowTheLibrarysFormats)
{
    LIBdefaultDateFormats(*library);
    int formats = LIBdateFormatCount(*library);
    // The rest of the test asks for format 2, so it stops here if there are fewer than two.
    ASSERT_GE(formats, 2);
    FCEchoiceList dates;
    NEWFMODfillSubtypeList(dates, 5, library.get(), nullptr, false);
    EXPECT_EQ(int(dates.lines.size()), 5 + formats);
    str255 second;
    LIBgetDateFormat(*library, 2, second, true);
    std::string t;
    TYPEdetailText(t, fftdesc{fftDate, 20, 0}, library.get(), false);
    EXPECT_EQ(t, loadedText(FCEtxtDateFormat) + textOf(second));
    // Five fixed entries plus format 2 make entry 7, which is index 6 of the vector. Subtype 20
    // shows the same text and is what entry 7 stores, so list, text and descriptor agree.
    EXPECT_EQ(dates.lines[6], t) << "entry 7 is date format 2";
    fftdesc d;
    TYPEfromMenu(d, 5, 7);
    EXPECT_EQ(d.subtype, 20);
}

TEST_F(Fce, TheClassLayerReachesOpenEditors)
{
    CLASSREF items = classNamed("Items");
    EXPECT_FALSE(FCEhasEditor(items.library, items.number));
    fileclasseditor& e = open("Items");
    EXPECT_TRUE(FCEhasEditor(items.library, items.number));
    EXPECT_EQ(library->getEditor(items.number, 0), &e) << "the editor is attached to the class";
    EXPECT_FALSE(FCEeditorCommit(nullptr, *library, items.number));
    // Column 6 of a four-column class: column 5 comes along unnamed, and since a named column
    // follows it, saving keeps it. That gives the 6 counted below.
    selectLine(e, 6);
    EXPECT_TRUE(type(e, FCEfName, "Later"));
    EXPECT_TRUE(FCEeditorCommit(&e, *library, items.number));
    // The definition belongs to the caller and has to be freed with RECDEFdelete.
    recdef* def = classDefinition("Items");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(def), 6) << "the commit saved the class";
    RECDEFdelete(def);
    // Planted in the editor's list and not in the class; the refresh must read the class again to
    // get rid of it.
    e.columnList.lines[5][0] = "stale";
    FCErefreshEditors(items.library, items.number);
    EXPECT_EQ(e.columnList.lines[5][0], "Later");
}

TEST_F(Fce, ReadOnlyStateKeepsTheListsUsable)
{
    fileclasseditor& e = open("Items");
    // Fields that change the class refuse input, while the two lists and the others in the second
    // loop stay usable, so a read-only class can still be looked through.
    FCEeventProc(e, FCEmsgState, FCEstateReadOnly, 1, nullptr);
    for (int n : {3, 4, 5, 7, 15, 19, 20, 24})
        EXPECT_TRUE(e.field(n).refuses) << n;
    for (int n : {10, 17, 26})
        EXPECT_FALSE(e.field(n).refuses) << n;
    // The field's own flag and the window's read-only state are separate. Lifting the first while
    // the second is on must not open the field; it opens when the state is taken back below.
    FCEsetFieldReadOnly(e, FCEfName, false);
    EXPECT_TRUE(e.field(FCEfName).refuses) << "the read-only bit wins";
    FCEmessageAnswer a;
    FCEeventProc(e, FCEmsgMenusSetUp, 0, 0, &a);
    EXPECT_FALSE(a.enabled2312);
    FCEeventProc(e, FCEmsgState, FCEstateReadOnly, 0, nullptr);
    EXPECT_FALSE(e.field(FCEfName).refuses);
}

TEST_F(Fce, ColumnNames)
{
    fileclasseditor& e = open("Items");
    selectLine(e, 5);
    // A blank in a typed name becomes an underscore before the name is stored.
    EXPECT_TRUE(type(e, FCEfName, "cust name"));
    EXPECT_EQ(stored(e, 5).name, "cust_name");
    // The option belongs to the library, so it is set back below; the later names in this test are
    // expected as typed.
    library->namesAsTyped = 0;  // the upper-case-names option
    selectLine(e, 6);
    EXPECT_TRUE(type(e, FCEfName, "cust name2"));
    EXPECT_EQ(stored(e, 6).name, "CUST_NAME2");
    library->namesAsTyped = 1;

    struct refusal {
        const char* name;
        int text;
    } refusals[] = {{"1abc", FCEtxtBadName}, {"a-b", FCEtxtBadName}, {"a b-c", FCEtxtBadName}, {"qty", FCEtxtNameTaken}};
    selectLine(e, 3);
    for (const refusal& r : refusals) {
        b.shown.clear();
        EXPECT_FALSE(type(e, FCEfName, r.name)) << r.name;
        EXPECT_EQ(last(), loadedText(r.text)) << r.name;
        EXPECT_EQ(stored(e, 3).name, "Note") << "nothing stored for " << r.name;
    }
    // The column being renamed is left out of the comparison; otherwise Note could not become
    // NOTE, since case makes no difference.
    EXPECT_TRUE(type(e, FCEfName, "NOTE")) << "a change of case only";
    EXPECT_EQ(stored(e, 3).name, "NOTE");

    // Ref exists in Other and not in Items, so with the check off the same name goes through at
    // the end.
    FCEsetCrossClassCheck(library.get(), true);
    b.shown.clear();
    EXPECT_FALSE(type(e, FCEfName, "Ref")) << "a column of another file class";
    EXPECT_EQ(last(), loadedText(FCEtxtNameTaken));
    FCEsetCrossClassCheck(library.get(), false);
    EXPECT_TRUE(type(e, FCEfName, "Ref"));
}

TEST_F(Fce, TypesLengthsAndOptions)
{
    fileclasseditor& e = open("Items");
    selectLine(e, 2);
    // Entry 3/8 stores a number of subtype 2. The list cell, the subtype field and both labels
    // have to follow the type in the same step.
    pick(e, 3, 8);
    EXPECT_EQ(stored(e, 2).type, fftNumber);
    EXPECT_EQ(stored(e, 2).subtype, 2);
    EXPECT_EQ(e.columnList.lines[1][2] + "+", loadedText(3226));
    EXPECT_FALSE(e.field(FCEfLength).shown);
    EXPECT_TRUE(e.field(FCEfSubtype).shown);
    EXPECT_EQ(e.field(FCEfSubtypeLabel).text, loadedText(FCEtxtLabelNumber));
    EXPECT_EQ(e.field(FCEfOptionBit1).text, loadedText(FCEtxtBitLabelNumber));

    pick(e, 4, 0);
    EXPECT_EQ(stored(e, 2).type, fftBool);
    EXPECT_FALSE(e.field(FCEfLength).shown || e.field(FCEfSubtype).shown || e.field(FCEfSubtypeLabel).shown);

    // A sequence brings its index with it: the column is indexed although the box was not clicked,
    // and the three option boxes then refuse changes.
    pick(e, 6, 0);
    column seq = stored(e, 2);
    EXPECT_EQ(seq.type, fftSequence);
    EXPECT_TRUE(seq.indexed);
    EXPECT_TRUE(e.field(FCEfOptionSet).checked && !e.field(FCEfOptionClear).checked);
    for (int n : {12, 13, 14})
        EXPECT_TRUE(e.field(n).refuses) << n;

    for (int entry : {7, 8, 9, 10, 11, 12, 14}) {
        // Sets the entry and calls the display function directly, without a pick event, to see
        // which types lock the number set field. Entry 1 afterwards shows that the lock is lifted
        // again.
        e.typeList.current = entry;
        FCEshowType(e);
        EXPECT_TRUE(e.field(FCEfNumberSet).refuses) << entry;
    }
    e.typeList.current = 1;
    FCEshowType(e);
    EXPECT_FALSE(e.field(FCEfNumberSet).refuses);

    selectLine(e, 3);
    // A negative number, a value just above a hundred million, a trailing letter and an empty
    // field are all refused with the same message, and the stored length stays at 20.
    for (const char* bad : {"-1", "100000001", "1a", ""}) {
        b.shown.clear();
        EXPECT_FALSE(type(e, FCEfLength, bad)) << bad;
        EXPECT_EQ(last(), loadedText(FCEtxtBadLength)) << bad;
    }
    EXPECT_EQ(stored(e, 3).length, 20);
    EXPECT_TRUE(type(e, FCEfLength, "30"));
    EXPECT_EQ(stored(e, 3).length, 30);
    EXPECT_EQ(e.columnList.lines[2][2], "30");

    // The box and the stored flag run opposite ways: clearing the box sets the flag. The filefmt
    // below is made after the click so that it reads the new state.
    check(e, FCEfOptionBit1, false);
    EXPECT_FALSE(e.field(FCEfOptionBit1).checked);
    filefmt fmt(e.library(), e.cls.number);
    fmt.ensureColumn(3);
    bool a = false, bb = false;
    fmt.getColumnFlags(a, bb);
    EXPECT_TRUE(a) << "bit 1 set when check box 14 is clear";
    EXPECT_EQ(e.columnList.lines[2][5], "1-32") << "a column starts in every number set";
    FCEsetNumberSet(e, 0x15 | 0x80000000u);
    EXPECT_EQ(e.columnList.lines[2][5], "1 3 5 32");
    FCEsetNumberSet(e, 0);
    EXPECT_EQ(e.columnList.lines[2][5], "");
    EXPECT_EQ(e.columnList.lines[0][5], "1-32") << "other columns keep theirs";
}

TEST_F(Fce, ObjectColumns)
{
    fileclasseditor& e = open("Items");
    selectLine(e, 2);
    pick(e, 10, 0);
    EXPECT_EQ(e.subtypeList.lines, (std::vector<std::string>{"", "Thing"})) << "an empty line, then the own library's classes";
    EXPECT_EQ(e.subtypeIcon, FCEiconClass);
    EXPECT_TRUE(e.field(FCEfSubtype).shown);
    EXPECT_FALSE(e.field(FCEfLength).shown);
    EXPECT_EQ(e.field(FCEfSubtypeLabel).text, "");
    // Entry 1 is the empty line, so Thing is entry 2. An own-library class is stored by its bare
    // name, without separators.
    pick(e, 10, 2);
    filefmt fmt(e.library(), e.cls.number);
    fmt.ensureColumn(2);
    str255 cls;
    fmt.getColumnClass(cls);
    EXPECT_EQ(textOf(cls), "Thing");
    EXPECT_EQ(stored(e, 2).type, fftObject);
    EXPECT_EQ(e.columnList.lines[1][2], FCEobjectClassCell("Thing"));
    EXPECT_FALSE(e.field(FCEfIndexed).checked) << "an object column cannot be indexed";

    // The first number is the place of the press, the second the width: 10 of 100 falls on the
    // text, 90 on the button at the right.
    EXPECT_FALSE(FCEsubtypePress(e, 10, 100)) << "the text part opens nothing";
    EXPECT_TRUE(FCEsubtypePress(e, 90, 100)) << "the drop button asks for the chooser";
    std::string sep(1, FCElibrarySeparator());
    std::string gone = sep + "gone" + sep + "Obj";
    // A chosen class becomes the sole line of the list, and its name is stored with the library
    // part even though no such library is open.
    FCEsubtypeChosen(e, gone);
    EXPECT_EQ(e.subtypeList.lines, std::vector<std::string>{gone});
    EXPECT_EQ(e.subtypeIcon, FCEiconQualified);
    filefmt again(e.library(), e.cls.number);
    again.ensureColumn(2);
    again.getColumnClass(cls);
    EXPECT_EQ(textOf(cls), gone);
    // Rebuilding the list from the open libraries would lose the stored class. It is added as the
    // last line and made current; current counts from 1, so it equals the number of lines.
    FCEfillSubtypeList(e);
    ASSERT_FALSE(e.subtypeList.lines.empty());
    EXPECT_EQ(e.subtypeList.lines.back(), gone) << "a class no open library has is still offered";
    EXPECT_EQ(e.subtypeList.current, int(e.subtypeList.lines.size()));
}

TEST_F(Fce, AQueuedDataFileCheckOfAClosedLibraryOnlyTellsSo)
{
    // The main queue is shared by the whole process, so it is made here if there is none, and
    // deleted at the end in that case alone.
    bool made = !EVTmainQueue();
    if (made)
        EVTcreateMainQueue();
    fileclasseditor& e = open("Items");
    // The option has to be on while the editor closes, since closing is what queues the check. It
    // can be switched off straight afterwards because the entry is already waiting.
    NOTprefs().options[0] = true;  // the data-file check is deferred
    FCEclose(&e);
    NOTprefs().options[0] = false;
    // Taken off the list of open libraries between queueing and processing, so the entry finds its
    // library gone and just shows the message. The library object itself lives on and is put back
    // on the list before the teardown.
    LIBremoveOpenLibrary(library.get());
    b.shown.clear();
    EVTmainQueue()->process();
    EXPECT_EQ(b.shown, std::vector<std::string>{loadedText(FCEtxtLibraryClosed)});
    LIBappendOpenLibrary(library.get());
    if (made)
        EVTdeleteMainQueue();
}

TEST_F(Fce, KeyLengthFollowsTheLength)
{
    fileclasseditor& e = open("Items");
    selectLine(e, 1);
    EXPECT_TRUE(e.field(FCEfIndexed).checked);
    EXPECT_TRUE(type(e, FCEfKeyLength, "75"));
    EXPECT_EQ(stored(e, 1).key, 75);
    // The key is 75 and the new length 50, so the key is cut to 50, and in the next step to 10.
    // Going to 200, the key equals the old length 10 and so grows with it, stopping at the limit
    // of 75.
    EXPECT_TRUE(type(e, FCEfLength, "50"));
    EXPECT_EQ(stored(e, 1).key, 50) << "a key length at least the new length";
    EXPECT_TRUE(type(e, FCEfLength, "10"));
    EXPECT_EQ(stored(e, 1).key, 10);
    EXPECT_TRUE(type(e, FCEfLength, "200"));
    EXPECT_EQ(stored(e, 1).key, 75) << "a key length equal to the old length";

    // Back at length 100 the key may be 75 at most, so 80 is refused. The message has the limit in
    // place of its $.
    EXPECT_TRUE(type(e, FCEfLength, "100"));
    b.shown.clear();
    EXPECT_FALSE(type(e, FCEfKeyLength, "80"));
    EXPECT_EQ(last(), loadedText(FCEtxtBadKeyLength).replace(loadedText(FCEtxtBadKeyLength).find('$'), 1, "75"));
    EXPECT_TRUE(type(e, FCEfKeyLength, "30"));
    EXPECT_EQ(stored(e, 1).key, 30);

    selectLine(e, 3);
    e.field(FCEfIndexed).checked = true;
    FCEhandleChildEvent(e, FCEfIndexed, FCEevClick);
    EXPECT_TRUE(stored(e, 3).indexed);
    // Note is 20 long, below 75, so here the length itself is the limit: the new index takes 20,
    // and 21 is refused with 20 in the message.
    EXPECT_EQ(stored(e, 3).key, 20) << "a new index over a character column takes its length";
    b.shown.clear();
    EXPECT_FALSE(type(e, FCEfKeyLength, "21"));
    EXPECT_EQ(last(), loadedText(FCEtxtBadKeyLength).replace(loadedText(FCEtxtBadKeyLength).find('$'), 1, "20"));
}

TEST_F(Fce, AnIndexOverTwoColumns)
{
    fileclasseditor& e = open("Items");
    selectLine(e, 2);
    FCEcommand(e, FCEcmdNewIndex, 0, 0);
    EXPECT_FALSE(e.columnView);
    EXPECT_EQ(e.postedFocus.back(), FCEfIndexName);
    // Code's index is number 1, so the new one is number 2 and becomes the current line.
    EXPECT_EQ(e.indexList.current, 2);
    EXPECT_TRUE(type(e, FCEfIndexName, "by qty"));
    EXPECT_EQ(e.field(FCEfIndexName).text, "by_qty");
    EXPECT_TRUE(type(e, FCEfIndexColumns, "qty, note"));
    EXPECT_EQ(indexColumns(e, 2), (std::vector<int>{2, 3}));
    EXPECT_EQ(e.indexList.lines[1][0], "by_qty");
    // The list shows the columns' own spelling without blanks, not the text as typed.
    EXPECT_EQ(e.indexList.lines[1][3], "Qty,Note");

    struct attempt {
        const char* text;
        int message;
        // Where the selection goes after a refusal, counted from 1. In "qty,,note" the empty name
        // is at position 5 with length 0. In "qty, nothing" the piece after the comma starts at 5
        // and is 8 long, its leading blank included.
        int selStart, selLength;
    } refused[] = {
        {"qty,,note", FCEtxtBadIndexName, 5, 0},
        {"qty, nothing", FCEtxtBadIndexName, 5, 8},
        {"qty,note,code,price,qty,note,code,price,qty,note", FCEtxtTooManyParts, 0, 0},
    };
    for (const attempt& a : refused) {
        b.shown.clear();
        // Cleared before each attempt, so that the selection of the last refusal is not mistaken
        // for this one's. Too many names point at no single place and leave 0 and 0.
        e.field(FCEfIndexColumns).selStart = e.field(FCEfIndexColumns).selLength = 0;
        EXPECT_FALSE(type(e, FCEfIndexColumns, a.text)) << a.text;
        EXPECT_EQ(last(), loadedText(a.message)) << a.text;
        EXPECT_EQ(e.field(FCEfIndexColumns).selStart, a.selStart) << a.text;
        EXPECT_EQ(e.field(FCEfIndexColumns).selLength, a.selLength) << a.text;
        EXPECT_EQ(indexColumns(e, 2), (std::vector<int>{2, 3})) << "unchanged after " << a.text;
    }
    EXPECT_TRUE(type(e, FCEfIndexColumns, "qty, note ,code")) << "names compared without case";
    EXPECT_EQ(indexColumns(e, 2), (std::vector<int>{2, 3, 1}));
    // A third index, tried with the same columns as index 2, which now holds 2, 3, 1. The refusal
    // names the index already there; note before qty is a different key and passes.
    FCEcommand(e, FCEcmdNewIndex, 0, 0);
    b.shown.clear();
    EXPECT_FALSE(type(e, FCEfIndexColumns, "qty,note,code"));
    EXPECT_EQ(last(), "Index 2" + loadedText(FCEtxtDuplicateIndex).substr(loadedText(FCEtxtDuplicateIndex).find('$') + 1))
        << "the same columns in the same order";
    EXPECT_TRUE(type(e, FCEfIndexColumns, "note,qty")) << "another order is allowed";
    EXPECT_EQ(indexColumns(e, 3), (std::vector<int>{3, 2}));
}

TEST_F(Fce, RewritingAndRemovingIndexes)
{
    fileclasseditor& e = open("Items");
    // Code's own index gets four parts, then one.
    selectLine(e, 1);
    // Clicking a column's own index also makes that column current, here column 1.
    e.indexList.current = 1;
    FCEhandleChildEvent(e, FCEfIndexList, FCEevClick);
    EXPECT_EQ(e.column, 1);
    EXPECT_TRUE(type(e, FCEfIndexColumns, "code,qty,note,price"));
    EXPECT_EQ(indexColumns(e, 1).size(), 4u);
    EXPECT_EQ(stored(e, 1).key, 0) << "several parts have no key length";
    b.shown.clear();
    // The own index of a column has to start with that column, so Code's index cannot be turned
    // into one over Qty.
    EXPECT_FALSE(type(e, FCEfIndexColumns, "qty"));
    EXPECT_EQ(last(), loadedText(FCEtxtWrongFirstColumn));
    // With a single part the key length is worked out anew: the smaller of the length, 100, and
    // 75.
    EXPECT_TRUE(type(e, FCEfIndexColumns, "code"));
    EXPECT_EQ(indexColumns(e, 1), std::vector<int>{1});
    EXPECT_EQ(stored(e, 1).key, 75) << "one part takes the capped length again";
    EXPECT_EQ(e.field(FCEfKeyLength).text, "75");

    // A second index uses Code; un-indexing Code asks first.
    FCEcommand(e, FCEcmdNewIndex, 0, 0);
    EXPECT_TRUE(type(e, FCEfIndexColumns, "qty,code"));
    selectLine(e, 1);
    // One No is queued for the first question. When the list is used up the answer is Yes, so the
    // same click repeated below goes through.
    b.answers = {7};  // No
    b.shown.clear();
    check(e, FCEfIndexed, false);
    EXPECT_EQ(last(), loadedText(FCEtxtColumnInIndexes));
    EXPECT_TRUE(stored(e, 1).indexed) << "declined";
    EXPECT_TRUE(e.field(FCEfIndexed).checked);
    check(e, FCEfIndexed, false);  // Yes
    EXPECT_FALSE(stored(e, 1).indexed);
    // Two things happen on Yes: Code's own index disappears, so the second index moves up to
    // number 1, and Code is taken out of it, leaving Qty from the pair Qty and Code.
    EXPECT_EQ(indexColumns(e, 1), std::vector<int>{2}) << "the column left the other index";

    // Clearing the name of an indexed column removes its index; No keeps the old name.
    selectLine(e, 2);
    check(e, FCEfIndexed, true);
    EXPECT_TRUE(stored(e, 2).indexed);
    FCEcommand(e, FCEcmdNewIndex, 0, 0);
    EXPECT_TRUE(type(e, FCEfIndexColumns, "price,qty"));
    selectLine(e, 2);
    b.answers = {7};
    // Declining puts the old name back into the field, so there is nothing left to object to and
    // the leave is accepted. A clearing that goes through returns false instead.
    EXPECT_TRUE(type(e, FCEfName, ""));
    EXPECT_EQ(e.field(FCEfName).text, "Qty");
    EXPECT_EQ(stored(e, 2).name, "Qty");
}

TEST_F(Fce, DeletingAnIndexWithoutColumn)
{
    fileclasseditor& e = open("Items");
    FCEcommand(e, FCEcmdNewIndex, 0, 0);
    EXPECT_TRUE(type(e, FCEfIndexColumns, "qty,note"));
    // Column 0 means that the index shown is no column's own. The rest depends on it: with no
    // column to switch to, the switch button deletes the index.
    ASSERT_EQ(e.column, 0) << "no column's own index";
    FCEsetMode(e, true);
    EXPECT_EQ(e.field(FCEfSwitch).text, loadedText(FCEtxtDeleteIndex));
    filefmt before(e.library(), e.cls.number);
    int count = before.indexCount();
    FCEhandleChildEvent(e, FCEfSwitch, FCEevClick);
    filefmt after(e.library(), e.cls.number);
    EXPECT_EQ(after.indexCount(), count - 1);
    EXPECT_TRUE(e.columnView);
    // After the deletion the editor must not stay at column 0; the column view needs a real line.
    EXPECT_GE(e.column, 1);
}

TEST_F(Fce, RevertDiscardsEveryChangeSinceTheLastSave)
{
    fileclasseditor& e = open("Items");
    selectLine(e, 5);
    EXPECT_TRUE(type(e, FCEfName, "Extra"));
    selectLine(e, 1);
    EXPECT_TRUE(type(e, FCEfName, "Key"));
    // The first revert is declined and must change nothing; the second finds no queued answer and
    // gets Yes.
    b.answers = {7};
    FCEcommand(e, FCEcmdRevert, 0, 0);
    EXPECT_EQ(stored(e, 1).name, "Key") << "No keeps the changes";
    FCEcommand(e, FCEcmdRevert, 0, 0);
    EXPECT_EQ(last(), loadedText(FCEtxtRevert));
    EXPECT_EQ(stored(e, 1).name, "Code");
    // Extra had not been saved, so column 5 goes and the four columns of the stored class remain.
    EXPECT_EQ(columnCount(e), 4);
    EXPECT_EQ(e.columnList.lines[0][0], "Code");
    EXPECT_EQ(e.columnList.lines[4][0], "");
    EXPECT_EQ(e.column, 1);
    // Reverting brings the class back from its stored form, and the link from class to editor must
    // survive that, or later commits and refreshes would not reach this window.
    EXPECT_EQ(library->getEditor(e.cls.number, 0), &e) << "still attached after the class came back";
}

TEST_F(Fce, WindowMessages)
{
    fileclasseditor& e = open("Items");
    FCEmessageAnswer a;
    EXPECT_EQ(FCEeventProc(e, FCEmsgDragItem, FCEfColumnList, 2, &a), 1);
    EXPECT_EQ(a.dragKind, 1);
    FCEeventProc(e, FCEmsgDragItem, FCEfColumnList, 7, &a);
    EXPECT_EQ(a.dragKind, 3) << "an empty column line is the class";
    FCEeventProc(e, FCEmsgDragItem, FCEfIndexList, 1, &a);
    EXPECT_EQ(a.dragKind, 2);
    FCEeventProc(e, FCEmsgDragItem, 0, 0, &a);
    EXPECT_EQ(a.dragKind, 3);
    FCEeventProc(e, FCEmsgTitles, 1, 0, &a);
    EXPECT_EQ(a.titleFlags & 2, 2);
    EXPECT_EQ(a.titles[1], "File class Items");
    FCEeventProc(e, FCEmsgMinMax, 0, 0, &a);
    EXPECT_EQ(a.minTrackHeight, 50);
}

TEST_F(Fce, SettingsKeepTheListsColumnEdges)
{
    // The settings are shared by the process. If some are loaded they are closed here and loaded
    // again at the end, so this test neither reads nor changes them.
    bool wasLoaded = CFGisLoaded();
    if (wasLoaded)
        CFGclose();
    FILEsetProgramFolder(dir.string());
    ASSERT_EQ(CFGload(), 0);
    int32_t edges[7] = {0, 100, 200, 300, 350, 500, 0};
    // The settings have to be there before the window opens, since that is when the lists take
    // their edges and height. Value 1000 holds the column list's edges, 1001 the index list's and
    // 1002 the height.
    CFGsetShortList(FCEsettingsGroup, 1000, edges, 7);
    CFGsetValue(FCEsettingsGroup, 1002, 240);
    fileclasseditor& e = open("Items");
    ASSERT_EQ(e.columnList.edges.size(), 7u);
    // The last edge was stored as 0, so it becomes 500 + 100 = 600.
    EXPECT_EQ(e.columnList.edges[6], 600) << "a seventh edge of 0 is the sixth plus 100";
    EXPECT_EQ(e.columnList.height, 240);
    e.indexList.edges = {0, 10, 20, 30, 40};
    FCEcommand(e, FCEcmdSaveSettings, 0, 0);
    int32_t back[5] = {};
    ASSERT_TRUE(CFGgetShortList(FCEsettingsGroup, 1001, back, 5));
    EXPECT_EQ(back[4], 40);
    CFGclose();
    FILEsetProgramFolder("");
    if (wasLoaded)
        CFGload();
}

TEST_F(Fce, TheEditedClassIsStoredReadAgainAndMadeIntoADataFile)
{
    {
        fileclasseditor& e = open("Items");
        selectLine(e, 5);
        EXPECT_TRUE(type(e, FCEfName, "Stock"));
        pick(e, 3, 1);
        check(e, FCEfIndexed, true);
        // 0x6 is bits 1 and 2, number sets 2 and 3; the mask is looked for again in the stored
        // class below.
        FCEsetNumberSet(e, 0x6);
        // Price is column 4 with Stock behind it, so its cleared place is kept and the saved class
        // still has 5 columns.
        selectLine(e, 4);
        EXPECT_FALSE(type(e, FCEfName, "")) << "Price is cleared, the focus stays";
        FCEcommand(e, FCEcmdNewIndex, 0, 0);
        EXPECT_TRUE(type(e, FCEfIndexName, "pair"));
        EXPECT_TRUE(type(e, FCEfIndexColumns, "note,qty"));
        FCEclose(&e);
    }
    recdef* def = classDefinition("Items");
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(def), 5);
    str255 name;
    RECDEFgetColumnName(*def, 5, name);
    EXPECT_EQ(textOf(name), "Stock");
    fftdesc t;
    RECDEFgetColumnType(def, 5, t);
    EXPECT_EQ(t.type, fftInteger);
    EXPECT_EQ(t.subtype, 0) << "a long integer: the data layer keeps values above 255 in it";
    // This 6 agrees with the mask 0x6 set above, not with the column's position, which is 5.
    EXPECT_EQ(RECDEFgetColumnNumber(*def, 5), 6);
    EXPECT_EQ(RECDEFfindIndexForColumn(*def, 5) != 0, true);
    // Code's own index, Stock's own index and "pair" over Note and Qty.
    EXPECT_EQ(RECDEFindexCount(def), 3);
    RECDEFdelete(def);

    DMfileRef* file = makeFile("items.df1", {"Items"});
    ASSERT_NE(file, nullptr);
    int error = 0;
    recdef* slot = DMdbSlotDefinition(file, slotOf(file, "Items"), true, error);
    ASSERT_NE(slot, nullptr) << error;
    EXPECT_EQ(RECDEFcolumnCount(slot), 5);
    // The data file's definition must have at least the three indexes of the class; the test
    // leaves room for more.
    EXPECT_GE(RECDEFindexCount(slot), 3);
    RECDEFdelete(slot);
}

// ---- the dialogs ----

TEST_F(Fce, ConnectionsDialog)
{
    fileclasseditor& e = open("Items");
    FCEcommand(e, FCEcmdConnections, 0, 0);
    auto* d = dynamic_cast<FCEconnectionsDialog*>(e.dialog.get());
    ASSERT_NE(d, nullptr);
    // The other file classes, Empty and Other. Items itself and the object class Thing are not
    // offered.
    ASSERT_EQ(d->lines.size(), 2u);
    // The first character of a line is its mark: a blank for not connected, a star for connected.
    EXPECT_EQ(d->lines[0].text, " Empty");
    d->current = 2;
    FCEconnectionsToggle(*d);
    EXPECT_EQ(d->lines[1].text, "*Other");
    FCEdialogDeactivated(*d);  // clicking into another window applies the marks
    filefmt fmt(e.library(), e.cls.number);
    // Connections are kept by file class number, which is not the class number in the library, so
    // the number has to be converted first.
    EXPECT_TRUE(fmt.isConnected(library->getFileClassNumber(classNamed("Other").number)));

    FCEcommand(e, FCEcmdConnections, 0, 0);
    // The command makes a new dialog, so the pointer is fetched again; the old one must not be
    // used any longer.
    d = dynamic_cast<FCEconnectionsDialog*>(e.dialog.get());
    EXPECT_EQ(d->lines[0].text, "*Other") << "connected classes first";
    d->current = 1;
    FCEconnectionsToggle(*d);
    FCEdialogButtons(*d, FCEevCancel);
    filefmt again(e.library(), e.cls.number);
    EXPECT_TRUE(again.isConnected(library->getFileClassNumber(classNamed("Other").number))) << "Cancel applies nothing";
}

TEST_F(Fce, ATwelfthConnectionWorksAndAThirteenthIsRefused)
{
    fileclasseditor& e = open("Items");
    // Built directly and not through the command, so that lines can be added by hand. The made-up
    // numbers need no classes behind them, as the marks are not applied.
    FCEconnectionsDialog d(e);
    for (int i = 0; i < 13; ++i)
        d.lines.push_back(FCEconnectionLine{" C" + std::to_string(i), 1000 + i});
    for (int i = 1; i <= 13; ++i) {
        d.current = i;
        FCEconnectionsToggle(d);
    }
    EXPECT_EQ(d.markCount, 12);
    EXPECT_EQ(d.lines[11].text[0], '*');
    EXPECT_EQ(d.lines[12].text[0], ' ');
    EXPECT_EQ(last(), loadedText(FCEtxtTooManyConnections));
}

TEST_F(Fce, ModeAndSizeDialogs)
{
    fileclasseditor& e = open("Items");
    {
        filefmt fmt(e.library(), e.cls.number);
        // Done in a block of its own, so that this filefmt is gone before the dialog reads the
        // class.
        fmt.setFileSetting(15);
    }
    FCEcommand(e, FCEcmdMode, 0, 0);
    auto* m = dynamic_cast<FCEmodeDialog*>(e.dialog.get());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->button, 4);
    FCEdialogButtons(*m, FCEevOk);
    {
        filefmt fmt(e.library(), e.cls.number);
        EXPECT_EQ(fmt.getFileSetting(), 3) << "mode 15 is stored back as 3";
    }

    FCEcommand(e, FCEcmdSize, 0, 0);
    auto* s = dynamic_cast<FCEsizeDialog*>(e.dialog.get());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count, "1000");
    std::string before = s->estimate;
    s->count = "5000";
    // The event alone writes the count to the class and works out the estimate again; no OK is
    // needed.
    FCEsizeEvent(*s, 1, FCEevFocusIn, 1);
    {
        filefmt fmt(e.library(), e.cls.number);
        EXPECT_EQ(fmt.getExpectedRecords(), 5000) << "stored at once";
    }
    EXPECT_NE(s->estimate, before);
    s->count = "12x";
    FCEsizeEvent(*s, 1, FCEevFocusIn, 1);
    // Neither the 5000 already stored nor the unreadable 12x remains: the count goes back to the
    // 1000 that was there when the dialog opened.
    FCEsizeEvent(*s, 7, 0, 0);
    filefmt fmt(e.library(), e.cls.number);
    EXPECT_EQ(fmt.getExpectedRecords(), 1000) << "field 7 restores the count of the opening";
}

TEST_F(Fce, AClassWithoutOtherFileClassesShowsNoConnections)
{
    sources = {{"Only.cls", "class Only\nkind file\ncolumn A character 5\n"}};
    // Takes down the library made by SetUp and builds another from the new source. The base SetUp
    // is called directly because the fixture's own would put its four classes back. The answerer
    // is therefore not set again, and gtest's own TearDown call later clears up this second
    // library.
    TearDown();
    DataMaintTest::SetUp();
    fileclasseditor& e = open("Only");
    FCEconnectionsDialog d(e);
    EXPECT_TRUE(d.lines.empty());
}

}  // namespace
