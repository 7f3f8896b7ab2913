// A component library that names a picture format: its format joins the picture components, so
// data of its format is recognised, measured and converted to and from the built-in formats
// through its messages; when the library leaves the store its format goes too.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "calc/pictureformats.h"
#include "core/memory.h"
#include "core/strings.h"
#include "external/compscan.h"
#include "external/compstore.h"
#include "external/tests/compfixture.h"
#include "platform/gdipixmap.h"
#include "platform/piccomponent.h"
#include "platform/sharedpict.h"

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

}  // namespace
