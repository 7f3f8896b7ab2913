// Editable method lines, the caching reader, and the whole-method operations of a line block:
// variables, regions, declared names, line checks, forwarded methods and reference remapping.
#include "exec/lineedit.h"

#include <algorithm>
#include <cstring>

#include "calc/evaluator.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/strings.h"
#include "datafile/dmforwards.h"
#include "exec/linetext.h"
#include "exec/methodblock.h"
#include "exec/methodline.h"
#include "exec/tests/support.h"
#include "library/openlibs.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

class LineEdit : public ExecTest {
protected:
    // Converts source text into parameter n in the form of the given kind, 1 being a calculation
    // and 16 plain text. The conversion answers 0 when it succeeds.
    void param(seqnrec2& line, int kind, const std::string& text, int n = 0)
    {
        ASSERT_EQ(
            line.setParamFromText(n, ctx, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), kind),
            0);
    }
    std::string paramText(seqnrec& line, int k = 0)
    {
        // The parameter is turned back into source text, so a comparison covers the whole way from
        // text to tokens and back. An absent parameter gives an empty string.
        handle h;
        line.detokenizeParam(k, ctx, false, h);
        return std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length() > 0 ? h.length() : 0));
    }
    void comment(seqnrecbuf& b, int n, const std::string& text)
    {
        // Command 145 is the comment line. Its text goes in as kind 16, byte for byte, without a
        // conversion.
        seqnrec2 line(145);
        line.setParam(0, 16, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()));
        b.putLine(n, line);
    }
    void command(seqnrecbuf& b, int n, uint16_t c)
    {
        seqnrec2 line(c);
        // The number gives the row some data, since a line without data passes checkLine whatever
        // its command is.
        line.setNumberA(1);
        b.putLine(n, line);
    }
    RECREF ctx;
};

TEST_F(LineEdit, SettersAreReadBackThroughTheReader)
{
    // Fills one line through the different setters, so that a setter which disturbs another column
    // shows up in the reads below.
    seqnrec2 line(1);
    param(line, 1, "2*3");
    line.setOption(1);
    line.setOption(32);
    ASSERT_TRUE(line.setRefA(hash(4)));
    line.setNumberB(-7);
    const std::string note = "a comment";
    line.setTextParam(reinterpret_cast<const uint8_t*>(note.data()), int32_t(note.size()));

    EXPECT_TRUE(line.hasOption(1));
    EXPECT_TRUE(line.hasOption(32));
    EXPECT_FALSE(line.hasOption(2));
    FVALREF a;
    line.readRefA(ctx, a);
    EXPECT_EQ(a.kind, REFkindHash);
    EXPECT_EQ(a.number, 4);
    EXPECT_EQ(line.getParamLong(ctx), 0);  // reference A took the place of number A
    EXPECT_EQ(line.getParamLongB(ctx), -7);
    EXPECT_EQ(paramText(line), "2*3");
    int kind;
    const uint8_t* d;
    int32_t n;
    // The line comment set by setTextParam lies beside the calculation as parameter 1, of kind 16,
    // while parameter 0 keeps its own kind.
    line.readParam(1, kind, d, n);
    EXPECT_EQ(kind, 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(d), size_t(n)), note);
    // Option 32 is the top bit of the options word. Clearing it must leave option 1 at the other
    // end alone.
    line.clearOption(32);
    EXPECT_FALSE(line.hasOption(32));
    EXPECT_TRUE(line.hasOption(1));
    // The exclusion works in both directions: storing number A takes reference A away, so the
    // reference reads as null.
    line.setNumberA(12);
    FVALREF none;
    line.readRefA(ctx, none);
    EXPECT_TRUE(none.isNull());
    EXPECT_EQ(line.getParamLong(ctx), 12);

    // Stored in a block and loaded again, every column reads the same and the bytes are kept.
    seqnrecbuf b;
    b.putLine(1, line);
    seqnrec2 again;
    ASSERT_TRUE(b.getEditLine(1, again));
    EXPECT_EQ(again.command(), 1);
    EXPECT_EQ(again.getParamLongB(ctx), -7);
    EXPECT_EQ(paramText(again), "2*3");
    ASSERT_EQ(again.row().size(), line.row().size());
    EXPECT_EQ(std::memcmp(again.row().data(), line.row().data(), size_t(line.row().size())), 0);
    seqnrec2 copy;
    copy.copyFrom(again);
    EXPECT_EQ(copy.getParamLongB(ctx), -7);
    EXPECT_FALSE(b.getEditLine(2, again));
    EXPECT_EQ(again.command(), 0);
}

TEST_F(LineEdit, EditingKeepsTheOtherColumnsOfAStoredLine)
{
    // The options word 4 is option 3, so after option 1 is added both must be set, with the number
    // 9 and the calculation untouched.
    handle src = methodOf({L{.command = 40, .calc = "1+1", .number = 9, .options = 4}});
    seqnrec2 line(src, 1);
    line.setOption(1);
    EXPECT_TRUE(line.hasOption(1));
    EXPECT_TRUE(line.hasOption(3));
    EXPECT_EQ(line.getParamLong(ctx), 9);
    EXPECT_EQ(paramText(line), "1+1");
    // Number B receives a calculation instead of a plain number, so reading it has to evaluate the
    // tokens: 2+5 gives 7. Both temporary vectors live until the call returns, which keeps the
    // pointer valid.
    line.setNumberBTokens(1, calcTokens("2+5").data(), int32_t(calcTokens("2+5").size()));
    EXPECT_EQ(line.getParamLongB(ctx), 7);
}

TEST_F(LineEdit, DamagedRowsAreCutNotOverrun)
{
    // Rows from outside: a run count beyond the columns, a length past the end, no end tag.
    const std::vector<std::vector<uint8_t>> rows = {
        {0, 0x20, 200, 0x81, 3, 1, '1', 0xE0}, {0, 0x81, 250, 1, '2'}, {0, 0x64, 0, 0}, {9, 1, 2}, {0, 0x81, 254, 0xFF},
    };
    for (const auto& row : rows) {
        // A block has one byte ahead of its first line, so the encoded line starts at offset 1.
        std::vector<uint8_t> bytes{0};
        // The buffer is sized by SEQencodedSize for this row length before SEQwriteLine fills it.
        // The damage is therefore confined to the row's contents, and the framing of the line is
        // sound.
        std::vector<uint8_t> line(size_t(SEQencodedSize(40, int32_t(row.size()))));
        SEQwriteLine(line.data(), 40, row.data(), int32_t(row.size()));
        bytes.insert(bytes.end(), line.begin(), line.end());
        handle h;
        h.setSize(int32_t(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), h.data());
        seqnrec2 edit(h, 1);
        // Setting an option rewrites the row from whatever could be read of it. The option and the
        // parameter written next must then read back normally, whatever the row held before.
        edit.setOption(2);
        EXPECT_TRUE(edit.hasOption(2));
        param(edit, 1, "3");
        EXPECT_EQ(paramText(edit), "3");
    }
}

TEST_F(LineEdit, RemappingRenumbersOneKind)
{
    seqnrec2 line(1);
    param(line, 1, "#3+#4");
    ASSERT_TRUE(line.setRefA(hash(3)));
    line.setNumberATokens(REFkindHash, std::vector<uint8_t>{3}.data(), 1);  // short form
    SEQlinkTable links;
    links.kind = REFkindHash;
    // One table serves the parameter, reference A and number A together. In all three 3 becomes 5,
    // while 4 occurs in the parameter alone and becomes 300.
    links.numbers = {{3, 5}, {4, 300}};
    bool changed = false;
    line.remapReferences(ctx, links, changed);
    EXPECT_TRUE(changed);
    // 300 no longer fits a short token: a long one (kind 32 bits, number 16 bits) holds it.
    EXPECT_EQ(paramText(line).substr(0, 3), "#5+");
    int pk;
    const uint8_t* pd;
    int32_t pn;
    line.readParam(0, pk, pd, pn);
    // The number sits in the last two bytes, high byte first: 0x012C is 300.
    const uint8_t longForm[] = {TOKlongRef, 0, 0, 0, uint8_t(REFkindHash), 0x01, 0x2C};
    EXPECT_NE(std::search(pd, pd + pn, std::begin(longForm), std::end(longForm)), pd + pn);
    FVALREF a;
    line.readRefA(ctx, a);
    EXPECT_EQ(a.number, 5);
    int kind;
    const uint8_t* d;
    int32_t n;
    line.getNumberTokens(kind, d, n);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(d[0], 5);

    links.kind = REFkindHash + 1;  // another kind: nothing moves
    // The flag goes in as true from the earlier call and comes out false, so remapReferences
    // writes it in both cases and callers need not reset it.
    line.remapReferences(ctx, links, changed);
    EXPECT_FALSE(changed);

    seqnrecbuf b;
    b.putLine(1, line);
    command(b, 2, 40);
    links.kind = REFkindHash;
    links.numbers = {{5, 6}};
    b.remapLines(ctx, links, changed);
    EXPECT_TRUE(changed);
    seqnrec2 back;
    ASSERT_TRUE(b.getEditLine(1, back));
    EXPECT_EQ(paramText(back).substr(0, 3), "#6+");
    EXPECT_EQ(b.lineCount(), 2);
}

TEST_F(LineEdit, CachingReaderKeepsWhatItRead)
{
    seqnrecbuf b;
    seqnrec2 line(1);
    param(line, 1, "2+3");
    line.setOption(2);
    b.putLine(1, line);
    cachedseqnrec cached;
    ASSERT_TRUE(b.getCachedLine(1, cached));
    // Asked twice, so that the answer kept from the first read is checked as well as the read
    // itself.
    EXPECT_TRUE(cached.hasOption(2));
    EXPECT_TRUE(cached.hasOption(2));
    fldval v;
    EXPECT_EQ(cached.evalParam(0, ctx, v), 0);
    EXPECT_EQ(v.getLong(), 5);
    EXPECT_FALSE(cached.compiled());
    // Compiling depends on this pointer. The evaluation before it worked from the stored tokens
    // and left nothing compiled; the next one gives the same 5 but leaves a compiled form behind.
    cached.compileContext = &ctx;
    EXPECT_EQ(cached.evalParam(0, ctx, v), 0);
    EXPECT_EQ(v.getLong(), 5);
    EXPECT_TRUE(cached.compiled());
    int kind;
    const uint8_t* d;
    int32_t n;
    // The stored tokens stay readable after compiling, still with their kind 1, so code that needs
    // the source form does not depend on the cache.
    cached.readStoredParam(kind, d, n);
    EXPECT_EQ(kind, 1);
    ASSERT_TRUE(b.getCachedLine(1, cached));  // drops the compiled form
    EXPECT_FALSE(cached.compiled());
}

TEST_F(LineEdit, VariableDefinitions)
{
    seqnrecbuf b;
    EXPECT_EQ(b.getVariables(false), nullptr);
    // The result 1 means that nothing was stored, 0 that the definition was taken. Without a
    // definition even the forcing third argument changes nothing.
    EXPECT_EQ(b.setVariables(nullptr, false, true), 1);
    int error = 0;
    recdef* def = RECDEFinit(error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(b.setVariables(def, false, false), 1);  // not changed, not forced
    // The changed mark is what lets an unforced call store the definition. Storing clears the
    // mark, so the same definition is not stored again until it is changed once more.
    def->changed = 1;
    EXPECT_EQ(b.setVariables(def, false, false), 0);
    EXPECT_EQ(def->changed, 0);
    ASSERT_NE(b.getVariables(false), nullptr);
    EXPECT_NE(b.getVariables(false), def);  // a copy
    // With true the caller gets a copy of its own and has to delete it. The pointer answered with
    // false is the one the block itself holds and must not be deleted.
    recdef* copy = b.getVariables(true);
    EXPECT_NE(copy, b.getVariables(false));
    RECDEFdelete(copy);
    // With the second argument true the block keeps def itself instead of copying it. The test
    // therefore deletes only the copy above, and makes its last use of def before the reset.
    EXPECT_EQ(b.setVariables(def, true, true), 0);  // kept
    EXPECT_EQ(b.getVariables(false), def);
    seqnrecbuf other;
    // Both merging and copying have to give the receiving block a definition. The copied one must
    // be separate from def, as b is reset while third still exists.
    EXPECT_EQ(other.mergeVariables(b), 0);
    EXPECT_NE(other.getVariables(false), nullptr);
    seqnrecbuf third;
    third.copyFrom(b);
    EXPECT_NE(third.getVariables(false), nullptr);
    EXPECT_NE(third.getVariables(false), def);
    b.reset();
    EXPECT_EQ(b.getVariables(false), nullptr);
}

TEST_F(LineEdit, RegionsBetweenMarkedComments)
{
    seqnrecbuf b;
    command(b, 1, 257);
    command(b, 2, 40);
    comment(b, 3, "begin [[ tools");
    command(b, 4, 40);
    comment(b, 5, "]] done");
    command(b, 6, 40);
    comment(b, 7, "[[ again");
    command(b, 8, 40);
    command(b, 9, 257);
    command(b, 10, 40);
    LIBsetOption(0, 0);
    b.flagRegions(false);
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(b.flag(n), 0) << n;  // the option is off
    LIBsetOption(0, 1);
    b.flagRegions(false);
    const int expected[] = {1, 0, 2, 2, 2, 0, 2, 2, 0, 0};
    for (int n = 1; n <= 10; ++n)
        EXPECT_EQ(b.flag(n), expected[n - 1]) << n;
    // Asking for a line beyond the last answers 0 instead of failing.
    EXPECT_EQ(b.flag(11), 0);
    // With true the call takes the flags away again, even though the option is still on.
    b.flagRegions(true);
    EXPECT_EQ(b.flag(3), 0);
    // The option is not part of the block, so it would otherwise stay at 1 for the tests that
    // follow.
    LIBsetOption(0, -1);
}

TEST_F(LineEdit, LineChecksThroughTheCatalogue)
{
    seqnrecbuf b;
    command(b, 1, 40);
    command(b, 2, 20);
    std::string message;
    EXPECT_TRUE(b.checkLines(ctx, message));
    // The table is copied, changed and set again as a whole, so the other services stay as the
    // fixture left them. Changing the copy alone has no effect until EXECsetServices is called.
    EXECservices s = EXECserviceTable();
    s.external.catalogueHas = [](uint16_t c) { return c != 20; };
    EXECsetServices(s);
    EXPECT_FALSE(b.checkLines(ctx, message));
    EXPECT_EQ(message, "The command If flag true is not available");
    s.external.catalogueHas = [](uint16_t c) { return c != 510; };
    EXECsetServices(s);
    command(b, 3, 510);
    EXPECT_FALSE(b.checkLines(ctx, message));
    EXPECT_EQ(message, "External commands are not available");
    // The lambda is taken out again, so that later tests run without a catalogue.
    s.external.catalogueHas = nullptr;
    EXECsetServices(s);
    seqnrec2 empty(999);  // no data: passes
    EXPECT_TRUE(empty.checkLine(ctx, message));
}

TEST_F(LineEdit, ForwardedMethods)
{
    auto call = [&](seqnrecbuf& b, int n, uint16_t c, const std::string& name) {
        seqnrec2 line(c);
        line.setParam(0, 16, reinterpret_cast<const uint8_t*>(name.data()), int32_t(name.size()));
        b.putLine(n, line);
    };
    struct Case {
        const char* what;
        std::vector<std::pair<uint16_t, std::string>> lines;
        bool forwarded;
        int16_t method;
    };
    // A block counts as forwarded when, comments aside, it consists of one call to a numbered name
    // from 11000 up. The method is the name less 11000: "11005" gives 5 and "11000" gives 0. In
    // the other cases the method comes back as -1.
    const Case cases[] = {
        {"one call after comments", {{145, "x"}, {40, "11005"}, {145, "y"}}, true, 5},
        {"1834 too", {{1834, "11000"}}, true, 0},
        {"a method below 11000", {{40, "10999"}}, false, -1},
        {"two calls", {{40, "11001"}, {76, "11002"}}, false, -1},
        {"another command", {{40, "11001"}, {20, ""}}, false, -1},
        {"only comments", {{145, "x"}}, false, -1},
    };
    for (const Case& c : cases) {
        seqnrecbuf b;
        int n = 1;
        for (const auto& [command, text] : c.lines)
            call(b, n++, command, text);
        // 99 is no expected result, so it shows when the method number was not written.
        int16_t m = 99;
        EXPECT_EQ(b.forwardedMethod(ctx, CLASSREF{}, m), c.forwarded) << c.what;
        EXPECT_EQ(m, c.method) << c.what;
    }
}

TEST_F(LineEdit, DeclaredNamesAndParsedText)
{
    seqnrecbuf b;
    seqnrec2 decl(360);
    ASSERT_TRUE(decl.setRefA(hash(2)));
    b.putLine(1, decl);
    fldval v;
    FVALREF r = hash(2);
    // The context has to be filled in before the name is asked for, as the reference from hash
    // does not carry the one used by the line.
    r.context = ctx;
    DMgetRefValue(r, 1, v);
    std::string name;
    CALCvalueText(v, name);
    // An empty name would make the checks below meaningless, so the test stops here if the hash
    // variable has none.
    ASSERT_FALSE(name.empty());
    str255 same(name.c_str(), STRtagInternal);
    // The last argument is the number of a line to leave out, 0 for none. This lets a declaration
    // be checked against the others without clashing with itself.
    EXPECT_FALSE(b.isNameFree(ctx, 127, same, 0));
    EXPECT_TRUE(b.isNameFree(ctx, 127, same, 1));  // the line itself is skipped
    EXPECT_TRUE(b.isNameFree(ctx, 126, same, 0));  // another kind
    EXPECT_TRUE(b.isNameFree(ctx, 127, str255("other", STRtagInternal), 0));

    seqnrec2 line(40);
    line.setNumberA(3);
    str255 text("Calculate #1 as 2", STRtagInternal);
    EXPECT_FALSE(line.parseText(text, CLASSREF{}));  // no conversion: the line stays
    EXPECT_EQ(line.command(), 40);
    EXECservices s = EXECserviceTable();
    // The converter answers a block of two lines and 0 for success. The edit line takes over the
    // first one, command 1 with its calculation, and drops its earlier command and number.
    s.compiler.textToLines = [](const strxxx&, const CLASSREF&, handle& block) {
        block = methodOf({L{.command = 1, .calc = "2", .refKind = REFkindHash, .refNumber = 1}, L{.command = 20}});
        return 0;
    };
    EXECsetServices(s);
    EXPECT_TRUE(line.parseText(text, CLASSREF{}));
    EXPECT_EQ(line.command(), 1);
    EXPECT_EQ(paramText(line), "2");
    s.compiler.textToLines = nullptr;
    EXECsetServices(s);
}

}  // namespace
