// Search classes: the query operations their lines compile to, their connector levels, and the
// reading and writing of stored lines, damaged ones included.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calc/paramlists.h"
#include "calc/services.h"
#include "calc/tokens.h"
#include "core/memory.h"
#include "datafile/searchclass.h"

namespace {

// Records the operations; a comparison shows as "c<code>:<field number>".
struct Recorder : SRCHqueryBuilder {
    std::vector<std::string> ops;
    int failAt = -1;  // the call (from 0) that answers error 77
    int released = 0, flag = -1;
    int release() override
    {
        ++released;
        return 0;
    }
    int call(int op, const FVALREF* ref, const uint8_t* operand, int32_t length, int form) override
    {
        if (int(ops.size()) == failAt)
            return 77;
        std::string s = std::to_string(op);
        if (op == SRCHopCalculation)
            s = "calc:" + std::string(reinterpret_cast<const char*>(operand), size_t(length));
        else if (ref)
            s = "c" + std::to_string(op) + ":" + std::to_string(ref->number) +
                (length ? "=" + std::string(reinterpret_cast<const char*>(operand), size_t(length)) : "") +
                (form ? "/q" : "");
        ops.push_back(s);
        return 0;
    }
    void setFlag(int f) override { flag = f; }
};

using Ops = std::vector<std::string>;

srchline comparison(int op, int16_t field, const std::string& value, bool quoted = false)
{
    srchline l;
    l.kind = int16_t(op);
    l.field = FVALREF(5, field);
    std::memcpy(l.value, value.data(), value.size());
    l.valueLength = int16_t(value.size());
    l.quoted = quoted;
    l.form = quoted;
    return l;
}

// Appends a line written through writeLine.
void add(srchfmt& f, const srchline& l)
{
    f.setLine(int(f.lines.size()) + 1);
    f.writeLine(l);
}

void connector(srchfmt& f, int kind, int level)
{
    f.setLine(int(f.lines.size()) + 1);
    f.lines.back().kind = kind;
    f.lines.back().level = level;
}

Ops compile(srchfmt& f)
{
    Recorder r;
    EXPECT_EQ(f.compile(r, 3), 0);
    EXPECT_EQ(r.released, 1);
    EXPECT_EQ(r.flag, 3);
    return r.ops;
}

TEST(SearchCompile, Groups)
{
    srchfmt empty;
    EXPECT_EQ(compile(empty), (Ops{"47", "43", "30", "45", "48"}));

    srchfmt two;
    add(two, comparison(10, 1, "a"));
    add(two, comparison(11, 2, "b"));
    EXPECT_EQ(compile(two), (Ops{"47", "43", "c11:1=a", "40", "c13:2=b", "45", "48"}));

    // Codes 20 to 29 on one field: in brackets of their own, joined by "or", after the others.
    srchfmt ors;
    add(ors, comparison(13, 1, "x"));  // code 20
    add(ors, comparison(10, 2, "a"));
    add(ors, comparison(18, 1, "y"));  // code 21
    EXPECT_EQ(compile(ors), (Ops{"47", "43", "c11:2=a", "40", "43", "c20:1=x", "41", "c21:1=y", "45", "45", "48"}));

    // A calculation joins the group with "and"; comments and empty lines are passed over.
    srchfmt calc;
    add(calc, comparison(17, 1, ""));
    srchline c;
    c.kind = SRCHcalculation;
    c.form = 1;
    std::memcpy(c.value, "#1>2", 4);
    c.valueLength = 4;
    add(calc, c);
    srchline comment;
    comment.kind = SRCHcomment;
    comment.form = SRCHformComment;
    add(calc, comment);
    calc.setLine(int(calc.lines.size()) + 1);
    EXPECT_EQ(compile(calc), (Ops{"47", "43", "c16:1", "40", "calc:#1>2", "45", "48"}));
}

TEST(SearchCompile, AStoredClauseWithTheCodeOfAQueryOperationIsNoComparison)
{
    // A damaged line whose clause code is a bracket, a connector or the query's end would change
    // the query's shape: it is passed over like a clause of no code.
    for (int code : {SRCHopOpen, SRCHopClose, SRCHopAnd, SRCHopOr, SRCHopEnd, SRCHopCalculation}) {
        srchfmt f;
        add(f, comparison(10, 1, "a"));
        add(f, comparison(11, 2, "b"));
        ASSERT_GE(f.lines[1].value.size(), 5u);
        ASSERT_EQ(f.lines[1].value[4], 13) << "the clause code of operator 11";
        f.lines[1].value[4] = uint8_t(code);
        EXPECT_EQ(compile(f), (Ops{"47", "43", "c11:1=a", "45", "48"})) << code;
    }
}

TEST(SearchCompile, ConnectorsAndLevels)
{
    srchfmt f;
    add(f, comparison(10, 1, "a"));
    connector(f, SRCHor, 0);
    add(f, comparison(10, 2, "b"));
    connector(f, SRCHand, 3);  // lowered to 1
    add(f, comparison(10, 3, "c"));
    EXPECT_EQ(compile(f), (Ops{"47", "43", "c11:1=a", "45", "41", "43", "43", "c11:2=b", "45", "40", "43",
                               "c11:3=c", "45", "45", "48"}));
    EXPECT_EQ(f.connectorLevel(4), 1);
    EXPECT_EQ(f.connectorLevel(1), -999);
    EXPECT_EQ(f.lineLevel(3), 2);
    EXPECT_EQ(f.lineLevel(1), 1);

    // A connector with nothing before it stands for an always-true group.
    srchfmt lead;
    connector(lead, SRCHand, 0);
    add(lead, comparison(10, 1, "a"));
    EXPECT_EQ(compile(lead), (Ops{"47", "43", "30", "45", "40", "43", "c11:1=a", "45", "48"}));
}

TEST(SearchCompile, TheBuildersErrorStopsIt)
{
    srchfmt f;
    add(f, comparison(10, 1, "a"));
    add(f, comparison(10, 2, "b"));
    for (int at = 0; at < 7; ++at) {
        Recorder r;
        r.failAt = at;
        EXPECT_EQ(f.compile(r, 0), 77) << at;
        EXPECT_EQ(int(r.ops.size()), at);
    }
}

TEST(SearchLevels, Normalising)
{
    srchfmt f;
    connector(f, SRCHand, 0);
    connector(f, SRCHor, 3);
    EXPECT_FALSE(f.normaliseLevels(false, 0, false, 1, 2, -1));
    EXPECT_EQ(f.connectorLevel(2), 3) << "checking changes nothing";
    EXPECT_TRUE(f.normaliseLevels(true, 0, false, 1, 2, -1));
    EXPECT_EQ(f.connectorLevel(2), 1);
    f.lines[0].level = -4;
    EXPECT_TRUE(f.normaliseLevels(true, 0, false, 1, 2, -1));
    EXPECT_EQ(f.connectorLevel(1), 0);
    f.lines[0].level = -4;
    EXPECT_FALSE(f.normaliseLevels(true, 1, false, 1, 2, -1)) << "the kept line is not fixed";
    srchfmt none;
    EXPECT_TRUE(none.normaliseLevels(false, 0, false, 1, 0, -1));
}

TEST(SearchLines, CurrentLine)
{
    srchfmt f;
    f.setLine(2001);
    EXPECT_EQ(f.currentLine(), 0);
    EXPECT_TRUE(f.lines.empty());
    f.setLine(3);
    EXPECT_EQ(f.lines.size(), 3u);
    EXPECT_EQ(f.lineCount(true), 0);
    f.lines[0].kind = SRCHcalculation;
    EXPECT_EQ(f.lineCount(true), 1);
    EXPECT_FALSE(f.nextLine());
    EXPECT_TRUE(f.prevLine());
    EXPECT_EQ(f.currentLine(), 3);
    f.setLine(1);
    f.insertLine(SRCHcomment, 3);  // truncated to 2 lines first
    EXPECT_EQ(f.lines.size(), 3u);
    EXPECT_EQ(f.lineKind(1), SRCHcomment);
    EXPECT_EQ(f.lineKind(2), SRCHcalculation);
    // Releasing strips the empty lines at the end, a comparison on no field among them.
    f.setLine(5);
    f.lines[3].kind = SRCHcomparison;
    f.release();
    EXPECT_EQ(f.lines.size(), 2u);
    f.setLine(1);
    f.deleteLine();
    EXPECT_EQ(f.currentLine(), 0);
    EXPECT_EQ(f.lineKind(1), SRCHcalculation);
}

TEST(SearchLines, RoundTrip)
{
    srchline calc;
    calc.kind = SRCHcalculation;
    calc.field = FVALREF(5, 9);
    calc.form = 1;
    std::memcpy(calc.value, "\x01\x02\x03", 3);
    calc.valueLength = 3;
    srchline comment;
    comment.kind = SRCHcomment;
    comment.form = SRCHformComment;
    std::memcpy(comment.value, "why", 3);
    comment.valueLength = 3;
    srchline lines[] = {comparison(10, 1, "abc", true), comparison(16, 2, ""), comparison(23, 3, "1"), calc,
                        comment, comparison(12, 4, std::string(250, 'z'))};
    for (const srchline& l : lines) {
        srchfmt f;
        f.setLine(1);
        f.writeLine(l);
        srchline back;
        ASSERT_EQ(f.readLine(back), 0) << l.kind;
        EXPECT_EQ(back.kind, l.kind);
        EXPECT_EQ(back.form, l.form) << l.kind;
        EXPECT_EQ(back.quoted, l.quoted);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.value), size_t(back.valueLength)),
                  std::string(reinterpret_cast<const char*>(l.value), size_t(l.valueLength)))
            << l.kind;
        if (l.kind != SRCHcomment) {
            EXPECT_EQ(back.field.number, l.field.number);
        }
    }
    // A comparison stores kind byte 7 and one clause item; operands are cut at 250 bytes.
    srchfmt f;
    f.setLine(1);
    srchline big = comparison(10, 1, std::string(256, 'y'));
    big.valueLength = 256;
    f.writeLine(big);
    ASSERT_GE(f.lines[0].value.size(), 2u);
    EXPECT_EQ(f.lines[0].value[0], SRCHformClauseList);
    srchline back;
    ASSERT_EQ(f.readLine(back), 0);
    EXPECT_EQ(back.valueLength, 250);
    // A value whose form no longer fits its flags is emptied.
    srchline changed = comparison(10, 1, "abc", false);
    changed.form = 1;
    f.writeLine(changed);
    ASSERT_EQ(f.readLine(back), 0);
    EXPECT_EQ(back.valueLength, 0);
}

// Stored bytes that do not hold what they say give an error and nothing beyond them is read.
TEST(SearchLines, DamagedLinesAreRefused)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> value;
        int error;
    } cases[] = {
        {"no items", {7, 0}, DMerrDamaged},
        {"count past the bytes", {7, 2, 13, 2, 11, 0}, DMerrDamaged},
        {"item length past the bytes", {7, 1, 13, 9, 11, 0}, DMerrDamaged},
        {"long item length past the bytes", {7, 1, 13 | 0x80, 1, 0, 11, 0}, DMerrDamaged},
        {"clause without form", {7, 1, 13, 1, 11}, DMerrDamaged},
        {"only a count", {7}, DMerrDamaged},
        {"unknown code kept as stored", {7, 1, 13, 2, 99, 0}, 0},
        {"other item kind kept as stored", {7, 1, 12, 1, 5}, 0},
    };
    for (const Case& c : cases) {
        srchfmt f;
        f.setLine(1);
        f.lines[0].kind = SRCHcomparison;
        // The exact bytes in their own allocation, so that an over-read shows under the sanitizer.
        f.lines[0].value = c.value;
        f.lines[0].value.shrink_to_fit();
        srchline out;
        EXPECT_EQ(f.readLine(out), c.error) << c.what;
        if (c.error == 0) {
            EXPECT_EQ(out.kind, SRCHcomparison) << c.what;
            EXPECT_EQ(out.form, 7) << c.what;
        }
    }
    // A long operand in a long item is refused too.
    std::vector<uint8_t> v = {7, 1, 13 | 0x80, 1, 4};
    v.resize(v.size() + 260, 'a');
    v[5] = 11;
    v[6] = 0;
    srchfmt f;
    f.setLine(1);
    f.lines[0].kind = SRCHcomparison;
    f.lines[0].value = v;
    srchline out;
    EXPECT_EQ(f.readLine(out), DMerrDamaged);
    f.lines[0].kind = SRCHcomment;
    f.lines[0].comment = {0};
    EXPECT_EQ(f.readLine(out), DMerrDamaged);
}

// A line is found by the name its field shows as (the first of them, in any case), and tested for
// the field it compares; lines without a field, and connectors, are passed over.
TEST(SearchLines, FoundByTheNameOfTheirField)
{
    CALCservices saved = CALCserviceTable();
    CALCservices named = saved;
    named.resolver.getRefName = [](const FVALREF& ref, bool, bool, strxxx& out) {
        std::string n = "iField" + std::to_string(ref.number);
        out.set(n.data(), int(n.size()), STRtagInternal);
    };
    CALCsetServices(std::move(named));
    srchfmt f;
    connector(f, 2, 0);
    add(f, comparison(10, 7, "1"));
    add(f, comparison(11, 9, "2"));
    add(f, comparison(12, 7, "3"));
    struct Case {
        const char* name;
        bool found;
        int line;
    } cases[] = {{"iField7", true, 2}, {"IFIELD9", true, 3}, {"iField8", false, 0}, {"", false, 0}};
    for (const Case& c : cases) {
        f.setLine(0);
        EXPECT_EQ(f.findLineByField(str255(c.name, STRtagInternal)), c.found) << c.name;
        EXPECT_EQ(f.currentLine(), c.line) << c.name;
    }
    f.setLine(3);
    EXPECT_TRUE(f.lineFieldIs(FVALREF(5, 9)));
    EXPECT_FALSE(f.lineFieldIs(FVALREF(5, 7)));
    FVALREF field;
    ASSERT_TRUE(f.setLineField(FVALREF(5, 4)));
    ASSERT_TRUE(f.getLineField(field));
    EXPECT_EQ(field.number, 4);
    f.setLine(1);
    EXPECT_FALSE(f.lineFieldIs(FVALREF(5, 0))) << "a connector compares no field";
    f.setLine(0);
    EXPECT_FALSE(f.getLineField(field));
    CALCsetServices(std::move(saved));
}

}  // namespace
