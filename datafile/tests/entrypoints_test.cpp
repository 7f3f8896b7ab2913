// The data manager's entry points for the layers above: variables described for display, names
// in scope, reference arrays, names and groups, the library and system forwards, slots and
// segments of an open data file, connected records and index entries of a binding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "calc/services.h"
#include "calc/vartable.h"
#include "core/file.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/errnums.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/services.h"
#include "datafile/tests/datamanfixture.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Expectations built with this follow the text resources, so the tests hold resource numbers and
// not wording.
std::string loaded(int number)
{
    str255 t;
    RESloadString(number, t);
    return textOf(t);
}

// The first text names the column and says what sort of variable it is, the second shows its
// value. The test takes both through a stored value, NULL, a long text, a reference and an unknown
// kind.
TEST_F(DataManager, VariablesAreDescribedForDisplay)
{
    ASSERT_EQ(findId(30), DMfound);
    str255 first, second;
    DMdescribeRef(refTo(peopleKind, 2), nullptr, first, second);
    // The description is the name, a space, one resource text, two spaces and another resource
    // text; the spacing is part of what is compared.
    EXPECT_EQ(textOf(first), "NAME " + loaded(3010) + "  " + loaded(20024)) << "a file class column says so";
    EXPECT_EQ(textOf(second), "n3");

    fldvalbuf v;
    v.setNull(fftChar, 0);
    set(peopleKind, 2, v);
    DMdescribeRef(refTo(peopleKind, 2), nullptr, first, second);
    EXPECT_EQ(textOf(second), loaded(25015)) << "NULL shows its text";

    // Variables of a group without a data file: a long text and a reference.
    int error = 0;
    recdef* d = RECDEFinit(error);
    RECDEFsetColumnName(*d, 1, str255("WIDE", STRtagInternal));
    RECDEFsetColumnType(*d, 1, fftdesc{fftChar, 0, 100000});
    RECDEFsetColumnName(*d, 2, str255("LINK", STRtagInternal));
    RECDEFsetColumnType(*d, 2, fftdesc{fftReference, 0, 0});
    vargroup* g = nullptr;
    // Added without bind, so the group gets no data file, and its columns are described as plain
    // variables and not as file class columns.
    VARTaddGroup(VARTtableOf(nullptr), nullptr, 501, 2, g);
    g->hasName = 1;
    g->name = str255("VARS", STRtagInternal);
    g->def = d;
    groups.push_back(g);
    // Long enough to be cut: 252 characters and the three dots make 255 in all, and the other 48
    // characters are dropped.
    std::string longText(300, 'x');
    fldvalbuf wide;
    wide.setCharData(STRtagInternal, longText.data(), 300, 0);
    set(501, 1, wide);
    DMdescribeRef(refTo(501, 1), nullptr, first, second);
    EXPECT_EQ(textOf(second), std::string(252, 'x') + "...") << "cut to 252 characters and marked";

    // A reference held in a variable shows what it refers to.
    DMdescribeRef(refTo(501, 2), nullptr, first, second);
    EXPECT_EQ(textOf(first), loaded(3029)) << "no file class column";
    EXPECT_EQ(textOf(second), loaded(20092)) << "it refers to nothing yet";
    // LINK is made to refer to PEOPLE.ID. Before this call its value was the text for a reference
    // to nothing, which must now be gone.
    ASSERT_EQ(DMsetRefColumn(nullptr, refTo(501, 2), refTo(peopleKind, 1)), 0);
    DMdescribeRef(refTo(501, 2), nullptr, first, second);
    EXPECT_EQ(second.pos("$", STRtagInternal), 0);
    EXPECT_NE(textOf(second), loaded(20092));

    // No group has kind 777. Both texts still hold the previous answer, so the empty first text
    // shows that the call clears it.
    DMdescribeRef(refTo(777, 1), nullptr, first, second);
    EXPECT_EQ(textOf(first), "");
    EXPECT_EQ(textOf(second), loaded(20053)) << "a reference the table does not know";
}

TEST_F(DataManager, TypesNamesAndTableClassesOfReferencedColumns)
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    RECDEFsetColumnName(*d, 1, str255("LINES", STRtagInternal));
    RECDEFsetColumnType(*d, 1, fftdesc{fftList, 0, 0});
    RECDEFsetColumnClass(*d, 1, str255("ORDERLINES", STRtagInternal));
    RECDEFsetColumnName(*d, 2, str255("NOTE", STRtagInternal));
    RECDEFsetColumnType(*d, 2, fftdesc{fftChar, 0, 30});
    // NOTE gets a table class too, so the empty answer expected for it below shows that the
    // column's type decides, not a missing class.
    RECDEFsetColumnClass(*d, 2, str255("IGNORED", STRtagInternal));
    vargroup* g = nullptr;
    VARTaddGroup(VARTtableOf(nullptr), nullptr, 503, 2, g);
    g->hasName = 1;
    g->name = str255("VARS", STRtagInternal);
    g->def = d;
    groups.push_back(g);
    // The last case checks the return value alone, because the loop goes on to the next case when
    // nothing is found.
    struct {
        FVALREF ref;
        bool found;
        int32_t type;
        const char* name;
        const char* tableClass;
    } cases[] = {
        {refTo(503, 1), true, fftList, "LINES", "ORDERLINES"},
        {refTo(503, 2), true, fftChar, "NOTE", ""},  // only lists and rows have one
        {refTo(peopleKind, 1), true, fftInteger, "ID", ""},
        {refTo(REFkindConstant, 4), true, fftInteger, "", ""},
        {refTo(777, 1), false, 0, "", ""},
    };
    for (const auto& c : cases) {
        fftdesc type;
        // Starts as "x", so where an empty table class is expected the call must have cleared it
        // and not just left it alone.
        str255 name, tableClass("x", STRtagInternal);
        EXPECT_EQ(DMgetFieldRefName(nullptr, c.ref, type, &name, &tableClass), c.found) << c.ref.kind;
        if (!c.found)
            continue;
        EXPECT_EQ(type.type, c.type) << c.ref.kind;
        // For a constant the name is left unchecked; its type and table class are compared like
        // the others.
        if (c.ref.kind != REFkindConstant) {
            EXPECT_EQ(textOf(name), c.name) << c.ref.kind;
        }
        EXPECT_EQ(textOf(tableClass), c.tableClass) << c.ref.kind;
    }
}

TEST_F(DataManager, NamesInScopeThatBeginWithAPrefix)
{
    int error = 0;
    // The list takes its columns from PEOPLE's definition; DMlistNames is told to put the names
    // into column 2, the character column.
    qlist names(peopleDefinition(false, false), true, false, error);
    ASSERT_EQ(error, 0);
    // Reads column 2 from row 1 up and then empties the list. It can be called once after each
    // filling: a second call would give nothing, and without the clearing the next prefix would
    // add to old rows.
    auto listed = [&] {
        std::vector<std::string> out;
        for (int32_t r = 1; r <= names.rowCount(); ++r) {
            fldvalbuf v;
            names.getColVal(r, 2, fftChar, 0, v);
            str255 s;
            v.getChar(s);
            out.push_back(textOf(s));
        }
        names.clearAllRows();
        return out;
    };
    // The result is the number of names found: "na" matches NAME alone, and the empty prefix below
    // matches the three columns, in the order of the definition.
    EXPECT_EQ(DMlistNames(RECREF(), str255("na", STRtagInternal), names, 2), 1);
    EXPECT_EQ(listed(), (std::vector<std::string>{"NAME"})) << "any case";
    EXPECT_EQ(DMlistNames(RECREF(), str255("", STRtagInternal), names, 2), 3);
    EXPECT_EQ(listed(), (std::vector<std::string>{"ID", "NAME", "AMOUNT"}));
    EXPECT_EQ(DMlistNames(RECREF(), str255("zz", STRtagInternal), names, 2), 0);
    // The group of hash variables has to exist before a prefix of # can find names in it.
    VARTmakeHashGroup(*DMdataManager(), VARTtableOf(nullptr));
    int hashes = DMlistNames(RECREF(), str255("#", STRtagInternal), names, 2);
    EXPECT_GT(hashes, 0) << "hash variables for a name that begins with #";
    // The count was taken before this, as listed() empties the list; the loop calls it once and
    // keeps the returned vector to its end.
    for (const std::string& n : listed())
        EXPECT_EQ(n[0], '#');
}

TEST_F(DataManager, ReferenceArraysAreReleasedWhole)
{
    handle h;
    ASSERT_TRUE(DMnewRefHandle(h, 3));
    EXPECT_EQ(DMrefHandleCount(h), 3);
    // Entries are numbered from 1. Each gets a word of seven times its number, so reading entry 2
    // again must give 14.
    for (int i = 1; i <= 3; ++i) {
        DMrefEntry* e = DMrefHandleEntry(h, i);
        ASSERT_NE(e, nullptr);
        e->ref = refTo(peopleKind, static_cast<int16_t>(i));
        e->word = i * 7;
    }
    // With three entries, 4 is past the end and -1 is below the start; both give null and not a
    // pointer outside the block.
    EXPECT_EQ(DMrefHandleEntry(h, 4), nullptr);
    EXPECT_EQ(DMrefHandleEntry(h, -1), nullptr);
    EXPECT_EQ(DMrefHandleEntry(h, 2)->word, 14);
    // The release also empties the handle itself, which is what lets the second release below do
    // nothing.
    DMfreeRefHandle(h);
    EXPECT_FALSE(h.hasData());
    EXPECT_EQ(DMrefHandleCount(h), 0);
    DMfreeRefHandle(h);  // twice: nothing left to release

    // A count larger than the block holds releases only the entries there.
    ASSERT_TRUE(DMnewRefHandle(h, 1));
    // Overwrites the count at the start of the block with 500 although there is room for one
    // entry. The count has to be limited by the block's real size, or the release would run past
    // its end.
    int16_t lie = 500;
    std::memcpy(h.data(), &lie, sizeof lie);
    EXPECT_EQ(DMrefHandleCount(h), 1);
    DMfreeRefHandle(h);
    // A count must fit the signed 16-bit field: -1 is below zero and 40000 is above 32767, so
    // neither handle is made.
    EXPECT_FALSE(DMnewRefHandle(h, -1));
    EXPECT_FALSE(DMnewRefHandle(h, 40000));
}

TEST_F(DataManager, TheFileTextOfAnOpenDataFile)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("TEXT.DF1")), FILEfolder(), false, false, nullptr), 0);
    DMfileRef* ref = nullptr;
    ASSERT_EQ(DMopenDataFile(ref, osText(path("TEXT.DF1")), FILEfolder(), false, false, 0), 0);
    str255 text;
    // True asks for the full text and false for the short one. The test folder varies, so the two
    // are checked against each other and against the file's name, not against a fixed path.
    ASSERT_TRUE(DMfileText(ref, text, true));
    std::string full = textOf(text);
    ASSERT_TRUE(DMfileText(ref, text, false));
    std::string shortName = textOf(text);
    EXPECT_NE(full.find(shortName), std::string::npos);
    EXPECT_GE(full.size(), shortName.size());
    // Without a file the call fails and also empties the text, which still held the short name
    // from before.
    EXPECT_FALSE(DMfileText(nullptr, text, true));
    EXPECT_EQ(text.length(), 0);
    EXPECT_NE(full.find("TEXT.DF1"), std::string::npos);
    // The same variable is passed again after the close, and DMfileText must refuse it.
    DMcloseDataFile(ref);
    EXPECT_FALSE(DMfileText(ref, text, true)) << "closed";
}

TEST_F(DataManager, ColumnNamesWithAndWithoutTheirFileClass)
{
    // The cases are a name with its class, the same in lower case, a name alone, an unknown
    // column, an unknown class, an empty name and a name with nothing before the dot. Those not
    // found expect number 0 and kind 0.
    struct {
        const char* name;
        bool found;
        int16_t column;
    } cases[] = {
        {"PEOPLE.NAME", true, 2},   {"people.amount", true, 3}, {"id", true, 1}, {"PEOPLE.NOTHING", false, 0},
        {"NOCLASS.NAME", false, 0}, {"NOTHING", false, 0},      {"", false, 0},  {".NAME", false, 0},
    };
    for (const auto& c : cases) {
        FVALREF ref;
        EXPECT_EQ(DMresolveColumnName(RECREF(), str255(c.name, STRtagInternal), ref), c.found) << c.name;
        EXPECT_EQ(ref.number, c.column) << c.name;
        EXPECT_EQ(ref.kind, c.found ? peopleKind : 0) << c.name;
    }
    // Starts as a real reference to NAME, because a fresh one could not show that the failing call
    // resets it.
    FVALREF ref = refTo(peopleKind, 2);
    EXPECT_FALSE(DMresolveName(RECREF(), str255("", STRtagInternal), ref, false));
    EXPECT_TRUE(ref.isNull()) << "a name that resolves to nothing leaves a reference to nothing";
}

TEST_F(DataManager, GroupsOfAnOwnerAreBoundToAnotherDataFile)
{
    // Its address serves as the owner's identity; the value is not used.
    int owner = 0;
    dmdatafile* other = createAndOpen("OTHER.DF1");
    vargroup& a = bind(40, 2);
    vargroup& b = bind(41, 2);
    vargroup& builtin = bind(REFkindBuiltinDef, 2);
    vargroup& foreign = bind(42, 2);
    // bind gave the groups the data file f. They are now set back to no file, and all but foreign
    // get the test's owner.
    for (vargroup* g : {&a, &b, &builtin, &foreign}) {
        g->owner = g == &foreign ? nullptr : &owner;
        g->dataFile = nullptr;
    }
    // Now a and foreign are bound to f, while b and builtin have no file. The first rebinding from
    // f to other must therefore change a alone, with its mode: foreign has the right file but not
    // the owner, b the owner but not the file.
    a.dataFile = f;
    builtin.dataFile = nullptr;
    foreign.dataFile = f;
    DMrebindGroups(&owner, f, other, 3, false);
    EXPECT_EQ(a.dataFile, other);
    EXPECT_EQ(a.modeByte, 3);
    EXPECT_EQ(b.dataFile, nullptr) << "bound to another file";
    EXPECT_EQ(foreign.dataFile, f) << "another owner's";
    // With true as the last argument the kind decides: builtin and b both belong to the owner and
    // have no file, yet only builtin, of kind REFkindBuiltinDef, gets f.
    DMrebindGroups(&owner, nullptr, f, 1, true);
    EXPECT_EQ(builtin.dataFile, f) << "by the built-in key";
    EXPECT_EQ(b.dataFile, nullptr);
    // No group may still point to other when it is closed, so a lets go of it first; builtin lets
    // go of f as well.
    for (vargroup* g : {&a, &builtin})
        g->dataFile = nullptr;
    close(other);
}

TEST_F(DataManager, LibraryAndSystemForwards)
{
    // Without the layers above: a library counts as none, nothing is found or made.
    int library = 0;
    // With no services set, these three answer true; once the services below report an open
    // library with its preferences, they answer false for the same pointer.
    EXPECT_TRUE(DMlibFlag7024Zero(&library));
    EXPECT_TRUE(DMlibOption6(&library));
    EXPECT_TRUE(DMlibOption2(&library));
    // Not empty at first, so the length of 0 below shows that DMrefText cleared it. The library
    // pointer and the class number further down are preset for the same reason.
    str255 text("x", STRtagInternal);
    DMrefText(refTo(peopleKind, 1), text);
    EXPECT_EQ(text.length(), 0);
    void* lib = &library;
    int32_t cls = 7;
    DMitemClass(&library, false, lib, cls);
    EXPECT_EQ(lib, nullptr);
    EXPECT_EQ(cls, 0);
    EXPECT_EQ(DMfindObjectByCode(RECREF(), 'V'), nullptr);
    EXPECT_FALSE(DMlibDateFormat(nullptr, text));
    fldvalbuf v;
    // The result is 1 when nothing handles the call; further down, with a handler set, it is 0.
    EXPECT_EQ(DMrootCall(RECREF(), 3, nullptr, 0, v), 1);
    EXPECT_FALSE(DMrootGet(RECREF(), 3, v));
    EXPECT_EQ(DMgetCurrentDataFile(), nullptr);
    // The current data file is read from the thread record, so setting the field is enough to
    // change the answer. It is put back to null because the pointer is to a local variable.
    record.currentDataFile = &library;
    EXPECT_EQ(DMgetCurrentDataFile(), &library);
    record.currentDataFile = nullptr;

    // With them: each preference as the library keeps it.
    DMservices s;
    // Answers 1 for preference 5 of this library, 0 for its other preferences, and -1 for any
    // other pointer, which stands for a library that is not open.
    s.libraryOption = [&](void* l, int preference) { return l == &library ? (preference == 5 ? 1 : 0) : -1; };
    s.refText = [](const FVALREF&, strxxx& out) { out.set("PEOPLE.ID", 9, STRtagInternal); };
    s.rootCall = [](const RECREF&, int method, fldval*, int, fldval& result) {
        // Doubling the method number shows that it arrives and that the result comes back: method
        // 4 gives 8.
        result.setLong(method * 2);
        return 0;
    };
    DMsetServices(s);
    EXPECT_FALSE(DMlibFlag7024Zero(&library));
    EXPECT_FALSE(DMlibOption6(&library));
    EXPECT_FALSE(DMlibOption2(&library));
    EXPECT_TRUE(DMlibOption2(nullptr)) << "no open library";
    DMrefText(refTo(peopleKind, 1), text);
    EXPECT_EQ(textOf(text), "PEOPLE.ID");
    // The service set above fills in PEOPLE.ID whatever it is given, so the empty text must come
    // from a check of the reference itself.
    DMrefText(FVALREF(), text);
    EXPECT_EQ(text.length(), 0) << "a reference to nothing has no text";
    EXPECT_EQ(DMrootCall(RECREF(), 4, nullptr, 0, v), 0);
    EXPECT_EQ(v.getLong(), 8);
    // The services hold references to this test's local variables and have to be removed before
    // those go out of scope.
    DMsetServices({});
}

TEST_F(DataManager, SlotsAndSegmentsOfTheDataFileObject)
{
    str255 name;
    DMdbSlotNameOf(f, people->number, name);
    EXPECT_EQ(textOf(name), "PEOPLE");
    // The name still holds PEOPLE from the call before, so a missing file has to clear it.
    DMdbSlotNameOf(nullptr, people->number, name);
    EXPECT_EQ(name.length(), 0);
    // Segments are numbered from 1. This file has one, so 2 and 0 are both refused below.
    ASSERT_TRUE(DMdbSegmentNameOf(f, 1, name, true));
    EXPECT_NE(textOf(name).find('/'), std::string::npos) << "the full name";
    EXPECT_FALSE(DMdbSegmentNameOf(f, 2, name, true));
    EXPECT_FALSE(DMdbSegmentNameOf(f, 0, name, true));
    qfile copy;
    DMdbSegmentFile(f, 1, copy);
    EXPECT_TRUE(copy.isOpen());
    EXPECT_TRUE(copy.isSameOpenFile(f->segments[1]));
    // The same object is used again, so this call also has to drop what it shared with segment 1.
    // Closing the descriptor at that point would shut the data file's own segment.
    DMdbSegmentFile(f, 9, copy);
    EXPECT_FALSE(copy.isOpen()) << "a segment out of range gives an empty file object";
    EXPECT_TRUE(f->segments[1].isOpen()) << "the copy let go of the segment's descriptor without closing it";
    EXPECT_EQ(findId(20), DMfound) << "the data file still reads";
}

TEST_F(DataManager, TheValueOrTheNameOfAReference)
{
    ASSERT_EQ(findId(40), DMfound);
    int library = 0;
    FVALREF ref = refTo(peopleKind, 1);
    // The owner in the reference's context is the library whose preference decides between value
    // and name.
    ref.context.owner = &library;
    fldvalbuf v;
    // Mode 0 leaves the choice to the library. No service is set yet, so the library counts as not
    // open and the name comes back.
    DMgetRefValue(ref, 0, v);
    EXPECT_EQ(v.type(), fftChar) << "no open library: the name, whatever the mode";
    DMservices s;
    int preference2 = 0;
    // Holds preference2 by reference, so changing the variable below changes the library's answer
    // without setting the services again.
    s.libraryOption = [&](void* l, int preference) { return l == &library && preference == 2 ? preference2 : -1; };
    DMsetServices(s);
    DMgetRefValueRaw(ref, v);
    EXPECT_EQ(v.getLong(), 40) << "an open library: the value";
    // Mode 1 gives the name although the library's preference is still 0.
    DMgetRefValue(ref, 1, v);
    EXPECT_EQ(v.type(), fftChar);
    preference2 = 1;
    DMgetRefValue(ref, 0, v);
    EXPECT_EQ(v.type(), fftChar) << "the library asks for names";
    DMsetServices({});
    // The services are gone, which made mode 0 give the name at the start of the test; mode 3
    // still gives the value.
    DMgetFieldValMode(3, ref, v);
    EXPECT_EQ(v.getLong(), 40);
}

TEST_F(DataManager, AFileInUseElsewhereIsOpenedSharedWhenSingleUseIsAsked)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("USED.DF1")), FILEfolder(), false, false, nullptr), 0);
    qfile elsewhere;  // another user of the file
    // Opened directly as a file and not through the data manager, and kept open while the data
    // manager opens it below.
    ASSERT_EQ(elsewhere.open(osText(path("USED.DF1")), false, false), 0);
    DMfileRef* ref = nullptr;
    // Single use is asked for, but the file is taken: the open still succeeds and the mode reports
    // 1, shared.
    ASSERT_EQ(DMopenDataFile(ref, osText(path("USED.DF1")), FILEfolder(), false, false, 0), 0);
    EXPECT_EQ(DMgetFileMode(ref), 1) << "shared with the other user";
    DMcloseDataFile(ref);
    // The other user has to be gone before the second open, or that one would be shared as well.
    elsewhere.close();
    ASSERT_EQ(DMopenDataFile(ref, osText(path("USED.DF1")), FILEfolder(), false, false, 0), 0);
    EXPECT_EQ(DMgetFileMode(ref), 0) << "alone: single use as asked";
    DMcloseDataFile(ref);
}

TEST_F(DataManager, TheSlotsOfAnOpenFileInNameOrder)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("SLOTS.DF1")), FILEfolder(), false, false, nullptr), 0);
    DMfileRef* ref = nullptr;
    ASSERT_EQ(DMopenDataFile(ref, osText(path("SLOTS.DF1")), FILEfolder(), false, false, 0), 0);
    recdef* d = peopleDefinition();
    int32_t made = 0;
    // Made out of name order, so the order expected below can come only from the names. After the
    // loop, made holds the number from the last call, for MOLE.
    for (const char* name : {"ZEBRA", "ANT", "MOLE"})
        ASSERT_EQ(DMdbNewSlot(ref, str255(name, STRtagInternal), *d, made), 0);
    RECDEFdelete(d);
    std::vector<std::string> names;
    int32_t slot = 0;
    // Starts from 0, and each call moves slot on to the next one; at the end it returns false and
    // sets slot back to 0.
    while (DMdbSlotLookup(ref, slot)) {
        str255 name;
        DMdbSlotName(ref, slot, name);
        names.push_back(textOf(name));
        // Stops the test if the enumeration goes round in circles, which would otherwise loop
        // without end.
        ASSERT_LT(names.size(), 10u);
    }
    EXPECT_EQ(slot, 0) << "0 at the end";
    std::vector<std::string> expected{"ANT", "MOLE", "ZEBRA"};
    std::vector<std::string> own;
    // The enumeration may list slots that this test did not make, so the three names are picked
    // out and their relative order is compared.
    for (const std::string& n : names)
        if (std::find(expected.begin(), expected.end(), n) != expected.end())
            own.push_back(n);
    EXPECT_EQ(own, expected);
    EXPECT_NE(DMdbGetSlotObject(ref, made), nullptr);
    EXPECT_EQ(DMdbGetSlotObject(ref, 9999), nullptr);

    // A segment grows to the size asked for, never shrinks, and keeps its size.
    uint32_t blocks = 0, size = 0;
    bool last = false;
    ASSERT_EQ(DMdbSegmentSize(ref, 1, blocks, last), 0);
    // The order of the rows matters: the second asks for 5 blocks after the first has grown the
    // segment, and must still report the larger size. Segments 2 and 0 do not exist and give 1234
    // with size 0.
    struct {
        int segment;
        uint32_t asked;
        int result;
        uint32_t size;
    } grow[] = {{1, blocks + 30, 0, blocks + 30}, {1, 5, 0, blocks + 30}, {2, 50, 1234, 0}, {0, 50, 1234, 0}};
    for (const auto& g : grow) {
        EXPECT_EQ(DMdbSegmentOperation(ref, g.segment, g.asked, size), g.result) << g.segment << " " << g.asked;
        EXPECT_EQ(size, g.size) << g.segment << " " << g.asked;
    }
    DMcloseDataFile(ref);
    slot = 0;
    EXPECT_FALSE(DMdbSlotLookup(ref, slot)) << "closed";
    EXPECT_EQ(DMdbSegmentOperation(ref, 1, 100, size), DMerrNotOpen);
    // Closing and opening again makes the checks that follow see what was written to the file, not
    // what is still in memory.
    auto reopen = [&] {
        DMcloseDataFile(ref);
        ASSERT_EQ(DMopenDataFile(ref, osText(path("SLOTS.DF1")), FILEfolder(), false, false, 0), 0);
    };
    ASSERT_EQ(DMopenDataFile(ref, osText(path("SLOTS.DF1")), FILEfolder(), false, false, 0), 0);
    ASSERT_EQ(DMdbSegmentSize(ref, 1, size, last), 0);
    EXPECT_EQ(size, blocks + 30) << "as stored";

    // Segments added and removed outside a transaction are written too.
    int number = 0;
    // The file goes from one segment to two and back to one, opened again after each step; the new
    // segment is number 2, which is the one deleted.
    ASSERT_EQ(DMdbAddSegment(ref, 8, number), 0);
    reopen();
    EXPECT_EQ(DMdbSegmentCount(ref), 2);
    EXPECT_EQ(DMdbDeleteSegment(ref, 2), 0);
    reopen();
    EXPECT_EQ(DMdbSegmentCount(ref), 1);
    DMcloseDataFile(ref);
}

TEST_F(DataManager, ConnectedRecordsThroughTheBindings)
{
    // ORDERS is connected to PEOPLE: each order names its person's record in a hidden column.
    auto ordersDefinition = [] {
        int error = 0;
        recdef* d = RECDEFinit(error);
        RECDEFsetColumnType(*d, 1, fftdesc{fftInteger, 0, 0});
        RECDEFsetColumnName(*d, 1, str255("ITEM", STRtagInternal));
        RECDEFsetColumnType(*d, 2, fftdesc{fftChar, 0, 20});
        RECDEFsetColumnName(*d, 2, str255("WHAT", STRtagInternal));
        // The connection is by name. In a record it becomes a hidden column, read below as column
        // -2, that holds the sequence number of the connected record.
        RECDEFsetConnection(*d, str255("PEOPLE", STRtagInternal), true);
        return d;
    };
    {
        work w(dm);
        recdef* d = ordersDefinition();
        // ORDERS is created and committed in a transaction of its own before the binding to it is
        // made.
        ASSERT_NE(DMcreateClass(w.t, *f, str255("ORDERS", STRtagInternal), *d, nullptr, 0), nullptr);
        RECDEFdelete(d);
        ASSERT_EQ(w.commit(), 0);
    }
    constexpr int32_t ordersKind = 20;
    // bind names its group PEOPLE, so the name is replaced here before first use. The group gets a
    // new definition, since the one used to create the class has been deleted.
    bind(ordersKind, 0, ordersDefinition()).name = str255("ORDERS", STRtagInternal);
    const FVALREF orders = refTo(ordersKind, 0), persons = refTo(peopleKind, 0);

    // Goes in at 0 to start; each call moves it to the next connected class, and 0 comes back
    // after the last.
    int32_t next = 0;
    EXPECT_EQ(DMnextConnected(nullptr, orders, next), 0);
    EXPECT_EQ(next, people->number) << "resolved by its name on first use";
    EXPECT_EQ(DMnextConnected(nullptr, orders, next), 0);
    EXPECT_EQ(next, 0) << "the end";

    ASSERT_EQ(findId(30), DMfound);
    // The sequence number of the record with ID 30, which the new order has to carry.
    uint32_t person = DMcurrentSequence(nullptr, persons);
    setLong(ordersKind, 1, 7);
    // Stores the order. The test sets ITEM alone; the link to the person is filled in from
    // PEOPLE's current record.
    ASSERT_EQ(DMupdateAll(nullptr, orders, true, false), 0);
    EXPECT_EQ(bufferOf(ordersKind)->getHidden(-2), static_cast<int32_t>(person)) << "the order names the person";
    uint32_t order = DMcurrentSequence(nullptr, orders);

    // Elsewhere, then back through the order.
    ASSERT_EQ(findId(10), DMfound);
    // PEOPLE now stands on ID 10 and the order's buffer is emptied, so the 30 read below can come
    // only through the link stored in the order.
    ASSERT_EQ(DMclearRecord(nullptr, orders), 0);
    ASSERT_EQ(DMloadBySequence(nullptr, orders, order, false), 0);
    ASSERT_EQ(DMloadConnected(nullptr, orders), 0);
    EXPECT_EQ(idOf(), 30) << "the person of the order";
    EXPECT_FALSE(bufferOf(peopleKind)->isChangedDeep());
    // The answer is the position of the connection, counted from 1. It goes one way: PEOPLE has no
    // connection to ORDERS and gives 0.
    EXPECT_EQ(bufferOf(ordersKind)->connectedClassNumber(*bufferOf(peopleKind)), 1);
    EXPECT_EQ(bufferOf(peopleKind)->connectedClassNumber(*bufferOf(ordersKind)), 0);

    // Indexed columns of bindings, of the same class or of a class connected to the other's.
    struct {
        // The flag indexed is about the first reference alone, same about the pair. The order
        // counts: NAME with ITEM matches because NAME has an index and ORDERS is connected to
        // PEOPLE, while a pair that starts with ITEM fails.
        FVALREF first, second;
        bool indexed, same;
    } refs[] = {
        {refTo(peopleKind, 1), refTo(peopleKind, 2), true, true},
        {refTo(peopleKind, 3), refTo(peopleKind, 1), false, false},  // AMOUNT has no index
        {refTo(peopleKind, 2), refTo(ordersKind, 1), true, true},    // ORDERS is connected to PEOPLE
        {refTo(ordersKind, 1), refTo(peopleKind, 1), false, false},  // ITEM has no index
        {refTo(77, 1), refTo(peopleKind, 1), false, false},          // no binding
    };
    for (const auto& r : refs) {
        EXPECT_EQ(DMisColumnRef(nullptr, r.first), r.indexed) << r.first.kind << "/" << r.first.number;
        EXPECT_EQ(DMsameColumnRef(nullptr, r.first, r.second), r.same) << r.first.kind << "/" << r.first.number;
    }

    // One line of delimited text fills the columns in order.
    EXPECT_EQ(
        DMfillFromDelimited(nullptr, orders, str255("11;sold;ignored", STRtagInternal), str255(";", STRtagInternal)),
        0);
    // ORDERS has two columns, so "11" goes to ITEM as a number and "sold" to WHAT, while the third
    // part has no column to go to and is no error.
    fldvalbuf v;
    DMreadFieldRef(nullptr, refTo(ordersKind, 1), v);
    EXPECT_EQ(v.getLong(), 11);
    DMreadFieldRef(nullptr, refTo(ordersKind, 2), v);
    str255 what;
    v.getChar(what);
    EXPECT_EQ(textOf(what), "sold");
}

TEST_F(DataManager, IndexEntriesForAKeyAndTheirKeysMadeAgain)
{
    // The key image made below is taken from the buffer's values, so the buffer needs a current
    // record.
    ASSERT_EQ(findId(20), DMfound);
    dmbuffer& b = *bufferOf(peopleKind);
    dmindex* names = indexOn(2);
    ASSERT_NE(names, nullptr);
    // A descriptor of one part, the index's first as changed.
    auto keyOn = [](const dmindex& ix, void (*change)(DMkeyPart&), DMkeyDesc& k) {
        // Takes over four properties of the index's first part and then lets the case alter one of
        // them, so a failed match is due to that one difference.
        const DMkeyPart& first = ix.key.parts[0];
        k.count = 1;
        k.parts[0].column = first.column;
        k.parts[0].kind = first.kind;
        k.parts[0].length = first.length;
        k.parts[0].caseInsensitive = first.caseInsensitive;
        change(k.parts[0]);
    };
    struct {
        const char* what;
        void (*change)(DMkeyPart&);
        bool found;
    } cases[] = {
        {"the same first part", [](DMkeyPart&) {}, true},
        {"a shorter part", [](DMkeyPart& p) { p.length = 4; }, true},
        {"a longer part", [](DMkeyPart& p) { p.length = 200; }, false},
        {"another case flag", [](DMkeyPart& p) { p.caseInsensitive = !p.caseInsensitive; }, false},
        {"another column", [](DMkeyPart& p) { p.column = 3; }, false},
    };
    for (const auto& c : cases) {
        // Starts as false; the call must set it from the descriptor even when no index matches.
        bool caseless = false;
        DMkeyDesc k;
        keyOn(*names, c.change, k);
        // An index can serve a key that is shorter than its own first part, such as one of 4
        // characters, but not a longer one, nor one with another column or case rule.
        DMindexEntry* e = b.findIndexForKey(k, caseless);
        EXPECT_EQ(caseless, k.parts[0].caseInsensitive != 0) << c.what;
        EXPECT_EQ(e != nullptr, c.found) << c.what;
        if (e) {
            EXPECT_EQ(e->index, names) << c.what;
        }
    }
    bool caseless = false;
    DMkeyDesc none;
    EXPECT_EQ(b.findIndexForKey(none, caseless), nullptr) << "an empty descriptor matches nothing";

    // A changed NAME gives its entry a new key image.
    fldvalbuf v;
    // This changes NAME in the buffer only; the stored record is left as it was.
    v.setChar(str255("zz", STRtagInternal), 0);
    set(peopleKind, 2, v);
    DMindexEntry* e = b.findColumnIndex(2);
    ASSERT_NE(e, nullptr);
    // Both arrays start as zeros and are compared over their full size, so bytes after the key
    // must match too: a call that writes beyond the key would show up.
    unsigned char key[DMindexMaxKey + 1] = {};
    unsigned char expected[DMindexMaxKey + 1] = {};
    // Gives the new image to the caller and keeps it in the entry; the expected one is made by the
    // index's own key descriptor from the same buffer.
    b.refreshIndexKey(*e, key);
    names->key.makeKey(&b, expected);
    EXPECT_EQ(std::memcmp(key, expected, sizeof key), 0);
    EXPECT_EQ(e->valid, 1);
    EXPECT_EQ(std::memcmp(e->key, expected, sizeof key), 0);
    // Drops the unsaved NAME before the fixture ends.
    ASSERT_EQ(DMclearRecord(nullptr, refTo(peopleKind, 0)), 0);
}

}  // namespace
