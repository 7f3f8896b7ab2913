// Seeds of the decoders of text, values, rows, lists, record definitions, binary differences
// and calculations.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "calc/bindiff.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/base64.h"
#include "core/config.h"
#include "core/file.h"
#include "rows/variant.h"
#include "core/resbundle.h"
#include "core/strings.h"
#include "core/textmodule.h"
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

#include "fuzz/seeds.h"

// ---- conversions ---------------------------------------------------------------------------------

void unicodeSeeds(const std::string& folder)
{
    writer put(folder, "unicode");
    const bytes texts[] = {"plain ASCII text", bytes("caf\xE9 na\xEFve \xC0\xFF\x80\x9F", 14), "", "x"};
    for (const bytes& t : texts) {
        const auto* p = t.data();
        const auto n = static_cast<std::int32_t>(t.size());
        CHRconvToOs utf8(true, p, n, STRtagInternal);
        // The leading byte tells the text forms apart: 0 here for the UTF-8 form, 6 (2 | 4) below
        // for UTF-16. The three encodings after them build their byte from their number.
        put(byte(0) + bytes(reinterpret_cast<const char*>(utf8.dataPtr()), std::size_t(utf8.len())));
        CHRconvToUtf16 utf16(utf8.dataPtr(), utf8.len(), true, true);
        // utf16.len() counts 16-bit units, so it is doubled to get the byte length. The UTF-16
        // text is made from the UTF-8 result, not from the source text again.
        put(byte(2 | 4) + bytes(reinterpret_cast<const char*>(utf16.dataPtr()), std::size_t(utf16.len()) * 2));
        for (int encoding : {1501, 1503, 1506}) {
            CHRconvToUnicodeEncoding e(encoding, p, n, true);
            // The encoding number less 1500 sits from bit 3 up, above the low bits 1 and 4. For
            // 1501 the byte is 1 | 8 | 4 = 13, for 1503 it is 29 and for 1506 it is 53.
            put(byte(1 | ((encoding - 1500) << 3) | 4) +
                bytes(reinterpret_cast<const char*>(e.dataPtr()), std::size_t(e.len())));
        }
    }
    // The sequences are, in order, an overlong form, a surrogate half, a five-byte form, a code
    // point above U+10FFFF and a three-byte character that lacks its last byte. The cut character
    // has to stay at the end, or the bytes after it would change the case. No byte is zero, so no
    // length is needed.
    put(byte(0) + bytes("\xC0\xAF\xED\xA0\x80\xF8\x88\x80\x80\x80\xF4\x90\x80\x80\xE2\x82"));  // malformed
}

void base64Seeds(const std::string& folder)
{
    writer put(folder, "base64");
    // Lengths 0 to 6 cover each remainder of a division by 3 twice, and with it no padding, one
    // and two padding characters. The value that starts with a zero byte needs its explicit length
    // 4, as a plain literal would end at once.
    const bytes sources[] = {
        "", "f", "fo", "foo", "foob", "fooba", "foobar", bytes("\0\xFF\x10\x80", 4), bytes(100, 'z')};
    for (const bytes& s : sources) {
        // n goes in as the length of the source and is read afterwards as the length of the
        // encoded text, so it has to be set afresh for each source.
        std::int32_t n = static_cast<std::int32_t>(s.size());
        auto text = B64encode(reinterpret_cast<const unsigned char*>(s.data()), n);
        put(bytes(text.get(), std::size_t(n)));
    }
    // The hand-written texts hold what the encoder's results above do not show: line breaks
    // between groups, a last group without its padding (foob would end in ==), padding followed by
    // more data, and a character outside the alphabet.
    put("Zm9v\r\nYmFy\n");
    put("Zm9vYg");
    put("QQ==QUJD");
    put("Zm9v!");
}

void variantSeeds(const std::string& folder)
{
    writer put(folder, "variant");
    // Writes the current state of a variant. binarySize sets the buffer length and writeBinary
    // gets no limit of its own, so the two have to agree. One variant is reused below, and each
    // emit records it as it stands at that moment.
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
    // The braces clear the fields that are not set below, so the stamp carries a date and its time
    // fields stay zero.
    datestamptype s{};
    s.year = 2026;
    s.month = 12;
    s.day = 18;
    s.hasDate = 1;
    v.setDate(s);
    emit(v);
    // The second index of item runs to 3 and the first to 2, so the constructor takes the extents
    // in the opposite order to item. Item (2, 3) is left as the constructor made it, which puts an
    // unset item beside the filled ones.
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
    // Four bytes, highest first: 21 gives 0, 0, 0, 21. The casts to char keep only the low byte of
    // each shifted value.
    auto be = [](std::uint32_t n) {
        return bytes{static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8), static_cast<char>(n)};
    };
    // The length goes ahead of the bytes and does not count itself, so "b.bin" becomes 0, 0, 0, 5
    // and then its five characters.
    auto counted32 = [&](const bytes& b) { return be(static_cast<std::uint32_t>(b.size())) + b; };
    qvariant v;
    v.setInteger(21);
    std::int32_t n = 0;
    auto parm = v.toBase64(n);
    // The escapes differ on purpose: %4a is a valid one, while %zz has no hexadecimal digits. The
    // plus signs stand unescaped in the values.
    put("ZarvoLibrary=L&ZarvoClass=T&a=1+2&RSname=x&b=1+2%4a%zz");
    put("RSrval=&RSparm1=" + bytes(parm.get(), static_cast<std::size_t>(n)) + "&ConnectionID=0123456789ABCDEF0123456789ABCDEF");
    put("&&" + counted32("a=1") + be(2) + "\1" + counted32("n.txt") + counted32("f") + be(7) + counted32("text") + "\0" +
        counted32("b.bin") + counted32("g") + be(8) + counted32(bytes(16500, 'x')));
}

// Request lists for a remote form: variable rows by number, column and name, a selection, and a
// row 6 with packed values.
void formRowsSeeds(const std::string& folder)
{
    writer put(folder, "formrows");
    // newFromDef gets no column count, so the fftEmpty entry has to close the array. That leaves
    // five usable columns, one integer and four binary, and no row built below may hold more than
    // five values.
    static const LSTcolumnDesc columns[] = {{fftInteger, 0, 0, 0}, {fftBinary, 0, 0, 0}, {fftBinary, 0, 0, 0},
                                            {fftBinary, 0, 0, 0}, {fftBinary, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    // packedSize and packInto get the same flag, so that the buffer has the size the packing
    // fills.
    auto pack = [](qlist& list) {
        bytes out(static_cast<std::size_t>(list.packedSize(false)), '\0');
        list.packInto(reinterpret_cast<unsigned char*>(out.data()), false);
        return out;
    };
    // addRow hands back the number of the new row in r, and the values go into columns 1, 2 and so
    // on. A row given fewer than five values leaves its last columns as addRow made them.
    auto row = [](qlist& list, std::initializer_list<fldval*> values) {
        std::int32_t r = 0;
        list.addRow(&r);
        int c = 1;
        for (fldval* v : values)
            list.putColVal(r, c++, *v);
    };
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    fldvalbuf k18, k33, k32, k6, id, one, six, colTarget, name, text, line, selection;
    k18.setLong(18);
    k33.setLong(33);
    k32.setLong(32);
    k6.setLong(6);
    id.setLong(256);
    one.setLong(1);
    six.setLong(7);
    // Two numbers in one value: 3 in the low 16 bits and 2 above them, 131075 together.
    colTarget.setLong(3 + 2 * 65536);
    name.setCharData(STRtagInternal, "iName", 5, 0);
    text.setCharData(STRtagInternal, "hello", 5, 0);
    line.setLong(2);
    // The bytes hold a zero in the middle, so the length 3 has to be given.
    selection.setData(fftBinary, "\1\0\1", 3, 0);
    row(*list, {&k18, &id, &one, &six});
    row(*list, {&k18, &id, &name, &text});
    row(*list, {&k18, &id, &colTarget, &text});
    row(*list, {&k33, &id, &six, &line});
    row(*list, {&k32, &id, &six, &one, &selection});
    put(pack(*list));
    static const LSTcolumnDesc values[] = {{fftInteger, 0, 0, 0}, {fftChar, 0, 20, 0}, {fftEmpty, 0, 0, 0}};
    std::unique_ptr<qlist> packedValues(qlist::newFromDef(values));
    // The single row gets no values, so the packed list carries an integer and a text cell in
    // their initial state.
    packedValues->addRow();
    bytes inner = pack(*packedValues);
    std::unique_ptr<qlist> withData(qlist::newFromDef(columns));
    fldvalbuf data;
    // The packed list travels as plain bytes inside a binary cell, so a reader has a second packed
    // list to decode after the outer one.
    data.setData(fftBinary, inner.data(), static_cast<std::int32_t>(inner.size()), 0);
    row(*withData, {&k6, &id, &data});
    put(pack(*withData));
    // Events, a method call, a method error, a form and a subform to open, a control to download.
    std::unique_ptr<qlist> requests(qlist::newFromDef(columns));
    fldvalbuf k3, k5, k12, k13, k16, k22, k25, k30, field, call, libraryName, className, formName, zero;
    k3.setLong(3);
    k5.setLong(5);
    k12.setLong(12);
    k13.setLong(13);
    k16.setLong(16);
    k22.setLong(22);
    k25.setLong(25);
    k30.setLong(30);
    field.setLong(1);
    zero.setLong(0);
    libraryName.setCharData(STRtagInternal, "ZarvoLibrary", 12, 0);
    className.setCharData(STRtagInternal, "ZarvoClass", 10, 0);
    formName.setCharData(STRtagInternal, "Form", 4, 0);
    std::unique_ptr<qlist> callList(qlist::newFromDef(columns));
    fldvalbuf selector, method;
    selector.setLong(0);
    method.setCharData(STRtagInternal, "$total", 6, 0);
    row(*callList, {&selector, &method, &zero, &zero});
    row(*callList, {&line});
    // The first flag hands the list over to the value, and release keeps the unique_ptr from
    // deleting it as well. callList is null from here on, so its rows have to be added before this
    // line.
    call.setList(callList.release(), true, false);
    row(*requests, {&k12, &id, &field, &zero, &zero});
    row(*requests, {&k13, &id, &field, &zero, &zero});
    row(*requests, {&k16, &id, &field, &name, &zero});
    row(*requests, {&k22, &id, &zero, &zero, &call});
    row(*requests, {&k25, &id, &zero, &zero, &zero});
    row(*requests, {&k3, &libraryName, &formName});
    row(*requests, {&k3, &className, &formName});
    row(*requests, {&k5, &id, &field, &zero, &zero});
    row(*requests, {&k30, &one, &one, &formName});
    put(pack(*requests));
}

void oemSeeds(const std::string& folder)
{
    writer put(folder, "oemtext");
    bytes all;
    // The counter is an int because a char could not reach 256 and the loop would not end. The
    // result is one seed of 256 bytes, zero included.
    for (int c = 0; c < 256; ++c)
        all += static_cast<char>(c);
    put(all);
    put("plain text");
    put("\xC9\xCD\xBB\xBA \xB0\xB1\xB2 \x82\x8A");
}

// Settings files as the store writes them (escapes, several sections), damaged ones, and a
// character map file.
void settingsFileSeeds(const std::string& folder)
{
    writer put(folder, "settingsfile");
    // A doubled backslash in the source is one backslash in the file. So \\n puts the two
    // characters of an escape into the value, while \n ends the line of the file.
    put("[Settings]\nSingleInstance=1\nHWND=12\n\n[Software\\Zarvo\\Studio V4\\.\\Window]\n"
        "WindowPos=10,20,300,400\nNote=two\\nlines and a \\\\ back\\rslash\n\n");
    // The cases in turn: an entry before any section, a section name without its closing bracket,
    // a line without an equals sign, an entry without a name, a section line after a blank, and a
    // name given twice with the values 1 and 2. An empty section name and a lone equals sign end
    // it.
    put("SingleInstance=0\n[Settings\nx\n=1\n [Settings]\n[Settings]\nSingleInstance=1\nSingleInstance=2\n"
        "HWND\n\\\n[]\n=\n");
    // The length 38 counts the zero byte and the two bytes after it: 12 for the section line, 18
    // for the entry and 8 for the rest. Without it the text would stop after "HWND=". A change to
    // the text needs a new count.
    put(bytes("[Settings]\r\nSingleInstance=1\r\nHWND=\0\xff\\", 38));
    // The entries vary in letter case, in blanks around the equals sign and in quotes around the
    // value. The value zz is not hexadecimal, and the section name differs from the language entry
    // in its first letter.
    put("[charmap]\nlanguage=french\n\n[French]\nmachex80=c7\nmachexA0 = \"86\"\nMACHEXff=zz\nmachex81=7f\n");
}

// Configuration files as the program writes them: empty, with entries of each kind, and the
// same with its row limit (offset 20) at its row count.
void configFileSeeds(const std::string& folder)
{
    writer put(folder, "configfile");
    const std::string program = FUZZfolder() + "/seed-program";
    std::filesystem::create_directories(program);
    // The configuration calls below take no path, so the folder has to be set before CFGload for
    // them to work on the file that saved reads.
    FILEsetProgramFolder(program);
    const std::string path = program + "/zarvo.cfg";
    auto saved = [&] {
        std::ifstream in(path, std::ios::binary);
        return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    // The old file and the loaded configuration both go before the load, so that values from an
    // earlier run cannot reach the seeds. The first seed is read right after the load, before any
    // value is set.
    std::filesystem::remove(path);
    CFGclose();
    if (CFGload() != 0)
        return;
    put(saved());
    CFGsetValue(0, 1023, 25);
    CFGsetText(0, 1017, str15("5912", STRtagOs));
    CFGsetRect(3, CFGrect{10, 20, 300, 400});
    const int32_t numbers[] = {10, 20, 30};
    CFGsetShortList(0, 1012, numbers, 3);
    // The value contains a zero byte first, so its length 3 is given.
    CFGsetBytes(32, 1012, bytes("\0\x01\xff", 3));
    CFGsave();
    CFGclose();
    bytes full = saved();
    put(full);
    // Only bytes 20 to 23 become zero and the file keeps its length. The size test matters: in a
    // file that ended inside this range replace would make it longer, and in one shorter than 20
    // bytes it would throw.
    if (full.size() > 24) {
        full.replace(20, 4, bytes(4, '\0'));
        put(full);
    }
    std::filesystem::remove(path);
    FILEsetProgramFolder("");
}

void regexSeeds(const std::string& folder)
{
    writer put(folder, "regex");
    // Some pairs depend on which alternative is tried: for "(a|ab)(c|bcd)" on "abcd", a with bcd
    // takes four characters but ab with c only three. For "(a|a)*(b|c)" the text is 24 times a, so
    // there is no match, and a matcher that retries both equal branches for each character has
    // 2^24, about 16.8 million, ways to fail.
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
    // The pattern is counted because the text follows it directly. The text needs no count, as it
    // runs to the end of the seed.
    for (const auto& [pattern, text] : cases)
        put(counted(pattern) + text);
}

// The vector is kept in a local because data and size have to come from the same one. Two calls of
// bytes() would give two separate vectors.
bytes bundleBytes(const RESbundleWriter& w)
{
    std::vector<std::uint8_t> b = w.bytes();
    return bytes(reinterpret_cast<const char*>(b.data()), b.size());
}

// Texts typed into fields: numbers in both locales, whole numbers, yes and no, a date.
void typedTextSeeds(const std::string& folder)
{
    writer put(folder, "typedtext");
    // The flags go with the number style: "-1,234.56" has 0 and "1.234,5" has 1. -2147483649 is
    // one below the smallest 32-bit integer, and 2020-02-29 exists only because 2020 is a leap
    // year.
    const struct {
        int flags, subtype;
        const char* text;
    } typed[] = {{0, 0, "42"},        {0, 2, "-1,234.56"}, {1, 2, "1.234,5"},      {0, 24, "6.02e23"},
                 {0, 3, "0.0005"},    {0, 0, "-2147483649"}, {0, 0, "Yes"},        {0, 0, "n"},
                 {0, 4, "2020-02-29"}, {1, 9, " + 3 "},    {0, 0, ""}};
    // Two single bytes come first, then the text up to the end of the seed. The empty text
    // therefore gives a seed of just two bytes.
    for (const auto& t : typed)
        put(byte(t.flags) + byte(t.subtype) + t.text);
}

// The program's own dialog templates, as the text module holds them.
void dialogTemplateSeeds(const std::string& folder)
{
    writer put(folder, "dialogtemplate");
    for (std::uint32_t number : {6009u, 305u, 304u, 301u, 6004u, 6u, 8u, 680u, 1528u}) {
        std::string_view template_;
        // A number without a template gives no seed and the loop goes on. The view is copied into
        // bytes before it is written.
        if (RESresourceBytes(RESBdialog, number, template_))
            put(bytes(template_));
    }
}

void resbundleSeeds(const std::string& folder)
{
    writer put(folder, "resbundle");
    // A writer without entries gives the smallest bundle. The next one adds an entry without any
    // bytes and the highest 32-bit number, 0xFFFFFFFF.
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
    // There are 256 colours of four bytes. The cast wraps the pattern at 256, so entry 37 is 259 -
    // 256 = 3. The table is passed for each format, although only one of the shapes is a palette
    // image.
    std::vector<std::uint8_t> palette(256 * 4);
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = static_cast<std::uint8_t>(i * 7);
    for (const shape& s : shapes) {
        // The format's value serves as the number of bits per pixel, and the rows follow each
        // other without padding. A 3 by 2 image of 24 bits has a stride of 9 and needs 18 bytes. A
        // format whose value is not its bit count would get a wrong buffer size.
        const int stride = static_cast<int>(s.w * (s.fmt / 8));
        std::vector<std::uint8_t> rows(std::size_t(stride) * s.h);
        // The pixels follow from their position alone, so the same shapes give the same pixels on
        // each run.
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
    // JPEG works in blocks of 8 by 8 pixels: side 1 fills part of one block, 8 fills one exactly,
    // and 17 needs a third block for its last pixel. The qualities are 51, 58 and 67.
    for (std::uint32_t side : {1u, 8u, 17u}) {
        std::vector<std::uint8_t> rows(std::size_t(side) * side * 3), out;
        for (std::size_t i = 0; i < rows.size(); ++i)
            rows[i] = static_cast<std::uint8_t>(i * 13 + 7);
        if (os::jpegEncode(side, side, rows.data(), int(side * 3), 50 + int(side), out) == os::PngOk) {
            put(bytes(reinterpret_cast<const char*>(out.data()), out.size()));
            // Only the largest image is also written at half its length, so its data stops before
            // the end of the file.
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
    // The format is counted and the value follows in its own encoding, so the text after it has to
    // come last. In this table the kinds 0 to 3 go with numbers, dates, booleans and texts, except
    // for one text value, "12.5", under a number format.
    for (const seed& s : seeds)
        put(byte(s.kind) + counted(s.format) + s.value + "trailing text");
}

void inputMaskSeeds(const std::string& folder)
{
    writer put(folder, "inputmask");
    // The texts are often shorter than their masks, as "12" is for three digit places. Doubled
    // backslashes in the source are single ones in the mask, so the mask for "5" reads \#\\#.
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
    // The flag alternates with the position: 0 for the first mask, 1 for the second and so on,
    // five of each. A mask inserted in the middle flips the flag of the ones after it.
    int flags = 0;
    for (const auto& [mask, text] : cases)
        put(byte(flags++ & 1) + counted(mask) + text);
}

void dateSeeds(const std::string& folder)
{
    writer put(folder, "dates");
    // The number of a seed is a separate input and need not equal its text. Some do match:
    // 23:59:59.99 is 86399 seconds, or 8639999 hundredths, and 02/2000 as months is 2000 * 12 + 2
    // = 24002.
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
        // The stamp goes in as its raw memory, so a change to the fields of datestamptype changes
        // these seeds. It is the same for each entry: 1 January 2000, 10:30.
        std::memcpy(raw.data(), &stamp, sizeof stamp);
        put(byte(s.subtype) + counted(s.format) + counted(s.text) + raw + numberBytes(s.number));
    }
}

// ---- rows, lists and definitions ---------------------------------------------------------------------

recdef* definitionOf(std::initializer_list<fftdesc> columns)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    // Columns count from 1, so n is raised before its first use. The name call needs the same n,
    // which gives col1, col2 and so on.
    int n = 0;
    for (const fftdesc& c : columns) {
        RECDEFsetColumnType(*def, ++n, c);
        RECDEFsetColumnName(*def, n, str255(("col" + std::to_string(n)).c_str()));
    }
    // The caller owns the definition: it either passes it on with a flag of true, as sampleList
    // does, or ends with RECDEFdelete.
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
    // The caller gets a new list and has to delete it or hand it over. The values follow from the
    // row number: row 1 holds 999, "row 1", 1.25, 2 February 1991 and the boolean 2, and row 2
    // holds 1999, "row 2", 2.5, 3 March 1992 and the boolean 1.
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
        // The remainders keep the month within 1 to 12 and the day within 1 to 28, so the date
        // exists in any month.
        d.month = static_cast<std::uint8_t>(1 + r % 12);
        d.day = static_cast<std::uint8_t>(1 + r % 28);
        d.hasDate = 1;
        v.setDate(d, 4);
        l->putColVal(r, 4, v);
        v.setBool(static_cast<std::int16_t>(1 + r % 2), 0);
        l->putColVal(r, 5, v);
        // Only odd rows get the flag, so lists of four rows hold both states.
        if (r % 2)
            l->setRowFlag(r, true, 0);
    }
    // Rows count from 1, and 0 stands for no current row in an empty list.
    l->setCurRow(rows > 0 ? 1 : 0);
    return l;
}

void listSeeds(const std::string& folder)
{
    writer put(folder, "lists");
    // Three kinds with 0, 1 and 4 rows give nine seeds, which include an empty list of each kind.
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
    // The first flag is false, so the cell does not own the inner list, and this function deletes
    // it itself. Column 2 of the row is never set.
    v.setList(inner, false, false);
    outer->putColVal(1, 1, v);
    v.setData(fftBinary, "\x01\x02\x03", 3, 0);
    outer->putColVal(1, 3, v);
    put(byte(4) + serialised(*outer));
    // The same list is written a second time as a row. Only this setting and the leading byte, 6
    // instead of 4, change between the two seeds.
    outer->setIsRow(true);
    put(byte(6) + serialised(*outer));
    // The outer list goes first because its cell was given the inner list without owning it.
    delete outer;
    delete inner;
}

// In the header the subtype takes one byte and the length goes through u16, while the definition
// gets the full values. Larger numbers would make the two disagree.
struct columnSpec {
    int typeIndex;  // into the packed row target's table
    int subtype;
    unsigned length;
};

bytes rowSeed(int mode, std::initializer_list<columnSpec> columns, const bytes& value,
              const std::function<void(crb&)>& fill)
{
    // The order is part of the seed format, since a column is named by its index here: 0 is a
    // text, 5 an integer, 8 a list. Moving an entry changes the meaning of the seeds that use it.
    static const std::int32_t types[] = {fftChar,     fftBool,     fftDate,   fftSequence, fftNumber,    fftInteger,
                                         fftPicture,  fftBinary,   fftList,   fftRowDef,   fftCrb,       fftItemRef,
                                         fftFieldRef, fftConstant, fftObject, fftObjRef,   fftReference, fftEmpty};
    // The number of columns less one shares the byte with the mode. Five columns give 4, and mode
    // 32 with four columns gives 32 | 3 = 35. The mode therefore has to keep to bits that the
    // count does not use, and the list of columns may not be empty.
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
    // The row takes over the definition through the flag true, so there is no RECDEFdelete here.
    crb b(def, true, false, error);
    // The fixed layout and its empty row have to exist before fill assigns values. Columns that
    // fill leaves out then keep their content from the empty row.
    if (mode & 32) {
        b.computeFixedLayout(1);
        b.setEmptyRow(1);
    }
    fill(b);
    // Packing comes after the last assignment and before rowBytes and packedLength are read. The
    // result is copied, as b ends with this function.
    b.packRow(false, false);
    return header + value + bytes(reinterpret_cast<const char*>(b.rowBytes()), std::size_t(b.packedLength()));
}

void packedRowSeeds(const std::string& folder)
{
    writer put(folder, "packedrow");
    auto assign = [](crb& b, int c, fldval& v) { b.assignCol(c, v, true, false, true); };
    // The values lie around size limits: 255 is the last that fits one byte, -32768 is the
    // smallest 16-bit integer and 70000 needs more than 16 bits. Columns 1 and 2 get the value by
    // assignment, and setHidden takes it with -1 as its column.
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
        // The time is added after column 3 has been assigned, so that column holds a date alone
        // and column 4 a date with hours, minutes and seconds.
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
        // 300 bytes are more than a single length byte can count. Column 3 below is set to null
        // and column 4 is never assigned, so the row mixes long, null and untouched columns.
        std::string big(300, 'b');
        v.setData(fftBinary, big.data(), 300, 0);
        assign(b, 2, v);
        v.setNull(fftChar, 1);
        assign(b, 3, v);
    }));
    // Mode 16 with three columns gives the first byte 18. Column 2 stays unassigned, and the
    // separate value has 400 characters, more than the limit of 100 that column has.
    put(rowSeed(16, {{0, 0, 0}, {7, 0, 100}, {5, 0, 0}}, textValue(std::string(400, 'x')), [&](crb& b) {
        fldvalbuf v;
        v.setCharData(1, "short", 5, 0);
        assign(b, 1, v);
        v.setLong(7);
        assign(b, 3, v);
    }));
    // Only column 1 is assigned. The other three show what setEmptyRow put into the fixed layout.
    put(rowSeed(32, {{5, 0, 0}, {0, 0, 8}, {1, 0, 0}, {4, 2, 0}}, intValue(3), [&](crb& b) {
        fldvalbuf v;
        v.setLong(77);
        assign(b, 1, v);
    }));
    put(rowSeed(0, {{8, 0, 0}, {9, 0, 0}, {10, 0, 0}, {13, 0, 0}, {12, 0, 0}}, intValue(1), [&](crb& b) {
        fldvalbuf v;
        // The flag true hands the new list to the value, as it does for the definition and the
        // nested row below, so nothing is deleted here.
        v.setList(sampleList(LSTstandard, 2), true, false);
        assign(b, 1, v);
        v.setRowDef(definitionOf({{fftInteger, 0, 0}, {fftChar, 0, 5}}), true);
        assign(b, 2, v);
        int error = 0;
        crb* nested = new crb(definitionOf({{fftInteger, 0, 0}}), true, false, error);
        fldvalbuf seven;
        seven.setLong(7);
        // The nested row gets its content before setCrb passes it on, because the value owns it
        // from then on.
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
    // The rows are written by hand and contain zero bytes, so each needs its exact length. The
    // header's first byte, 2, stands for three columns, and the integer 9 fills the place of the
    // separate value.
    for (const bytes& row : {bytes("\x00\x27\x81\x10\x61\x62\xE0", 7), bytes("\x00\x80\xF5", 3),
                             bytes("\x00\xA0\x67\x05\x67\x06\xE0", 7), bytes("\x05\x00\xE0", 3),
                             bytes("\x00\x40\x05\x67\x01\xE0", 6), bytes("\x00\x81\xFF\x7F\xFF\xFF\xFF\x61\xE0", 9)})
        put(header + intValue(9) + row);
}

void recdefSeeds(const std::string& folder)
{
    writer put(folder, "recdef");
    // The size comes from RECDEFstoredSize at the moment of the call, so each change to the
    // definition before the next call is included.
    auto stored = [](recdef& def) {
        bytes b(static_cast<std::size_t>(RECDEFstoredSize(def)), '\0');
        RECDEFwrite(def, reinterpret_cast<unsigned char*>(b.data()));
        return b;
    };
    int error = 0;
    recdef* empty = RECDEFinit(error);
    put(stored(*empty));
    RECDEFdelete(empty);
    // One definition grows through the seeds below: plain columns, then descriptions and initial
    // values, then a key, then connections and the name index. Each seed contains what the earlier
    // ones added, so a step moved up changes several of them.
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
    // Key 1 is made with its first part before a second part and a name are added to it, as both
    // calls refer to it by number.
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
    // The first 20 characters end just before "jumps", which takes positions 20 to 24. The first
    // pair below therefore replaces "jumps" with "red". The repeated phrase gives more than one
    // place where a match can start.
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
        // The new value comes before the old one in the call, while the seed stores the old value
        // with its length and then the difference. A pair for which the call fails leaves no seed.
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
            // addRow sets at to the number of the new row, and the four cells are then filled in
            // the order code, value, changed, data.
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
        // These seeds keep the layout of the others, with a minimum of 0 and an old value of
        // length 0. The list follows where the difference stood.
        put(byte(0) + u16(0) + serialised(*list));
        delete list;
    }
}

// ---- calculations ----------------------------------------------------------------------------------------

bytes tokensOf(int kind, const bytes& text)
{
    // The buffer points to h and the tokens gather there, so h has to live until handleBytes has
    // copied them. If the text does not tokenize, the result is empty and the caller still writes
    // a seed with its leading bytes alone.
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
    // The cast makes this a single byte. It has to come before the first item.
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
        // One calculation feeds four targets. Three of them get the same tokens behind their own
        // leading bytes, two for evaluate and one for the others, and the tokenizer gets the text
        // itself.
        bytes t = tokensOf(1, c);
        evaluate(byte(1) + byte(0) + t);
        detokenize(byte(1) + t);
        prepare(byte(0) + t);
        tokenizer(byte(0) + c);
    }
    for (const bytes& c : texts) {
        // The same text is tokenized as kind 0 and as kind 14, so the targets see both streams.
        // "a[[b" has a doubled bracket and "a[1+2]b" a calculation inside the text.
        bytes t0 = tokensOf(0, c), t14 = tokensOf(14, c);
        evaluate(byte(0) + byte(2) + t0);
        evaluate(byte(3) + byte(0) + t14);
        detokenize(byte(0) + t0);
        detokenize(byte(3) + t14);
        prepare(byte(2) + t0);
        tokenizer(byte(1) + c);
        tokenizer(byte(2) + c);
    }
    // The first two items carry tokens made for the kind they are listed under. The last one, kind
    // 16, carries its characters as they are.
    const bytes list = itemList({{1, tokensOf(1, "1+2")}, {0, tokensOf(0, "x[3]y")}, {16, "literal"}});
    evaluate(byte(9) + byte(0) + list);
    evaluate(byte(129) + byte(0) + list);
    prepare(byte(4) + list);
    detokenize(byte(6) + list);
    evaluate(byte(4) + byte(1) + "plain");
    // The data starts with a zero byte, so the length 2 is given. These last two seeds hold bytes
    // that did not come from the tokenizer.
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
    // The token stream is the whole seed, without a leading byte, unlike the seeds of the
    // calculations.
    writer sqltext(folder, "sqltext");
    for (const bytes& t : texts)
        sqltext(tokensOf(32, t));
}
