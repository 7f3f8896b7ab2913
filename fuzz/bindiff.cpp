// Binary differences and record patches, as calculations receive them from other programs: a
// difference of any bytes applied to an old value, a difference built from two values that turns
// the one into the other, and a serialised list applied as a record patch to a class record row.
//
// Input: a byte (the minimum match length when building), the old value's length (two bytes),
// the old value, then the difference (also taken as the new value, and as a serialised list).
#include <cstring>
#include <memory>
#include <vector>

#include "calc/bindiff.h"
#include "fuzz/harness.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// A class record row of number 7 and version 6: two integers, a text, a list of integers and
// binary columns up to 21, as record patches address them.
crb* recordRow()
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    RECDEFsetColumnType(*def, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnType(*def, 2, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnType(*def, 3, fftdesc{fftChar, 0, 0});
    RECDEFsetColumnType(*def, 4, fftdesc{fftList, 0, 0});
    for (int n = 5; n <= 21; ++n)
        RECDEFsetColumnType(*def, n, fftdesc{fftBinary, 0, 0});
    crb* row = crb::crbFromDef(def, true, false, error);
    row->setLong(1, 7);
    row->setLong(2, 6);
    fldvalbuf t;
    t.setCharData(1, "old text", 8, 0);
    row->assignCol(3, t, true, false, true);
    recdef* inner = RECDEFinit(error);
    RECDEFsetColumnType(*inner, 1, fftdesc{fftInteger, 0, 0});
    auto* list = new qlist(inner, true, false, error);
    for (std::int32_t id : {10, 20, 30}) {
        std::int32_t at = 0;
        list->addRow(&at);
        fldvalbuf cell;
        cell.setLong(id);
        list->putColVal(at, 1, cell);
    }
    fldvalbuf l;
    l.setList(list, true, false);
    row->assignCol(4, l, true, false, true);
    return row;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const int minimum = in.byte();
    const std::string_view old = in.take(in.u16());
    const std::string_view rest = in.rest();
    const auto* oldBytes = reinterpret_cast<const std::uint8_t*>(old.data());
    const auto* restBytes = reinterpret_cast<const std::uint8_t*>(rest.data());
    const auto oldLength = static_cast<std::int32_t>(old.size());
    const auto restLength = static_cast<std::int32_t>(rest.size());

    // Any bytes as a difference: refused, or a value of the length it announces.
    std::vector<std::uint8_t> out;
    if (BDIFFapply(restBytes, restLength, oldBytes, oldLength, out) == 0)
        FUZZcheck(restLength >= 8 && out.size() == (std::uint32_t(restBytes[4]) << 24 | restBytes[5] << 16 |
                                                    restBytes[6] << 8 | restBytes[7]));

    // The same bytes as a new value: its difference from the old one rebuilds it.
    std::vector<std::uint8_t> difference;
    if (BDIFFbuild(restBytes, restLength, oldBytes, oldLength, minimum, difference) == 0) {
        std::vector<std::uint8_t> rebuilt;
        FUZZcheck(BDIFFapply(difference.data(), static_cast<std::int32_t>(difference.size()), oldBytes, oldLength,
                             rebuilt) == 0);
        FUZZcheck(rebuilt.size() == rest.size() && std::memcmp(rebuilt.data(), rest.data(), rest.size()) == 0);
    }

    // As a serialised list: a record patch.
    int error = 0;
    std::unique_ptr<qlist> patch(qlist::qlistFromData(restBytes, restLength, false, nullptr, error));
    if (patch) {
        std::unique_ptr<crb> row(recordRow());
        crb* result = nullptr;
        BDIFFapplyRecordPatch(*patch, *row, result);
        if (result) {
            result->packRow(false, false);
            delete result;
        }
    }
    return 0;
}
