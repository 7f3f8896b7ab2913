// The editable method line: see lineedit.h.
#include "exec/lineedit.h"

#include <cstring>
#include <string>
#include <vector>

#include "calc/fieldref.h"
#include "calc/paramlists.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/errors.h"
#include "library/linktable.h"
#include "notation/remaprefs.h"
#include "rows/crb.h"
#include "rows/packedrow.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Builds and changes a method line in a packed row that the line object owns, while the reading
// methods of its base work on that same row. A setter turns its value into a column entry, and
// putEntry splits the row into columns, replaces one and writes the whole row out again. Remapping
// works on the same split form, renumbering the references in all columns before one write. The
// command number is kept beside the row, not in it.
constexpr const char* moduleTag = "SEQNREC2";

using bytes = std::string;

// A packed row split into its header and one entry per column (runs are split into one entry per
// column). A damaged row is cut at its first unreadable entry.
struct rowEntries {
    bytes header{1, '\0'};
    std::vector<bytes> columns;

    void read(const uint8_t* p, int32_t n)
    {
        header.assign(1, '\0');
        columns.clear();
        if (!p || n < 2 || 1 + int32_t(p[0]) > n)
            return;
        header.assign(reinterpret_cast<const char*>(p), size_t(1 + p[0]));
        int32_t pos = 1 + p[0];
        while (pos < n && p[pos] != PRend) {
            int32_t size = PRentrySize(p + pos, n - pos);
            // An entry that would pass the end stops the reading. As write closes the row after
            // the last whole entry, whatever followed is lost with the next edit.
            if (size < 0 || pos + 1 + size > n)
                break;
            if (PRisRun(p[pos])) {
                // A run of 3 becomes three one-column runs with the same tag, so that one column
                // can be replaced without touching its neighbours. The write does not join them
                // again.
                for (int k = 0; k < p[pos + 1]; ++k)
                    columns.push_back(bytes{char(p[pos]), char(1)});
            } else {
                columns.emplace_back(reinterpret_cast<const char*>(p + pos), size_t(1 + size));
            }
            pos += 1 + size;
        }
    }
    bytes write() const
    {
        bytes out = header;
        for (const bytes& c : columns)
            out += c;
        out += char(PRend);
        return out;
    }
    // Columns count from 1. A missing one is made by filling up with empty columns: asking for 5
    // in a row of 2 adds 3, 4 and 5. The reference holds only until columns are added again.
    bytes& column(int c)
    {
        while (int(columns.size()) < c)
            columns.push_back(bytes{char(PRrunEmpty), char(1)});
        return columns[size_t(c - 1)];
    }
    // The data of a class-4 entry of the code; false for any other entry.
    bool varData(int c, int code, bytes& data) const
    {
        if (c < 1 || c > int(columns.size()))
            return false;
        const bytes& e = columns[size_t(c - 1)];
        const auto* p = reinterpret_cast<const uint8_t*>(e.data());
        int prefix;
        int32_t n;
        // The stored length is checked against the entry's real size, so a damaged length gives
        // false instead of a read past the end.
        if (e.empty() || PRclassOf(p[0]) != PRclassVar || PRcodeOf(p[0]) != code ||
            !DMreadLength(p, int32_t(e.size()), prefix, n) || prefix + n > int32_t(e.size()))
            return false;
        data.assign(e, size_t(prefix), size_t(n));
        return true;
    }
};

bytes varEntry(int code, const bytes& data)
{
    uint8_t head[8];
    int h = PRputVarHead(head, code, int32_t(data.size()));
    return bytes(reinterpret_cast<const char*>(head), size_t(h)) + data;
}

// Seven bytes: the token, the kind in four bytes and the number in two, high byte first. Number
// 300 ends in 01 2C.
bytes longRef(int32_t kind, int32_t number)
{
    uint8_t t[7] = {TOKlongRef};
    BYTEputLongBE(uint32_t(kind), t + 1);
    BYTEputShortBE(uint16_t(number), t + 5);
    return bytes(reinterpret_cast<const char*>(t), 7);
}

}  // namespace

seqnrec2::seqnrec2(uint16_t command) { command_ = command; }

seqnrec2::seqnrec2(const handle& block, int32_t position) { load(block, position); }

// Points the base's reading fields at the owned row. It must follow each change of the row,
// because resizing may move the bytes and changes the length the base reads by.
void seqnrec2::rebind()
{
    forgetCurrent();
    block_ = &row_;
    offset_ = 0;
    length_ = row_.size();
}

bool seqnrec2::load(const handle& block, int32_t position)
{
    uint16_t command = 0;
    bytes copy;
    {
        // The bytes are copied out, and this reader is gone, before the row changes: the block may
        // be this line's own row, which clear empties.
        seqnrec line;
        if (line.attach(block, position)) {
            command = line.command();
            if (line.dataLength() > 2)
                copy.assign(reinterpret_cast<const char*>(line.data()), size_t(line.dataLength()));
        } else {
            clear();
            return false;
        }
    }
    clear();
    command_ = command;
    if (!copy.empty()) {
        if (!row_.setSize(int32_t(copy.size())))
            ERRoutOfMemory(moduleTag, __LINE__);
        std::memcpy(row_.data(), copy.data(), copy.size());
    }
    rebind();
    return true;
}

void seqnrec2::clear()
{
    seqnrec::clear();
    row_.setSize(0);
    rebind();
}

void seqnrec2::copyFrom(const seqnrec& other)
{
    if (&other == this)
        return;
    // The source may be a reader over this same row, so its bytes and command are taken before
    // clear empties it.
    bytes copy;
    if (other.dataLength() > 2 && other.data())
        copy.assign(reinterpret_cast<const char*>(other.data()), size_t(other.dataLength()));
    uint16_t command = other.command();
    clear();
    command_ = command;
    if (!copy.empty()) {
        if (!row_.setSize(int32_t(copy.size())))
            ERRoutOfMemory(moduleTag, __LINE__);
        std::memcpy(row_.data(), copy.data(), copy.size());
    }
    rebind();
}

void seqnrec2::setCommand(uint16_t command) { command_ = command; }

// Replaces column c with a ready entry, tag included. The entry is copied before the row is
// resized, so it may point into the row itself.
void seqnrec2::putEntry(int c, const uint8_t* entry, int32_t length)
{
    rowEntries r;
    r.read(row_.data(), row_.size());
    r.column(c).assign(reinterpret_cast<const char*>(entry), size_t(length));
    bytes out = r.write();
    if (!row_.setSize(int32_t(out.size())))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::memcpy(row_.data(), out.data(), out.size());
    rebind();
}

// Joins lead and data into one variable-length entry; the lead is the kind byte that callers put
// before tokens. Null or empty parts are left out.
void seqnrec2::putChar(int c, int code, const uint8_t* data, int32_t length, const uint8_t* lead, int32_t leadLength)
{
    bytes d;
    if (lead && leadLength > 0)
        d.append(reinterpret_cast<const char*>(lead), size_t(leadLength));
    if (data && length > 0)
        d.append(reinterpret_cast<const char*>(data), size_t(length));
    bytes e = varEntry(code, d);
    putEntry(c, reinterpret_cast<const uint8_t*>(e.data()), int32_t(e.size()));
}

void seqnrec2::putInteger(int c, int32_t n)
{
    uint8_t e[5] = {PRtag(PRclassFixed, PRcodeInteger)};
    BYTEputLongBE(uint32_t(n), e + 1);
    putEntry(c, e, 5);
}

// Writes nothing when it returns false. A null reference still takes its column, as an empty
// entry.
bool seqnrec2::putFieldRef(int c, const FVALREF& ref)
{
    if (ref.isNull()) {
        const uint8_t empty[2] = {PRrunEmpty, 1};
        putEntry(c, empty, 2);
        return true;
    }
    fldval v;
    if (!FVALsetFieldRef(v, ref))
        return false;
    int kind = 0, number = 0;
    if (v.getFieldRefInline(kind, number)) {
        // The short form is two bytes, kind and number, with no lead byte; remapReferences knows
        // it by that length.
        const uint8_t d[2] = {uint8_t(kind), uint8_t(number)};
        putChar(c, PRcodeFieldRef, d, 2, nullptr, 0);
        return true;
    }
    int itemKind = 0;
    const unsigned char* data = nullptr;
    int32_t length = 0;
    if (!v.getRefItem(itemKind, data, length) || itemKind == SEQkindText)
        return false;
    const uint8_t lead = uint8_t(itemKind);
    putChar(c, PRcodeFieldRef, data, length, &lead, 1);
    return true;
}

void seqnrec2::setOptions(uint32_t word) { putInteger(2, int32_t(word)); }

void seqnrec2::setOption(int n)
{
    // An empty row has no option word to read and counts as 0. Option n is bit n - 1: setting
    // option 3 on word 1 gives 1 | 4 = 5. The mask keeps the shift within 32 bits.
    uint32_t word = length_ > 0 ? uint32_t(ensureLoaded()->readLong(2)) : 0;
    setOptions(word | (1u << ((n - 1) & 31)));
}

void seqnrec2::clearOption(int n)
{
    uint32_t word = length_ > 0 ? uint32_t(ensureLoaded()->readLong(2)) : 0;
    setOptions(word & ~(1u << ((n - 1) & 31)));
}

bool seqnrec2::setRefA(const FVALREF& ref)
{
    // A reference and its number exclude each other: storing the reference sets the number to 0,
    // and setNumberA puts 0 in the reference's column. A refused reference leaves both as they
    // were.
    if (!putFieldRef(3, ref))
        return false;
    putInteger(5, 0);
    return true;
}

bool seqnrec2::setRefB(const FVALREF& ref)
{
    if (!putFieldRef(4, ref))
        return false;
    putInteger(6, 0);
    return true;
}

void seqnrec2::setNumberA(int32_t n)
{
    putInteger(5, n);
    putInteger(3, 0);
}

void seqnrec2::setNumberB(int32_t n)
{
    putInteger(6, n);
    putInteger(4, 0);
}

// A number given by a reference goes in the number's own column, as a kind byte and tokens. Column
// 3 is not touched here, unlike in setNumberA.
void seqnrec2::setNumberATokens(int kind, const uint8_t* tokens, int32_t length)
{
    const uint8_t lead = uint8_t(kind);
    putChar(5, PRcodeFieldRef, tokens, length, &lead, 1);
}

void seqnrec2::setNumberBTokens(int kind, const uint8_t* tokens, int32_t length)
{
    const uint8_t lead = uint8_t(kind);
    putChar(6, PRcodeFieldRef, tokens, length, &lead, 1);
}

void seqnrec2::setParam(int n, int kind, const uint8_t* tokens, int32_t length)
{
    if (n < 0)
        return;
    const uint8_t lead = uint8_t(kind);
    // Parameter 0 is column 1 and parameter 1 is column 7, since columns 2 to 6 hold the options,
    // the two references and the two numbers.
    putChar(n == 0 ? 1 : n + 6, PRcodeChar, tokens, length, &lead, 1);
}

int seqnrec2::setParamFromText(int n, const RECREF& ctx, const uint8_t* text, int32_t length, int kind)
{
    handle tokens;
    int32_t es = 0, ee = 0;
    if (int e = TOKtokenizeParameter(ctx, kind, STRtagInternal, text, length, tokens, es, ee))
        return e;
    setParam(n, kind, tokens.data(), tokens.length());
    return 0;
}

void seqnrec2::setTextParam(const uint8_t* text, int32_t length) { setParam(1, SEQkindText, text, length); }

int seqnrec2::setExternalNumber(const RECREF& ctx, int32_t number)
{
    handle shown;
    detokenizeParam(0, ctx, false, shown);
    std::string text(reinterpret_cast<const char*>(shown.data()), size_t(shown.length() > 0 ? shown.length() : 0));
    size_t open = text.find('(');
    // Only the part from the first parenthesis on is kept: Rate(a, b) with number 12 becomes 12(a,
    // b), and a name alone becomes 12().
    std::string args = open == std::string::npos ? "()" : text.substr(open);
    if (args.back() != ')')
        args += ')';
    std::string call = std::to_string(number) + args;
    return setParamFromText(0, ctx, reinterpret_cast<const uint8_t*>(call.data()), int32_t(call.size()),
                            SEQkindExternal);
}

void SEQfillLinkTable(const SEQlinkTable& links, klinktab& table)
{
    table.setMode(LINKrenumber);
    table.setKind(links.kind);
    // Numbers the old table does not name keep their number.
    for (int32_t n = 1; n <= RECDEFmaxColumns; ++n)
        table.add(n, n);
    for (const auto& [from, to] : links.numbers)
        table.add(from, to);
}

void seqnrec2::remapReferences(const RECREF& ctx, const SEQlinkTable& links, bool& changed)
{
    klinktab table(LINKrenumber, links.kind);
    SEQfillLinkTable(links, table);
    remapReferences(ctx, table, changed);
}

void seqnrec2::remapReferences(const RECREF& ctx, klinktab& table, bool& changed)
{
    changed = false;
    if (row_.size() <= 2)
        return;
    rowEntries r;
    r.read(row_.data(), row_.size());
    bytes data, out;
    // References A and B and the field references of numbers A and B: a short pair, or an item
    // kind followed by its tokens.
    auto remapRef = [&](int c) {
        // A plain integer in column 5 or 6 is not a variable-length entry, so it is passed over
        // here.
        if (!r.varData(c, PRcodeFieldRef, data) || data.size() < 2)
            return;
        auto* d = reinterpret_cast<const uint8_t*>(data.data());
        if (data.size() == 2) {
            // Worked on as a copy, because the remap may change the context and ctx must still
            // serve the columns that follow.
            RECREF context = ctx;
            int32_t kind = d[0], number = d[1];
            bool ch = false;
            CLIPremapRefParts(context, kind, number, table, ch);
            if (!ch || table.mode() == LINKfindTaskVars) {
                changed = changed || ch;
                return;
            }
            if (table.mode() == LINKunbind && context.movedToParent) {
                // An unbound variable is written by its path, which the short pair cannot hold.
                FVALREF ref(kind, int16_t(number));
                ref.context = context;
                uint8_t path[256];
                int32_t used = 0;
                if (ref.writeTokens(sizeof path, path, used) && used > 0) {
                    r.column(c) = varEntry(PRcodeFieldRef, bytes(1, char(2)) + bytes(reinterpret_cast<char*>(path), size_t(used)));
                    changed = true;
                }
                return;
            }
            // A pair holds a kind up to 127 and a number up to 255. Number 255 moved to 256
            // becomes eight bytes, the item kind and a long token, and a later remap takes it by
            // the item branch below.
            if (kind < 0 || kind > 127 || number < 0 || number > 255) {
                // The pair no longer fits the short form: a long reference token holds it.
                bytes item = bytes(1, char(2)) + longRef(kind, number);
                r.column(c) = varEntry(PRcodeFieldRef, item);
            } else {
                r.column(c) = varEntry(PRcodeFieldRef, bytes{char(kind), char(number)});
            }
            changed = true;
            return;
        }
        bool ch = false;
        // A failed remap counts as no change, and the column keeps its tokens.
        if (CLIPremapReferences(ctx, d[0], d + 1, int32_t(data.size() - 1), table, ch, out) || !ch)
            return;
        changed = true;
        if (!out.empty())
            r.column(c) = varEntry(PRcodeFieldRef, bytes(1, char(d[0])) + out);
    };
    for (int c : {3, 4, 5, 6})
        remapRef(c);
    // Every parameter: its kind byte and tokens.
    for (int c = 1; c <= int(r.columns.size()); ++c) {
        // Column 2 holds the options and 3 to 6 were handled above, which leaves column 1 and
        // those from 7 on as parameters.
        if (c >= 2 && c <= 6)
            continue;
        if (!r.varData(c, PRcodeChar, data) || data.size() < 2)
            continue;
        auto* d = reinterpret_cast<const uint8_t*>(data.data());
        bool ch = false;
        if (CLIPremapReferences(ctx, d[0], d + 1, int32_t(data.size() - 1), table, ch, out) || !ch)
            continue;
        changed = true;
        if (!out.empty())
            r.column(c) = varEntry(PRcodeChar, bytes(1, char(d[0])) + out);
    }
    // In these modes changed may come back true although the stored row stays as it was: the split
    // copy is simply dropped.
    if (!changed || table.mode() == LINKfindTaskVars || table.mode() == LINKcollectNumbers ||
        table.mode() == LINKcollectFileClasses)
        return;
    bytes row = r.write();
    if (!row_.setSize(int32_t(row.size())))
        ERRoutOfMemory(moduleTag, __LINE__);
    std::memcpy(row_.data(), row.data(), row.size());
    rebind();
}
