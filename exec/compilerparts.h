// The method text compiler's parts shared by its files: the words of the command names and
// templates (cmdtemplates.cpp), the matcher that fits a line to a command's template
// (linematcher.cpp) and the compiler itself (compiler.cpp). Not an interface for other folders.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "calc/valueref.h"

struct strxxx;

namespace comp {

inline constexpr int maxCommand = 2000;
// The element parses one line may try: a bound on the backtracking over hostile lines.
inline constexpr int parseBudget = 20000;
inline constexpr int textWith = 24017;
inline constexpr int textLoopPhrase = 2768;
// What a failed line's detail says of the word at fault ("$" stands for the word).
inline constexpr int textUnknownName = 24063;
inline constexpr int textCalculation = 24064;  // the word, then the tokenizer's message
inline constexpr int textNoOption = 24065;
inline constexpr int textNoValue = 24066;
inline constexpr int textNotExpected = 24067;
inline constexpr int textNoCommand = 24068;
inline constexpr int textNotName = 24071;
inline constexpr int textNoFileClass = 24069;
inline constexpr int textNoMethod = 24070;  // the class's name, then the method's
inline constexpr int textNoMethodOrClass = 24072;  // the name, then the class's
inline constexpr int textNoEvent = 24073;

// ---- texts and words

std::string loadText(int n);
// The text's head: the part before "~" (a command's name before its description).
std::string head(int n);
std::string upper(std::string s);
std::string trim(const std::string& s);
std::vector<std::string> wordsOf(const std::string& s);
size_t wordEnd(const std::string& s, size_t p);
size_t skipSpaces(const std::string& s, size_t p);
inline bool isOneOf(int c, std::initializer_list<int> list)
{
    return std::find(list.begin(), list.end(), c) != list.end();
}
std::string textOf(const strxxx& s);

// ---- command descriptors and name tables

// What the template and the element parsers need of a command: its layout row, with the
// declaration commands, whose lines carry the variable they declare as reference A.
struct descriptor {
    int command = 0;
    int nameText = 0;
    int refs = 0;
    bool namedValues = false;
    int optionTexts[14] = {};  // options 1-4, 1-2, 5-8, then number A's values 23 to 26
    bool hasCalc = false;
    int calcKind = 1;
    bool reverse = false, lead1 = false, lead2 = false, frame1 = false, frame2 = false, paramFrame = false;
    bool appendCalc = false;
    int refKind = 0;
    int32_t low = 0, high = 0;
    int32_t declares = 0;  // the variable kind a declaration line makes
};

descriptor describe(int command);
bool hasOptions(const descriptor& d);
// The template text of a command: its name and, unless nameOnly, the elements of its line.
void buildFrom(const descriptor& d, const std::string& name, bool nameOnly, std::string& out);

struct nameEntry {
    std::string name;                // the name text up to "~"
    std::vector<std::string> words;  // its words up to the first that begins with "$", upper case
    unsigned char letter = 0;        // the first character, upper case
};

struct nameTables {
    std::array<nameEntry, maxCommand> entries;
    std::vector<int> order;  // the candidates in the order they are tried
};

std::unique_ptr<nameTables>& tablesHolder();
std::vector<std::string> nameWordList(const std::string& name);
const nameTables& tables();

// ---- the template matcher

// What one element's parse gives the line.
struct effect {
    int score = 0;
    size_t start = 0, end = 0;  // the element's span in the line
    bool hasCalc = false;
    int calcKind = 0;
    std::string calc;
    int refSlot = 0;  // 1 reference A, 2 B
    bool hasRef = false;
    FVALREF ref;
    bool hasNumber = false;
    int32_t number = 0;
    bool hasNumberTokens = false;
    int numberKind = 0;
    std::string numberTokens;
    uint32_t options = 0;
    int32_t choice = 0;  // number A's value from the fourth option group
    bool hasComment = false;
    std::string comment;
    std::string declare;  // a variable the line declares, made when the line is taken
    int32_t assignedKind = 0;
    int16_t assignedNumber = 0;
};

struct element {
    char code = 'S';
    std::string word;    // the literal word (upper case) of S
    std::string prefix;  // the frame around F or G
    std::string suffix;
};

// Why an element did not parse: a detail text (0: none given), the span of the word at fault in
// the line and, for a calculation, the tokenizer's error.
struct failure {
    int text = 0;
    size_t from = 0, to = 0;
    int calcError = 0;
};

struct matcher {
    matcher(const RECREF& context, const descriptor& command, const std::string& text, size_t end)
        : ctx(context), d(command), line(text), nameEnd(end)
    {
    }
    const RECREF& ctx;
    const descriptor& d;
    const std::string& line;
    size_t nameEnd;
    std::vector<element> elements;
    std::vector<effect> current, best;
    int bestSum = -1;
    bool taken = false;
    int budget = parseBudget;
    // Structure only: names, calculations, options and values are taken as they stand, so that a
    // line that fails can be split into its elements and each checked on its own.
    bool relaxed = false;
    failure why;
    size_t furthest = 0;  // the furthest start of an element that did not parse

    bool refuse(int text, size_t from, size_t to, int calcError = 0)
    {
        why = failure{text, from, std::max(from, to), calcError};
        return false;
    }

    bool parseCalc(const element& e, size_t start, size_t end, effect& out);
    bool parseRef(const element& e, size_t start, size_t end, effect& out);
    bool parseOptions(size_t at, const std::string& text, effect& out);
    bool parseNamed(size_t at, const std::string& text, effect& out);
    void search(size_t i, size_t position);
    void complete();
};

// Parses element i of the template over the span [start, end) of the line into out: false when
// the span does not fit the element (the reason noted in the matcher).
bool INSTFMT2parseElement(matcher& m, size_t i, size_t start, size_t end, effect& out);

// Tokenizes a text in a parameter kind: 0, or the tokenizer's error with the span at fault
// (offsets in the text).
int tokenizeText(const RECREF& ctx, int kind, const std::string& text, std::string& out, int32_t& errorStart,
                 int32_t& errorEnd);
// Tokenizes a text in a parameter kind; false when it does not tokenize.
bool tokenize(const RECREF& ctx, int kind, const std::string& text, std::string& out);
// The elements of the template's part after the name's words; false with more than ten.
bool splitTemplate(const std::string& templ, size_t nameWords, std::vector<element>& out);

}  // namespace comp
