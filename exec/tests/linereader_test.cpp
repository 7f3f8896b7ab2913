// The line reader: empty lines, options and the per-thread buffer, references, numbers,
// parameters and event lists.
#include "exec/tests/support.h"

#include <thread>

#include "core/strings.h"
#include "exec/linereader.h"
#include "exec/methodline.h"
#include "values/fldval.h"

namespace {

class LineReader : public ExecTest {
protected:
    // The reader of line n (from 1) of a block kept by the test.
    seqnrec& reader(const std::vector<L>& lines, int n = 1)
    {
        // The vectors hold pointers, so a reader handed out earlier stays at its address while
        // further blocks and readers are added. Tests rely on this when they use two readers at
        // once.
        blocks.push_back(std::make_unique<handle>(methodOf(lines)));
        int32_t p = 0;
        for (int i = 0; i < n; ++i)
            SEQnextLine(*blocks.back(), p);
        readers.push_back(std::make_unique<seqnrec>(*blocks.back(), p));
        return *readers.back();
    }
    void TearDown() override
    {
        // Readers go before the blocks they read from, and both before the base class takes its
        // environment down.
        readers.clear();
        blocks.clear();
        ExecTest::TearDown();
    }
    std::vector<std::unique_ptr<handle>> blocks;
    std::vector<std::unique_ptr<seqnrec>> readers;
    RECREF ctx;
};

TEST_F(LineReader, AnEmptyLineAnswersEmptyValues)
{
    // Command 0 with no columns: each read has to answer a defined empty value rather than leave
    // its output arguments alone.
    seqnrec& r = reader({{.command = 0}});
    for (int n = 1; n <= 32; ++n)
        EXPECT_FALSE(r.hasOption(n));
    EXPECT_EQ(r.getParamLong(ctx), 0);
    EXPECT_EQ(r.getParamLongB(ctx), 0);
    int kind;
    const uint8_t* d;
    int32_t length;
    r.readParam(0, kind, d, length);
    EXPECT_EQ(kind, SEQkindText);
    EXPECT_EQ(d, nullptr);
    EXPECT_EQ(length, 0);
    // The reference starts out as 100/3, so a null result proves that readRefA cleared it.
    FVALREF ref(100, 3);
    r.readRefA(ctx, ref);
    EXPECT_TRUE(ref.isNull());
    fldval v;
    // Evaluating an absent parameter is no error: it answers 0 and an empty character value.
    EXPECT_EQ(r.evalParam(0, ctx, v), 0);
    EXPECT_EQ(v.type(), fftChar);
    EXPECT_TRUE(v.isEmpty());
}

TEST_F(LineReader, OptionsAreTheSameCachedOrNot)
{
    // The words cover both ends of the range: 0x80000000 is option 32 alone, and 0x12 is options 2
    // and 5.
    for (uint32_t word : {0x1u, 0x80000001u, 0x80000000u, 0x12u}) {
        seqnrec& r = reader({{.command = 40, .options = word}});
        // The second pass repeats the questions once the line has been read, so kept answers are
        // compared with fresh ones.
        for (int pass = 0; pass < 2; ++pass)
            for (int n = 1; n <= 32; ++n)
                EXPECT_EQ(r.hasOption(n), ((word >> (n - 1)) & 1) != 0) << word << " option " << n;
    }
}

TEST_F(LineReader, ReadersOfTwoLinesTakeTurnsWithTheSharedBuffer)
{
    std::vector<L> lines = {{.command = 40, .number = 11, .options = 1}, {.command = 40, .number = 22, .options = 2}};
    seqnrec& a = reader(lines, 1);
    seqnrec& b = reader(lines, 2);
    // The counter runs on from earlier tests, so only its difference is used. A load happens when
    // the reader asking is not the one that used the buffer last: a, b, a, then b again make 4,
    // since a's number follows a's option without a load. The return to a is the fifth.
    uint32_t loads = SEQsharedLoads();
    EXPECT_TRUE(a.hasOption(1));
    EXPECT_TRUE(b.hasOption(2));
    EXPECT_FALSE(a.hasOption(2));
    EXPECT_EQ(a.getParamLong(ctx), 11);
    EXPECT_EQ(b.getParamLong(ctx), 22);
    EXPECT_EQ(SEQsharedLoads() - loads, 4u);
    EXPECT_EQ(a.getParamLong(ctx), 11);
    EXPECT_EQ(a.hasOption(1), true);
    EXPECT_EQ(SEQsharedLoads() - loads, 5u) << "the same reader again loads nothing";
}

TEST_F(LineReader, EachThreadHasItsOwnBuffer)
{
    std::vector<L> lines = {{.command = 40, .number = 11}, {.command = 40, .number = 22}};
    seqnrec& a = reader(lines, 1);
    EXPECT_EQ(a.getParamLong(ctx), 11);
    handle other = methodOf(lines);
    int32_t seen = 0;
    std::thread t([&] {
        // The second line begins one byte plus the size of the first line into the block.
        seqnrec b(other, 1 + SEQlineSize(other, 1));
        seen = b.getParamLong(RECREF());
    });
    // Joining comes before seen is read, which orders the thread's write ahead of the comparison.
    t.join();
    EXPECT_EQ(seen, 22);
    uint32_t loads = SEQsharedLoads();
    EXPECT_EQ(a.getParamLong(ctx), 11);
    EXPECT_EQ(SEQsharedLoads(), loads) << "the other thread left this thread's buffer alone";
}

TEST_F(LineReader, ReferencesAndNumbers)
{
    // Number A is given as a reference to the same hash variable, so reading the number has to
    // follow it and answers the 42 stored here.
    setHash(31, 42);
    seqnrec& r =
        reader({{.command = 40, .refKind = 100, .refNumber = 31, .numberRefKind = 100, .numberRefNumber = 31}});
    FVALREF ref;
    r.getParamRef(ctx, ref);
    EXPECT_EQ(ref.getKind(), 100);
    EXPECT_EQ(ref.getNumber(), 31);
    EXPECT_EQ(r.getParamLong(ctx), 42);
    int kind;
    const uint8_t* d;
    int32_t n;
    r.getNumberTokens(kind, d, n);
    EXPECT_EQ(kind, 100);
    EXPECT_EQ(n, 1);

    RECREF own;
    own.classId = 77;
    seqnrec& none = reader({{.command = 40, .number = 5}});
    // ref still holds #31 from above. Kind and number must be cleared and the context taken from
    // the argument, not left over.
    none.getParamRef(own, ref);
    EXPECT_EQ(ref.kind, 0);
    EXPECT_EQ(ref.number, 0);
    EXPECT_EQ(ref.context.classId, 77) << "a line without reference works on its context";
    none.getNumberTokens(kind, d, n);
    EXPECT_EQ(d, nullptr);
}

TEST_F(LineReader, CalculationsInTheLine)
{
    fldval v;
    seqnrec& sum = reader({{.command = 22, .calc = "1+2"}});
    EXPECT_EQ(sum.evalParam(0, ctx, v), 0);
    EXPECT_EQ(v.getLong(), 3);
    // The value 3 is true: anything but zero counts, and the 0.5 below must not be cut down to 0
    // before the test.
    EXPECT_TRUE(sum.paramIsTrue(ctx));
    EXPECT_FALSE(reader({{.command = 22, .calc = "0"}}).paramIsTrue(ctx));
    EXPECT_TRUE(reader({{.command = 22, .calc = "0.5"}}).paramIsTrue(ctx));
    str255 text;
    EXPECT_EQ(reader({{.command = 22, .calc = "'ab'"}}).getParamText(ctx, text), 0);
    EXPECT_EQ(textOf(text), "ab");
    // The result goes straight into the reference handed in, hash variable 32, and the 0 answered
    // stands for success.
    EXPECT_EQ(sum.calculateInto(0, ctx, hash(32), 0), 0);
    EXPECT_EQ(hashValue(32), 3);
}

std::vector<uint8_t> eventList()
{
    std::vector<uint8_t> list = {43, 0, 0, 5, 3, 'e', 'v', 'A', 255, 1, 44};
    list.insert(list.end(), 300, 'x');
    list.insert(list.end(), {0, 0x01, 0x02});
    return list;
}

TEST_F(LineReader, EventLists)
{
    seqnrec& r = reader({{.command = 257, .raw = eventList()}});
    str255 none, name("EVA", STRtagInternal), longName(std::string(300, 'x').c_str(), STRtagInternal);
    // A search goes either by number with an empty name, or by name with the number 0. Names match
    // whatever their case: "EVA" finds "evA".
    EXPECT_TRUE(r.eventListHas(5, none));
    EXPECT_FALSE(r.eventListHas(6, none));
    EXPECT_TRUE(r.eventListHas(0, name));
    // 300 characters are more than one length byte can count, so this item is found only if the
    // search steps over the long name correctly.
    EXPECT_TRUE(r.eventListHas(258, none)) << "the item after a 300-character name";
    // A list cut inside an item ends the search without reading past it.
    std::vector<uint8_t> cut = {43, 3, 'a', 'b'};
    EXPECT_FALSE(reader({{.command = 257, .raw = cut}}).eventListHas(0, str255("ab", STRtagInternal)));
    EXPECT_FALSE(reader({{.command = 257, .raw = {44, 0, 0, 5}}}).eventListHas(5, none)) << "not an event list";
}

TEST_F(LineReader, NameTokens)
{
    const struct {
        std::vector<uint8_t> raw;
        bool found;
        bool kind63;
    } cases[] = {
        {{4, 3, 'a', 'b', 'c'}, true, false},  {{63, 2, 'a', 'b'}, true, true}, {{10, 3, 'a', 'b', 'c'}, false, false},
        {{3, 3, 'a', 'b', 'c'}, false, false}, {{4, 1, 'a'}, false, false},     {{1, 3, 'a', 'b', 'c'}, false, false},
    };
    for (const auto& c : cases) {
        const uint8_t* d = nullptr;
        // The length starts at -1, so the 0 expected for a refused parameter proves that the call
        // sets it.
        int32_t n = -1;
        bool is63 = false;
        EXPECT_EQ(reader({{.command = 46, .raw = c.raw}}).getParamTokens(d, n, &is63), c.found) << int(c.raw[0]);
        EXPECT_EQ(is63, c.kind63);
        if (!c.found) {
            EXPECT_EQ(n, 0);
        }
    }
}

}  // namespace

namespace {

TEST_F(LineReader, ParametersBackAsText)
{
    handle text;
    reader({{.command = 22, .calc = "1+2"}}).detokenizeParam(0, ctx, false, text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text.data()), size_t(text.length())), "1+2");
    // text still holds "1+2" from the call above. An absent parameter has to empty the handle, not
    // leave it as it was.
    reader({{.command = 22}}).detokenizeParam(0, ctx, false, text);
    EXPECT_EQ(text.length(), 0);
}

}  // namespace
