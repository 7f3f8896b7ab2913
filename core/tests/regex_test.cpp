#include "core/regex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

struct FreeRegexp {
    void operator()(regexp* r) const { std::free(r); }
};
using Compiled = std::unique_ptr<regexp, FreeRegexp>;

Compiled compile(const char* pattern) { return Compiled(regcomp(pattern)); }

// "start-end" of entry n, or "-" when the entry is unset.
std::string span(const regexp* r, const char* text, int n)
{
    if (!r->start[n] || !r->end[n])
        return "-";
    return std::to_string(r->start[n] - text) + "-" + std::to_string(r->end[n] - text);
}

TEST(Regex, RefusesMalformedPatterns)
{
    const char* bad[] = {
        "(a*)*",
        "(a*)+",
        "a**",
        "a*?",
        "a?*b",
        "a+*",
        "*a",
        "a|*b",
        "(+a)",
        "^*",
        "$+",
        "()*",
        "(a|)*",
        "[z-a]",
        "[abc",
        "[]",
        "a\\",
        "(ab",
        "a)",
        "(a))",
        "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)",  // ten groups
    };
    for (const char* p : bad)
        EXPECT_EQ(compile(p), nullptr) << p;
    EXPECT_EQ(regcomp(nullptr), nullptr);
}

TEST(Regex, AcceptsEdgeSyntax)
{
    const char* good[] = {
        "a*",  "",     "(a|)", "^?a", "a|", "[]a]", "[-a]", "[a-]", "[^-]", "[a-a]", "(a)(b)(c)(d)(e)(f)(g)(h)(i)",
        "\\*", "a{2}", "]"};
    for (const char* p : good)
        EXPECT_NE(compile(p), nullptr) << p;
}

TEST(Regex, RefusesProgramsOfMaximumSize)
{
    // Each "[a]" compiles to a set node of 35 bytes.
    std::string small, big;
    for (int i = 0; i < 900; ++i)
        small += "[a]";
    for (int i = 0; i < 1000; ++i)
        big += "[a]";
    EXPECT_NE(compile(small.c_str()), nullptr);
    EXPECT_EQ(compile(big.c_str()), nullptr);
}

struct MatchCase {
    const char* pattern;
    const char* text;
    const char* spans;  // entry 0, 1, 2 ... joined by " "; null for no match
};

TEST(Regex, MatchesAndGroups)
{
    const MatchCase cases[] = {
        {"b+", "abbbc", "1-4"},
        {"^abc", "xabc", nullptr},
        {"abc$", "xabc", "1-4"},
        {"^abc", "abcabc", "0-3"},
        {"(a|ab)(c|bcd)", "abcd", "0-4 0-1 1-4"},  // first alternative that completes wins
        {"(a|b)*", "ab", "0-2 1-2"},               // group holds its last repetition
        {"((a)|b)*", "ab", "0-2 1-2 0-1"},         // inner group keeps its last match on the path
        {"(ab)+c", "xababcab", "1-6 3-5"},
        {"a*", "bbb", "0-0"},  // empty match at the first position
        {"$", "abc", "3-3"},   // the terminating position is tried too
        {"x*$", "abxx", "2-4"},
        {"a.c", "abc a\nc", "0-3"},
        {"a.c", "ab", nullptr},  // "." never takes the end of the text
        {"[^a]", "aaa", nullptr},
        {"[^a]+", "aab c", "2-5"},
        {"[]x]+", "a]x]b", "1-4"},
        {"[a-c-e]+", "zdcbez", "1-5"},  // a range starts at the character before "-"
        {"[+-]", "a-b", "1-2"},
        {"\\(\\*\\)", "f(*)", "1-4"},
        {"a?b", "ccab", "2-4"},
        {"(a?)b", "b", "0-1 0-0"},
        {"(x)?y", "y", "0-1 -"},   // a group off the match path stays unset
        {"a+ab", "aaaab", "0-5"},  // a run gives characters back
        {"[ab]*b", "aabab", "0-5"},
        {".*a", "bababx", "0-4"},
        {"(a|b)*abb", "ababb", "0-5 1-2"},
        {"a|b|c", "xxc", "2-3"},
        {"(a|)b", "b", "0-1 0-0"},
        {"ab|cd", "xcdab", "1-3"},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)", "abcdefghi", "0-9 0-1 1-2 2-3 3-4 4-5 5-6 6-7 7-8 8-9"},
        // States met again on another way are not tried twice; the answer and
        // the groups stay those of the first way that completes.
        {"(a|a)*b", "aacab", "3-5 3-4"},
        {"(a|ab)*c", "ababac", "0-6 4-5"},
        {"((a)|(ab))*bc", "aababc", "0-6 3-4 3-4 1-3"},
        {"x*(xy|x)*z", "xxxyxz", "0-6 4-5"},
        {"a*c", "aaxaac", "3-6"},  // a run met again one character on
        {"(a*)c", "aaxaac", "3-6 3-5"},
        {"x[^y]*z", "xxxaxz", "0-6"},
    };
    for (const MatchCase& c : cases) {
        Compiled r = compile(c.pattern);
        ASSERT_NE(r, nullptr) << c.pattern;
        bool hit = regexec(r.get(), c.text);
        ASSERT_EQ(hit, c.spans != nullptr) << c.pattern << " on " << c.text;
        if (!hit)
            continue;
        std::string got;
        int entries = 1 + static_cast<int>(std::count(c.spans, c.spans + std::strlen(c.spans), ' '));
        for (int i = 0; i < entries; ++i)
            got += (i ? " " : "") + span(r.get(), c.text, i);
        EXPECT_EQ(got, c.spans) << c.pattern << " on " << c.text;
    }
}

TEST(Regex, MatchesHighBytes)
{
    Compiled r = compile("\xC4[\xE0-\xEF]+");
    ASSERT_NE(r, nullptr);
    const char* text = "x\xC4\xE4\xE9y";
    ASSERT_TRUE(regexec(r.get(), text));
    EXPECT_EQ(span(r.get(), text, 0), "1-4");
}

TEST(Regex, SearchShortcuts)
{
    Compiled lit = compile("abc");
    EXPECT_EQ(lit->startChar, 'a');
    Compiled anchored = compile("^x");
    EXPECT_TRUE(anchored->anchored);
    Compiled must = compile("a*bcd(e)*ef");
    ASSERT_NE(must->mustHave, nullptr);
    EXPECT_EQ(std::string(must->mustHave, must->mustLen), "bcd");
    EXPECT_FALSE(regexec(must.get(), "aaabcxef"));
    EXPECT_TRUE(regexec(must.get(), "aaabcdef"));
    Compiled two = compile("abc|x*");  // shortcuts hold only for a single alternative
    EXPECT_EQ(two->startChar, 0);
    EXPECT_EQ(two->mustHave, nullptr);
    EXPECT_TRUE(regexec(two.get(), "zzz"));
}

TEST(Regex, RefusesNullArgumentsAndForeignBlocks)
{
    Compiled r = compile("a");
    EXPECT_FALSE(regexec(r.get(), nullptr));
    EXPECT_FALSE(regexec(nullptr, "a"));
    // Same size, no magic byte in front of the program.
    auto* junk = static_cast<regexp*>(std::calloc(1, sizeof(regexp) + 8));
    EXPECT_FALSE(regexec(junk, "a"));
    std::free(junk);
}

TEST(Regex, LongTextsDoNotExhaustTheStack)
{
    std::string text(1 << 18, 'a');  // far deeper than any machine stack
    text += 'b';
    Compiled r = compile("(a|c)*b");
    ASSERT_TRUE(regexec(r.get(), text.c_str()));
    EXPECT_EQ(r->end[0] - r->start[0], static_cast<long>(text.size()));
    EXPECT_EQ(r->start[1] - text.c_str(), static_cast<long>(text.size() - 2));
}

// Patterns that would backtrack for hours. Where remembering visited states
// keeps the work linear, the answer is the exact one.
TEST(Regex, HostilePatternsAnswerInBoundedWork)
{
    const std::string as(5000, 'a');
    const std::string xs(20000, 'x');
    const struct {
        const char* pattern;
        std::string text;
        long start, end;  // -1, -1: no match
    } cases[] = {
        {"(a|a)*(b|c)", std::string(24, 'a'), -1, -1},
        {"(a|a)*(b|c)", as, -1, -1},
        {"(a|a)*b", as + "cb", 5001, 5002},
        {"((a|a)|(aa|a))*b", as + "cb", 5001, 5002},
        {"x.*y", xs, -1, -1},
        {"a*c", as + as + "xc", 10001, 10002},
        {"[^y]*[yz]", xs + "z", 0, 20001},
        {"(.*a)*[bc]", as, -1, -1},  // too much work even so: the search gives up
        {"(x+x+)+y", xs, -1, -1},
    };
    for (const auto& c : cases) {
        Compiled r = compile(c.pattern);
        ASSERT_NE(r, nullptr) << c.pattern;
        const char* text = c.text.c_str();
        bool hit = regexec(r.get(), text);
        EXPECT_EQ(hit, c.start >= 0) << c.pattern;
        if (hit && c.start >= 0) {
            EXPECT_EQ(r->start[0] - text, c.start) << c.pattern;
            EXPECT_EQ(r->end[0] - text, c.end) << c.pattern;
        }
    }
}

}  // namespace
