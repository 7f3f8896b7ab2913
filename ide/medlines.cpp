// The line list of the method editor: one row per line of the current method, its text made by
// the line codec for the editor's class and context record, moved right by its block level.
//
// A row of a line inside a block starts with the indentation escape: byte 27, code 3 and the
// indentation in pixels as a 4-byte little-endian number. Texts over 239 characters are cut to
// 240 whose last three are full stops.
#include <string>
#include <vector>

#include "exec/linereader.h"
#include "ide/medshared.h"
#include "ide/methodeditor.h"

namespace {

constexpr char escapeByte = 27;
constexpr char indentCode = 3;

}  // namespace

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

void MEDfillLines(methodeditor& e, int first, int last, int select)
{
    if (e.locked)
        return;
    methodlines& l = e.lineList;
    if (first < 1)
        first = 1;
    if (last > MEDmaxLines)
        last = MEDmaxLines;
    if (l.rows.size() < size_t(last)) {
        l.rows.resize(size_t(last));
        l.styles.resize(size_t(last));
    }
    e.lines.computeIndents();
    for (int n = first; n <= last; ++n) {
        std::string text;
        std::vector<uint8_t> runs;
        seqnrec reader;
        if (e.lines.getLine(n, reader) && reader.command())
            reader.lineToText(e.cls, e.context, text, l.colouring ? &runs : nullptr, false);
        l.rows[size_t(n - 1)] = text.empty() ? std::string() : MEDrowText(text, e.lines.indent(n));
        l.styles[size_t(n - 1)] = runs;
    }
    if (select > 0)
        l.currentRow = select;
}
