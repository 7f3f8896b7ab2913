// Picture components: formats found by name among the built-in ones and the
// loaded libraries, the JPEG library writing and reading pictures through its
// two messages, a picture field drawing a JPEG file it told from the data, and
// the JPEG conversion mode failing with its message when no JPEG library is loaded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/services.h"
#include "core/strings.h"
#include "core/tests/kernelservices.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "os/jpeg.h"
#include "os/png.h"
#include "platform/gdipixmap.h"
#include "platform/piccomponent.h"
#include "platform/picturepaint.h"
#include "platform/sharedpict.h"
#include "platform/tests/gdi_fixture.h"

using gditest::Canvas;
using gditest::Gdi;

namespace {

using Bytes = std::vector<uint8_t>;

// A JPEG file of one colour, blue green red.
Bytes jpegFile(uint32_t w, uint32_t h, uint8_t blue, uint8_t green, uint8_t red)
{
    // Rows are packed with no padding, so the encoder is given a row length of w * 3: a 6 x 4
    // picture takes 72 bytes, 18 a row.
    Bytes rows(size_t(w) * h * 3);
    for (size_t i = 0; i < size_t(w) * h; i++)
        rows[3 * i] = blue, rows[3 * i + 1] = green, rows[3 * i + 2] = red;
    Bytes out;
    EXPECT_EQ(os::jpegEncode(w, h, rows.data(), int32_t(w * 3), 90, out), os::PngOk);
    return out;
}

bool near(os::Color c, int red, int green, int blue)
{
    // A Color keeps red in its low byte, green in the next and blue in the third. JPEG does not
    // return exact values, so each part may be off by 12: a red of 243 still counts as 255.
    return std::abs(int(c & 0xFF) - red) <= 12 && std::abs(int(c >> 8 & 0xFF) - green) <= 12 &&
           std::abs(int(c >> 16 & 0xFF) - blue) <= 12;
}

// Gives each test the text module, which holds format names and messages, and undoes what a test
// changes in the library list and the service table, so that the tests can run in any order.
class PictureComponents : public Gdi {
protected:
    void SetUp() override
    {
        Gdi::SetUp();
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
        saved = SVCserviceTable();
    }
    void TearDown() override
    {
        // Several tests remove the JPEG library; without this reset the tests after them would not
        // find it.
        COMPresetLibraries();
        // A test may install a message box handler that refers to its own local variables. They
        // are gone by now, so the saved table has to come back.
        SVCsetServices(saved);
        // The module is taken out of use before it is closed, so that no text is looked up in a
        // closed one.
        RESsetTextModule(nullptr);
        RESclose(module);
        Gdi::TearDown();
    }
    REStextModule* module = nullptr;
    SVCservices saved;
};

}  // namespace

TEST_F(PictureComponents, FormatsAreFoundAmongTheBuiltInOnesFirstThenTheLibraries)
{
    struct Case {
        const char* name;
        bool found;
        int16_t position;
        bool library;
    };
    // Built-in formats answer with a position counted from 1 and no library; a library's format
    // answers with position 0 and the library. Names match in either case, as "cs24" and "jpeg"
    // show.
    const Case cases[] = {
        {"CS", true, 1, false}, {"cs24", true, 2, false}, {"BMP", true, 6, false},
        {"jpeg", true, 0, true}, {"GIF", false, 0, false}, {"", false, 0, false},
    };
    for (const auto& c : cases) {
        // Starts at -1, a value no case expects, so a 0 afterwards proves that the call wrote it
        // even where nothing was found.
        int16_t position = -1;
        piccomponent* library = nullptr;
        EXPECT_EQ(EXTCOMPfindFormatOrLibrary(c.name, position, library), c.found) << c.name;
        EXPECT_EQ(position, c.position) << c.name;
        EXPECT_EQ(library != nullptr, c.library) << c.name;
        if (library) {
            EXPECT_EQ(library->name(), "JPEG");
        }
    }
    // The name is matched without regard to case here too, and the second removal fails because
    // the first has already taken the library out.
    EXPECT_TRUE(COMPremoveLibrary("Jpeg"));
    EXPECT_FALSE(COMPremoveLibrary("JPEG"));
    int16_t position = 0;
    piccomponent* library = nullptr;
    EXPECT_FALSE(EXTCOMPfindFormatOrLibrary("JPEG", position, library));
}

TEST_F(PictureComponents, TheJpegLibraryWritesAndReadsPicturesThroughItsMessages)
{
    int16_t position = 0;
    piccomponent* jpeg = nullptr;
    ASSERT_TRUE(EXTCOMPfindFormatOrLibrary("JPEG", position, jpeg));
    GDIpixmapOwner image(GDIcreateHPIXMAP(20, 10, 24, 0));
    uint8_t* top = GDIlockHPIXMAP(image.pix);
    // 20 pixels of 3 bytes make 60, already a multiple of four, so the rows have no padding.
    const int64_t stride = GDIdibStride(20, 24);
    for (int32_t y = 0; y < 10; y++)
        for (int32_t x = 0; x < 20; x++) {
            // The top row is the last in memory, so lower rows lie at lower addresses: row 9
            // starts 540 bytes before top.
            uint8_t* p = top - y * stride + 3 * x;
            p[0] = y < 5 ? 255 : 0, p[1] = 0, p[2] = y < 5 ? 0 : 255;  // blue over red
        }
    // One COMPcall carries both input and output. Encoding reads image and leaves the file in
    // first; decoding reads first and leaves the pixmap in result.
    COMPcall encode;
    encode.image = image.pix;
    ASSERT_EQ(EXTCOMPsendMessage(jpeg, COMPmsgEncode, encode), 1);
    ASSERT_TRUE(jpeg->recognises(encode.first.data(), encode.first.length()));
    COMPcall decode;
    decode.first = std::move(encode.first);
    ASSERT_EQ(EXTCOMPsendMessage(jpeg, COMPmsgToPixmap, decode), 1);
    GDIpixmapOwner back(decode.result);
    HPIXMAPinfo info;
    GDIgetHPIXMAPinfo(back.pix, &info);
    EXPECT_EQ(info.width, 20u);
    EXPECT_EQ(info.height, 10u);
    const uint8_t* b = GDIlockHPIXMAP(back.pix);
    // The limit of 200 leaves room for JPEG's loss. The stride from above still fits, since the
    // decoded picture is also 20 pixels wide.
    EXPECT_GT(b[0], 200);                 // the top row stays blue ...
    EXPECT_GT((b - 9 * stride)[2], 200);  // ... and the bottom row red

    // What is no JPEG, or a JPEG cut short, gives no pixmap; a message it does not know, nothing.
    Bytes cut = jpegFile(16, 16, 0, 0, 255);
    // Thirty bytes keep the marker a JPEG file begins with but end before any pixel data, so the
    // failure comes from decoding and not from telling the format.
    cut.resize(30);
    EXPECT_EQ(PICTcomponentPixmap(jpeg, cut.data(), int32_t(cut.size())), nullptr);
    const uint8_t png[] = {0x89, 'P', 'N', 'G', 13, 10, 26, 10};
    EXPECT_EQ(PICTcomponentPixmap(jpeg, png, sizeof png), nullptr);
    EXPECT_EQ(PICTdetectComponent(png, sizeof png), nullptr);
    COMPcall other;
    EXPECT_EQ(EXTCOMPsendMessage(jpeg, 0x3d0000, other), 0);
    EXPECT_EQ(EXTCOMPsendMessage(nullptr, COMPmsgToPixmap, other), 0);
    COMPcall noImage;
    EXPECT_EQ(EXTCOMPsendMessage(jpeg, COMPmsgEncode, noImage), 0);
}

TEST_F(PictureComponents, APictureFieldDrawsAJpegFileThroughItsLibraryAndKeepsThePixmap)
{
    Bytes file = jpegFile(6, 4, 0, 0, 255);  // red
    // "*ALL" names no single format, so there the library has to be found from the data; "jpeg"
    // leads to it by name.
    for (const char* format : {"", "*ALL", "jpeg"}) {
        PICFpainter p;
        p.format = format;
        p.cache = true;
        ASSERT_TRUE(PICFsetPicture(p, file.data(), int32_t(file.size())));
        Canvas c(20, 10);
        // The rectangle includes its last column and row, so 0 to 19 and 0 to 9 cover the whole
        // canvas. The 6 x 4 picture ends at (5, 3), which makes (6, 3) the first pixel beside it.
        PICFpaint(p, c.get(), qrect{0, 0, 19, 9}, 0, 0, false, 0x00FFFFFF);
        EXPECT_TRUE(near(c.px(0, 0), 255, 0, 0)) << format;
        EXPECT_TRUE(near(c.px(5, 3), 255, 0, 0)) << format;
        EXPECT_EQ(c.px(6, 3), gditest::kWhite) << format;
        ASSERT_NE(p.cached, nullptr) << format;
        PICFpaint(p, c.get(), qrect{0, 0, 19, 9}, 0, 0, false, 0x00FFFFFF);
        EXPECT_EQ(p.decodes, 1) << format;  // the second paint draws the kept pixmap
    }
    // Without the library the field draws nothing, and damaged data draws nothing either.
    Bytes cut(file.begin(), file.begin() + 40);
    PICFpainter damaged;
    PICFsetPicture(damaged, cut.data(), int32_t(cut.size()));
    Canvas d(20, 10);
    PICFpaint(damaged, d.get(), qrect{0, 0, 19, 9}, 0, 0, false, 0x00FFFFFF);
    EXPECT_EQ(d.painted(), 0);
    // Removed only now, because the loop above needs the library to draw.
    ASSERT_TRUE(COMPremoveLibrary("JPEG"));
    PICFpainter none;
    PICFsetPicture(none, file.data(), int32_t(file.size()));
    Canvas n(20, 10);
    PICFpaint(none, n.get(), qrect{0, 0, 19, 9}, 0, 0, false, 0x00FFFFFF);
    EXPECT_EQ(n.painted(), 0);
}

TEST_F(PictureComponents, WithoutAJpegLibraryTheJpegConversionFailsWithItsMessage)
{
    std::vector<int> shown;
    std::string text;
    setKernelServices(&SVCservices::commands, {.messageBox = [&](const strxxx& t, int kind, int) {
                          shown.push_back(kind);
                          text.assign(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
                          return false;
                      }});
    GDIpixmapOwner image(GDIcreateHPIXMAP(8, 8, 24, 0));
    ASSERT_TRUE(COMPremoveLibrary("JPEG"));
    handle picture;
    // The mode outlives the call, so it is switched off again before anything is checked: a
    // failing ASSERT leaves the test at once and would carry the mode into later tests.
    GDIsetJpegConversion(true);
    bool ok = GDIpixmapToColorShared(image.pix, picture, 1);
    GDIsetJpegConversion(false);
    EXPECT_FALSE(ok);
    EXPECT_FALSE(picture.hasData());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], 0);  // an OK box
    // The expected text is read from the same module, so the wording may change freely. The check
    // for an empty text below keeps two missing strings from passing as equal.
    str255 expected;
    RESloadString(COMPnoJpegText, expected);
    EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(expected.chars()), size_t(expected.length())));
    EXPECT_FALSE(text.empty());
    // Outside the mode the library is not asked for.
    EXPECT_TRUE(GDIpixmapToColorShared(image.pix, picture, 1));
    EXPECT_EQ(shown.size(), 1u);
}
