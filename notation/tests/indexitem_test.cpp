// Index and segment items over a real library: a file class "Cust" with the columns name, city
// and zip, index 1 on (name, city, zip) and index 2 on zip alone.
#include <memory>
#include <string>
#include <vector>

#include "library/filefmt.h"
#include "notation/classitem.h"
#include "notation/indexitem.h"
#include "notation/tests/libfixture.h"
#include "notation/tokenreader.h"
#include "rows/recdef.h"

namespace {

// Each test starts from a saved class whose two indexes differ in length, name and first-part
// flag, so an answer taken from the wrong index shows. The helpers stored and partCount open their
// own filefmt on lib and cust, so they check what reached the library and not what an item holds.
class IndexItems : public LibNotation {
protected:
    void SetUp() override
    {
        LibNotation::SetUp();
        cust = makeClass(lib, "Cust", 1);
        CLASSREF cls{lib, cust};
        // The order fixes the column numbers the tests compare with: name is 1, city is 2, zip is
        // 3.
        for (const char* name : {"name", "city", "zip"})
            ASSERT_EQ(FILEFMTappendColumn(cls, internal(name), -1, -1, -1), 0);
        filefmt f(lib, cust);
        f.selectIndex(1);
        // Part k of index 1 lies on column k, with 0 characters and the flag off.
        // ASegmentChangeTouchesOnlyItsSegment relies on this to see that segments 1 and 2 kept
        // their values.
        for (int k = 1; k <= 3; ++k)
            ASSERT_EQ(f.setIndexPart(k, part(k, 0, false)), 0);
        // The part and name calls act on the selected index, so the selection has to come before
        // them. One saveClass at the end stores both indexes.
        f.selectIndex(2);
        ASSERT_EQ(f.setIndexPart(1, part(3, 0, true)), 0);
        ASSERT_EQ(f.setIndexName(internal("byzip")), 0);
        ASSERT_EQ(f.saveClass(true), 0);
    }
    static RECDEFkeyPart part(int column, int value, bool flag)
    {
        RECDEFkeyPart p;
        p.column = column;
        p.characters = value;
        p.first = flag;
        return p;
    }
    std::unique_ptr<notationitem> index(int n)
    {
        return std::unique_ptr<notationitem>(NOTnewIndexItem(ctx, lib, cust, int16_t(n), nullptr, 0));
    }
    // Nothing here checks n or k against the class, so a test can get an item for a segment that
    // does not exist, such as segment 5 of index 2.
    std::unique_ptr<notationitem> segment(int n, int k)
    {
        return std::unique_ptr<notationitem>(NOTnewIndexSegItem(ctx, lib, cust, int16_t(n), int16_t(k), nullptr, 0));
    }
    RECDEFkeyPart stored(int n, int k)
    {
        filefmt f(lib, cust);
        f.selectIndex(n);
        RECDEFkeyPart p;
        f.getIndexPart(k, p);
        return p;
    }
    int partCount(int n)
    {
        filefmt f(lib, cust);
        f.selectIndex(n);
        return f.indexPartCount();
    }
    std::string read(notationitem* item, int id)
    {
        fldvalbuf out;
        ask(item, id, 0, 0, out);
        return text(out);
    }
    int32_t number(notationitem* item, int id)
    {
        fldvalbuf out;
        ask(item, id, 0, 0, out);
        bool ok = false;
        return out.getLongConv(ok);
    }
    // The cast gives null for an empty reference and for an item of another type, so 0 means that
    // no segment came back. Segment numbers start at 1.
    static int segmentOf(fldval& v)
    {
        auto* s = dynamic_cast<indexsegitem*>(itemOf(v));
        return s ? s->segmentNumber() : 0;
    }

    int32_t cust = 0;
};

TEST_F(IndexItems, AnIndexItemReadsItsIndex)
{
    auto first = index(1), second = index(2);
    EXPECT_EQ(read(first.get(), 1), "1") << "an empty name reads as the number";
    EXPECT_EQ(read(second.get(), 1), "byzip");
    EXPECT_EQ(read(first.get(), 443), "name");
    EXPECT_EQ(read(second.get(), 443), "zip");
    EXPECT_EQ(number(first.get(), 591), 0);
    EXPECT_EQ(number(second.get(), 591), 1);
    EXPECT_EQ(number(second.get(), 453), 1);
    EXPECT_EQ(number(first.get(), 25), 1);

    fldvalbuf out;
    ask(second.get(), 19, 0, 0, out);
    ASSERT_NE(itemOf(out), nullptr);
    EXPECT_EQ(itemOf(out)->kind(), 29) << "the definition item of the first column";
    // The count of group 592 is the number of parts the index has: one for index 2, three for
    // index 1.
    EXPECT_EQ(groupCount(second.get(), 592), 1);
    EXPECT_EQ(groupCount(first.get(), 592), 3);

    // An index past the list is not usable: its value is an empty reference, no index is made.
    auto gone = index(3);
    ask(gone.get(), 0, 0, 0, out);
    EXPECT_EQ(itemOf(out), nullptr);
    filefmt f(lib, cust);
    // Still two: asking the item for index 3 did not add an index.
    EXPECT_EQ(f.indexCount(), 2);
}

TEST_F(IndexItems, IndexChangesAreSavedAndAnUnknownColumnChangesNothing)
{
    auto first = index(1);
    fldvalbuf out;
    auto name = textValue("bycity"), on = longValue(1), zip = textValue("zip"), nope = textValue("nope");
    // Method 9 assigns its parameter to the property. Each call is made on the same item, and the
    // filefmt opened afterwards must find all the changes together.
    call(first.get(), 1, 9, 0, {name.get()}, out);
    call(first.get(), 590, 9, 0, {on.get()}, out);
    call(first.get(), 453, 9, 0, {on.get()}, out);
    EXPECT_EQ(out.getLong(), 1);
    call(first.get(), 443, 9, 0, {zip.get()}, out);
    // The unknown name comes after the known one on purpose. The first part went from column 1 to
    // 3 with zip, so reading 3 below shows both that zip was stored and that nope did not replace
    // it.
    call(first.get(), 443, 9, 0, {nope.get()}, out);

    filefmt f(lib, cust);
    f.selectIndex(1);
    str255 s;
    f.getIndexName(s);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())), "bycity");
    EXPECT_NE(f.getIndexOption(), 0);
    RECDEFkeyPart p = stored(1, 1);
    EXPECT_EQ(p.column, 3) << "the known column was taken, the unknown one left it";
    EXPECT_TRUE(p.first);
    EXPECT_EQ(stored(1, 2).column, 2);
    EXPECT_EQ(partCount(1), 3);
}

TEST_F(IndexItems, ASegmentChangeTouchesOnlyItsSegment)
{
    {
        filefmt f(lib, cust);
        f.selectIndex(1);
        RECDEFkeyPart p = part(3, 4, false);
        // Set beforehand so that the clearing is visible: part 3 goes from column 3, 4 characters,
        // flag off, second 1 to column 2, 7 characters, flag on, second 0.
        p.second = 1;
        ASSERT_EQ(f.setIndexPart(3, p), 0);
        ASSERT_EQ(f.saveClass(true), 0);
    }
    auto third = segment(1, 3);
    fldvalbuf out;
    auto on = longValue(1), value = longValue(7), city = textValue("city");
    call(third.get(), 453, 9, 0, {on.get()}, out);
    call(third.get(), 596, 9, 0, {value.get()}, out);
    call(third.get(), 443, 9, 0, {city.get()}, out);
    RECDEFkeyPart p = stored(1, 3);
    EXPECT_EQ(p.column, 2);
    EXPECT_EQ(p.characters, 7);
    EXPECT_TRUE(p.first);
    EXPECT_EQ(p.second, 0) << "written with the second flag byte cleared";
    for (int k : {1, 2}) {
        RECDEFkeyPart before = stored(1, k);
        EXPECT_EQ(before.column, k);
        EXPECT_EQ(before.characters, 0);
        EXPECT_FALSE(before.first);
    }
    EXPECT_EQ(read(third.get(), 443), "city");
    EXPECT_EQ(number(third.get(), 596), 7);
    EXPECT_EQ(read(third.get(), 1), "3");
}

TEST_F(IndexItems, ASegmentPastTheCountReadsAsZerosAndIsNotWritten)
{
    auto fifth = segment(2, 5);
    EXPECT_EQ(read(fifth.get(), 443), "");
    EXPECT_EQ(number(fifth.get(), 596), 0);
    EXPECT_EQ(number(fifth.get(), 453), 0);
    fldvalbuf out;
    auto on = longValue(1);
    call(fifth.get(), 453, 9, 0, {on.get()}, out);
    // Index 2 keeps its single segment: assigning to segment 5 neither adds it nor fills the gap
    // before it.
    EXPECT_EQ(partCount(2), 1);
}

TEST_F(IndexItems, TheSegmentGroupAddsListsAndRemovesSegments)
{
    auto second = index(2);
    fldvalbuf out;
    auto name = textValue("name"), city = textValue("city"), nope = textValue("nope");
    auto on = longValue(1), five = longValue(5);
    // Method 44 takes the column name, the flag and the characters, and appends. Index 2 had one
    // segment, so the new one is number 2.
    call(second.get(), 592, 44, 0, {name.get(), on.get(), five.get()}, out);
    EXPECT_EQ(segmentOf(out), 2);
    EXPECT_TRUE(stored(2, 2).first);
    EXPECT_EQ(stored(2, 2).characters, 5);
    call(second.get(), 592, 45, 0, {nope.get(), city.get()}, out);
    EXPECT_EQ(segmentOf(out), 3) << "the column name is the second parameter";
    EXPECT_FALSE(stored(2, 3).first) << "without the flag parameter the flag is 0";
    // Here the unknown name is the first parameter, where 44 looks for the column, so the result
    // is an empty reference and the count stays at 3.
    call(second.get(), 592, 44, 0, {nope.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    EXPECT_EQ(partCount(2), 3);

    struct row {
        int method, can;
    };
    // With 11 as the last argument, ask returns whether the method can be used and does not run
    // it, so the part count is not changed by this loop.
    for (row r : {row{44, 1}, row{45, 0}, row{46, 0}}) {
        ask(second.get(), 592, r.method, 11, out);
        EXPECT_EQ(out.getLong(), r.can) << r.method;
    }

    // Next after 2 is 3, none after the last; 41 only within the count.
    auto two = itemValue(segment(2, 2).release());
    call(second.get(), 592, 47, 0, {two.get()}, out);
    EXPECT_EQ(segmentOf(out), 3);
    auto three = itemValue(segment(2, 3).release());
    call(second.get(), 592, 47, 0, {three.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    auto four = longValue(4);
    call(second.get(), 592, 41, 0, {four.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);

    // Removing segment 2 moves 3 down; a segment of another index is refused.
    call(second.get(), 592, 49, 0, {two.get()}, out);
    // The columns were zip, name, city (3, 1, 2). Without the second they are 3, 2, so segment 2
    // now lies on city.
    EXPECT_EQ(partCount(2), 2);
    EXPECT_EQ(stored(2, 2).column, 2);
    auto other = itemValue(segment(1, 1).release());
    call(second.get(), 592, 49, 0, {other.get()}, out);
    EXPECT_EQ(partCount(1), 3);
}

TEST_F(IndexItems, ATenthSegmentIsNotAdded)
{
    auto first = index(1);
    fldvalbuf out;
    auto zip = textValue("zip");
    // Index 1 starts with three segments, so these six calls bring it to nine. The same column may
    // be used again.
    for (int k = 4; k <= 9; ++k) {
        call(first.get(), 592, 44, 0, {zip.get()}, out);
        EXPECT_EQ(segmentOf(out), k);
    }
    call(first.get(), 592, 44, 0, {zip.get()}, out);
    // An item numbered 10 still comes back, but the stored count stays at nine and its column name
    // reads as empty, as for any segment past the count.
    EXPECT_EQ(segmentOf(out), 10);
    EXPECT_EQ(partCount(1), 9);
    EXPECT_EQ(read(itemOf(out), 443), "");
}

TEST_F(IndexItems, ASegmentWrittenAsTokensComesBackAsTheSameSegment)
{
    // Index 2 with three segments: segment 3 must not come back as segment 2 (the index number).
    auto second = index(2);
    fldvalbuf out;
    auto name = textValue("name");
    call(second.get(), 592, 44, 0, {name.get()}, out);
    call(second.get(), 592, 44, 0, {name.get()}, out);
    std::unique_ptr<notationitem> cls(APPFMTnewClassItem(ctx, lib, cust, 1, nullptr, 0));
    auto n = longValue(2);
    call(cls.get(), 581, 41, 0, {n.get()}, out);
    notationitem* found = itemOf(out);
    ASSERT_NE(found, nullptr);
    // The segment gets its own value because out still holds the index item that found points to.
    fldvalbuf seg;
    auto k = longValue(3);
    call(found, 592, 41, 0, {k.get()}, seg);
    notationitem* made = itemOf(seg);
    ASSERT_EQ(segmentOf(seg), 3);

    uint8_t buffer[400];
    int32_t used = 0;
    ASSERT_TRUE(made->writeChainTokens(ctx, sizeof buffer, buffer, used, true));
    int32_t end = used;
    std::unique_ptr<notationitem> back(NOTreadItemTokens(ctx, buffer, 0, end));
    ASSERT_NE(back, nullptr);
    // The kind is asserted first because the static_cast below does no check of its own.
    ASSERT_EQ(back->kind(), NOTkindIndexSegment);
    EXPECT_TRUE(back->isSameItem(ctx, made));
    EXPECT_EQ(static_cast<indexsegitem*>(back.get())->indexNumber(), 2);
}

TEST_F(IndexItems, TheColumnsOfTheFileClassAreItsIndexes)
{
    std::unique_ptr<notationitem> cls(APPFMTnewClassItem(ctx, lib, cust, 1, nullptr, 0));
    fldvalbuf out;
    EXPECT_EQ(groupCount(cls.get(), 581), 2);
    auto byName = textValue("BYZIP"), byColumn = textValue("name"), none = textValue("city");
    auto numberOf = [](fldval& v) {
        auto* i = dynamic_cast<indexitem*>(itemOf(v));
        return i ? int(i->indexNumber()) : 0;
    };
    // Index 2 was named byzip, so the match ignores case.
    call(cls.get(), 581, 40, 0, {byName.get()}, out);
    EXPECT_EQ(numberOf(out), 2);
    call(cls.get(), 581, 40, 0, {byColumn.get()}, out);
    EXPECT_EQ(numberOf(out), 1) << "else the index on the column of that name";
    // City is only the second column of index 1 and leads no index, so nothing is found: only the
    // first column counts.
    call(cls.get(), 581, 40, 0, {none.get()}, out);
    EXPECT_EQ(numberOf(out), 0);
    ask(cls.get(), 581, 42, 0, out);
    EXPECT_EQ(numberOf(out), 1);
    auto one = itemValue(index(1).release());
    call(cls.get(), 581, 47, 0, {one.get()}, out);
    EXPECT_EQ(numberOf(out), 2);
    auto two = itemValue(index(2).release());
    call(cls.get(), 581, 47, 0, {two.get()}, out);
    EXPECT_EQ(numberOf(out), 0);
}

}  // namespace
