// The first inputs of the fuzz targets, made by the project's own writers, in the input layout
// that each target's file describes.
//
//   fuzz_seeds <corpus folder>     writes <folder>/<target>/seed-NN for every target
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "calc/bindiff.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/base64.h"
#include "rows/variant.h"
#include "core/resbundle.h"
#include "core/strings.h"
#include "core/unicode.h"
#include "datafile/datafile.h"
#include "datafile/dmforwards.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/io.h"
#include "datafile/records.h"
#include "datafile/remote.h"
#include "datafile/searchclass.h"
#include "datafile/transaction.h"
#include "exec/compiler.h"
#include "exec/linereader.h"
#include "exec/methodcopy.h"
#include "exec/methodline.h"
#include "exec/taskfmt.h"
#include "fuzz/datafiles.h"
#include "fuzz/harness.h"
#include "datafile/index.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/instbinary.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "os/jpeg.h"
#include "os/png.h"
#include "platform/colpalette.h"
#include "platform/colpix.h"
#include "platform/gdipixmap.h"
#include "platform/packbits.h"
#include "platform/sharedpict.h"
#include "library/colourmap.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/errnums.h"
#include "server/frame.h"
#include "values/fldval.h"

namespace {

using bytes = std::string;

class writer {
public:
    writer(std::string folder, const char* target) : folder_(std::move(folder) + "/" + target)
    {
        std::filesystem::create_directories(folder_);
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            if (e.path().filename().string().rfind("seed-", 0) == 0)
                std::filesystem::remove(e.path());
    }
    ~writer() { std::printf("%s: %d seeds\n", folder_.c_str(), count_); }
    void operator()(const bytes& b)
    {
        char name[16];
        std::snprintf(name, sizeof name, "seed-%02d", ++count_ % 100);
        std::ofstream(folder_ + "/" + name, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    }

private:
    std::string folder_;
    int count_ = 0;
};

bytes u16(unsigned n) { return bytes{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)}; }
bytes u32(std::uint32_t n) { return u16(n & 0xFFFF) + u16(n >> 16); }
bytes byte(int b) { return bytes(1, static_cast<char>(b)); }
bytes counted(const bytes& b) { return byte(static_cast<int>(b.size())) + b; }
bytes numberBytes(double d)
{
    bytes b(8, '\0');
    std::memcpy(b.data(), &d, 8);
    return b;
}
bytes handleBytes(const handle& h) { return bytes(reinterpret_cast<const char*>(h.data()), std::size_t(h.length())); }

// Values in the layout of FUZZvalue.
bytes intValue(std::int32_t n) { return byte(0) + u32(static_cast<std::uint32_t>(n)); }
bytes numValue(double d, int subtype) { return byte(1) + byte(subtype) + numberBytes(d); }
bytes textValue(const bytes& t) { return byte(4) + u16(static_cast<unsigned>(t.size())) + t + byte(0); }
bytes dateValue(int y, int m, int d, int h, int min, int subtype)
{
    datestamptype s{};
    s.year = static_cast<std::int16_t>(y);
    s.month = static_cast<std::uint8_t>(m);
    s.day = static_cast<std::uint8_t>(d);
    s.hour = static_cast<std::uint8_t>(h);
    s.minute = static_cast<std::uint8_t>(min);
    s.hasDate = y != 0;
    s.hasTime = h != 0 || min != 0;
    bytes raw(sizeof s, '\0');
    std::memcpy(raw.data(), &s, sizeof s);
    return byte(3) + byte(subtype) + raw;
}

// ---- conversions ---------------------------------------------------------------------------------

void unicodeSeeds(const std::string& folder)
{
    writer put(folder, "unicode");
    const bytes texts[] = {"plain ASCII text", bytes("caf\xE9 na\xEFve \xC0\xFF\x80\x9F", 14), "", "x"};
    for (const bytes& t : texts) {
        const auto* p = t.data();
        const auto n = static_cast<std::int32_t>(t.size());
        CHRconvToOs utf8(true, p, n, STRtagInternal);
        put(byte(0) + bytes(reinterpret_cast<const char*>(utf8.dataPtr()), std::size_t(utf8.len())));
        CHRconvToUtf16 utf16(utf8.dataPtr(), utf8.len(), true, true);
        put(byte(2 | 4) + bytes(reinterpret_cast<const char*>(utf16.dataPtr()), std::size_t(utf16.len()) * 2));
        for (int encoding : {1501, 1503, 1506}) {
            CHRconvToUnicodeEncoding e(encoding, p, n, true);
            put(byte(1 | ((encoding - 1500) << 3) | 4) +
                bytes(reinterpret_cast<const char*>(e.dataPtr()), std::size_t(e.len())));
        }
    }
    put(byte(0) + bytes("\xC0\xAF\xED\xA0\x80\xF8\x88\x80\x80\x80\xF4\x90\x80\x80\xE2\x82"));  // malformed
}

void base64Seeds(const std::string& folder)
{
    writer put(folder, "base64");
    const bytes sources[] = {
        "", "f", "fo", "foo", "foob", "fooba", "foobar", bytes("\0\xFF\x10\x80", 4), bytes(100, 'z')};
    for (const bytes& s : sources) {
        std::int32_t n = static_cast<std::int32_t>(s.size());
        auto text = B64encode(reinterpret_cast<const unsigned char*>(s.data()), n);
        put(bytes(text.get(), std::size_t(n)));
    }
    put("Zm9v\r\nYmFy\n");
    put("Zm9vYg");
    put("QQ==QUJD");
    put("Zm9v!");
}

void variantSeeds(const std::string& folder)
{
    writer put(folder, "variant");
    auto emit = [&](const qvariant& v) {
        bytes b(static_cast<std::size_t>(v.binarySize()), '\0');
        v.writeBinary(reinterpret_cast<unsigned char*>(b.data()));
        put(b);
    };
    qvariant v;
    emit(v);
    v.setText("ab", 2);
    emit(v);
    v.setBoolean(true);
    emit(v);
    v.setNumber(-0.5);
    emit(v);
    v.setInteger(1234);
    emit(v);
    datestamptype s{};
    s.year = 2026;
    s.month = 12;
    s.day = 18;
    s.hasDate = 1;
    v.setDate(s);
    emit(v);
    auto* a = new qvariantarray(3, 2);
    a->item(1, 1)->setInteger(5);
    a->item(1, 2)->setBoolean(true);
    a->item(1, 3)->setText("ab", 2);
    a->item(2, 1)->setBytes("\x01\x02", 2, VARpicture);
    auto* inner = new qvariantarray(1, 1);
    inner->item(1, 1)->setNumber(2.5);
    a->item(2, 2)->setArray(inner, true);
    v.setArray(a, false);
    emit(v);
}

void htmlQuerySeeds(const std::string& folder)
{
    writer put(folder, "htmlquery");
    auto be = [](std::uint32_t n) {
        return bytes{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
    };
    auto counted32 = [&](const bytes& b) { return be(static_cast<std::uint32_t>(b.size())) + b; };
    qvariant v;
    v.setInteger(21);
    std::int32_t n = 0;
    auto parm = v.toBase64(n);
    put("ZarvoLibrary=L&ZarvoClass=T&a=1+2&RSname=x&b=1+2%4a%zz");
    put("RSrval=&RSparm1=" + bytes(parm.get(), static_cast<std::size_t>(n)) + "&ConnectionID=0123456789ABCDEF0123456789ABCDEF");
    put("&&" + counted32("a=1") + be(2) + "\1" + counted32("n.txt") + counted32("f") + be(7) + counted32("text") + "\0" +
        counted32("b.bin") + counted32("g") + be(8) + counted32(bytes(16500, 'x')));
}

void oemSeeds(const std::string& folder)
{
    writer put(folder, "oemtext");
    bytes all;
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    put(all);
    put("plain text");
    put("\xC9\xCD\xBB\xBA \xB0\xB1\xB2 \x82\x8A");
}

void regexSeeds(const std::string& folder)
{
    writer put(folder, "regex");
    const std::pair<bytes, bytes> cases[] = {
        {"b+", "abbbc"},
        {"^abc", "abcabc"},
        {"(a|ab)(c|bcd)", "abcd"},
        {"((a)|b)*", "ab"},
        {"[]x]+", "a]x]b"},
        {"[a-c-e]+", "zdcbez"},
        {"\\(\\*\\)", "f(*)"},
        {"(x)?y", "y"},
        {".*a", "bababx"},
        {"x*(xy|x)*z", "xxxyxz"},
        {"(a|ab)*c", "ababac"},
        {"(a)(b)(c)(d)(e)(f)(g)(h)(i)", "abcdefghi"},
        {"(a|a)*(b|c)", bytes(24, 'a')},
        {"[^a-z0-9]+$", "abc!!"},
        {"a?b|c*d+", "cccdd"},
    };
    for (const auto& [pattern, text] : cases)
        put(counted(pattern) + text);
}

bytes bundleBytes(const RESbundleWriter& w)
{
    std::vector<std::uint8_t> b = w.bytes();
    return bytes(reinterpret_cast<const char*>(b.data()), b.size());
}

void resbundleSeeds(const std::string& folder)
{
    writer put(folder, "resbundle");
    put(bundleBytes(RESbundleWriter()));
    RESbundleWriter w;
    w.add(RESBtext, 1, "first text");
    w.add(RESBtext, 2, "");
    w.add(RESBdialog, 100, bytes(40, '\x01'));
    w.add(RESBdata, 0xFFFFFFFF, "last");
    put(bundleBytes(w));
    RESbundleWriter one;
    one.add(RESBicon, 7, bytes(300, '\x7F'));
    put(bundleBytes(one));
}

void pngSeeds(const std::string& folder)
{
    writer put(folder, "png");
    struct shape {
        std::uint32_t w, h;
        os::PngFormat fmt;
    } shapes[] = {{1, 1, os::PngBgr24},
                  {3, 2, os::PngBgr24},
                  {4, 4, os::PngBgra32},
                  {8, 3, os::PngPalette8},
                  {17, 1, os::PngBgra32}};
    std::vector<std::uint8_t> palette(256 * 4);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<std::uint8_t>(i * 7);
    for (const shape& s : shapes) {
        const int stride = static_cast<int>(s.w * (s.fmt / 8));
        std::vector<std::uint8_t> rows(std::size_t(stride) * s.h);
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<std::uint8_t>(i * 31 + 5);
        std::vector<std::uint8_t> out;
        if (os::pngEncode(s.w, s.h, s.fmt, rows.data(), stride, palette.data(), out) == os::PngOk)
            put(byte(s.fmt == os::PngBgr24 ? 1 : 2) + bytes(reinterpret_cast<const char*>(out.data()), out.size()));
    }
}

// JPEG files of a few sizes and qualities, and one cut short.
void jpegSeeds(const std::string& folder)
{
    writer put(folder, "jpeg");
    for (std::uint32_t side : {1u, 8u, 17u}) {
        std::vector<std::uint8_t> rows(std::size_t(side) * side * 3), out;
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<std::uint8_t>(i * 13 + 7);
        if (os::jpegEncode(side, side, rows.data(), int(side * 3), 50 + int(side), out) == os::PngOk) {
            put(bytes(reinterpret_cast<const char*>(out.data()), out.size()));
            if (side == 17)
                put(bytes(reinterpret_cast<const char*>(out.data()), out.size() / 2));
        }
    }
}

// ---- values ------------------------------------------------------------------------------------------

void displayFormatSeeds(const std::string& folder)
{
    writer put(folder, "displayformat");
    struct seed {
        int kind;
        bytes format, value;
    } seeds[] = {
        {0, "#,##0.00;(#,##0.00);\"zero\";\"null\"", numValue(-1234.567, 3)},
        {0, "0.0E+00", numValue(45000, 24)},
        {0, "P*#####0", intValue(42)},
        {0, "#,##0,", intValue(1234567)},
        {0, "0%", intValue(5)},
        {0, "[red]0;[blue]-0", numValue(-2.5, 1)},
        {0, "$ (000) + -", intValue(-12)},
        {0, "##,##0P ", intValue(12)},
        {3, "@@@-@@", textValue("abcde")},
        {3, "<&&&&;\"empty\"", textValue("xy")},
        {3, "U@@@@X", textValue("lowercase text")},
        {3, "L\\@@@", textValue("ABC")},
        {2, "Y;N;-", bytes("\x02\x02")},
        {2, "\"on\";\"off\"", bytes("\x02\x01")},
        {1, "D/M/Y", dateValue(2024, 2, 29, 0, 0, 4)},
        {1, "H:N", dateValue(0, 0, 0, 13, 5, 6)},
        {0, "0", textValue("12.5")},
        {0, "", numValue(1.5, 1)},
    };
    for (const seed& s : seeds)
        put(byte(s.kind) + counted(s.format) + s.value + "trailing text");
}

void inputMaskSeeds(const std::string& folder)
{
    writer put(folder, "inputmask");
    const std::pair<bytes, bytes> cases[] = {
        {"(###) ###-####", "5551234567"},
        {">*###", "12"},
        {">>#@", "1x"},
        {"#>.##", "12"},
        {"AA", "ab"},
        {"Nn@", "1a!"},
        {"###,##*##^", "1234567"},
        {"\\#\\\\#", "5"},
        {"\"a-fA-F0-9\"\"a-f\"", "Fe"},
        {"aa-nn", "xy12"},
    };
    int flags = 0;
    for (const auto& [mask, text] : cases)
        put(byte(flags++ & 1) + counted(mask) + text);
}

void dateSeeds(const std::string& folder)
{
    writer put(folder, "dates");
    struct seed {
        int subtype;
        bytes format, text;
        double number;
    } seeds[] = {
        {0, "D/M/Y", "31/12/1999", 36160},
        {0, "D/M/Y", "311299", 0},
        {1, "y-M-D", "79-01-02", -5},
        {4, "D m Y", "3 Mar 2004", 1e6},
        {4, "n D, Y", "february 29, 2000", 1e9},
        {6, "H:N", "12:30 PM", 630},
        {6, "h:N A", "1:15 pm", -30},
        {4, "H:N:S.s", "23:59:59.99", 8639999},
        {4, "Y J", "2000 065", 2000 * 12 + 2},
        {4, "W d n Y", "Monday 1st January 2024", 1.5e15},
        {4, "V v a w", "wy-01 wm-1", -7.3e298},
        {4, "M/Y", "02/2000", 24002},
        {4, "Y", "2000", 12000},
        {4, "C y", "20 24", 0},
        {2, "D/M/y1950", "01/01/49", 0},
        {8, "", "", 0},
    };
    for (const seed& s : seeds) {
        datestamptype stamp{};
        stamp.year = 2000;
        stamp.month = 1;
        stamp.day = 1;
        stamp.hour = 10;
        stamp.minute = 30;
        stamp.hasDate = stamp.hasTime = 1;
        bytes raw(sizeof stamp, '\0');
        std::memcpy(raw.data(), &stamp, sizeof stamp);
        put(byte(s.subtype) + counted(s.format) + counted(s.text) + raw + numberBytes(s.number));
    }
}

// ---- rows, lists and definitions ---------------------------------------------------------------------

recdef* definitionOf(std::initializer_list<fftdesc> columns)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    int n = 0;
    for (const fftdesc& c : columns) {
        RECDEFsetColumnType(*def, ++n, c);
        RECDEFsetColumnName(*def, n, str255(("col" + std::to_string(n)).c_str()));
    }
    return def;
}

bytes serialised(qlist& list)
{
    bytes b(static_cast<std::size_t>(list.packedSize(false)), '\0');
    list.packInto(reinterpret_cast<unsigned char*>(b.data()), false);
    return b;
}

qlist* sampleList(int kind, int rows)
{
    auto* l = new qlist(kind);
    l->setRecordDefinition(
        definitionOf({{fftInteger, 0, 0}, {fftChar, 0, 20}, {fftNumber, 2, 0}, {fftDate, 4, 0}, {fftBool, 0, 0}}), true,
        false);
    for (int r = 1; r <= rows; ++r) {
        l->addRow();
        fldvalbuf v;
        v.setLong(r * 1000 - 1);
        l->putColVal(r, 1, v);
        std::string text = "row " + std::to_string(r);
        v.setCharData(1, text.data(), static_cast<std::int32_t>(text.size()), 0);
        l->putColVal(r, 2, v);
        v.setNum(r * 1.25, 2);
        l->putColVal(r, 3, v);
        datestamptype d{};
        d.year = static_cast<std::int16_t>(1990 + r);
        d.month = static_cast<std::uint8_t>(1 + r % 12);
        d.day = static_cast<std::uint8_t>(1 + r % 28);
        d.hasDate = 1;
        v.setDate(d, 4);
        l->putColVal(r, 4, v);
        v.setBool(static_cast<std::int16_t>(1 + r % 2), 0);
        l->putColVal(r, 5, v);
        if (r % 2)
            l->setRowFlag(r, true, 0);
    }
    l->setCurRow(rows > 0 ? 1 : 0);
    return l;
}

void listSeeds(const std::string& folder)
{
    writer put(folder, "lists");
    for (int kind : {LSTstandard, LSTfixed, LSTfixedLayout}) {
        for (int rows : {0, 1, 4}) {
            qlist* l = sampleList(kind, rows);
            put(byte(0) + serialised(*l));
            delete l;
        }
    }
    qlist text(LSTtext);
    for (int r = 1; r <= 3; ++r) {
        str255 line(("line " + std::to_string(r)).c_str());
        text.insertRow(r, &line, r * 10, nullptr);
    }
    put(byte(2) + serialised(text));

    // Lists in cells, and a row.
    qlist* inner = sampleList(LSTstandard, 2);
    auto* outer = new qlist(LSTstandard);
    outer->setRecordDefinition(definitionOf({{fftList, 0, 0}, {fftInteger, 0, 0}, {fftBinary, 0, 0}}), true, false);
    outer->addRow();
    fldvalbuf v;
    v.setList(inner, false, false);
    outer->putColVal(1, 1, v);
    v.setData(fftBinary, "\x01\x02\x03", 3, 0);
    outer->putColVal(1, 3, v);
    put(byte(4) + serialised(*outer));
    outer->setIsRow(true);
    put(byte(6) + serialised(*outer));
    delete outer;
    delete inner;
}

struct columnSpec {
    int typeIndex;  // into the packed row target's table
    int subtype;
    unsigned length;
};

bytes rowSeed(int mode, std::initializer_list<columnSpec> columns, const bytes& value,
              const std::function<void(crb&)>& fill)
{
    static const std::int32_t types[] = {fftChar,     fftBool,     fftDate,   fftSequence, fftNumber,    fftInteger,
                                         fftPicture,  fftBinary,   fftList,   fftRowDef,   fftCrb,       fftItemRef,
                                         fftFieldRef, fftConstant, fftObject, fftObjRef,   fftReference, fftEmpty};
    bytes header = byte(mode | static_cast<int>(columns.size() - 1));
    int error = 0;
    recdef* def = RECDEFinit(error);
    int n = 0;
    for (const columnSpec& c : columns) {
        header += byte(c.typeIndex) + byte(c.subtype) + u16(c.length);
        RECDEFsetColumnType(
            *def, ++n,
            fftdesc{types[c.typeIndex], static_cast<std::int16_t>(c.subtype), static_cast<std::int32_t>(c.length)});
    }
    crb b(def, true, false, error);
    if (mode & 32) {
        b.computeFixedLayout(1);
        b.setEmptyRow(1);
    }
    fill(b);
    b.packRow(false, false);
    return header + value + bytes(reinterpret_cast<const char*>(b.rowBytes()), std::size_t(b.packedLength()));
}

void packedRowSeeds(const std::string& folder)
{
    writer put(folder, "packedrow");
    auto assign = [](crb& b, int c, fldval& v) { b.assignCol(c, v, true, false, true); };
    for (std::int32_t x : {0, 1, 255, 256, -32767, -32768, 70000}) {
        put(rowSeed(0, {{5, 0, 0}, {5, 0x20, 0}, {3, 0, 0}}, intValue(x), [&](crb& b) {
            fldvalbuf v;
            v.setLong(x);
            assign(b, 1, v);
            assign(b, 2, v);
            b.setHidden(-1, x);
        }));
    }
    put(rowSeed(0, {{4, 0x22, 0}, {4, 24, 0}, {2, 4, 0}, {2, 6, 0}, {1, 0, 0}}, numValue(12.5, 2), [&](crb& b) {
        fldvalbuf v;
        v.setNum(12.5, 255);
        assign(b, 1, v);
        v.setNum(0.1, 255);
        assign(b, 2, v);
        datestamptype d{};
        d.year = 2024;
        d.month = 2;
        d.day = 29;
        d.hasDate = 1;
        v.setDate(d, 4);
        assign(b, 3, v);
        d.hour = 9;
        d.minute = 41;
        d.hasTime = 1;
        d.second = 7;
        d.hasSeconds = 1;
        v.setDate(d, 6);
        assign(b, 4, v);
        v.setBool(2, 0);
        assign(b, 5, v);
    }));
    put(rowSeed(0, {{0, 0, 0}, {7, 0, 0}, {0, 1, 10}, {6, 0, 0}}, textValue("replaced"), [&](crb& b) {
        fldvalbuf v;
        v.setCharData(1, "text in the row", 15, 0);
        assign(b, 1, v);
        std::string big(300, 'b');
        v.setData(fftBinary, big.data(), 300, 0);
        assign(b, 2, v);
        v.setNull(fftChar, 1);
        assign(b, 3, v);
    }));
    put(rowSeed(16, {{0, 0, 0}, {7, 0, 100}, {5, 0, 0}}, textValue(std::string(400, 'x')), [&](crb& b) {
        fldvalbuf v;
        v.setCharData(1, "short", 5, 0);
        assign(b, 1, v);
        v.setLong(7);
        assign(b, 3, v);
    }));
    put(rowSeed(32, {{5, 0, 0}, {0, 0, 8}, {1, 0, 0}, {4, 2, 0}}, intValue(3), [&](crb& b) {
        fldvalbuf v;
        v.setLong(77);
        assign(b, 1, v);
    }));
    put(rowSeed(0, {{8, 0, 0}, {9, 0, 0}, {10, 0, 0}, {13, 0, 0}, {12, 0, 0}}, intValue(1), [&](crb& b) {
        fldvalbuf v;
        v.setList(sampleList(LSTstandard, 2), true, false);
        assign(b, 1, v);
        v.setRowDef(definitionOf({{fftInteger, 0, 0}, {fftChar, 0, 5}}), true);
        assign(b, 2, v);
        int error = 0;
        crb* nested = new crb(definitionOf({{fftInteger, 0, 0}}), true, false, error);
        fldvalbuf seven;
        seven.setLong(7);
        nested->assignCol(1, seven, true, false, false);
        v.setCrb(nested, true);
        assign(b, 3, v);
        v.setConst(12);
        assign(b, 4, v);
        v.setFieldRefInline(3, 9);
        assign(b, 5, v);
    }));
    // Damaged rows under a text, an integer and a text column: runs past the end, tags of code 0,
    // a header longer than the row, a length at its limit.
    const bytes header = byte(2) + byte(0) + byte(0) + u16(0) + byte(5) + byte(0) + u16(0) + byte(0) + byte(0) + u16(0);
    for (const bytes& row : {bytes("\x00\x27\x81\x10\x61\x62\xE0", 7), bytes("\x00\x80\xF5", 3),
                             bytes("\x00\xA0\x67\x05\x67\x06\xE0", 7), bytes("\x05\x00\xE0", 3),
                             bytes("\x00\x40\x05\x67\x01\xE0", 6), bytes("\x00\x81\xFF\x7F\xFF\xFF\xFF\x61\xE0", 9)})
        put(header + intValue(9) + row);
}

void recdefSeeds(const std::string& folder)
{
    writer put(folder, "recdef");
    auto stored = [](recdef& def) {
        bytes b(static_cast<std::size_t>(RECDEFstoredSize(def)), '\0');
        RECDEFwrite(def, reinterpret_cast<unsigned char*>(b.data()));
        return b;
    };
    int error = 0;
    recdef* empty = RECDEFinit(error);
    put(stored(*empty));
    RECDEFdelete(empty);
    recdef* def = definitionOf({{fftInteger, 0, 0},
                                {fftChar, 0, 30},
                                {fftNumber, 2, 0},
                                {fftDate, 4, 0},
                                {fftList, 0, 0},
                                {fftBinary, 0, 1000}});
    put(stored(*def));
    RECDEFsetColumnDesc(*def, 2, str255("a text column"));
    RECDEFsetColumnFlags(*def, 1, 3);
    RECDEFsetColumnInit(*def, 3, reinterpret_cast<const unsigned char*>("\x31\x01\x32"), 3, 1);
    RECDEFsetSqlName(*def, 2, str255("SQLNAME"));
    RECDEFsetColumnClass(*def, 5, str255("SomeClass"));
    put(stored(*def));
    RECDEFputKey(*def, 1, RECDEFkeyPart{1, 0, 0, 0, 0}, 1);
    RECDEFaddKeyPart(*def, 1, RECDEFkeyPart{2, 10, 0, 0, 0});
    RECDEFsetIndexName(*def, 1, str255("byNumber"));
    put(stored(*def));
    RECDEFsetConnection(*def, str255("OTHERCLASS"), true);
    RECDEFsetConnection(*def, str255("THIRD"), true);
    RECDEFbuildNameIndex(*def);
    put(stored(*def));
    RECDEFdelete(def);
}

// ---- binary differences ------------------------------------------------------------------------

void bindiffSeeds(const std::string& folder)
{
    writer put(folder, "bindiff");
    const bytes base = "The quick brown fox jumps over the lazy dog; the quick brown fox jumps again.";
    const struct {
        bytes oldValue, newValue;
        int minimum;
    } pairs[] = {
        {base, base.substr(0, 20) + "red" + base.substr(25), 4},
        {base, base + base, 0},
        {base, "", 8},
        {"", base, 8},
        {bytes(300, 'a'), bytes(150, 'a') + "b" + bytes(149, 'a'), 16},
    };
    for (const auto& p : pairs) {
        std::vector<std::uint8_t> d;
        if (BDIFFbuild(reinterpret_cast<const std::uint8_t*>(p.newValue.data()),
                       static_cast<std::int32_t>(p.newValue.size()),
                       reinterpret_cast<const std::uint8_t*>(p.oldValue.data()),
                       static_cast<std::int32_t>(p.oldValue.size()), p.minimum, d) == 0)
            put(byte(p.minimum) + u16(static_cast<unsigned>(p.oldValue.size())) + p.oldValue +
                bytes(d.begin(), d.end()));
    }

    // Record patches for the target's row of number 7 and version 6: {code, value, changed, data}.
    const std::vector<std::tuple<int, int, int, bytes>> patches[] = {
        {{1, 7, 0, ""}, {2, 6, 0, ""}, {3, 0, 1, "new text"}, {4, 30, 0, ""}},
        {{1, 7, 1, ""}, {30, 0, 1, ""}},
        {{1, 7, 0, ""}, {5, 0, 1, "\x01\x02"}, {21, 0, 1, ""}},
    };
    for (const auto& rows : patches) {
        auto* list = new qlist(LSTstandard);
        list->setRecordDefinition(
            definitionOf({{fftInteger, 0, 0}, {fftInteger, 0, 0}, {fftInteger, 0, 0}, {fftBinary, 0, 0}}), true, false);
        for (const auto& [code, value, changed, data] : rows) {
            std::int32_t at = 0;
            list->addRow(&at);
            fldvalbuf c;
            c.setLong(code);
            list->putColVal(at, 1, c);
            c.setLong(value);
            list->putColVal(at, 2, c);
            c.setLong(changed);
            list->putColVal(at, 3, c);
            c.setData(fftBinary, data.data(), static_cast<std::int32_t>(data.size()), 0);
            list->putColVal(at, 4, c);
        }
        put(byte(0) + u16(0) + serialised(*list));
        delete list;
    }
}

// ---- calculations ----------------------------------------------------------------------------------------

bytes tokensOf(int kind, const bytes& text)
{
    RECREF ctx;
    handle h;
    tokbuf buf{&h, 0};
    std::int32_t es, ee;
    if (TOKtokenizeItem(ctx, kind, reinterpret_cast<const std::uint8_t*>(text.data()),
                        static_cast<std::int32_t>(text.size()), es, ee, buf) != 0) {
        std::fprintf(stderr, "seeds: \"%s\" does not tokenize\n", text.c_str());
        return bytes();
    }
    return handleBytes(h);
}

// Packed item lists (kind 3): a byte 0, then the items.
bytes itemList(std::initializer_list<std::pair<int, bytes>> items)
{
    handle h;
    tokbuf buf{&h, 0};
    buf.append(std::uint8_t(0));
    for (const auto& [kind, data] : items)
        TOKappendItem(kind, data.data(), static_cast<std::int32_t>(data.size()), buf);
    return handleBytes(h);
}

void calculationSeeds(const std::string& folder)
{
    const bytes calculations[] = {
        "1+2*(3-4)",
        "-7/2",
        "'it''s'+\"say \"\"hi\"\"\"",
        "1.5e-3*1000",
        "1<>2&2>=1|3<=2",
        "join('a','b',1)",
        "power(2,10)",
        "upper(join('a','B'))",
        "mod(12,10)+abs(-3)",
        "pos('b','abc')",
        "1/0",
        "(((((((1)))))))",
        "X12(1,2)",
        "mid('abcdef',2,3)",
        "date(36160,'D/M/Y')",
        "pick(1,'a','b')",
        "len(justify(12,'0.00'))",
    };
    const bytes texts[] = {"plain text", "a[1+2]b", "a[[b", "total [power(2,3)] items [[x]]"};
    writer evaluate(folder, "evaluate"), prepare(folder, "prepare"), detokenize(folder, "detokenize"),
        tokenizer(folder, "tokenizer");
    for (const bytes& c : calculations) {
        bytes t = tokensOf(1, c);
        evaluate(byte(1) + byte(0) + t);
        detokenize(byte(1) + t);
        prepare(byte(0) + t);
        tokenizer(byte(0) + c);
    }
    for (const bytes& c : texts) {
        bytes t0 = tokensOf(0, c), t14 = tokensOf(14, c);
        evaluate(byte(0) + byte(2) + t0);
        evaluate(byte(3) + byte(0) + t14);
        detokenize(byte(0) + t0);
        detokenize(byte(3) + t14);
        prepare(byte(2) + t0);
        tokenizer(byte(1) + c);
        tokenizer(byte(2) + c);
    }
    const bytes list = itemList({{1, tokensOf(1, "1+2")}, {0, tokensOf(0, "x[3]y")}, {16, "literal"}});
    evaluate(byte(9) + byte(0) + list);
    evaluate(byte(129) + byte(0) + list);
    prepare(byte(4) + list);
    detokenize(byte(6) + list);
    evaluate(byte(4) + byte(1) + "plain");
    evaluate(byte(7) + byte(0) + bytes("\x00\x03", 2));
}

// Stored SQL text: the tokenizer's own streams, one of each token form.
void sqlTextSeeds(const std::string& folder)
{
    const bytes texts[] = {
        "SELECT * FROM T WHERE A = @[#1]",
        "SELECT [[x] FROM t WHERE n = 'It''s'",
        "WHERE n = '[#2]' AND m = [1+2]",
        "x < 5 AND y > 3 OR COUNT(*) = 0",
        "INSERT INTO t sqlinsert(#1, #2)",
        "UPDATE t <SQLSET #1, #2> WHERE <SQLMATCH OR #3, #4>",
    };
    writer sqltext(folder, "sqltext");
    for (const bytes& t : texts)
        sqltext(tokensOf(32, t));
}

// ---- data files ------------------------------------------------------------------------------------------

bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A file class 600 whose descriptor is the first record written, then records and a value.
void fillDataFile(dmresolver* dm, const strxxx& name, int records, int valueLength)
{
    dmdatafile* f = nullptr;
    if (DMopenDataFileObject(dm, f, name, FILEfolder(), false, false, 0, nullptr) != 0)
        return;
    dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
    TRANSbegin(t);
    dmfileclass* c = nullptr;
    f->addFileClass(t, c, 600, str255("FUZZCLASS", STRtagInternal), dmblockaddr{});
    if (c) {
        std::string descriptor(DMdescriptorSize, '\0');
        dmblockaddr catalog;
        DMrecordOp(*c, DMopInsert, t, reinterpret_cast<const unsigned char*>(descriptor.data()), DMdescriptorSize,
                   catalog, DMkindRecord, true, nullptr);
        for (int i = 0; i < records; ++i) {
            std::string record = "record " + std::to_string(i) + ":" + std::string(std::size_t(20 + i * 37), 'r');
            dmblockaddr a;
            DMrecordOp(*c, DMopInsert, t, reinterpret_cast<const unsigned char*>(record.data()),
                       static_cast<std::int32_t>(record.size()), a, DMkindRecord, true, nullptr);
        }
        if (valueLength > 0) {
            std::string big(std::size_t(valueLength), 'v');
            dmblockaddr value;
            DMvalueOp(*c, DMopInsert, t, value, reinterpret_cast<const unsigned char*>(big.data()), valueLength,
                      nullptr, 0, nullptr, false, nullptr);
        }
        unsigned char d[DMdescriptorSize];
        DMstoreDescriptor(*c, d);
        DMrecordOp(*c, DMopUpdate, t, d, DMdescriptorSize, catalog, DMkindRecord, true, nullptr);
    }
    TRANSend(t, true, false, false);
    DMremoveOpenFile(f, false);
}

void dataFileSeeds(const std::string& folder)
{
    writer put(folder, "datafile");
    dmresolver* dm = nullptr;
    if (DMattachDataManager(dm) != 0)
        return;
    DMsetIoHook([](const DMioEvent& e) { return e.op == DMioOp::sync ? DMioSkip : 0; });
    const struct {
        int records, valueLength;
    } variants[] = {{-1, 0}, {0, 0}, {4, 0}, {3, 700}};
    int n = 0;
    for (const auto& v : variants) {
        const std::string path = FUZZfolder() + "/SEED" + std::to_string(++n) + ".DF1";
        str255 name;
        name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
        if (DMcreateDataFile(name, FILEfolder(), false, true, nullptr) != 0)
            continue;
        if (v.records >= 0)
            fillDataFile(dm, name, v.records, v.valueLength);
        put(fileBytes(path));
    }
    DMsetIoHook({});
    DMdetachDataManager(dm);
}

// The people file with the stored key descriptor of its NAME index made longer than an index key
// can be (two parts of 200 bytes): building its keys once wrote past the key image.
void lengthenNameKey(const std::string& path)
{
    dmresolver* dm = FUZZdataManager();
    str255 name;
    name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    dmdatafile* f = nullptr;
    if (DMopenDataFileObject(dm, f, name, FILEfolder(), false, false, 0, nullptr) != 0)
        return;
    {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        dmfileclass* c = DMclassByName(*f, t, str255("PEOPLE", STRtagInternal), true, false);
        dmindex* ix = c ? c->indexes : nullptr;
        while (ix && ix->column != 2)
            ix = ix->next;
        if (ix && f->indexTableBuffer && DMreadRecord(t, *f->indexTableBuffer, ix->row, false) == 0) {
            const unsigned char stored[] = {0, 2, 0, 2, 1, 0, 200, 0, 0, 0, 0, 2, 1, 0, 200, 0, 0, 0};
            fldvalbuf v;
            v.setData(fftBinary, stored, sizeof stored, 0);
            f->indexTableBuffer->assignCol(5, v, true, false, false);
            DMupdateRecord(t, *f->indexTableBuffer);
        }
        TRANSend(t, true, false, false);
    }
    DMremoveOpenFile(f, false);
}

void dataClassSeeds(const std::string& folder)
{
    writer put(folder, "dataclass");
    const std::string path = FUZZfolder() + "/PEOPLE.DF1";
    if (!FUZZmakePeopleFile(path, 10))
        return;
    const bytes sound = fileBytes(path);
    put(sound);
    // Eight bytes over the packed row through which the file finds its index table's records.
    bytes patched = sound;
    if (patched.size() > 2108)
        patched.replace(2100, 8, "ABCDEFGH");
    put(patched);
    // Zeros over a key of an index leaf: its entries out of order.
    bytes zeros = sound;
    if (zeros.size() > 12 * 512)
        zeros.replace(11 * 512 + 6 + 14, 4, bytes(4, '\0'));
    put(zeros);
    lengthenNameKey(path);
    put(fileBytes(path));
}

// Journals of commits that a process left there (its writes in place failed after the journal's
// commit frame was synced), recorded against the target's own people file: records changed and
// added, and the NAME index's key descriptor made longer than a key.
void journalSeeds(const std::string& folder)
{
    writer put(folder, "journal");
    dmresolver* dm = FUZZdataManager();
    const std::string path = FUZZfolder() + "/PEOPLE.DF1";
    for (int variant = 0; variant < 2; ++variant) {
        std::filesystem::remove(path + ".jnl");
        if (!FUZZmakePeopleFile(path, 30))
            return;
        str255 name;
        name.set(path.data(), static_cast<int>(path.size()), STRtagOs);
        dmdatafile* f = nullptr;
        if (DMopenDataFileObject(dm, f, name, FILEfolder(), false, false, 0, nullptr) != 0)
            return;
        bool committed = false;
        DMsetIoHook([&committed](const DMioEvent& e) {
            if (e.op == DMioOp::sync && e.segment == 0)
                committed = true;
            if (e.op == DMioOp::sync)
                return DMioSkip;
            return committed && e.op == DMioOp::write && e.segment > 0 ? 5 : 0;
        });
        {
            dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
            TRANSbegin(t);
            dmfileclass* c = DMclassByName(*f, t, str255("PEOPLE", STRtagInternal), true, false);
            dmbuffer* b = c ? DMmakeClassBuffer(*c, t) : nullptr;
            dmindex* ix = c ? c->indexes : nullptr;
            if (b && ix && variant == 0) {
                DMindexEntry* e = b->findIndexEntry(ix->number);
                int r = e ? DMindexSearch(DMsearchFirst, t, *b, *e, nullptr, 0, false) : 22;
                for (int n = 0; r == 0 && n < 5; ++n) {
                    b->setNum(3, 99.5 + n);
                    DMupdateRecord(t, *b);
                    e = b->findIndexEntry(ix->number);
                    r = e ? DMindexSearch(DMsearchNext, t, *b, *e, nullptr, 0, false) : 22;
                }
                b->setLong(1, 777);
                DMinsertRecord(t, *b, 0);
            }
            while (ix && ix->column != 2)
                ix = ix->next;
            if (ix && variant == 1 && f->indexTableBuffer &&
                DMreadRecord(t, *f->indexTableBuffer, ix->row, false) == 0) {
                const unsigned char stored[] = {0, 2, 0, 2, 1, 0, 200, 0, 0, 0, 0, 2, 1, 0, 200, 0, 0, 0};
                fldvalbuf v;
                v.setData(fftBinary, stored, sizeof stored, 0);
                f->indexTableBuffer->assignCol(5, v, true, false, false);
                DMupdateRecord(t, *f->indexTableBuffer);
            }
            delete b;
            TRANSend(t, true, false, false);
        }
        DMremoveOpenFile(f, false);
        DMsetIoHook([](const DMioEvent& e) { return e.op == DMioOp::sync ? DMioSkip : 0; });
        put(fileBytes(path + ".jnl"));
    }
    std::filesystem::remove(path + ".jnl");
}

// A method line: command, then a packed row whose column 1 holds a calculation (kind 1) and
// whose column 2 holds the options.
bytes methodLine(unsigned command, const std::string& calc)
{
    bytes row(1, '\0');
    if (calc.empty()) {
        row += bytes{0x20, 1};
    } else {
        handle tokens;
        int32_t es = 0, ee = 0;
        RECREF ctx;
        if (DMtokenize(ctx, 1, reinterpret_cast<const uint8_t*>(calc.data()), int32_t(calc.size()), 0, tokens, es,
                       ee) != 0)
            return {};
        bytes p = byte(1) + handleBytes(tokens);
        row += byte(0x81) + byte(static_cast<int>(p.size())) + p;
    }
    row += bytes{0x64, 0, 0, 0, 1};
    row += byte(0xE0);
    bytes line(std::size_t(SEQencodedSize(uint16_t(command), int32_t(row.size()))), '\0');
    SEQwriteLine(reinterpret_cast<uint8_t*>(line.data()), uint16_t(command),
                 reinterpret_cast<const uint8_t*>(row.data()), int32_t(row.size()));
    return line;
}

void classRecordSeeds(const std::string& folder)
{
    writer put(folder, "classrecord");
    const std::string path = FUZZfolder() + "/SEEDS.LIB";
    std::filesystem::remove(path);
    tqappfile lib;
    LIBopenArgs args;
    args.create = true;
    bool converted = false;
    if (lib.open(str255(path.c_str(), STRtagOs), FILEfolder(), args, converted) != 0)
        return;
    const struct {
        int kind, lines, methods;
    } variants[] = {{7, 0, 0}, {7, 0, 3}, {1, 3, 2}, {2, 2, 1}};
    for (const auto& v : variants) {
        int error = 0;
        INSTFMT f(static_cast<const crb*>(nullptr), &lib, v.kind, error);
        if (error != 0)
            continue;
        for (int l = 1; l <= v.lines; ++l)
            f.setLineText(l, str255(("line" + std::to_string(l)).c_str(), STRtagInternal));
        for (int item = 0; item <= v.lines && item <= 1; ++item) {
            for (int m = 1; m <= v.methods; ++m) {
                f.setPosition(item, m);
                f.setMethodName(str255(m == 1 ? "$construct" : ("$m" + std::to_string(m)).c_str(), STRtagInternal));
                INSTcode code;
                code.bytes = byte(0) + methodLine(40, "1+2") + methodLine(40, "") + methodLine(257, "5");
                f.setLineData(code, false);
            }
        }
        f.rebuildIndexes(false);
        const unsigned char* data = nullptr;
        int32_t length = 0;
        f.packedData(data, length);
        if (length > 0)
            put(byte(v.kind) + bytes(reinterpret_cast<const char*>(data), std::size_t(length)));
    }
    lib.close();
}

// Libraries as the library layer writes them: an empty one, and one with classes of several kinds
// with methods and a password.
void librarySeeds(const std::string& folder)
{
    writer put(folder, "library");
    for (int variant = 0; variant < 2; ++variant) {
        const std::string path = FUZZfolder() + "/SEED" + std::to_string(variant) + ".LIB";
        std::filesystem::remove(path);
        {
            tqappfile lib;
            LIBopenArgs args;
            args.create = true;
            bool converted = false;
            if (lib.open(str255(path.c_str(), STRtagOs), FILEfolder(), args, converted) != 0)
                return;
            if (variant == 1) {
                for (int kind : {1, 2, 7}) {
                    int32_t number = 0;
                    lib.createClass(str255(("Class" + std::to_string(kind)).c_str(), STRtagInternal), kind, number);
                }
                lib.setPasswordName(1, str255("SECRET", STRtagInternal));
            }
            lib.close();
        }
        std::ifstream in(path, std::ios::binary);
        put(bytes(std::istreambuf_iterator<char>(in), {}));
        std::filesystem::remove(path);
    }
}

// Stored rows of instances of the classes the instancerow target's library holds: an object
// instance with its superclass level, a table instance, a row naming a class that is not there,
// and one whose next row names a class of another kind.
void instanceRowSeeds(const std::string& folder)
{
    writer put(folder, "instancerow");
    auto row = [](const char* name, crb* next) {
        int error = 0;
        auto* r = new crb(error);
        r->growColumns(4);
        r->getFieldVal(INSTrowClass, true)->setChar(str255(name, STRtagInternal), 0);
        crb* vars = new crb(error);
        vars->growColumns(2);
        vars->getFieldVal(1, true)->setLong(7);
        vars->getFieldVal(2, true)->setChar(str255("text", STRtagInternal), 0);
        r->getFieldVal(INSTrowVariables, true)->setCrb(vars, true);
        if (next)
            r->getFieldVal(INSTrowNext, true)->setCrb(next, true);
        return r;
    };
    auto bytesOf = [](crb* r) {
        r->packRow(false, true);
        bytes b(reinterpret_cast<const char*>(r->rowBytes()), std::size_t(r->packedLength()));
        delete r;
        return b;
    };
    put(byte(1) + bytesOf(row("INSTROW.Obj", row("INSTROW.Base", nullptr))));
    put(byte(0) + bytesOf(row("INSTROW.Tab", nullptr)));
    put(byte(3) + bytesOf(row("INSTROW.Gone", nullptr)));
    put(byte(1) + bytesOf(row("INSTROW.Obj", row("INSTROW.Tab", nullptr))));
}

// ---- method texts and what they compile to -------------------------------------------------------

// Method texts of the target class "Obj" (harness.h): lines of most shapes the compiler knows,
// bad lines, continuations and comments.
const char* const methodTexts[] = {
    "Calculate cTotal as cTotal + 1\rCalculate iCount as len(cName)\rQuit method cTotal",
    "If iCount > 2\r  Calculate cName as 'many'\rElse If iCount = 1\r  Calculate cName as \"one\"\rEnd If",
    "For #1 from 1 to 10 step 2\r  Calculate cTotal as cTotal + #1 ;; summed\rEnd For",
    "Repeat\r  Calculate #1 as #1 + 1\r  Break to end of loop\rUntil #1 > 3",
    "For each line in list (From current line) from #LN to 1 step 1\rEnd For",
    "Search list (Option 2,Option 5)\rRun program evOK Returns #3\rSet port name {abc}",
    "Clear range #2 to #3\rCalculate lCount as 1 + &\r   2\rLocal variable lCount\rFrobnicate the #1",
    "Calculate tPath as con(tPath,'/x')\rCalculate Things.Qty as Things.Qty + 1\rCalculate Things.Name as cName",
    "Calculate $cinst.$name as 'x'\rCalculate #1 as pName\r;; a comment line\r\rQuit method",
};

bytes compiled(const char* text, bool keepBadLines)
{
    handle code;
    recdef* variables = nullptr;
    COMPresult result;
    INSTFMT2compileForClass(FUZZcodeClass(), nullptr, text, keepBadLines, code, variables, result);
    RECDEFdelete(variables);
    return bytes(reinterpret_cast<const char*>(code.data()), size_t(std::max<int32_t>(code.size(), 0)));
}

void compilerSeeds(const std::string& folder)
{
    writer put(folder, "compiler");
    int n = 0;
    for (const char* text : methodTexts)
        put(byte(n++ % 8) + text);
}

void libSourceSeeds(const std::string& folder)
{
    writer put(folder, "libsource");
    put("class Counter\nkind task\ndescription Counts visits\nstartup\ntaskvar Path character\n"
        "classvar Total number\nmethod $construct\nparameter pName character 20\nlocal lCount integer\n"
        "  Calculate lCount as 1\n  Quit method lCount\n");
    put("class Things\nkind file\ncolumn Name character 40\ncolumn Qty integer\n\x1e"
        "class Base\nkind object\ninstancevar Seen integer\nmethod $count\n  Calculate Seen as Seen + Things.Qty\n"
        "\x1e# a comment\nclass Sub\nkind 11\nsuperclass Base\nhidden\nmethod $twice\n"
        "  If Seen > 1\n    Quit method Seen * 2\n  End If\n");
    put("class Menu1\nkind menu\nmethod $event\n  Frobnicate\n");
    put("class Dup\nkind code\n\x1e"
        "class dup\nkind code\n");
    put("class Loop\nkind object\nsuperclass Other\nmethod $m\n  Calculate #1 as 1\n\x1e"
        "class Other\nkind object\nsuperclass Loop\ninstancevar iX integer\n");
}

// Line blocks without their leading byte.
void lineTextSeeds(const std::string& folder)
{
    writer put(folder, "linetext");
    int n = 0;
    for (const char* text : methodTexts) {
        bytes code = compiled(text, true);
        if (code.size() > 1)
            put(byte(n++ % 4) + code.substr(1));
    }
}

// Paths as the methods of the class "Obj" write them; bit 0 of the first byte gives the method its
// parameter pName and local lCount.
void notationTextSeeds(const std::string& folder)
{
    writer put(folder, "notationtext");
    const char* const paths[] = {
        "$cinst.$ivars.$count()",
        "iList.$linecount",
        "lCount+iList.$linecount*2",
        "$cinst.N[1]",
        "$cinst.a[pName]b[lCount+1].c",
        "$cinst.N[`lCount+1].$name",
        "$cinst.N[ `odd-name`.a.b]",
        "$cinst.`quoted name`.$x",
        "$cinst.`\x1f"
        "a`b`\x1f.$x",
        "$cinst.$method(1,'two',lCount)(3)",
        "$cinst.$objs.$sendall($ref.$name)",
        "$ctask.tPath",
        "$cclass.$classvars.cTotal.$name",
        "$root.$libs.CODE.$classes.Obj.$name",
        "iList.$cols.$add('c',kCharacter,kSimplechar,10)",
        "iList.1.2",
        "join(pName,$cinst.$name)",
        "$cinst.[join('$',pName)]('x')",
        "$cinst.iList.$line",
    };
    for (const char* p : paths) {
        put(byte(0) + p);
        put(byte(1) + p);
    }
}

void methodCacheSeeds(const std::string& folder)
{
    writer put(folder, "methodcache");
    int n = 0;
    for (const char* text : methodTexts) {
        bytes code = compiled(text, true);
        if (code.size() > 1)
            put(byte(n++ % 32) + u16(5) + counted("evOK") + code.substr(1));
    }
}

void taskClassSeeds(const std::string& folder)
{
    writer put(folder, "taskclass");
    tqappfile* lib = FUZZcodeClass().library;
    const struct {
        int kind;
        int32_t life, idle, maximum;
        const char* service;
        bytes value;
    } variants[] = {
        {INSTkindTask, 0, 0, 0, "", intValue(5)},
        {INSTkindRemoteTask, 30, 5, 10, "orders_2", textValue("shop")},
        {INSTkindRemoteTask, 0, 0, 1, "", textValue("9-9")},
    };
    for (const auto& v : variants) {
        int error = 0;
        taskfmt f(static_cast<const crb*>(nullptr), lib, v.kind, &error);
        if (error)
            continue;
        fldvalbuf value, out;
        const std::pair<int, int32_t> numbers[] = {
            {TASKpropLifeTime, v.life}, {TASKpropIdleTime, v.idle}, {TASKpropMaximum, v.maximum}};
        for (const auto& [id, number] : numbers) {
            value.setLong(number);
            f.property(id, 9, &value, false, false, out);
        }
        value.setChar(str255(v.service, STRtagInternal), 0);
        f.property(TASKpropServiceName, 9, &value, false, false, out);
        const unsigned char* data = nullptr;
        int32_t length = 0;
        f.packedData(data, length);
        if (length > 0)
            put(byte(v.kind == INSTkindRemoteTask) + v.value +
                bytes(reinterpret_cast<const char*>(data), size_t(length)));
    }
}

// Parameter 0 of every line the texts compile to, under a few link tables.
void remapSeeds(const std::string& folder)
{
    writer put(folder, "remaprefs");
    const bytes tables[] = {
        byte(1) + byte(0) + byte(2) + u16(1) + u16(2) + u16(2) + u16(300),  // class variables renumbered
        byte(6) + byte(1) + byte(0),                                        // instance to class
        byte(3) + byte(0) + byte(0),                                        // collected
        byte(4) + byte(8) + byte(0),                                        // written again
        byte(0) + byte(5) + byte(1) + u16(1) + u16(3),                      // file classes
    };
    int n = 0;
    for (const char* text : methodTexts) {
        bytes code = compiled(text, false);
        handle block;
        if (code.size() < 2 || !block.setSize(int32_t(code.size())))
            continue;
        std::memcpy(block.data(), code.data(), code.size());
        int32_t position = 0;
        while (SEQnextLine(block, position) && n < 60) {
            seqnrec line(block, position);
            int kind = 0;
            const uint8_t* data = nullptr;
            int32_t length = 0;
            line.readParam(0, kind, data, length);
            if (!data || length <= 0)
                continue;
            put(tables[n % 5] + byte(128 + kind) + byte(n & 1) +
                bytes(reinterpret_cast<const char*>(data), size_t(length)));
            ++n;
        }
    }
}

// Method blocks of a class whose methods use its variables: all methods, one method, and the
// whole block.
void methodCopySeeds(const std::string& folder)
{
    writer put(folder, "methodcopy");
    const CLASSREF& obj = FUZZcodeClass();
    int error = 0;
    INSTFMT source(static_cast<const crb*>(nullptr), obj.library, 11, error);
    if (error)
        return;
    INSTFMT from(obj.library, obj.number, error);
    if (error)
        return;
    for (int32_t group : {REFkindClassVar, REFkindInstanceVar, REFkindTaskVar})
        if (recdef* def = from.getGroupVars(group, true))
            source.setGroupVars(group, def, true, true);
    int m = 0;
    for (const char* text : methodTexts) {
        source.setPosition(0, m);
        INSTcode code;
        code.bytes = compiled(text, true);
        source.setLineData(code, false);
        source.setMethodName(str255(("$m" + std::to_string(m)).c_str(), STRtagInternal));
        ++m;
    }
    for (int method : {-1, 0, 3}) {
        std::string block;
        if (INSTFMTexportItem(source, block, 0, method) != 0 || block.size() <= 9)
            continue;
        for (int pass = 0; pass < 8; pass += 3)
            put(byte((pass << 3) | (method >= 0 ? 2 : 0)) + block.substr(9));
        put(byte(1) + block);
    }
}

// ---- pictures ------------------------------------------------------------------------------------

// A w x h pixmap of the depth with a little pattern in it.
HPIXMAP seedPixmap(int32_t w, int32_t h, uint8_t depth)
{
    HPIXMAP pix = GDIcreateHPIXMAP(w, h, depth, 1);
    uint8_t* top = GDIlockHPIXMAP(pix);
    size_t stride = size_t(GDIdibStride(w, depth));
    for (int32_t y = 0; y < h; y++)
        for (size_t i = 0; i < stride; i++)
            (top - ptrdiff_t(y) * ptrdiff_t(stride))[i] = uint8_t(i < stride / 2 ? 3 : y * 17 + i);
    return pix;
}

void pictureSeeds(const std::string& folder)
{
    writer put(folder, "sharedpict");
    writer packs(folder, "packbits");
    struct shape {
        int32_t w, h;
        uint8_t depth;
    } shapes[] = {{17, 3, 1}, {9, 4, 8}, {6, 5, 24}, {3, 2, 32}, {5, 5, 4}, {4, 3, 16}};
    for (const shape& s : shapes) {
        HPIXMAP pix = seedPixmap(s.w, s.h, s.depth);
        for (uint8_t png : {uint8_t(0), uint8_t(1)}) {
            handle h;
            if (GDIpixmapToColorShared(pix, h, png)) {
                put(byte(png ? 0 : 2) + handleBytes(h));
                if (!png)
                    packs(u16(0) + byte(1) + handleBytes(h));
            }
        }
        // Kind 4: the pixmap block itself, with and without the bitmap file header.
        bytes dib(reinterpret_cast<const char*>(pix->data()), size_t(pix->size()));
        bytes head(16, '\0');
        head[1] = char(GDIpictDib);
        put(byte(2) + head + dib);
        put(byte(1) + head + "BM" + u32(uint32_t(14 + dib.size())) + u32(0) + u32(14 + 40 + (s.depth <= 8 ? 4u << s.depth : 0)) + dib);
        GDIdeleteHPIXMAP(pix);
    }
    bytes mono(16, '\0');
    mono[1] = char(GDIpictMono);
    put(byte(4) + mono + bytes("\0\0\0\0\0\2\0\0\0\0\0\0\0\0\0\0\0\3\0\0\0\0", 22) + bytes(6, '\x5A'));
    bytes device(16, '\0');
    device[1] = char(GDIpictDeviceBitmap);
    put(byte(0) + device + u32(0) + u32(3) + u32(2) + u32(4) + u16(1) + u16(8) + u32(0) + bytes(8, '\x21'));
    bytes meta(16, '\0');
    meta[1] = char(GDIpictMetafile);
    put(byte(0) + meta + u32(8) + u32(2000) + u32(1000) + u32(0) + bytes(18, '\1'));

    const bytes runs[] = {bytes(128, 'a'), bytes("abcabcabc") + bytes(40, 'x') + "yz", bytes(300, '\0')};
    for (const bytes& r : runs) {
        handle packed;
        if (PACKBITSencode(reinterpret_cast<const uint8_t*>(r.data()), int32_t(r.size()), packed))
            packs(u16(unsigned(r.size())) + byte(0) + handleBytes(packed));
    }
}

void colourMapSeeds(const std::string& folder)
{
    writer put(folder, "colourmap");
    qcolourmap map;
    COLdefaultMap(map);
    for (bool swapped : {false, true}) {
        bytes b(24 + COLmapBytes, '\0');
        b[0] = char(swapped ? 0x43 : 3);
        auto put16 = [&](size_t at, uint16_t v) {
            b[at + (swapped ? 0 : 1)] = char(v);
            b[at + (swapped ? 1 : 0)] = char(v >> 8);
        };
        put16(6, 24);
        put16(10, COLmapBytes);
        if (swapped) {
            b[8] = char(COLmapBytes & 0xFF), b[9] = char(COLmapBytes >> 8), b[10] = b[11] = 0;
        }
        for (int n = 0; n < COLmapEntries; n++)
            put16(24 + 2 + 2 * size_t(n), map.entry[size_t(n)]);
        put(b);
        put(b.substr(0, 24 + 40));
    }
}

// ---- the web client server ---------------------------------------------------------------------

void webFrameSeeds(const std::string& folder)
{
    writer put(folder, "webframe");
    auto frame = [](std::uint16_t type, const bytes& name, const bytes& payload, std::uint8_t style = 0) {
        std::string out;
        SRVframeWriteRequest(out, type, 0x0100007F, name, payload.data(), payload.size(), style);
        return out;
    };
    put(frame(SRVmessRequestLoadStats, "", ""));
    put(frame(SRVmessEvent, "0123456789", "payload"));
    put(frame(SRVmessConnect, "client", bytes(300, 'x')));
    put(frame(SRVmessWebServicePost, "/lib/service", "<Envelope/>", 1));
    put(frame(SRVmessWebServiceGet, "/lib/service.WSDL", "", 2));
    bytes version2 = frame(SRVmessEvent, "n", "p");
    version2[15] = 2;
    put(version2);
    bytes shortTotal = frame(SRVmessEvent, "name", "");
    shortTotal[3] = 22;
    put(shortTotal);
    put("GET /ultra?a=1 HTTP/1.1\r\n\r\n");
}

void httpReaderSeeds(const std::string& folder)
{
    writer put(folder, "httpreader");
    const bytes requests[] = {
        "GET /ultra?a=1&b=%41+c HTTP/1.1\r\nHost: x\r\n\r\n",
        "POST /ultra HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\na=1",
        "POST /ultra HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n"
        "3\r\na=1\r\n4;x=y\r\n&b=2\r\n0\r\n\r\n",
        "POST /lib/service HTTP/1.0\r\nSOAPAction: \"ZARVO=S\"\r\nContent-Length: 5\r\n\r\nhello",
        "PUT /ultra?a=1 HTTP/1.1\r\n\r\n",
        "GET /ultra?a=1\r\n\r\n",
        "POST / HTTP/1.1\r\nContent-Length: 99999999999999999999\r\n\r\n",
        "GET / HTTP/1.1\r\nno colon here\r\n\r\n",
    };
    for (const bytes& r : requests) {
        put(byte(0) + r);
        put(byte(1) + r);
        put(byte(7) + r);
    }
}

// Replies as a remote data file server sends them (the tests' server answers the same way): the
// request byte and the read length of remotereply.cpp, then the reply.
bytes be32(std::uint32_t n)
{
    return bytes{static_cast<char>(n >> 24), static_cast<char>((n >> 16) & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                 static_cast<char>(n & 0xFF)};
}

bytes remoteReply(std::uint32_t error, std::uint32_t position, std::uint32_t length, const bytes& data,
                  std::uint32_t extra = 0)
{
    bytes h = be32(RDFmagic) + be32(RDFprotocolVersion) + be32(0) + be32(error) + be32(0) + be32(0) + be32(0) +
              be32(position) + be32(length) + be32(static_cast<std::uint32_t>(data.size()) - extra) + be32(extra);
    return h + data;
}

void remoteReplySeeds(const std::string& folder)
{
    using namespace std::string_literals;
    writer put(folder, "remotereply");
    put(byte(2) + byte(0) + remoteReply(0, 0, 600, ""));                      // the open: a time-out
    put(byte(0) + byte(1) + remoteReply(0, 116, 0, bytes(16, 'a')));          // a read of 16 bytes
    put(byte(0) + byte(4) + remoteReply(0, 60, 0, bytes(60, 'b')));           // a short read
    put(byte(0) + byte(1) + remoteReply(0, 20, 0, bytes(20, 'c'), 4));        // data and extra
    put(byte(0) + byte(1) + remoteReply(7, 0, 0, "disk full\0"s));            // a server error
    put(byte(2) + byte(0) + remoteReply(12, 0, 0, ""));                       // an error without text
    put(byte(1) + byte(0) + remoteReply(0, 0, 0, "a.df1\0People\0b.df1\0\0\0"s));  // the file list
    put(byte(2) + byte(0) + remoteReply(0, 4096, 0, ""));                     // a segment's size
    put(byte(0) + byte(1) + remoteReply(0, 0, 0, bytes(10, 'x')).substr(0, 50));  // data cut short
}

}  // namespace

// A line of each kind as writeLine stores it: the kind byte, then the stored value.
void searchLineSeeds(const std::string& folder)
{
    writer put(folder, "searchline");
    auto line = [](int kind, const std::string& value, bool quoted) {
        srchline l;
        l.kind = static_cast<std::int16_t>(kind);
        l.field = FVALREF(5, 1);
        std::memcpy(l.value, value.data(), value.size());
        l.valueLength = static_cast<std::int16_t>(value.size());
        l.quoted = quoted;
        l.form = kind == SRCHcalculation || quoted ? 1 : kind == SRCHcomment ? SRCHformComment : 0;
        srchfmt f;
        f.setLine(1);
        f.writeLine(l);
        const srchrow& r = f.lines[0];
        const std::vector<std::uint8_t>& v = kind == SRCHcomment ? r.comment : r.value;
        return byte(r.kind) + bytes(v.begin(), v.end());
    };
    put(line(10, "abc", true));
    put(line(16, "", false));
    put(line(13, "x", false));
    put(line(12, std::string(250, 'z'), false));
    put(line(SRCHcalculation, "#1>2", false));
    put(line(SRCHcomment, "a comment", false));
    put(line(SRCHand, "", false));
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    FUZZsetUp();
    const std::string folder = argv[1];
    unicodeSeeds(folder);
    base64Seeds(folder);
    oemSeeds(folder);
    regexSeeds(folder);
    resbundleSeeds(folder);
    pngSeeds(folder);
    jpegSeeds(folder);
    pictureSeeds(folder);
    colourMapSeeds(folder);
    displayFormatSeeds(folder);
    inputMaskSeeds(folder);
    dateSeeds(folder);
    listSeeds(folder);
    packedRowSeeds(folder);
    instanceRowSeeds(folder);
    recdefSeeds(folder);
    calculationSeeds(folder);
    sqlTextSeeds(folder);
    dataFileSeeds(folder);
    classRecordSeeds(folder);
    bindiffSeeds(folder);
    librarySeeds(folder);
    compilerSeeds(folder);
    libSourceSeeds(folder);
    lineTextSeeds(folder);
    notationTextSeeds(folder);
    methodCacheSeeds(folder);
    taskClassSeeds(folder);
    remapSeeds(folder);
    methodCopySeeds(folder);
    dataClassSeeds(folder);
    journalSeeds(folder);
    webFrameSeeds(folder);
    httpReaderSeeds(folder);
    variantSeeds(folder);
    htmlQuerySeeds(folder);
    searchLineSeeds(folder);
    remoteReplySeeds(folder);
    return 0;
}
