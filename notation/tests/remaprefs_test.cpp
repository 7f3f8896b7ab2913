// Rewriting references inside stored calculations and stored notation through link tables.
#include <random>

#include "calc/tokens.h"
#include "library/linktable.h"
#include "notation/classitem.h"
#include "notation/libraryitem.h"
#include "notation/remaprefs.h"
#include "notation/stepitems.h"
#include "notation/tests/libfixture.h"
#include "notation/tests/support.h"
#include "notation/tokenreader.h"
#include "notation/variableitem.h"
#include "rows/recdef.h"

namespace {

using bytes = std::vector<uint8_t>;

// Runs the rewriting of references over three forms of stored notation: bytes with a hand-written
// token map, whole calculations and lists given by kind, and chains of notation items. A link
// table says which kind of reference is meant and either maps old numbers to new ones or collects
// what it meets. The helpers return the input itself when a pass reports no change, so a test can
// compare bytes without asking first. The tests concentrate on what must move along when a
// reference grows, on passes that must leave the bytes alone, and on damaged input.
class RemapRefs : public LibNotation {
protected:
    // Rewrites a mapped run; the new bytes (the old ones when nothing changed).
    bytes mapped(const bytes& in, const bytes& map, klinktab& table, bool inList, int* error = nullptr)
    {
        std::string out;
        bool changed = false;
        int e = CLIPremapMapped(ctx, in.data(), int32_t(in.size()), map.data(), inList, table, changed, out);
        if (error)
            *error = e;
        return changed ? bytes(out.begin(), out.end()) : in;
    }
    bytes remapped(int kind, const bytes& in, klinktab& table, bool& changed, int* error = nullptr)
    {
        std::string out;
        int e = CLIPremapReferences(ctx, kind, in.data(), int32_t(in.size()), table, changed, out);
        if (error)
            *error = e;
        return changed ? bytes(out.begin(), out.end()) : in;
    }
};

// Class variable 5 written short (2 bytes); renumbered to 300 it needs the long form (7 bytes).
const uint8_t cv5[] = {0x80 | 121, 5};
// The caller owns the table. Each reference to 5 that it rewrites makes the run 7 - 2 = 5 bytes
// longer, the number the expectations below add.
klinktab* growFiveTo300()
{
    auto* t = new klinktab(LINKrenumber, REFkindClassVar);
    t->add(5, 300);
    return t;
}

TEST_F(RemapRefs, AGrownReferenceMovesTheJumpBeforeItAndTheNearestLength)
{
    std::unique_ptr<klinktab> t(growFiveTo300());
    // jump(2) length(1) x ref(2) x
    bytes in = {0x00, 0x10, 0x04, 'a', cv5[0], cv5[1], 'b'};
    bytes map = {TMAPjump, 0, TMAPlength1, 0, TMAPreference, 0, 0};
    bytes out = mapped(in, map, *t, false);
    ASSERT_EQ(out.size(), in.size() + 5);
    EXPECT_EQ(out[0] * 256 + out[1], 0x10 + 5) << "the jump distance before the reference grows";
    EXPECT_EQ(out[2], 4 + 5) << "the nearest length field grows";
    // The reference still starts at 4, since the fields before it change their values and not
    // their sizes. Its number fills the last two of its seven bytes, high byte first: 1 and 44 at
    // 9 and 10 make 300.
    EXPECT_EQ(out[4], TOKlongRef);
    EXPECT_EQ(out[9] * 256 + out[10], 300);
    EXPECT_EQ(out.back(), 'b');

    // In a list of calculations the list step rewrites lengths: only the jump follows.
    out = mapped(in, map, *t, true);
    EXPECT_EQ(out[0] * 256 + out[1], 0x10 + 5);
    EXPECT_EQ(out[2], 4);
}

TEST_F(RemapRefs, OnlyTheNearestUnblockedLengthFollows)
{
    std::unique_ptr<klinktab> t(growFiveTo300());
    // The first row is the plain case, 8 + 5 = 13. In the others something stands between the
    // length and the grown reference, a run end, a jump or another reference, and the length keeps
    // its value. With the run end, for example, 3 covers just x, y and z.
    struct row {
        const char* what;
        bytes in, map;
        int lengthAt, want;  // where the two-byte or one-byte length is, what it becomes
    } rows[] = {
        {"two-byte length", {0x00, 0x08, cv5[0], cv5[1]}, {TMAPlength2, 0, TMAPreference, 0}, 0, 8 + 5},
        {"a run end between",
         {0x03, 'x', 'y', 'z', cv5[0], cv5[1]},
         {TMAPlength1, 0, 0, TMAPrunEnd, TMAPreference, 0},
         0,
         3},
        {"a jump between", {0x03, 0x00, 0x00, cv5[0], cv5[1]}, {TMAPlength1, TMAPjump, 0, TMAPreference, 0}, 0, 3},
        {"another reference between",
         {0x06, 0x80 | 121, 7, cv5[0], cv5[1]},
         {TMAPlength1, TMAPreference, 0, TMAPreference, 0},
         0,
         6},
    };
    for (const row& r : rows) {
        bytes out = mapped(r.in, r.map, *t, false);
        // The fields lie before the grown reference, so their positions in the input are still
        // right in the output. The map tells whether to read one byte or two.
        int got = r.map[size_t(r.lengthAt)] == TMAPlength2 ? out[size_t(r.lengthAt)] * 256 + out[size_t(r.lengthAt) + 1]
                                                           : out[size_t(r.lengthAt)];
        EXPECT_EQ(got, r.want) << r.what;
    }
    // Two grown references: each jump takes the growth summed since the one after it.
    bytes in = {0x00, 0x20, cv5[0], cv5[1], 0x00, 0x10, cv5[0], cv5[1]};
    bytes map = {TMAPjump, 0, TMAPreference, 0, TMAPjump, 0, TMAPreference, 0};
    bytes out = mapped(in, map, *t, false);
    EXPECT_EQ(out[0] * 256 + out[1], 0x20 + 5);
    EXPECT_EQ(out[9] * 256 + out[10], 0x10 + 5);
}

TEST_F(RemapRefs, LengthsThatWouldOverflowAreDamageNotWraparound)
{
    std::unique_ptr<klinktab> t(growFiveTo300());
    int error = 0;
    // 0xFC is 252, and 252 + 5 = 257 does not fit into one byte. The pass reports damage and hands
    // the input back, where a wrapped length would read as 1.
    bytes in = {0xFC, cv5[0], cv5[1]};
    bytes out = mapped(in, {TMAPlength1, TMAPreference, 0}, *t, false, &error);
    EXPECT_EQ(error, CLIPerrDamaged);
    EXPECT_EQ(out, in) << "nothing changes";
    // A jump field cut short at the end.
    out = mapped({cv5[0], cv5[1], 0x01}, {TMAPreference, 0, TMAPjump}, *t, false, &error);
    EXPECT_EQ(error, CLIPerrDamaged);
}

TEST_F(RemapRefs, CalculationsAndListsOfCalculations)
{
    klinktab t(LINKrenumber, REFkindClassVar);
    t.add(5, 2);
    t.add(7, 3);
    bool changed = false;
    // cv5 + cv7
    bytes calc = {cv5[0], cv5[1], TOKadd, 0x80 | 121, 7};
    // 2 and 3 still fit the short form, so the numbers are replaced in place and the size stays at
    // five bytes.
    bytes out = remapped(1, calc, t, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(out, (bytes{0x80 | 121, 2, TOKadd, 0x80 | 121, 3}));
    // A list of two calculations (kind 9): each item's length is written again when it grows.
    t.add(5, 300);
    // A count, then for each item a lead byte, a length and the bytes. The first item grows, so
    // its length goes from 2 to 7; the second merely changes 7 to 3 and keeps its length of 2.
    bytes list = {2, 1, 2, cv5[0], cv5[1], 1, 2, 0x80 | 121, 7};
    out = remapped(9, list, t, changed);
    ASSERT_TRUE(changed);
    EXPECT_EQ(out, (bytes{2, 1, 7, TOKlongRef, 0, 0, 0, 121, 1, 44, 1, 2, 0x80 | 121, 3}));
    // Another kind is left alone; text as typed holds no references.
    klinktab other(LINKrenumber, REFkindLocal);
    remapped(1, calc, other, changed);
    EXPECT_FALSE(changed);
    remapped(16, calc, t, changed);
    EXPECT_FALSE(changed);
}

TEST_F(RemapRefs, CollectingFindsEveryReferenceAndChangesNothing)
{
    klinktab t(LINKcollectNumbers, REFkindClassVar);
    // Starts as true, so the false checked below must have been written by the pass.
    bool changed = true;
    // text with an embedded calculation "[cv7]" and a list function's items
    bytes text = {'a', '[', 0x80 | 121, 7, ']', 'b'};
    remapped(0, text, t, changed);
    EXPECT_FALSE(changed);
    // The reference to 9 sits in the packed list of function 87: one item, lead byte 1, length 2.
    // Both passes use the same table, so the lookups at the end see the 7 from the text together
    // with the 5 and 9 from here.
    bytes withList = {cv5[0], cv5[1], TOKadd, 87, 1, 1, 2, 0x80 | 121, 9, TOKclose};
    remapped(1, withList, t, changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(t.lookup(7), 1);
    EXPECT_EQ(t.lookup(5), 1);
    EXPECT_EQ(t.lookup(9), 1) << "references inside a packed item list count";
}

TEST_F(RemapRefs, PassesThatRewriteNothingLeaveTheStoredBytes)
{
    // tv1 + cv5: finding task variables reports the calculation and keeps its bytes, also where a
    // caller stores what the pass answers (a variable's stored calculation).
    const bytes calc = {0x80 | 125, 1, TOKadd, cv5[0], cv5[1]};
    klinktab find(LINKfindTaskVars, REFkindTaskVar);
    bool changed = false;
    std::string out;
    ASSERT_EQ(CLIPremapReferences(ctx, 1, calc.data(), int32_t(calc.size()), find, changed, out), 0);
    // For a finding pass, changed means that a reference was found, not that bytes differ. The
    // answer therefore has to carry the full old bytes, because a caller that sees the flag stores
    // them.
    EXPECT_TRUE(changed);
    EXPECT_EQ(bytes(out.begin(), out.end()), calc);

    int error = 0;
    recdef* def = RECDEFinit(error);
    ASSERT_NE(def, nullptr);
    RECDEFsetColumnName(*def, 1, str255("withCalc", STRtagInternal));
    RECDEFsetColumnData(*def, 1, calc.data(), int32_t(calc.size()), 1);
    changed = false;
    // Here the caller that stores the answer is the rewriting of column definitions. An empty
    // answer together with a set flag would wipe the calculation out of column 1.
    CLIPremapVariableDefs(ctx, *def, find, changed);
    EXPECT_TRUE(changed);
    handle data;
    int kind = 0;
    ASSERT_TRUE(RECDEFgetColumnData(*def, 1, data, kind));
    EXPECT_EQ(bytes(data.data(), data.data() + data.length()), calc) << "the stored calculation stays";
    RECDEFdelete(def);

    // A list of calculations that a collecting pass walks: nothing changed, nothing answered.
    const bytes list = {2, 1, 2, cv5[0], cv5[1], 1, 2, 0x80 | 121, 7};
    klinktab collect(LINKcollectNumbers, REFkindClassVar);
    // The output string still holds the calculation from the first pass, so finding it empty
    // afterwards shows that the pass clears it.
    ASSERT_EQ(CLIPremapReferences(ctx, 9, list.data(), int32_t(list.size()), collect, changed, out), 0);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(collect.lookup(7), 1);
}

TEST_F(RemapRefs, DamagedStreamsAreRefusedWhole)
{
    klinktab t(LINKrenumber, REFkindClassVar);
    t.add(5, 6);
    // Apart from the cut item header, the rows contain a reference to 5 that the table would turn
    // into 6. An unchanged result therefore shows that damage found later also drops the rewriting
    // already done before it.
    struct row {
        const char* what;
        int kind;
        bytes in;
    } rows[] = {
        {"long reference cut short", 1, {cv5[0], cv5[1], TOKadd, TOKlongRef, 0, 0}},
        {"list count beyond its items", 9, {3, 1, 2, cv5[0], cv5[1]}},
        {"item length beyond the bytes", 9, {1, 1, 40, cv5[0], cv5[1]}},
        {"wide item header cut", 9, {1, 0x81, 0}},
        {"item list of a function cut", 1, {cv5[0], cv5[1], TOKadd, 87}},
    };
    for (const row& r : rows) {
        // Set to true so that a refused pass has to clear it itself; otherwise the helper would
        // return the partial output.
        bool changed = true;
        int error = 0;
        bytes out = remapped(r.kind, r.in, t, changed, &error);
        EXPECT_EQ(error, CLIPerrDamaged) << r.what;
        EXPECT_FALSE(changed) << r.what;
    }
    // Random bytes of every kind never crash and never change length fields into nonsense.
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        bytes in(size_t(random() % 40));
        for (auto& b : in)
            b = uint8_t(random());
        bool changed = false;
        std::string out;
        // The results are not looked at: this loop fails by crashing. Inputs have 0 to 39 bytes
        // and kinds run from 0 to 69, with a separate draw for the token map, so the two calls
        // usually see the same bytes under different kinds.
        CLIPremapReferences(ctx, int(random() % 70), in.data(), int32_t(in.size()), t, changed, out);
        std::string map;
        TOKbuildTokenMap(ctx, int(random() % 70), in.data(), int32_t(in.size()), map);
    }
}

TEST_F(RemapRefs, TheTokenMapMarksReferencesLengthsAndRunEnds)
{
    // cv5 + f87(items: calc "cv7", empty item)
    bytes in = {cv5[0], cv5[1], TOKadd, 87, 2, 1, 2, 0x80 | 121, 7, 1, 0, TOKclose};
    std::string map;
    ASSERT_TRUE(TOKbuildTokenMap(ctx, 1, in.data(), int32_t(in.size()), map));
    // The first item's length byte at 6 is marked as a length, and the run end falls on the last
    // byte of its calculation, at 8. The empty item has no bytes to carry the mark, so its length
    // byte at 10 becomes the run end instead.
    bytes want = {TMAPreference, 0, 0, 0, 0, 0, TMAPlength1, TMAPreference, TMAPrunEnd, 0, TMAPrunEnd, 0};
    EXPECT_EQ(bytes(map.begin(), map.end()), want);
    // Eight bytes end in the middle of the reference inside the first item, which claims a length
    // of 2 and has one byte left.
    EXPECT_FALSE(TOKbuildTokenMap(ctx, 1, in.data(), 8, map)) << "an item running past the end";
}

// ---- chains ----

TEST_F(RemapRefs, AnInstanceVariableMovedToTheClassVariablesChangesItsGroupStep)
{
    notationitem* group = plainChain({146});
    notationitem* chain = new variableitem(ctx, REFkindInstanceVar, 3, group, 0);
    klinktab toClass(LINKinstanceToClass, REFkindInstanceVar);
    bool changed = false;
    // The number 3 stays and the group above changes with the kind, from 146 to 156. If just the
    // leaf changed, the chain would name a class variable below the group of the instance
    // variables.
    NOTremapChain(chain, ctx, toClass, changed);
    ASSERT_TRUE(changed);
    ASSERT_EQ(chain->kind(), NOTkindVariable);
    EXPECT_EQ(static_cast<variableitem*>(chain)->variableKind(), REFkindClassVar);
    EXPECT_EQ(static_cast<variableitem*>(chain)->number(), 3);
    ASSERT_NE(chain->parent(), nullptr);
    EXPECT_EQ(chain->parent()->id(), 156);

    // Renumbered as a class variable now; a table of another kind keeps the chain itself.
    klinktab renumber(LINKrenumber, REFkindClassVar);
    renumber.add(3, 8);
    NOTremapChain(chain, ctx, renumber, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(static_cast<variableitem*>(chain)->number(), 8);
    notationitem* before = chain;
    // The serial is compared as well as the pointer, because a new item could happen to be created
    // at the address of a deleted one.
    uint32_t serial = chain->serial();
    klinktab nothing(LINKrenumber, REFkindLocal);
    // The number matches the chain's 8 and the kind does not, so it is the kind that keeps this
    // table from applying.
    nothing.add(8, 1);
    NOTremapChain(chain, ctx, nothing, changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(chain, before);
    EXPECT_EQ(chain->serial(), serial) << "the chain keeps its identity";
    // The leaf owns the steps above it, so one delete ends the whole chain; the group must not be
    // deleted separately.
    delete chain;
}

TEST_F(RemapRefs, IndexStepsTakeTheirKindFromTheGroupAbove)
{
    // $root.$hashvars(?).5 style: an index below the group of hash variables (72).
    notationitem* chain = new numberitem(5);
    chain->setParent(plainChain({72}), false);
    klinktab t(LINKrenumber, REFkindHash);
    t.add(5, 9);
    bool changed = false;
    NOTremapChain(chain, ctx, t, changed);
    ASSERT_TRUE(changed);
    ASSERT_EQ(chain->kind(), NOTkindIndex);
    EXPECT_EQ(static_cast<numberitem*>(chain)->number(), 9);
    int32_t kind = 0, number = 0;
    bool fileClass = false;
    EXPECT_TRUE(NOTreadChainRef(ctx, chain, chain->parent(), kind, number, fileClass));
    EXPECT_EQ(kind, REFkindHash);
    delete chain;
}

TEST_F(RemapRefs, ModeZeroLeavesFileClassesBelowALibraryItem)
{
    klinktab t(LINKmapFileClasses, 0);
    t.add(5, 9);
    // A file class number under the file classes group (108).
    notationitem* plain = new numberitem(5);
    plain->setParent(plainChain({108}), false);
    bool changed = false;
    NOTremapChain(plain, ctx, t, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(static_cast<numberitem*>(plain)->number(), 9);
    delete plain;

    // The same table, group 108 and number as before; the library item on top is the one
    // difference, and it keeps 5 from becoming 9. The flag is still true from the first chain, so
    // the false below comes from this pass.
    notationitem* library = new libraryitem(lib, nullptr, 0);
    notationitem* group = NOTnewPlainItem(108, library);
    notationitem* below = new numberitem(5);
    below->setParent(group, false);
    NOTremapChain(below, ctx, t, changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(static_cast<numberitem*>(below)->number(), 5);
    delete below;
}

TEST_F(RemapRefs, OlderLibrariesTranslateTheirIds)
{
    struct row {
        std::vector<int> ids;   // top first
        std::vector<int> want;  // top first, after translation
    } rows[] = {
        {{230, 109, 253, 255}, {150, 118, 490, 436}},
        {{230, 234}, {151}},  // a plain 234 without an owner step: 230 goes
        {{66, 230, 234, 253}, {66, 230, 153, 490}},
        {{230, 256, 258, 259, 260, 261, 270}, {150, 444, 506, 571, 571, 404, 400}},
    };
    for (const row& r : rows) {
        notationitem* chain = nullptr;
        // Each new item takes the chain so far as its parent, so the last id of the row ends up as
        // the leaf.
        for (int id : r.ids)
            chain = NOTnewPlainItem(int16_t(id), chain);
        bool changed = false;
        NOTconvertOldIds(chain, ctx, changed);
        EXPECT_TRUE(changed);
        std::vector<int> got;
        // The chain is walked from the leaf upwards, so inserting at the front turns the ids back
        // into the top-first order of the rows.
        for (notationitem* it : chainOf(chain))
            got.insert(got.begin(), it->id());
        EXPECT_EQ(got, r.want) << r.ids.front();
        delete chain;
    }
    // Without a 230 or 653 step nothing applies.
    notationitem* chain = plainChain({109, 253});
    bool changed = true;
    NOTconvertOldIds(chain, ctx, changed);
    EXPECT_FALSE(changed);
    EXPECT_EQ(chain->id(), 253);
    delete chain;
}

TEST_F(RemapRefs, APathTokenIsRewrittenThroughItsChain)
{
    notationitem* group = plainChain({146});
    notationitem* leaf = new variableitem(ctx, REFkindInstanceVar, 3, group, 0);
    uint8_t buffer[256];
    int32_t used = 0;
    ASSERT_TRUE(leaf->writeChainTokens(ctx, sizeof buffer, buffer, used, false));
    // The items are gone before the rewriting starts, so the pass has to rebuild the chain from
    // the token bytes alone.
    delete leaf;
    bytes calc(buffer, buffer + used);
    // A "+1" behind the path shows that the rest of the calculation is carried over even if the
    // rewritten path has another length.
    calc.push_back(TOKadd);
    calc.push_back('1');
    klinktab toClass(LINKinstanceToClass, REFkindInstanceVar);
    bool changed = false;
    bytes out = remapped(1, calc, toClass, changed);
    ASSERT_TRUE(changed);
    EXPECT_EQ(out.back(), '1');
    FVALREF ref;
    int32_t end = int32_t(out.size());
    // Reading the result back as a reference avoids fixing its exact bytes: the kind is now that
    // of a class variable and the number is still 3.
    ASSERT_TRUE(ref.readTokens(ctx, out.data(), 0, end));
    EXPECT_EQ(ref.getKind(), REFkindClassVar);
    EXPECT_EQ(ref.getNumber(), 3);
}

}  // namespace
