// The link table, the mode table of one reference and the merge of record definitions.
#include <gtest/gtest.h>

#include "calc/valueref.h"
#include "core/strings.h"
#include "library/linktable.h"
#include "library/tests/support.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// A block takes four keys of one bucket, so these 20 keys spread over a chain of five. Lookup,
// replacing and zeroing must therefore follow the whole chain, not stop at the first block.
TEST(LinkTable, KeysCollidingInOneBucketChainNewBlocks)
{
    klinktab t(LINKrenumber, REFkindClassVar);
    EXPECT_EQ(t.lookup(7), 0) << "a missing key maps to 0";
    // Keys 7, 263, 519 ... all want bucket 7: four fit a block's probe run, the rest chain on.
    for (int i = 0; i < 20; ++i)
        t.add(7 + 256 * i, 1000 + i);
    // Reading back only after all the adds shows that growing the chain loses no earlier pair.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(t.lookup(7 + 256 * i), 1000 + i) << i;
    EXPECT_EQ(t.count(), 20);
    // Setting a held key replaces its value and adds nothing.
    t.add(7 + 256 * 13, 5);
    EXPECT_EQ(t.lookup(7 + 256 * 13), 5);
    EXPECT_EQ(t.count(), 20);
    // Buckets wrap at 256; negative keys work too.
    t.add(255, 1);
    t.add(-1, 2);
    EXPECT_EQ(t.lookup(255), 1);
    EXPECT_EQ(t.lookup(-1), 2);
    // The range is one of keys, with its upper end included: key 1287 drops to 0, while key 1543
    // keeps 1006, although 1006 as a number lies between 7 and 1287.
    t.zeroRange(7, 7 + 256 * 5);
    EXPECT_EQ(t.lookup(7 + 256 * 5), 0);
    EXPECT_EQ(t.lookup(7 + 256 * 6), 1006);
    EXPECT_TRUE(t.holds(7)) << "a zeroed key is still held";
}

TEST(LinkTable, AFifthKeyOfOneHomeSlotGoesToTheHomeSlotOfANewBlock)
{
    klinktab t(LINKrenumber, REFkindClassVar);
    EXPECT_EQ(t.blockCount(), 1) << "a table starts with one block";
    // Each key is 5 plus a multiple of 256, so all have home slot 5. The first four fill slots 5
    // to 8; 1029 finds that run full and gets slot 5 of a second block.
    const int32_t keys[] = {5, 261, 517, 773, 1029};
    const int slots[] = {5, 6, 7, 8, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t.set(keys[i], 50 + i), slots[i]) << keys[i];
    EXPECT_EQ(t.blockCount(), 2);
    // Key 1029 sits in the second block, so set has to search the whole chain before it adds
    // anything; otherwise the key would be stored twice.
    EXPECT_EQ(t.set(1029, 60), 5) << "a held key keeps its slot";
    EXPECT_EQ(t.blockCount(), 2);
    EXPECT_EQ(t.lookup(5), 50);
    EXPECT_EQ(t.lookup(1029), 60);
    // The bounds are keys here too: key 5 is within 1 to 100 and is cleared, while key 261 keeps
    // 51, a value that would itself fit the range.
    t.clearValues(1, 100);
    EXPECT_EQ(t.lookup(5), 0);
    EXPECT_EQ(t.lookup(261), 51);
    t.free();
    EXPECT_EQ(t.blockCount(), 0);
    EXPECT_EQ(t.count(), 0);
    EXPECT_EQ(t.lookup(261), 0);
    // Key 261 had slot 6 while key 5 held slot 5. In the fresh block its home slot is free, so it
    // gets 5.
    EXPECT_EQ(t.set(261, 1), 5) << "a freed table starts a block again";
}

TEST(LinkTable, TracesOnlyWithAListAndTheLettersThatAskForIt)
{
    klinktab t(LINKrenumber, REFkindClassVar);
    t.trace(str255("no list", STRtagInternal), 1);  // nothing to add to
    qlist* list = klinktab::newTraceList();
    ASSERT_EQ(list->colCnt(), 3);
    t.setTraceList(list);
    // Only 'y' and '~' add a row; 'n' and 0 add none. That is why '~' is found in row 2 below.
    for (int32_t letter : {int32_t('y'), int32_t('n'), int32_t('~'), 0})
        t.setLetter(letter), t.trace(str255("moved", STRtagInternal), letter);
    ASSERT_EQ(list->rowCount(), 2);
    fldvalbuf v;
    list->getColVal(1, 1, 127, 0, v);
    EXPECT_EQ(v.getLong(), 'y');
    list->getColVal(2, 2, 127, 0, v);
    EXPECT_EQ(v.getLong(), '~');
    str255 text;
    list->getColVal(2, 3, 127, 0, v);
    v.getChar(text);
    EXPECT_EQ(textOf(text), "moved");
    // The list belongs to the test, not to the table. The table still has it set at this point, so
    // nothing may be traced through it afterwards.
    delete list;
}

TEST(LinkTable, TheModeTableForOneReference)
{
    // One case: the table's mode and kind, the pair going in, the pair expected back and the
    // expected changed flag. The flag can be true with an equal pair, as for LINKfindTaskVars,
    // where it reports a find.
    struct row {
        int mode;
        int32_t tableKind;
        int32_t kind, number;
        int32_t wantKind, wantNumber;
        bool changed;
    } rows[] = {
        {LINKmapFileClasses, 0, 5, 3, 9, 3, true},        // mapped file class
        {LINKmapFileClasses, 0, 6, 3, 100, 240, true},    // unmapped: hash 240
        {LINKmapFileClasses, 0, 300, 3, 100, 240, true},  // high file class numbers too
        {LINKmapFileClasses, 0, REFkindClassVar, 3, REFkindClassVar, 3, false},
        {LINKmapFileClasses, 0, REFkindSlotFirst + 1, 3, REFkindSlotFirst + 1, 3, false},  // a data file slot
        {LINKrenumber, REFkindClassVar, REFkindClassVar, 5, REFkindClassVar, 2, true},
        {LINKrenumber, REFkindClassVar, REFkindClassVar, 4, REFkindClassVar, 0, true},  // absent: 0
        {LINKrenumber, REFkindClassVar, REFkindLocal, 5, REFkindLocal, 5, false},
        {LINKreplace, 0, REFkindLocal, 3, REFkindClassVar, 7, true},
        {LINKreplace, 0, REFkindLocal, 4, REFkindLocal, 4, false},
        {LINKinstanceToClass, 0, REFkindInstanceVar, 4, REFkindClassVar, 4, true},
        {LINKfindTaskVars, 0, REFkindTaskVar, 4, REFkindTaskVar, 4, true},
        {LINKconvertOld, 0, REFkindTaskVar, 4, REFkindTaskVar, 4, false},
        {LINKrenumber, REFkindClassVar, REFkindClassVar, 0, REFkindClassVar, 0, false},  // below 1: left
    };
    for (const row& r : rows) {
        klinktab t(r.mode, r.tableKind);
        // When mapping file classes the key is the reference's kind, so kind 5 becomes 9 and
        // number 3 stays. When renumbering the key is the number, so 5 becomes 2.
        t.add(5, r.mode == LINKmapFileClasses ? 9 : 2);
        // Source and target matter to the LINKreplace rows: local 3 becomes class variable 7,
        // while local 4 differs in number and stays.
        t.setSource(REFkindLocal, 3);
        t.setTarget(REFkindClassVar, 7);
        RECREF ctx;
        // The call rewrites kind and number in place, so it works on copies of the row's values.
        int32_t kind = r.kind, number = r.number;
        bool changed = false;
        CLIPremapRefParts(ctx, kind, number, t, changed);
        EXPECT_EQ(kind, r.wantKind) << r.mode << " " << r.kind;
        EXPECT_EQ(number, r.wantNumber) << r.mode << " " << r.kind;
        EXPECT_EQ(changed, r.changed) << r.mode << " " << r.kind;
    }
}

TEST(LinkTable, CollectingAndUnbindingChangeNoPair)
{
    RECREF ctx;
    klinktab numbers(LINKcollectNumbers, REFkindInstanceVar);
    klinktab files(LINKcollectFileClasses, 0);
    for (auto [kind, number] :
         {std::pair{REFkindInstanceVar, 4}, {REFkindInstanceVar, 9}, {12, 1}, {REFkindLocal, 2}}) {
        // Starting from true shows that the call itself clears the flag when it changes nothing.
        bool changed = true;
        CLIPremapRefParts(ctx, kind, number, numbers, changed);
        EXPECT_FALSE(changed);
        CLIPremapRefParts(ctx, kind, number, files, changed);
        EXPECT_FALSE(changed);
    }
    EXPECT_EQ(numbers.lookup(4), 1);
    EXPECT_EQ(numbers.lookup(9), 1);
    EXPECT_EQ(numbers.lookup(2), 0) << "another kind is not collected";
    // This table collects kinds as keys, not numbers: 12 is entered, while the instance variable
    // and local kinds are passed over.
    EXPECT_EQ(files.lookup(12), 1);
    EXPECT_EQ(files.count(), 1);

    klinktab unbind(LINKunbind, REFkindClassVar);
    unbind.setSource(REFkindClassVar, 3);
    int32_t kind = REFkindClassVar, number = 3;
    bool changed = false;
    CLIPremapRefParts(ctx, kind, number, unbind, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(ctx.movedToParent, 1) << "the context's second flag";
    EXPECT_EQ(number, 3);

    // A bare file class number: modes 0 and 2 only.
    klinktab map(LINKmapFileClasses, 0);
    map.add(5, 8);
    int32_t cls = 5;
    CLIPremapFileClass(cls, map, changed);
    EXPECT_TRUE(changed);
    EXPECT_EQ(cls, 8);
    // Unlike a full reference, where unmapped kind 6 turned into 100, a bare number has no
    // fallback. The flag is still true from the call before, so this call must reset it.
    cls = 6;
    CLIPremapFileClass(cls, map, changed);
    EXPECT_FALSE(changed) << "an unmapped bare number stays";
    EXPECT_EQ(cls, 6);
}

class MergeColumns : public LibraryTest {
protected:
    // Builds a definition whose columns follow the list, numbered from 1. An empty name still uses
    // up its number but leaves that column free. The caller must release the result with
    // RECDEFdelete.
    recdef* def(std::initializer_list<const char*> names)
    {
        int error = 0;
        recdef* d = RECDEFinit(error);
        int c = 0;
        for (const char* n : names) {
            ++c;
            if (*n)
                RECDEFsetColumnName(*d, c, str255(n, STRtagInternal));
            else
                RECDEFsetColumnName(*d, c, str255("x", STRtagInternal)), RECDEFclearColumn(*d, c);
        }
        return d;
    }
    std::string nameAt(recdef* d, int c)
    {
        str255 n;
        RECDEFgetColumnName(*d, c, n);
        return textOf(n);
    }
};

TEST_F(MergeColumns, SameNamesReuseOthersTakeTheNextFreeColumn)
{
    recdef* target = def({"a", "", "b"});
    recdef* source = def({"b", "c", "", "d"});
    klinktab t(LINKrenumber, REFkindClassVar);
    qlist* report = new qlist();
    t.setReportList(report);
    EXPECT_TRUE(RECDEFmergeColumns(*target, *source, t, false, true, false));
    // The merge fills the table with source column numbers as keys and target column numbers as
    // values: b is column 1 in the source and 3 in the target.
    EXPECT_EQ(t.lookup(1), 3) << "b keeps the target's b";
    EXPECT_EQ(t.lookup(2), 2) << "c fills the free column 2";
    EXPECT_EQ(t.lookup(4), 4) << "d goes after the last used";
    EXPECT_FALSE(t.holds(3)) << "a free source column maps nothing";
    EXPECT_EQ(nameAt(target, 2), "c");
    EXPECT_EQ(nameAt(target, 4), "d");
    ASSERT_EQ(report->rowCount(), 2) << "the added variables are reported";
    // Row 1 is for c, the first column added, with its kind and then its number. The reused b gets
    // no row.
    EXPECT_EQ(report->getColValRef(1, 1, false)->getLong(), REFkindClassVar);
    EXPECT_EQ(report->getColValRef(1, 2, false)->getLong(), 2);
    delete report;
    RECDEFdelete(target);
    RECDEFdelete(source);
}

TEST_F(MergeColumns, RenameAddsTheFirstFreeNumberedName)
{
    recdef* target = def({"a", "a1"});
    recdef* source = def({"a"});
    klinktab t(LINKrenumber, REFkindClassVar);
    // The fourth argument turns renaming on. The name a is taken and so is a1, so the source's
    // column arrives as a2 in the next column, 3.
    EXPECT_TRUE(RECDEFmergeColumns(*target, *source, t, true, true, false));
    EXPECT_EQ(t.lookup(1), 3);
    EXPECT_EQ(nameAt(target, 3), "a2");
    // Without rename and overwrite a clash maps to the target's variable and changes nothing.
    klinktab again(LINKrenumber, REFkindClassVar);
    EXPECT_FALSE(RECDEFmergeColumns(*target, *source, again, false, true, false));
    EXPECT_EQ(again.lookup(1), 1);
    RECDEFdelete(target);
    RECDEFdelete(source);
}

TEST_F(MergeColumns, AFullTargetMapsTheRestToNothing)
{
    int error = 0;
    recdef* target = RECDEFinit(error);
    // Every column gets a different name, so the source's column can neither reuse one by name nor
    // find a free one.
    for (int c = 1; c <= RECDEFmaxColumns; ++c)
        RECDEFsetColumnName(*target, c, str255(("v" + std::to_string(c)).c_str(), STRtagInternal));
    recdef* source = def({"new"});
    klinktab t(LINKrenumber, REFkindClassVar);
    EXPECT_FALSE(RECDEFmergeColumns(*target, *source, t, false, true, false));
    // The key is held with value 0, unlike a free source column, which is not entered at all.
    // Lookup gives 0 for both, so only holds tells them apart.
    EXPECT_TRUE(t.holds(1));
    EXPECT_EQ(t.lookup(1), 0);
    EXPECT_EQ(RECDEFcolumnCount(target), RECDEFmaxColumns);
    RECDEFdelete(target);
    RECDEFdelete(source);
}

}  // namespace
