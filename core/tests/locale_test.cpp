// The locale: fallbacks without a localisation file, the national ordering lines, national
// comparison, loading and choosing localisations, converting a data file's indexes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/locale.h"
#include "core/numbers.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/tests/kernelservices.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "core/winlocale.h"

namespace {

std::string text(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), static_cast<size_t>(s.length()));
}

std::string item(int n, int tag = STRtagInternal, bool strip = false)
{
    str255 out;
    LOCgetItem(n, out, tag, strip);
    EXPECT_EQ(out.tag(), tag);
    return text(out);
}

std::string loaded(int id, int tag = STRtagInternal)
{
    str255 out;
    RESloadStringConv(id, out, tag);
    return text(out);
}

int rankOf(unsigned char c) { return LOCtable()[256 + c]; }

// 256 order bytes as the 512 hexadecimal digits a localisation record holds.
std::string hexOrder(const uint8_t* order)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < 256; ++i) {
        s += d[order[i] >> 4];
        s += d[order[i] & 15];
    }
    return s;
}

// A localisation data file kept in memory.
struct fakeFile : LOCdataFile {
    struct state {
        bool opens = true;
        bool hasSelection = true, hasLocalisations = true;
        std::string selection;
        std::vector<std::vector<std::string>> records;
        std::vector<std::string> written;
        int closes = 0;
    };
    explicit fakeFile(std::shared_ptr<state> s) : st(std::move(s)) {}
    int open(const std::string&, bool) override { return st->opens ? 0 : 1201; }
    bool bindClass(int fileClass, const std::string&) override
    {
        return fileClass == 1 ? st->hasSelection : st->hasLocalisations;
    }
    int readSelection(std::string& name) override
    {
        name = st->selection;
        return 0;
    }
    int nextLocalisation(bool first, std::vector<std::string>& columns) override
    {
        if (first)
            next = 0;
        if (next >= st->records.size())
            return 1;
        columns = st->records[next++];
        return 0;
    }
    int writeSelection(const std::string& name) override
    {
        st->written.push_back(name);
        st->selection = name;
        return 0;
    }
    void close() override { ++st->closes; }

    std::shared_ptr<state> st;
    size_t next = 0;
};

// A localisation record: name, a reversed order for the letters a..z, and items 3..57.
std::vector<std::string> record(const std::string& name)
{
    uint8_t order[256];
    for (int i = 0; i < 256; ++i)
        order[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < 26; ++i)
        order['a' + i] = static_cast<uint8_t>('z' - i);
    std::vector<std::string> c(57);
    c[0] = name;
    c[1] = hexOrder(order);
    for (int col = 3; col <= 57; ++col)
        c[static_cast<size_t>(col - 1)] = "item" + std::to_string(col);
    c[2] = ",";     // decimal point
    c[3] = ".";     // thousands
    c[4] = ";";     // parameters
    c[5] = "!";     // class separator: ignored
    c[6] = "&oui";  // true
    c[55] = ",";    // import decimal point
    c[56] = "\t";   // export delimiter
    return c;
}

// The built text module, so that fallbacks are compared with real texts.
class textModule : public ::testing::Environment {
public:
    void SetUp() override
    {
        int err = 0;
        module = RESopenModule(ZV_TEXT_MODULE, err);
        ASSERT_NE(module, nullptr) << err;
    }
    void TearDown() override { RESclose(module); }
    static REStextModule* module;
};
REStextModule* textModule::module = nullptr;
::testing::Environment* const textEnvironment = ::testing::AddGlobalTestEnvironment(new textModule);

class Locale : public ::testing::Test {
protected:
    void SetUp() override
    {
        RESsetTextModule(textModule::module);
        LOCchars = LOCcharacters();
        setKernelServices(&SVCservices::windows,
                          {.showMessage = [this](const strxxx& m) { messages.push_back(text(m)); }});
        file = std::make_shared<fakeFile::state>();
        LOCservices s;
        s.readSetting = [this](const std::string& name, int maxChars, std::string& value) {
            auto it = settings.find(name);
            if (!useSettings || it == settings.end())
                return false;
            value = it->second.substr(0, static_cast<size_t>(maxChars));
            return true;
        };
        s.writeSetting = [this](const std::string& name, const std::string& value) { settings[name] = value; };
        setKernelServices(&SVCservices::locale, s);
        LOCcreate();
    }
    void TearDown() override
    {
        LOCdestroy();
        setKernelServices(&SVCservices::locale, {});
        SVCsetServices({});
        RESsetTextModule(nullptr);
        LOCchars = LOCcharacters();
    }
    void withFile()
    {
        LOCservices s;
        s.dataFile = [this]() -> std::unique_ptr<LOCdataFile> { return std::make_unique<fakeFile>(file); };
        setKernelServices(&SVCservices::locale, s);
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        const LOCname* node = nullptr;
        str255 n;
        while (LOCnextName(node, n) == 0)
            out.push_back(text(n));
        return out;
    }

    std::map<std::string, std::string> settings;
    bool useSettings = true;
    std::vector<std::string> messages;
    std::shared_ptr<fakeFile::state> file;
};

TEST_F(Locale, WithoutFileItemsComeFromTheirTexts)
{
    EXPECT_FALSE(LOCload());
    EXPECT_FALSE(LOCisLoaded());
    EXPECT_EQ(messages.size(), 1u);  // the failure is shown once
    struct {
        int item, textId;
    } cases[] = {
        {7, 700},  {8, 701},  {9, 709},  {10, 710}, {11, 782}, {12, 783}, {13, 380}, {16, 383}, {19, 386},
        {20, 733}, {26, 739}, {39, 721}, {50, 732}, {51, 718}, {52, 719}, {53, 780}, {54, 781},
    };
    EXPECT_FALSE(item(16).empty());
    for (auto c : cases) {
        EXPECT_EQ(item(c.item), loaded(c.textId)) << "item " << c.item;
        EXPECT_EQ(item(c.item, STRtagOs), loaded(c.textId, STRtagOs)) << "item " << c.item;
    }
    // Short month names are three-character slices of one text: item 30 is characters 10 to 12.
    std::string months = loaded(702);
    EXPECT_EQ(item(30), months.size() >= 10 ? months.substr(9, 3) : std::string());
    EXPECT_EQ(item(27), months.substr(0, std::min<size_t>(3, months.size())));

    // Items without a fallback answer nothing while not loaded: an internal error.
    messages.clear();
    EXPECT_EQ(item(5), "");
    EXPECT_EQ(item(57), "");
    EXPECT_EQ(messages.size(), 2u);
    // The one name in use is the fallback text.
    EXPECT_EQ(names(), std::vector<std::string>{loaded(29501)});
}

TEST_F(Locale, CharactersComeFromTheirTextsUntilALoad)
{
    LOCloadChars();
    std::string chars = loaded(712), date = loaded(660);
    ASSERT_GE(chars.size(), 4u);
    ASSERT_GE(date.size(), 2u);
    EXPECT_EQ(LOCchars.decimal, static_cast<unsigned char>(chars[0]));
    EXPECT_EQ(LOCchars.thousands, static_cast<unsigned char>(chars[1]));
    EXPECT_EQ(LOCchars.parameter, static_cast<unsigned char>(chars[2]));
    EXPECT_EQ(LOCchars.nameSeparator, static_cast<unsigned char>(chars[3]));
    EXPECT_EQ(LOCchars.prefix, chars.substr(4));
    EXPECT_EQ(LOCchars.datePunctuation[0], static_cast<unsigned char>(date[0]));
    EXPECT_EQ(LOCchars.datePunctuation[1], static_cast<unsigned char>(date[1]));
    // A failed load leaves them as they are.
    LOCchars.thousands = '\'';
    EXPECT_FALSE(LOCload());
    EXPECT_EQ(LOCchars.thousands, '\'');
}

TEST_F(Locale, OrderingLinesGatherTheirCharacters)
{
    // "Aa": a moves right after A, where A stood, before B.
    settings = {{"NATORD1", "Aa"}};
    LOCcreate();
    EXPECT_EQ(rankOf('a'), rankOf('A') + 1);
    EXPECT_EQ(rankOf('B'), rankOf('a') + 1);
    EXPECT_EQ(rankOf('A'), 'A');
    EXPECT_EQ(rankOf(0), 0);

    // "aA": the place of a is remembered before A's deletion shortens the text in front of it.
    settings = {{"NATORD1", "aA"}};
    LOCcreate();
    const uint8_t* order = LOCtable();
    int at = rankOf('_');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(order + at), 6), "_`baAc");

    // Several lines apply in turn; an empty line ends them.
    settings = {{"NATORD1", "Aa"}, {"NATORD2", "Bb"}, {"NATORD3", ""}, {"NATORD4", "Cc"}};
    LOCcreate();
    EXPECT_EQ(rankOf('b'), rankOf('B') + 1);
    EXPECT_NE(rankOf('c'), rankOf('C') + 1);  // the line after the empty one is never applied
}

TEST_F(Locale, OrderIsAPermutationAndRanksInvertIt)
{
    settings = {{"NATORD1", "eE\xe9\xc9"}, {"NATORD2", "zZ"}, {"NATORD3", "aa"}};
    LOCcreate();
    const uint8_t* t = LOCtable();
    bool seen[256] = {};
    for (int i = 0; i < 256; ++i) {
        EXPECT_FALSE(seen[t[i]]) << "code " << int(t[i]) << " twice";
        seen[t[i]] = true;
    }
    for (int i = 0; i < 255; ++i)
        EXPECT_EQ(t[256 + t[i]], i);
    EXPECT_EQ(t[256 + t[255]], 255);
}

TEST_F(Locale, MissingOrderingSettingsComeFromTheTexts)
{
    // An existing first line is left alone.
    settings = {{"NATORD1", "Aa"}};
    LOCcreate();
    EXPECT_EQ(settings.size(), 1u);

    // Missing lines are written from the texts 760, 761, ...
    settings.clear();
    LOCcreate();
    std::map<std::string, std::string> expected;
    for (int n = 1; !loaded(759 + n, STRtagOs).empty(); ++n)
        expected["NATORD" + std::to_string(n)] = loaded(759 + n, STRtagOs);
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(settings, expected);
    std::vector<uint8_t> fromStore(LOCtable(), LOCtable() + 256);

    // A store that cannot be read gives the same order, straight from the texts.
    useSettings = false;
    settings = {{"NATORD1", "Zz"}};
    LOCcreate();
    EXPECT_EQ(std::vector<uint8_t>(LOCtable(), LOCtable() + 256), fromStore);
}

TEST_F(Locale, CompareBytesByRank)
{
    uint8_t order[256];
    for (int i = 0; i < 256; ++i)
        order[i] = static_cast<uint8_t>(i);
    std::swap(order['c'], order['d']);  // d now sorts before c
    LOCsetOrder(order);
    struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"abd", "abc", -1},                     // third characters decide, by rank not code
        {"abc", "abd", 1},  {"ab", "abc", -1},  // equal as far as the shorter goes: shorter first
        {"abc", "ab", 1},   {"abc", "abc", 0}, {"", "", 0}, {"d", "ca", -1},
    };
    for (auto c : cases) {
        EXPECT_EQ(LOCcompareBytes(c.a, int32_t(strlen(c.a)), c.b, int32_t(strlen(c.b))), c.result)
            << c.a << " vs " << c.b;
    }
    str15 a("abd", STRtagOs), b("abc", STRtagInternal);
    EXPECT_EQ(LOCcompareTexts(a, b), -1);

    // A data file's own copy keeps its order when the locale's changes.
    LOCnationalTable own;
    own.copyFrom(LOCtable());
    std::swap(order['c'], order['d']);
    LOCsetOrder(order);
    EXPECT_EQ(own.compare("d", 1, "c", 1), -1);
    EXPECT_EQ(LOCcompareBytes("d", 1, "c", 1), 1);
    EXPECT_EQ(LOCcurrentTable().compare("d", 1, "c", 1), 1);
}

TEST_F(Locale, LoadsTheLocalisationNamedBySelection)
{
    file->selection = "deutsch";
    file->records = {record("English"), record("Deutsch"), record("deutsch")};
    withFile();
    ASSERT_TRUE(LOCload());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(names(), (std::vector<std::string>{"ENGLISH", "DEUTSCH", "DEUTSCH"}));
    str255 n;
    LOCcurrentName(n);
    EXPECT_EQ(text(n), "DEUTSCH");
    EXPECT_EQ(item(1), "DEUTSCH");
    EXPECT_EQ(item(7), "&oui");
    EXPECT_EQ(item(7, STRtagInternal, true), "OUI");
    EXPECT_EQ(item(16), "item16");
    EXPECT_EQ(item(30), "item30");

    const LOCcharacters& s = LOCchars;
    EXPECT_EQ(s.decimal, ',');
    EXPECT_EQ(s.thousands, '.');
    EXPECT_EQ(s.parameter, ';');
    EXPECT_EQ(s.nameSeparator, '.');
    EXPECT_EQ(s.importDecimal, ',');
    EXPECT_EQ(s.exportDelimiter, '\t');
    EXPECT_EQ(s.embeddedWord, "item55");
    // The file's order is installed: the letters run backwards.
    EXPECT_LT(LOCcompareBytes("z", 1, "a", 1), 0);
    // The thousands separator reaches the string layer.
    int32_t v = 0;
    EXPECT_TRUE(vali(str15("1.234", STRtagOs), v));
    EXPECT_EQ(v, 1234);
    // And so do the decimal point and thousands separator of numbers.
    str80 number;
    NUMtoText(1234.5, 1, number, 0);
    EXPECT_EQ(text(number), "1234,5");
    double d = 0;
    int decimals = 0;
    EXPECT_TRUE(NUMfromText(str80("1.234,5", STRtagOs), d, decimals));
    EXPECT_DOUBLE_EQ(d, 1234.5);
    EXPECT_EQ(decimals, 1);

    LOCclose();
    EXPECT_FALSE(LOCisLoaded());
    EXPECT_EQ(file->closes, 1);
}

TEST_F(Locale, WindowsSettingsStandInForZeroColumns)
{
    auto r = record("X");
    r[2] = "0";   // decimal point
    r[3] = "";    // thousands separator
    r[15] = " ";  // item 16, Thursday
    r[29] = "0";  // item 30, April
    r[32] = "";   // item 33, July
    r[50] = "0";  // AM
    r[51] = "0";  // PM
    file->selection = "x";
    file->records = {r};
    withFile();
    std::map<std::string, std::string> profile = {{"sDecimal", "#"}, {"s1159", "vorm."}};
    const LOCservices before = SVCserviceTable().locale;
    LOCservices withProfile = before;
    withProfile.windowsProfile = [&](const char* key, std::string& value) {
        auto it = profile.find(key);
        if (it == profile.end())
            return false;
        value = it->second;
        return true;
    };
    setKernelServices(&SVCservices::locale, withProfile);
    ASSERT_TRUE(LOCload());
    setKernelServices(&SVCservices::locale, before);
    EXPECT_EQ(LOCchars.decimal, '#');
    EXPECT_EQ(LOCchars.thousands, ',');  // missing in the profile
    EXPECT_EQ(item(51), "vorm.");
    EXPECT_EQ(item(52), "");

    str80 shortDays[7], days[7], shortMonths[12], months[12];
    LOCwindowsDateNames(shortDays, days, shortMonths, months);
    EXPECT_EQ(item(16, STRtagOs), text(shortDays[3]));
    EXPECT_EQ(item(30, STRtagOs), text(shortMonths[3]));
    EXPECT_EQ(item(33, STRtagOs), text(shortMonths[6]));
    EXPECT_EQ(item(17), "item17");  // a named column keeps its text
}

TEST_F(Locale, LoadFailuresFallBackAndSayWhy)
{
    struct {
        const char* what;
        std::function<void(fakeFile::state&)> spoil;
    } cases[] = {
        {"file missing", [](fakeFile::state& s) { s.opens = false; }},
        {"no selection class", [](fakeFile::state& s) { s.hasSelection = false; }},
        {"no localisation class", [](fakeFile::state& s) { s.hasLocalisations = false; }},
        {"selected name missing", [](fakeFile::state& s) { s.selection = "klingon"; }},
        {"order too short", [](fakeFile::state& s) { s.records[0][1].pop_back(); }},
        {"order not hexadecimal", [](fakeFile::state& s) { s.records[0][1][7] = 'g'; }},
        {"decimal point of two characters", [](fakeFile::state& s) { s.records[0][2] = ".."; }},
        {"empty export delimiter", [](fakeFile::state& s) { s.records[0][56] = ""; }},
    };
    for (auto& c : cases) {
        LOCcreate();
        file = std::make_shared<fakeFile::state>();
        file->selection = "std";
        file->records = {record("STD")};
        c.spoil(*file);
        withFile();
        messages.clear();
        EXPECT_FALSE(LOCload()) << c.what;
        EXPECT_FALSE(LOCisLoaded()) << c.what;
        EXPECT_EQ(messages.size(), 1u) << c.what;
        EXPECT_EQ(names(), std::vector<std::string>{loaded(29501)}) << c.what;
        EXPECT_EQ(item(16), loaded(383)) << c.what;
        EXPECT_EQ(LOCchars.decimal, '.') << c.what;
        // The order stays the built one: a still sorts before z.
        EXPECT_LT(LOCcompareBytes("a", 1, "z", 1), 0) << c.what;
    }
}

TEST_F(Locale, SelectingChoosesForTheNextStart)
{
    str255 name;
    EXPECT_EQ(LOCselect(str15("STD", STRtagInternal)), 25511);  // not loaded

    file->selection = "std";
    file->records = {record("STD"), record("Other")};
    withFile();
    ASSERT_TRUE(LOCload());
    EXPECT_EQ(LOCselect(str15("nope", STRtagInternal)), 25512);

    EXPECT_EQ(LOCselect(str15("other", STRtagOs)), 0);
    LOCpendingName(name);
    EXPECT_EQ(text(name), "OTHER");
    EXPECT_EQ(file->written, std::vector<std::string>{"OTHER"});
    LOCcurrentName(name);
    EXPECT_EQ(text(name), "STD");  // the running localisation does not change
    EXPECT_EQ(item(7), "&oui");

    // Choosing the one in use clears the pending choice and writes nothing.
    EXPECT_EQ(LOCselect(str15("Std", STRtagInternal)), 0);
    LOCpendingName(name);
    EXPECT_EQ(text(name), "");
    EXPECT_EQ(file->written.size(), 1u);
}

TEST_F(Locale, DescribeListsItemsAndOrder)
{
    std::vector<std::string> lines;
    LOCload();
    LOCdescribe(lines);
    ASSERT_EQ(lines.size(), 57u + 16u);
    EXPECT_EQ(lines[0], loaded(29501, STRtagInternal) + ":0");
    EXPECT_EQ(lines[1], " ");
    // Without a file the characters in force are shown, not blanks.
    EXPECT_EQ(lines[2], ".");
    EXPECT_EQ(lines[3], ",");
    EXPECT_EQ(lines[5], ".");
    EXPECT_EQ(lines[56], ",");
    EXPECT_EQ(lines[57], "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F ");

    file->selection = "std";
    file->records = {record("STD")};
    withFile();
    ASSERT_TRUE(LOCload());
    LOCdescribe(lines);
    EXPECT_EQ(lines[0], "STD:1");
    EXPECT_EQ(lines[2], ",");
    EXPECT_EQ(lines[5], ".");
    EXPECT_EQ(lines[6], "&oui");
    EXPECT_EQ(lines[54], "item55");
    EXPECT_EQ(lines[55], ",");
    EXPECT_EQ(lines[56], "\t");
    EXPECT_EQ(lines[57 + 6].substr(3 * 1, 3), "7A ");  // code 0x61 now holds z
}

TEST(LocaleConvert, RebuildsIndexesInTheCurrentOrder)
{
    LOCcreate();
    struct fakeDataFile {
        uint8_t table[LOCtableSize] = {};
        int indexes = 2;
        bool copyTakes = true;
        std::vector<std::string> log;
    } df;
    auto* handle = reinterpret_cast<datafile*>(&df);
    std::vector<std::string> asked;
    bool answer = false;
    LOCservices s;
    s.askNoYes = [&](const strxxx&) {
        asked.push_back("ask");
        return answer;
    };
    std::vector<std::string> shown;
    setKernelServices(&SVCservices::windows, {.showMessage = [&](const strxxx& m) { shown.push_back(text(m)); }});
    s.indexes.tableOf = [](datafile* f, uint8_t* out) {
        std::memcpy(out, reinterpret_cast<fakeDataFile*>(f)->table, LOCtableSize);
    };
    s.indexes.indexCount = [](datafile* f) { return reinterpret_cast<fakeDataFile*>(f)->indexes; };
    s.indexes.indexName = [](datafile*, int i) { return "IX" + std::to_string(i); };
    s.indexes.takeDown = [](datafile* f, int i) {
        reinterpret_cast<fakeDataFile*>(f)->log.push_back("down" + std::to_string(i));
        return 0;
    };
    s.indexes.copyTable = [](datafile* f, const uint8_t* t) {
        auto* d = reinterpret_cast<fakeDataFile*>(f);
        d->log.push_back("copy");
        if (d->copyTakes)
            std::memcpy(d->table, t, LOCtableSize);
        return 0;
    };
    s.indexes.rebuild = [](datafile* f, int i) {
        reinterpret_cast<fakeDataFile*>(f)->log.push_back("build" + std::to_string(i));
        return 0;
    };
    setKernelServices(&SVCservices::locale, s);

    // Asked and refused: nothing happens.
    EXPECT_FALSE(LOCconvertDataFile(handle, true));
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_TRUE(df.log.empty());

    answer = true;
    EXPECT_TRUE(LOCconvertDataFile(handle, true));
    EXPECT_EQ(df.log, (std::vector<std::string>{"down0", "down1", "copy", "build0", "build1"}));
    EXPECT_TRUE(LOCsameTable(handle));

    // Already in the current order: true at once, no question.
    asked.clear();
    df.log.clear();
    EXPECT_TRUE(LOCconvertDataFile(handle, true));
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(df.log.empty());

    // A table that does not take is an error, shown, and the indexes are not rebuilt.
    df.table[3] ^= 1;
    df.copyTakes = false;
    EXPECT_FALSE(LOCconvertDataFile(handle, false));
    EXPECT_EQ(df.log, (std::vector<std::string>{"down0", "down1", "copy"}));
    EXPECT_EQ(shown.size(), 1u);

    LOCdestroy();
    setKernelServices(&SVCservices::locale, {});
    SVCsetServices({});
}

}  // namespace
