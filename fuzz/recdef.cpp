// Stored record definitions, as data files, libraries and list values carry them: read, every
// column, index and connection queried, a column looked up by name, then written again. A
// definition read from its own stored form writes the same bytes.
//
// Input: the stored form.
#include <memory>
#include <vector>

#include "core/strings.h"
#include "fuzz/harness.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// RECDEFwrite gets no length, so the size answered by RECDEFstoredSize alone decides how much room
// it has. The vector is allocated to exactly that size, which lets a memory checker see a write
// that goes past it.
std::vector<unsigned char> stored(recdef& def)
{
    const std::int32_t size = RECDEFstoredSize(def);
    FUZZcheck(size >= 0);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    if (size > 0)
        RECDEFwrite(def, bytes.data());
    return bytes;
}

void queryEverything(recdef& def)
{
    const int columns = RECDEFcolumnCount(&def);
    FUZZcheck(columns >= 0 && columns <= RECDEFmaxColumns);
    // Runs one past each end of the columns 1 to columns: with 3 columns, n goes from 0 to 4. The
    // answers are not checked; numbers 0 and 4 only have to be survived.
    for (int n = 0; n <= columns + 1; ++n) {
        str255 text;
        RECDEFgetColumnName(def, n, text);
        RECDEFgetColumnDesc(def, n, text);
        fftdesc type;
        RECDEFgetColumnType(&def, n, type);
        RECDEFgetColumnFlags(&def, n);
        RECDEFgetColumnSourceName(def, n, text);
        int flags = 0;
        RECDEFgetColumnAttr(def, n, flags);
        fldvalbuf v;
        RECDEFgetColumnCalc(def, n, v);
        handle h;
        int kind = 0;
        RECDEFgetColumnData(def, n, h, kind);
        RECDEFgetColumnInit(def, n, h, kind);
        RECDEFgetColumnClass(def, n, text, true);
        RECDEFgetSqlFlags(def, n);
        RECDEFgetSqlName(def, n, text);
        RECDEFgetColumnSetting(def, n);
        RECDEFgetColumnValue(def, n, v);
        RECDEFisColumnEmpty(def, n);
        RECDEFisSimpleType(&def, n);
        // The name is fetched again because the calls above have reused text for other answers.
        if (n >= 1 && n <= columns) {
            RECDEFgetColumnName(def, n, text);
            int found = 0;
            RECDEFfindColumn(def, text, found, true);
            RECDEFmatchColumn(def, text, found, false, false);
        }
    }
    const int indexes = RECDEFindexCount(&def);
    // Unlike the column count, the index count is not checked against a maximum, so the cap of 64
    // bounds the work here and for the parts below.
    for (int i = 0; i <= indexes + 1 && i < 64; ++i) {
        str255 text;
        RECDEFgetIndexName(def, i, text);
        RECDEFgetIndexDesc(def, i, text);
        RECDEFgetIndexOption(def, i);
        RECDEFkeyPart part;
        int option = 0;
        RECDEFgetKey(def, i, part, option);
        const int parts = RECDEFindexPartCount(def, i);
        for (int k = 0; k <= parts && k < 64; ++k)
            RECDEFgetKeyPart(def, i, k, part);
        RECDEFfindIndexForColumn(def, i);
    }
    int number = 0;
    str255 name;
    // number and name are handed back to each call; the guard ends the walk after 300 steps even
    // if the calls keep answering true.
    for (int guard = 0; guard < 300 && RECDEFnextConnection(def, number, name); ++guard) {}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    int error = 0;
    // A definition can come back together with a non-zero error. It is still queried and written,
    // but held to less below.
    recdef* def = RECDEFread(data, static_cast<std::int32_t>(size), error);
    if (!def)
        return 0;
    queryEverything(*def);
    std::vector<unsigned char> once = stored(*def);
    int again = 0;
    recdef* copy = RECDEFread(once.data(), static_cast<std::int32_t>(once.size()), again);
    // Whatever was read must write a form that can be read. Only an input read without error must
    // also give the same column count and bytes, compared with the first rewrite and not with the
    // input.
    FUZZcheck(copy);
    if (error == 0) {
        FUZZcheck(again == 0);
        FUZZcheck(RECDEFcolumnCount(copy) == RECDEFcolumnCount(def));
        FUZZcheck(stored(*copy) == once);
    }
    RECDEFdelete(copy);

    // A buffer over the definition, its columns read from the empty row.
    {
        // The enclosing block destroys b before the definition under it is worked on again and
        // deleted.
        crb b(def, false, true, error);
        for (int c = 1; c <= b.colCount(); ++c)
            if (fldval* v = b.getFieldVal(c, false)) {
                str255 text;
                v->getChar(text);
            }
    }
    RECDEFbuildNameIndex(*def);
    RECDEFdropIndexes(*def);
    // Only the size check inside stored applies here; the bytes are dropped.
    stored(*def);
    RECDEFdelete(def);
    return 0;
}
