// The items of data files, their slots and segments, file class items and the root's data files
// group, over real data files and a real library.
#include <filesystem>

#include "calc/valueref.h"
#include "core/errors.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "library/datafiles.h"
#include "library/errnums.h"
#include "notation/classitem.h"
#include "notation/datafileitems.h"
#include "notation/names.h"
#include "notation/rootitem.h"
#include "notation/tests/libfixture.h"
#include "notation/variableitem.h"
#include "rows/recdef.h"

namespace {

// The fixture lends each test a thread record of its own and helpers that open real files and make
// slots in them. Files are closed while that record is still installed, and the record goes before
// the library does.
class DataFileItems : public LibNotation {
protected:
    // The thread's record keeps its current data file.
    void SetUp() override
    {
        // The base fixture comes up first and goes down last, so the thread record is installed
        // and removed while the library exists.
        LibNotation::SetUp();
        THRVsetSlots(nullptr, &record, nullptr);
    }
    void TearDown() override
    {
        // Closing comes before the record is taken off, because the record is where the current
        // data file is kept.
        APPcloseDataFile(nullptr, false);
        // The slot holds the address of a member of this fixture, so it is emptied before the
        // fixture is destroyed.
        THRVsetSlots(nullptr, nullptr, nullptr);
        LibNotation::TearDown();
    }
    qthreadrec record{nullptr, nullptr};
    // Item 69 is built on a fresh root item as its parent; the caller holds just the group.
    std::unique_ptr<notationitem> group() { return std::unique_ptr<notationitem>(NOTnewPlainItem(69, NOTnewItem())); }
    // A data file made and opened in the test's folder.
    DMfileRef* openData(const std::string& name, const char* internal = nullptr)
    {
        APPdataFileArgs args;
        // A file not yet on disk is created, an existing one is opened, so a test can use the same
        // call for both.
        args.create = !std::filesystem::exists(path(name));
        // The parameter hides the fixture's method of the same name, hence this->.
        str255 given = internal ? this->internal(internal) : this->internal("");
        // The arguments take the address of this local, so it has to stay in scope until the open
        // call has returned.
        args.internalName = &given;
        str255 file;
        std::string p = path(name);
        file.set(p.data(), int(p.size()), STRtagOs);
        // Starts null, and a failed open is reported with EXPECT because ASSERT cannot be used in
        // a function that returns a value. Callers that need the file assert on the pointer
        // themselves.
        DMfileRef* out = nullptr;
        EXPECT_EQ(APPopenDataFile(out, file, FILEfolder(), args), 0) << name;
        return out;
    }
    // A slot of two character columns in the file: its handle.
    int32_t makeSlot(DMfileRef* file, const std::string& name)
    {
        int error = 0;
        // The definition belongs to this helper: the new slot is made from it by reference, and it
        // is deleted afterwards.
        recdef* def = RECDEFinit(error);
        for (int n = 1; n <= 2; ++n) {
            RECDEFsetColumnName(*def, n, internal(n == 1 ? "CODE" : "TEXT"));
            fftdesc t;
            t.type = fftChar;
            t.length = 20;
            RECDEFsetColumnType(*def, n, t);
        }
        // Stays 0 if the slot cannot be made and the call sets nothing, so a failure does not
        // return a random handle.
        int32_t number = 0;
        EXPECT_EQ(DMdbNewSlot(file, internal(name), *def, number), 0);
        RECDEFdelete(def);
        return number;
    }
    // Answers a marker instead of failing, so a mismatch shows whether there was no data file item
    // at all or one whose file has been closed.
    std::string internalOf(fldval& v)
    {
        notationitem* it = itemOf(v);
        // The kind is checked before the cast below, which does no check of its own.
        if (!it || it->kind() != NOTkindDataFile)
            return "(none)";
        DMfileRef* f = static_cast<datafileitem*>(it)->file();
        // The name is built from its pointer and length, so nothing depends on a terminating zero.
        return f ? std::string(reinterpret_cast<const char*>(f->text1.chars()), size_t(f->text1.length())) : "(closed)";
    }
    // A data file item under its group, owned.
    std::unique_ptr<notationitem> item(DMfileRef* file)
    {
        return std::unique_ptr<notationitem>(NOTnewDataFileItem(ctx, file, nullptr, 0));
    }
};

// Member 40 finds by name, 42 gives the first member, 47 the one after the member passed, 49
// removes and 44 adds. The steps build on each other: the add at the end reopens the file that the
// remove closed.
TEST_F(DataFileItems, TheGroupFindsWalksOpensAndCloses)
{
    DMfileRef* a = openData("A.DF1");
    DMfileRef* b = openData("B.DF1");
    ASSERT_TRUE(a && b);
    // The id is read while the file is open; after the removal the pointer can no longer be asked,
    // but the id can still be looked up.
    const uint32_t bId = DMfileRefId(b);
    auto g = group();
    fldvalbuf out;
    // Lower case on purpose: the file is named B, so the match must ignore case.
    auto name = textValue("b");
    call(g.get(), 40, 0, 0, {name.get()}, out);
    EXPECT_EQ(internalOf(out), "B");
    fldvalbuf path;
    itemOf(out)->fullPath(ctx, path, false, false, true);
    EXPECT_NE(text(path).find("B"), std::string::npos);

    std::vector<std::string> walked;
    ask(g.get(), 42, 0, 0, out);
    // The walk ends when the answer holds no item, which is what follows the last member.
    while (itemOf(out)) {
        walked.push_back(internalOf(out));
        auto current = std::make_unique<fldvalbuf>();
        // The item is moved to a buffer of its own, because the call takes it as a parameter while
        // out receives the next one.
        current->take(out);
        call(g.get(), 47, 0, 0, {current.get()}, out);
    }
    EXPECT_EQ(walked.size(), 2u);

    // Remove closes; next after the closed member is nothing.
    call(g.get(), 40, 0, 0, {name.get()}, out);
    // This buffer keeps the item alive beyond the removal, so that the same item can be asked once
    // its file is closed.
    auto member = std::make_unique<fldvalbuf>();
    member->take(out);
    call(g.get(), 49, 0, 0, {member.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    // The id no longer leads to a reference, which proves the file was closed and not just dropped
    // from the group.
    EXPECT_EQ(DMfileRefOfId(bId), nullptr);
    call(g.get(), 47, 0, 0, {member.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    fldvalbuf named;
    ask(itemOf(*member), 1, 0, 0, named);
    EXPECT_EQ(text(named), "") << "a closed data file reads empty";

    // Add opens again, under the name given.
    auto file = textValue(this->path("B.DF1"));
    auto flag = longValue(0);
    auto given = textValue("ORDERS");
    call(g.get(), 44, 0, 0, {file.get(), flag.get(), given.get()}, out);
    EXPECT_EQ(internalOf(out), "ORDERS");
    // With 11 as the second id the add itself is asked whether it is available, as in the segments
    // test below.
    ask(g.get(), 44, 11, 0, out);
    EXPECT_EQ(out.getLong(), 1);
}

TEST_F(DataFileItems, AnItemOfAClosedFileStaysClosedWhateverOpensAfter)
{
    DMfileRef* a = openData("A.DF1", "FIRST");
    ASSERT_NE(a, nullptr);
    auto it = item(a);
    // Copied while the file is open, so the copy has to notice the closing by itself.
    std::unique_ptr<notationitem> copy(it->duplicate(nullptr));
    APPcloseDataFile(a, false);
    // New references are free to take the closed one's place: none of them is the item's file.
    for (const char* name : {"B.DF1", "C.DF1", "D.DF1"})
        ASSERT_NE(openData(name), nullptr) << name;
    for (notationitem* closed : {it.get(), copy.get()}) {
        // A null here shows that the item does not simply trust a stored address, which one of the
        // three newer references may now occupy.
        EXPECT_EQ(static_cast<datafileitem*>(closed)->file(), nullptr);
        fldvalbuf named;
        ask(closed, 1, 0, 0, named);
        EXPECT_EQ(text(named), "");
    }
    // Both items answer a null file, so this checks that sameness still works when there is no
    // open file to compare.
    EXPECT_TRUE(it->isSameItem(ctx, copy.get())) << "a copy still names the same closed file";
}

TEST_F(DataFileItems, AFailedAddLeavesItsErrorInTheVariables)
{
    openData("A.DF1", "MAIN");
    auto g = group();
    auto file = textValue(path("OTHER.DF1"));
    auto flag = longValue(0);
    // Differs from the open file's name MAIN in case alone, and must still count as taken.
    auto taken = textValue("main");
    auto none = textValue("");
    // Two separate hash variables, 1 for the error number and 64 for its text, passed as items so
    // that the add can write to them.
    auto errorVar = itemValue(NOTnewVariableItem(ctx, REFkindHash, 1, nullptr, 0));
    auto textVar = itemValue(NOTnewVariableItem(ctx, REFkindHash, 64, nullptr, 0));
    fldvalbuf out, error, message;
    // The parameters go by position: file, flag, internal name, a fourth left empty, the error
    // variable, the text variable.
    call(g.get(), 44, 0, 0, {file.get(), flag.get(), taken.get(), none.get(), errorVar.get(), textVar.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    ask(itemOf(*errorVar), 0, 0, 0, error);
    EXPECT_EQ(error.getLong(), APPerrDataFileNameInUse);
    ask(itemOf(*textVar), 0, 0, 0, message);
    EXPECT_NE(text(message), "");
    // Five parameters this time: without the text variable the error number must still be written.
    call(g.get(), 44, 0, 0, {none.get(), flag.get(), none.get(), none.get(), errorVar.get()}, out);
    ask(itemOf(*errorVar), 0, 0, 0, error);
    EXPECT_EQ(error.getLong(), NOTerrCannotOpenHere) << "no file name";
    // The sixth parameter, the error's text, is one the add takes: a method may pass it.
    ask(g.get(), 44, 8, 0, out);
    EXPECT_EQ(out.getLong(), 6);
}

TEST_F(DataFileItems, ADataFileAnswersItsNameSizesAndFlags)
{
    DMfileRef* f = openData("SIZES.DF1");
    ASSERT_NE(f, nullptr);
    auto it = item(f);
    fldvalbuf out;
    ask(it.get(), 1, 0, 0, out);
    EXPECT_EQ(text(out), "SIZES");
    ask(it.get(), 102, 0, 0, out);
    EXPECT_EQ(text(out), path("SIZES.DF1"));
    ask(it.get(), 180, 0, 0, out);
    EXPECT_GT(out.getNum(), 0.0);
    // The size comes back as a floating number and is cast for the remainder; it must be a whole
    // number of 512-byte blocks.
    EXPECT_EQ(int64_t(out.getNum()) % 512, 0);
    ask(it.get(), 114, 0, 0, out);
    EXPECT_EQ(out.getLong(), 0);
    // Read-only and back: the answer is whether the file now has the mode asked for.
    for (int wanted : {1, 1, 0}) {
        // Asking for 1 twice covers a request for the mode the file already has, which still
        // counts as success.
        auto mode = longValue(wanted);
        call(it.get(), 114, 9, 0, {mode.get()}, out);
        // This is the success of the change and not the mode, so it is 1 even when 0 was asked
        // for; the mode itself is read next.
        EXPECT_EQ(out.getLong(), 1) << wanted;
        ask(it.get(), 114, 0, 0, out);
        EXPECT_EQ(out.getLong(), wanted);
    }
    fldvalbuf type;
    // The expected constant is computed for a data file item, so the test does not fix its number.
    NOTtypeConstant(4, fftItemRef, NOTkindDataFile, 0, type);
    ask(it.get(), 4, 0, 0, out);
    EXPECT_EQ(out.getLong(), type.getLong()) << "an item reference";
    auto yes = longValue(1);
    call(it.get(), 1038, 9, 0, {yes.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    ask(it.get(), 1038, 0, 0, out);
    EXPECT_EQ(out.getLong(), 1);

    // The item outlives its file from here on: texts must read empty, numbers 0, and an assignment
    // must be refused.
    APPcloseDataFile(f, false);
    for (int id : {1, 102}) {
        ask(it.get(), id, 0, 0, out);
        EXPECT_EQ(text(out), "") << id;
    }
    for (int id : {180, 181, 182, 114, 1038, 185}) {
        ask(it.get(), id, 0, 0, out);
        EXPECT_EQ(out.getNum(), 0.0) << id;
    }
    call(it.get(), 1038, 9, 0, {yes.get()}, out);
    EXPECT_EQ(out.getLong(), 0) << "a closed file takes nothing";
}

TEST_F(DataFileItems, RenamingChecksTheName)
{
    DMfileRef* a = openData("A.DF1");
    openData("B.DF1");
    auto it = item(a);
    fldvalbuf out;
    struct renameCase {
        const char* name;
        bool answer;
        // The name the file must have after the attempt, read from the reference itself so that
        // the check does not depend on the item.
        const char* after;
    };
    // The cases run in order on one file, and each starts from the name the one before left. The
    // successful new name comes last because the refusals expect A to be still there.
    const renameCase cases[] = {
        {"A", true, "A"},        // its own name: nothing changes
        {"b", false, "A"},       // another file's
        {"", false, "A"},        // not a name
        {"MAIN", true, "MAIN"},  // a new one
    };
    for (const renameCase& c : cases) {
        auto name = textValue(c.name);
        call(it.get(), 1, 9, 0, {name.get()}, out);
        EXPECT_EQ(out.getLong(), c.answer ? 1 : 0) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(a->text1.chars()), size_t(a->text1.length())), c.after)
            << c.name;
    }
}

TEST_F(DataFileItems, SlotsAreFoundWalkedAndDescribed)
{
    DMfileRef* f = openData("SLOTS.DF1");
    ASSERT_NE(f, nullptr);
    int32_t cust = makeSlot(f, "CUST");
    int32_t orders = makeSlot(f, "ORDERS");
    auto it = item(f);
    // The slots group gets a clone of the data file item as its parent, so the original stays with
    // its own pointer.
    std::unique_ptr<notationitem> slots(NOTnewPlainItem(183, it->clone()));
    fldvalbuf out;
    auto name = textValue("orders");
    call(slots.get(), 40, 0, 0, {name.get()}, out);
    notationitem* slot = itemOf(out);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->kind(), NOTkindSlot);
    // The static cast relies on the kind asserted just above.
    EXPECT_EQ(static_cast<slotitem*>(slot)->slot(), orders);
    fldvalbuf v;
    ask(slot, 1, 0, 0, v);
    EXPECT_EQ(text(v), "ORDERS");
    ask(slot, 191, 0, 0, v);
    EXPECT_EQ(v.getLong(), 2) << "columns";
    ask(slot, 192, 0, 0, v);
    EXPECT_EQ(v.getLong(), 0) << "records";
    ask(slot, 25, 0, 0, v);
    EXPECT_EQ(v.getLong(), orders);
    ask(slot, 195, 0, 0, v);
    EXPECT_EQ(v.type(), fftBinary);
    EXPECT_GT(v.getDataSize(), 0) << "the structure as a class record";

    // Member 41 looks a slot up by its handle, where 40 above went by name.
    auto handle = longValue(cust);
    call(slots.get(), 41, 0, 0, {handle.get()}, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_TRUE(itemOf(out)->byValue());
    auto missing = longValue(4711);
    call(slots.get(), 41, 0, 0, {missing.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);

    int count = 0;
    ask(slots.get(), 42, 0, 0, out);
    // The count also bounds the loop, so a walk that does not end fails the test at 10 instead of
    // hanging it.
    while (itemOf(out) && count < 10) {
        ++count;
        auto current = std::make_unique<fldvalbuf>();
        current->take(out);
        call(slots.get(), 47, 0, 0, {current.get()}, out);
    }
    // A lower bound, so slots beyond the two made here would not fail the test.
    EXPECT_GE(count, 2);

    // Items of different slots, or a slot and a segment, are never the same item.
    std::unique_ptr<notationitem> one(NOTnewSlotItem(ctx, f, cust, nullptr, 0));
    std::unique_ptr<notationitem> two(NOTnewSlotItem(ctx, f, orders, nullptr, 0));
    std::unique_ptr<notationitem> again(NOTnewSlotItem(ctx, f, cust, nullptr, 0));
    // Same file and same number as the first slot item, so that the kind is the one thing left to
    // tell them apart.
    std::unique_ptr<notationitem> segment(NOTnewSegmentItem(ctx, f, cust, nullptr, 0));
    EXPECT_FALSE(one->isSameItem(ctx, two.get()));
    EXPECT_TRUE(one->isSameItem(ctx, again.get()));
    EXPECT_FALSE(one->isSameItem(ctx, segment.get()));
    // Asked from both sides, since a slot item and a segment item may each compare in their own
    // way.
    EXPECT_FALSE(segment->isSameItem(ctx, one.get()));
}

TEST_F(DataFileItems, SegmentsAreAddedInWholeBlocks)
{
    DMfileRef* f = openData("SEG.DF1");
    ASSERT_NE(f, nullptr);
    auto it = item(f);
    std::unique_ptr<notationitem> segments(NOTnewPlainItem(184, it->clone()));
    fldvalbuf out;
    ask(segments.get(), 44, 11, 0, out);
    ASSERT_EQ(out.getLong(), 1) << "the file can take segments";
    // Later checks compare with this count, so they hold however many segments a new file starts
    // with.
    int before = DMdbSegmentCount(f);

    // 0 bytes: 2895 in the reference parameter, no segment.
    auto folder = textValue("");
    auto zero = longValue(0);
    auto message = itemValue(NOTnewVariableItem(ctx, REFkindHash, 64, nullptr, 0));
    call(segments.get(), 44, 0, 0, {folder.get(), zero.get(), message.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    EXPECT_EQ(DMdbSegmentCount(f), before);
    fldvalbuf got;
    ask(itemOf(*message), 0, 0, 0, got);
    str255 expected;
    // The text is fetched by its error number, so a change of wording does not break the
    // comparison.
    ERRgetText(2895, nullptr, expected);
    EXPECT_EQ(text(got), std::string(reinterpret_cast<const char*>(expected.chars()), size_t(expected.length())));

    // 1 byte: one block.
    auto one = longValue(1);
    call(segments.get(), 44, 0, 0, {folder.get(), one.get(), message.get()}, out);
    notationitem* segment = itemOf(out);
    ASSERT_NE(segment, nullptr);
    ASSERT_EQ(segment->kind(), NOTkindSegment);
    // The variable still held the text of the failed add, so an empty one shows that success
    // clears it.
    ask(itemOf(*message), 0, 0, 0, got);
    EXPECT_EQ(text(got), "") << "no error";
    ask(segment, 180, 0, 0, got);
    EXPECT_EQ(got.getNum(), 512.0);
    auto added = std::make_unique<fldvalbuf>();
    added->take(out);
    // The item now lives in its own buffer, because out is used again by the walk below; the
    // pointer is fetched anew from there.
    segment = itemOf(*added);

    // Resizing: (bytes + 255) / 512, halves up; the engine only grows a segment.
    struct resizeCase {
        int32_t bytes;
        bool answer;
        double size;
    };
    // By that rule 800 gives 1055 / 512 = 2 blocks, or 1024 bytes. For 1 and 255 the sums 256 and
    // 510 give 0 blocks, yet the answer is 1 and the size stays 512, as a segment does not shrink.
    // 0 bytes is refused. The growing case is last, since the others expect 512.
    for (const resizeCase& c : {resizeCase{1, true, 512}, {255, true, 512}, {0, false, 512}, {800, true, 1024}}) {
        auto bytes = longValue(c.bytes);
        call(segment, 180, 9, 0, {bytes.get()}, got);
        EXPECT_EQ(got.getLong(), c.answer ? 1 : 0) << c.bytes;
        ask(segment, 180, 0, 0, got);
        EXPECT_EQ(got.getNum(), c.size) << c.bytes;
    }

    // Walking and removing.
    ask(segments.get(), 42, 0, 0, out);
    ASSERT_NE(itemOf(out), nullptr);
    ask(itemOf(out), 25, 0, 0, got);
    // Member 25 answers a segment's number, as it answers the handle for a slot.
    EXPECT_EQ(got.getLong(), 1);
    call(segments.get(), 49, 0, 0, {added.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    EXPECT_EQ(DMdbSegmentCount(f), before);
}

TEST_F(DataFileItems, AFileClassLeadsToItsDataFileAndSlot)
{
    int32_t number = makeClass(lib, "CUST", 1);
    std::unique_ptr<notationitem> fc(NOTnewFileClassItem(ctx, lib, number, nullptr, 0));
    fldvalbuf out;
    // Has to run before any data file is opened, because an open file would become the current one
    // and be the answer.
    ask(fc.get(), 585, 0, 0, out);
    EXPECT_EQ(itemOf(out), nullptr) << "no bound and no current data file";
    ask(fc.get(), 586, 0, 0, out);
    EXPECT_EQ(itemOf(out), nullptr);
    ask(fc.get(), 1, 0, 0, out);
    EXPECT_EQ(text(out), "CUST");
    ask(fc.get(), 25, 0, 0, out);
    EXPECT_EQ(out.getLong(), number);

    DMfileRef* f = openData("FC.DF1");
    ASSERT_NE(f, nullptr);
    ask(fc.get(), 585, 0, 0, out);
    EXPECT_EQ(internalOf(out), "FC") << "the current data file";
    ask(fc.get(), 586, 0, 0, out);
    EXPECT_EQ(itemOf(out), nullptr) << "the file has no such slot";
    // The slot carries the name of the class; that is how the file class finds it. Asking again
    // right after shows that the earlier empty answer was not kept.
    int32_t slot = makeSlot(f, "CUST");
    ask(fc.get(), 586, 0, 0, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_EQ(static_cast<slotitem*>(itemOf(out))->slot(), slot);

    // A class item's file class child.
    std::unique_ptr<notationitem> cls(APPFMTnewClassItem(ctx, lib, number, 1, nullptr, 0));
    notationitem* child = cls->makeChild(ctx, 148);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->kind(), NOTkindFileClass);
    // The item carries the file class number that the library gives for the class, which need not
    // be the class's own number.
    EXPECT_EQ(static_cast<fileclassitem*>(child)->number(), lib->getFileClassNumber(number));
    // The class item is held by its own pointer, so the child is unlinked from it before it is
    // deleted by hand.
    child->setParent(nullptr, false);
    delete child;
}

// A path that ends in the bound data file ($fileclass.$boundfile) assigns through the file class:
// the item below it passes the assignment up, and the file class is bound to the data file given.
TEST_F(DataFileItems, TheBoundDataFileIsAssignedThroughItsChild)
{
    int32_t number = makeClass(lib, "CUST", 1);
    DMfileRef* north = openData("NORTH.DF1");
    // Opened second, which makes it the current data file and so the answer until the file class
    // is bound.
    DMfileRef* south = openData("SOUTH.DF1");
    ASSERT_NE(north, nullptr);
    ASSERT_NE(south, nullptr);
    std::unique_ptr<notationitem> fc(NOTnewFileClassItem(ctx, lib, number, nullptr, 0));
    fldvalbuf out;
    ask(fc.get(), 585, 0, 0, out);
    EXPECT_EQ(internalOf(out), "SOUTH") << "the current data file";
    notationitem* bound = fc->makeChild(ctx, 585);
    ASSERT_NE(bound, nullptr);
    ASSERT_EQ(bound->kind(), NOTkindDataFile);
    ask(bound, 10, 0, 0, out);
    EXPECT_EQ(out.getLong(), 1) << "it may be assigned";
    auto to = itemValue(NOTnewDataFileItem(ctx, north, nullptr, 0));
    // The assignment is made on the child and not as property 585 of the file class, so it works
    // only if the child passes it up.
    call(bound, 9, 0, 0, {to.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    ask(fc.get(), 585, 0, 0, out);
    // SOUTH is still the current data file, so this answer can come from nothing but the new
    // binding.
    EXPECT_EQ(internalOf(out), "NORTH");
    // Another data file item (not the bound one of a file class) is not assigned that way.
    auto other = item(south);
    call(other.get(), 9, 0, 0, {to.get()}, out);
    EXPECT_NE(out.getLong(), 1);
    bound->setParent(nullptr, false);
    delete bound;
}

TEST_F(DataFileItems, FileClassModeTakesOnlyItsConstants)
{
    int32_t number = makeClass(lib, "CUST", 1);
    std::unique_ptr<notationitem> fc(NOTnewFileClassItem(ctx, lib, number, nullptr, 0));
    fldvalbuf out;
    // A plain integer is refused for being the wrong type, whatever its value.
    auto plain = longValue(1);
    call(fc.get(), 580, 9, 0, {plain.get()}, out);
    EXPECT_EQ(out.getLong(), 0) << "a number is no constant";
    auto one = std::make_unique<fldvalbuf>();
    one->setConst(291);
    call(fc.get(), 580, 9, 0, {one.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    ask(fc.get(), 580, 0, 0, out);
    EXPECT_EQ(out.type(), fftConstant);
    bool ok = false;
    // Reads the constant back within the range 290 to 299; 291 lies inside it.
    EXPECT_EQ(out.getConst(290, 299, ok), 291);
    ask(fc.get(), 580, 10, 0, out);
    EXPECT_EQ(out.getLong(), 1);
}

TEST_F(DataFileItems, TheCurrentDataFileIsTheRootsChild)
{
    std::unique_ptr<notationitem> root(NOTnewItem());
    // Without a current data file the child answers as a closed data file: the names below it
    // keep their meaning (a library being built has no data file open).
    notationitem* none = root->makeChild(ctx, 65);
    ASSERT_NE(none, nullptr);
    ASSERT_EQ(none->kind(), NOTkindDataFile);
    // An item without a file comes back here, not a null pointer, so a path can go on below it.
    EXPECT_EQ(static_cast<datafileitem*>(none)->file(), nullptr);
    fldvalbuf closed;
    ask(none, 114, 0, 0, closed);
    EXPECT_EQ(closed.getLong(), 0);
    DMfileRef* f = openData("CUR.DF1");
    ASSERT_NE(f, nullptr);
    // The child is made again after the opening, so that it is looked up with a current data file
    // in place.
    notationitem* current = root->makeChild(ctx, 65);
    ASSERT_NE(current, nullptr);
    ASSERT_EQ(current->kind(), NOTkindDataFile);
    EXPECT_EQ(static_cast<datafileitem*>(current)->file(), f);
    // The current data file item can name another one.
    openData("OTHER.DF1");
    fldvalbuf out;
    auto name = textValue("CUR");
    // OTHER was opened last and is current now, so naming CUR is a real change. The value is a
    // text here, where the bound data file test passed an item.
    call(current, 9, 0, 0, {name.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    auto unknown = textValue("NOPE");
    // A name that no open file has is answered with 0.
    call(current, 9, 0, 0, {unknown.get()}, out);
    EXPECT_EQ(out.getLong(), 0);
}

}  // namespace
