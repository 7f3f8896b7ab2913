// A search leaf whose value is one column of the levels around, read where it lies instead of
// evaluated (see joinquery.h): which leaves may be read so, and the read, from the bytes of a
// record a walk handed out untaken when there is one.
#include "calc/tokens.h"
#include "core/byteorder.h"
#include "datafile/dataman.h"
#include "datafile/joinquery.h"
#include "datafile/joinshared.h"
#include "datafile/records.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "datafile/search.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// The column a calculation names when it is nothing else, in its context: false when it is more.
bool onlyColumn(const dmsearchnode& leaf, FVALREF& out)
{
    const uint8_t* s = leaf.tokens;
    const int32_t length = leaf.tokenLength;
    if (!s || length < 2)
        return false;
    int32_t size = 0;
    if (s[0] == TOKlongRef && length >= 7) {
        out.kind = static_cast<int32_t>(BYTEgetLongBE(s + 1));
        out.number = static_cast<int16_t>((s[5] << 8) | s[6]);
        size = 7;
    } else if (s[0] >= 0x80) {
        out.kind = s[0] & 0x7F;
        out.number = static_cast<int16_t>(s[1]);
        size = 2;
    } else {
        return false;
    }
    if (TOKtokenSize(s, 0, length, false) != size || (length > size && (s[size] != TOKend || length > size + 1)))
        return false;
    if (leaf.context)
        out.context = *leaf.context;
    return REFisFileClassKind(out.kind) && out.number > 0;
}

}  // namespace

bool dmjoincursor::readStandingLeaf(dmsearchnode& leaf)
{
    // Read so for the last row, with nothing run since: the checks of that read hold as they did,
    // and a fixed entry of the record this query handed out is taken from its bytes straight.
    // The value is set whole, inline: nothing is freed before or copied after.
    const size_t id = static_cast<size_t>(leaf.id);
    if (leaf.id < 0 || id >= plainLeaves.size() || plainLeaves[id] != 1 || !still || plainStill[id] != still ||
        !leaf.precomputed)
        return false;
    const DMkeptBinding& binding = plainBindings[id];
    if (!binding.file || binding.file->pendingRow.query != this)
        return false;
    const dmbuffer& b = *binding.file;
    const unsigned char* entry = kept.data() + (b.pendingRow.at - 1);
    dmtrans* use = t ? t : DMcurrentTrans();
    if (!use || !b.fixedFromImage(entry + 4, static_cast<int32_t>(joinshared::getRef(entry)), plainColumns[id].number,
                                  *leaf.precomputed))
        return false;
    TRANSused(*use);
    return true;
}

bool dmjoincursor::readPlainLeaf(dmsearchnode& leaf)
{
    if (leaf.id < 0 || leaf.id >= 1024 || !leaf.column)
        return false;
    const size_t id = static_cast<size_t>(leaf.id);
    if (plainLeaves.size() <= id) {
        plainLeaves.resize(id + 1, 0);
        plainColumns.resize(id + 1);
        plainBindings.resize(id + 1);
        plainStill.resize(id + 1, 0);
    }
    if (plainLeaves[id] == 0) {
        // Of one type with the column compared, the value converts to nothing else: whole numbers
        // and numbers only, which read the same whichever way.
        fftdesc compared, read;
        FVALREF& column = plainColumns[id];
        bool plain = onlyColumn(leaf, column) && DMgetFieldRefName(t, *leaf.column, compared, nullptr) &&
                     DMgetFieldRefName(t, column, read, nullptr) && compared.type == read.type &&
                     compared.subtype == read.subtype && (read.type == fftInteger || read.type == fftNumber);
        plainLeaves[id] = plain ? 1 : 2;
    }
    if (plainLeaves[id] != 1)
        return false;
    const FVALREF& column = plainColumns[id];
    // From the bytes of a record handed out untaken, else where it lies. A binding found standing
    // while the gathering has stayed still since stands without the check (only running code moves
    // a binding).
    DMkeptBinding& kept = plainBindings[id];
    const bool stands = still && plainStill[id] == still;
    if (stands && readStandingLeaf(leaf))
        return true;
    if (DMreadPendingKept(t, column, *leaf.precomputed, kept, stands ? &kept : nullptr)) {
        // Found standing under this stillness, not by a read just made: marked used here.
        if (dmtrans* use = stands ? (t ? t : DMcurrentTrans()) : nullptr)
            TRANSused(*use);
        plainStill[id] = still;
        return true;
    }
    plainStill[id] = 0;
    int c = 0;
    if (crb* b = DMkeptPlainColumn(t, column, c, plainBindings[id]); b && b->plainScalar(c, *leaf.precomputed))
        return true;
    if (const fldval* at = DMpeekFieldRef(t, column))
        leaf.precomputed->assign(*at);
    else
        DMreadFieldRef(t, column, *leaf.precomputed);
    return true;
}
