// Packed rows, as records of data files and the rows of lists hold them: a row of any bytes read
// through every reader, changed and packed again, under columns of every type, with large values
// kept outside the row in a stand-in file when the buffer is bound to one.
//
// Input: a byte (bits 0 to 3 the column count - 1, bit 4 bound to a file, bit 5 a fixed layout),
// for each column its type (an index into the table below), subtype and maximum length (two
// bytes); a value (harness.h) to write; then the row.
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "rows/crb.h"
#include "rows/packedrow.h"
#include "rows/recdef.h"
#include "rows/services.h"
#include "values/fldval.h"

namespace {

const std::int32_t types[] = {fftChar,     fftBool,     fftDate,   fftSequence, fftNumber,    fftInteger,
                              fftPicture,  fftBinary,   fftList,   fftRowDef,   fftCrb,       fftItemRef,
                              fftFieldRef, fftConstant, fftObject, fftObjRef,   fftReference, fftEmpty};

// Blocks outside the row, by the last byte of their address.
std::map<int, std::string> blocks;

CRBfileServices standInFile()
{
    CRBfileServices fs;
    fs.storeExternal = [](crb&, const unsigned char* bytes, std::int32_t length, unsigned char addr[4]) {
        int at = addr[3] ? addr[3] : static_cast<int>(blocks.size() % 255) + 1;
        blocks[at].assign(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
        addr[0] = addr[1] = addr[2] = 0;
        addr[3] = static_cast<unsigned char>(at);
        return true;
    };
    fs.readExternal = [](crb&, const unsigned char addr[4], std::int32_t maximum, handle& out, bool& incomplete) {
        auto found = blocks.find(addr[3]);
        if (found == blocks.end())
            return 1201;
        auto n = static_cast<std::int32_t>(found->second.size());
        if (maximum > 0 && n > maximum) {
            n = maximum;
            incomplete = true;
        }
        if (!out.setSize(n > 0 ? n : 1))
            return 1109;
        std::memcpy(out.data(), found->second.data(), static_cast<std::size_t>(n));
        out.setLength(n);
        return 0;
    };
    fs.deleteExternal = [](crb&, const unsigned char addr[4]) { blocks.erase(addr[3]); };
    return fs;
}

void readEveryColumn(crb& b)
{
    const int columns = b.colCount();  // reading past them grows the buffer
    for (int c = -3; c <= columns + 1; ++c) {
        b.readLong(c);
        b.readNum(c);
        int form, code;
        const unsigned char* data;
        std::int32_t length;
        b.readCharData(c, form, data, length);
        bool fromRow;
        b.readText(c, data, length, fromRow);
        if (fromRow && length > 0)
            FUZZcheck(data >= b.rowBytes() && data + length <= b.rowBytes() + b.packedLength());
        b.locateEntry(c, code, data, length);
        if (data && length > 0 && data >= b.rowBytes() && data < b.rowBytes() + b.packedLength())
            FUZZcheck(data + length <= b.rowBytes() + b.packedLength());
        b.columnBytes(c, data, length);
        crb* nested = nullptr;
        b.readCrb(c, nested);
        delete nested;
        unsigned char raw[300];
        for (int rawCode : {3, 4, 8, 10, 12}) {
            b.readRaw(nullptr, c, rawCode, c & 1, sizeof raw, raw, length);
            FUZZcheck(length <= static_cast<std::int32_t>(sizeof raw));
        }
    }
    for (int c = 1; c <= columns; ++c) {
        fldval* v = b.getFieldVal(c, false);
        if (!v)
            continue;
        str255 text;
        v->getChar(text);
        unsigned char* data;
        std::int32_t length;
        v->getRaw(data, length);
    }
    for (int n = -1; n >= -4; --n)
        b.getHidden(n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZsetUp();
    FUZZinput in(data, size);
    const int mode = in.byte();
    const int columns = 1 + (mode & 15);
    int error = 0;
    recdef* def = RECDEFinit(error);
    for (int c = 1; c <= columns; ++c) {
        std::int32_t type = types[in.byte() % (sizeof types / sizeof types[0])];
        int subtype = in.byte();
        std::int32_t length = in.u16();
        RECDEFsetColumnType(*def, c, fftdesc{type, static_cast<std::int16_t>(subtype), length});
    }
    fldvalbuf value;
    FUZZvalue(in, value);
    const std::string_view row = in.rest();

    const ROWservices saved = ROWserviceTable();
    ROWservices withFile = saved;
    withFile.file = standInFile();
    ROWsetServices(withFile);
    blocks.clear();
    {
        crb b(def, true, false, error);
        if (mode & 16)
            b.setFileClass(reinterpret_cast<dmfileclass*>(&blocks));  // any binding will do
        std::string bytes(row);
        if (mode & 32) {
            // As a list of fixed layout keeps its rows: every image is of the fixed row size.
            b.computeFixedLayout(1);
            const std::int32_t fixedSize = b.fixedRowSize(1);
            if (fixedSize > 1 << 16) {
                ROWsetServices(saved);
                return 0;
            }
            bytes.resize(static_cast<std::size_t>(fixedSize));
        }
        b.setRowBytes(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
        readEveryColumn(b);

        // Changes: the value into a column, a hidden column, then packed and read again.
        const int target = 1 + static_cast<int>(bytes.size() % static_cast<std::size_t>(columns));
        b.assignCol(target, value, true, false, false);
        b.setHidden(-2, static_cast<std::int32_t>(bytes.size()));
        b.packRow(true, false);
        FUZZcheck(b.packedLength() >= 2);
        str255 written;
        if (fldval* v = b.getFieldVal(target, false))
            v->getChar(written);
        readEveryColumn(b);

        // The packed row read by a second buffer (a text column reads back as written), and its
        // entries copied into a third.
        crb copy(b.definition(), false, false, error);
        if (mode & 32)
            copy.computeFixedLayout(1);
        copy.setRowBytes(b.rowBytes(), b.packedLength());
        fftdesc type;
        RECDEFgetColumnType(b.definition(), target, type);
        // (Texts only: a 0 is stored as the empty value of its type, and reads back as one. A
        // fixed layout cuts a text to its slot, as its lists refuse it before; text of another
        // character set is stored converted.)
        if (type.type == fftChar && !(mode & (16 | 32))) {
            str255 read;
            if (fldval* v = copy.getFieldVal(target, false))
                v->getChar(read);
            if (read.tag() == written.tag())
                FUZZcheck(read.length() == written.length() &&
                          std::memcmp(read.chars(), written.chars(), static_cast<std::size_t>(read.length())) == 0);
        }
        readEveryColumn(copy);
        std::vector<std::int16_t> all;
        for (int c = 1; c <= columns; ++c)
            all.push_back(static_cast<std::int16_t>(c));
        crb target2(b.definition(), false, false, error);
        b.copyColumnsTo(target2, columns, all.data(), false);
        readEveryColumn(target2);
        b.inlineExternal(true);
        b.cutToColumnCount();
        b.packRow(false, false);
    }
    ROWsetServices(saved);
    return 0;
}
