// Matching and replacing inside one value: plain and regular-expression finds, the whole-word
// test, literal replacement, and the record of a hit or a refused replacement. See
// searchengine.h.
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "core/regex.h"
#include "ide/search/findresults.h"
#include "ide/search/searchengine.h"

namespace {

constexpr int FARpumpEvery = 10;
constexpr char FARcharFive = 5;

std::string upper(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The separators a whole word may touch: blanks, controls and ASCII punctuation.
bool isSeparator(unsigned char c) {
    if (c >= 0x80)
        return false;
    return !(std::isalnum(c) != 0 || c == '_');
}

bool wordNeighbour(unsigned char c) {
    return isSeparator(c) || c == FARcharFive || c == '"' || c == '\'';
}

// Compiles the pattern when it is missing or was built from another text; false when it does
// not compile.
bool ensurePattern(FARsettings& s) {
    // The upper-case copy is made here too, so a direct call never sees a stale one.
    s.upperFind = upper(s.findText);
    const std::string& text = s.ignoreCase ? s.upperFind : s.findText;
    if (s.pattern != nullptr && s.patternText == text)
        return true;
    std::free(s.pattern);
    s.pattern = regcomp(text.c_str());
    s.patternText = text;
    return s.pattern != nullptr;
}

int findRegex(FARsettings& s, const std::string& value, int start, int& matchLength) {
    if (!ensurePattern(s))
        return 0;
    const std::string text = s.ignoreCase ? upper(value) : value;
    for (int from = start; from <= int(text.size()); ++from) {
        const char* base = text.c_str() + from;
        if (!regexec(s.pattern, base))
            return 0;
        const int at = int(s.pattern->start[0] - text.c_str());
        const int len = int(s.pattern->end[0] - s.pattern->start[0]);
        if (!s.wholeWord || FARisWholeWord(s, text.data(), int(text.size()), at, len)) {
            matchLength = len;
            return at + 1;
        }
        from = at;  // the next try starts one byte further than this match
    }
    return 0;
}

int findPlain(FARsettings& s, const std::string& value, int start, int& matchLength) {
    if (s.ignoreCase)
        s.upperFind = upper(s.findText);
    const std::string& pattern = s.ignoreCase ? s.upperFind : s.findText;
    const std::string text = s.ignoreCase ? upper(value) : value;
    const int n = int(pattern.size());
    if (n == 0 || int(text.size()) < n)
        return 0;
    for (int at = start; at + n <= int(text.size()); ++at) {
        if (text[size_t(at)] != pattern[0] || text.compare(size_t(at), size_t(n), pattern) != 0)
            continue;
        if (!s.wholeWord || FARisWholeWord(s, text.data(), int(text.size()), at, n)) {
            matchLength = n;
            return at + 1;
        }
    }
    return 0;
}

}  // namespace

FARsettings::~FARsettings() { std::free(pattern); }

bool FARisWholeWord(const FARsettings&, const char* data, int length, int start, int matchLength) {
    if (start > 0 && !wordNeighbour(static_cast<unsigned char>(data[start - 1])))
        return false;
    const int after = start + matchLength;
    return after >= length || wordNeighbour(static_cast<unsigned char>(data[after]));
}

int FARfindInValue(FARsettings& s, const std::string& value, int start, int& matchLength) {
    matchLength = 0;
    if (++s.calls % FARpumpEvery == 0 && s.interrupted && s.interrupted()) {
        s.state |= FARstateStop;
        return 0;
    }
    if (start < 0)
        start = 0;
    const int at = s.regularExpression ? findRegex(s, value, start, matchLength) : findPlain(s, value, start, matchLength);
    if (at == 0 && (s.state & FARstateBatch) != 0) {
        // The batch step's place no longer holds the text.
        s.state |= FARstateStop;
        s.state &= ~FARstateSearching;
    }
    return at;
}

void FARreplaceInValue(FARsettings& s, std::string& value) {
    int start = 0;
    const uint32_t batch = s.state & FARstateBatch;
    // A miss after the first match is no reason to stop a batch step.
    s.state &= ~FARstateBatch;
    for (;;) {
        int len = 0;
        const int at = FARfindInValue(s, value, start, len);
        if (at == 0 || (s.state & FARstateStop) != 0)
            break;
        if (len == 0) {
            // An empty match replaces nothing; move on so the loop ends.
            start = at;
            if (start > int(value.size()))
                break;
            continue;
        }
        value.replace(size_t(at - 1), size_t(len), s.replaceText);
        s.classChanged = true;
        start = at - 1 + int(s.replaceText.size());
    }
    s.state |= batch;
}

bool FARmatchValue(FARsettings& s, std::string& value) {
    int len = 0;
    if (FARfindInValue(s, value, 0, len) == 0)
        return false;
    if (s.replaceMode)
        FARreplaceInValue(s, value);
    return true;
}

bool FARrecordHit(FARsettings& s, int& result, FINDPOS& position, const std::string& found,
                  const std::string* lineText) {
    if (result == FARresultGoOn)
        return false;
    if (s.replaceMode && result == FARresultHit)
        position.replaced = 1;
    FARaddResultPosition(position, found);
    ++s.hitCount;
    if (result != FARresultHit) {
        std::string line = FARtext(FARtextErrorLine) + " " + FARtext(result);
        if (lineText != nullptr)
            line += ": " + *lineText;
        FARaddResultText(&line, nullptr, FARiconError);
        ++s.errorCount;
    }
    if (s.singleStep)
        return true;
    result = FARresultGoOn;
    return false;
}
