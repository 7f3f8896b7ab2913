// Table records of older libraries made current: the old layout block (big-endian) of column 11
// becomes the property row and its column list, the record's flag columns give the flag word, and
// each child record gets its part, column and a position relative to its part. See table.h.
#include <algorithm>
#include <string>

#include "listfields/table.h"
#include "rows/crb.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// The template code a table record with bit 5 of column 13 becomes.
constexpr int32_t plainTemplate = 17;
constexpr size_t headerBytes = 36, columnBytes = 16;
constexpr uint32_t oldLeftStrip = 1u << 30, oldAppend = 1u << 31, oldEditRows = 1u << 29;

uint32_t be32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

uint16_t be16(const std::string& b, size_t at) { return uint16_t(uint8_t(b[at]) << 8 | uint8_t(b[at + 1])); }

crb* propertyRowForChange(wrfmt& format)
{
    crb* record = WRFMTfieldRecordAt(format, true);
    fldval* held = record ? record->getFieldVal(3, true) : nullptr;
    if (!held)
        return nullptr;
    if (held->type() != fftCrb) {
        int error = 0;
        held->setCrb(new crb(error), true);
    }
    return held->getCrb(false);
}

// The layout of the old block into the properties; false (nothing taken) when the block does not
// hold all it claims. The lengths come from the file: each read is checked against the block.
bool readLayout(const std::string& block, uint32_t recordFlags, tblprops& p,
                const std::function<uint32_t(uint32_t)>& mapColour)
{
    if (block.size() < headerBytes + 4)
        return false;
    const uint64_t lead = be32(block, 0);
    const uint64_t header = 4 + lead;
    if (header + headerBytes + 2 > block.size())
        return false;
    const uint64_t n = be16(block, size_t(header + headerBytes));
    const uint64_t first = header + headerBytes + 2;
    if (first + columnBytes * n > block.size())
        return false;
    const size_t h = size_t(header);
    p.at(TBLcolTitleLine) = int32_t(be32(block, h + 18));
    p.at(TBLcolHeaderLine) = int32_t(be32(block, h + 22));
    p.at(TBLcolRowLine) = int32_t(be32(block, h + 26));
    const int32_t a = int16_t(be16(block, h + 30)), b = int16_t(be16(block, h + 32)), c = int16_t(be16(block, h + 34));
    p.at(TBLcolTitleHeight) = a;
    p.at(TBLcolHeaderHeight) = b - a;
    p.at(TBLcolRowHeight) = c - b;
    for (int col : {TBLcolTitleBorder, TBLcolHeaderBorder, TBLcolLeftBorder})
        p.at(col) = 255;
    p.at(TBLcolBodyBorder) = p.at(TBLcolUnused16) = 0;
    for (int col = TBLcolTitleColour; col <= TBLcolUnused20; ++col)
        p.at(col) = int32_t(TBLnoColour);
    auto mapped = [&](uint32_t colour) { return mapColour ? mapColour(colour) : colour; };
    int32_t w = 0;
    p.columns.clear();
    for (uint64_t i = 0; i < n; ++i) {
        const size_t at = size_t(first + columnBytes * i);
        const int32_t line = int32_t(be32(block, at));
        const uint32_t colour = mapped(be32(block, at + 4));
        const int32_t edge = int16_t(be16(block, at + 12));
        const uint8_t flagByte = uint8_t(block[at + 15]);
        if (i == 0 && (recordFlags & oldLeftStrip)) {
            w = edge;
            p.at(TBLcolLeftWidth) = w;
            p.at(TBLcolLeftLine) = line;
            p.at(TBLcolLeftLineColour) = int32_t(colour);
            continue;
        }
        tblcolrow row;
        row.flags = flagByte == 1 ? 6 : 4;
        row.line = line;
        row.colour = colour;
        row.edge = edge - w;
        p.columns.push_back(row);
    }
    std::stable_sort(p.columns.begin(), p.columns.end(),
                     [](const tblcolrow& x, const tblcolrow& y) { return x.edge < y.edge; });
    return true;
}

}  // namespace

void FLDconvertTable(int line, wrfmt& format, const std::function<uint32_t(uint32_t)>& mapColour)
{
    WRFMTsetCurrentField(format, line);
    if (format.currentField() != line)
        return;
    const uint32_t f = uint32_t(format.fieldLong(WRfldFlags)), g = uint32_t(format.fieldLong(WRfldFlags2));
    if (g & (1u << 5)) {
        format.setFieldLong(2, plainTemplate);
        WRFMTsetFieldTextData(format, {});
        return;
    }
    const std::string block = format.fieldColumnBytes(WRfldText);
    crb* row = propertyRowForChange(format);
    if (!row)
        return;
    tblprops p = tblprops::read(row);
    // A property row that was never written keeps no columns of its own: the defaults are not
    // the old table's, so the columns the conversion does not set are read as they are stored.
    for (int c = TBLcolTitleHeight; c <= TBLcolFlags; ++c) {
        fldval* v = row->getFieldVal(c, false);
        p.at(c) = v && !v->isNull() ? v->getLong() : 0;
    }
    const bool layout = readLayout(block, f, p, mapColour);
    uint32_t word = 0;
    word |= (g & 1u) ? TBLflagTitle : 0;
    word |= (g & 2u) ? TBLflagHeader : 0;
    word |= TBLflagRowsSizable;  // bit 5 of column 13 is clear here
    word |= (f & oldLeftStrip) ? TBLflagLeft : 0;
    word |= (f & oldAppend) ? TBLflagAppend : 0;
    word |= (f & oldEditRows) ? TBLflagEditRows : 0;
    p.at(TBLcolFlags) = int32_t(word);
    for (int c : {TBLcolTitleColour, TBLcolHeaderColour, TBLcolLeftColour})
        p.at(c) = int32_t(TBLnoColour);
    if (layout) {
        p.write(*row);
    } else {
        // Only the flags and colours: the layout columns stay as they were.
        for (int c : {TBLcolTitleColour, TBLcolHeaderColour, TBLcolLeftColour, TBLcolFlags})
            row->setLong(c, p.get(c));
    }
    format.setFieldLong(WRfldFlags, int32_t(f & ~(oldLeftStrip | oldAppend | oldEditRows)));
    format.setFieldLong(WRfldFlags2, int32_t(g & ~(1u | 2u | (1u << 5))));
    std::string text;
    if (block.size() >= 4 && 4 + uint64_t(be32(block, 0)) <= block.size())
        text = block.substr(4, be32(block, 0));
    WRFMTsetFieldTextData(format, text);
    if (!layout)
        return;
    const tblprops placed = p;
    const int32_t firsts = format.firstListCount(), seconds = WRFMTsecondListCount(format);
    auto place = [&](int n) {
        WRFMTsetCurrentField(format, n);
        if (format.currentField() != n || (format.fieldLong(WRfldContainer) & 0xFFFF) != line)
            return;
        if (crb* child = WRFMTfieldRecordAt(format, true))
            FLDconvertTableChild(placed, *child, line);
    };
    for (int n = 1; n <= firsts; ++n)
        if (n != line)
            place(n);
    for (int n = 1; n <= seconds; ++n)
        place(16384 + n);
    WRFMTsetCurrentField(format, line);
}

void FLDconvertTableChild(const tblprops& props, crb& child, int32_t tableNumber)
{
    int32_t x = std::max(child.getLong(WRfldLeft), 0), y = std::max(child.getLong(WRfldTop), 0);
    const int32_t t = props.get(TBLcolTitleHeight), h = props.get(TBLcolHeaderHeight), r = props.get(TBLcolRowHeight);
    int part = 0;
    if (y + 1 >= t + h + r) {
        part = TBLpartConverted;
        y -= t + h + r;
    } else if (y + 1 >= t + h) {
        part = TBLpartBody;
        y -= t + h;
    } else if (y + 1 < t) {
        part = TBLpartTitle;
    } else {
        part = TBLpartHeader;
        y -= t;
    }
    int32_t column = 0;
    if (part == TBLpartHeader || part == TBLpartBody) {
        const int32_t w = props.get(TBLcolLeftWidth);
        if (x + 1 >= w) {
            const int32_t count = int32_t(props.columns.size());
            column = count + 1;
            for (int32_t i = 1; i <= count; ++i)
                if (x + 1 < w + props.columns[size_t(i - 1)].edge) {
                    column = i;
                    break;
                }
            x -= w + (column > 1 ? props.columns[size_t(column - 2)].edge : 0);
        }
    }
    child.setLong(WRfldLeft, x);
    child.setLong(WRfldTop, y);
    child.setLong(WRfldContainer, int32_t((uint32_t(column * 256 + part) << 16) | (uint32_t(tableNumber) & 0xFFFF)));
}
