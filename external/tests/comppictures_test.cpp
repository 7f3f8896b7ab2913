// A component library that names a picture format: its format joins the picture components, so
// data of its format is recognised, measured and converted to and from the built-in formats
// through its messages; when the library leaves the store its format goes too.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "calc/pictureformats.h"
#include "core/memory.h"
#include "core/strings.h"
#include "external/bytewords.h"
#include "external/comppictures.h"
#include "external/compscan.h"
#include "external/compstore.h"
#include "external/tests/compfixture.h"
#include "platform/gdipixmap.h"
#include "platform/piccomponent.h"
#include "platform/picturepaint.h"
#include "platform/sharedpict.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

class ComponentPictures : public ComponentTest {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        install("tcpicture");
        EXTCOMPdestroyStore();
        EXTCOMPcreateStore();
        EXTCOMPloadAll(EXTCOMPstore());
        ASSERT_NE(EXTCOMPfindLibrary(str80("PICTURES"), true, false, false), nullptr);
        takeLog();
    }
    void TearDown() override
    {
        EXTCOMPdestroyStore();
        ComponentTest::TearDown();
    }
    // A picture of the library's format: its letters and a 3 by 2 picture in the host's form.
    static std::string tcpix()
    {
        HPIXMAP pixmap = GDIcreateHPIXMAP(3, 2, 24, 0);
        handle picture;
        EXPECT_TRUE(GDIpixmapToColorShared(pixmap, picture, 1));
        GDIdeleteHPIXMAP(pixmap);
        return "TCPX" + std::string(reinterpret_cast<const char*>(picture.data()), size_t(picture.length()));
    }
    static const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }
    static std::string nameOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }
};

TEST_F(ComponentPictures, DataOfTheLibrarysFormatIsToldMeasuredAndConverted)
{
    const std::vector<std::string> names = COMPlibraryNames();
    ASSERT_NE(std::find(names.begin(), names.end(), "TCPIX"), names.end());
    const std::string data = tcpix();
    str80 format;
    ASSERT_TRUE(CALCpictureFormatName(bytes(data), int32_t(data.size()), format));
    EXPECT_EQ(nameOf(format), "TCPIX");
    int32_t width = 0, height = 0;
    ASSERT_TRUE(CALCpictureSize(bytes(data), int32_t(data.size()), width, height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    // To a PNG file and back into the library's format: decoded by 0x3B0000, encoded by 0x3C0000.
    handle png;
    ASSERT_TRUE(CALCconvertPicture(str80("TCPIX"), bytes(data), int32_t(data.size()), str80("PNG"), png));
    ASSERT_GT(png.length(), 8);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG", 4), 0);
    handle back;
    ASSERT_TRUE(CALCconvertPicture(str80("PNG"), png.data(), png.length(), str80("TCPIX"), back));
    ASSERT_GE(back.length(), 4);
    EXPECT_EQ(std::memcmp(back.data(), "TCPX", 4), 0);
    const std::vector<std::string> log = takeLog();
    for (const char* sent : {"PICTURES 3B0000", "PICTURES 3C0000"})
        EXPECT_NE(std::find(log.begin(), log.end(), sent), log.end()) << sent;
    // Other data is not the library's; a text that is no picture has no format.
    const std::string other = "XXXX" + data.substr(4);
    EXPECT_FALSE(CALCpictureFormatName(bytes(other), int32_t(other.size()), format) && nameOf(format) == "TCPIX");
}

TEST_F(ComponentPictures, TheFormatLeavesWithItsLibrary)
{
    EXTCOMPdestroyStore();
    const std::vector<std::string> names = COMPlibraryNames();
    EXPECT_EQ(std::find(names.begin(), names.end(), "TCPIX"), names.end());
    const std::string data = tcpix();
    handle png;
    EXPECT_FALSE(CALCconvertPicture(str80("TCPIX"), bytes(data), int32_t(data.size()), str80("PNG"), png));
}

// The component side of conversion: formats found in the built-in list, then the store.
class ComponentPictFormats : public ComponentPictures {
protected:
    // A 3 by 2 true-colour picture whose top-left pixel is (red 200, green 100, blue 50).
    static HPIXMAP pixmap()
    {
        HPIXMAP p = GDIcreateHPIXMAP(3, 2, 24, 0);
        uint8_t* top = GDIlockHPIXMAP(p);
        top[0] = 50;
        top[1] = 100;
        top[2] = 200;
        GDIunlockHPIXMAP(p);
        return p;
    }
    static std::string pngFile()
    {
        GDIpixmapOwner p(pixmap());
        handle png;
        EXPECT_TRUE(PNGwriteDIB(p.pix, png));
        return text(png);
    }
    static std::string hostPicture()
    {
        GDIpixmapOwner p(pixmap());
        handle picture;
        EXPECT_TRUE(GDIpixmapToColorShared(p.pix, picture, 1));
        return text(picture);
    }
    static std::string text(const handle& h) { return std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length())); }
    static std::string formatOf(const std::string& data)
    {
        str15 name;
        EXTCOMPpictFormatOf(bytes(data), int32_t(data.size()), name);
        return nameOf(name);
    }
    static bool convert(const char* from, const std::string& data, const char* to, std::string& out)
    {
        handle h;
        if (!EXTCOMPpictConvert(str80(from), bytes(data), int32_t(data.size()), str80(to), h))
            return false;
        out = text(h);
        return true;
    }
    // The top-left pixel of a picture in the host's form, as red, green, blue.
    static std::array<int, 3> topLeft(const std::string& picture)
    {
        GDIpixmapOwner p(GDIHPIXMAPfromSharedPicture(bytes(picture), int32_t(picture.size())));
        if (!p.pix)
            return {-1, -1, -1};
        const uint8_t* top = GDIlockHPIXMAP(p.pix);
        std::array<int, 3> rgb{top[2], top[1], top[0]};
        GDIunlockHPIXMAP(p.pix);
        return rgb;
    }
};

TEST_F(ComponentPictFormats, FormatsAreFoundByNameBuiltInFirst)
{
    int16_t number = -1;
    extcomplib* library = nullptr;
    ASSERT_TRUE(EXTCOMPfindPictFormat(str80("png"), number, library));
    EXPECT_EQ(number, PICFformatPngFile);
    EXPECT_EQ(library, nullptr);
    ASSERT_TRUE(EXTCOMPfindPictFormat(str80("tcpix"), number, library));
    EXPECT_EQ(number, 0);
    EXPECT_EQ(library, EXTCOMPfindLibrary(str80("PICTURES"), true, false, false));
    EXPECT_FALSE(EXTCOMPfindPictFormat(str80("GIFFY"), number, library));
}

TEST_F(ComponentPictFormats, DataIsToldByItsHeaderOrByTheLibraryThatTakesIt)
{
    const std::string png = pngFile();
    std::string bmp;
    ASSERT_TRUE(convert("PNG", png, "BMP", bmp));
    const struct {
        const char* what;
        std::string data;
        const char* format;
    } cases[] = {
        {"a PNG file", png, "PNG"},
        {"a BMP file", bmp, "BMP"},
        {"a true-colour picture in the host's form", hostPicture(), "CS24"},
        {"the library's own data", tcpix(), "TCPIX"},
        {"fifteen bytes of a PNG file", png.substr(0, 15), ""},
        {"a text", std::string("no picture at all, just words"), ""},
        {"a host header of an unknown kind", std::string(1, '\0') + '\x07' + std::string(30, '\0'), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatOf(c.data), c.format) << c.what;
    const std::vector<std::string> log = takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "PICTURES 3D0000"), log.end());
}

TEST_F(ComponentPictFormats, ConversionsGoThroughAPixmapAndKeepThePicture)
{
    const std::string png = pngFile();
    // A format converted to itself is copied as it stands.
    std::string same;
    ASSERT_TRUE(convert("PNG", png, "png", same));
    EXPECT_EQ(same, png);
    // To a BMP file: the file header says its size, the start of its pixels and the signature.
    std::string bmp;
    ASSERT_TRUE(convert("PNG", png, "BMP", bmp));
    ASSERT_GT(bmp.size(), 54u);
    EXPECT_EQ(BYTEgetShort(bytes(bmp), 1), 19778);
    EXPECT_EQ(BYTEgetLong(bytes(bmp) + 2, 1), bmp.size());
    EXPECT_EQ(BYTEgetLong(bytes(bmp) + 6, 1), 0u);
    EXPECT_EQ(BYTEgetLong(bytes(bmp) + 10, 1), 54u);
    EXPECT_EQ(BYTEgetLong(bytes(bmp) + 18, 1), 3u);
    // And back, through each host form: the top-left pixel is still the one drawn.
    std::string back, host;
    ASSERT_TRUE(convert("BMP", bmp, "PNG", back));
    ASSERT_TRUE(convert("PNG", back, "CS24", host));
    EXPECT_EQ(topLeft(host), (std::array<int, 3>{200, 100, 50}));
    // A file format without its file: nothing made, the output left as it was.
    handle out;
    ASSERT_TRUE(out.setSize(3));
    out.setLength(3);
    EXPECT_FALSE(EXTCOMPpictConvert(str80("PNG"), bytes(bmp), int32_t(bmp.size()), str80("BMP"), out));
    EXPECT_FALSE(EXTCOMPpictConvert(str80("GIFFY"), bytes(png), int32_t(png.size()), str80("BMP"), out));
    EXPECT_EQ(out.length(), 3);
}

TEST_F(ComponentPictFormats, TheLibrarysFormatIsDecodedAndWrittenByItsLibrary)
{
    const std::string png = pngFile();
    std::string bmp;
    ASSERT_TRUE(convert("PNG", png, "BMP", bmp));
    takeLog();
    // A BMP file to the library's format: read through the host's form, written by 0x3C0000.
    std::string coded;
    ASSERT_TRUE(convert("BMP", bmp, "TCPIX", coded));
    EXPECT_EQ(coded, "TCPX");
    // The library's own data to itself passes through the library (0x3E0000, wParam 0).
    const std::string data = tcpix();
    std::string same;
    ASSERT_TRUE(convert("TCPIX", data, "TCPIX", same));
    EXPECT_EQ(same, data);
    // Its data into the host's form (wParam 1), and measured.
    handle shared;
    ASSERT_TRUE(EXTCOMPpictToShared(str80("TCPIX"), bytes(data), int32_t(data.size()), shared));
    EXPECT_EQ(text(shared), data.substr(4));
    int32_t width = 0, height = 0;
    ASSERT_TRUE(EXTCOMPpictSize(bytes(data), int32_t(data.size()), width, height));
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 2);
    const std::vector<std::string> log = takeLog();
    for (const char* sent : {"PICTURES 3C0000", "PICTURES 3E0000", "PICTURES 3B0000"})
        EXPECT_NE(std::find(log.begin(), log.end(), sent), log.end()) << sent;
}

TEST_F(ComponentPictFormats, FilesArePutIntoTheHostsFormAndMeasured)
{
    const std::string png = pngFile();
    std::string bmp;
    ASSERT_TRUE(convert("PNG", png, "BMP", bmp));
    handle shared;
    ASSERT_TRUE(EXTCOMPpictToShared(str80("BMP"), bytes(bmp), int32_t(bmp.size()), shared));
    EXPECT_EQ(GDIpictKind(shared.data(), shared.length()), GDIpictDib);
    ASSERT_TRUE(EXTCOMPpictToShared(str80("PNG"), bytes(png), int32_t(png.size()), shared));
    EXPECT_EQ(GDIpictKind(shared.data(), shared.length()), GDIpictPng);
    EXPECT_EQ(topLeft(text(shared)), (std::array<int, 3>{200, 100, 50}));
    for (const std::string& data : {png, bmp, hostPicture()}) {
        int32_t width = 0, height = 0;
        ASSERT_TRUE(EXTCOMPpictSize(bytes(data), int32_t(data.size()), width, height)) << formatOf(data);
        EXPECT_EQ(width, 3) << formatOf(data);
        EXPECT_EQ(height, 2) << formatOf(data);
    }
    int32_t width = 7, height = 7;
    EXPECT_FALSE(EXTCOMPpictSize(bytes(png), 15, width, height));
    EXPECT_EQ(width, 0);
}

TEST_F(ComponentPictFormats, TheListOfFormatsNamesThemOrDescribesTheLibraries)
{
    auto rows = [](qlist* list) {
        std::vector<std::string> out;
        for (int32_t row = 1; list && row <= list->rowCount(); ++row) {
            fldval v;
            list->getColVal(row, 1, fftChar, 0, v);
            str255 t;
            v.getChar(t);
            t.convertCharset(STRtagInternal);
            out.push_back(nameOf(t));
        }
        delete list;
        return out;
    };
    const std::vector<std::string> all = rows(EXTCOMPpictFormats(true, true));
    ASSERT_GE(all.size(), 8u);
    EXPECT_EQ(all.front(), "CS");
    EXPECT_EQ(all[5], "BMP");
    EXPECT_EQ(all[all.size() - 2], "TCPIX");
    EXPECT_EQ(all.back(), "*ALL");
    const std::vector<std::string> named = rows(EXTCOMPpictFormats(true, false));
    EXPECT_EQ(named.size(), all.size() - 1);
    EXPECT_EQ(rows(EXTCOMPpictFormats(false, true)), std::vector<std::string>{"Test pictures"});
}

}  // namespace
