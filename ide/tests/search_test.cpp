// Find and replace over stand-in classes: matching, the walk, single steps, refusals, the
// results list and the search position.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <set>

#include "ide/search/findpos.h"
#include "ide/search/findresults.h"
#include "ide/search/findwindow.h"
#include "ide/search/searchengine.h"
#include "ide/tests/dfmaintfixture.h"
#include "notation/item.h"

namespace {

// Only the addresses of these two integers are used, as library handles that are distinct and
// non-null; their values are never read.
int libA = 0, libB = 0;
void* const LA = &libA;
void* const LB = &libB;

// Keeps the classes in memory, keyed by library handle and class number. Loading and storing both
// copy the whole image, so edits the search makes to a loaded class show up here only after a
// successful store.
class StandInStore : public FARclassStore {
public:
    std::map<std::pair<void*, uint32_t>, FARclassImage> classes;
    std::set<uint32_t> locked;
    // Any nonzero value makes each store fail with that code and leaves the map as it was.
    int storeError = 0;
    int stores = 0;

    int load(void* lib, uint32_t n, FARclassImage& out) override {
        auto it = classes.find({lib, n});
        if (it == classes.end())
            return 15901;
        out = it->second;
        return 0;
    }
    int store(void* lib, uint32_t n, const FARclassImage& img) override {
        // Counted ahead of the error check, so failed attempts count too; the failed write test
        // relies on this when it expects one store.
        ++stores;
        if (storeError != 0)
            return storeError;
        classes[{lib, n}] = img;
        return 0;
    }
    // The library is ignored: locking number 3 locks class 3 in both libraries.
    bool isLocked(void*, uint32_t n) override { return locked.count(n) != 0; }
    // Lines holding "!!" do not parse; runs of blanks print as one.
    bool parseLine(const FARclassImage&, const FINDPOS&, const std::string& text, std::string& printed) override {
        if (text.find("!!") != std::string::npos)
            return false;
        printed.clear();
        // A blank is dropped when the last character printed is already a blank, so "total  as"
        // prints as "total as". A line with a double blank therefore never prints back to its own
        // text, which the refusal test uses.
        for (char c : text)
            if (!(c == ' ' && !printed.empty() && printed.back() == ' '))
                printed += c;
        return true;
    }
    bool acceptsText(const FARclassImage&, int, int, int, const std::string& text) override {
        return text.find('~') == std::string::npos;
    }
    bool namesIgnoreCase(void*) override { return true; }
    std::string libraryName(void* lib) override { return lib == LA ? "LIBA" : "LIBB"; }
};

// Builds a class whose variable "total" has the description "running total". A search for "total"
// thus finds two hits in every such class before any method line is counted, and the expected
// counts below include them. The second variable, "count", is there for a rename to clash with.
FARclassImage methodClass(std::vector<std::string> lines) {
    FARclassImage img;
    img.kind = 2;
    img.name = "wMain";
    img.properties = {{1, "Main window", true, true}, {861, "wMain", true, true}};
    FARvariableGroup cv{121, {{"total", 0, "", "0", "running total"}, {"count", 0, "", "", ""}}};
    img.variableGroups = {cv};
    FARmethod m{"$construct", "", {}, std::move(lines)};
    img.methodGroups = {{"", false, {m}}};
    return img;
}

// Builds a search scope in the order given, with every library and class selected; a test that
// needs an unselected row clears the flag afterwards.
FINDscope scopeOf(std::initializer_list<std::pair<void*, std::vector<uint32_t>>> libs) {
    FINDscope scope;
    for (auto& [lib, numbers] : libs) {
        FINDscopeLibrary l{lib == LA ? "LIBA" : "LIBB", {}, lib, true};
        for (uint32_t n : numbers)
            l.classes.push_back({"c" + std::to_string(n), n, true});
        scope.push_back(l);
    }
    return scope;
}

class SearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { DXMtestEnvironment(); }
    void SetUp() override {
        FARfreeResults();
        // The openers and the results list are shared by the whole program and outlive a test, so
        // both are reset in TearDown as well as set up here.
        FINDgetOpeners().libraryIsOpen = [](void* lib) { return lib == LA || lib == LB; };
    }
    void TearDown() override {
        FARfreeResults();
        FINDgetOpeners() = FINDopeners();
    }

    // Indexing the map creates an empty class when the key is missing, so this serves to add
    // classes as well as to read them; a mistyped number gives an empty image, not an error.
    FARclassImage& cls(void* lib, uint32_t n) { return store.classes[{lib, n}]; }
    // Valid only once a results list exists: FARresults() is null after FARfreeResults() until
    // something makes a new list.
    std::vector<FARresultRow>& rows() { return FARresults()->rows; }
    // Needs a class with at least one method group holding a method, as methodClass builds; the
    // indexing is unchecked.
    std::vector<std::string>& lines(void* lib, uint32_t n) { return cls(lib, n).methodGroups[0].methods[0].lines; }
    int hitRows() {
        int n = 0;
        for (auto& r : rows())
            n += r.hasPosition;
        return n;
    }

    StandInStore store;
    FARsettings s;
};

TEST_F(SearchTest, PlainAndWholeWordMatching) {
    // The expected position counts from 1, and 0 means no match. In "cnt2 cnt" the first "cnt" is
    // followed by a digit and so is no whole word, which leaves the one at 6. Quotes, a dot, a
    // comma and the byte 5 all end a word. The literal with that byte is split in two because "c"
    // is a hex digit and would otherwise become part of the escape.
    struct Case {
        const char* find;
        const char* value;
        bool ignoreCase, wholeWord;
        int at;
    } cases[] = {
        {"abc", "xxabc", false, false, 3},
        {"ABC", "xxabc", false, false, 0},
        {"ABC", "xxabc", true, false, 3},
        {"abc", "ab", false, false, 0},
        {"", "abc", false, false, 0},
        {"cnt", "cnt2 cnt", false, true, 6},
        {"cnt", "\"cnt\"", false, true, 2},
        {"cnt", "'cnt'", false, true, 2},
        {"cnt", "\x05" "cnt\x05", false, true, 2},
        {"cnt", "cntx", false, true, 0},
        {"cnt", "a.cnt,", false, true, 3},
    };
    for (const Case& c : cases) {
        FARsettings t;
        t.findText = c.find;
        t.ignoreCase = c.ignoreCase;
        t.wholeWord = c.wholeWord;
        FINDPOS none;
        // The scope is empty, so no class is walked; the call lets the search prepare the
        // settings, as the patternText check in the next test shows, before a value is matched
        // directly.
        FARsearch(t, store, {}, FARtypeFind, none, false, false, "");
        int len = 0;
        EXPECT_EQ(FARfindInValue(t, c.value, 0, len), c.at) << c.find << " in " << c.value;
    }
}

TEST_F(SearchTest, RegularExpressionIgnoresCaseOnBothSides) {
    s.findText = "to(t|k)al";
    s.regularExpression = true;
    s.ignoreCase = true;
    FINDPOS pos;
    ASSERT_TRUE(FARsearch(s, store, {}, FARtypeFind, pos, false, false, ""));
    int len = 0;
    // "Calculate" takes positions 1 to 9 and the blank 10, so the match starts at 11.
    EXPECT_EQ(FARfindInValue(s, "Calculate ToTaL now", 0, len), 11);
    EXPECT_EQ(len, 5);
    // The pattern itself is upper-cased when case is ignored, alternatives included, so that it
    // can meet a value in any case.
    EXPECT_EQ(s.patternText, "TO(T|K)AL");
}

TEST_F(SearchTest, BadPatternFailsWithoutSearching) {
    cls(LA, 1) = methodClass({"Calculate total as 1"});
    s.findText = "(unclosed";
    s.regularExpression = true;
    std::vector<int> shown;
    // The handler collects message ids, so the test can check that exactly one message was given.
    s.message = [&](int id) { shown.push_back(id); };
    FINDPOS pos;
    EXPECT_FALSE(FARsearch(s, store, scopeOf({{LA, {1}}}), FARtypeFindAll, pos, true, false, "x"));
    EXPECT_NE(s.state & FARstateFailed, 0u);
    EXPECT_EQ(shown, std::vector<int>{FARtextBadPattern});
    // The pattern is rejected before any output: SetUp freed the list, and the failed search did
    // not create one even though it was a find all.
    EXPECT_EQ(FARresults(), nullptr);
}

TEST_F(SearchTest, ReplaceIsLiteralAndEndsWhenTheNewTextHoldsTheOld) {
    s.findText = "a";
    s.replaceText = "aa";
    std::string v = "banana";
    // Matching must resume after the inserted text. Each of the three letters becomes "aa" once,
    // giving "baanaanaa"; looking again at the new text would find another "a" forever.
    FARreplaceInValue(s, v);
    EXPECT_EQ(v, "baanaanaa");
    s.findText = "(n)a";
    s.replaceText = "\\1x";
    s.regularExpression = true;
    FINDPOS pos;
    FARsearch(s, store, {}, FARtypeFind, pos, false, false, "");
    v = "banana";
    FARreplaceInValue(s, v);
    // "(n)a" matches "na" twice, and the replacement goes in character by character: "\1" is not
    // expanded to the captured group.
    EXPECT_EQ(v, "ba\\1x\\1x");
    // An empty match replaces nothing and still ends.
    s.findText = "q*";
    FARsearch(s, store, {}, FARtypeFind, pos, false, false, "");
    v = "abc";
    FARreplaceInValue(s, v);
    EXPECT_EQ(v, "abc");
}

TEST_F(SearchTest, FindAllWritesHeaderHitsAndCount) {
    cls(LA, 1) = methodClass({"Calculate total as 1", "OK message {total}", "Quit method"});
    cls(LB, 7) = methodClass({"Do total"});
    s.findText = "total";
    FINDPOS pos;
    ASSERT_TRUE(FARsearch(s, store, scopeOf({{LA, {1}}, {LB, {7}}}), FARtypeFindAll, pos, true, false, "all"));
    // Header: dashes, title, dashes, with no blank line first.
    ASSERT_GE(rows().size(), 3u);
    // Every row's text ends in a blank, which is why the comparisons in these tests add one.
    EXPECT_EQ(rows()[0].text, std::string(200, '-') + " ");
    EXPECT_EQ(rows()[1].text, FARtext(FARtextHeaderFind, {"total", "all"}) + " ");
    // LIBA: the variable's name and description and two lines; LIBB: name, description, a line.
    EXPECT_EQ(hitRows(), 2 + 2 + 2 + 1);
    EXPECT_EQ(s.hitCount, 7);
    EXPECT_EQ(rows().back().text, FARlineEscapes(FARiconCount) + FARtext(FARtextHitCount, {"7"}) + " ");
    // Hit lines start 24 pixels in and carry no icon without a replacement.
    EXPECT_EQ(rows()[3].text.rfind(FARlineEscapes(0), 0), 0u);
    // The width is written as eight hex digits, and 18 in hex is 24. The literal is split after
    // the second escape because the digits that follow would otherwise be read as part of it.
    EXPECT_EQ(FARlineEscapes(0), "\x1b\x03" "00000018#");
    // A find all that reaches the end of the scope leaves no position to go on from.
    EXPECT_TRUE(pos.isEmpty());
    // A second header is led by a blank line; order numbers keep growing.
    const int64_t lastOrder = rows().back().order;
    FINDPOS again;
    FARsearch(s, store, scopeOf({{LB, {7}}}), FARtypeFindAll, again, true, false, "b");
    // Order numbers rise by one for each row, so the difference gives the index just past the
    // first search's rows. If they ran from 1 to 11, the last old row would be at index 10 and the
    // first new one at 11.
    EXPECT_EQ(rows()[size_t(lastOrder - rows()[0].order + 1)].text, " ");
    EXPECT_GT(rows().back().order, lastOrder);
}

TEST_F(SearchTest, FindTwiceGivesTheNextHitAndReplaceTakesTheHitJustFound) {
    // No name, description or property of the fixture holds an "x", so the only hits are the three
    // method lines, in order.
    cls(LA, 1) = methodClass({"Calculate x as 1", "Do x", "OK message x"});
    s.findText = "x";
    s.replaceText = "yy";
    s.wholeWord = true;
    FINDscope scope = scopeOf({{LA, {1}}});
    // The same position is passed to every call below and carries the walk from one step to the
    // next; a fresh one would lose the place.
    FINDPOS pos;
    std::vector<int32_t> opened;
    s.openHit = [&](const FINDPOS& p) { opened.push_back(p.line); };
    FARsearch(s, store, scope, FARtypeFind, pos, true, false, "");
    FARsearch(s, store, scope, FARtypeFind, pos, false, false, "");
    EXPECT_EQ(opened, (std::vector<int32_t>{1, 2}));
    FARsearch(s, store, scope, FARtypeReplace, pos, false, false, "");
    EXPECT_EQ(lines(LA, 1), (std::vector<std::string>{"Calculate x as 1", "Do yy", "OK message x"}));
    // The position stays on the line just changed, and the replaced mark is what tells it apart
    // from a hit still waiting to be replaced.
    EXPECT_EQ(pos.line, 2);
    EXPECT_EQ(pos.replaced, 1);
    // The next replace moves on to line 3 rather than examining line 2 again.
    FARsearch(s, store, scope, FARtypeReplace, pos, false, false, "");
    EXPECT_EQ(lines(LA, 1), (std::vector<std::string>{"Calculate x as 1", "Do yy", "OK message yy"}));
    EXPECT_EQ(rows().back().text.rfind(FARlineEscapes(FARiconReplaced), 0), 0u);
}

TEST_F(SearchTest, RefusedReplacementsAreCountedAndLeaveTheTextAlone) {
    FARclassImage img = methodClass({"Calculate total as 1", "Calculate total  as 2", "Do total"});
    img.variableGroups[0].variables.push_back({"sum", 0, "", "", ""});
    img.methodGroups[0].methods[0].variables = {{"totalp", 0, "", "", "", true}};
    cls(LA, 1) = img;
    s.findText = "total";
    // "#x" is refused as a variable name, yet the parser above takes it in a method line, so one
    // run shows both refusals and successes.
    s.replaceText = "#x";
    FINDPOS pos;
    FARsearch(s, store, scopeOf({{LA, {1}}}), FARtypeReplaceAll, pos, true, false, "");
    const FARclassImage& after = cls(LA, 1);
    EXPECT_EQ(after.variableGroups[0].variables[0].name, "total");  // "#x" refused
    EXPECT_EQ(after.methodGroups[0].methods[0].variables[0].name, "totalp");  // "#xp" refused
    // Line 2 prints differently once replaced, so it stays; the others change.
    EXPECT_EQ(after.methodGroups[0].methods[0].lines,
              (std::vector<std::string>{"Calculate #x as 1", "Calculate total  as 2", "Do #x"}));
    EXPECT_EQ(s.errorCount, 3);
    int errorLines = 0;
    for (auto& r : rows())
        errorLines += r.text.rfind(FARlineEscapes(FARiconError), 0) == 0;
    EXPECT_EQ(errorLines, 3);
}

TEST_F(SearchTest, VariableRenamesThatClashOrAreEmptyAreRefused) {
    // An empty name, a clash with "count" (the store says names ignore case, so "COUNT" is the
    // same name) and a name with a character that is not allowed.
    for (const char* replacement : {"", "COUNT", "#t"}) {
        // The description is changed in each round even though the name is refused, so the class,
        // the results and the settings must start afresh or the next count would be off.
        cls(LA, 1) = methodClass({});
        FARfreeResults();
        FARsettings t;
        t.findText = "total";
        t.replaceText = replacement;
        FINDPOS pos;
        FARsearch(t, store, scopeOf({{LA, {1}}}), FARtypeReplaceAll, pos, true, false, "");
        EXPECT_EQ(cls(LA, 1).variableGroups[0].variables[0].name, "total") << replacement;
        EXPECT_EQ(t.errorCount, 1) << replacement;
    }
}

TEST_F(SearchTest, LockedClassesAndFixedPropertiesAreNotReplaced) {
    FARclassImage file;
    file.kind = 1;
    file.properties = {{861, "code list", true, true}};
    FARrow col;
    col.parts[0] = "code";
    col.parts[2] = "the code";
    file.rows = {col};
    cls(LA, 3) = file;
    store.locked.insert(3);
    s.findText = "code";
    s.replaceText = "key";
    FINDPOS pos;
    FARsearch(s, store, scopeOf({{LA, {3}}}), FARtypeReplaceAll, pos, true, false, "");
    EXPECT_EQ(store.stores, 0);
    // One refusal for the property and one for each of the two row parts that hold "code".
    EXPECT_EQ(s.errorCount, 3);
    std::vector<std::string> errors;
    for (auto& r : rows())
        if (r.text.rfind(FARlineEscapes(FARiconError), 0) == 0)
            errors.push_back(FARstripEscapes(r.text));
    const std::string prefix = FARtext(FARtextErrorLine) + " ";
    // The property is reported as not replaceable even though its class is locked too, so that
    // reason comes ahead of the lock; the two row parts then give the lock as theirs.
    EXPECT_EQ(errors, (std::vector<std::string>{prefix + FARtext(FARerrProperty) + " ",
                                                 prefix + FARtext(FARerrLocked) + " ",
                                                 prefix + FARtext(FARerrLocked) + " "}));
}

TEST_F(SearchTest, AFailedWriteLeavesTheClassAsItWas) {
    cls(LA, 1) = methodClass({"Calculate total as 1", "Do total"});
    // A full copy taken before the search, so it cannot change along with the stored class.
    const FARclassImage before = cls(LA, 1);
    store.storeError = 1593;
    s.findText = "total";
    s.replaceText = "sum";
    FINDPOS pos;
    FARsearch(s, store, scopeOf({{LA, {1}}}), FARtypeReplaceAll, pos, true, false, "");
    // Four hits (name, description and two lines) are gathered into a single write, so when it
    // fails none of them remains and one error is counted, not four.
    EXPECT_EQ(store.stores, 1);  // one write for the whole class
    EXPECT_EQ(cls(LA, 1).methodGroups[0].methods[0].lines, before.methodGroups[0].methods[0].lines);
    EXPECT_EQ(cls(LA, 1).variableGroups[0].variables[0].name, "total");
    EXPECT_EQ(s.errorCount, 1);
}

TEST_F(SearchTest, InterruptionEndsTheWalkWithALine) {
    std::vector<std::string> many(200, "Do total");
    cls(LA, 1) = methodClass(many);
    s.findText = "nothing";
    // Asks for a stop at the first poll. As nothing matches, the last row can only come from how
    // the walk ended, and it is the interruption text in place of a hit count.
    s.interrupted = [] { return true; };
    FINDPOS pos;
    FARsearch(s, store, scopeOf({{LA, {1}}}), FARtypeFindAll, pos, true, false, "");
    EXPECT_EQ(FARstripEscapes(rows().back().text), FARtext(FARtextInterrupted) + " ");
}

TEST_F(SearchTest, LibraryGoneFromTheScopeFails) {
    cls(LA, 1) = methodClass({"Do x"});
    s.findText = "x";
    FINDPOS pos;
    pos.setClass(LB, 9);
    // With restart off the search has to go on from the given position, which lies in LIBB; the
    // scope holds only LIBA, so there is nowhere to continue.
    s.restart = false;
    std::vector<int> shown;
    s.message = [&](int id) { shown.push_back(id); };
    EXPECT_FALSE(FARsearch(s, store, scopeOf({{LA, {1}}}), FARtypeFind, pos, true, false, ""));
    EXPECT_EQ(shown, std::vector<int>{FARtextNoLibrary});
}

TEST_F(SearchTest, NotationMethodRunsAQuietReplaceAll) {
    cls(LA, 1) = methodClass({"Do total", "Do other"});
    cls(LA, 2) = methodClass({"Do total"});
    std::vector<FINDscopeClass> all{{"wMain", 1, false}, {"wOther", 2, false}};
    // A find text without a replacement is not enough: the call reports no success and changes
    // nothing.
    FARnotationAnswer a = FARnotationFindReplace(store, LA, 1, all, {"total"});
    EXPECT_EQ(a.success, 0);
    EXPECT_EQ(a.hits + a.errors, 0);
    // The third parameter turns on ignoring case, without which "TOTAL" would miss "total". Both
    // classes are marked unselected, yet class 1 is searched because its number is given, and
    // class 2 is left alone.
    a = FARnotationFindReplace(store, LA, 1, all, {"TOTAL", "sum", "1"});
    EXPECT_EQ(a.success, 1);
    EXPECT_EQ(a.hits, 3);  // variable name, description, one line
    EXPECT_EQ(lines(LA, 1)[0], "Do sum");
    EXPECT_EQ(lines(LA, 2)[0], "Do total");
    EXPECT_EQ(rows()[1].text, FARtext(FARtextHeaderReplace, {"TOTAL", "sum", "LIBA.wMain"}) + " ");
    // Without a class of that number every class of the library is searched.
    a = FARnotationFindReplace(store, LA, 0, all, {"total", "sum"});
    EXPECT_EQ(lines(LA, 2)[0], "Do sum");
}

TEST_F(SearchTest, ResultsPrintAndRemoval) {
    cls(LA, 1) = methodClass({"Do total"});
    cls(LB, 2) = methodClass({"Do total"});
    s.findText = "total";
    FINDPOS pos;
    FARsearch(s, store, scopeOf({{LA, {1}}, {LB, {2}}}), FARtypeFindAll, pos, true, false, "");
    for (const auto& row : FARprintableResults()) {
        EXPECT_EQ(row[0].find('\x1b'), std::string::npos);
        EXPECT_NE(row[0].rfind(std::string(18, '-'), 0), 0u);
    }
    // The two rows of dashes around the header title are left out of the printed rows.
    EXPECT_EQ(FARprintableResults().size(), rows().size() - 2);
    FINDPOS hit;
    EXPECT_FALSE(FARpositionOfLine(1, hit));  // a separator
    int first = 0;
    while (!rows()[size_t(first)].hasPosition)
        ++first;
    // Lines count from 1 while the vector counts from 0, hence the added one.
    ASSERT_TRUE(FARpositionOfLine(first + 1, hit));
    EXPECT_EQ(hit.classLibrary, LA);
    // Class number 0 removes the hits of every class in the library. What stays is LIBB's variable
    // name, description and one line, the three counted below.
    FARremoveResults(LA, 0);
    for (auto& r : rows())
        EXPECT_TRUE(!r.hasPosition || r.position.classLibrary == LB);
    EXPECT_EQ(hitRows(), 3);
}

TEST(FindPos, NextClassWalksSelectedRowsAndEndsEmpty) {
    FINDscope scope = scopeOf({{LA, {1, 2, 3}}, {LB, {4}}});
    scope[0].classes[1].selected = false;
    FINDPOS p;
    int row = 1;
    std::vector<uint32_t> seen;
    // The position turning empty is the end of the walk. Class 2 is unselected, so it is skipped
    // here, while the second walk passes true and takes it as well.
    for (p.nextClass(scope, row, false); !p.isEmpty(); p.nextClass(scope, row, false))
        seen.push_back(p.classNumber);
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 3, 4}));
    row = 1;
    seen.clear();
    for (p.nextClass(scope, row, true); !p.isEmpty(); p.nextClass(scope, row, true))
        seen.push_back(p.classNumber);
    EXPECT_EQ(seen, (std::vector<uint32_t>{1, 2, 3, 4}));
    scope[1].selected = false;
    row = 1;
    p.clear();
    // The flag that brings in unselected classes does not bring in an unselected library: LIBB is
    // passed over and nothing follows it.
    p.nextLibrary(scope, row, true);
    EXPECT_TRUE(p.isEmpty());
}

TEST(FindPos, OpenGoesToTheMethodEditorOrNowhere) {
    FINDopeners& o = FINDgetOpeners();
    std::vector<std::array<int32_t, 3>> calls;
    bool open = false;
    // Captures the variable by reference, so changing it later opens the library without
    // installing a new hook.
    o.libraryIsOpen = [&](void*) { return open; };
    o.openMethod = [&](const FINDPOS&, int32_t g, int32_t m, int32_t l) {
        calls.push_back({g, m, l});
        return 0;
    };
    FINDPOS p;
    p.setClass(LA, 1);
    p.inMethod = 1;
    p.phaseFlags = FINDphaseClassProps | FINDphaseSpecific | FINDphaseObjects | FINDphaseVariables;
    p.methodGroup = 0;
    p.method = 2;
    p.line = FINDnone;
    p.open();
    EXPECT_TRUE(calls.empty());  // library closed
    open = true;
    p.open();
    p.line = 7;
    p.open();
    EXPECT_EQ(calls, (std::vector<std::array<int32_t, 3>>{{0, 2, 0}, {0, 2, 7}}));
    FINDPOS empty;
    empty.open();
    EXPECT_EQ(calls.size(), 2u);
    // The hooks refer to local variables of this test, and no fixture resets them, so they must be
    // replaced before those variables go away.
    o = FINDopeners();
}

}  // namespace

namespace {

TEST(FindWindow, HistoriesDropDuplicatesAndTheOldest) {
    FARhistory h;
    for (int i = 1; i <= 11; ++i)
        h.push("t" + std::to_string(i));
    // Ten entries are kept, newest first: the eleventh push drops "t1".
    ASSERT_EQ(h.entries.size(), 10u);
    EXPECT_EQ(h.entries.front(), "t11");
    EXPECT_EQ(h.entries.back(), "t2");
    // Pushing a text already present moves it to the front instead of adding it again, and an
    // empty text is ignored, so the size stays at ten.
    h.push("t5");
    h.push("");
    EXPECT_EQ(h.entries.size(), 10u);
    EXPECT_EQ(h.entries.front(), "t5");
    EXPECT_EQ(std::count(h.entries.begin(), h.entries.end(), "t5"), 1);
}

TEST(FindWindow, OptionsButtonsAndChecks) {
    FARwindowOptions o;
    o.setCurrentMethodOnly(true);
    // The two options exclude each other: setting either one clears the other, in both directions.
    o.setSelectedResultsOnly(true);
    EXPECT_FALSE(o.currentMethodOnly);
    o.setCurrentMethodOnly(true);
    EXPECT_FALSE(o.selectedResultsOnly);
    EXPECT_FALSE(FARbuttonsEnabled(1, 0, false, false));
    EXPECT_TRUE(FARbuttonsEnabled(1, 0, true, false));
    EXPECT_TRUE(FARbuttonsEnabled(2, 0, false, false));
    EXPECT_FALSE(FARbuttonsEnabled(1, 3, false, true));
    EXPECT_EQ(FARcheckFindText(""), FARtextEmptyFind);
    EXPECT_EQ(FARcheckFindText("x"), 0);
    // Thirty open windows is the highest count accepted; 0 means no objection, as it does for the
    // find text.
    EXPECT_EQ(FARcheckOpenWindows(31), FARerrTooManyWindows);
    EXPECT_EQ(FARcheckOpenWindows(30), 0);
}

}  // namespace

namespace {

TEST(FindPos, ACopyOwnsItsOwnCloneOfTheItem) {
    FINDPOS first;
    first.setClass(LA, 1);
    // The position takes ownership of this raw pointer, so the test does not delete it.
    first.item = new notationitem(11, nullptr, 5);
    first.itemKind = 11;
    {
        // This copy is destroyed at the end of the block. If it shared the pointer, the item would
        // be freed there and first would be left with a dangling one.
        FINDPOS second(first);
        ASSERT_NE(second.item, nullptr);
        EXPECT_NE(second.item, first.item);
    }
    // The copy is gone with its clone; the first item is still whole (the sanitizer checks it).
    ASSERT_NE(first.item, nullptr);
    std::unique_ptr<notationitem> again(first.item->clone());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->kind(), 11);
    FINDPOS third;
    // Assignment to an existing position is a separate path from copy construction and must clone
    // as well.
    third = first;
    EXPECT_NE(third.item, first.item);
    // A hit line keeps the item's kind, never the item.
    FARfreeResults();
    FARaddResultPosition(first, "x");
    EXPECT_EQ(FARresults()->rows.back().position.item, nullptr);
    EXPECT_EQ(FARresults()->rows.back().position.itemKind, 11);
    FARfreeResults();
}

// Held to one method of one class, a search reaches only that method's lines (only the chosen
// ones when lines are chosen): not the class's variables, its other methods or other classes.
TEST_F(SearchTest, AScopeOfOneMethodAndItsChosenLinesLeavesTheRestAlone) {
    FARclassImage img = methodClass({"Calculate total as 1", "Calculate total as 2"});
    // The two methods need different numbers, 0 and 1, since the scope below picks its method by
    // number 1.
    img.methodGroups[0].methods[0].number = 0;
    FARmethod second{"$second", "", {}, {"Do total", "Calculate total as 3", "Do total"}, 1};
    img.methodGroups[0].methods.push_back(second);
    cls(LA, 1) = img;
    cls(LA, 2) = methodClass({"Do total"});
    // Chosen lines count from 1, so {2, 3} leaves the first line as it was. They matter only when
    // linesOnly is set, and linesOnly with nothing chosen means no line at all, not all of them.
    const struct {
        bool linesOnly;
        std::vector<int> chosen;
        std::vector<std::string> second;
    } cases[] = {
        {false, {}, {"Do sum", "Calculate sum as 3", "Do sum"}},
        {true, {2, 3}, {"Do total", "Calculate sum as 3", "Do sum"}},
        {true, {}, {"Do total", "Calculate total as 3", "Do total"}},
    };
    for (const auto& c : cases) {
        cls(LA, 1) = img;
        s.findText = "total";
        s.replaceText = "sum";
        // The settings are reused between cases, so the scope is built anew; otherwise lines
        // chosen in one case would still be set in the next.
        s.methodScope = FARmethodScope{};
        s.methodScope.on = true;
        s.methodScope.library = LA;
        s.methodScope.classNumber = 1;
        s.methodScope.item = 0;
        s.methodScope.method = 1;
        s.methodScope.linesOnly = c.linesOnly;
        for (int line : c.chosen)
            s.methodScope.lines.set(size_t(line));
        FINDPOS pos;
        // The scope offers both classes, so it is the method scope alone that keeps class 2 out.
        FARsearch(s, store, scopeOf({{LA, {1, 2}}}), FARtypeReplaceAll, pos, true, false, "");
        const FARclassImage& after = cls(LA, 1);
        EXPECT_EQ(after.methodGroups[0].methods[1].lines, c.second) << c.chosen.size();
        EXPECT_EQ(after.methodGroups[0].methods[0].lines, img.methodGroups[0].methods[0].lines);
        EXPECT_EQ(after.variableGroups[0].variables[0].name, "total");
        EXPECT_EQ(lines(LA, 2), (std::vector<std::string>{"Do total"}));
    }
}

}  // namespace

namespace {

// The results list's menu: the selected lines deleted (numbers out of range ignored), and the
// two sort orders, the order found breaking ties in the other.
TEST(FindResultsMenu, DeletingAndSortingTheRows)
{
    FARfreeResults();
    FARensureResults();
    // This reference is valid only until FARfreeResults() at the end.
    FARresultsList& list = *FARresults();
    const struct {
        const char* text;
        const char* description;
        int64_t order;
    } rows[] = {{"a", "Method line", 3}, {"b", "Class name", 1}, {"c", "Method line", 2}, {"d", "Class name", 4}};
    for (const auto& r : rows)
        list.rows.push_back(FARresultRow{r.text, r.description, "", false, FINDPOS{}, r.order});
    const auto texts = [&] {
        std::string out;
        for (const FARresultRow& r : list.rows)
            out += r.text;
        return out;
    };
    FARsortResults(false);
    EXPECT_EQ(texts(), "bcad");
    // By description, then by order found: "Class name" gives b (1) and d (4), "Method line" gives
    // c (2) and a (3).
    FARsortResults(true);
    EXPECT_EQ(texts(), "bdca");
    // Line numbers count from 1 and refer to the list as it stood before the call: 2 is d and 4 is
    // a. If the rows were renumbered after each removal, 4 would fall outside the list and a would
    // stay.
    FARdeleteResultRows({2, 4, 0, 9});
    EXPECT_EQ(texts(), "bc");
    FARfreeResults();
}

}  // namespace
