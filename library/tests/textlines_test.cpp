// Text-line files, the product texts and platform headers.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/texts.h"
#include "library/openlibs.h"
#include "library/tests/support.h"
#include "library/textlines.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

class TextLines : public LibraryTest {
protected:
    void TearDown() override
    {
        FILEsetProgramFolder("");
        LIBsetOption(0, -1);
        LIBsetOption(1, -1);
        PRODreset();
        LibraryTest::TearDown();
    }

    void writeFile(const std::string& name, const std::string& bytes)
    {
        std::ofstream out(path(name), std::ios::binary);
        out << bytes;
    }
    std::string readFile(const std::string& name)
    {
        std::ifstream in(path(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static std::vector<std::string> linesOf(textlinefile& file)
    {
        std::vector<std::string> out;
        qlist* list = file.lines();
        for (int32_t row = 1; row <= list->rowCount(); ++row) {
            fldvalbuf v;
            list->getColVal(row, 1, 127, 0, v);
            const unsigned char* data = nullptr;
            int32_t length = 0;
            v.getCharData(STRtagOs, data, length);
            out.emplace_back(reinterpret_cast<const char*>(data), size_t(length));
        }
        list->unloadRow();
        return out;
    }
    std::vector<std::string> read(const std::string& bytes, bool* wasEmpty = nullptr)
    {
        writeFile("t.txt", bytes);
        textlinefile file;
        file.fileName = osText(path("t.txt"));
        EXPECT_EQ(file.readAll(), 0);
        if (wasEmpty)
            *wasEmpty = file.wasEmpty;
        return linesOf(file);
    }
    std::string product(void (*get)(strxxx&))
    {
        str255 out;
        get(out);
        return textOf(out);
    }
};

using lines = std::vector<std::string>;

TEST_F(TextLines, LineEndsOfEveryKind)
{
    struct {
        std::string bytes;
        lines expected;
    } cases[] = {
        {"p\r\nq\rr\ns", {"p", "q", "r", "s"}},
        {"p\r\nq\r\n", {"p", "q"}},          // a closing pair adds no empty line
        {"p\nq\r\nr", {"p\nq", "r"}},        // a pair anywhere wins over a lone LF before it
        {"p\nq\rr\ns", {"p\nq", "r", "s"}},  // without pairs a CR wins over an LF before it
        {"a\n\nb", {"a", "", "b"}},          // empty lines between separators stay
        {"\r\n", {""}},
        {"only", {"only"}},
        {std::string("x\0y\r\nz", 6), {std::string("x\0y", 3), "z"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.bytes), c.expected) << "file of " << c.bytes.size() << " bytes";
}

TEST_F(TextLines, EmptyFileAndMissingFile)
{
    bool wasEmpty = false;
    EXPECT_TRUE(read("", &wasEmpty).empty());
    EXPECT_TRUE(wasEmpty);
    read("a", &wasEmpty);
    EXPECT_FALSE(wasEmpty) << "the flag is set again by every read";

    textlinefile missing;
    missing.fileName = osText(path("none.txt"));
    EXPECT_NE(missing.readAll(), 0);
    textlinefile closed;
    EXPECT_EQ(closed.readOpen(), 1202);
    EXPECT_EQ(closed.writeOpen(), 1202);
}

TEST_F(TextLines, LongLinesAreKeptWhole)
{
    std::string big(70000, 'x');
    EXPECT_EQ(read(big + "\r\nend"), (lines{big, "end"}));
}

class refusingFile : public textlinefile {
public:
    bool acceptLine(int32_t row, fldval&) override { return row < 3; }
};

TEST_F(TextLines, ARefusedLineStopsTheReadingAndStaysEmpty)
{
    writeFile("t.txt", "a\nb\nc\nd");
    refusingFile file;
    file.fileName = osText(path("t.txt"));
    ASSERT_EQ(file.readAll(), 0);
    EXPECT_EQ(linesOf(file), (lines{"a", "b", ""}));
}

TEST_F(TextLines, WritingEndsEveryLineWithAPair)
{
    writeFile("t.txt", "one\ntwo\rthree");
    textlinefile file;
    file.fileName = osText(path("t.txt"));
    ASSERT_EQ(file.readAll(), 0);
    ASSERT_EQ(file.writeAll(false), 0);
    EXPECT_EQ(readFile("t.txt"), "one\ntwo\r\nthree\r\n") << "the old text is replaced whole";

    textlinefile made;
    made.fileName = osText(path("new.txt"));
    EXPECT_NE(made.writeAll(false), 0) << "without the create flag a missing file stays missing";
    int32_t row = 0;
    ASSERT_EQ(made.lines()->addRow(&row), 0);
    fldvalbuf v;
    v.setCharData(STRtagOs, "\xE9t\xE9", 3, 0);
    made.lines()->putColVal(row, 1, v);
    made.lines()->unloadRow();
    ASSERT_EQ(made.writeAll(true), 0);
    EXPECT_EQ(readFile("new.txt"), "\xE9t\xE9\r\n") << "lines are written in the OS character set";
}

TEST_F(TextLines, ProductNameAndVersion)
{
    FILEsetProgramFolder(dir + "/");
    LIBsetOption(0, 0);
    LIBsetOption(1, 0);
    str255 text2, text4;
    RESloadString(2, text2);
    RESloadString(4, text4);
    ASSERT_EQ(textOf(text2), "zarvo 4.0") << "the fixture's version text: a word, a blank and 4.0";
    EXPECT_EQ(product(PRODgetVersion), "4.0");
    EXPECT_EQ(product(PRODgetName), textOf(text4));
    EXPECT_EQ(product(PRODgetDisplayVersion), "4.0");

    PRODreset();
    LIBsetOption(0, 1);
    str255 runtimeName;
    RESloadString(22553, runtimeName);
    EXPECT_EQ(product(PRODgetName), textOf(runtimeName)) << "option A names the product by text 22553";
}

TEST_F(TextLines, TheVersionFileOverridesTheTexts)
{
    FILEsetProgramFolder(dir + "/");
    LIBsetOption(0, 0);
    LIBsetOption(1, 0);
    str255 name;
    RESloadString(58, name);
    struct {
        std::string file;
        std::string version, product;
    } cases[] = {
        {"5.2 \r\nMy product\r\nignored", "5.2", "My product"},
        {" 5.3\r\nNamed", "4.0", "Named"},  // a blank first is no digit
        {"beta\r\nOther", "4.0", "Other"},  // a first line without a leading digit is no version
        {"6.1\r\n", "6.1", "zarvo"},        // an empty name line keeps the product name
        {std::string(300, 'n'), "4.0", "zarvo"},
        {"7\r\n" + std::string(100, 'N'), "7", std::string(80, 'N')},
    };
    for (const auto& c : cases) {
        writeFile(textOf(name), c.file);
        PRODreset();
        EXPECT_EQ(product(PRODgetVersion), c.version) << c.file;
        EXPECT_EQ(product(PRODgetName), c.product) << c.file;
    }
}

std::vector<unsigned char> taggedRecord(const std::string& platform, const std::string& block)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    RECDEFsetColumnType(*def, 1, fftdesc{fftChar, 0, 255});
    RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 0, 255});
    RECDEFsetColumnType(*def, 3, fftdesc{fftBinary, 0, 1000});
    crb record(def, true, false, error);
    fldvalbuf v;
    v.setCharData(STRtagInternal, platform.data(), int32_t(platform.size()), 0);
    record.assignCol(1, v, false, false, false);
    v.setData(fftBinary, block.data(), int32_t(block.size()), 0);
    record.assignCol(3, v, false, false, false);
    record.packRow(false, false);
    std::vector<unsigned char> out = {'T', 'N', 'V', '4', '0'};
    out.insert(out.end(), record.rowBytes(), record.rowBytes() + record.packedLength());
    return out;
}

TEST_F(TextLines, PlatformHeaders)
{
    std::string block;
    for (int i = 0; i < 28; ++i)
        block += char('a' + i % 26);
    std::string plain = "Win32" + std::string(64, '-') + block;
    auto tagged = taggedRecord("Win32", block);
    auto other = taggedRecord("Other", block);
    auto shortBlock = taggedRecord("Win32", "abc");
    struct {
        std::string bytes;
        int expected;
        bool blockRead;
    } cases[] = {
        {plain, 0, true},
        {std::string(tagged.begin(), tagged.end()), 0, true},
        {std::string(other.begin(), other.end()), -15, false},
        {"Linux and more", -15, false},
        {std::string(shortBlock.begin(), shortBlock.end()), 1, false},
        {"TNV40", 1, false},
        {"TNV40\xff\xff\xff\xff\xff", 1, false},
        {"Win32" + std::string(40, '-'), -1, false},  // too short for the block: the read's error
        {"Wi", -1, false},
    };
    for (const auto& c : cases) {
        writeFile("h.bin", c.bytes);
        qfile file;
        ASSERT_EQ(file.open(osText(path("h.bin")), true, false), 0);
        unsigned char out[28] = {};
        int result = PLATreadHeader(file, out);
        if (c.expected == -1)
            EXPECT_GT(result, 1) << "a file error";
        else
            EXPECT_EQ(result, c.expected) << c.bytes.size() << " bytes";
        if (c.blockRead) {
            EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 28), block);
        }
        file.close();
    }
}

}  // namespace

namespace {

TEST_F(TextLines, RewritingALongerFileLeavesNothingOfIt)
{
    writeFile("t.txt", std::string(500, 'o') + "\r\nold\r\n");
    textlinefile file;
    file.fileName = osText(path("t.txt"));
    int32_t row = 0;
    ASSERT_EQ(file.lines()->addRow(&row), 0);
    fldvalbuf v;
    v.setCharData(STRtagOs, "new", 3, 0);
    file.lines()->putColVal(row, 1, v);
    file.lines()->unloadRow();
    ASSERT_EQ(file.writeAll(false), 0);
    EXPECT_EQ(readFile("t.txt"), "new\r\n");
}

}  // namespace
