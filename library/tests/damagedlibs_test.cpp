// Damaged library files, in the manner of the fuzz target: a library with classes cut short, with
// a length word of a block changed and with a class record garbled. Each opens with an error or
// opens what is sound; no read of it crashes, a failed open leaves the file as it was, and a
// library changed and closed opens again with the classes it listed.
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "library/classformat.h"
#include "library/libfile.h"
#include "library/tests/support.h"
#include "rows/crb.h"
#include "values/fldval.h"

namespace {

constexpr size_t blockSize = 512;

std::string readAll(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& p, const std::string& bytes)
{
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

std::vector<std::pair<int32_t, std::string>> classList(tqappfile& lib)
{
    std::vector<std::pair<int32_t, std::string>> out;
    int32_t number = 0;
    str255 name;
    int kind = 0;
    for (int n = 0; n < 200 && lib.nextClass(number, name, kind, true, true); ++n)
        out.emplace_back(number, std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())));
    return out;
}

// Every class read as far as it goes: its name, description and record, with a format over it.
void readEveryClass(tqappfile& lib)
{
    for (auto& [number, name] : classList(lib)) {
        str255 text;
        lib.getClassName(number, text);
        lib.getClassDescription(number, text);
        crb* record = nullptr;
        if (lib.getClassRecord(number, record, false) == 0 && record) {
            int error = 0;
            APPFMT format(&lib, number, error);
            if (!error && format.hasRecord())
                for (int line = 1; line <= format.lineCount(false) && line < 50; ++line) {
                    str255 lineName;
                    format.getLineName(line, lineName);
                    format.getLineLong(line);
                }
            lib.releaseClassRecord(number);
        }
    }
}

}  // namespace

class DamagedLibraries : public LibraryTest {
protected:
    // A library of six classes, each with a description and lines of its own.
    std::string soundLibrary()
    {
        makeLibrary("SOUND.LBS");
        tqappfile lib;
        EXPECT_EQ(openLibrary(lib, "SOUND.LBS"), 0);
        for (int k = 1; k <= 6; ++k) {
            int32_t number = 0;
            const std::string name = "Class" + std::to_string(k);
            EXPECT_EQ(lib.createClass(str255(name.c_str(), STRtagInternal), 2 + k % 3, number), 0);
            lib.setClassDescription(number, str255(("Described " + name).c_str(), STRtagInternal));
            int error = 0;
            APPFMT format(&lib, number, error);
            for (int line = 1; line <= 3 * k; ++line) {
                format.setLineLong(line, 1000 * k + line);
                format.setLineText(line, str255(("line" + std::to_string(line)).c_str(), STRtagInternal));
            }
            format.saveClass(true);
        }
        lib.close();
        return readAll(path("SOUND.LBS"));
    }
};

TEST_F(DamagedLibraries, OpenWithAnErrorOrWhatIsSoundAndAreNeverLeftHalfWritten)
{
    const std::string sound = soundLibrary();
    ASSERT_GT(sound.size(), 4 * blockSize);
    struct damage {
        std::string what;
        std::string bytes;
    };
    std::vector<damage> cases;
    // Cut short: inside the header, at block edges and inside blocks.
    for (size_t cut : {size_t(100), blockSize, blockSize + 7, sound.size() / 3, sound.size() / 2, sound.size() - 300,
                       sound.size() - blockSize, sound.size() - 1})
        cases.push_back({"cut at " + std::to_string(cut), sound.substr(0, cut)});
    // A length or count word of a block (its first words, where blocks keep them) made huge, or 0.
    for (size_t block = 1; block * blockSize < sound.size(); ++block)
        for (auto [at, fill] : {std::pair<size_t, unsigned char>{0, 0x00}, {6, 0xFF}}) {
                std::string b = sound;
                b[block * blockSize + at] = char(fill);
                b[block * blockSize + at + 1] = char(fill);
                cases.push_back({"block " + std::to_string(block) + " word " + std::to_string(at) + " " +
                                     std::to_string(fill),
                                 b});
            }
    // A class record garbled where it keeps its lines' names.
    std::vector<size_t> names;
    for (size_t from = 0; (from = sound.find("line", from)) != std::string::npos; from += 4)
        names.push_back(from);
    for (size_t k = 0; k < names.size(); k += std::max<size_t>(1, names.size() / 6)) {
        const size_t from = names[k];
        std::string b = sound;
        for (size_t i = 0; i < 24 && from + i < b.size(); ++i)
            b[from + i] = char(0xA5 ^ i);
        cases.push_back({"record garbled at " + std::to_string(from), b});
    }

    RecordProperty("cases", int(cases.size()));
    int n = 0;
    for (const damage& d : cases) {
        SCOPED_TRACE(d.what);
        const std::string name = "DAMAGED" + std::to_string(n++) + ".LBS";
        writeAll(path(name), d.bytes);
        {
            tqappfile lib;
            if (openLibrary(lib, name, true) == 0) {
                readEveryClass(lib);
                lib.close();
            } else {
                EXPECT_FALSE(lib.isOpen());
            }
        }
        EXPECT_TRUE(readAll(path(name)) == d.bytes) << "a read-only open changed the file";
        std::vector<std::pair<int32_t, std::string>> listed;
        {
            tqappfile lib;
            if (openLibrary(lib, name) != 0) {
                EXPECT_FALSE(lib.isOpen());
                EXPECT_TRUE(readAll(path(name)) == d.bytes) << "a refused open changed the file";
                continue;
            }
            listed = classList(lib);
            readEveryClass(lib);
            int32_t made = 0;
            if (lib.createClass(str255("Made", STRtagInternal), 7, made) == 0) {
                EXPECT_TRUE(lib.classExists(made));
                EXPECT_EQ(lib.deleteClass(made), 0);
            }
            lib.close();
        }
        // Changed and closed, it opens again with the classes it listed.
        tqappfile again;
        ASSERT_EQ(openLibrary(again, name, true), 0) << "written back half-done";
        EXPECT_EQ(classList(again), listed);
        again.close();
    }
}
