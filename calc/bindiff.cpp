// Binary differences and record patches, and the functions 85, 86, 160 and 161: see bindiff.h.
//
// Building walks both values while their bytes agree; at a difference it looks for the next
// point where they agree again (a resynchronisation point: a byte of the new value whose next
// `minimum` bytes match the old value at some position) within windows of 20480 bytes on each
// side, searching the middle of the new window first and halving it, so that a large value costs
// about one window per difference rather than the product of the lengths.
#include "calc/bindiff.h"

#include <cstring>

#include "calc/functions.h"
#include "core/byteorder.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t magic[4] = {0x42, 0x44, 0x49, 0x46};
constexpr int32_t windowSize = 20480;
constexpr int headerSize = 16;

uint32_t byteSum(const uint8_t* d, int32_t n)
{
    uint32_t s = 0;
    for (int32_t i = 0; i < n; ++i)
        s += d[i];
    return s;
}

void putLong(Bytes& out, uint32_t v)
{
    uint8_t b[4];
    BYTEputLongBE(v, b);
    out.insert(out.end(), b, b + 4);
}

struct Differ {
    const uint8_t* nw;
    int32_t nn;
    const uint8_t* od;
    int32_t on;
    int m;
    Bytes& out;
    bool written = false;

    void record(int32_t oldStart, int32_t oldEnd, int32_t from, int32_t count)
    {
        if (!written) {
            out.clear();
            out.reserve(size_t(headerSize + 12 + count + 100));
            out.insert(out.end(), magic, magic + 4);
            putLong(out, uint32_t(nn));
            putLong(out, byteSum(nw, nn));
            putLong(out, byteSum(od, on));
            written = true;
        }
        putLong(out, uint32_t(oldStart));
        putLong(out, uint32_t(oldEnd));
        putLong(out, uint32_t(count));
        out.insert(out.end(), nw + from, nw + from + count);
    }

    // Whether new[d] and old[k] and the m bytes after each agree (all inside both values).
    bool agree(int32_t d, int32_t k) const
    {
        if (nw[d] != od[k] || int64_t(d) + m >= nn || int64_t(k) + m >= on)
            return false;
        return std::memcmp(nw + d + 1, od + k + 1, size_t(m)) == 0;
    }

    bool search(int32_t s, int32_t length, int32_t o, int32_t count, int32_t& ni, int32_t& nj) const
    {
        if (length <= 0 || count <= 0)
            return false;
        int32_t d = s + length / 2;
        if (nn - d < m || on - o < m)
            return false;
        for (int32_t k = o; k < o + count; ++k) {
            if (!agree(d, k))
                continue;
            if (!search(s, d - s, o, k - o, ni, nj)) {
                ni = d;
                nj = k;
            }
            return true;
        }
        if (length / 2 < m)
            return false;
        return search(s, length / 2, o, count, ni, nj) || search(d, length / 2, o, count, ni, nj);
    }

    void run()
    {
        int32_t i = 0, j = 0;
        while (i < nn && j < on) {
            if (nw[i] == od[j]) {
                ++i;
                ++j;
                continue;
            }
            int32_t ni = 0, nj = 0;
            int32_t lengthNew = nn - i < windowSize ? nn - i : windowSize;
            int32_t lengthOld = on - j < windowSize ? on - j : windowSize;
            if (search(i, lengthNew, j, lengthOld, ni, nj)) {
                record(j, nj, i, ni - i + 1);
                i = ni + 1;
                j = nj + 1;
            } else {
                record(j, on - 1, i, nn - i);
                i = nn;
                j = on;
            }
        }
        if (i < nn || j < on)
            record(j, on - 1, i, nn - i);
    }
};

}  // namespace

int BDIFFbuild(const uint8_t* newData, int32_t newLength, const uint8_t* oldData, int32_t oldLength, int minimum,
               std::vector<uint8_t>& out)
{
    out.clear();
    if (newLength <= 0 || oldLength <= 0)
        return BDIFFerrEmpty;
    Differ d{newData, newLength, oldData, oldLength, minimum > 0 ? minimum : 64, out};
    d.run();
    return d.written ? 0 : BDIFFerrNothing;
}

int BDIFFapply(const uint8_t* patch, int32_t patchLength, const uint8_t* oldData, int32_t oldLength,
               std::vector<uint8_t>& out)
{
    out.clear();
    if (patchLength <= 0 || oldLength <= 0)
        return BDIFFerrEmpty;
    if (patchLength < 12)
        return BDIFFerrNothing;
    if (std::memcmp(patch, magic, 4) != 0)
        return BDIFFerrNoMagic;
    if (patchLength < headerSize)
        return BDIFFerrNothing;
    int64_t newLength = BYTEgetLongBE(patch + 4);
    uint32_t newSum = BYTEgetLongBE(patch + 8), oldSum = BYTEgetLongBE(patch + 12);
    if (byteSum(oldData, oldLength) != oldSum)
        return BDIFFerrOldSum;
    // Every byte of the result comes from the old value or from the patch.
    if (newLength > int64_t(oldLength) + patchLength)
        return BDIFFerrNewSum;
    out.assign(size_t(newLength), 0);
    int64_t o = 0, p = headerSize, w = 0;
    while (p + 12 <= patchLength) {
        int64_t start = BYTEgetLongBE(patch + p), end = BYTEgetLongBE(patch + p + 4);
        int64_t n = BYTEgetLongBE(patch + p + 8);
        int64_t keep = start - o;
        if (keep < 0 || start > oldLength || w + keep > newLength || p + 12 + n > patchLength ||
            w + keep + n > newLength)
            break;
        if (keep > 0)
            std::memcpy(out.data() + w, oldData + o, size_t(keep));
        w += keep;
        o = end + 1;
        if (n > 0)
            std::memcpy(out.data() + w, patch + p + 12, size_t(n));
        w += n;
        p += 12 + n;
        if (o < 0 || o > oldLength)
            break;
    }
    if (o >= 0 && o < oldLength && w + (oldLength - o) <= newLength) {
        std::memcpy(out.data() + w, oldData + o, size_t(oldLength - o));
        w += oldLength - o;
    }
    if (byteSum(out.data(), int32_t(out.size())) != newSum) {
        out.clear();
        return BDIFFerrNewSum;
    }
    return 0;
}

// ---- record patches ------------------------------------------------------------------------------

namespace {

// One row of a record patch: column code, integer value, changed flag, data.
struct PatchRow {
    int32_t code = 0;
    int32_t value = 0;
    bool changed = false;
    Bytes data;
};

void readPatchRow(qlist& patch, int32_t row, PatchRow& r)
{
    fldvalbuf v;
    patch.getColVal(row, 1, 127, 0, v);
    r.code = CALCintegerOf(v);
    patch.getColVal(row, 2, 127, 0, v);
    r.value = CALCintegerOf(v);
    patch.getColVal(row, 3, 127, 0, v);
    r.changed = CALCintegerOf(v) != 0;
    patch.getColVal(row, 4, 127, 0, v);
    unsigned char* d = nullptr;
    int32_t n = 0;
    v.getRaw(d, n);
    r.data.assign(d, d + (n > 0 ? n : 0));
}

qlist* listIn(crb& row, int column)
{
    fldval* v = row.getFieldVal(column, false);
    return v && v->type() == fftList ? v->getList(false, true, false) : nullptr;
}

// The list of a column of the new row, made over the old row's list definition when missing.
qlist* newListIn(crb& row, int column, qlist* model)
{
    fldval* v = row.getFieldVal(column, true);
    if (!v)
        return nullptr;
    if (v->type() != fftList || !v->getList(false, true, false)) {
        int error = 0;
        auto* l = model ? new qlist(model->definition(), false, true, error) : new qlist(LSTstandard);
        v->setList(l, true, false);
    }
    return v->getList(false, true, false);
}

// A row appended to the list of a list column: from the patch's packed image, or copied from
// the old row's list (for codes 4 and 8, the old row whose first column holds the value). 0 or
// 8096.
int addListRow(const PatchRow& r, crb& old, crb& fresh, int32_t rowNumber, bool& changed)
{
    qlist* from = listIn(old, r.code);
    qlist* to = newListIn(fresh, r.code, from);
    if (!to)
        return BDIFFerrRecordList;
    int32_t at = 0;
    if (to->addRow(&at))
        return BDIFFerrRecordList;
    if (r.changed) {
        int error = 0;
        crb image(to->definition(), false, true, error);
        if (error)
            return BDIFFerrRecordList;
        image.setRowBytes(r.data.data(), int32_t(r.data.size()));
        return to->storeBufferRow(at, image) ? BDIFFerrRecordList : 0;
    }
    if (!from)
        return BDIFFerrRecordList;
    int32_t source = rowNumber;
    if (r.code == 4 || r.code == 8) {
        fldvalbuf first;
        from->getColVal(source, 1, 127, 0, first);
        if (source > from->rowCount() || CALCintegerOf(first) != r.value) {
            source = 0;
            for (int32_t k = 1; k <= from->rowCount() && !source; ++k) {
                from->getColVal(k, 1, 127, 0, first);
                if (CALCintegerOf(first) == r.value)
                    source = k;
            }
            changed = true;
        }
    }
    if (source < 1 || source > from->rowCount())
        return BDIFFerrRecordList;
    return to->copyRow(at, *from, source) ? BDIFFerrRecordList : 0;
}

void copyColumn(crb& old, crb& fresh, int column)
{
    fldvalbuf v;
    old.putFieldVal(column, 127, 0, v, true);
    v.makeOwnCopy();
    fresh.assignCol(column, v, true, false, true);
}

int applyRow(const PatchRow& r, crb& old, crb& fresh, int32_t listRows[22], bool& changed)
{
    if (r.code < 1 || r.code > 21)
        return BDIFFerrRecordCode;
    if (r.changed)
        changed = true;
    switch (r.code) {
    case 1:
    case 2:
    case 11:
    case 21:
        if (r.code == 2 && r.value < 6)
            return BDIFFerrRecordVersion;
        fresh.setLong(r.code, r.value);
        return 0;
    case 4:
    case 5:
    case 8:
    case 14:
    case 20: return addListRow(r, old, fresh, ++listRows[r.code], changed);
    case 6:
    case 7:
    case 15:
    case 17: {
        if (!r.changed) {
            copyColumn(old, fresh, r.code);
            return 0;
        }
        int error = 0;
        recdef* def = RECDEFread(r.data.data(), int32_t(r.data.size()), error);
        if (!def)
            return BDIFFerrRecordList;
        fldvalbuf v;
        v.setRowDef(def, true);
        fresh.assignCol(r.code, v, true, false, true);
        return 0;
    }
    default: {
        if (!r.changed) {
            copyColumn(old, fresh, r.code);
            return 0;
        }
        fftdesc type;
        fresh.getColumnType(nullptr, r.code, type, true);
        fldvalbuf v;
        v.setData(type.type == fftChar || type.type == fftPicture ? type.type : fftBinary, r.data.data(),
                  int32_t(r.data.size()), 0);
        fresh.assignCol(r.code, v, true, false, true);
        return 0;
    }
    }
}

}  // namespace

int BDIFFapplyRecordPatch(qlist& patch, crb& old, crb*& result)
{
    result = nullptr;
    int error = 0;
    crb* fresh = crb::crbFromDef(old.definition(), false, true, error);
    if (!fresh || error) {
        delete fresh;
        return BDIFFerrRecordMissing;
    }
    int32_t rows = patch.rowCount();
    PatchRow r;
    int err = 0;
    if (rows < 1)
        err = BDIFFerrNoMagic;
    else {
        readPatchRow(patch, 1, r);
        if (r.code != 1)
            err = BDIFFerrNoMagic;
        else if (r.value != old.getLong(1))
            err = BDIFFerrRecordValue;
        else if (old.getLong(2) <= 5)
            err = BDIFFerrRecordVersion;
    }
    bool changed = false;
    int32_t listRows[22] = {};
    for (int32_t k = 1; !err && k <= rows; ++k) {
        readPatchRow(patch, k, r);
        err = applyRow(r, old, *fresh, listRows, changed);
    }
    // Nothing changed: the old row stays. An error met on the way is what went wrong; without
    // one there was nothing to apply.
    if (!changed) {
        delete fresh;
        return err ? err : BDIFFerrNothing;
    }
    result = fresh;
    return err;
}

// ---- the functions ---------------------------------------------------------------------------------

namespace {

void rawOf(fldval& v, const uint8_t*& data, int32_t& n)
{
    unsigned char* p = nullptr;
    n = 0;
    v.getRaw(p, n);
    data = p;
}

// The result of a failed difference: a value of no type.
int failWith(CALCcall& c, int error)
{
    c.result().setUndefined();
    CALCsetThreadError(error);
    return 0;
}

// 85, 160: the difference of old to new.
int difference(CALCcall& c)
{
    if (c.count() < 2)
        return failWith(c, BDIFFerrMissing);
    const uint8_t *nw, *od;
    int32_t nn, on;
    rawOf(c.arg(0), nw, nn);
    rawOf(c.arg(1), od, on);
    int minimum = c.id() == 160 && c.has(2) ? CALCintegerOf(c.arg(2)) : 64;
    Bytes out;
    if (int err = BDIFFbuild(nw, nn, od, on, minimum, out))
        return failWith(c, err);
    c.result().setData(fftBinary, out.data(), int32_t(out.size()), 0);
    CALCsetThreadError(0);
    return 0;
}

// 86 with a patch that is a list: a record patch of a class record row.
int recordPatch(CALCcall& c)
{
    fldvalbuf& patch = c.result();
    if (patch.type() != fftList)
        return failWith(c, BDIFFerrNoMagic);
    qlist* list = patch.getList(false, true, false);
    crb* old = c.arg(1).type() == fftCrb ? c.arg(1).getCrb(false) : nullptr;
    if (!list || !old)
        return failWith(c, BDIFFerrRecordMissing);
    crb* result = nullptr;
    int err = BDIFFapplyRecordPatch(*list, *old, result);
    if (result)
        patch.setCrb(result, true);
    else {
        fldvalbuf copy;
        copy.assign(c.arg(1));
        copy.makeOwnCopy();
        patch.take(copy);
    }
    CALCsetThreadError(err);
    return 0;
}

// 86, 161: a difference applied to the old value.
int patchOf(CALCcall& c)
{
    if (c.count() < 2)
        return failWith(c, BDIFFerrMissing);
    const uint8_t *pd, *od;
    int32_t pn, on;
    bool list = c.arg(0).type() == fftList;
    if (c.id() == 86 && list)
        return recordPatch(c);
    rawOf(c.arg(0), pd, pn);
    if (c.id() == 86 && pn >= 4 && std::memcmp(pd, magic, 4) != 0)
        return recordPatch(c);
    rawOf(c.arg(1), od, on);
    Bytes out;
    if (int err = BDIFFapply(pd, pn, od, on, out))
        return failWith(c, err);
    c.result().setData(fftBinary, out.data(), int32_t(out.size()), 0);
    CALCsetThreadError(0);
    return 0;
}

}  // namespace

void CALCaddDifferenceFunctions(CALCfunction* t)
{
    t[85] = difference;
    t[160] = difference;
    t[86] = patchOf;
    t[161] = patchOf;
}
