// Line-specific attributes of a table's fields: values stored for one field on one line, in a list
// that follows the rows of the shown list (its row count and order stay in step when lines are
// inserted, deleted or sorted). While the edit row stands on a line, that line's values are
// exchanged into the fields, and exchanged back when it leaves. See table.h.
//
// Row n of the list: column 1 the entries, 16 bytes each, big-endian (field number, attribute id
// and 16 unused bits, the integer value or 0, the length of the value's bytes in column 2, 0 for
// an integer); column 2 the bytes of the entries that have them, back to back.
#include <algorithm>
#include <string>

#include "fields/attributes.h"
#include "fields/tree.h"
#include "listfields/table.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Both directions of the entry format count on this size: entriesOf steps by it, and bytesOf
// writes four 4-byte words, which add up to it.
constexpr size_t entryBytes = 16;

struct rowentry {
    int32_t field = 0;
    int32_t id = 0;
    int32_t value = 0;
    int32_t length = 0;
};

// Needs at + 3 to lie inside b; the loop bound in entriesOf sees to that. The uint8_t casts matter
// where char is signed: a byte 0xFF would otherwise widen to 0xFFFFFFFF and overwrite the bytes
// beside it.
uint32_t be32(const std::string& b, size_t at)
{
    return uint32_t(uint8_t(b[at])) << 24 | uint32_t(uint8_t(b[at + 1])) << 16 | uint32_t(uint8_t(b[at + 2])) << 8 |
           uint32_t(uint8_t(b[at + 3]));
}

void put32(std::string& out, uint32_t v)
{
    for (int shift : {24, 16, 8, 0})
        out += char((v >> shift) & 0xFF);
}

std::vector<rowentry> entriesOf(const std::string& bytes)
{
    std::vector<rowentry> out;
    // A tail shorter than one entry is ignored: 20 bytes give one entry, and the last 4 are not
    // read.
    for (size_t at = 0; at + entryBytes <= bytes.size(); at += entryBytes) {
        rowentry e;
        e.field = int32_t(be32(bytes, at));
        // The id sits in the upper half of its word, so 0x00050000 reads as 5. The lower half is
        // dropped here, and bytesOf writes it back as zero.
        e.id = int32_t(be32(bytes, at + 4) >> 16);
        e.value = int32_t(be32(bytes, at + 8));
        e.length = int32_t(be32(bytes, at + 12));
        out.push_back(e);
    }
    return out;
}

std::string bytesOf(const std::vector<rowentry>& entries)
{
    std::string out;
    for (const rowentry& e : entries) {
        put32(out, uint32_t(e.field));
        put32(out, uint32_t(e.id) << 16);
        put32(out, uint32_t(e.value));
        put32(out, uint32_t(e.length));
    }
    return out;
}

std::string cellBytes(qlist& list, int32_t row, int column)
{
    fldval v;
    list.getColVal(row, column, fftBinary, 0, v);
    unsigned char* data = nullptr;
    int32_t length = 0;
    v.getRaw(data, length);
    // An absent or empty cell becomes an empty string, which entriesOf turns into no entries, so a
    // line that never had attributes needs no special case.
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string{};
}

void putCell(qlist& list, int32_t row, int column, const std::string& bytes)
{
    fldval v;
    v.setData(fftBinary, bytes.data(), int32_t(bytes.size()), 0);
    list.putColVal(row, column, v);
}

// Where each entry's bytes start in column 2; false when the lengths claim more than it holds.
bool dataOffsets(const std::vector<rowentry>& entries, size_t dataSize, std::vector<size_t>& out)
{
    // Offsets are a running sum of the lengths: lengths 4, 0 and 6 over 10 bytes give 0, 4 and 4.
    // An integer entry gets an offset too, although it has no bytes, so that out[i] belongs to
    // entries[i]. With 9 bytes the third entry would end at 10 and the row is refused.
    size_t at = 0;
    out.clear();
    for (const rowentry& e : entries) {
        if (e.length < 0 || at + size_t(e.length) > dataSize)
            return false;
        out.push_back(at);
        at += size_t(e.length);
    }
    return true;
}

// One row of the list: its entries, their bytes, and where each entry's bytes start.
struct rowcells {
    std::vector<rowentry> entries;
    std::string data;
    std::vector<size_t> offsets;
    // False, with the row read as empty, when its lengths claim more than its data holds.
    bool read(qlist& list, int32_t line)
    {
        // The two cells are read together because the entries mean nothing without the data their
        // lengths count through. The offsets are derived here and are not stored; write leaves
        // them out.
        entries = entriesOf(cellBytes(list, line, 1));
        data = cellBytes(list, line, 2);
        if (dataOffsets(entries, data.size(), offsets))
            return true;
        *this = rowcells{};
        return false;
    }
    void write(qlist& list, int32_t line) const
    {
        putCell(list, line, 1, bytesOf(entries));
        putCell(list, line, 2, data);
    }
};

// A value in its stored form: an integer (a number, a boolean, a constant as its number) or bytes.
bool storedForm(fldval& value, int32_t& number, std::string& bytes)
{
    bytes.clear();
    // The types listed here are the ones a line attribute can hold. For any other, or a number
    // that does not convert, the result is false and setRowAttribute stores nothing.
    switch (value.type()) {
    case fftInteger:
    case fftNumber:
    case fftBool:
    case fftConstant:
    case fftSequence: {
        bool ok = false;
        number = value.getLongConv(ok);
        return ok;
    }
    case fftBinary: {
        unsigned char* data = nullptr;
        int32_t length = 0;
        value.getRaw(data, length);
        bytes.assign(reinterpret_cast<const char*>(data), size_t(std::max(length, 0)));
        number = 0;
        return true;
    }
    default: return false;
    }
}

void valueOf(const rowentry& e, const std::string& data, size_t offset, fldval& out)
{
    // The length alone decides the form: above 0 the value is binary and the entry's number is
    // ignored, at 0 it is the number. The offset must come from dataOffsets, which has checked
    // that the bytes are there.
    if (e.length > 0)
        out.setData(fftBinary, data.data() + offset, e.length, 0);
    else
        out.setLong(e.value);
}

}  // namespace

// Gives the list that holds the attributes, or null. Reading and clearing pass make as false, so a
// list comes into being only when something is to be stored. The table owns it through rowAttrs,
// and forgetRowAttributeList destroys it, so a pointer got earlier must not be used after that.
qfollower* fldtable::rowAttributeList(bool make)
{
    qlist* shown = getList();
    // A list for another shown list (or one whose list went) is dropped.
    if (rowAttrs && (!shown || shown->serial() != rowAttrsRoot))
        forgetRowAttributeList();
    if (!rowAttrs && make && shown) {
        rowAttrs = std::make_unique<qfollower>(LSTstandard, this);
        rowAttrs->addColumn(nullptr, fftdesc{fftBinary, 0, 0});
        rowAttrs->addColumn(nullptr, fftdesc{fftBinary, 0, 0});
        shown->addFollower(*rowAttrs);
        rowAttrsRoot = shown->serial();
    }
    return rowAttrs.get();
}

// Puts the line's values on the fields and keeps in saved what they replaced. The result is true
// when at least one value was taken; an entry whose field is not found or whose assignment is
// refused is passed over and the others still apply.
bool fldtable::applyRowAttributes(int32_t line, std::vector<tblsaved>& saved)
{
    // Whatever saved still held is lost here, so values applied earlier must be restored before
    // the next apply.
    saved.clear();
    qfollower* list = rowAttributeList(false);
    if (!list || line < 1 || line > list->rowCount())
        return false;
    rowcells row;
    if (!row.read(*list, line))
        return false;
    bool applied = false;
    const std::vector<rowentry>& entries = row.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        fldbasic* f = FLDfindField(this, entries[i].field, false, -1);
        if (!f)
            continue;
        fldval value, previous;
        valueOf(entries[i], row.data, row.offsets[i], value);
        // The present value has to be read before the assignment below overwrites it.
        FLDattribute(f, entries[i].id, FLDopGet, nullptr, previous);
        fldval done;
        if (!FLDattribute(f, entries[i].id, FLDopAssign, &value, done))
            continue;
        tblsaved s;
        s.field = entries[i].field;
        s.id = entries[i].id;
        s.value = std::make_unique<fldval>();
        s.value->assign(previous);
        s.value->makeOwnCopy();
        // Saved only after the assignment worked, so that restoring touches just the attributes
        // that were changed.
        saved.push_back(std::move(s));
        applied = true;
    }
    return applied;
}

void fldtable::restoreRowAttributes(std::vector<tblsaved>& saved)
{
    // Backwards, because a row may name the same attribute twice. If it was 5 and the entries set
    // 7 and then 9, saved holds 5 and 7; undoing gives 7 and then 5, where forward order would
    // leave 7. Fields are looked up again by number, so one that has gone since is skipped.
    for (auto it = saved.rbegin(); it != saved.rend(); ++it)
        if (fldbasic* f = FLDfindField(this, it->field, false, -1)) {
            fldval done;
            FLDattribute(f, it->id, FLDopAssign, it->value.get(), done);
        }
    saved.clear();
}

void fldtable::forgetRowAttributeList()
{
    // Values already put on the fields are not touched: they are taken off later from the saved
    // values in the row state, which do not need this list.
    rowAttrs.reset();
    rowAttrsRoot = 0;
}

bool tblrowstate::apply()
{
    applied = table && table->applyRowAttributes(line, saved);
    return applied;
}

void tblrowstate::restore()
{
    // Does nothing to the fields unless the last apply changed something. Clearing the flag
    // afterwards makes a second restore harmless.
    if (applied && table)
        table->restoreRowAttributes(saved);
    saved.clear();
    applied = false;
}

// Takes the edit row's values off the fields while release is false, and puts them back when it is
// true. Calls come in pairs and may nest: the count going 0, 1, 2, 1, 0 restores at the first step
// and applies at the last. paintRows relies on this, so that what it saves for each painted line
// is the fields' own values and not those of the edit row.
void fldtable::lockRowAttributes(bool release)
{
    if (!release) {
        if (rowAttrLock++ == 0)
            editRow.restore();
        return;
    }
    // A release without a lock changes nothing. loadCurrentRow may have moved the edit row to
    // another line meanwhile; it leaves the values alone while the lock is held, and this apply
    // then uses the new line.
    if (rowAttrLock > 0 && --rowAttrLock == 0)
        editRow.apply();
}

void fldtable::storeRowAttribute(qfollower& list, int32_t line, int32_t field, int id, int32_t number,
                                 const std::string& bytes)
{
    rowcells row;
    // The result may be ignored: a row that cannot be read comes back empty, and the new entry
    // then replaces its contents.
    row.read(list, line);
    auto at = std::find_if(row.entries.begin(), row.entries.end(),
                           [&](const rowentry& e) { return e.field == field && e.id == id; });
    if (at != row.entries.end()) {
        const size_t i = size_t(at - row.entries.begin());
        // The replaced bytes may differ in length, which moves the data of later entries: putting
        // 6 bytes in place of 4 shifts them by 2. The offsets in row are out of date from here on,
        // but write does not use them and the next read works them out anew.
        row.data.replace(row.offsets[i], size_t(at->length), bytes);
        at->length = int32_t(bytes.size());
        at->value = bytes.empty() ? number : 0;
    } else {
        row.entries.push_back(rowentry{field, id, bytes.empty() ? number : 0, int32_t(bytes.size())});
        row.data += bytes;
    }
    row.write(list, line);
}

bool fldtable::setRowAttribute(fldbasic* field, int32_t line, int id, fldval& value)
{
    if (!field || !getList())
        return false;
    qfollower* list = rowAttributeList(true);
    if (!list || line < 1 || line > list->rowCount())
        return false;
    int32_t number = 0;
    std::string bytes;
    if (!storedForm(value, number, bytes))
        return false;
    // On the edit row's line the old values come off before the store and the new set goes on
    // after it. That way the saved values include the field's own value of an attribute that had
    // no entry on this line before. Other lines only need repainting, since paintRows applies
    // their values as it draws.
    const bool loaded = line == editRow.line;
    if (loaded)
        lockRowAttributes(false);
    storeRowAttribute(*list, line, field->number, id, number, bytes);
    if (loaded) {
        lockRowAttributes(true);
        field->invalidateRect(nullptr);
    } else if (bodyWin) {
        WNDinvalidateRect(bodyWin, nullptr);
    }
    return true;
}

bool fldtable::getRowAttribute(fldbasic* field, int32_t line, int id, fldval& result)
{
    qfollower* list = rowAttributeList(false);
    if (!list || !field)
        return false;
    if (line < 1 || line > list->rowCount()) {
        // The result is emptied only for a line outside the list; on the other failures it stays
        // as the caller passed it.
        result.setEmptyChar(0);
        return false;
    }
    rowcells row;
    if (!row.read(*list, line))
        return false;
    for (size_t i = 0; i < row.entries.size(); ++i)
        if (row.entries[i].field == field->number && row.entries[i].id == id) {
            valueOf(row.entries[i], row.data, row.offsets[i], result);
            return true;
        }
    return false;
}

void fldtable::clearRowAttributes(fldbasic* field, int32_t line)
{
    qfollower* list = rowAttributeList(false);
    if (!list)
        return;
    // The edit row gives its values back before the stored ones go, and the release below applies
    // whatever is left for its line.
    lockRowAttributes(false);
    if (!field && line == 0) {
        forgetRowAttributeList();
    } else if (line <= list->rowCount()) {
        const int32_t first = line ? line : 1, last = line ? line : list->rowCount();
        for (int32_t n = first; n <= last; ++n) {
            // kept starts empty and receives only the entries of other fields, so with no field,
            // or a row that cannot be read, the line is written empty. Data is copied along with
            // its entry: removing a field with 4 bytes ahead of another's 6 leaves those 6
            // starting at 0.
            rowcells row, kept;
            if (field && row.read(*list, n))
                for (size_t i = 0; i < row.entries.size(); ++i)
                    if (row.entries[i].field != field->number) {
                        kept.entries.push_back(row.entries[i]);
                        kept.data += row.data.substr(row.offsets[i], size_t(row.entries[i].length));
                    }
            kept.write(*list, n);
        }
    }
    lockRowAttributes(true);
    if (bodyWin)
        WNDinvalidateRect(bodyWin, nullptr);
}

void fldtable::rowAttributesToList(fldval& result)
{
    auto* out = new qlist(LSTstandard);
    out->addColumn(nullptr, fftdesc{fftBinary, 0, 0});
    out->addColumn(nullptr, fftdesc{fftBinary, 0, 0});
    // Cells are copied as raw bytes, one row for each line, including lines without attributes, so
    // that row n still stands for line n. Without attributes the result is a list with two columns
    // and no rows.
    if (qfollower* list = rowAttributeList(false)) {
        for (int32_t n = 1; n <= list->rowCount(); ++n) {
            int32_t made = 0;
            out->insertRow(0, nullptr, 0, &made);
            putCell(*out, made, 1, cellBytes(*list, n, 1));
            putCell(*out, made, 2, cellBytes(*list, n, 2));
        }
    }
    result.setList(out, true, false);
}

bool fldtable::rowAttributesFromList(fldval& value)
{
    qlist* given = value.type() == fftList ? value.getList(false, true, false) : nullptr;
    qlist* shown = getList();
    // A list without rows is refused as well, and the present attributes stay.
    if (!given || given->rowCount() < 1 || !shown)
        return false;
    // Every row is checked before anything changes: the old attributes stay when one is refused.
    const int32_t rows = std::min(given->rowCount(), shown->rowCount());
    std::vector<std::pair<std::string, std::string>> taken;
    for (int32_t n = 1; n <= rows; ++n) {
        std::string entries = cellBytes(*given, n, 1);
        // Cut to whole entries, 40 bytes to 32, so that what is stored is exactly what was
        // checked.
        entries.resize(entries.size() - entries.size() % entryBytes);
        // A list with one column can carry integers only: any entry with a length above 0 fails
        // the check against empty data.
        const std::string data = given->colCount() >= 2 ? cellBytes(*given, n, 2) : std::string{};
        std::vector<size_t> offsets;
        if (!dataOffsets(entriesOf(entries), data.size(), offsets))
            return false;
        taken.emplace_back(entries, data);
    }
    // The edit row's values come off before the old list is dropped, and the release applies those
    // of the new one.
    lockRowAttributes(false);
    forgetRowAttributeList();
    qfollower* list = rowAttributeList(true);
    for (int32_t n = 1; list && n <= rows; ++n) {
        putCell(*list, n, 1, taken[size_t(n - 1)].first);
        putCell(*list, n, 2, taken[size_t(n - 1)].second);
    }
    lockRowAttributes(true);
    if (bodyWin)
        WNDinvalidateRect(bodyWin, nullptr);
    return true;
}
