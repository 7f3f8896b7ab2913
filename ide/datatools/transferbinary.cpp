// The binary transfer format (format 4): see transferchannels.h.
//
// A file is the magic "ZDT " and then records: a tag byte, a length and that many data bytes. The
// length is one byte for 0 to 253, byte 254 and a big-endian 16-bit length, or byte 255 and a
// big-endian 32-bit length. Tag 240 is the header (version 2, column count, record count: all
// big-endian, the count -1 while it is open), 241 a column name, 242 the end of the header, 243 the
// start of a record, 244 the end of the data; every other tag is one value of the current record,
// the tag being its kind code and the data its column form with a presence byte first (0 NULL).
//
// What a reader takes from a file is bounded: no value above XFRmaxValueBytes, no more bytes than
// the source holds, and names only of file class columns, so a damaged or hostile file ends the
// import with 10107 and names nothing but columns.
#include <cstring>

#include "core/byteorder.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "ide/idenums.h"
#include "ide/datatools/transferchannels.h"
#include "print/chardest.h"
#include "values/fldval.h"

namespace {

constexpr int32_t localValueBytes = 256;

int lengthBytes(int32_t length, unsigned char* out)
{
    if (length <= 252) {
        out[0] = uint8_t(length);
        return 1;
    }
    if (length <= 65534) {
        out[0] = 254;
        BYTEputShortBE(uint16_t(length), out + 1);
        return 3;
    }
    out[0] = 255;
    BYTEputLongBE(uint32_t(length), out + 1);
    return 5;
}

// The name of a column reference as the header names it.
std::string nameOf(const FVALREF& ref)
{
    if (ref.isNull())
        return std::string();
    fldval name;
    DMgetRefValue(ref, 1, name);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    name.getCharData(STRtagOs, data, length);
    return std::string(reinterpret_cast<const char*>(data), size_t(length > 0 ? length : 0));
}

// The kind codes a value record may carry.
bool knownKind(int tag)
{
    switch (tag) {
    case 1: case 2: case 3: case 4: case 6: case 10: case 11: case 12: case 13: case 14: case 15: case 16:
    case 18: case 19: case 20: case 21: case 22: case 23: return true;
    default: return false;
    }
}

}  // namespace

int XFRkindOfValue(const fldval& value)
{
    switch (value.type()) {
    case fftChar: return value.subtype() == 1 ? 2 : 1;
    case fftBool: return 11;
    case fftDate: return 10;
    case fftSequence: return 6;
    case fftNumber: return 3;
    case fftInteger: return 4;
    case fftPicture: return 13;
    case fftList: return value.subtype() == 1 ? 21 : 14;
    case fftRowDef: return 15;
    case fftCrb: return 16;
    case fftItemRef: return 18;
    case fftFieldRef: return 19;
    case fftConstant: return 20;
    case fftObject: return 22;
    case fftObjRef: return 23;
    default: return 12;
    }
}

// ---- export ----

int xfrbinary::setDestination(int destination, const qfile& file, bool closeOnDelete, int32_t argument)
{
    if (destination != PRIdestTextFile && destination != PRIdestPort)
        return XFRerrBadSource;
    return xfrchannel::setDestination(destination, file, closeOnDelete, argument);
}

int xfrbinary::writeRecord(int tag, const unsigned char* data, int32_t length)
{
    unsigned char head[6];
    head[0] = uint8_t(tag);
    int n = 1 + lengthBytes(length, head + 1);
    if (int e = PRIwriteBytes(destination_, head, n))
        return e;
    return length > 0 ? PRIwriteBytes(destination_, data, length) : 0;
}

int xfrbinary::writeHeader(int32_t recordCount)
{
    unsigned char header[8];
    BYTEputShortBE(XFRbinaryVersion, header);
    BYTEputShortBE(uint16_t(columns.count), header + 2);
    BYTEputLongBE(uint32_t(recordCount), header + 4);
    return writeRecord(XFRtagHeader, header, 8);
}

int xfrbinary::beginExport()
{
    if (destination_ == PRIdestTextFile && file_.isOpen())
        file_.setSize(0);
    if (int e = PRIwriteBytes(destination_, XFRmagic, 4))
        return e;
    PRIOUTflushDest(destination_);
    headerPosition_ = destination_ == PRIdestTextFile ? file_.size() : 0;
    if (int e = writeHeader(-1))
        return e;
    if (names.empty())
        for (int c = 1; c <= columns.count; ++c)
            names.push_back(nameOf(columns.columns[c]));
    for (const std::string& name : names)
        if (!name.empty())
            if (int e = writeRecord(XFRtagName, reinterpret_cast<const unsigned char*>(name.data()), int32_t(name.size())))
                return e;
    inRecord_ = false;
    begun_ = true;
    return writeRecord(XFRtagEndHeader, nullptr, 0);
}

int xfrbinary::writeField(int, fldval& value)
{
    if (!inRecord_) {
        if (int e = writeRecord(XFRtagRecord, nullptr, 0))
            return e;
        inRecord_ = true;
        ++written_;
    }
    const int code = XFRkindOfValue(value);
    int32_t length = 0;
    value.encodeColumn(code, true, 0x7fffffff, nullptr, length, true);
    unsigned char local[localValueBytes];
    unsigned char* buffer = local;
    if (length > localValueBytes) {
        if (scratch_.size() < size_t(length))
            scratch_.resize(size_t(length));
        buffer = scratch_.data();
    }
    value.encodeColumn(code, true, length, buffer, length, true);
    return writeRecord(code, buffer, length);
}

int xfrbinary::endRecord()
{
    inRecord_ = false;
    return 0;
}

int xfrbinary::finishExport()
{
    // An export that ended before anything was written still leaves a transfer file, an empty one.
    if (!begun_)
        if (int e = beginExport())
            return e;
    int e = writeRecord(XFRtagEnd, nullptr, 0);
    PRIOUTflushDest(destination_);
    if (e == 0 && destination_ == PRIdestTextFile && file_.isOpen()) {
        // The header gets the real record count; the port keeps -1.
        unsigned char header[10];
        header[0] = XFRtagHeader;
        header[1] = 8;
        BYTEputShortBE(XFRbinaryVersion, header + 2);
        BYTEputShortBE(uint16_t(columns.count), header + 4);
        BYTEputLongBE(uint32_t(written_), header + 6);
        e = file_.writeAt(header, headerPosition_, 10);
        file_.flush();
    }
    return e;
}

// ---- import ----

int xfrbinary::setSource(int kind, const qfile& file, bool closeOnDelete)
{
    if (kind != XFRsourceFile && kind != XFRsourcePort)
        return XFRerrBadSource;
    return xfrchannel::setSource(kind, file, closeOnDelete);
}

// Reads exactly count bytes; a short read is a damaged file.
int xfrbinary::readBytes(int32_t count, std::vector<unsigned char>& out)
{
    out.clear();
    if (count == 0)
        return 0;
    handle data;
    int r = read(count, true, false, data);
    if (r == XFRtimedOut) {
        RTsetErrCode(XFRerrTimeOut, nullptr);
        return r;
    }
    if (r == XFRcancelled || r == XFRerrNoMemory)
        return r;
    if (r != 0 || data.length() != count)
        return XFRerrDamaged;
    out.assign(data.data(), data.data() + count);
    return 0;
}

int xfrbinary::readRecord(int& tag, std::vector<unsigned char>& data)
{
    std::vector<unsigned char> head;
    if (int e = readBytes(2, head))
        return e;
    tag = head[0];
    int32_t length = head[1];
    if (length == 254 || length == 255) {
        std::vector<unsigned char> more;
        if (int e = readBytes(length == 254 ? 2 : 4, more))
            return e;
        uint32_t big = length == 254 ? BYTEgetShortBE(more.data()) : BYTEgetLongBE(more.data());
        if (big > uint32_t(XFRmaxValueBytes))
            return XFRerrDamaged;
        length = int32_t(big);
    }
    if (sourceKind_ == XFRsourceFile && length > file_.size())
        return XFRerrDamaged;
    return readBytes(length, data);
}

int xfrbinary::beginImport(const RECREF& context)
{
    std::vector<unsigned char> magic;
    int e = readBytes(4, magic);
    if (e == XFRtimedOut || e == XFRcancelled || e == XFRerrNoMemory)
        return e;
    if (e || std::memcmp(magic.data(), XFRmagic, 4) != 0)
        return XFRerrDamaged;
    int tag = 0;
    std::vector<unsigned char> data;
    if ((e = readRecord(tag, data)))
        return e;
    if (tag != XFRtagHeader || data.size() < 8)
        return XFRerrDamaged;
    const int version = BYTEgetShortBE(data.data());
    if (version == 3)
        return XFRerrNewerVersion;
    if (version != XFRbinaryVersion)
        return XFRerrDamaged;
    names.clear();
    bool anyResolved = false;
    for (;;) {
        if ((e = readRecord(tag, data)))
            return e;
        if (tag == XFRtagEndHeader)
            break;
        if (tag != XFRtagName || names.size() >= size_t(XFRmaxColumns))
            continue;
        names.emplace_back(data.begin(), data.end());
        const int n = int(names.size());
        if (data.size() >= 255)
            continue;
        str255 name;
        name.set(data.data(), int(data.size()), STRtagOs);
        name.convertCharset(STRtagInternal);
        FVALREF ref;
        if (!DMresolveColumnName(context, name, ref) || !REFisFileClassKind(ref.getKind()))
            continue;
        if (!anyResolved) {
            FVALREF main = columns.mainFile;
            columns.clear();
            columns.mainFile = main;
            columns.mainFile = ref;
            columns.mainFile.setNumber(0);
            anyResolved = true;
        }
        columns.columns[n] = ref;
        if (n > columns.count)
            columns.count = int16_t(n);
    }
    if ((e = readRecord(tag, data)))
        return e;
    if (tag == XFRtagEnd) {
        endOfData = true;
        return 0;
    }
    if (tag != XFRtagRecord)
        return XFRerrDamaged;
    atRecordStart_ = false;
    return 0;
}

int xfrbinary::readField(int, fldval& value)
{
    if (endOfData)
        return XFRendOfData;
    if (atRecordStart_)
        return XFRendOfRecord;
    int tag = 0;
    std::vector<unsigned char> data;
    if (int e = readRecord(tag, data))
        return e;
    if (tag == XFRtagRecord) {
        atRecordStart_ = true;
        return XFRendOfRecord;
    }
    if (tag == XFRtagEnd) {
        endOfData = true;
        return XFRendOfData;
    }
    if (!knownKind(tag))
        return XFRerrDamaged;
    value.decodeColumn(tag, FVALdefaultSubtype, true, data.data(), int32_t(data.size()));
    return 0;
}

int xfrbinary::skipRecord()
{
    fldval scratch;
    for (;;) {
        int r = readField(0, scratch);
        if (r == XFRendOfRecord) {
            atRecordStart_ = false;
            return 0;
        }
        if (r)
            return r;
    }
}
