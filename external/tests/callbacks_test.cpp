// The host callback tables as a component sees them: their shape, the slots that answer for the
// host itself, and calls that a careless component makes, which must answer the slot's neutral
// result and leave the host running.
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/clipboard.h"
#include "core/file.h"
#include "core/memory.h"
#include "core/strings.h"
#include "external/callbacks.h"
#include "external/compapi.h"
#include "external/extnums.h"
#include "external/tests/compfixture.h"
#include "fields/tests/fixture.h"
#include "os/dc.h"
#include "os/window.h"
#include "platform/gdi.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "print/destination.h"
#include "print/job.h"
#include "rows/crb.h"
#include "rows/lsthandle.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "rows/services.h"
#include "sql/componentsql.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

// Calls the host's eleven callback tables the way a component does, through untyped slots that are
// cast to a function type just before the call. The first tests check the shape of the tables and
// how they survive rebuilding; the next passes nulls, stale handles and foreign pointers; the rest
// take the tables by subject and follow values through several slots. The tables, the host state,
// the message box answerer and the noted destination messages outlive a single test, so a test
// that changes one has to put it back or clear it first. The slot index is not checked against the
// table's size here.
ECOslot* table(int number)
{
    CALLBACKbuildTables();
    int slots = 0;
    return CALLBACKtable(number, slots);
}

// Slot k of table t cast to the form F.
template <typename F>
F slot(int t, int k)
{
    return reinterpret_cast<F>(table(t)[k]);
}

// The numbers run from general at 1 to extension at 11 and are the ones CALLBACKtable takes, so
// the order matters. A local variable called value or list hides the enumerator of that name, and
// the table can then no longer be named in that scope.
enum { general = 1, gdi, wnd, value, list, picture, crbs, print, files, sql, extension };

// Both ends belong to the range: range(29, 31) gives 29, 30 and 31.
std::set<int> range(int from, int to)
{
    std::set<int> s;
    for (int i = from; i <= to; ++i)
        s.insert(i);
    return s;
}

// A plain brace list such as {72, 81, 82} converts to a set, so single slots and ranges can be
// mixed in one call. A number given twice counts once.
std::set<int> join(std::initializer_list<std::set<int>> parts)
{
    std::set<int> s;
    for (const auto& p : parts)
        s.insert(p.begin(), p.end());
    return s;
}

// The empty lists are checked in both directions: a listed slot that is filled fails just as an
// unlisted slot that is null. For the extension table the list is 1 and 3 to 31, so among its 32
// slots only 0 and 2 may be filled. When a table gains a slot, both its count and its list need a
// look here.
TEST(CallbackTables, EachTableHasItsSlotsAndOnlyTheListedOnesAreEmpty)
{
    struct shape {
        int number;
        int slots;
        std::set<int> empty;
    } shapes[] = {
        {general, 41, {}},
        {gdi, 196,
         join({range(29, 31), range(33, 44), range(54, 60), range(62, 68), {72, 81, 82}, range(92, 99),
               range(103, 106), {139}, range(145, 150), {160, 176, 178, 179, 193}})},
        {wnd, 98, {15, 16, 29, 36, 37, 38}},
        {value, 64, {27, 52, 53}},
        {list, 43, {20}},
        {picture, 18, {0}},
        {crbs, 15, {}},
        {print, 84, {65}},
        {files, 22, {19, 20}},
        {sql, 11, {}},
        {extension, 32, join({{1}, range(3, 31)})},
    };
    CALLBACKbuildTables();
    for (const shape& s : shapes) {
        int slots = 0;
        ECOslot* t = CALLBACKtable(s.number, slots);
        // This has to stop the test, because the loop below reads through the pointer.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(slots, s.slots) << "table " << s.number;
        for (int k = 0; k < slots; ++k)
            EXPECT_EQ(t[k] == nullptr, s.empty.count(k) == 1) << "table " << s.number << " slot " << k;
    }
    // Starts at 7 so that the 0 expected below proves the count was written for a table number
    // just past the last one.
    int slots = 7;
    EXPECT_EQ(CALLBACKtable(12, slots), nullptr);
    EXPECT_EQ(slots, 0);
    // The record carries the tables in its order.
    EXTCompInfo info{};
    CALLBACKfillRecord(info);
    // Listed in the order of the table numbers, since the loop compares entry n - 1 with table n.
    // The window extension table comes last, as number 11.
    ECOslot* inRecord[] = {info.generalTable, info.gdiTable,   info.wndTable,  info.valueTable,
                           info.listTable,    info.pictureTable, info.crbTable, info.printTable,
                           info.fileTable,    info.sqlTable,   info.windowExtTable};
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(inRecord[n - 1], table(n)) << n;
}

// Components may hold on to slot pointers, so a second build must give the same ones. The
// extension's slots are the special case: the host's extension writes them from outside, and a
// build must not clear them.
TEST(CallbackTables, BuildingAgainChangesNothingAndKeepsWhatAnExtensionWrote)
{
    // Copies the slots of all eleven tables, in table order, into one vector, so that a single
    // comparison covers every pointer.
    auto snapshot = [] {
        std::vector<ECOslot> all;
        for (int n = 1; n <= 11; ++n) {
            int slots = 0;
            ECOslot* t = CALLBACKtable(n, slots);
            all.insert(all.end(), t, t + slots);
        }
        return all;
    };
    CALLBACKbuildTables();
    ECOslot* ext = table(extension);
    // Any function address would do as a mark. It is only compared and never called through the
    // slot, so its signature does not matter.
    auto written = reinterpret_cast<ECOslot>(&CALLBACKbuilt);
    ext[24] = written;  // as the host's extension fills its slots
    auto before = snapshot();
    CALLBACKbuildTables();
    EXPECT_EQ(snapshot(), before);
    // The reset makes CALLBACKbuilt answer false, so the build that follows cannot rely on the
    // earlier one. Even then the snapshot must match the one taken before it, with the mark in
    // slot 24 included.
    CALLBACKresetTables();
    EXPECT_FALSE(CALLBACKbuilt());
    CALLBACKbuildTables();
    EXPECT_TRUE(CALLBACKbuilt());
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(ext[24], written);
    // The slot is emptied again because the tables outlive this test: the shape test expects slot
    // 24 of the extension table to be null, whichever of the two runs first.
    ext[24] = nullptr;
}

// ---- a careless component ------------------------------------------------------------------------

// Calls with a null where an object is needed, a pointer that is no object of ours, or a size
// that does not fit: each answers the neutral result.
TEST(CallbackTables, HostileCallsAnswerTheNeutralResult)
{
    // Zeroed memory that can be read, so a slot may look at what the pointer leads to and still
    // find no object there.
    int notAnObject[16] = {};
    void* bogus = notAnObject;
    char buffer[8] = {};
    qrect r{0, 0, 10, 10};
    // The handle is made and deleted at once, and the entries below pass on its old address. This
    // stands for a component that keeps a handle after giving it back.
    lsthandle* deleted = slot<lsthandle* (*)(qlist*)>(list, 0)(nullptr);
    slot<void (*)(lsthandle*)>(list, 1)(deleted);
    // Each entry answers true when its slot gave the neutral result. Where a slot returns nothing,
    // coming back from the call at all is the test, and the entry just answers true.
    struct hostile {
        const char* what;
        std::function<bool()> call;
    } calls[] = {
        {"value: empty test of null", [] { return slot<uint8_t (*)(fldval*)>(value, 2)(nullptr) == 0; }},
        {"value: long of null", [] { return slot<int32_t (*)(fldval*)>(value, 12)(nullptr) == 0; }},
        {"value: characters into no buffer",
         [] {
             fldval v;
             v.setCharData(STRtagOs, "abc", 3, FVALdefaultSubtype);
             // Starts at -1 so that the 0 expected below shows the slot set the count itself, even
             // though it had no buffer to fill.
             int32_t n = -1;
             return slot<int32_t (*)(fldval*, int32_t, char*, int32_t*, uint8_t)>(value, 6)(&v, 10, nullptr, &n, 0) ==
                        0 &&
                    n == 0;
         }},
        {"value: characters with a negative maximum",
         [&] {
             fldval v;
             v.setCharData(STRtagOs, "abc", 3, FVALdefaultSubtype);
             int32_t n = -1;
             return slot<int32_t (*)(fldval*, int32_t, char*, int32_t*, uint8_t)>(value, 6)(&v, -4, buffer, &n, 0) ==
                        0 &&
                    n == 0;
         }},
        {"value: null data with a length",
         [] {
             fldval v;
             v.setLong(5);
             slot<void (*)(fldval*, int32_t, const void*, int32_t, int32_t)>(value, 22)(&v, fftBinary, nullptr, 10,
                                                                                        0);
             // Both setters are given a null pointer with a length of 10. Neither may empty or
             // change the value, so the 5 set before them must still be read.
             slot<void (*)(fldval*, const char*, int32_t)>(value, 8)(&v, nullptr, 10);
             return v.getLong() == 5;
         }},
        {"value: a list that is none", [&] {
             fldval v;
             return slot<uint8_t (*)(fldval*, void*, uint8_t, uint8_t)>(value, 19)(&v, bogus, 1, 0) == 0;
         }},
        {"list: rows of no handle", [&] { return slot<int32_t (*)(void*)>(list, 25)(bogus) == 0; }},
        {"list: a deleted handle", [&] { return slot<int32_t (*)(lsthandle*)>(list, 24)(deleted) == 0; }},
        {"list: deleting it twice", [&] {
             slot<void (*)(lsthandle*)>(list, 1)(deleted);
             return true;
         }},
        {"list: a line into a null text", [&] {
             // A null list is a valid argument here: the slot still answers a handle that can be
             // used and deleted, and only the text passed next is null.
             lsthandle* h = slot<lsthandle* (*)(qlist*)>(list, 0)(nullptr);
             slot<void (*)(lsthandle*, int32_t, strxxx*)>(list, 22)(h, 1, nullptr);
             slot<void (*)(lsthandle*)>(list, 1)(h);
             return true;
         }},
        {"list: unpacking no bytes", [] {
             int32_t error = 0;
             using fromData = lsthandle* (*)(const unsigned char*, int32_t, int32_t*);
             const unsigned char one = 1;
             // Nothing to unpack must give a null handle and an error code. The second call adds a
             // negative length and leaves out the error pointer, which a caller may do.
             return slot<fromData>(list, 38)(nullptr, 0, &error) == nullptr && error != 0 &&
                    slot<fromData>(list, 38)(&one, -3, nullptr) == nullptr;
         }},
        {"record buffer: columns of no buffer", [&] { return slot<int32_t (*)(void*)>(crbs, 6)(bogus) == 0; }},
        {"record buffer: deleting no buffer", [&] { return slot<uint8_t (*)(void*)>(crbs, 1)(bogus) == 0; }},
        {"record buffer: a number of no buffer", [&] { return slot<double (*)(void*, int32_t)>(crbs, 11)(bogus, 1) == 0; }},
        {"file: reading no file object",
         [&] {
             // The neutral result is not 0 for this slot: a pointer that is no file object reads
             // as a file that is not open, so the component sees an error.
             return slot<int16_t (*)(void*, int32_t, void*, int32_t)>(files, 10)(bogus, 0, buffer, 4) ==
                    FILEerrNotOpen;
         }},
        {"file: size of null", [] { return slot<int32_t (*)(void*)>(files, 15)(nullptr) == 0; }},
        {"file: deleting null and no file object",
         [&] {
             slot<void (*)(void*)>(files, 1)(nullptr);
             slot<void (*)(void*)>(files, 1)(bogus);
             return true;
         }},
        {"picture: id of no icon", [&] { return slot<uint32_t (*)(void*)>(picture, 2)(bogus) == 0; }},
        {"picture: releasing no cursor", [&] {
             slot<void (*)(void*)>(picture, 15)(bogus);
             // Releasing returns nothing, so the id is asked for afterwards: 0 says the pointer is
             // still not taken for a cursor.
             return slot<uint32_t (*)(void*)>(picture, 17)(bogus) == 0;
         }},
        {"drawing: no device context", [&] {
             slot<void (*)(os::Dc*, const qrect*)>(gdi, 45)(nullptr, &r);
             return slot<int32_t (*)(os::Dc*, const char*, uint16_t)>(gdi, 116)(nullptr, "ab", 2) == 0;
         }},
        {"window: a rectangle into null", [] {
             slot<void (*)(os::Win, qrect*)>(wnd, 20)(1, nullptr);
             return slot<os::Win (*)(os::Win, uint32_t, uint32_t, void*, const qrect*, void*)>(wnd, 1)(
                        0, 0, 0, nullptr, nullptr, nullptr) == 0;
         }},
        {"general: blocks of null and negative sizes", [] {
             // Three separate cases: resizing through a null address answers 0, the size of a null
             // block is 0, and a size of -5 makes no block.
             return slot<uint8_t (*)(handle**, int32_t)>(general, 8)(nullptr, 10) == 0 &&
                    slot<int32_t (*)(handle*)>(general, 10)(nullptr) == 0 &&
                    slot<handle* (*)(int32_t, uint8_t)>(general, 7)(-5, 1) == nullptr;
         }},
        {"print: units of no device context",
         [] { return slot<int32_t (*)(os::Dc*, int32_t, uint8_t)>(print, 3)(nullptr, 2540, 0) == 0; }},
        {"sql: a bind array of a negative count",
         [] {
             SQLbindArray binds;
             return slot<void* (*)(void*, SQLbindArray*, int32_t)>(sql, 8)(nullptr, &binds, -1) == nullptr;
         }},
    };
    // The entries run in order, and a failing one does not stop the others; its text names it in
    // the output.
    for (const hostile& h : calls)
        EXPECT_TRUE(h.call()) << h.what;
}

// ---- the general table ---------------------------------------------------------------------------

TEST(GeneralSlots, MessageBoxKindsShowTheirBoxAndAnswerForYes)
{
    using boxProc = uint8_t (*)(int32_t, uint8_t, const strxxx*);
    str255 text("Go on?", STRtagOs);
    int shown = 0;
    int answer = 6;
    // Takes the user's place: it counts the boxes shown and gives the reply currently held in
    // answer. It refers to both locals, so changing answer in the loop changes what the next box
    // returns.
    MSGsetAnswerer([&](const MSGbox&) {
        ++shown;
        return answer;
    });
    // kind, answer when the user says Yes, answer when the user says No
    const std::array<std::array<int, 3>, 9> kinds{{{0, 1, 1},
                                                  {1, 1, 0},
                                                  {2, 1, 0},
                                                  {3, 1, 1},
                                                  {4, 1, 0},
                                                  {5, 1, 0},
                                                  {6, 1, 0},
                                                  {7, 1, 0},
                                                  {8, 0, 0}}};
    // Kinds 0 and 3 answer 1 whatever the reply, kind 8 answers 0 and shows no box, and the others
    // answer 1 for a reply of 6 and 0 for 7.
    for (const auto& k : kinds) {
        for (int said : {6, 7}) {
            answer = said;
            shown = 0;
            uint8_t got = slot<boxProc>(general, 32)(k[0], 0, &text);
            EXPECT_EQ(got, said == 6 ? k[1] : k[2]) << "kind " << k[0] << " answer " << said;
            EXPECT_EQ(shown, k[0] == 8 ? 0 : 1) << "kind " << k[0];
        }
    }
    // The answerer refers to locals of this test, so it has to be removed before they go out of
    // scope.
    MSGsetAnswerer(nullptr);
}

TEST(GeneralSlots, TheClipboardSlotsKnowTextAndPicturesOnly)
{
    using hasProc = uint8_t (*)(int32_t);
    handle* h = slot<handle* (*)(int32_t, uint8_t)>(general, 7)(5, 0);
    // Five bytes without an ending zero: the clipboard slots have to go by the block's length.
    std::memcpy(h->data(), "hello", 5);
    ASSERT_EQ(slot<uint8_t (*)(handle*)>(general, 22)(h), 1);
    // Deleted before the clipboard is read, so the text that comes back further down cannot lie in
    // this block.
    delete h;
    EXPECT_EQ(slot<hasProc>(general, 21)(0), 1);
    // Only text was put on the clipboard, and kinds beyond the known ones, or negative, must
    // answer 0 rather than fail.
    for (int kind : {2, 3, 100, -1})
        EXPECT_EQ(slot<hasProc>(general, 21)(kind), 0) << kind;
    handle* got = nullptr;
    ASSERT_EQ(slot<uint8_t (*)(handle**)>(general, 23)(&got), 1);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(slot<int32_t (*)(handle*)>(general, 10)(got), 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got->data()), size_t(got->length())), "hello");
    // The block that slot 23 hands out belongs to the caller.
    delete got;
}

TEST(GeneralSlots, MemoryBlocksAreMadeSizedAndFreed)
{
    // The second argument asks for cleared bytes, which the loop below checks one by one.
    handle* block = slot<handle* (*)(int32_t, uint8_t)>(general, 7)(16, 1);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(slot<int32_t (*)(handle*)>(general, 10)(block), 16);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(block->data()[i], 0);
    // Resizing takes the address of the handle pointer, not the handle, so later calls must go on
    // with what block holds afterwards. The block grows from 16 to 40 and then shrinks to 12.
    EXPECT_EQ(slot<uint8_t (*)(handle**, int32_t)>(general, 8)(&block, 40), 1);
    EXPECT_EQ(slot<int32_t (*)(handle*)>(general, 10)(block), 40);
    EXPECT_EQ(slot<uint8_t (*)(handle**, int32_t)>(general, 8)(&block, 12), 1);
    EXPECT_EQ(slot<int32_t (*)(handle*)>(general, 10)(block), 12);
    // Slot 9 frees the bytes but not the handle: its length can still be asked for and is 0, and
    // the handle itself is deleted afterwards.
    EXPECT_EQ(slot<uint8_t (*)(handle*)>(general, 9)(block), 1);
    EXPECT_EQ(slot<int32_t (*)(handle*)>(general, 10)(block), 0);
    delete block;
}

TEST(GeneralSlots, ObjectsWithoutAContextAndEventsWithoutAComponentFieldAnswerNothing)
{
    EXPECT_EQ(slot<void* (*)(void*, void*, int32_t)>(general, 15)(nullptr, nullptr, 2), nullptr);
    // Unlike the slots around it, this one answers 1, not 0, when it has nothing to work on.
    EXPECT_EQ(slot<int16_t (*)(void*, const strxxx*, void*, int32_t)>(general, 17)(nullptr, nullptr, nullptr, 0), 1);
    EXTCompInfo info{};
    EXPECT_EQ(slot<uint8_t (*)(os::Win, EXTCompInfo*, int32_t, int32_t)>(general, 1)(1, &info, -5, 1), 0);
}

// ---- the window table ----------------------------------------------------------------------------

class WindowSlots : public ::testing::Test {
protected:
    void SetUp() override { frame = fldtest::startDisplay(); }
    void TearDown() override
    {
        fldtest::stopDisplay();
        // Host state is kept outside the fixture, so it is put back to 0 for the tests that
        // follow.
        CALLBACKsetHostState(0);
    }
    os::Win frame = 0;
};

TEST_F(WindowSlots, TheChildWindowStyleKeepsItsLowFiveAndHighSixteenBits)
{
    using create = os::Win (*)(os::Win, uint32_t, uint32_t, WNDprocClass*, const qrect*, const WNDborderStruct*);
    qrect r{0, 0, 49, 29};
    os::Win child = slot<create>(wnd, 1)(frame, 0, 0xFFFFFFFF, nullptr, &r, nullptr);
    ASSERT_NE(child, 0u);
    // The style is read back from two window values, so they are joined before the comparison. All
    // 32 bits were asked for; bits 0 to 4 and 16 to 31 may remain, which makes 0xFFFF001F.
    uint32_t flags = WNDgetWindowLong(child, WNDvalFlags) | WNDgetWindowLong(child, WNDvalKind);
    EXPECT_EQ(flags, 0xFFFF001Fu);
    WNDdestroyWindow(child);
}

TEST_F(WindowSlots, DefaultProcessingAndHostRequestsAnswerOnlyWhatTheyKnow)
{
    using proc = intptr_t (*)(os::Win, uint32_t, uintptr_t, intptr_t);
    qrect r{0, 0, 49, 29};
    // Made directly and given no field, so the default procedure in slot 0 finds no component
    // behind it.
    os::Win child = WNDcreateWindow(frame, 0, 0, nullptr, &r, nullptr);
    ASSERT_NE(child, 0u);
    // Not a component host field: every message answers 0, the field query too.
    for (uint32_t m : {1038u, 65536u, 70000u, 15u, 1025u})
        EXPECT_EQ(slot<proc>(wnd, 0)(child, m, 30000, 0), 0) << m;
    CALLBACKsetHostState(0x5A5A);
    // Slot 77 works without a window. The odd value 0x5A5A can only come from the state just set;
    // an unknown query number and an unknown message both answer 0.
    EXPECT_EQ(slot<proc>(wnd, 77)(0, EXTmsgFieldQuery, EXTqueryHostState, 0), 0x5A5A);
    EXPECT_EQ(slot<proc>(wnd, 77)(0, EXTmsgFieldQuery, 30000, 0), 0);
    EXPECT_EQ(slot<proc>(wnd, 77)(0, 999, 0, 0), 0);
    WNDdestroyWindow(child);
}

// The attribute slots serve the field attached to a window: a read, an assignment read back, and
// nothing for a window without a field.
class FieldSlots : public ComponentTest, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        // The component fixture comes up before the display, and TearDown goes the other way
        // round.
        ComponentTest::SetUp();
        frame = fldtest::startDisplay();
    }
    void TearDown() override
    {
        // The windows opened by the test are let go while the display is still running.
        windows.clear();
        fldtest::stopDisplay();
        ComponentTest::TearDown();
    }
    os::Win frame = 0;
};

TEST_F(FieldSlots, AttributesAreThoseOfTheFieldOfTheWindow)
{
    using get = uint8_t (*)(uint32_t, int32_t, fldval*);
    using op = uint8_t (*)(uint32_t, int32_t, int32_t, int32_t, fldval*);
    constexpr int32_t propLeft = 402, assign = 9, canAssign = 10;
    fldbasic* window = openWindow();
    fldbasic* entry = addField(window, 1, qrect{20, 30, 119, 49});
    // The attribute slots find a field by its window, so without one the calls below would test
    // nothing.
    ASSERT_NE(entry->fieldWindow, 0u);
    fldval value;
    ASSERT_EQ(slot<get>(general, 4)(entry->fieldWindow, propLeft, &value), 1);
    const int32_t before = value.getLong();
    fldval moved;
    // The new position is taken relative to the one just read, so the test does not depend on the
    // value the property starts with.
    moved.setLong(before + 15);
    EXPECT_EQ(slot<op>(general, 6)(entry->fieldWindow, propLeft, assign, 0, &moved), 1);
    // The same slot serves several operations by its third argument: 0 reads, 9 assigns and 10
    // asks whether assigning is allowed.
    ASSERT_EQ(slot<op>(general, 6)(entry->fieldWindow, propLeft, 0, 0, &value), 1);
    EXPECT_EQ(value.getLong(), before + 15);
    fldval may;
    EXPECT_EQ(slot<op>(general, 6)(entry->fieldWindow, propLeft, canAssign, 0, &may), 1);
    EXPECT_NE(may.getBool(), 0);
    // A window without a field, no window, no value.
    qrect r{0, 0, 9, 9};
    os::Win bare = WNDcreateWindow(frame, 0, 0, nullptr, &r, nullptr);
    // A refusal is the answer 0 in all three cases: a window that carries no field, window 0, and
    // a missing place for the value.
    EXPECT_EQ(slot<get>(general, 4)(bare, propLeft, &value), 0);
    EXPECT_EQ(slot<get>(general, 4)(0, propLeft, &value), 0);
    EXPECT_EQ(slot<get>(general, 4)(entry->fieldWindow, propLeft, nullptr), 0);
    WNDdestroyWindow(bare);
}

TEST(GeneralSlots, TheFontListIsDefinedAfreshAndSortedByName)
{
    using fontList = int32_t (*)(lsthandle*, uint8_t);
    auto* list = new qlist;
    fftdesc type;
    type.type = fftInteger;
    int column = 0;
    // The list starts with an integer column and one row, which the font slot has to throw away.
    // If it only added to them, the column count or the first column's type checked below would be
    // wrong.
    list->defineColumn(column, nullptr, &type, nullptr, nullptr, false);
    list->addRow(nullptr);
    lsthandle* h = CALLBACKnewListHandle(list);
    const int32_t count = slot<fontList>(general, 18)(h, 0);
    EXPECT_EQ(count, list->rowCount());
    ASSERT_EQ(list->colCnt(), 2);
    fftdesc first, second;
    list->getColumnType(1, first);
    list->getColumnType(2, second);
    EXPECT_EQ(first.type, fftChar);
    EXPECT_EQ(second.type, fftBool);
    std::string previous;
    for (int32_t r = 1; r <= list->rowCount(); ++r) {
        fldval v;
        list->getColVal(r, 1, fftChar, 0, v);
        str255 t;
        v.getChar(t);
        std::string name(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
        // Names are compared in upper case because the sorting ignores case. With plain byte order
        // a lower case name would sort after every upper case one.
        for (char& c : name)
            c = char(std::toupper(static_cast<unsigned char>(c)));
        EXPECT_FALSE(name.empty()) << r;
        // The first name is compared with an empty string, which passes. Equal neighbours pass
        // too, so names that differ only in case may follow each other.
        EXPECT_LE(previous, name) << r;
        previous = name;
    }
    EXPECT_EQ(slot<fontList>(general, 18)(nullptr, 0), 0) << "no handle";
    // The handle and the list are given back separately, the handle first because it refers to the
    // list.
    CALLBACKdeleteListHandle(h);
    delete list;
}

// ---- values and lists ----------------------------------------------------------------------------

TEST(ValueSlots, TextCrossesInTheOsCharacterSet)
{
    auto* v = slot<fldval* (*)()>(value, 0)();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->type(), fftEmpty);
    // The accented letter is the single byte 0xE9 here, so the text has 12 bytes and 12
    // characters. The space after it also ends the hexadecimal escape.
    const char os[] = "caf\xe9 au lait";
    slot<void (*)(fldval*, const char*, int32_t)>(value, 8)(v, os, int32_t(std::strlen(os)));
    EXPECT_EQ(v->type(), fftChar);
    char out[64] = {};
    int32_t n = 0;
    // The maximum of 63 keeps the call within the 64 bytes of the buffer.
    EXPECT_EQ((slot<int32_t (*)(fldval*, int32_t, char*, int32_t*, uint8_t)>(value, 6)(v, 63, out, &n, 0)),
              int32_t(std::strlen(os)));
    EXPECT_EQ(std::string(out, size_t(n)), os);
    // A maximum shorter than the text cuts it.
    EXPECT_EQ((slot<int32_t (*)(fldval*, int32_t, char*, int32_t*, uint8_t)>(value, 6)(v, 4, out, &n, 0)), 4);
    str255 text;
    EXPECT_EQ(slot<uint8_t (*)(fldval*, strxxx*)>(value, 5)(v, &text), 1);
    EXPECT_EQ(text.tag(), STRtagOs);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())), os);
    // Positions count from 1: the accented letter is character 4, the space is 5, and "au" begins
    // at 6.
    EXPECT_EQ(slot<int32_t (*)(fldval*, const char*, int32_t)>(value, 32)(v, "au", 2), 6);
    EXPECT_EQ(slot<int32_t (*)(fldval*, uint8_t)>(value, 33)(v, 0xe9), 4);
    slot<void (*)(fldval*)>(value, 1)(v);
    // Deleting null is allowed, as with the language's own delete.
    slot<void (*)(fldval*)>(value, 1)(nullptr);
}

TEST(ValueSlots, WithoutTheKeepFlagTheValueOwnsACopy)
{
    ROWprovideServices();
    fldval v;
    handle* block = slot<handle* (*)(int32_t, uint8_t)>(general, 7)(3, 0);
    std::memcpy(block->data(), "abc", 3);
    ASSERT_EQ((slot<uint8_t (*)(fldval*, int32_t, handle*, uint8_t, int32_t)>(value, 41)(&v, fftBinary, block, 0, 0)),
              1);
    // The block is overwritten and then deleted, so the value can answer "abc" only from bytes of
    // its own.
    std::memcpy(block->data(), "xyz", 3);
    delete block;
    unsigned char got[3] = {};
    int32_t n = 0;
    v.getBinary(3, got, n);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got), 3), "abc");

    auto* l = new qlist;
    fldval d;
    d.setLong(0);
    int column = 0;
    fftdesc type;
    type.type = fftInteger;
    ASSERT_EQ(l->defineColumn(column, nullptr, &type, nullptr, nullptr, false), 0);
    ASSERT_EQ(l->addRow(), 0);
    fldval list;
    ASSERT_EQ((slot<uint8_t (*)(fldval*, qlist*, uint8_t, uint8_t)>(value, 19)(&list, l, 0, 0)), 1);
    // The same check for a list: the original goes before the value is asked for its list, and the
    // one row has to be there still.
    delete l;
    qlist* held = list.getList(false, false, false);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->rowCount(), 1);
    v.freeData();
    list.freeData();
}

TEST(ListSlots, TheMaximumLineCountStaysWithinItsBounds)
{
    using setMax = int16_t (*)(lsthandle*, int32_t);
    using getMax = int32_t (*)(lsthandle*);
    lsthandle* h = slot<lsthandle* (*)(qlist*)>(list, 0)(nullptr);
    slot<void (*)(lsthandle*, int32_t)>(list, 3)(h, LSTstandard);
    // One integer column is enough for the lines added next; a list without columns would make a
    // poor test of line counts.
    slot<int16_t (*)(lsthandle*, int32_t, int32_t, int32_t, const strxxx*, int32_t, int32_t)>(list, 31)(h, fftInteger, 0, 0, nullptr, 0, 0);
    for (int i = 1; i <= 3; ++i)
        ASSERT_GT((slot<int32_t (*)(lsthandle*, int32_t, const strxxx*, int32_t)>(list, 13)(h, i, nullptr, 0)), 0);
    struct {
        // The maximum is held between the lines already there and 1000000000. With three lines,
        // 2000000000 becomes 1000000000, 10 stays 10, and both 1 and 0 become 3.
        int32_t count, maximum;
    } cases[] = {{2000000000, 1000000000}, {10, 10}, {1, 3}, {0, 3}};
    for (const auto& c : cases) {
        slot<setMax>(list, 19)(h, c.count);
        EXPECT_EQ(slot<getMax>(list, 26)(h), c.maximum) << c.count;
    }
    // A list that stands for a single row has a fixed maximum of 1, and trying to set 50 is
    // answered with 1.
    h->list()->setIsRow(true);
    EXPECT_EQ(slot<getMax>(list, 26)(h), 1);
    EXPECT_EQ(slot<setMax>(list, 19)(h, 50), 1);
    slot<void (*)(lsthandle*)>(list, 34)(h);
    slot<void (*)(lsthandle*)>(list, 1)(h);
}

TEST(ListSlots, StringsBecomeLinesAndColumnTypesAnswerOutsideTheColumns)
{
    lsthandle* h = slot<lsthandle* (*)(qlist*)>(list, 0)(nullptr);
    // Strings end with a zero, and an empty string ends the whole run, so the last word is never
    // read. A plus sign also splits a line: "alpha", "beta" and "gamma" make three.
    const char strings[] = "alpha\0beta+gamma\0\0ignored";
    ASSERT_EQ((slot<int16_t (*)(lsthandle*, const char*)>(list, 28)(h, strings)), 0);
    EXPECT_EQ(slot<int32_t (*)(lsthandle*)>(list, 25)(h), 3);
    EXPECT_EQ(slot<int32_t (*)(lsthandle*)>(list, 27)(h), 1);
    str255 line;
    slot<void (*)(lsthandle*, int32_t, strxxx*)>(list, 22)(h, 3, &line);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(line.chars()), size_t(line.length())), "gamma");
    slot<void (*)(lsthandle*, int32_t, strxxx*)>(list, 22)(h, 0, &line);
    EXPECT_EQ(line.length(), 0);
    using addCol = int16_t (*)(lsthandle*, int32_t, int32_t, int32_t, const strxxx*, int32_t, int32_t);
    slot<void (*)(lsthandle*, int32_t)>(list, 3)(h, LSTstandard);
    ASSERT_EQ(slot<addCol>(list, 31)(h, fftChar, 0, 10, nullptr, 0, 0), 0);
    struct {
        // Only column 1 is defined. The numbers 401 to 405 are answered as number columns although
        // the list has none there; 0, 2 and 406 lie outside both and answer binary.
        int32_t column, type;
    } cases[] = {{1, fftChar}, {401, fftNumber}, {405, fftNumber}, {0, fftBinary}, {406, fftBinary}, {2, fftBinary}};
    for (const auto& c : cases) {
        int32_t type = -1, subtype = -1;
        slot<void (*)(lsthandle*, int32_t, int32_t*, int32_t*)>(list, 11)(h, c.column, &type, &subtype);
        EXPECT_EQ(type, c.type) << c.column;
    }
    slot<void (*)(lsthandle*)>(list, 34)(h);
    int32_t type = -1;
    // The subtype pointer may be null when only the type is wanted. After slot 34 even column 1,
    // known a moment ago, answers the empty type.
    slot<void (*)(lsthandle*, int32_t, int32_t*, int32_t*)>(list, 11)(h, 1, &type, nullptr);
    EXPECT_EQ(type, fftEmpty);
    slot<void (*)(lsthandle*)>(list, 1)(h);
}

TEST(PictureSlots, TheDefaultCursorHasNoSystemHandle)
{
    using handleOf = os::Handle (*)(void*);
    EXPECT_EQ(slot<handleOf>(picture, 16)(nullptr), 0u);
    EXPECT_EQ(slot<uint32_t (*)(void*)>(picture, 17)(nullptr), 0u);
    // An id of 0 asks for the default cursor. Whatever pointer comes back, it has no system handle
    // and can be released like any other.
    void* none = slot<void* (*)(uint32_t, uint32_t, os::Win)>(picture, 14)(0, 0, 0);
    EXPECT_EQ(slot<handleOf>(picture, 16)(none), 0u);
    slot<void (*)(void*)>(picture, 15)(none);
}

TEST(RecordBufferSlots, ARowPacksOnlyIntoABufferThatHoldsIt)
{
    crb* b = slot<crb* (*)()>(crbs, 0)();
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(crb::isValid(b));
    int32_t size = slot<int32_t (*)(crb*)>(crbs, 5)(b);
    // At least nine bytes, so the data pointer is valid even when an empty row packs to nothing,
    // and there is room beyond the size reported.
    std::vector<unsigned char> out(size_t(size > 0 ? size : 1) + 8);
    // One byte too few must be refused with 0 and not filled in part. For a size of 0 the maximum
    // passed is -1, which is refused as well.
    EXPECT_EQ((slot<int32_t (*)(crb*, void*, int32_t)>(crbs, 3)(b, out.data(), size - 1)), 0);
    if (size > 0) {
        EXPECT_EQ((slot<int32_t (*)(crb*, void*, int32_t)>(crbs, 3)(b, out.data(), int32_t(out.size()))), size);
    }
    crb* copy = slot<crb* (*)(crb*)>(crbs, 2)(b);
    ASSERT_NE(copy, nullptr);
    // The copy is deleted before the original, and both answer 1, so neither depends on the other.
    EXPECT_EQ(slot<uint8_t (*)(crb*)>(crbs, 1)(copy), 1);
    EXPECT_EQ(slot<uint8_t (*)(crb*)>(crbs, 1)(b), 1);
    // The second deletion is recognised by the pointer no longer being a valid buffer, and it
    // answers 0.
    EXPECT_EQ(slot<uint8_t (*)(crb*)>(crbs, 1)(b), 0);
}

// ---- print units and files -------------------------------------------------------------------------

TEST(PrintSlots, UnitsAndPixelsRoundHalvesAwayFromZero)
{
    auto dc = os::Dc::memory();
    // At 100 dots per inch a pixel is 254 units, since 25400 units make 100 pixels. The cases
    // below rest on that.
    dc->setDpi(100, 100);
    using toUnits = int32_t (*)(os::Dc*, int32_t, uint8_t);
    using toPixels = int32_t (*)(os::Dc*, int32_t, uint8_t);
    // 1 pixel at 100 per inch is 254 units, and the conversion adds 1.
    EXPECT_EQ(slot<toUnits>(print, 0)(dc.get(), 1, 0), 255);
    // Ten pixels are 2540 units, and again 1 is added: it is added once for the whole conversion,
    // not once for each pixel.
    EXPECT_EQ(slot<toUnits>(print, 0)(dc.get(), 10, 1), 2541);
    struct {
        // Half a pixel is 127 units: 127 gives 1 and 126 gives 0. One and a half, 381, gives 2,
        // and the negative values mirror this, so -127 gives -1 and not 0.
        int32_t units, pixels;
    } cases[] = {{127, 1}, {126, 0}, {-127, -1}, {381, 2}, {-381, -2}, {25400, 100}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(slot<toPixels>(print, 3)(dc.get(), c.units, 0), c.pixels) << c.units;
    unsigned char header[80] = {};
    // The slot answers the address 64 bytes into the block it is given, and null for null. The 80
    // bytes of the array keep that address inside it.
    EXPECT_EQ(slot<void* (*)(unsigned char*)>(print, 83)(header), header + 64);
    EXPECT_EQ(slot<void* (*)(unsigned char*)>(print, 83)(nullptr), nullptr);
}

// A destination procedure as a component writes it: every message noted with the destination.
std::vector<int32_t> destMessages;
// The last destination the host passed to the procedure. A component has no other way to learn
// this pointer, which it needs for asking for the default behaviour.
void* destSeen = nullptr;

int32_t componentDestination(void*, void* destination, int32_t, int32_t message, void* p, void* q, void*)
{
    destMessages.push_back(message);
    destSeen = destination;
    // This message passes two places for numbers in p and q, and both are answered with 1. For
    // other messages the two pointers are left alone, as they may mean something else.
    if (message == 32791)
        *static_cast<int32_t*>(p) = *static_cast<int32_t*>(q) = 1;
    return 0;
}

TEST(PrintSlots, AComponentRegistersADestinationHearsOfItAndGivesItBack)
{
    auto reg = slot<ECOprintRegisterProc>(print, ECOprintRegister);
    auto unreg = slot<ECOprintUnregisterProc>(print, ECOprintUnregister);
    auto byDefault = slot<ECOprintDefaultProc>(print, ECOprintDefault);
    // The list is shared by the destination tests, so what an earlier one noted has to go first.
    destMessages.clear();
    // A name that fills its 31 bytes without an ending is taken whole and no further.
    ECOdestInfo info{};
    // A number the host does not use: the record comes back with one from 11 to 32, and later
    // calls must use that one.
    info.number = 40;
    std::memset(info.name, 'P', sizeof info.name);
    ASSERT_EQ(reg(&info, 100, componentDestination), 0);
    const int32_t n = info.number;
    EXPECT_GE(n, 11);
    EXPECT_LE(n, 32);
    // Registering sends exactly these two messages, in this order, before the call returns.
    EXPECT_EQ(destMessages, (std::vector<int32_t>{32769, 32791}));
    str255 name;
    ASSERT_EQ(PRDgetName(n, name), 0);
    EXPECT_EQ(name.length(), 31);
    // The default behaviour is there for the destination the component was given, and for no
    // other pointer.
    EXPECT_EQ(byDefault(destSeen, 32774, nullptr, nullptr, nullptr), 0);
    int notADestination[8] = {};
    EXPECT_EQ(byDefault(notADestination, 32774, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(byDefault(nullptr, 32774, nullptr, nullptr, nullptr), 2);
    // Refusals: no record, no procedure, a base kind outside 100 to 111.
    ECOdestInfo other{};
    EXPECT_EQ(reg(nullptr, 100, componentDestination), 2);
    EXPECT_EQ(reg(&other, 100, nullptr), 2);
    // A refused registration must not write a number into the record; otherwise a component could
    // take it for a destination it owns.
    EXPECT_EQ(other.number, 0);
    EXPECT_EQ(reg(&other, 99, componentDestination), 2);
    EXPECT_EQ(other.number, 0);
    destMessages.clear();
    EXPECT_EQ(unreg(n), 0);
    // Unregistering tells the procedure once, with a message of its own.
    EXPECT_EQ(destMessages, (std::vector<int32_t>{32770}));
    // The number is free again, so a second attempt is refused with 2. So are 1, which lies below
    // the range given to components, and a negative number.
    EXPECT_EQ(unreg(n), 2);
    EXPECT_EQ(unreg(1), 2);
    EXPECT_EQ(unreg(-3), 2);
}

TEST(PrintSlots, DestinationsAreReachedByNumberAndANumberWithoutOneIsRefused)
{
    auto reg = slot<ECOprintRegisterProc>(print, ECOprintRegister);
    auto unreg = slot<ECOprintUnregisterProc>(print, ECOprintUnregister);
    auto name = slot<ECOprintTextOutProc>(print, ECOprintGetName);
    auto getInfo = slot<ECOprintGetInfoProc>(print, ECOprintGetInfo);
    auto setInfo = slot<ECOprintSetInfoProc>(print, ECOprintSetInfo);
    auto write = slot<ECOprintWriteTextProc>(print, ECOprintWriteText);
    auto lineEnd = slot<ECOprintTextOutProc>(print, ECOprintLineEnd);
    ECOdestInfo info{};
    std::strcpy(info.name, "Ledger");
    info.registration1 = 7;
    ASSERT_EQ(reg(&info, 100, componentDestination), 0);
    const int32_t n = info.number;
    char text[32];
    EXPECT_EQ(name(n, text), 0);
    EXPECT_STREQ(text, "Ledger");
    ECOdestInfo back{};
    // The record is read back through the number, so this also checks that the component's own
    // registration value was kept.
    ASSERT_EQ(getInfo(n, &back), 0);
    EXPECT_EQ(back.number, n);
    EXPECT_EQ(back.registration1, 7);
    // Only the name is filled in. The slot takes the record and the destination keeps its number,
    // under which the new name is then read.
    ECOdestInfo renamed{};
    std::strcpy(renamed.name, "Journal");
    EXPECT_EQ(setInfo(n, &renamed), 0);
    EXPECT_EQ(name(n, text), 0);
    EXPECT_STREQ(text, "Journal");
    char end[8];
    EXPECT_EQ(lineEnd(n, end), 0);
    EXPECT_STREQ(end, "\r\n");
    // A plain destination takes no text directly, and without a document there is none to place.
    destMessages.clear();
    EXPECT_EQ(write(n, "x", 1, 1, 0), 2);
    // Given back before the loop on purpose: n then serves there as a number that was valid a
    // moment ago.
    EXPECT_EQ(unreg(n), 0);
    // No destination, or no place to answer into.
    for (int32_t none : {0, 10, 33, -1, n}) {
        EXPECT_EQ(name(none, text), 2) << none;
        // The buffer held "Journal" before the first refusal, so an empty text shows that a
        // refusing slot still clears its output.
        EXPECT_STREQ(text, "") << none;
        EXPECT_EQ(getInfo(none, &back), 2) << none;
        EXPECT_EQ(write(none, "x", 1, 0, 0), 2) << none;
        EXPECT_EQ(slot<ECOprintNumberProc>(print, ECOprintFlush)(none), 2) << none;
        EXPECT_EQ(slot<ECOprintIsPreparedProc>(print, ECOprintIsPrepared)(none), 0) << none;
    }
    // Here the number is not the reason for the refusal: there is no place for the answer, no
    // record to read, or no text although a length of 4 is given.
    EXPECT_EQ(name(1, nullptr), 2);
    EXPECT_EQ(getInfo(1, nullptr), 2);
    EXPECT_EQ(setInfo(1, nullptr), 2);
    EXPECT_EQ(write(8, nullptr, 4, 0, 0), 2);
}

TEST(FileSlots, AComponentWritesReadsAndEmptiesATemporaryFile)
{
    using rw = int16_t (*)(void*, int32_t, void*, int32_t);
    // A new file object has no file behind it yet, which is why the first write below has to fail.
    void* f = slot<void* (*)()>(files, 0)();
    ASSERT_NE(f, nullptr);
    char data[] = "0123456789";
    EXPECT_EQ(slot<rw>(files, 12)(f, 0, data, 10), FILEerrNotOpen);
    // Slot 3 opens a temporary file without being given a name, and the same write then succeeds.
    ASSERT_EQ(slot<int16_t (*)(void*)>(files, 3)(f), 0);
    ASSERT_EQ(slot<rw>(files, 12)(f, 0, data, 10), 0);
    EXPECT_EQ(slot<int32_t (*)(void*)>(files, 15)(f), 10);
    char back[4] = {};
    int32_t got = 0;
    // Four bytes from offset 6 of the ten digits are "6789". Offsets count from 0, and the number
    // of bytes read comes back separately.
    ASSERT_EQ((slot<int16_t (*)(void*, void*, int32_t, int32_t, int32_t*)>(files, 11)(f, back, 6, 4, &got)), 0);
    EXPECT_EQ(got, 4);
    EXPECT_EQ(std::string(back, 4), "6789");
    EXPECT_EQ((slot<int16_t (*)(void*, int32_t)>(files, 16)(f, 4)), 0);
    EXPECT_EQ(slot<int32_t (*)(void*)>(files, 15)(f), 4);
    EXPECT_EQ(slot<int32_t (*)(void*)>(files, 13)(f), 4);
    // A negative length is answered with 0, as a success, but changes nothing: the size is still
    // 4.
    EXPECT_EQ((slot<int16_t (*)(void*, int32_t)>(files, 16)(f, -1)), 0);
    EXPECT_EQ(slot<int32_t (*)(void*)>(files, 15)(f), 4);
    EXPECT_EQ(slot<int16_t (*)(void*)>(files, 17)(f), 0);
    EXPECT_EQ(slot<int32_t (*)(void*)>(files, 15)(f), 0);
    EXPECT_EQ(slot<int32_t (*)(void*)>(files, 13)(f), 0);
    // Slot 5 closes the file but keeps the object, which can still be asked and is deleted
    // separately with slot 1.
    slot<void (*)(void*)>(files, 5)(f);
    EXPECT_EQ(slot<int32_t (*)(void*)>(files, 13)(f), 0);
    slot<void (*)(void*)>(files, 1)(f);
    str255 folder;
    EXPECT_EQ(slot<uint8_t (*)(void*, strxxx*)>(files, 21)(nullptr, &folder), 1);
    // The folder ends with a separator, so a component can append a file name directly.
    EXPECT_EQ(folder.chars()[folder.length() - 1], '/');
}

// ---- SQL -----------------------------------------------------------------------------------------

TEST(SqlSlots, TheCollectedStatementIsPreparedWithoutBindReferences)
{
    using prepare = int32_t (*)(const void*, fldval*, const strxxx*, fldval*, SQLbindArray*);
    RECREF ctx{};
    SQLbindArray binds;
    fldval empty, result;
    empty.setEmpty(fftChar, 0);
    str15 mark("?", STRtagOs);
    SQLtextCollector& c = SQLSVCthreadCollector();
    // The collector belongs to the thread, not to the test, so it is emptied before use and again
    // at the end.
    c.reset(false, false);
    // With an empty statement value the collected text is used, and as nothing has been collected
    // yet the call must answer this error.
    EXPECT_EQ(slot<prepare>(sql, 0)(&ctx, &empty, &mark, &result, &binds), SQLSVCerrNoStatement);
    const char text[] = "SELECT 1";
    // The length 8 is that of "SELECT 1" without its ending zero.
    c.appendBytes(reinterpret_cast<const uint8_t*>(text), 8);
    ASSERT_EQ(slot<prepare>(sql, 0)(&ctx, &empty, &mark, &result, &binds), 0);
    str255 got;
    result.getChar(got);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.chars()), size_t(got.length())), "SELECT 1");
    // The statement contains no bind reference, so the text comes back unchanged and the array
    // stays empty.
    EXPECT_TRUE(binds.entries.empty());
    c.reset(false, false);
    // The lock a component keeps across calls goes back with request 19.
    str15 session;
    using request = int32_t (*)(int32_t, str15*, void*);
    EXPECT_EQ(slot<request>(sql, 10)(SQLSVCcodeKeepLock, &session, nullptr), 0);
    // Asking again while the lock is kept is answered with 0 as well, and a single release follows
    // the two requests.
    EXPECT_EQ(slot<request>(sql, 10)(SQLSVCcodeKeepLock, &session, nullptr), 0);
    EXPECT_EQ(slot<request>(sql, 10)(SQLSVCcodeGiveLock, &session, nullptr), 0);
}

// A component asks the host's text for a column's type (its catalog rows' type text): the same
// text the file class printing gives, never empty for a type the host knows.
TEST(SqlSlots, ATypeIsNamedAsTheHostNamesIt)
{
    using name = void (*)(int32_t, int32_t, int32_t, strxxx&);
    str255 text, expected;
    slot<name>(sql, 3)(fftChar, 0, 30, text);
    // The expected text comes from the host's own function, so the test does not have to change
    // when the wording of a type does.
    SQLSVCtypeText(fftChar, 0, 30, expected);
    // Without this check two empty texts would compare equal and the test would pass on nothing.
    EXPECT_FALSE(text.isEmpty());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.chars()), size_t(text.length())),
              std::string(reinterpret_cast<const char*>(expected.chars()), size_t(expected.length())));
}

}  // namespace
