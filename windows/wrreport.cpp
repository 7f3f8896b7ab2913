// Report classes: the settings record and its list, measures, and the line operations of the
// report designer.
//
// A report field's top (column 5) is a line number, at most 1000; section dividers (kind 80)
// start the sections. Lines beyond 1000 cannot be shown, so inserting a line drops the fields
// pushed past them.
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "calc/fieldref.h"
#include "library/classref.h"
#include "library/qspec.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

// Also the bound of the claimed table in WRFMTsortReportFields, which has one entry for each line
// from 0 to 1000.
constexpr int maxLine = 1000;
// Row n of the stored list goes with entries[n], for n from 1 to 9; entries[0] has no row.
constexpr int settingsRows = 9;

// A null record or a missing column gives an empty WRFMTvalue, so callers need no test of their
// own. A qlist can be passed too: the value then comes from its loaded row.
void readValue(crb* r, int column, WRFMTvalue& out)
{
    fldval* v = r ? r->getFieldVal(column, false) : nullptr;
    out = v ? WRFMTvalueOf(*v) : WRFMTvalue{};
}

// The counterpart of readValue. It asks for the column for change, and does nothing when there is
// no record or no value.
void writeValue(crb* r, int column, const WRFMTvalue& in)
{
    if (fldval* v = r ? r->getFieldVal(column, true) : nullptr)
        WRFMTsetValue(*v, in);
}

}  // namespace

// Takes a value apart into type, subtype and bytes, so that it can be held outside its record;
// WRFMTsetValue puts it back. A null value gives an empty WRFMTvalue.
WRFMTvalue WRFMTvalueOf(fldval& value)
{
    WRFMTvalue out;
    if (value.isNull())
        return out;
    // A reference held in its short form has no bytes of its own: kept in its packed form.
    fldvalbuf packed;
    fldval* from = &value;
    // The packing is done on a separate copy, so the caller's value keeps its form. Type, subtype
    // and bytes below are then all taken from that copy and agree with each other.
    if (value.type() == fftFieldRef) {
        packed.assign(value);
        packed.makeOwnCopy();
        FVALpackFieldRef(packed);
        from = &packed;
    }
    out.type = from->type();
    out.subtype = from->subtype();
    unsigned char* data = nullptr;
    int32_t length = 0;
    from->getRaw(data, length);
    if (data && length > 0)
        out.bytes.assign(reinterpret_cast<const char*>(data), size_t(length));
    return out;
}

// Type 0 stands for no value and is written as an empty character value; remapReferences skips
// such entries by the same test.
void WRFMTsetValue(fldval& value, const WRFMTvalue& in)
{
    if (in.type == 0)
        value.setEmptyChar(0);
    else
        value.setData(in.type, in.bytes.data(), int32_t(in.bytes.size()), in.subtype);
}

namespace {

// Makes the list for a report that has none yet. The column types must stay in step with the
// reader and the writer below: 1 is the reference, 2 the flag bits, 3 to 6 the numbers. Null means
// that no record definition could be made.
qlist* newSettingsList()
{
    int error = 0;
    recdef* d = RECDEFinit(error);
    if (!d)
        return nullptr;
    const fftdesc types[6] = {{fftBinary, 0, 0}, {fftInteger, 0, 0}, {fftNumber, 0, 0},
                              {fftNumber, 0, 0}, {fftNumber, 0, 0},  {fftNumber, 0, 0}};
    for (int c = 1; c <= 6; ++c)
        RECDEFsetColumnType(*d, c, types[c - 1]);
    return new qlist(d, true, false, error);
}

}  // namespace

int WRFMTscreenPpi() { return 96; }

// Stored measures are thousandths of an inch. In metric mode the result is in centimetres, rounded
// to the given decimals: 1234 with 2 decimals is 3.134 cm, so 3.13. Otherwise the decimals are not
// used and 1234 gives 1.234.
double WRFMTmeasureToNumber(int decimals, int32_t stored)
{
    double x = stored;
    if (FONTmetric()) {
        double scale = std::pow(10.0, decimals);
        x = std::round(x * 2.54 * scale / 1000.0) / scale * 1000.0;
    }
    return x / 1000.0;
}

// Converts back to thousandths of an inch: 2.54 in metric mode becomes 2540, then 1000. A rounded
// number does not return to its exact origin: 1234 shown as 3.13 comes back as 1232.
bool WRFMTnumberToMeasure(int, double number, int32_t& out, bool allowNegative)
{
    double x = number * 1000.0;
    if (FONTmetric())
        x = x * 100.0 / 254.0;
    // The limit is tested after the conversion, so it is the same stored measure in both modes: 30
    // inches, or about 76.2 cm. With allowNegative, -1 is also a valid measure, so callers must go
    // by the returned bool and not by out.
    if (x < (allowNegative ? -30000.0 : 0.0) || x > 30000.0) {
        out = -1;
        return false;
    }
    out = int32_t(std::lround(x));
    return true;
}

// Null when the class does not exist, when its construction reports an error, or when it has no
// record; a half-built format is released here and does not reach the caller.
std::unique_ptr<wrfmt> WRFMTconstructFromData(const CLASSREF& cls)
{
    if (!CLASSREF::exists(cls))
        return nullptr;
    int error = 0;
    auto f = std::make_unique<wrfmt>(cls.library, cls.number, true, &error);
    return error || !f->hasRecord() ? nullptr : std::move(f);
}

// The result is reset first, so a class that is no report gives the defaults. The settings record
// and the list are read independently: a missing record does not stop the list from being read.
// Nothing is created on the way.
void WRFMTgetReportProperties(wrfmt& f, WRFMTreportProps& out)
{
    out = WRFMTreportProps{};
    if (!f.report_)
        return;
    crb* r = f.subRecord(WRmainReportSettings, false);
    if (r) {
        out.col1 = int16_t(r->getLong(1));
        out.col2 = int16_t(r->getLong(2));
        out.col17 = int16_t(r->getLong(17));
        out.col3 = int16_t(r->getLong(3));
        out.col4 = int16_t(r->getLong(4));
        out.col8 = int16_t(r->getLong(8));
        out.col5 = int16_t(r->getLong(5));
        out.col7 = int16_t(r->getLong(7));
        out.col6 = r->getLong(6) != 0;
        out.col12 = r->getLong(12) != 0;
        out.col15 = r->getLong(15) != 0;
        out.col16 = r->getLong(16) != 0;
        out.col10 = int16_t(r->getLong(10));
        // Derived on reading; the writer stores col10 and does not look at this member.
        out.col10set = out.col10 != 0;
        out.col11 = uint8_t(r->getLong(11));
        readValue(r, 13, out.col13);
        readValue(r, 14, out.col14);
    }
    crb* main = f.mainRecord();
    fldval* v = main ? main->getFieldVal(WRmainReportList, false) : nullptr;
    qlist* list = v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
    if (!list)
        return;
    // Rows past the ninth are not read, and a shorter list leaves the remaining entries at their
    // defaults.
    int32_t rows = std::min<int32_t>(list->isRow() ? 1 : list->rowCount(), settingsRows);
    for (int32_t row = 1; row <= rows; ++row) {
        WRFMTreportEntry& e = out.entries[row];
        list->loadRow(row, false);
        readValue(list, 1, e.reference);
        uint32_t bits = uint32_t(list->getLong(2));
        for (int b = 0; b < 5; ++b)
            e.flags[b] = (bits >> b) & 1u;
        // The numbers are not in column order: numbers[0] is column 4, numbers[1] column 6,
        // numbers[2] column 3 and numbers[3] column 5. The writer spells out the same pairs, so a
        // change here must be made there too.
        static const int columns[4] = {4, 6, 3, 5};
        for (int i = 0; i < 4; ++i) {
            fldval* n = list->getFieldVal(columns[i], false);
            e.numbers[i] = n ? n->getNum() : 0.0;
        }
    }
}

// Writes the complete set, not single settings: a caller that changes one must first fill the
// structure with WRFMTgetReportProperties, as remapReferences does, or the others are overwritten
// with defaults.
void WRFMTsetReportProperties(wrfmt& f, const WRFMTreportProps& in)
{
    if (!f.report_ || !f.hasRecord())
        return;
    f.markChanged();
    crb* r = f.subRecord(WRmainReportSettings, true);
    crb* main = f.mainRecord();
    if (!r || !main)
        return;
    r->setLong(1, in.col1);
    r->setLong(2, in.col2);
    r->setLong(17, in.col17);
    r->setLong(3, in.col3);
    r->setLong(4, in.col4);
    r->setLong(5, in.col5);
    r->setLong(7, in.col7);
    r->setLong(10, in.col10);
    r->setLong(6, in.col6);
    r->setLong(15, in.col15);
    r->setLong(16, in.col16);
    r->setLong(11, in.col11);
    r->setLong(12, in.col12);
    r->setLong(8, in.col8);
    writeValue(r, 13, in.col13);
    writeValue(r, 14, in.col14);

    fldval* v = main->getFieldVal(WRmainReportList, true);
    qlist* list = v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
    if (!list) {
        list = newSettingsList();
        if (!list)
            return;
        v->setList(list, true, false);
        // Fetched back from the value, so that the rows below are written to the list the record
        // holds.
        list = v->getList(false, true, false);
    }
    // WRFMTgetReportProperties leaves its last row loaded, so the row is let go before the row
    // count changes.
    list->unloadRow();
    list->setRowCount(settingsRows, false);
    for (int32_t row = 1; row <= settingsRows; ++row) {
        const WRFMTreportEntry& e = in.entries[row];
        list->loadRow(row, true);
        writeValue(list, 1, e.reference);
        // Bits 0 to 4 are the flags and are rebuilt; the higher bits of the stored row are kept. A
        // stored 0x23 with just flags[2] set becomes 0x20 | 0x04 = 0x24.
        uint32_t bits = uint32_t(list->getLong(2)) & ~0x1fu;
        for (int b = 0; b < 5; ++b)
            bits |= e.flags[b] ? 1u << b : 0u;
        list->setLong(2, int32_t(bits));
        list->setNum(3, e.numbers[2]);
        list->setNum(4, e.numbers[0]);
        list->setNum(5, e.numbers[3]);
        list->setNum(6, e.numbers[1]);
        list->markChanged(0);
    }
    list->unloadRow();
    main->markChanged(WRmainReportSettings);
    main->markChanged(WRmainReportList);
    f.markSlotChanged(FMTslotProperties);
}

void WRFMTinsertReportLine(wrfmt& f, int32_t line)
{
    if (!f.report_)
        return;
    f.markChanged();
    // Runs from the last field to the first, because a deletion renumbers the fields after it;
    // those still to be visited keep their numbers.
    for (int n = f.firstListCount(); n >= 1; --n) {
        WRFMTsetCurrentField(f, n);
        int32_t top = int16_t(f.fieldLong(WRfldTop));
        if (top > maxLine)
            WRFMTdeleteField(f);
        else if (top >= line && top < maxLine)
            f.setFieldLong(WRfldTop, top + 1);
    }
    // Field numbers may have shifted through deletions, so no field is left selected.
    f.current_ = 0;
}

// Deletes the fields on lines first to last and closes the gap. For 10 to 12, a field on 13 moves
// to 10 and one on 9 stays. A range with last before first changes nothing.
void WRFMTremoveReportLines(wrfmt& f, int32_t first, int32_t last)
{
    int32_t count = last - first + 1;
    if (!f.report_ || count <= 0)
        return;
    f.markChanged();
    // Backwards for the same reason as in WRFMTinsertReportLine.
    for (int n = f.firstListCount(); n >= 1; --n) {
        WRFMTsetCurrentField(f, n);
        int32_t top = int16_t(f.fieldLong(WRfldTop));
        if (top > last)
            f.setFieldLong(WRfldTop, top - count);
        else if (top >= first)
            WRFMTdeleteField(f);
    }
    f.current_ = 0;
}

// Works in steps that depend on each other: dividers get a line each, other fields leave the
// dividers' lines, each field gets a sort key, and the rows are exchanged into key order. The
// number in current, if given, is changed to follow its field.
bool WRFMTsortReportFields(wrfmt& f, int* current, bool byColumnOnly)
{
    if (!f.report_)
        return false;
    qlist* list = f.fieldList(false, false);
    int32_t rows = list ? list->rowCount() : 0;
    if (rows == 0)
        return false;
    int saved = f.current_;
    bool changed = false;
    std::vector<bool> claimed(maxLine + 1, false);
    // The nearest free line: after the line first, else before it; -1 when none is free.
    auto freeLine = [&](int32_t line) {
        for (int32_t l = line + 1; l <= maxLine; ++l)
            if (!claimed[size_t(l)])
                return l;
        for (int32_t l = line - 1; l >= 0; --l)
            if (!claimed[size_t(l)])
                return l;
        return int32_t(-1);
    };
    for (int32_t row = 1; row <= rows; ++row) {
        f.current_ = row;
        if (f.fieldKind() != WRkindDivider)
            continue;
        // The clamp keeps the index inside claimed, whatever the column holds.
        int32_t line = std::clamp<int32_t>(int16_t(f.fieldLong(WRfldTop)), 0, maxLine);
        // The first divider in list order keeps a contested line. Dividers on 4, 4 and 5 end on 4,
        // 5 and 6: the second takes 5, which pushes the third on.
        if (claimed[size_t(line)]) {
            int32_t moved = freeLine(line);
            if (moved < 0)
                continue;
            f.setFieldLong(WRfldTop, moved);
            line = moved;
            changed = true;
        }
        claimed[size_t(line)] = true;
    }
    // A separate pass, since a divider later in the list can still claim a line; which lines are
    // free is known once all dividers are placed. The fields moved here claim nothing, so several
    // may share one line.
    for (int32_t row = 1; row <= rows; ++row) {
        f.current_ = row;
        int kind = f.fieldKind();
        if (kind == WRkindDivider || kind == WRkindSpecial)
            continue;
        int32_t line = int16_t(f.fieldLong(WRfldTop));
        if (line < 0 || line > maxLine || !claimed[size_t(line)])
            continue;
        int32_t moved = freeLine(line);
        if (moved < 0)
            continue;
        crb* r = WRFMTfieldRecordAt(f, true);
        r->setLong(WRfldTop, moved);
        r->setLong(WRfldOffset, 0);
        changed = true;
    }
    std::vector<std::pair<int64_t, int32_t>> keys;
    for (int32_t row = 1; row <= rows; ++row) {
        f.current_ = row;
        int kind = f.fieldKind();
        int32_t line = int16_t(f.fieldLong(WRfldTop));
        int64_t key = 0;
        if (kind == WRkindSpecial)
            key = int64_t(line) * 65536;
        else if (kind == WRkindDivider)
            key = int64_t(line) * 65536 + 1;
        else if (kind < 65 || kind == 74 || byColumnOnly)
            key = int64_t(line) * 65536 + int16_t(f.fieldLong(WRfldLeft)) + 100;
        else {
            int32_t section = 0;
            for (int32_t l = std::min(line, maxLine) - 1; l >= 0; --l)
                if (claimed[size_t(l)]) {
                    section = l;
                    break;
                }
            key = int64_t(section) * 65536 + row;
        }
        keys.emplace_back(key, row);
    }
    // The row is the second half of each pair, so equal keys keep their present order.
    std::stable_sort(keys.begin(), keys.end());
    // perm[i] is the old row that belongs at position i; index 0 is not used.
    std::vector<int32_t> perm(size_t(rows) + 1, 0);
    bool moved = false;
    for (size_t i = 0; i < keys.size(); ++i) {
        perm[i + 1] = keys[i].second;
        moved = moved || keys[i].second != int32_t(i + 1);
    }
    if (moved) {
        list->unloadRow();
        // where[r]: the position row r stands at now; at[p]: the row standing at position p.
        std::vector<int32_t> where(size_t(rows) + 1), at(size_t(rows) + 1);
        for (int32_t i = 1; i <= rows; ++i)
            where[size_t(i)] = at[size_t(i)] = i;
        // Each round settles position i for good, so a row is looked up where it stands now and
        // not where it began. For perm 3, 1, 2, rows 1 and 3 are exchanged, then 2 and 3, and the
        // third round finds its row in place.
        for (int32_t i = 1; i <= rows; ++i) {
            int32_t from = where[size_t(perm[size_t(i)])];
            if (from == i)
                continue;
            list->exchangeRows(i, from);
            // Must be read before the swap, which overwrites this entry.
            int32_t displaced = at[size_t(i)];
            std::swap(at[size_t(i)], at[size_t(from)]);
            where[size_t(perm[size_t(i)])] = i;
            where[size_t(displaced)] = from;
        }
        f.markSlotChanged(WRslotFirstList);
        if (current)
            for (int32_t i = 1; i <= rows; ++i)
                if (perm[size_t(i)] == *current) {
                    *current = i;
                    break;
                }
    }
    // The number is restored, not the field: after a reordering it can mean another one. A caller
    // that has to follow a field passes its number in current.
    f.current_ = saved;
    return changed;
}
