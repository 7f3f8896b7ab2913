// A component library's version is read from its file without loading it, and a damaged file
// answers no version rather than a crash or bytes from outside the bundle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/strings.h"
#include "external/compversion.h"

namespace {

namespace fs = std::filesystem;

const std::string gauge = std::string(ZV_TEST_COMPONENTS) + "/tcgauge.so";

std::string bytesOf(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

class ComponentVersions : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = (fs::temp_directory_path() / ("compversion-" + std::to_string(::getpid()))).string() + "/";
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    std::string write(const std::string& name, const std::string& bytes)
    {
        std::ofstream(folder + name, std::ios::binary) << bytes;
        return folder + name;
    }
    std::string folder;
};

TEST_F(ComponentVersions, TheVersionStringComesFromTheFileAsItLies)
{
    std::string text;
    ASSERT_TRUE(EXTCOMPreadBundleText(gauge, 31020, text));
    EXPECT_EQ(text, "VER 2 3 for the tests");
    ASSERT_TRUE(EXTCOMPreadBundleText(gauge, 31000, text));
    EXPECT_EQ(text, "testComponentProc");
    EXPECT_FALSE(EXTCOMPreadBundleText(gauge, 31021, text)) << "the bundle has no such text";

    str255 version;
    EXPECT_TRUE(EXTCOMPversionText(str255(gauge.c_str()), version));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(version.chars()), size_t(version.length())),
              "VER 2 3 for the tests");
    EXPECT_FALSE(EXTCOMPversionText(str255(""), version));
    EXPECT_FALSE(EXTCOMPversionText(str255((folder + "absent.so").c_str()), version));
}

// Cut short, its section table pointed past the end or into itself, or no library at all: each
// answers false.
TEST_F(ComponentVersions, ADamagedFileHasNoVersion)
{
    const std::string whole = bytesOf(gauge);
    ASSERT_GT(whole.size(), 4096u);
    std::string pastEnd = whole, selfPointing = whole;
    for (int i = 0; i < 8; ++i)
        pastEnd[40 + i] = char(0xff);
    for (int i = 0; i < 8; ++i)
        selfPointing[40 + i] = 0;
    struct damaged {
        const char* name;
        std::string bytes;
    };
    const damaged cases[] = {
        {"half.so", whole.substr(0, whole.size() / 2)},
        {"header.so", whole.substr(0, 64)},
        {"pastend.so", pastEnd},
        {"self.so", selfPointing},
        {"text.so", "These are notes, not a library."},
        {"empty.so", ""},
    };
    for (const damaged& d : cases) {
        std::string text;
        EXPECT_FALSE(EXTCOMPreadBundleText(write(d.name, d.bytes), 31020, text)) << d.name;
    }
}

}  // namespace
