// Seeds of the picture decoders, the web client server's frames and requests, and search lines.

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
#include "ide/icons/iconformat.h"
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
    writer functions(folder, "picturefunctions");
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
                // Said to be the shared picture it is, converted to a bitmap file or to PNG.
                functions(byte(png ? 2 : 0) + byte(png ? 5 : 2) + handleBytes(h));
                if (!png)
                    packs(u16(0) + byte(1) + handleBytes(h));
            }
        }
        // Kind 4: the pixmap block itself, with and without the bitmap file header.
        bytes dib(reinterpret_cast<const char*>(pix->data()), size_t(pix->size()));
        bytes head(16, '\0');
        head[1] = char(GDIpictDib);
        put(byte(2) + head + dib);
        const bytes file = "BM" + u32(uint32_t(14 + dib.size())) + u32(0) + u32(14 + 40 + (s.depth <= 8 ? 4u << s.depth : 0)) + dib;
        put(byte(1) + head + file);
        functions(byte(5) + byte(s.depth % 3) + file);
        GDIdeleteHPIXMAP(pix);
    }
    // A JPEG file, said to be one (the first component) and converted to PNG.
    std::vector<std::uint8_t> rows(8 * 8 * 3), jpeg;
    for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<std::uint8_t>(i * 13 + 7);
    if (os::jpegEncode(8, 8, rows.data(), 24, 60, jpeg) == os::PngOk)
        functions(byte(6) + byte(2) + bytes(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()));
    // Headers claiming pictures far larger than any reader takes, with almost no data after them.
    functions(byte(5) + byte(2) + "BM" + u32(70) + u32(0) + u32(54) + u32(40) + u32(60000) + u32(60000) + u16(1) +
              u16(32) + u32(0) + u32(0) + u32(0) + u32(0) + u32(0) + u32(0) + bytes(16, '\x7F'));
    functions(byte(2) + byte(0) + "\x89PNG\r\n\x1A\n" + bytes("\0\0\0\x0DIHDR", 8) + bytes("\0\0\x75\x30\0\0\x75\x30", 8) +
              bytes("\x08\x06\0\0\0", 5) + bytes(4, '\0') + bytes(12, '\0'));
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
        if (PICpackBits(reinterpret_cast<const uint8_t*>(r.data()), int32_t(r.size()), packed))
            packs(u16(unsigned(r.size())) + byte(0) + handleBytes(packed));
    }
}

// Stored page pictures of each form, behind the flags of their page.
void iconPageSeeds(const std::string& folder)
{
    writer put(folder, "iconpage");
    auto flagBytes = [](uint32_t f) {
        return bytes{char(f >> 24), char(f >> 16), char(f >> 8), char(f)};
    };
    const uint32_t pages[] = {ICFpageRow16, ICFpageRow32 | ICFpage24Bit, ICFpageRow48 | ICFpageAlpha,
                              ICFpageCells, ICFpagePicture | ICFpage24Bit};
    for (uint32_t flags : pages) {
        int32_t w = 0, h = 0;
        ICFstoredSize(flags, w, h);
        if (flags & ICFpagePicture)
            w = 40, h = 24;
        os::Surface picture(w, h, 32, os::kWhitePixel);
        picture.fill(os::Rect{0, 0, 16, 16}, 0xFF00CF00);
        handle stored;
        if (ICFencodePagePicture(picture, flags, (flags & ICFpageAlpha) != 0, stored))
            put(flagBytes(flags) + handleBytes(stored));
    }
    put(flagBytes(ICFpageRow16) + ICFwriteHotspots({{{1, 2}, {3, 4}, {5, 6}, {7, 8}}}));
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

void pluginFrameSeeds(const std::string& folder)
{
    writer put(folder, "pluginframe");
    auto reply = [](std::uint16_t type, const bytes& payload) {
        std::string out;
        SRVframeWriteReply(out, type, payload.data(), payload.size());
        return out;
    };
    put("\x00" + reply(SRVmessREvent, "payload"));
    put("\x00" + reply(SRVmessRConnect, "\xCC\x05" "Alicerest"));
    put("\x00" + reply(SRVmessRConnect, "\xCC\x09" "Al"));
    bytes shortened = reply(SRVmessREvent, "x");
    put("\x00" + shortened.substr(0, 17));
    bytes frame = reply(SRVmessRConnect, bytes(100, 'r'));
    std::int32_t n = std::int32_t(frame.size());
    auto text = B64encode(reinterpret_cast<const unsigned char*>(frame.data()), n);
    put("\x01" + bytes(text.get(), std::size_t(n)));
    put("\x01" + bytes(text.get(), std::size_t(n - 3)) + "*");
    put(bytes("\x02\x00\x05\x04" "5912" "payload", 15));
    put(bytes("\x02\x00\x01\x00", 4));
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
