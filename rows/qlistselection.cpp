// The list's row flags and selection: the flags of each row, choosing ranges of rows, and the
// selection kept as a binary value.
#include "rows/qlist.h"

#include "core/byteorder.h"
#include "core/errors.h"
#include "rows/errnums.h"
#include "rows/smartlist.h"
#include "values/services.h"

// Keeps each row's flags in the second byte of its storage, where bit 1 marks the row as selected
// and bit 2 holds a saved selection. The calls for single flags, ranges and binary values work
// through getRowFlags and setRowFlags, which pass the request to the partner list when there is
// one. Row 0 counts as a row, so valid numbers run from 0 to count_. The callers of setRowFlags
// send one selection notification after their writes; setRowFlags itself sends none.
int qlist::getRowFlags(std::int32_t n) const
{
    if (partner_)
        return partner_->frontRowFlags(n);
    if (n < 0 || n > count_ || rowLen_ == 0)
        return 0;
    return rowPtr(n)[1];
}

int qlist::setRowFlags(std::int32_t n, int flags)
{
    if (partner_)
        return partner_->setFrontRowFlags(n, flags);
    if (n < 0 || n > count_ || rowLen_ == 0)
        return 1;
    rowPtr(n)[1] = static_cast<unsigned char>(flags);
    // A private copy of the loaded row carries its flags too.
    if (n == loaded_row_ && forUpdate_ && ownsRow() && packedLength() > 1)
        ownRowBytes()[1] = static_cast<unsigned char>(flags);
    return 0;
}

int qlist::setRowFlag(std::int32_t n, bool on, int which)
{
    if (isRow() || n < 0 || n > count_ || storageRowLength() == 0)
        return 1;
    int bit = which == 0 ? 1 : 2;
    int flags = getRowFlags(n);
    setRowFlags(n, on ? flags | bit : flags & ~bit);
    notifyChange(LSTchangeSelection);
    return 0;
}

bool qlist::getRowFlag(std::int32_t n, int which) const
{
    if (isRow() || n < 0 || n > count_ || storageRowLength() == 0)
        return false;
    return (getRowFlags(n) & (which == 0 ? 1 : 2)) != 0;
}

int qlist::changeSelection(int mode, std::int32_t from, std::int32_t to, void* context, bool checkBreak)
{
    (void)context;
    if (isRow())
        return 1;
    if (storageRowLength() == 0)
        return 0;
    std::int32_t first = from < 0 ? 0 : from;
    std::int32_t last = to > count_ ? count_ : to;
    const LSTfieldServices& fs = LSTfieldServicesGet();
    int result = 0;
    for (std::int32_t n = first; n <= last; ++n) {
        // The break test runs at multiples of 256 above 0. A break returns 3, but rows already
        // handled keep their new flags and the notification still goes out.
        if (checkBreak && n % 256 == 0 && n > 0 && fs.userBreak && fs.userBreak()) {
            result = 3;
            break;
        }
        int f = getRowFlags(n);
        int s = f & 1, saved = (f >> 1) & 1;
        switch (mode) {
        case 0: s = 1; break;
        case 1: s = 0; break;
        case 2: s ^= 1; break;
        case 3: saved = s; break;
        case 4: s = saved; break;
        case 5: std::swap(s, saved); break;
        case 6: s &= saved; break;
        case 7: s |= saved; break;
        case 8: s ^= saved; break;
        default: break;
        }
        // Replaces the two low bits and keeps the rest. In mode 5, flags 6 give s 0 and saved 1;
        // the swap makes them 1 and 0, so 5 is stored.
        setRowFlags(n, (f & ~3) | s | saved << 1);
    }
    notifyChange(LSTchangeSelection);
    return result;
}

int qlist::getSelectionAsBinary(fldval& out)
{
    if (isRow())
        return 1;
    handle bytes;
    if (!bytes.setSize(count_ + 1))
        ERRoutOfMemory(moduleTag, __LINE__);
    for (std::int32_t n = 0; n <= count_; ++n)
        bytes.data()[n] = getRowFlag(n, 0) ? 1 : 0;
    out.setData(fftBinary, bytes.data(), count_ + 1, 0);
    return 0;
}

int qlist::setSelectionFromBinary(fldval& v)
{
    if (isRow())
        return 1;
    unsigned char* data = nullptr;
    std::int32_t length = 0;
    v.getRaw(data, length);
    // Byte n belongs to row n. Data shorter than the list leaves later rows as they were, surplus
    // bytes are ignored, and the saved bit stays.
    for (std::int32_t n = 0; n < length && n <= count_; ++n) {
        int f = getRowFlags(n);
        setRowFlags(n, data[n] ? f | 1 : f & ~1);
    }
    notifyChange(LSTchangeSelection);
    return 0;
}
