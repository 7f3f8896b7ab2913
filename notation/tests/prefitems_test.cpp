// Library preference items and table entry items over a real library.
#include "core/errors.h"
#include "core/texts.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/systables.h"
#include "notation/libraryitem.h"
#include "notation/prefitems.h"
#include "notation/services.h"
#include "notation/tableentries.h"
#include "notation/tests/libfixture.h"
#include "notation/tokenwriter.h"

namespace {

// Drives the preferences item and the table entry items of an open library the way a notation step
// would: a property id, a second id saying what is wanted (0 reads, 9 assigns, 10 asks whether
// assigning is allowed) and a value that takes the answer. The helpers wrap those calls, and the
// tests compare the answer with what a later read gives. Several tests also look behind the items,
// at the library's settings, its stored columns and reloaded tables. Tests that replace a service
// table put the saved one back before they end.
class LibPrefs : public LibNotation {
protected:
    std::unique_ptr<notationitem> prefs()
    {
        return std::unique_ptr<notationitem>(NOTnewLibPrefsItem(ctx, lib, nullptr));
    }
    // Assigns a value to an id of the preferences item: the answer.
    int64_t assign(notationitem* item, int id, fldval& value, int m3 = 0)
    {
        fldvalbuf out;
        call(item, id, 9, m3, {&value}, out);
        return out.getLong();
    }
    std::string read(notationitem* item, int id)
    {
        fldvalbuf out;
        ask(item, id, 0, 0, out);
        return text(out);
    }
    // With m2 left at 0 this reads the value; with 10 it reads whether the property can be
    // assigned at the moment.
    int32_t readLong(notationitem* item, int id, int m2 = 0)
    {
        fldvalbuf out;
        ask(item, id, m2, 0, out);
        return out.getLong();
    }
};

TEST_F(LibPrefs, TheLibraryItemMakesThePreferencesItem)
{
    std::unique_ptr<notationitem> library(NOTnewLibraryItem(ctx, lib, nullptr, 0));
    notationitem* child = library->makeChild(ctx, 74);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->kind(), NOTkindLibPrefs);
    // The child now holds the library item as its parent, so the first pointer lets go of it.
    // Keeping both owners would delete the parent twice.
    library.release();
    std::unique_ptr<notationitem> owned(child);
    auto other = prefs();
    // The two items have different parents, the library item and none, and still count as the
    // same: the comparison goes by the library, not by how the item was reached.
    EXPECT_TRUE(child->isSameItem(ctx, other.get()));
    std::unique_ptr<notationitem> copy(child->duplicate(nullptr));
    EXPECT_TRUE(copy->isSameItem(ctx, child));
    fldvalbuf out;
    // Property 24 answers the item above, here the library item that made the child.
    ask(child, 24, 0, 0, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_EQ(itemOf(out)->kind(), NOTkindLibrary);
}

TEST_F(LibPrefs, SettingsWithTheirChecks)
{
    auto p = prefs();
    EXPECT_EQ(readLong(p.get(), 869), 1980) << "a century base never set";
    struct assignCase {
        int id;
        std::unique_ptr<fldvalbuf> value;
        int64_t answer;
        std::string after;  // read back as text; empty: not checked
    };
    // The cases are pushed one by one because an initializer list would copy its elements, and a
    // unique_ptr member cannot be copied. Their order matters, since they share one item: the
    // refused years must come before 1950 is taken for the read to give 1980.
    std::vector<assignCase> cases;
    cases.push_back({869, longValue(0), 0, "1980"});
    cases.push_back({869, longValue(9900), 0, "1980"});
    cases.push_back({869, longValue(1950), 1, "1950"});
    // An empty text brings back the default ";" and a longer one keeps its first character, so
    // "abc" reads as "a".
    cases.push_back({816, textValue(""), 1, ";"});
    cases.push_back({816, textValue("abc"), 1, "a"});
    cases.push_back({1140, longValue(11), 0, "96"});
    // 8191 is 0x1FFF, the largest number that fits below bit 13. 8192 would set bit 13 itself,
    // which belongs to 1141, so it is refused and 96 stays.
    cases.push_back({1140, longValue(8192), 0, "96"});
    cases.push_back({1140, longValue(8191), 1, "8191"});
    cases.push_back({728, textValue("myname"), 1, "myname"});
    cases.push_back({1031, longValue(77), 1, "0"});
    // A name that no task has is refused, while an empty name is accepted. The empty last member
    // means that neither is read back here.
    cases.push_back({710, textValue("NoSuchTask"), 0, ""});
    cases.push_back({710, textValue(""), 1, ""});
    for (assignCase& c : cases) {
        EXPECT_EQ(assign(p.get(), c.id, *c.value), c.answer) << c.id;
        if (!c.after.empty()) {
            EXPECT_EQ(read(p.get(), c.id), c.after) << c.id;
        }
    }
    // 1140 keeps bits 13 and 14 of its word; 1141 reads and sets them.
    fldvalbuf both;
    // The constant 798 turns on both bits, 0x6000. Assigning 500 (0x1F4) to 1140 afterwards must
    // leave them standing, and reading 1140 must mask them out again to give 500 and not 0x61F4.
    both.setConst(798);
    EXPECT_EQ(assign(p.get(), 1141, both), 1);
    auto size = longValue(500);
    EXPECT_EQ(assign(p.get(), 1140, *size), 1);
    EXPECT_EQ(lib->settings.working56 & 0x6000, 0x6000);
    EXPECT_EQ(readLong(p.get(), 1140), 500);
    fldvalbuf read1141;
    ask(p.get(), 1141, 0, 0, read1141);
    bool ok = false;
    EXPECT_EQ(read1141.getConst(796, 798, ok), 798);
    // A plain 5 is not one of the constants 796 to 798, so 1141 refuses it.
    auto bad = longValue(5);
    EXPECT_EQ(assign(p.get(), 1141, *bad), 0);

    // 1031 cannot be assigned as far as anybody asks, but takes the value.
    EXPECT_EQ(readLong(p.get(), 1031, 10), 0);
    fldvalbuf stored;
    // The 77 assigned in the table of cases above shows up in column 48, although reading 1031
    // through the item gives 0.
    lib->readLibraryColumn(48, stored);
    EXPECT_EQ(stored.getLong(), 77);
    // 705: only the value 1 is on.
    auto two = longValue(2), one = longValue(1);
    EXPECT_EQ(assign(p.get(), 705, *two), 1);
    EXPECT_EQ(readLong(p.get(), 705), 0);
    EXPECT_EQ(assign(p.get(), 705, *one, 3), 1) << "no third-id check";
    EXPECT_EQ(readLong(p.get(), 705), 1);
}

TEST_F(LibPrefs, OptionsAndTheStartupTask)
{
    auto p = prefs();
    auto on = longValue(1), off = longValue(0);
    EXPECT_EQ(assign(p.get(), 680, *on), 1);
    EXPECT_EQ(readLong(p.get(), 680), 1);
    EXPECT_TRUE(lib->settings.flag2);
    // 684 only while the further option is off.
    lib->settings.flag4 = true;
    EXPECT_EQ(readLong(p.get(), 684, 10), 0);
    lib->settings.flag4 = false;
    EXPECT_EQ(readLong(p.get(), 684, 10), 1);
    // 685 asks the name check unless the value is the current one.
    NOTservices s = NOTserviceTable();
    const NOTservices saved = s;
    s.fileClassNameCase = nullptr;
    NOTsetServices(s);
    // The test assumes no default for 685. It reads the setting first and derives both the
    // changing and the unchanging value from it.
    bool current = readLong(p.get(), 685) != 0;
    EXPECT_EQ(assign(p.get(), 685, current ? *off : *on), 0) << "no check to ask";
    EXPECT_EQ(assign(p.get(), 685, current ? *on : *off), 1) << "the current value";
    bool asked = false;
    s.fileClassNameCase = [&](tqappfile*, bool) { return asked = true; };
    NOTsetServices(s);
    EXPECT_EQ(assign(p.get(), 685, current ? *off : *on), 1);
    EXPECT_TRUE(asked);
    EXPECT_EQ(readLong(p.get(), 685) != 0, !current);
    NOTsetServices(saved);
    // The week's first day is a day constant.
    fldvalbuf monday;
    monday.setConst(627);
    EXPECT_EQ(assign(p.get(), 716, monday), 1);
    fldvalbuf day;
    ask(p.get(), 716, 0, 0, day);
    bool isDay = false;
    EXPECT_EQ(day.getConst(626, 632, isDay), 627);
    // A constant outside its range is refused.
    auto odd = longValue(4711);
    EXPECT_EQ(assign(p.get(), 681, *odd), 0);
    EXPECT_EQ(assign(p.get(), 716, *odd), 0);

    int32_t task = makeClass(lib, "StartHere", 6);
    ASSERT_GT(task, 0);
    makeClass(lib, "NotATask", 2);
    auto name = textValue("StartHere");
    EXPECT_EQ(assign(p.get(), 710, *name), 1);
    EXPECT_EQ(read(p.get(), 710), "StartHere");
    auto window = textValue("NotATask");
    fldvalbuf out;
    // The answer is not looked at here. What counts is that the earlier start-up task survives the
    // attempt with a class of another type.
    call(p.get(), 710, 9, 0, {window.get()}, out);
    EXPECT_EQ(read(p.get(), 710), "StartHere") << "a window class is no start-up task";
}

TEST_F(LibPrefs, ALibraryWithoutAccessRefusesEveryChange)
{
    auto p = prefs();
    // An access level of -1 makes assignments fail with error 1551, while reading goes on as
    // before and still gives 1980.
    lib->accessLevel = -1;
    auto year = longValue(1960);
    EXPECT_EQ(assign(p.get(), 869, *year), 0);
    EXPECT_EQ(ERRcomposedNumber(), 1551);
    EXPECT_EQ(readLong(p.get(), 869), 1980);
    auto on = longValue(1);
    EXPECT_EQ(assign(p.get(), 680, *on), 0);
    EXPECT_FALSE(lib->settings.flag2);
    // Table entries too.
    std::unique_ptr<notationitem> entry(NOTnewFormatEntryItem(lib, 2, 44, nullptr, 0));
    auto format = textValue("0.0");
    EXPECT_EQ(assign(entry.get(), 444, *format), 0);
    // This also shows that the entry did not hold "0.0" beforehand, so the same text read at the
    // end must come from the second assignment.
    EXPECT_NE(read(entry.get(), 444), "0.0");
    // The entry item was made while access was denied and works once the level is back at 0:
    // access is judged at the assignment, not when the item is created.
    lib->accessLevel = 0;
    EXPECT_EQ(assign(entry.get(), 444, *format), 1);
    EXPECT_EQ(read(entry.get(), 444), "0.0");
}

TEST_F(LibPrefs, TableGroupsEnumerateTheirEntries)
{
    auto p = prefs();
    struct groupCase {
        int group;
        int count;
        int32_t kind;
    };
    // Group id, number of entries and the kind of item the group hands out. Both font groups give
    // kind 33, so the parent's id is what tells their entries apart.
    const groupCase cases[] = {{686, 16, 33},  {687, 16, 33}, {688, 256, 34}, {689, 30, 35},
                               {700, 272, 37}, {735, 30, 44}, {738, 30, 47}};
    for (const groupCase& c : cases) {
        fldvalbuf out;
        auto last = longValue(c.count), beyond = longValue(c.count + 1);
        // 41 fetches an entry by its number, 42 the first one and 47 the one after the item passed
        // in. Past the end the answer holds no item.
        call(p.get(), c.group, 41, 0, {last.get()}, out);
        notationitem* item = itemOf(out);
        ASSERT_NE(item, nullptr) << c.group;
        EXPECT_EQ(item->kind(), c.kind) << c.group;
        EXPECT_TRUE(item->byValue());
        EXPECT_EQ(static_cast<tableentryitem*>(item)->entry(), c.count);
        ASSERT_NE(item->parent(), nullptr);
        EXPECT_EQ(item->parent()->id(), c.group);
        // The last entry has no next.
        auto current = std::make_unique<fldvalbuf>();
        // The item just answered becomes the argument of the next call, so it moves into a value
        // of its own and leaves out free for the new answer.
        current->take(out);
        call(p.get(), c.group, 47, 0, {current.get()}, out);
        EXPECT_EQ(itemOf(out), nullptr) << c.group;
        call(p.get(), c.group, 41, 0, {beyond.get()}, out);
        EXPECT_EQ(itemOf(out), nullptr) << c.group;
    }
    // Walking the window fonts: 1, 2, ... 16; a report font entry is no member.
    fldvalbuf at;
    ask(p.get(), 686, 42, 0, at);
    int walked = 0;
    // The limit of 20 ends the walk even if the last entry kept giving a next one; the count would
    // then miss 16 and the test fail instead of hanging.
    for (; itemOf(at) && walked < 20; ++walked) {
        auto current = std::make_unique<fldvalbuf>();
        current->take(at);
        call(p.get(), 686, 47, 0, {current.get()}, at);
    }
    EXPECT_EQ(walked, 16);
    // A window font with number 3 would have a next entry. This one has the same number but
    // belongs to the report fonts, so group 686 gives nothing.
    auto reportEntry = itemValue(NOTnewFontEntryItem(lib, 3, 1, nullptr, 0));
    call(p.get(), 686, 47, 0, {reportEntry.get()}, at);
    EXPECT_EQ(itemOf(at), nullptr);
}

TEST_F(LibPrefs, EntryItemsAnswerOnlyInTheirRange)
{
    struct rangeCase {
        int32_t kind;
        int entry;
        int valueId;
        bool handled;
    };
    // The pairs sit on both sides of each upper limit. For kind 37 the limit is 273, one more than
    // the 272 entries that group 700 enumerates, so an entry can be valid without being reached by
    // walking the group.
    const rangeCase cases[] = {
        {33, 16, 690, true},  {33, 17, 690, false}, {34, 256, 691, true},  {34, 257, 691, false}, {44, 30, 444, true},
        {44, 31, 444, false}, {37, 273, 701, true}, {37, 274, 701, false}, {35, 31, 444, false},  {35, 0, 444, false},
    };
    for (const rangeCase& c : cases) {
        std::unique_ptr<notationitem> item(NOTnewTableEntryItem(c.kind, lib, c.entry, 0, nullptr, 0));
        fldvalbuf out;
        ask(item.get(), 25, 0, 0, out);
        if (c.handled) {
            EXPECT_EQ(out.getLong(), c.entry) << c.kind << "/" << c.entry;
        } else if (c.entry) {
            EXPECT_NE(out.getLong(), c.entry) << c.kind << "/" << c.entry << ": the base answers";
        }
        // The value property of an entry outside the range is not the entry's.
        fldvalbuf canAssign;
        ask(item.get(), c.valueId, 10, 0, canAssign);
        if (c.handled) {
            EXPECT_EQ(canAssign.getLong(), 1) << c.kind << "/" << c.entry;
        }
    }
}

TEST_F(LibPrefs, ColourEntriesReadWhatTheyStore)
{
    std::unique_ptr<notationitem> first(NOTnewColourEntryItem(lib, 1, nullptr, 0));
    std::unique_ptr<notationitem> tenth(NOTnewColourEntryItem(lib, 10, nullptr, 0));
    auto red = longValue(0xFF0000);
    EXPECT_EQ(readLong(first.get(), 691), -1);
    EXPECT_EQ(assign(first.get(), 691, *red), 0) << "entry 1 holds no colour";
    EXPECT_EQ(readLong(first.get(), 691), -1);
    EXPECT_EQ(assign(tenth.get(), 691, *red), 1);
    EXPECT_EQ(readLong(tenth.get(), 691), 0xFF0000);
    // Written back as #COLORS: a reload gives the same.
    LIBloadColors(*lib);
    EXPECT_EQ(readLong(tenth.get(), 691), 0xFF0000);
    // The library counts its colours from 0 and the items count from 1, so entry 10 is colour 9.
    EXPECT_EQ(LIBgetColor(*lib, 9), 0xFF0000u);
}

TEST_F(LibPrefs, FormatDateAndFontEntries)
{
    std::unique_ptr<notationitem> mask(NOTnewFormatEntryItem(lib, 5, 47, nullptr, 0));
    std::string before = read(mask.get(), 444);
    auto broken = textValue("[##");
    EXPECT_EQ(assign(mask.get(), 444, *broken), 0);
    EXPECT_EQ(read(mask.get(), 444), before) << "an invalid mask changes nothing";
    auto good = textValue("##-##");
    EXPECT_EQ(assign(mask.get(), 444, *good), 1);
    // Reloading replaces the table in memory with what the library has stored, so the mask read
    // afterwards must have been written through.
    FMTloadFormatTable(*lib, 4);
    EXPECT_EQ(read(mask.get(), 444), "##-##") << "written back as #MASKS";

    std::unique_ptr<notationitem> date(NOTnewDateFormatEntryItem(lib, 25, nullptr, 0));
    // A text that is too long is cut rather than refused: 40 characters are accepted and 33 come
    // back. Assigning entry 25 also leaves the library with a count of 25 date formats.
    auto longText = textValue(std::string(40, 'D'));
    EXPECT_EQ(assign(date.get(), 444, *longText), 1);
    EXPECT_EQ(read(date.get(), 444).size(), 33u);
    EXPECT_EQ(LIBdateFormatCount(*lib), 25);
    fldvalbuf description;
    ask(date.get(), 444, 2, 0, description);
    EXPECT_NE(text(description), "");

    std::unique_ptr<notationitem> font(NOTnewFontEntryItem(lib, 5, 0, nullptr, 0));
    std::unique_ptr<notationitem> reportFont(NOTnewFontEntryItem(lib, 5, 1, nullptr, 0));
    // The third argument separates window fonts (0) from report fonts (1). Number 5 of one is not
    // number 5 of the other, while two separately made items with equal arguments are the same.
    EXPECT_FALSE(font->isSameItem(ctx, reportFont.get()));
    std::unique_ptr<notationitem> again(NOTnewFontEntryItem(lib, 5, 0, nullptr, 0));
    EXPECT_TRUE(font->isSameItem(ctx, again.get()));
    auto empty = textValue("");
    fldvalbuf out;
    std::string was = read(font.get(), 690);
    call(font.get(), 690, 9, 0, {empty.get()}, out);
    EXPECT_EQ(read(font.get(), 690), was) << "an empty name is left to the base";
    auto unknown = textValue("No Such Face At All");
    call(font.get(), 690, 9, 0, {unknown.get()}, out);
    EXPECT_EQ(read(font.get(), 690), was);

    // Group and number of an entry.
    ask(date.get(), 24, 0, 0, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_EQ(itemOf(out)->id(), 689);
    ask(date.get(), 1, 0, 0, out);
    EXPECT_EQ(text(out), "25");
}

TEST_F(LibPrefs, AClosedLibraryLeavesEverythingToTheBase)
{
    tqappfile* two = openLibrary("two.lbs");
    ASSERT_NE(two, nullptr);
    // Both items are made while the library is open and used after it has closed. They must notice
    // this at the call: even the default 1980 is no longer answered, and an assignment gives 0.
    auto p = std::unique_ptr<notationitem>(NOTnewLibPrefsItem(ctx, two, nullptr));
    std::unique_ptr<notationitem> entry(NOTnewColourEntryItem(two, 5, nullptr, 0));
    ASSERT_TRUE(APPcloseLibrary(two, false));
    EXPECT_EQ(readLong(p.get(), 869), 0) << "nothing answers 1980";
    auto red = longValue(1);
    EXPECT_EQ(assign(entry.get(), 691, *red), 0);
}

TEST_F(LibPrefs, EntryTokensCarryTheirNumberOrId)
{
    // Made without an id of its own, the entry writes its number, 270, as the token. The date
    // format entry further down has the id 444, and that is written instead of its number 4.
    std::unique_ptr<notationitem> entry(NOTnewColourMapEntryItem(lib, 300 - 30, nullptr, 0));
    entry->setByValue(true);
    uint8_t written[16] = {}, expected[16] = {};
    int32_t used = 0, expectedUsed = 0;
    ASSERT_TRUE(entry->writeTokens(ctx, 16, written, used));
    ASSERT_TRUE(NOTputIdToken(16, expected, expectedUsed, 3, 270, false, true));
    ASSERT_EQ(used, expectedUsed);
    EXPECT_EQ(std::string(written, written + used), std::string(expected, expected + used));
    std::unique_ptr<notationitem> withId(NOTnewDateFormatEntryItem(lib, 4, nullptr, 444));
    used = expectedUsed = 0;
    ASSERT_TRUE(withId->writeTokens(ctx, 16, written, used));
    ASSERT_TRUE(NOTputIdToken(16, expected, expectedUsed, 0, 444, false, false));
    EXPECT_EQ(std::string(written, written + used), std::string(expected, expected + expectedUsed));
}

TEST_F(LibPrefs, ColourMapEntriesGoThroughThePalette)
{
    std::unique_ptr<notationitem> entry(NOTnewColourMapEntryItem(lib, 273, nullptr, 0));
    auto value = longValue(1999);
    EXPECT_EQ(assign(entry.get(), 701, *value), 0) << "no colour map: nothing is stored";
    LIBservices saved = LIBserviceTable();
    LIBservices s = saved;
    std::vector<std::pair<int, int32_t>> stored;
    int saves = 0, saveAnswer = 0;
    // The fakes record what the entry passes on. They capture locals by reference, so changing
    // saveAnswer later alters the outcome without installing the table again, and the saved table
    // must be back before these locals go.
    s.colourMapSet = [&](libfile&, int n, int32_t v) {
        stored.emplace_back(n, v);
        return true;
    };
    s.colourMapSave = [&](libfile&) {
        ++saves;
        return saveAnswer;
    };
    s.colourMapCode = [](libfile&, int n, int32_t& code) {
        code = n * 2;
        return true;
    };
    LIBsetServices(s);
    EXPECT_EQ(assign(entry.get(), 701, *value), 1);
    EXPECT_EQ(stored, (std::vector<std::pair<int, int32_t>>{{273, 1999}}));
    EXPECT_EQ(saves, 1);
    // The save answers 0 for success, so 5 stands for a failure and turns the whole assignment
    // into a 0, even though the colour map itself accepted the value.
    saveAnswer = 5;
    EXPECT_EQ(assign(entry.get(), 701, *value), 0) << "the write-back failed";
    // Reading asks colourMapCode and not the value assigned: 273 * 2 is 546, although 1999 was
    // passed to the map.
    EXPECT_EQ(readLong(entry.get(), 701), 546);
    LIBsetServices(saved);
}

}  // namespace
