// Serialised lists, as values, list files and web client messages carry them: read into a list,
// every cell read and shown, a few cells changed, and the list serialised again. A list that was
// read back from its own serialised form serialises to the same bytes.
//
// Input: a byte (bit 0 refuse reading, bits 1 and 2 which cell writes to try), then the bytes.
#include <memory>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

std::vector<unsigned char> serialise(qlist& list)
{
    const std::int32_t size = list.packedSize(false);
    FUZZcheck(size >= 0);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    if (size > 0)
        list.packInto(bytes.data(), false);
    return bytes;
}

void readEveryCell(qlist& list)
{
    const std::int32_t rows = list.rowCount() < 64 ? list.rowCount() : 64;
    const int columns = list.colCnt() < 32 ? list.colCnt() : 32;
    for (std::int32_t r = 0; r <= rows + 1; ++r) {
        for (int c = 0; c <= columns + 1; ++c) {
            fldvalbuf v;
            list.getColVal(r, c, 127, 0, v);
            str255 text;
            v.getChar(text);
        }
        str255 text;
        std::int32_t value = 0;
        list.getTextRow(r, text, value);
        list.getRowFlags(r);
    }
    for (int c = 401; c <= 405; ++c) {
        fldvalbuf v;
        list.getColVal(-1, c, fftInteger, 0, v);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const int mode = in.byte();
    const std::string_view bytes = in.rest();
    int error = 0;
    std::unique_ptr<qlist> list(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                     static_cast<std::int32_t>(bytes.size()), mode & 1, nullptr,
                                                     error));
    if (!list)
        return 0;
    readEveryCell(*list);
    std::vector<unsigned char> once = serialise(*list);

    // What it wrote it reads back, and writes the same again (an empty list writes no bytes,
    // which read as an empty list with error 1).
    if (once.empty())
        return 0;
    int again = 0;
    std::unique_ptr<qlist> copy(
        qlist::qlistFromData(once.data(), static_cast<std::int32_t>(once.size()), false, nullptr, again));
    FUZZcheck(copy && again == 0);
    FUZZcheck(copy->rowCount() == list->rowCount() && copy->colCnt() == list->colCnt());
    FUZZcheck(serialise(*copy) == once);

    // Changes: a row added and cells set, then serialised once more.
    if (mode & 2) {
        list->addRow();
        fldvalbuf v;
        v.setLong(mode);
        for (int c = 1; c <= list->colCnt() && c <= 8; ++c)
            list->putColVal(list->rowCount(), c, v);
    }
    if (mode & 4 && list->rowCount() > 0) {
        list->deleteRow(1);
        list->setRowCount(list->rowCount() + 2, false);
    }
    readEveryCell(*list);
    serialise(*list);

    // The same bytes as a value's data, read as its list.
    fldvalbuf value;
    value.setData(fftList, bytes.data(), static_cast<std::int32_t>(bytes.size()), 0);
    value.getList(false, true, false);
    return 0;
}
