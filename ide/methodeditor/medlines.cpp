// The line list of the method editor: one row per line of the current method, its text made by
// the line codec for the editor's class and context record, moved right by its block level.
//
// A row of a line inside a block starts with the indentation escape: byte 27, code 3 and the
// indentation in pixels as a 4-byte little-endian number. Texts over 239 characters are cut to
// 240 whose last three are full stops.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "exec/linereader.h"
#include "ide/idenums.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "ide/methodeditor/varpanes.h"
#include "exec/methodcall.h"
#include "rows/recdef.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gdistate.h"
#include "platform/gditext.h"
#include "ide/methodeditor/medflags.h"

namespace {

// Converts the stored lines of the current method into row texts and colour runs, and later paints
// those rows. MEDfillLines computes the block levels and rebuilds the context before it converts a
// line, then keeps text and runs at the same index for MEDdrawLine. Runs count characters without
// the indentation prefix, so the prefix goes on last and comes off first. The context's method
// call is either the naming call, which the editor owns, or a halted call that it only refers to;
// the functions that switch between them must keep that difference.
constexpr char escapeByte = 27;
constexpr char indentCode = 3;
// Commands whose quotes are not coloured (sorted).
constexpr uint16_t plainQuoteCommands[] = {58, 70, 140, 141, 142, 143, 190, 206, 207, 290, 291, 296, 388, 391, 487, 488};

}  // namespace

// The limit applies to the text alone, so an indented row is six bytes longer. An indentation of
// 300 pixels (0x12C) is written as the bytes 2C 01 00 00; a level of 0 or less gets no prefix.
std::string MEDrowText(const std::string& text, int level)
{
    std::string out = text;
    if (out.size() > size_t(MEDmaxRowText - 1)) {
        out.resize(size_t(MEDmaxRowText - 3));
        out += "...";
    }
    if (level <= 0)
        return out;
    const uint32_t pixels = uint32_t(level * MEDindentPerLevel);
    std::string prefix{escapeByte, indentCode};
    for (int i = 0; i < 4; ++i)
        prefix += char((pixels >> (8 * i)) & 0xFF);
    return prefix + out;
}

// Rows first to last are made again, with the range held to 1 and MEDmaxLines; rows outside it
// keep their old text. A select of 0 or less leaves the current row alone.
void MEDfillLines(methodeditor& e, int first, int last, int select)
{
    if (e.locked)
        return;
    methodlines& l = e.lineList;
    if (first < 1)
        first = 1;
    if (last > MEDmaxLines)
        last = MEDmaxLines;
    // Both vectors only grow here and stay the same length, since row n and its runs share index n
    // - 1.
    if (l.rows.size() < size_t(last)) {
        l.rows.resize(size_t(last));
        l.styles.resize(size_t(last));
    }
    // Has to precede the loop, which asks for indent(n), just as the context must be ready before
    // lineToText uses it.
    e.lines.computeIndents();
    MEDrebuildContext(e);
    for (int n = first; n <= last; ++n) {
        std::string text;
        std::vector<uint8_t> runs;
        seqnrec reader;
        if (e.lines.getLine(n, reader) && reader.command()) {
            reader.lineToText(MEDlinesClass(e), e.context, text, l.colouring ? &runs : nullptr, false);
            if (l.colouring && !std::binary_search(std::begin(plainQuoteCommands), std::end(plainQuoteCommands),
                                                   reader.command()))
                MEDcolourQuotes(text, runs);
        }
        // A line that is absent or has no command still overwrites its slot with an empty text and
        // no runs, so nothing stale remains.
        l.rows[size_t(n - 1)] = text.empty() ? std::string() : MEDrowText(text, e.lines.indent(n));
        l.styles[size_t(n - 1)] = runs;
    }
    if (select > 0)
        l.currentRow = select;
    if (e.built)
        MEDdrawLists(e);
}

namespace {

constexpr int kindCommand = 1;
// A run is two bytes: the 1-based start, then the kind in the low three bits and the length in the
// five above, which hold at most 31. The byte 25 is thus kind 1 over 3 characters.
constexpr int maxRunLength = 31;
constexpr int32_t handleOffset = 4;
constexpr int32_t narrowestColumn = 30;
constexpr int32_t noColumn = 20;
constexpr int firstAttribute = 870, firstStyleAttribute = 875, lastAttribute = 879;
constexpr int closeness = 15;
constexpr int backgroundColour = 5;
// Attributes 870 to 874 (and 875 to 879) name these categories.
constexpr int attributeCategories[] = {1, 4, 0, 5, 2};

// The kind of each character (index 0 is position 1); 0 where no run says otherwise.
std::vector<uint8_t> kindsOf(const std::vector<uint8_t>& runs, size_t length)
{
    std::vector<uint8_t> kinds(length, 0);
    for (size_t i = 0; i + 1 < runs.size(); i += 2) {
        const size_t start = runs[i] ? size_t(runs[i] - 1) : 0;
        const int kind = runs[i + 1] & 7;
        size_t run = runs[i + 1] >> 3;
        // A length of 0 means up to the start of the next run, or to the end of the text when no
        // later start follows.
        if (!run)
            run = (i + 3 < runs.size() && runs[i + 2] > runs[i] ? size_t(runs[i + 2] - runs[i]) : length - start);
        for (size_t p = start; p < start + run && p < length; ++p)
            kinds[p] = uint8_t(kind);
    }
    return kinds;
}

// The inverse of kindsOf. Characters of kind 0 get no run, and starts stop at 255 because each
// must fit a byte.
std::vector<uint8_t> runsOf(const std::vector<uint8_t>& kinds)
{
    std::vector<uint8_t> runs;
    for (size_t p = 0; p < kinds.size() && p < 255;) {
        size_t end = p;
        while (end < kinds.size() && kinds[end] == kinds[p])
            ++end;
        if (kinds[p]) {
            const size_t length = end - p;
            runs.push_back(uint8_t(p + 1));
            runs.push_back(uint8_t(kinds[p] | (length <= size_t(maxRunLength) ? length << 3 : 0)));
            // A run too long for its five bits is stored with length 0 and needs a following start
            // to end it. Forty characters of kind 4 at the front of a longer text become (1, 4)
            // and (41, 0); without the second pair the colour would run on.
            if (length > size_t(maxRunLength) && end < kinds.size() && end < 255) {
                runs.push_back(uint8_t(end + 1));
                runs.push_back(0);
            }
        }
        p = end;
    }
    return runs;
}

bool nearBackground(int32_t colour)
{
    const uint32_t back = GDIgetRealColor(GDIcolourNumber(backgroundColour));
    // All three channels must be within 15 of the background: against 255, a channel of 240 still
    // counts as near and 239 does not.
    for (int shift = 0; shift < 24; shift += 8) {
        const int a = int((uint32_t(colour) >> shift) & 0xFF), b = int((back >> shift) & 0xFF);
        if (std::abs(a - b) > closeness)
            return false;
    }
    return true;
}

}  // namespace

void MEDcolourQuotes(const std::string& text, std::vector<uint8_t>& runs)
{
    size_t from = 0;
    if (text.size() >= 6 && text[0] == escapeByte && text[1] == indentCode)
        from = 6;
    // A line whose text begins with a semicolon keeps the runs it came with.
    if (from < text.size() && text[from] == ';')
        return;
    std::vector<uint8_t> kinds = kindsOf(runs, text.size());
    // Quotes count only after the command name.
    size_t p = from;
    while (p < kinds.size() && kinds[p] != kindCommand)
        ++p;
    while (p < kinds.size() && kinds[p] == kindCommand)
        ++p;
    // With no command run, or with nothing after it, the search starts at the beginning of the
    // text.
    if (p >= kinds.size())
        p = from;
    for (; p < text.size(); ++p) {
        if (text[p] != '"' && text[p] != '\'')
            continue;
        // Only the same mark closes a quote, so a double quote between single ones is plain
        // content. An unclosed quote ends the search and colours nothing.
        const size_t close = text.find(text[p], p + 1);
        if (close == std::string::npos)
            break;
        for (size_t q = p; q <= close; ++q)
            kinds[q] = MEDquotedCategory;
        p = close;
    }
    runs = runsOf(kinds);
}

void MEDdropColumnHandle(methodeditor& e, int32_t x)
{
    // An x of 34 gives column 30, which is kept; 33 gives 29, which becomes 20.
    const int32_t column = x - handleOffset;
    e.lineList.parameterColumn = column < narrowestColumn ? noColumn : column;
}

// False means the id or the operation is not handled here; a refused value still returns true,
// with result 0.
bool MEDlinesAttribute(methodeditor& e, int id, int operation, int32_t value, int32_t& result)
{
    if (id < firstAttribute || id > lastAttribute)
        return false;
    const bool style = id >= firstStyleAttribute;
    // Colours and styles share one category order: 872 is the colour of category 0 and 877 its
    // style.
    const int category = attributeCategories[style ? id - firstStyleAttribute : id - firstAttribute];
    methodlines& l = e.lineList;
    switch (operation) {
    case 0: result = style ? l.categoryStyles[category] : l.categoryColours[category]; return true;
    case 10: result = 1; return true;
    case 9:
        if (style) {
            l.categoryStyles[category] = uint8_t(std::clamp<int32_t>(value, 0, 2));
        } else {
            // A colour that would be hard to see against the background is refused and the old one
            // stays.
            if (nearBackground(value)) {
                result = 0;
                return true;
            }
            l.categoryColours[category] = value;
        }
        result = 1;
        return true;
    default: return false;
    }
}

void MEDreleaseMethodVariables(methodeditor& e)
{
    if (!e.namingCall)
        return;
    // The context must let go of the naming call before it is deleted; a halted call found there
    // is left in place.
    if (e.context.methodCall == e.namingCall)
        e.context.methodCall = nullptr;
    delete e.namingCall;
    e.namingCall = nullptr;
}

void MEDshowHaltedCall(methodeditor& e, methodcall* call)
{
    if (!call || !methodcall::isValid(call) || e.context.methodCall == call)
        return;
    // The naming call is not deleted, so MEDforgetHaltedCalls can go back to it.
    e.context.methodCall = call;
    VARmethodChanged(e, false);
    // A halted call is debugged: its stack and breakpoints show beside its lines, the values
    // pane the variables of its line (the halt may have come before the editor opened).
    MEDsetViewMode(e, MEDviewDebugger, false);
    MEDrefreshValuesPane(e);
}

bool MEDrefreshValuesPane(methodeditor& e)
{
    varvaluegrid* values = VARvaluesPane(e);
    if (values)
        values->broadcast(DBGnoteWatchValue, 0, 0);
    return values != nullptr;
}

void MEDforgetHaltedCalls()
{
    MEDforEachEditor([](methodeditor& e) {
        if (e.context.methodCall && e.context.methodCall != e.namingCall) {
            // This must come before the rebuild, which returns at once while the context holds a
            // halted call.
            e.context.methodCall = e.namingCall;
            MEDrebuildContext(e);
            VARmethodChanged(e, false);
        }
        return true;
    });
}

int MEDsyncLocalDefinition(methodeditor& e, recdef& definition)
{
    // On an error the lines are not marked as changed and the context is not rebuilt.
    const int error = e.lines.setVariables(&definition, false, true);
    if (error)
        return error;
    e.lines.changed = true;
    // The naming call takes the new definition, so that lines and values name the new locals.
    MEDrebuildContext(e);
    return 0;
}

// An inherited method's lines are read against the class in its table entry, if that entry has
// one; otherwise the editor's class serves. currentMethod counts from 1.
CLASSREF MEDlinesClass(const methodeditor& e)
{
    if (e.currentMethod >= 1 && size_t(e.currentMethod) <= e.methodTable.size() &&
        e.methodTable[size_t(e.currentMethod - 1)].inherited && MEDhasClass(e.methodTable[size_t(e.currentMethod - 1)].cls))
        return e.methodTable[size_t(e.currentMethod - 1)].cls;
    return e.cls;
}

// Returns a copy that names the editor's own class even while an inherited method is shown;
// e.context itself does not change.
RECREF MEDclassContext(const methodeditor& e)
{
    RECREF ctx = e.context;
    if (MEDhasClass(e.cls)) {
        ctx.owner = e.cls.library;
        ctx.classId = REFbiasClass(e.cls.number);
    }
    return ctx;
}

void MEDrebuildContext(methodeditor& e)
{
    // While a halted call is shown the context belongs to it, and a rebuild would replace its
    // variables with mere names.
    if (e.context.methodCall && e.context.methodCall != e.namingCall)
        return;
    MEDreleaseMethodVariables(e);
    // The class is set even when no method is current, so the context then has a class but no
    // method call.
    if (const CLASSREF lines = MEDlinesClass(e); MEDhasClass(lines)) {
        e.context.owner = lines.library;
        e.context.classId = REFbiasClass(lines.number);
    }
    if (e.currentMethod < 1 || !MEDhasClass(e.cls))
        return;
    recdef* variables = e.lines.getVariables(true);
    if (!variables)
        return;
    const CLASSREF lines = MEDlinesClass(e);
    e.namingCall = new methodcall(nullptr, lines.library, lines.number, 0, 0, 0);
    e.namingCall->setVariables(variables);
    e.context.methodCall = e.namingCall;
}

namespace {

constexpr int greyTextColour = 17;
// The room left between a command's name and its parameters before they go to the column.
constexpr int32_t columnGap = 3;

}  // namespace

void MEDdrawLine(methodeditor& e, os::Dc* dc, const qrect& r, int32_t row, bool highlighted, int32_t y)
{
    const methodlines& l = e.lineList;
    if (row < 1 || size_t(row) > l.rows.size())
        return;
    std::string text = l.rows[size_t(row - 1)];
    int32_t x = r.left;
    if (text.size() >= 6 && text[0] == escapeByte && text[1] == indentCode) {
        uint32_t pixels = 0;
        for (size_t i = 0; i < 4; ++i)
            pixels |= uint32_t(uint8_t(text[2 + i])) << (8 * i);
        // Held to the row's width, so a large indentation cannot push the text beyond the right
        // edge.
        x += int32_t(std::min<uint32_t>(pixels, uint32_t(r.right - r.left)));
        // The runs were counted on the text without its prefix; leaving it in would shift every
        // colour by six characters.
        text.erase(0, 6);
    }
    // One colour for the whole line where the line is not the developer's to change, or shown
    // on the highlight; else the categories' colours.
    const uint32_t plain = GDIgetTextColor(dc);
    bool oneColour = true;
    uint32_t whole = plain;
    if (highlighted)
        whole = plain;
    else if (MEDisInheritedMethod(e, e.currentMethod) && MEDmethodColour(e, e.currentMethod) != MEDplainColour)
        whole = uint32_t(MEDmethodColour(e, e.currentMethod));
    else if (row <= MEDmaxLines && e.lineState[row] != 0)
        whole = GDI_sysColor(greyTextColour);
    else
        oneColour = false;
    // Without colouring every character has kind 0, which makes the line one run and also keeps
    // its parameters from moving to the column.
    const std::vector<uint8_t> kinds =
        l.colouring && size_t(row) <= l.styles.size() ? kindsOf(l.styles[size_t(row - 1)], text.size())
                                                      : std::vector<uint8_t>(text.size(), 0);
    // Measured from the row's edge and not from the indented text, so parameters line up across
    // block levels. With the column at 90, a name ending at 80 sends them there, while one ending
    // at 87 leaves no spare room and they follow directly.
    const int32_t column = r.left - MEDlineMargin + l.parameterColumn;
    for (size_t at = 0; at < text.size();) {
        size_t end = at;
        while (end < text.size() && kinds[end] == kinds[at])
            ++end;
        const int kind = kinds[at];
        uint32_t colour = plain;
        if (oneColour)
            colour = whole;
        else if (kind > 0 && kind < 7 && l.categoryColours[kind] >= 0)
            colour = uint32_t(l.categoryColours[kind]);
        GDIsetTextColor(dc, colour);
        const uint16_t length = uint16_t(std::min<size_t>(end - at, 65535));
        GDIdrawText(dc, x, y, text.data() + at, length, 0);
        x += GDItextWidthDC(dc, text.data() + at, length);
        // The parameters after the command's name (the line's first run) start at the parameter
        // column when it is right of the name.
        if (at == 0 && kind != 0 && l.parameterColumn > MEDlineMargin && x + columnGap < column)
            x = column;
        at = end;
    }
    // Gives the device context back the text colour it came with, since each run has set its own.
    GDIsetTextColor(dc, plain);
}
