// Path text evaluated into item chains.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "calc/services.h"
#include "calc/tokenizer.h"
#include "core/errors.h"
#include "notation/errnums.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/pathparser.h"
#include "notation/stepitems.h"
#include "notation/tests/support.h"
#include "notation/tokenwriter.h"

namespace {

RECREF noContext;

struct evaluated {
    int error = 0;
    int32_t stop = 0;
    int32_t errorStart = -1;
    int32_t errorEnd = -1;
    notationitem* chain = nullptr;
    ~evaluated() { delete chain; }
};

void evaluate(evaluated& r, const std::string& text, const char* terminators = nullptr, bool requireDollar = false,
              notationitem* start = nullptr)
{
    str255 stops;
    if (terminators)
        stops.set(terminators, int(std::strlen(terminators)), STRtagInternal);
    r.stop = int32_t(text.size());
    r.error = NOTevaluateText(start, r.chain, noContext, STRtagInternal, reinterpret_cast<const uint8_t*>(text.data()),
                              0, r.stop, terminators ? &stops : nullptr, r.errorStart, r.errorEnd, requireDollar);
}

std::string heldText(notationitem* item)
{
    fldvalbuf text;
    notationparams params(item, &noContext, nullptr, NOTnoParams);
    item->callMethod(1, 0, 0, params, text);
    return textOf(text);
}

// A root whose libraries group finds one library by name: "Lib1" answers a value item so named
// below a copy of the group; the root's own member-by-name request finds nothing.
class libraryRoot : public testRoot {
public:
    notationitem* duplicate(uint32_t* serialOut) override
    {
        auto* d = new libraryRoot;
        d->setImplicit(implicit());
        if (serialOut)
            *serialOut = d->serial();
        return d;
    }
    int callMethod(int m1, int m2, int m3, notationparams& params, fldval& result) override
    {
        if (m1 != 68 || m2 != 40)
            return testRoot::callMethod(m1, m2, m3, params, result);
        fldvalbuf name;
        params.get(1, name);
        if (textOf(name) != "Lib1") {
            result.setItemRef(NOTnewPlainItem(0), true);
            return 1;
        }
        fldvalbuf v;
        v.setLong(7);
        valueitem* found = NOTnewValueItem(v);
        str255 n("Lib1");
        found->setName(n, nullptr);
        found->setParent(NOTnewPlainItem(68, clone()), false);
        result.setItemRef(found, true);
        return 1;
    }
};

}  // namespace

TEST(PathText, RootsAndTheHiddenTopItem)
{
    // A "$" name alone hangs below an implicit top item; the root's name is the top item itself.
    evaluated libs;
    evaluate(libs, "$libs");
    ASSERT_EQ(libs.error, 0);
    EXPECT_EQ(libs.stop, 5);
    ASSERT_EQ(libs.chain->id(), 68);
    notationitem* top = libs.chain->parent();
    ASSERT_NE(top, nullptr);
    EXPECT_EQ(top->kind(), NOTkindRoot);
    EXPECT_EQ(top->id(), 60);
    EXPECT_TRUE(top->implicit());

    evaluated rooted;
    evaluate(rooted, "$ROOT.$libs");
    ASSERT_EQ(rooted.error, 0);
    ASSERT_NE(rooted.chain->parent(), nullptr);
    EXPECT_FALSE(rooted.chain->parent()->implicit());
    EXPECT_EQ(rooted.chain->parent()->kind(), NOTkindRoot);

    // The root named again (and again) below the root adds no step: the path starts at the root.
    for (const char* text : {"$root.$root.$libs", "$root.$ROOT.$root.$libs"}) {
        evaluated twice;
        evaluate(twice, text);
        ASSERT_EQ(twice.error, 0) << text;
        ASSERT_EQ(twice.chain->id(), 68) << text;
        notationitem* root = twice.chain->parent();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->kind(), NOTkindRoot) << text;
        EXPECT_EQ(root->parent(), nullptr) << text;
    }

    // The names of ids 13 and 57 start a path at those roots.
    for (int id : {13, 57}) {
        evaluated r;
        evaluate(r, nameOf(id) + ".$length");
        ASSERT_EQ(r.error, 0) << id;
        ASSERT_NE(r.chain->parent(), nullptr);
        EXPECT_EQ(r.chain->parent()->id(), id);
        EXPECT_EQ(r.chain->parent()->parent(), nullptr);
    }
}

TEST(PathText, WhatIsNotAPath)
{
    struct row {
        std::string text;
        bool requireDollar;
        int error;
        int32_t errorStart, errorEnd;
    } rows[] = {
        {"", false, CALCerrNotNotation, 0, 0},
        {"5.$libs", false, CALCerrNotNotation, 0, 7},      // a number first: the whole text
        {"Fred", false, CALCerrNotNotation, 0, 4},         // one plain name
        {"Fred.Barney", false, CALCerrNotNotation, 0, 4},  // two: over the first
        {"abc", true, CALCerrNotNotation, 0, 3},           // no "$" where one is required
        {"$libs.$nosuch", false, NOTerrNotChild, 6, 13},   // no such member
        {"$libs.`abc", false, NOTerrQuoteNotClosed, 6, 10},
        {"a[1+2", false, CALCerrNotNotation, 0, 2},  // no item at all: 835 wins
        {"$libs.a[1+2", false, NOTerrBracketNotClosed, 11, 11},
        {"$libs.$add(1)x", false, NOTerrAfterList, 13, 14},
        {"$libs.$add(1", false, NOTerrListNotClosed, 12, 12},
    };
    for (const row& r : rows) {
        evaluated e;
        evaluate(e, r.text, nullptr, r.requireDollar);
        EXPECT_EQ(e.error, r.error) << r.text;
        EXPECT_EQ(e.chain, nullptr) << r.text;
        EXPECT_EQ(e.errorStart, r.errorStart) << r.text;
        EXPECT_EQ(e.errorEnd, r.errorEnd) << r.text;
    }

    // Three plain names are a path: each waits for run time as a name step.
    evaluated three;
    evaluate(three, "a.b.c");
    ASSERT_EQ(three.error, 0);
    std::vector<notationitem*> items = chainOf(three.chain);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0]->kind(), NOTkindName);
    EXPECT_EQ(heldText(items[2]), "a");
    EXPECT_TRUE(items[3]->implicit());
}

// After a property that gives a class, library, window or group, what that item names is only
// known when the path runs: known names are recorded, unknown ones still refused.
TEST(PathText, NamesAfterAnItemGivingPropertyWaitForRunTime)
{
    for (const std::string& text : {std::string("$libs.$class.$lib.$windowclasses"),
                                    std::string("$libs.$group.$group.$count"),
                                    std::string("$libs.$window.$class.$fields")}) {
        evaluated e;
        evaluate(e, text);
        ASSERT_EQ(e.error, 0) << text;
        ASSERT_NE(e.chain, nullptr) << text;
        EXPECT_EQ(e.chain->kind(), NOTkindPlain) << text;
        EXPECT_EQ(nameOf(e.chain->id()), text.substr(text.rfind('.') + 1)) << text;
    }
    evaluated unknown;
    evaluate(unknown, "$libs.$class.$lib.$nosuch");
    EXPECT_EQ(unknown.error, NOTerrNotChild);
    EXPECT_EQ(unknown.chain, nullptr);
}

// With no window open (no window layer here), the current and the top window are steps that wait
// for run time: the names after them are recorded, not refused.
TEST(PathText, PathsThroughAWindowNotOpenWaitForRunTime)
{
    for (int id : {66, 76}) {
        for (const std::string& tail : {std::string(".$title"), std::string(".$close()")}) {
            evaluated e;
            evaluate(e, nameOf(id) + tail);
            EXPECT_EQ(e.error, 0) << id << tail;
            ASSERT_NE(e.chain, nullptr) << id << tail;
            EXPECT_FALSE(e.chain->isChainValid(false)) << id << tail;
        }
    }
    // A name that no item has is still refused after them.
    evaluated bad;
    evaluate(bad, nameOf(66) + ".$nosuchname");
    EXPECT_NE(bad.error, 0);
}

// Two plain names are a path when the first names a list or row variable: the second is a column
// of the list that the variable holds when the path runs.
TEST(PathText, AColumnOfAListVariableIsAPath)
{
    const CALCservices saved = CALCserviceTable();
    CALCservices s = saved;
    // tList a list, tRow a row, tText a character variable.
    s.resolver.resolveName = [](const RECREF& c, const strxxx& name, FVALREF& ref, bool, bool) {
        const std::string n(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        const int16_t number = n == "tList" ? 1 : n == "tRow" ? 2 : n == "tText" ? 3 : 0;
        ref.reset(c);
        ref.kind = REFkindTaskVar;
        ref.number = number;
        return number != 0;
    };
    s.resolver.getRefType = [](const FVALREF& ref, int32_t& type, int& subtype, int32_t& length) {
        type = ref.number == 3 ? fftChar : fftList;
        subtype = ref.number == 2 ? 1 : 0;
        length = 0;
        return true;
    };
    CALCsetServices(s);
    struct row {
        const char* text;
        int error;
    } rows[] = {{"tList.lName", 0}, {"tRow.lName", 0}, {"tText.lName", CALCerrNotNotation}, {"Fred.lName", CALCerrNotNotation}};
    for (const row& r : rows) {
        evaluated e;
        evaluate(e, r.text);
        EXPECT_EQ(e.error, r.error) << r.text;
    }
    CALCsetServices(saved);
}

// A file class column begins a path by its own name or with its file's: a file and a column the
// calculations know together are one name step, looked up when the path runs.
TEST(PathText, AFileColumnWithItsFileIsOneNameStep)
{
    const CALCservices saved = CALCserviceTable();
    CALCservices s = saved;
    // Stock.Qty and Qty a column of a file class (kind 1), tList a list.
    s.resolver.resolveName = [](const RECREF& c, const strxxx& name, FVALREF& ref, bool, bool) {
        const std::string n(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        ref.reset(c);
        ref.kind = n == "tList" ? REFkindTaskVar : 1;
        ref.number = n == "Stock.Qty" || n == "Qty" ? 2 : n == "tList" ? 1 : 0;
        return ref.number != 0;
    };
    s.resolver.getRefType = [](const FVALREF& ref, int32_t& type, int& subtype, int32_t& length) {
        type = ref.kind == REFkindTaskVar ? fftList : fftInteger;
        subtype = 0;
        length = 0;
        return true;
    };
    CALCsetServices(s);
    struct row {
        const char* text;
        const char* firstStep;
    } rows[] = {{"Stock.Qty.$name", "Stock.Qty"},
                {"Stock.Qty.$total()", "Stock.Qty"},
                {"Qty.$total()", "Qty"},
                {"Stock.Rate.$name", "Stock"},
                {"tList.Qty.$name", "tList"}};
    for (const row& r : rows) {
        evaluated e;
        evaluate(e, r.text);
        ASSERT_EQ(e.error, 0) << r.text;
        EXPECT_EQ(e.stop, int32_t(std::strlen(r.text))) << r.text;
        notationitem* first = e.chain;
        while (first->parent() && !first->parent()->implicit())
            first = first->parent();
        EXPECT_EQ(heldText(first), r.firstStep) << r.text;
    }
    CALCsetServices(saved);
}

TEST(PathText, NamesSpacesAndQuotes)
{
    struct row {
        std::string text;
        std::string first;  // the first name step's text
    } rows[] = {
        {"a b  .c.d", "a b"},          // trailing spaces dropped, inner ones kept
        {"`x.y [z]`.c.d", "x.y [z]"},  // a quoted name holds the separator and brackets
        {"`\x1f"
         "a`b`\x1f.c.d",
         "a`b"},                   // opened by the 31 form, closed only by it
        {"`$libs`.c.d", "$libs"},  // a quoted "$" name is a plain name
        {"`\x1f\x1f"
         "ab`\x1f.c.d",
         "\x1f"
         "ab"},  // a name that begins with 31
        {"`a-b`.c.d", "a-b"},
    };
    for (const row& r : rows) {
        evaluated e;
        evaluate(e, r.text);
        ASSERT_EQ(e.error, 0) << r.text;
        std::vector<notationitem*> items = chainOf(e.chain);
        ASSERT_EQ(items.size(), 4u) << r.text;
        EXPECT_EQ(items[2]->kind(), NOTkindName) << r.text;
        EXPECT_EQ(heldText(items[2]), r.first) << r.text;
        // The name as the path text shows it reads back as the same name.
        fldvalbuf name;
        name.setCharData(STRtagInternal, r.first.data(), int32_t(r.first.size()), 0);
        NOTquoteName(name);
        evaluated again;
        evaluate(again, textOf(name) + ".c.d");
        ASSERT_EQ(again.error, 0) << textOf(name);
        EXPECT_EQ(heldText(chainOf(again.chain)[2]), r.first) << textOf(name);
    }

    // Two full stops end the text when the terminators hold 31; the stop is at the first.
    evaluated dots;
    evaluate(dots, "$libs..x", "\x1f");
    EXPECT_EQ(dots.error, 0);
    EXPECT_EQ(dots.stop, 5);
    evaluated plain;
    evaluate(plain, "$libs+1", "+");
    EXPECT_EQ(plain.error, 0);
    EXPECT_EQ(plain.stop, 5);
}

// The text of a path reads back as the same path: names that would read as something else are
// quoted although they are plain, and a name step that is empty stays a step.
TEST(PathText, ShownPathsReadBackAsTheSamePath)
{
    struct row {
        std::string text;
        std::string shown;
    } rows[] = {
        {"$libs.`12`.x", "$libs.`12`.x"},  // digits alone would be a member number
        {"`12`.x.y", "`12`.x.y"},
        {"`1 x`.y.z", "`1 x`.y.z"},    // first: a digit starts a number in a calculation
        {"`a b`.c.d", "`a b`.c.d"},    // first: a calculation reads a name up to a space
        {"$libs.a b.c", "$libs.a b.c"},  // later steps are read by the notation alone
        {"`abs`(1).x", "`abs`(1).x"},  // first and followed by a list: a function call
        {"$libs.``.x", "$libs.``.x"},
        {"`\x1f"
         "a`b`\x1f.c.d",
         "`\x1f"
         "a`b`\x1f.c.d"},
        // A name holding the quote followed by 31 (a quoted run, then a 31 outside it): no one
        // quoted run holds it, so it is written in two.
        {"$libs.`\x1f``\x1f\x1f.x", "$libs.`\x1f``\x1f`\x1f\x1f`\x1f.x"},
        {"$libs.`\x1f"
         "a``\x1f`\x1f\x1f"
         "b`\x1f.x",
         "$libs.`\x1f"
         "a``\x1f`\x1f\x1f"
         "b`\x1f.x"},
    };
    for (const row& r : rows) {
        evaluated e;
        evaluate(e, r.text);
        ASSERT_EQ(e.error, 0) << r.text;
        fldvalbuf shown;
        e.chain->fullPath(noContext, shown, true, false, true);
        EXPECT_EQ(textOf(shown), r.shown) << r.text;
        evaluated again;
        evaluate(again, textOf(shown));
        ASSERT_EQ(again.error, 0) << textOf(shown);
        uint8_t first[200], second[200];
        int32_t n1 = 0, n2 = 0;
        ASSERT_TRUE(e.chain->writeChainTokens(noContext, 200, first, n1, false));
        ASSERT_TRUE(again.chain->writeChainTokens(noContext, 200, second, n2, false));
        EXPECT_EQ(std::string(first, first + n1), std::string(second, second + n2)) << r.text;
    }
}

TEST(PathText, ComputedNamesAndParameterLists)
{
    evaluated computed;
    evaluate(computed, "a[1+2]b.c.d");
    ASSERT_EQ(computed.error, 0);
    notationitem* step = chainOf(computed.chain)[2];
    ASSERT_EQ(step->kind(), NOTkindComputedName);
    EXPECT_EQ(heldText(step), "a[1+2]b");

    // A quote right after "[" flags the calculation as quoted: a calculation that begins with a
    // quoted name shows after a space, so that its text reads back as it was written.
    for (const std::string text : {"a[`1+2]b", "a[ `x-y`.b.c]b", "a[`  `x-y`.b.c]b"}) {
        evaluated e;
        evaluate(e, text + ".c.d");
        ASSERT_EQ(e.error, 0) << text;
        EXPECT_EQ(heldText(chainOf(e.chain)[2]), text == "a[`  `x-y`.b.c]b" ? "a[``x-y`.b.c]b" : text);
    }

    // A name followed by two lists: the second applies to the result of the first.
    evaluated twice;
    evaluate(twice, "$libs.$add(1)(2, 3).x");
    ASSERT_EQ(twice.error, 0);
    std::vector<notationitem*> items = chainOf(twice.chain);
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0]->kind(), NOTkindName);
    EXPECT_EQ(items[1]->kind(), NOTkindCall);
    EXPECT_EQ(items[2]->kind(), NOTkindCall);
    EXPECT_EQ(items[3]->id(), 44);
    EXPECT_EQ(heldText(items[1]), "(2,3)");

    // A count outside the name's limits: error 101 with the composed text saying which.
    struct row {
        std::string text;
        int text1;
    } counts[] = {
        {"$libs.$findname()", 828},     // exactly one
        {"$libs.$member(1,2,3)", 829},  // one or two
        {"$libs.$length(1)", 827},      // none
    };
    for (const row& r : counts) {
        evaluated e;
        evaluate(e, r.text);
        EXPECT_EQ(e.error, NOTerrWrongParamCount) << r.text;
        EXPECT_EQ(ERRcomposedNumber(), r.text1) << r.text;
    }
    std::string composed(reinterpret_cast<const char*>(ERRcomposedText.chars()), size_t(ERRcomposedText.length()));
    EXPECT_EQ(composed.find('$'), std::string::npos) << composed;
}

TEST(PathText, MembersFoundByNameOrNumberReplaceTheChain)
{
    NOTservices s;
    s.newRoot = [] { return static_cast<notationitem*>(new libraryRoot); };
    servicesScope scope(s);
    // Lib1 is found in the libraries group, which the root searches for plain names.
    evaluated lib;
    evaluate(lib, "Lib1.$length");
    ASSERT_EQ(lib.error, 0);
    std::vector<notationitem*> items = chainOf(lib.chain);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1]->kind(), NOTkindValue);
    EXPECT_EQ(items[2]->id(), 68);

    evaluated explicitGroup;
    evaluate(explicitGroup, "$libs.Lib1");
    ASSERT_EQ(explicitGroup.error, 0);
    EXPECT_EQ(explicitGroup.chain->kind(), NOTkindValue);

    // A name the group does not know waits for run time.
    evaluated unknown;
    evaluate(unknown, "$libs.Lib2");
    ASSERT_EQ(unknown.error, 0);
    EXPECT_EQ(unknown.chain->kind(), NOTkindName);
}

TEST(PathText, BelowAStartItem)
{
    notationitem* start = plainChain({60, 68});
    evaluated ok;
    evaluate(ok, "$length", nullptr, false, start);
    ASSERT_EQ(ok.error, 0);
    EXPECT_EQ(ok.chain->parent(), start);
    ok.chain->setParent(nullptr, false);

    // An error deletes what the evaluation made, never the start item.
    evaluated bad;
    evaluate(bad, "x.$nosuch", nullptr, false, start);
    EXPECT_EQ(bad.error, NOTerrNotChild);
    EXPECT_TRUE(NOTisItem(start));
    delete start;
}

TEST(PathText, OtherCharacterSetsReportPositionsInTheCallersText)
{
    std::string text = "xx$libs.$nosuch";
    int32_t stop = int32_t(text.size()), errorStart = 0, errorEnd = 0;
    notationitem* chain = nullptr;
    int error = NOTevaluateText(nullptr, chain, noContext, STRtagOs, reinterpret_cast<const uint8_t*>(text.data()), 2,
                                stop, nullptr, errorStart, errorEnd, false);
    EXPECT_EQ(error, NOTerrNotChild);
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(errorStart, 8);
    EXPECT_EQ(errorEnd, 15);
}

TEST(PathText, CalculationsStoreAPathAsItsTokenGroup)
{
    std::string text = "$root.$libs";
    handle h;
    tokbuf out{&h, 0};
    int32_t end = int32_t(text.size()), errorStart = 0, errorEnd = 0;
    ASSERT_EQ(TOKtokenize(noContext, reinterpret_cast<const uint8_t*>(text.data()), 0, end, nullptr, errorStart,
                          errorEnd, out),
              0);
    ASSERT_GE(out.length(), 7);
    const uint8_t* t = out.data();
    int32_t at = -1;
    for (int32_t i = 0; i + 2 < out.length(); ++i)
        if (t[i] == NOTgroupHead && t[i + 1] == 0) {
            at = i;
            break;
        }
    ASSERT_GE(at, 0);
    EXPECT_EQ(t[at + 2], 2);  // the top item and $libs
}

TEST(PathText, AnyTextIsEvaluatedSafely)
{
    // Random texts over the characters that mean something to the scanner: a chain or an error,
    // never a crash or a leak.
    const char alphabet[] = "$$$..[[]](()),`` \x1f"
                            "0123abcXYZ+-libs";
    uint32_t seed = 777;
    auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return seed >> 16;
    };
    int paths = 0;
    for (int round = 0; round < 4000; ++round) {
        std::string text = round % 2 ? "$libs." : "";
        int length = int(next() % 24);
        for (int i = 0; i < length; ++i)
            text.push_back(alphabet[next() % (sizeof alphabet - 1)]);
        evaluated e;
        evaluate(e, text, round % 3 == 0 ? "+\x1f" : nullptr, round % 5 == 0);
        EXPECT_LE(e.stop, int32_t(text.size())) << text;
        if (e.error) {
            EXPECT_EQ(e.chain, nullptr) << text;
            continue;
        }
        ++paths;
        ASSERT_NE(e.chain, nullptr) << text;
        fldvalbuf shown;
        e.chain->fullPath(noContext, shown, true, true, true);
    }
    EXPECT_GT(paths, 100);

    // Brackets nested far deeper than any path needs are refused, not followed down.
    std::string deep = "$libs." + std::string(5000, '[') + "1" + std::string(5000, ']');
    evaluated nested;
    evaluate(nested, deep);
    EXPECT_NE(nested.error, 0);
    EXPECT_EQ(nested.chain, nullptr);
}
