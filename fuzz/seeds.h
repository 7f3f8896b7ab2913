// What the seed writers share: a writer of one target's seeds, little-endian pieces, values in
// the layout the harness reads, and the writer of each group of targets.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/datestamp.h"
#include "core/memory.h"

using bytes = std::string;


// Lives for one target: the constructor prepares the folder, each call with bytes writes the next
// seed, and the destructor reports how many there were. A seed writer keeps one as a local, so the
// report comes out on an early return too, with the count reached by then.
class writer {
public:
    writer(std::string folder, const char* target) : folder_(std::move(folder) + "/" + target)
    {
        std::filesystem::create_directories(folder_);
        // Seeds of an earlier run go first, so that a target that now has fewer keeps no old ones.
        // Files with other names in the folder stay.
        for (const auto& e : std::filesystem::directory_iterator(folder_))
            if (e.path().filename().string().rfind("seed-", 0) == 0)
                std::filesystem::remove(e.path());
    }
    ~writer() { std::printf("%s: %d seeds\n", folder_.c_str(), count_); }
    void operator()(const bytes& b)
    {
        char name[16];
        // Counting starts at seed-01. The number is cut to two digits, so the hundredth seed is
        // seed-00 and the next would overwrite seed-01: a target can keep 100 at most, while
        // count_ goes on.
        std::snprintf(name, sizeof name, "seed-%02d", ++count_ % 100);
        // Binary mode keeps newline bytes as they are. The stream is a temporary, so the file is
        // closed at the end of the statement.
        std::ofstream(folder_ + "/" + name, std::ios::binary).write(b.data(), static_cast<std::streamsize>(b.size()));
    }

private:
    std::string folder_;
    int count_ = 0;
};

// Low byte first: 300 is 2C 01. Bits above the sixteenth are dropped.
inline bytes u16(unsigned n) { return bytes{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF)}; }
// The low half comes first, so 0x12345678 is 78 56 34 12.
inline bytes u32(std::uint32_t n) { return u16(n & 0xFFFF) + u16(n >> 16); }
// Keeps the low eight bits only.
inline bytes byte(int b) { return bytes(1, static_cast<char>(b)); }
// The length has one byte, so b must not be longer than 255. "evOK" gives 04 and the four letters.
inline bytes counted(const bytes& b) { return byte(static_cast<int>(b.size())) + b; }
// Copies the double as it lies in memory, in the byte order of the machine, unlike u16 and u32.
inline bytes numberBytes(double d)
{
    bytes b(8, '\0');
    std::memcpy(b.data(), &d, 8);
    return b;
}
inline bytes handleBytes(const handle& h) { return bytes(reinterpret_cast<const char*>(h.data()), std::size_t(h.length())); }

// Values in the layout of FUZZvalue.
inline bytes intValue(std::int32_t n) { return byte(0) + u32(static_cast<std::uint32_t>(n)); }
// The first byte names the type of the value: 0 whole number, 1 number, 3 date, 4 text. A number
// takes ten bytes in all.
inline bytes numValue(double d, int subtype) { return byte(1) + byte(subtype) + numberBytes(d); }
// The length does not count the zero byte at the end: "shop" is 04 04 00, the four letters and 00.
// It has two bytes, so a text may have up to 65535.
inline bytes textValue(const bytes& t) { return byte(4) + u16(static_cast<unsigned>(t.size())) + t + byte(0); }
// Writes the date structure as it lies in memory, so these seeds depend on the layout of
// datestamptype and must be made again when it changes.
inline bytes dateValue(int y, int m, int d, int h, int min, int subtype)
{
    datestamptype s{};
    s.year = static_cast<std::int16_t>(y);
    s.month = static_cast<std::uint8_t>(m);
    s.day = static_cast<std::uint8_t>(d);
    s.hour = static_cast<std::uint8_t>(h);
    s.minute = static_cast<std::uint8_t>(min);
    // A year of 0 means no date, and hour and minute both 0 mean no time, so midnight cannot be
    // given as a time here.
    s.hasDate = y != 0;
    s.hasTime = h != 0 || min != 0;
    bytes raw(sizeof s, '\0');
    std::memcpy(raw.data(), &s, sizeof s);
    return byte(3) + byte(subtype) + raw;
}

// The bytes of a file (none when it cannot be read).
bytes fileBytes(const std::string& path);

// main in seeds.cpp calls these writers by name, so a new one needs a line there as well as a
// declaration here.
void unicodeSeeds(const std::string& folder);
void base64Seeds(const std::string& folder);
void variantSeeds(const std::string& folder);
void htmlQuerySeeds(const std::string& folder);
void formRowsSeeds(const std::string& folder);
void oemSeeds(const std::string& folder);
void regexSeeds(const std::string& folder);
void resbundleSeeds(const std::string& folder);
void typedTextSeeds(const std::string& folder);
void dialogTemplateSeeds(const std::string& folder);
void pngSeeds(const std::string& folder);
void jpegSeeds(const std::string& folder);
void displayFormatSeeds(const std::string& folder);
void inputMaskSeeds(const std::string& folder);
void dateSeeds(const std::string& folder);
void listSeeds(const std::string& folder);
void packedRowSeeds(const std::string& folder);
void recdefSeeds(const std::string& folder);
void bindiffSeeds(const std::string& folder);
void calculationSeeds(const std::string& folder);
void sqlTextSeeds(const std::string& folder);
void dataFileSeeds(const std::string& folder);
void dataClassSeeds(const std::string& folder);
void dataCheckSeeds(const std::string& folder);
void segmentSeeds(const std::string& folder);
void indexFindSeeds(const std::string& folder);
void settingsFileSeeds(const std::string& folder);
void configFileSeeds(const std::string& folder);
void portProfileSeeds(const std::string& folder);
void journalSeeds(const std::string& folder);
void classRecordSeeds(const std::string& folder);
void librarySeeds(const std::string& folder);
void instanceRowSeeds(const std::string& folder);
void compilerSeeds(const std::string& folder);
void libSourceSeeds(const std::string& folder);
void lineTextSeeds(const std::string& folder);
void notationTextSeeds(const std::string& folder);
void methodCacheSeeds(const std::string& folder);
void taskClassSeeds(const std::string& folder);
void remapSeeds(const std::string& folder);
void methodCopySeeds(const std::string& folder);
void pictureSeeds(const std::string& folder);
void colourMapSeeds(const std::string& folder);
void iconPageSeeds(const std::string& folder);
void webFrameSeeds(const std::string& folder);
void pluginFrameSeeds(const std::string& folder);
void httpReaderSeeds(const std::string& folder);
void remoteReplySeeds(const std::string& folder);
void searchLineSeeds(const std::string& folder);
void transferSeeds(const std::string& folder);
void sqlEngineSeeds(const std::string& folder);
void sqlDataFileSeeds(const std::string& folder);
void httpDispatchSeeds(const std::string& folder);
void remoteRequestSeeds(const std::string& folder);
void printFileSeeds(const std::string& folder);
void pageSetupSeeds(const std::string& folder);
void windowClassSeeds(const std::string& folder);
void menuClassSeeds(const std::string& folder);
void classUseSeeds(const std::string& folder);
void notationPathSeeds(const std::string& folder);
