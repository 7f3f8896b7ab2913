// A stored method line as text: see linetext.h.
#include "exec/linetext.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "calc/evaluator.h"
#include "calc/paramlists.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "exec/classnames.h"
#include "exec/errnums.h"
#include "exec/instcommands.h"
#include "exec/lineedit.h"
#include "exec/linereader.h"
#include "exec/services.h"
#include "library/libfile.h"
#include "notation/pathparser.h"
#include "values/fldval.h"

namespace {

// ---- the layout rows ----------------------------------------------------------------------------

constexpr int maxCommand = 2000;

// Generic label texts of the rows that the telling rows do not name.
constexpr int textParamGeneric = 3320;
constexpr int textParamNamed = 3321;  // the parameter label of the naming commands
constexpr int textRefA = 2610;
constexpr int textRefB = 2612;
constexpr int textOption1 = 2621;  // options 1 to 8: 2621 to 2628
constexpr int textRadio1 = 2631;   // radio labels of values 23 to 26: 2631 to 2634
constexpr int textRemoveHandler = 2759;  // the option of the error handler registration
constexpr int textRedraw = 2765, textRedrawEverywhere = 2766;  // the clipboard commands' options
constexpr int textDiscardEvent = 2769, textPassEventOn = 2770;  // the event commands' options

// Both ends belong to the range, so a single command is written {9, 9}.
struct range {
    int from, to;
};
using ranges = std::initializer_list<range>;

// The list goes by value because copying an initializer_list copies only a handle to its elements,
// not the elements. The scan is linear and needs no sorted input. An empty list matches nothing.
bool inRanges(int c, ranges rs)
{
    for (const range& r : rs)
        if (c >= r.from && c <= r.to)
            return true;
    return false;
}

bool isOneOf(int c, std::initializer_list<int> list)
{
    for (int x : list)
        if (x == c)
            return true;
    return false;
}

// Commands with a row of their own. One that is absent here gets only a name text from fillRow,
// because the fill stops right after this test; adding it to another table below without adding it
// here has no effect.
const ranges rowsOwn = {
    {1, 1},       {3, 3},       {8, 9},       {16, 18},     {22, 22},     {25, 25},     {31, 31},     {34, 34},
    {39, 41},     {46, 47},     {50, 56},     {59, 72},     {74, 79},     {83, 87},     {89, 92},     {94, 95},
    {97, 97},     {100, 100},   {103, 114},   {116, 117},   {119, 119},   {123, 128},   {131, 134},   {137, 143},
    {145, 145},   {148, 149},   {151, 154},   {157, 171},   {174, 175},   {180, 181},   {184, 185},   {187, 187},
    {190, 190},   {192, 192},   {194, 194},   {197, 197},   {200, 204},   {206, 218},   {220, 223},   {229, 229},
    {231, 236},   {239, 240},   {242, 251},   {253, 257},   {259, 276},   {278, 283},   {286, 287},   {290, 291},
    {296, 309},   {311, 318},   {322, 324},   {327, 328},   {330, 330},   {345, 345},   {347, 347},   {351, 359},
    {371, 371},   {374, 374},   {376, 386},   {388, 389},   {391, 394},   {397, 398},   {400, 403},   {405, 406},
    {408, 408},   {410, 410},   {413, 413},   {415, 428},   {430, 437},   {439, 440},   {444, 445},   {449, 450},
    {453, 455},   {457, 466},   {468, 476},   {478, 480},   {484, 491},   {493, 499},   {510, 510},   {1801, 1801},
    {1803, 1809}, {1812, 1814}, {1822, 1827}, {1830, 1834}, {1838, 1838}, {1840, 1841}, {1843, 1843}, {1846, 1847}};

// These commands keep paramLabel at its default, and a zero label makes parameterPart return at
// once, so nothing stored in their parameter is shown.
const ranges noParameter = {
    {9, 9},     {16, 17},   {39, 39},   {47, 47},   {60, 61},   {63, 63},   {65, 66},     {75, 75},     {85, 85},
    {87, 87},   {90, 91},   {94, 94},   {103, 103}, {114, 114}, {117, 117}, {124, 124},   {149, 149},   {204, 204},
    {220, 223}, {229, 229}, {239, 239}, {242, 243}, {259, 260}, {262, 262}, {269, 276},   {279, 279},   {286, 287},
    {297, 299}, {302, 302}, {305, 305}, {308, 309}, {311, 317}, {330, 330}, {351, 355},   {357, 357},   {371, 371},
    {374, 374}, {376, 376}, {389, 389}, {397, 397}, {406, 406}, {413, 413}, {415, 415},   {418, 418},   {439, 439},
    {445, 445}, {449, 449}, {455, 455}, {472, 472}, {486, 486}, {489, 489}, {1832, 1833}, {1840, 1840}, {1843, 1843}};

// One parameter kind with the commands that use it. A command found in no row keeps the paramKind
// of a default SEQlayout.
struct kindRow {
    int kind;
    ranges commands;
};
const std::initializer_list<kindRow> parameterKinds = {
    {1, {{1, 1},     {18, 18},   {22, 22},   {25, 25},   {31, 31},   {34, 34},     {41, 41},     {62, 62},
         {64, 64},   {77, 77},   {83, 83},   {104, 113}, {174, 174}, {254, 254},   {267, 268},   {278, 278},
         {300, 300}, {318, 318}, {358, 358}, {393, 393}, {421, 421}, {1805, 1806}, {1827, 1827}, {1847, 1847}}},
    {2, {{124, 124}, {221, 222}, {286, 287}, {297, 298}}},
    {3,
     {{74, 74},
      {126, 128},
      {132, 134},
      {261, 261},
      {377, 379},
      {392, 392},
      {498, 499},
      {1801, 1801},
      {1804, 1804},
      {1812, 1812},
      {1814, 1814}}},
    {4,
     {{40, 40},   {46, 46},   {51, 56},   {67, 67},   {69, 69},     {76, 76},     {78, 79},     {139, 139},  {148, 148},
      {157, 159}, {180, 180}, {200, 200}, {203, 203}, {255, 255},   {359, 359},   {401, 402},   {405, 405},  {457, 457},
      {461, 462}, {468, 469}, {490, 490}, {497, 497}, {1807, 1809}, {1822, 1823}, {1838, 1838}, {1846, 1846}}},
    {5, {{264, 266}, {328, 328}}},
    {6, {{263, 263}}},
    {8, {{510, 510}}},
    {16, {{145, 145}}},
    {21, {{403, 403}}},
    {32, {{97, 97}, {478, 478}, {495, 495}, {1841, 1841}}},
    {43, {{257, 257}}},
    {62, {{169, 169}, {171, 171}, {175, 175}, {480, 480}, {491, 491}}},
    {63, {{70, 70}, {184, 184}, {190, 190}}},
    {64, {{458, 459}, {464, 466}}},
    {65, {{496, 496}}},
};

// Commands with exactly one reference; refBoth holds those with two. fillRow gives label A to both
// groups and label B to refBoth alone, so label B implies label A. referencePart relies on this:
// it tests A first and returns early when A is missing.
const ranges refAOnly = {{1, 1},       {16, 17},     {59, 62},     {64, 66},     {75, 76},     {78, 78},
                         {90, 92},     {94, 94},     {103, 103},   {117, 117},   {125, 125},   {131, 131},
                         {140, 143},   {148, 148},   {169, 169},   {204, 204},   {242, 242},   {260, 260},
                         {269, 269},   {303, 306},   {351, 355},   {357, 358},   {377, 377},   {379, 379},
                         {393, 393},   {421, 421},   {455, 455},   {472, 472},   {487, 487},   {489, 489},
                         {491, 491},   {495, 497},   {499, 499},   {510, 510},   {1801, 1801}, {1804, 1804},
                         {1812, 1812}, {1814, 1814}, {1827, 1827}, {1832, 1832}, {1843, 1843}, {1846, 1846}};
const ranges refBoth = {{124, 124}, {221, 222}, {286, 287}, {297, 298}};

// How many options and how many radio values a group of commands has. The labels are consecutive
// texts, so the counts are enough: the row {1, 4} gives command 405 option text 2621 and radio
// texts 2631 to 2634.
struct optionRow {
    int options, radios;
    ranges commands;
};
const std::initializer_list<optionRow> optionRows = {
    {0, 2, {{239, 239}, {413, 413}, {415, 416}}},
    {0, 3, {{374, 374}, {376, 376}, {418, 418}}},
    {0, 4, {{494, 494}}},
    {1, 0, {{9, 9},     {39, 39},   {47, 47},   {50, 50},   {59, 59},   {63, 64},     {75, 75},     {85, 85},
            {87, 87},   {104, 112}, {117, 117}, {126, 126}, {132, 132}, {149, 149},   {151, 151},   {206, 207},
            {209, 211}, {213, 213}, {215, 215}, {217, 217}, {220, 220}, {222, 222},   {229, 229},   {243, 243},
            {262, 262}, {270, 276}, {299, 299}, {302, 302}, {305, 305}, {311, 317},   {330, 330},   {378, 378},
            {381, 381}, {389, 389}, {391, 391}, {406, 406}, {422, 422}, {425, 425},   {434, 434},   {439, 439},
            {445, 445}, {449, 450}, {458, 458}, {468, 468}, {486, 486}, {1809, 1809}, {1830, 1830}, {1833, 1833}}},
    {1, 4, {{405, 405}, {457, 457}}},
    {2, 0, {{16, 16},   {60, 62},   {65, 66},   {70, 70},   {90, 90},   {114, 114},  {119, 119},
            {143, 143}, {171, 171}, {190, 190}, {259, 259}, {351, 351},  {353, 354},
            {371, 371}, {377, 377}, {397, 397}, {401, 402}, {461, 462}, {1840, 1840}}},
    {3, 2, {{498, 498}}},
    {3, 0, {{140, 142}, {200, 200}, {203, 203}, {223, 223}, {269, 269}, {309, 309}, {488, 488}, {499, 499}, {1805, 1805}}},
    {4, 0, {{46, 46}, {56, 56}, {91, 91}, {165, 166}, {204, 204}, {308, 308}, {435, 435}, {440, 440}}},
    {5, 0, {{279, 279}, {487, 487}}},
};

struct nameRow {
    int command, text;
};
// Name texts that differ from the usual command + 2000. Command 59 takes text 2795 instead of
// 2059, while command 3, not listed, takes 2003.
const std::initializer_list<nameRow> nameTexts = {
    {1, 2642},    {22, 2643},   {25, 2646},   {31, 2644},   {34, 2645},    {59, 2795},    {76, 2705},
    {78, 2706},   {92, 2670},   {97, 2692},   {145, 2648},  {148, 25135},  {169, 2761},   {171, 2764},
    {174, 2763},  {175, 2762},  {358, 25132}, {377, 3370},  {379, 3365},   {392, 2737},   {421, 25101},
    {487, 2924},  {488, 3379},  {491, 3385},  {495, 3364},  {496, 25151},  {497, 25155},  {1801, 3369},
    {1804, 3366}, {1812, 3367}, {1814, 3368}, {1827, 2849}, {1841, 25185}, {1846, 25271},
};

// Commands whose name mentions the parameter before the reference. lineToText fills the places of
// a name from left to right, so for these it has to run parameterPart first.
const ranges reverseOrder = {{59, 59},   {76, 76},   {78, 78},   {148, 148},   {358, 358},  {377, 377},
                             {487, 487}, {496, 497}, {510, 510}, {1827, 1827}, {1846, 1846}};
// Commands whose parameter follows the name after a bare space. Others without a place in the name
// show it in braces, as " {value}".
const ranges plainParameter = {{41, 41},   {51, 55},   {70, 70},   {79, 79},    {83, 83},   {139, 139},
                               {169, 169}, {171, 171}, {180, 181}, {184, 185},  {187, 187}, {190, 190},
                               {194, 194}, {255, 257}, {358, 359}, {398, 398},  {408, 408}, {421, 421},
                               {484, 485}, {490, 490}, {510, 510}, {1822, 1826}};

// Fills the row of command c, which must arrive with default values since only what applies is
// written. The steps go from general to special: ranges set generic labels first, then the switch
// and the two tests at the end overwrite them for single commands. Moving the switch up would let
// the generic texts win.
void fillRow(int c, SEQlayout& r)
{
    // Set before the early return below, so a command without a row of its own still counts as
    // valid and has a name.
    r.valid = true;
    r.nameText = c + 2000;
    for (const nameRow& n : nameTexts)
        if (n.command == c)
            r.nameText = n.text;
    if (!inRanges(c, rowsOwn))
        return;
    // The label comes from SEQcommandLabel, which tells only the naming commands from the rest;
    // some commands get a more precise text further down.
    if (!inRanges(c, noParameter))
        r.paramLabel = SEQcommandLabel(c);
    for (const kindRow& k : parameterKinds)
        if (inRanges(c, k.commands))
            r.paramKind = int16_t(k.kind);
    if (inRanges(c, refAOnly) || inRanges(c, refBoth))
        r.refLabelA = textRefA;
    if (inRanges(c, refBoth))
        r.refLabelB = textRefB;
    if (inRanges(c, {{16, 17}, {75, 75}, {94, 94}, {103, 103}, {117, 117}, {171, 171}, {260, 260}, {455, 455}}))
        r.numberAKind = 1;
    // Kind 3 also changes how the line looks: refText puts brackets round a calculated A value of
    // this kind, so a calculation shown as n+1 reads [n+1].
    if (inRanges(c, {{92, 92}, {221, 221}, {286, 287}, {297, 298}})) {
        r.numberAKind = 3;
        r.numberAHigh = c == MCMDsetTimerMethod ? 30000 : 32000;
    }
    if (inRanges(
            c,
            {{140, 143}, {377, 377}, {379, 379}, {495, 495}, {1801, 1801}, {1804, 1804}, {1812, 1812}, {1814, 1814}}))
        r.numberAKind = 4;
    // There is no break after a match, so a command listed in two rows would get the labels of
    // both, the later row overwriting equal slots.
    for (const optionRow& o : optionRows) {
        if (!inRanges(c, o.commands))
            continue;
        for (int k = 0; k < o.options; ++k)
            r.optionLabels[k] = textOption1 + k;
        for (int k = 0; k < o.radios; ++k)
            r.radioLabels[k] = textRadio1 + k;
    }
    // The flags from here on steer lineBuilder: the order of the parts, whether the parameter
    // stands bare, and which template text surrounds a value.
    r.reverseOrder = inRanges(c, reverseOrder);
    r.plainParam = inRanges(c, plainParameter);
    r.refLead1 = c == MCMDreadImportFile || c == MCMDreadPort;
    r.refLead2 = inRanges(c, {{60, 62}, {64, 66}, {242, 242}, {269, 269}, {393, 393}});
    // One test sets two flags, so these fetch commands get template 3371 round the reference and
    // template 3373 round the parameter.
    r.refFrame1 = r.paramFrame =
        isOneOf(c, {MCMDfetchNextRow, MCMDfetchMode5, MCMDfetchMode4, MCMDfetchMode3, MCMDfetchMode2});
    r.refFrame2 = c == MCMDfetchRows;
    // A value above 0 in either slot of classKinds tells parameterPart that the parameter names a
    // class or method, which it then tries to resolve to a name. There only the presence of a kind
    // matters, not which one it is.
    if (c == MCMDsetStartupMethod)
        r.classKinds[0] = 2;
    if (c == MCMDmoveTo || c == MCMDcallClassMethod)
        r.classKinds[0] = 4;
    if (c == MCMDdoMethod)
        r.classKinds[0] = 6;
    if (c == MCMDtestMenuLine)
        r.classKinds[0] = 12;
    if (isOneOf(c, {MCMDtestMenuLineEnabled, MCMDtestMenuLineChecked, MCMDdisableMenuLine, MCMDenableMenuLine,
                    MCMDcheckMenuLine, MCMDuncheckMenuLine}))
        r.classKinds[0] = 13;
    if (isOneOf(c, {MCMDsetTimerMethod, MCMDsetErrorHandler, MCMDnoteErrorHandler, MCMDcallByReference,
                    MCMDstartThreadPool}))
        r.classKinds[1] = 2;
    if (c == MCMDstartOnWorker)
        r.classKinds[1] = 16;
    // Opens the branch of referencePart for commands without a reference label, where the stored
    // number is shown as a name from a text list.
    r.namedValues = c == MCMDwatchVariables ? 1 : 0;
    // The telling rows.
    switch (c) {
    case MCMDuseSearchCalculation:
    case MCMDifCalculation:
    case MCMDelseIfCalculation:
    case MCMDuntilCalculation:
    case MCMDwhileCalculation:
        r.paramLabel = 2601;
        r.paramKind = 1;
        break;
    case MCMDcomment:
        r.paramLabel = 2604;
        r.paramKind = SEQkindText;
        break;
    case MCMDfor: r.refLabelA = 2611; break;
    case MCMDsetErrorHandler: r.optionLabels[0] = textRemoveHandler; break;
    case MCMDcutToClipboard:
    case MCMDpasteFromClipboard:
    case MCMDclearData:
        r.optionLabels[0] = textRedraw;
        r.optionLabels[1] = textRedrawEverywhere;
        break;
    case MCMDquitEventHandler:
        r.optionLabels[0] = textDiscardEvent;
        r.optionLabels[1] = textPassEventOn;
        break;
    case MCMDprocessEventNow: r.optionLabels[0] = textDiscardEvent; break;
    // Slot 0 and slot 2 are used and slot 1 is cleared, so the labels match option numbers 1 and
    // 3. threePieces asks for option 3 by that number, and so the gap must stay.
    case MCMDforEachLine:
        r.optionLabels[0] = 2758;
        r.optionLabels[1] = 0;
        r.optionLabels[2] = 25191;
        break;
    default: break;
    }
    // The label must not be 0 for these two commands: parameterPart would return before it reaches
    // threePieces, and the line would lose its three values.
    if (c == MCMDfor)
        r.paramLabel = 2755;
    if (c == MCMDforEachLine)
        r.paramLabel = 2757;
}

// Built on the first call and never changed afterwards. The initialisation of a local static is
// thread-safe in C++, so callers on several threads may share the table and need no lock for
// reading it.
const std::array<SEQlayout, maxCommand>& layoutTable()
{
    static const std::unique_ptr<std::array<SEQlayout, maxCommand>> table = [] {
        // make_unique value-initialises the array, which gives fillRow the default rows it depends
        // on.
        auto t = std::make_unique<std::array<SEQlayout, maxCommand>>();
        for (int c = 0; c < maxCommand; ++c)
            fillRow(c, (*t)[size_t(c)]);
        return t;
    }();
    return *table;
}

// ---- texts --------------------------------------------------------------------------------------

std::string loadText(int n)
{
    // The text passes through a str255, so no more than 255 bytes come back. Callers that walk a
    // list of numbered texts take an empty result as the end of the list.
    str255 s;
    RESloadString(n, s);
    s.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// A resource text can hold two parts divided by the first '~': a name before it and a help or
// value text after it. Without a '~' the whole text is the head and the tail is empty.
std::string headOf(const std::string& s)
{
    size_t t = s.find('~');
    return t == std::string::npos ? s : s.substr(0, t);
}

std::string tailOf(const std::string& s)
{
    size_t t = s.find('~');
    return t == std::string::npos ? std::string() : s.substr(t + 1);
}

// "$" becomes a place for a value.
std::string withPlaces(std::string s)
{
    // A 0 byte marks the place instead of '$' because values put in later may contain '$'
    // themselves, as notation names do. After this step firstPlace can search the half-built text
    // without mistaking part of a value for an open place.
    for (char& c : s)
        if (c == '$')
            c = '\0';
    return s;
}

// A styled stretch of description mode.
std::string styled(const std::string& s, char style)
{
    // The stretch opens with the style byte and closes with byte 1. At a place the style is closed
    // and reopened, so the value put there later stays outside it: "Set", 0, "x" in style 2
    // becomes 2 "Set" 1 0 2 "x" 1.
    std::string out(1, style);
    for (char c : s) {
        if (c == '\0') {
            out += '\1';
            out += '\0';
            out += style;
        } else {
            out += c;
        }
    }
    out += '\1';
    return out;
}

// Strips a trailing decimal value and the spaces before it; false when there is none.
bool splitValue(std::string& s, int32_t& value)
{
    // Works backwards from the end: "Top 12" gives the value 12 and leaves "Top", and "Top -3"
    // gives -3 and leaves "Top". When it returns false, neither the string nor the value has been
    // touched.
    size_t end = s.size(), p = end;
    while (p > 0 && s[p - 1] >= '0' && s[p - 1] <= '9')
        --p;
    bool negative = p > 0 && s[p - 1] == '-' && p < end;
    // No digits at the end means no value. More than nine digits are refused too, because nine
    // always fit an int32_t, so std::stoi below cannot go out of range.
    if (p == end || end - p > 9)
        return false;
    value = std::stoi(s.substr(p));
    if (negative) {
        value = -value;
        --p;
    }
    while (p > 0 && s[p - 1] == ' ')
        --p;
    s.resize(p);
    return true;
}

// Chooses the run kind of the command name: 5 for these commands, 1 for the others apart from a
// comment line. The two range tests depend on the numeric order of the MCMD constants, so
// inserting a command between the ends changes the result.
bool isFlowName(int c)
{
    return c == MCMDuntilBreak || (c >= MCMDifFlagTrue && c <= MCMDifCanceled) || c == MCMDfor ||
           (c >= MCMDforEachLine && c <= MCMDbreakSwitch);
}

// An empty string is not a number here, so a name with nothing after its slash is never passed on
// to be resolved.
bool isDecimal(const std::string& s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// The builder of one line's text.
struct lineBuilder {
    // The builder holds references to the line, the context and the layout, so it must not outlive
    // the lineToText call that makes it. One builder serves one line, since paramFilledEnd and
    // optionsBracketed carry state from one part to the next.
    seqnrec& line;
    const CLASSREF& defaultClass;
    const RECREF& ctx;
    const SEQlayout& layout;
    // May be null when the caller wants no runs. run() tests for that, and code that calls
    // SEQnameRuns directly has to do so itself.
    std::vector<uint8_t>* runs;
    // The text so far, beginning with the command name. It may still contain 0 bytes, each an open
    // place that a later part can fill.
    std::string text;
    bool description;
    size_t paramFilledEnd = 0;  // where the parameter's text ends when it filled a place (0: it did not)
    bool optionsBracketed = false;

    // Positions are 1-based so that 0 can mean "no place left". Because a filled place no longer
    // holds a 0 byte, each part finds the next open one simply by asking again.
    int32_t firstPlace() const
    {
        size_t p = text.find('\0');
        return p == std::string::npos ? 0 : int32_t(p + 1);
    }
    // Takes the 1-based position from firstPlace, which must not be 0. Everything behind the place
    // shifts by the length of the value minus one, so positions taken earlier for later text no
    // longer hold.
    void fillPlace(int32_t p, const std::string& with) { text.replace(size_t(p - 1), 1, with); }
    void run(int kind, int32_t start, int32_t length)
    {
        if (runs)
            SEQaddRun(text, *runs, kind, start, length);
    }
    // Label texts contain '&' signs that are not meant to be shown, so they are dropped. In
    // description mode the label gets style 3, while the names and templates round it use style 2.
    std::string labelText(int n) const
    {
        std::string s = headOf(loadText(n)), out;
        for (char c : s)
            if (c != '&')
                out += c;
        return description ? styled(out, '\3') : out;
    }

    void referencePart();
    void optionsPart();
    void parameterPart();
    void threePieces(const std::string& parameter);
};

// Adds the reference or references. There are three cases, decided by the layout: no reference
// label, where a named value may be shown instead; two labels, which go through template 2640; and
// one label, where the text fills an open place of the name or is appended to it.
void lineBuilder::referencePart()
{
    int c = line.command();
    if (!layout.refLabelA) {
        if (layout.namedValues <= 0)
            return;
        if (description) {
            text += ' ';
            text += styled(loadText(16819), '\3');
            return;
        }
        int32_t a = line.getParamLong(ctx);
        if (a < 0)
            return;
        // Each text of the list has a name and its value after the '~'. If the tail is "Fast 2"
        // and the stored number is 2, "Fast" is appended. An empty text ends the list early, and a
        // number found nowhere leaves the line without an addition.
        for (int t = 20461; t <= 20480; ++t) {
            std::string s = loadText(t);
            if (s.empty())
                break;
            s = tailOf(s);
            int32_t value;
            if (splitValue(s, value) && value == a) {
                text += ' ';
                text += s;
                return;
            }
        }
        return;
    }
    if (layout.refLabelB) {
        std::string t = loadText(2640);
        if (description)
            t = styled(t, '\2');
        std::string a, b;
        line.refText(ctx, 6, layout, a);
        line.refText(ctx, 7, layout, b);
        // A missing second reference repeats the first, so the pair always reads as a complete
        // range.
        if (b.empty())
            b = a;
        size_t d1 = t.find('$');
        size_t d2 = d1 == std::string::npos ? std::string::npos : t.find('$', d1 + 1);
        text += ' ';
        if (d1 == std::string::npos) {
            text += t;
            return;
        }
        text += t.substr(0, d1) + a;
        if (d2 != std::string::npos)
            text += t.substr(d1 + 1, d2 - d1 - 1) + b;
        return;
    }
    int32_t place = firstPlace();
    std::string templ;
    // The templates are for a present value only: they are used further down when the reference
    // text is not empty.
    if (layout.refFrame1)
        templ = loadText(3371);
    else if (layout.refFrame2)
        templ = loadText(3372);
    if (description && !templ.empty())
        templ = styled(templ, '\2');
    std::string a;
    line.refText(ctx, 6, layout, a);
    if (!a.empty()) {
        if (layout.refLead1 || layout.refLead2) {
            std::string lead = withPlaces(loadText(layout.refLead1 ? 2649 : 2641));
            text += ' ';
            text += description ? styled(lead, '\2') : lead;
            // The lead-in may bring its own place into the text, so the search is repeated.
            // Keeping the old result would append the reference after the lead-in instead of
            // putting it inside.
            place = firstPlace();
        } else if (!templ.empty()) {
            size_t d = templ.find('$');
            if (d != std::string::npos)
                a = templ.substr(0, d) + a + templ.substr(d + 1);
        } else if (isOneOf(c, {INSTCMDbuiltIn, INSTCMDinherited, MCMDexternalLine})) {
            text += ' ';
            text += description ? styled(loadText(25002), '\2') : loadText(25002);
        }
    }
    if (!place) {
        // A reference left out shows nothing, not a space at the end.
        if (!a.empty() || description) {
            text += ' ';
            text += a;
        }
        return;
    }
    // paramFilledEnd is set only by parameterPart, so this applies only to commands in reverse
    // order, where the parameter was put in first. With the name "Run $ from $" and the parameter
    // "Foo", the text is "Run Foo from" with an open place and paramFilledEnd is 7; cutting there
    // leaves "Run Foo".
    if (a.empty() && paramFilledEnd &&
        isOneOf(c,
                {MCMDstartProgram, MCMDcallMethod, MCMDcallExternal, MCMDplatformCall148, INSTCMDsend, INSTCMDinherited,
                 MCMDprompt, MCMDnotationCall, MCMDcallByReference, MCMDcalculateByReference, MCMDstartOnWorker})) {
        // With no reference the rest of the name goes.
        if (!optionsBracketed) {
            // The cut is only possible while no options stand behind the name, since it would
            // remove them too. With options present, just the linking word and the open place
            // before the bracket are taken out.
            text.resize(paramFilledEnd);
            return;
        }
        std::string stretch = loadText(24017) + ' ' + '\0' + " (";
        size_t at = text.find(stretch);
        if (at != std::string::npos) {
            text.replace(at, stretch.size(), "(");
            return;
        }
    }
    // Also reached with an empty reference: the place is then closed with nothing, so that a later
    // part does not take it for its own.
    fillPlace(place, a);
}

// Appends the radio label and the options in one pair of brackets, such as " (Radio,Option)".
// Description mode shows every possible choice instead of the stored one, in the form "
// (A|B[,C])", and therefore does not read the stored number.
void lineBuilder::optionsPart()
{
    int c = line.command();
    size_t start = text.size();
    int shown = 0;
    int32_t a = description ? 0 : line.getParamLong(ctx);
    for (int k = 0; k < 4; ++k) {
        // The stored number 23 selects the first label, 24 the second and so on up to 26, so a
        // real line shows at most one radio label.
        if (layout.radioLabels[k] <= 0 || (!description && a != 23 + k))
            continue;
        text += description ? (shown ? "|" : " (") : (shown ? "," : " (");
        text += labelText(layout.radioLabels[k]);
        ++shown;
    }
    for (int k = 0; k < 8; ++k) {
        int label = layout.optionLabels[k];
        // Only the first three options have a fallback label, so the index test keeps k inside
        // altOptionLabels.
        if (label <= 0 && k < 3)
            label = layout.altOptionLabels[k];
        // hasOption counts from 1 while the label array counts from 0, hence the + 1.
        if (label <= 0 || (!description && !line.hasOption(k + 1)))
            continue;
        if (description)
            text += (shown ? "[," : " ([") + labelText(label) + "]";
        else
            text += (shown ? "," : " (") + labelText(label);
        ++shown;
    }
    if (!shown)
        return;
    text += ')';
    // referencePart reads this in reverse order to decide whether it may cut off the rest of the
    // name.
    optionsBracketed = true;
    // start is the length before the bracket, so the 1-based run begins at the space in front of
    // it. Length 0 leaves the run open up to the next one.
    if (c != MCMDstartProgram && c != MCMDprompt)
        run(1, int32_t(start + 1), 0);
}

// Shows the single stored parameter of the two loop commands as three values in template 2768. It
// expects the pieces to be divided by byte 5, which parameterPart arranges before reading the
// parameter. A piece that is missing or empty keeps its default.
void lineBuilder::threePieces(const std::string& parameter)
{
    int c = line.command();
    std::string pieces[3] = {"1", "1", "1"};
    // One of the first two defaults becomes #LN: the first if option 3 is set, otherwise the
    // second. A value written in the parameter still replaces it.
    if (c == MCMDforEachLine) {
        if (line.hasOption(3))
            pieces[0] = "#LN";
        else
            pieces[1] = "#LN";
    }
    if (description) {
        for (int k = 0; k < 3; ++k)
            pieces[k] = styled(loadText(16822 + k), '\3');
    } else {
        size_t from = 0;
        for (int k = 0; k < 3 && from <= parameter.size(); ++k) {
            // The third piece is not searched for another separator and takes everything that
            // remains. A parameter of "2", byte 5, "10" gives the pieces 2, 10 and the default 1.
            size_t cut = k < 2 ? parameter.find('\5', from) : std::string::npos;
            std::string piece = parameter.substr(from, cut == std::string::npos ? std::string::npos : cut - from);
            if (!piece.empty())
                pieces[k] = piece;
            if (cut == std::string::npos)
                break;
            from = cut + 1;
        }
        // A bracket round the whole list is split between the first and the last piece, as in "(1"
        // and "2)". The unmatched halves are removed, whereas a piece such as "(a+b)" has both and
        // stays as it is.
        if (!pieces[0].empty() && pieces[0][0] == '(' && pieces[0].find(')') == std::string::npos)
            pieces[0].erase(0, 1);
        if (!pieces[2].empty() && pieces[2].back() == ')' && pieces[2].find('(') == std::string::npos)
            pieces[2].pop_back();
    }
    std::string templ = loadText(2768);
    std::string filled;
    int k = 0;
    // base plus the length filled so far gives the 1-based start of each piece in the finished
    // text. The starts are collected now and the runs added after the loop.
    size_t base = text.size() + (description ? 1 : 0);
    std::vector<std::pair<int32_t, std::string>> placed;
    for (char ch : templ) {
        // The loop walks the template and not the result, so a '$' inside a piece already put in
        // is copied like any other character and never taken for a place.
        if (ch == '$' && k < 3) {
            placed.emplace_back(int32_t(base + filled.size() + 1), pieces[k]);
            filled += pieces[k++];
        } else {
            filled += ch;
        }
    }
    text += description ? styled(filled, '\2') : filled;
    if (runs && !description)
        for (const auto& [at, piece] : placed)
            SEQnameRuns(piece, at, *runs);
}

// Reads the parameter, surrounds it with its template, adds the name of the method it refers to,
// and then puts it where the layout wants it: into an open place, after a space, or in braces. The
// loop commands hand over to threePieces instead.
void lineBuilder::parameterPart()
{
    if (!layout.paramLabel)
        return;
    int c = line.command();
    // Taken before the parameter is read. In normal order referencePart has already filled its
    // place, so this is the next one; in reverse order it is the first place of the name.
    int32_t place = firstPlace();
    std::string frame;
    if (layout.paramFrame || c == MCMDenterData)
        frame = loadText(c == MCMDenterData ? 25168 : 3373);
    if (description && !frame.empty())
        frame = styled(frame, '\2');
    std::string t;
    // The separator is a setting of the token code and not an argument, so it is switched on just
    // for this one read and back to 0 right after it. Left on, it would also affect parameters
    // read later.
    if (c == MCMDfor || c == MCMDforEachLine)
        TOKsetShownSeparator('\5');
    line.refText(ctx, 5, layout, t);
    if (c == MCMDfor || c == MCMDforEachLine)
        TOKsetShownSeparator(0);
    if (!t.empty() && !frame.empty()) {
        std::string framed;
        // Copies the frame character by character, so only a '$' of the frame is replaced and one
        // inside the value is left alone.
        for (char ch : frame)
            framed += ch == '$' ? t : std::string(1, ch);
        t = framed;
    }
    bool namesClass = layout.classKinds[0] > 0 || layout.classKinds[1] > 0;
    if (namesClass && !description && !t.empty()) {
        // Showing a line reports nothing: the composed error text stays as it was.
        SEQkeepComposed keep;
        CLASSREF cls;
        int16_t method = -1;
        if (isOneOf(c, {MCMDdoMethod, MCMDsetControlMethod, MCMDcallMethod, MCMDsetWindowMainFile, MCMDsetTimerMethod,
                        MCMDsetStartupMethod, MCMDsetErrorHandler, MCMDnoteErrorHandler, MCMDcallByReference,
                        MCMDstartThreadPool, MCMDstartOnWorker})) {
            // For these commands the part after the slash may be a method number. "Orders/12 (x)"
            // is cut to "12", which is looked up so that the method name can follow in braces. A
            // method already written by name needs no addition, so anything but digits skips the
            // lookup.
            size_t slash = t.find('/');
            std::string after = slash == std::string::npos ? std::string() : t.substr(slash + 1);
            size_t bracket = after.find(" (");
            if (bracket != std::string::npos)
                after.resize(bracket);
            // The && matters: the lookup runs only for a decimal number, and method keeps its
            // result only if that lookup succeeds. In the other cases it ends as -1 and no name is
            // added.
            if (isDecimal(after) && SEQresolveLineMethod(line, defaultClass, ctx, cls, method) != SEQnameResolved)
                method = -1;
            else if (!isDecimal(after))
                method = -1;
        } else {
            // The whole text is taken as a class name and cut to 255 bytes, the most a str255
            // holds.
            str255 name(int(t.size() > 255 ? 255 : t.size()), t.data(), STRtagInternal);
            SEQclassQuery q;
            q.defaultClass = defaultClass;
            q.acceptNumber = true;
            q.acceptStar = true;
            if (SEQresolveClassName(name, q, cls, method) != SEQnameResolved)
                method = -1;
        }
        std::string name = method >= 0 ? SEQclassMethodName(cls, method) : std::string();
        if (!name.empty())
            t += " {" + name + "}";
    }
    if (c == MCMDfor || c == MCMDforEachLine) {
        threePieces(t);
        return;
    }
    if (place) {
        fillPlace(place, t);
        // place is 1-based, so place - 1 bytes stand before the value. With place 5 and a value of
        // three bytes the end is 7. This must be the offset in the text as it is now, since
        // referencePart may cut exactly there.
        paramFilledEnd = size_t(place - 1) + t.size();
    } else if (layout.plainParam || (namesClass && c != MCMDstartThreadPool)) {
        text += ' ';
        text += t;
    } else if (!t.empty()) {
        text += " {" + t + "}";
    }
}

// The runs of a text whose 0 bytes are dropped: each start moves up by the 0 bytes before it, and
// a length loses those inside its run.
void moveRuns(const std::string& text, std::vector<uint8_t>& runs)
{
    // Two more entries than the text has bytes, because index 0 is unused and a run may end just
    // behind the last byte, at position size + 1.
    std::vector<int32_t> before(text.size() + 2, 0);  // 0 bytes before a 1-based position
    for (size_t p = 2; p < before.size(); ++p)
        before[p] = before[p - 1] + (text[p - 2] == '\0' ? 1 : 0);
    // Positions behind the text are clamped to the last entry, which counts all the 0 bytes, so a
    // run that reaches too far cannot read outside the vector.
    auto at = [&](int32_t position) { return before[size_t(std::min<int32_t>(position, int32_t(before.size()) - 1))]; };
    size_t kept = 0;
    for (size_t i = 0; i + 1 < runs.size(); i += 2) {
        const int32_t start = runs[i];
        const int32_t length = runs[i + 1] >> 3;
        // With a, b, 0, c, d as the text, a run from 2 of length 3 covers one dropped byte and
        // keeps length 2. A run starting at 4 moves to 3. Length 0 means an open run and is not
        // reduced.
        const int32_t left = length - (length > 0 ? at(start + length) - at(start) : 0);
        if (length > 0 && left == 0)
            continue;  // a run over dropped bytes only (length 0 would mean up to the next run)
        // Written back into the same vector. kept never gets ahead of i, so no pair is overwritten
        // before it has been read.
        runs[kept] = uint8_t(start - at(start));
        runs[kept + 1] = uint8_t((runs[i + 1] & 7) | (left << 3));
        kept += 2;
    }
    runs.resize(kept);
}

}  // namespace

int SEQcommandLabel(int command)
{
    if (inRanges(command, {{231, 236},
                           {378, 378},
                           {410, 410},
                           {417, 417},
                           {419, 419},
                           {470, 471},
                           {474, 476},
                           {478, 479},
                           {493, 494}}))
        return textParamNamed;
    return textParamGeneric;
}

// Answers for any number. Commands outside the table, negative ones included, get a valid layout
// with nothing but the usual name text, so callers need no range check of their own. The result is
// a copy and may be changed without touching the shared table.
int SEQcommandLayout(int command, int32_t externalNumber, SEQlayout& out)
{
    (void)externalNumber;
    out = SEQlayout{};
    if (command < 0 || command >= maxCommand) {
        out.valid = true;
        out.nameText = command + 2000;
        return 0;
    }
    out = layoutTable()[size_t(command)];
    return 0;
}

void SEQtextHead(int text, std::string& out) { out = headOf(loadText(text)); }
void SEQtextTail(int text, std::string& out) { out = tailOf(loadText(text)); }
void SEQcommandName(int number, std::string& out, bool isText) { SEQtextHead(isText ? number : number + 2000, out); }
void SEQcommandHelp(int number, std::string& out, bool isText) { SEQtextTail(isText ? number : number + 2000, out); }

bool SEQisBreakByte(uint8_t b)
{
    return (b >= 1 && b <= 12) || b == 26 || b == 27 || b == 30 || (b >= 32 && b <= 35) || b == 38 || b == 39;
}

// Appends a run as two bytes: the 1-based start, then the kind in the low three bits with the
// length in the upper five. Kind 3 from 10 with length 5 gives 10 and 43. A start of 0 means the
// position just behind the text.
void SEQaddRun(const std::string& text, std::vector<uint8_t>& runs, int kind, int32_t start, int32_t length)
{
    if (start == 0)
        start = int32_t(text.size()) + 1;
    // A start is stored in one byte, so runs beyond position 255 are dropped without notice.
    if (start < 1 || start > 255)
        return;
    // Five bits hold lengths up to 31. A longer run is written open, with length 0, and a second
    // pair of kind 0 ends it: start 10 and length 40 give pairs at 10 and 50. If the end lies
    // beyond 255 it stays open.
    if (length > 31) {
        runs.push_back(uint8_t(start));
        runs.push_back(uint8_t(kind & 7));
        if (start + length <= 255) {
            runs.push_back(uint8_t(start + length));
            runs.push_back(0);
        }
        return;
    }
    runs.push_back(uint8_t(start));
    runs.push_back(uint8_t((kind & 7) | (length > 0 ? length << 3 : 0)));
}

// Splits a value into runs of kind 3 and, for top notation names, kind 5. at is the 1-based
// position of the first byte in the whole line and must not be 0, which SEQaddRun would read as
// "at the end". With at 10, a top name "$abc" in "$abc+1" gives a run at 10 of length 4 and one at
// 14 of length 2.
void SEQnameRuns(const std::string& text, int32_t at, std::vector<uint8_t>& runs)
{
    if (text.empty()) {
        SEQaddRun(text, runs, 3, at, 0);
        return;
    }
    std::string ends = "-+*/=)]<>";
    // Both characters come from the locale settings, so the set of ending characters is put
    // together on each call.
    ends += char(LOCchars.nameSeparator);
    ends += char(LOCchars.parameter);
    int pendingKind = -1;
    int32_t pendingStart = 0;
    // Neighbouring stretches of the same kind become one run: a run is written only when the kind
    // changes, and the last one after the loop. Without this every plain character would produce
    // its own pair.
    auto mark = [&](int kind, int32_t position) {
        if (kind == pendingKind)
            return;
        if (pendingKind >= 0)
            SEQaddRun(text, runs, pendingKind, at + pendingStart, position - pendingStart);
        pendingKind = kind;
        pendingStart = position;
    };
    size_t i = 0;
    while (i < text.size()) {
        char ch = text[i];
        if (ch == '\'' || ch == '"') {
            mark(3, int32_t(i));
            // Quoted text is passed over as one piece, so a '$' in it starts no notation name. A
            // quote that is never closed takes the rest of the text.
            size_t close = text.find(ch, i + 1);
            i = close == std::string::npos ? text.size() : close + 1;
            continue;
        }
        if (ch == '$') {
            size_t end = i + 1;
            while (end < text.size() && ends.find(text[end]) == std::string::npos && text[end] != '[' &&
                   text[end] != '(' && text[end] != ' ')
                ++end;
            str255 name(int(std::min<size_t>(end - i, 255)), text.data() + i, STRtagInternal);
            mark(NOTisTopName(name) ? 5 : 3, int32_t(i));
            i = end;
            continue;
        }
        mark(3, int32_t(i));
        ++i;
    }
    if (pendingKind >= 0)
        SEQaddRun(text, runs, pendingKind, at + pendingStart, int32_t(text.size()) - pendingStart);
}

// Gives the text of part 5 (the parameter), 6 (reference A) or 7 (reference B). A and B may be
// stored as a field reference, as tokens or as a plain number, and are tried in that order. False
// means there is nothing to show, and out is then empty.
bool seqnrec::refText(const RECREF& ctx, int part, const SEQlayout& layout, std::string& out)
{
    out.clear();
    if (descriptionMode) {
        // The placeholders are stored in the order A, B, parameter: parts 6 and 7 read entries 0
        // and 1, and part 5 reads entry 2.
        if (part >= 5 && part <= 7)
            out = placeholderTexts[part == 5 ? 2 : part - 6];
        return true;
    }
    if (length_ <= 0)
        return false;
    if (part == 5) {
        handle shown;
        detokenizeParam(0, ctx, false, shown);
        out.assign(reinterpret_cast<const char*>(shown.data()), size_t(shown.length() > 0 ? shown.length() : 0));
        return true;
    }
    if (part != 6 && part != 7)
        return false;
    FVALREF ref;
    if (part == 6)
        readRefA(ctx, ref);
    else
        readRefB(ctx, ref);
    if (!ref.isNull()) {
        fldval name;
        DMgetRefValue(ref, 1, name);
        CALCvalueText(name, out);
        return true;
    }
    int kind;
    const uint8_t* tokens;
    int32_t n;
    if (part == 6)
        getNumberTokens(kind, tokens, n);
    else
        getNumberTokensB(kind, tokens, n);
    if (tokens) {
        // A single byte with a kind of 100 or more is a short reference, where the byte is the
        // number within that kind. Everything else is a calculation and is turned back into text
        // from its tokens.
        if (n == 1 && kind >= 100) {
            FVALREF shortRef(kind, int16_t(tokens[0]));
            shortRef.context = ctx;
            fldval name;
            DMgetRefValue(shortRef, 1, name);
            CALCvalueText(name, out);
        } else {
            handle shown;
            DMdetokenize(ctx, kind, tokens, n, shown);
            out.assign(reinterpret_cast<const char*>(shown.data()), size_t(shown.length() > 0 ? shown.length() : 0));
        }
        if (part == 6 && layout.numberAKind == 3)
            out = "[" + out + "]";
        return true;
    }
    int32_t number = part == 6 ? getParamLong(ctx) : getParamLongB(ctx);
    // Zero stands for no number given, so it is never shown as "0".
    if (number == 0)
        return false;
    out = std::to_string(number);
    return true;
}

// Builds the display text of the line and, if runs is not null, the runs that style it. The name
// comes first with its places open; the parts then fill them or append to the text, the inline
// comment follows, and places still open are removed at the end. In description mode both last
// steps are skipped and the style bytes stay in the text.
void seqnrec::lineToText(const CLASSREF& defaultClass, const RECREF& ctx, std::string& text, std::vector<uint8_t>* runs,
                         bool commentFlag)
{
    text.clear();
    if (runs)
        runs->clear();
    int c = command();
    if (c == MCMDempty)
        return;
    int32_t external = c == MCMDexternalLine ? getParamNumber(ctx) : 0;
    SEQlayout layout;
    SEQcommandLayout(c, external, layout);
    std::string name;
    if (c == MCMDexternalLine) {
        str255 known;
        const auto& lookup = EXECserviceTable().external.commandName;
        if (lookup && lookup(external, known)) {
            known.convertCharset(STRtagInternal);
            name.assign(reinterpret_cast<const char*>(known.chars()), size_t(known.length()));
        } else {
            // An external command that the service does not know is still shown by its number, as
            // in X1234.
            name = "X" + std::to_string(external);
        }
    } else if (layout.nameText > 0) {
        SEQcommandName(layout.nameText, name, true);
    }
    if (name.empty()) {
        text = loadText(2695);
        return;
    }
    name = withPlaces(name);
    lineBuilder b{*this, defaultClass, ctx, layout, runs, std::string(), descriptionMode};
    if (runs) {
        // The run of the name stops before the first place, so that the value put there does not
        // take its style. A comment line or a name without places gets an open run instead.
        size_t place = name.find('\0');
        int32_t length = c == MCMDcomment || place == std::string::npos ? 0 : int32_t(place);
        SEQaddRun(std::string(), *runs, isFlowName(c) ? 5 : c == MCMDcomment ? 2 : 1, 1, length);
    }
    b.text = descriptionMode ? styled(name, '\2') : name;
    // The order decides which part gets which place, because each takes the first one still open.
    // A name that mentions the parameter first would otherwise show the reference there.
    if (layout.reverseOrder) {
        b.parameterPart();
        b.optionsPart();
        b.referencePart();
    } else {
        b.referencePart();
        b.optionsPart();
        b.parameterPart();
    }
    if (!descriptionMode) {
        int kind;
        const uint8_t* d;
        int32_t n;
        readParam(1, kind, d, n);
        if (d && n > 0) {
            std::string comment;
            if (kind == SEQkindText) {
                comment.assign(reinterpret_cast<const char*>(d), size_t(n));
            } else {
                handle shown;
                detokenizeParam(1, ctx, false, shown);
                comment.assign(reinterpret_cast<const char*>(shown.data()),
                               size_t(shown.length() > 0 ? shown.length() : 0));
            }
            if (commentFlag)
                b.text += '\5';
            // Runs must be added before the text grows. Five spaces follow, and the run starts on
            // the last of them: behind a text of 10 bytes it begins at 15, just before the ";;".
            b.run(2, int32_t(b.text.size()) + 5, 0);
            b.text += "     ;; " + comment;
        }
        // Places nothing filled go; the runs behind them move up.
        std::string finished;
        for (char ch : b.text)
            if (ch != '\0')
                finished += ch;
        // moveRuns needs the text that still has its 0 bytes, so it has to run before b.text is
        // replaced.
        if (runs && finished.size() != b.text.size())
            moveRuns(b.text, *runs);
        b.text = finished;
    }
    text = std::move(b.text);
}

void SEQlineText(seqnrec& line, const CLASSREF& defaultClass, const RECREF& ctx, strxxx& text, strxxx* runs)
{
    std::string t;
    std::vector<uint8_t> r;
    line.lineToText(defaultClass, ctx, t, runs ? &r : nullptr, false);
    // Cut to the 255 bytes a run position can address.
    text.set(t.data(), int(std::min<size_t>(t.size(), 255)), STRtagInternal);
    // The limit is 254 rather than 255 because each run takes two bytes; an odd limit could keep a
    // start without its kind.
    if (runs)
        runs->set(reinterpret_cast<const char*>(r.data()), int(std::min<size_t>(r.size(), 254)), STRtagInternal);
}

// Turns the line into a comment holding its former text, inline comment included. Returns 0 on
// success and 1 if the line is a comment already or its text cannot be tokenized; in both failing
// cases the line stays unchanged.
int SEQcommentOut(seqnrec2& line, const CLASSREF& defaultClass, const RECREF& ctx)
{
    if (line.command() == MCMDcomment)
        return 1;
    std::string text;
    line.lineToText(defaultClass, ctx, text, nullptr, false);
    handle tokens;
    int32_t es = 0, ee = 0;
    if (TOKtokenizeParameter(ctx, SEQkindText, STRtagInternal, reinterpret_cast<const uint8_t*>(text.data()),
                             int32_t(text.size()), tokens, es, ee))
        return 1;
    // Clearing comes only after the text has been built and tokenized, since both would be lost
    // with the line's data.
    line.clear();
    line.setCommand(MCMDcomment);
    line.setParam(0, SEQkindText, tokens.data(), tokens.length());
    return 0;
}

// Finds the value for a name written in the parameter. From firstText on, each text ends in its
// value, as in "Top 12", and the comparison ignores case and outer spaces of the written name.
// Returns 0 with value set, or 1 with value unchanged once an empty text ends the list.
int SEQmatchNamedText(seqnrec& line, const RECREF& ctx, int firstText, int32_t& value)
{
    handle shown;
    line.detokenizeParam(0, ctx, true, shown);
    str255 written(int(std::min<int32_t>(shown.length() > 0 ? shown.length() : 0, 255)),
                   reinterpret_cast<const char*>(shown.data()), STRtagInternal);
    written.trim(true, true);
    written.upper();
    std::string wanted(reinterpret_cast<const char*>(written.chars()), size_t(written.length()));
    for (int t = firstText;; ++t) {
        std::string s = loadText(t);
        if (s.empty())
            return 1;
        int32_t v;
        if (!splitValue(s, v))
            continue;
        str255 upper(int(s.size()), s.data(), STRtagInternal);
        upper.upper();
        if (std::string(reinterpret_cast<const char*>(upper.chars()), size_t(upper.length())) == wanted) {
            value = v;
            return 0;
        }
    }
}

// Adds a run of kind 4 for the fields that the tokens s refer to, by looking for their names in
// the displayed text. at is the 1-based position of text within the line. A name "Val" at the
// start of "Val+1" with at 10 gives a run at 10 of length 3.
void SEQlineWithRefs(const RECREF& ctx, const uint8_t* s, int32_t n, const std::string& text, int32_t at,
                     std::vector<uint8_t>& runs)
{
    int32_t i = 0;
    while (s && i < n) {
        int32_t size = TOKtokenSize(s, i, n, false);
        // A size of 0 or less would keep i where it is and loop for ever, so the walk ends there.
        if (size <= 0)
            break;
        uint8_t b = s[i];
        int32_t kind = -1, number = 0;
        // The short form packs the kind into the low seven bits of the first byte and the number
        // into the second. The long form has seven bytes: the marker, four for the kind and two
        // for the number, high byte first.
        if (b >= 0x80 && size == 2) {
            kind = b & 0x7F;
            number = s[i + 1];
        } else if (b == TOKlongRef && size == 7) {
            kind = int32_t(BYTEgetLongBE(s + i + 1));
            number = BYTEgetShortBE(s + i + 5);
        }
        i += size;
        if (kind < 0 || kind == 119 || kind == 123)
            continue;
        FVALREF ref(kind, int16_t(number));
        ref.context = ctx;
        std::string name = "#???";
        if (!ref.isNull()) {
            fldval v;
            DMgetRefValue(ref, 1, v);
            CALCvalueText(v, name);
            if (name.empty())
                name = "#???";
        }
        // The name where it stands in the text, outside quotes and as a whole word.
        char quote = 0;
        for (size_t p = 0; p + name.size() <= text.size(); ++p) {
            char ch = text[p];
            if (quote) {
                if (ch == quote)
                    quote = 0;
                continue;
            }
            if (ch == '\'' || ch == '"') {
                quote = ch;
                continue;
            }
            // '_' and '#' count as parts of a word, so "Val" is found neither in "MyVal" nor in
            // "Val_2". The cast to uint8_t is needed because std::isalnum is undefined for
            // negative char values.
            auto word = [](char x) { return std::isalnum(uint8_t(x)) || x == '_' || x == '#'; };
            if (text.compare(p, name.size(), name) == 0 && (p == 0 || !word(text[p - 1])) &&
                (p + name.size() == text.size() || !word(text[p + name.size()]))) {
                SEQaddRun(text, runs, 4, at + int32_t(p), int32_t(name.size()));
                break;
            }
        }
    }
}
