// Library files: creating, opening and closing, the library block and its checks, and hostile
// files.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "core/byteorder.h"
#include "core/file.h"
#include "core/services.h"
#include "core/texts.h"
#include "datafile/blockcache.h"
#include "datafile/checkwork.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/filemanager.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/slotmaint.h"
#include "datafile/transaction.h"
#include "library/classcache.h"
#include "library/errnums.h"
#include "library/libblock.h"
#include "library/services.h"
#include "library/tests/support.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

std::string readAll(const std::string& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

LIBblock blockOf(tqappfile& library)
{
    fldvalbuf v;
    library.readLibraryColumn(LIBslotBlock, v);
    LIBblock b;
    unsigned char* data = nullptr;
    int32_t n = 0;
    v.getRaw(data, n);
    if (data && n == LIBblockSize)
        std::memcpy(b.bytes, data, LIBblockSize);
    LIBscramble(b.bytes, LIBblockSize);
    return b;
}

void storeBlock(tqappfile& library, const LIBblock& block)
{
    LIBblock scrambled = block;
    LIBscramble(scrambled.bytes, LIBblockSize);
    fldvalbuf v;
    v.setData(fftBinary, scrambled.bytes, LIBblockSize, 0);
    ASSERT_EQ(library.writeLibraryColumn(LIBslotBlock, v, true), 0);
}

int32_t slot(tqappfile& library, int n)
{
    fldvalbuf v;
    library.readLibraryColumn(n, v);
    return v.getLong();
}

}  // namespace

class LibFile : public LibraryTest {
protected:
    // A library whose block was given another version (and, when asked, a check word equal to
    // its stamp).
    void withBlockVersion(const std::string& name, int version, bool stampAsCheck = false)
    {
        makeLibrary(name);
        tqappfile library;
        ASSERT_EQ(openLibrary(library, name), 0);
        LIBblock b = blockOf(library);
        b.setVersion(version);
        if (stampAsCheck)
            std::memcpy(b.bytes + 24, b.bytes + 4, 4);
        storeBlock(library, b);
        library.close();
    }
};

TEST_F(LibFile, ANewLibraryHasItsClassTableAndLibraryRecord)
{
    makeLibrary("NEW.LBS");
    tqappfile library;
    ASSERT_EQ(openLibrary(library, "NEW.LBS"), 0);

    // The class table: the file class named by text 25013, fifteen columns HA1 to HA15.
    str255 tableName;
    RESloadString(25013, tableName);
    {
        dmtrans t(DMfileManagerGet(), library.dataFile->dataManager, nullptr, nullptr);
        TRANSbegin(t);
        dmfileclass* table = DMclassByName(*library.dataFile, t, tableName, true, true);
        ASSERT_NE(table, nullptr);
        recdef* def = DMclassDefinition(*table, t);
        ASSERT_NE(def, nullptr);
        EXPECT_EQ(RECDEFcolumnCount(def), 15);
        for (int c = 1; c <= 15; ++c) {
            str255 name;
            RECDEFgetColumnName(*def, c, name);
            EXPECT_EQ(textOf(name), "HA" + std::to_string(c));
        }
        RECDEFdelete(def);
        TRANSend(t, false, false, false);
    }

    // The library record: kind 14, its constants, and a block of the current version.
    EXPECT_EQ(library.getClassKind(LIBlibraryRecord), LIBkindLibraryRecord);
    EXPECT_EQ(slot(library, 34), 627);
    EXPECT_EQ(uint32_t(slot(library, 32)), 0x80000031u);
    EXPECT_EQ(slot(library, 38), 8193);
    LIBblock b = blockOf(library);
    EXPECT_EQ(b.version(), LIBblockVersion);
    EXPECT_NE(b.stamp(), 0u);
    EXPECT_EQ(b.checkWord(), LIBcheckWordOf(b.stamp()));
    EXPECT_EQ(library.identityStamp, b.stamp());
    EXPECT_FALSE(library.hasPasswords());
    EXPECT_EQ(notices.back(), "$v4_openlibrary");
    library.close();
    EXPECT_EQ(notices.back(), "$v4_closelibrary");
}

TEST_F(LibFile, AnOlderBlockAsksTwiceAndNoLeavesTheFileAlone)
{
    withBlockVersion("OLD.LBS", 2000);
    std::string before = readAll(path("OLD.LBS"));
    struct answerCase {
        std::vector<bool> answers;
        size_t questionsAsked;
    };
    for (const answerCase& c : {answerCase{{false}, 1u}, answerCase{{true, false}, 2u}}) {
        questions.clear();
        answers = c.answers;
        tqappfile library;
        EXPECT_EQ(openLibrary(library, "OLD.LBS"), LIBerrNotLibrary);
        ASSERT_EQ(questions.size(), c.questionsAsked);
        str255 q;
        RESloadString(508, q);
        EXPECT_EQ(questions[0].substr(0, 10), textOf(q).substr(0, 10));
        EXPECT_NE(questions[0].find("OLD.LBS"), std::string::npos) << "the file's name is in the question";
        EXPECT_FALSE(library.isOpen());
        EXPECT_TRUE(readAll(path("OLD.LBS")) == before) << "the file is unchanged";
    }

    // Yes to both upgrades the block.
    questions.clear();
    answers = {true, true};
    tqappfile library;
    ASSERT_EQ(openLibrary(library, "OLD.LBS"), 0);
    EXPECT_EQ(questions.size(), 2u);
    EXPECT_EQ(blockOf(library).version(), LIBblockVersion);
    library.close();
    questions.clear();
    ASSERT_EQ(openLibrary(library, "OLD.LBS"), 0);
    EXPECT_TRUE(questions.empty()) << "upgraded once for good";
}

TEST_F(LibFile, WithoutQuestionsAnOlderBlockIsStampedSilently)
{
    withBlockVersion("QUIET.LBS", 2000, true);
    libfile::setNoQuestions(true);
    tqappfile library;
    int error = openLibrary(library, "QUIET.LBS");
    libfile::setNoQuestions(false);
    ASSERT_EQ(error, 0);
    EXPECT_TRUE(questions.empty());
    LIBblock b = blockOf(library);
    EXPECT_EQ(b.version(), LIBblockVersion);
    EXPECT_EQ(b.checkWord(), LIBcheckWordOf(b.stamp())) << "a fresh check word";
}

TEST_F(LibFile, ANewerBlockOpensReadOnlyButNotWritable)
{
    withBlockVersion("NEWER.LBS", 2200);
    tqappfile library;
    EXPECT_EQ(openLibrary(library, "NEWER.LBS"), LIBerrNotLibrary);
    EXPECT_TRUE(questions.empty());
    ASSERT_EQ(openLibrary(library, "NEWER.LBS", true), 0);
    EXPECT_TRUE(questions.empty()) << "read-only skips the check without asking";
    EXPECT_TRUE(library.readOnly);
}

TEST_F(LibFile, ABrokenCheckWordIsNotALibrary)
{
    makeLibrary("BAD.LBS");
    {
        tqappfile library;
        ASSERT_EQ(openLibrary(library, "BAD.LBS"), 0);
        LIBblock b = blockOf(library);
        b.bytes[24] ^= 0x55;
        storeBlock(library, b);
    }
    tqappfile library;
    EXPECT_EQ(openLibrary(library, "BAD.LBS"), LIBerrNotLibrary);
    EXPECT_FALSE(library.isOpen());
}

TEST_F(LibFile, HostileFilesGiveErrorsNotCrashes)
{
    makeLibrary("GOOD.LBS");
    std::string good = readAll(path("GOOD.LBS"));
    ASSERT_GT(good.size(), 2048u);
    struct damage {
        const char* name;
        std::string bytes;
    };
    std::string garbage(4096, '\0');
    for (size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = char((i * 7919 + 13) & 0xFF);
    std::vector<damage> cases = {
        {"EMPTY.LBS", ""},
        {"SHORT.LBS", good.substr(0, 700)},
        {"NOISE.LBS", garbage},
        {"HEADONLY.LBS", good.substr(0, 512) + std::string(good.size() - 512, '\x5A')},
    };
    // Every block after the header overwritten with noise in turn.
    for (size_t block = 1; block * 512 < good.size(); ++block) {
        std::string b = good;
        for (size_t i = 0; i < 512; ++i)
            b[block * 512 + i] = char((i * 31 + block) & 0xFF);
        cases.push_back({nullptr, b});
    }
    int n = 0;
    for (const damage& d : cases) {
        std::string name = d.name ? d.name : "BLOCK" + std::to_string(n++) + ".LBS";
        std::ofstream(path(name), std::ios::binary) << d.bytes;
        tqappfile library;
        int error = openLibrary(library, name);
        if (error == 0) {
            // Whatever opened must answer its questions without crashing.
            int32_t number = 0;
            str255 className;
            int kind = 0;
            for (int i = 0; i < 1000 && library.nextClass(number, className, kind, true, true); ++i) {}
            crb* record = nullptr;
            if (library.getClassRecord(LIBlibraryRecord, record, false) == 0)
                library.releaseClassRecord(LIBlibraryRecord);
        } else {
            EXPECT_FALSE(library.isOpen()) << name;
        }
    }
}

TEST_F(LibFile, AFailedCreateRemovesTheHalfMadeFile)
{
    makeLibrary("TWICE.LBS");
    tqappfile library;
    LIBopenArgs args;
    args.create = true;
    bool converted = false;
    EXPECT_NE(library.open(osText(path("TWICE.LBS")), FILEfolder(), args, converted), 0)
        << "an existing file is not created over";
    EXPECT_TRUE(std::ifstream(path("TWICE.LBS")).good()) << "the existing library stays";
}

TEST_F(LibFile, PasswordsAreKeptAsHashesOnly)
{
    makeLibrary("PW.LBS");
    tqappfile library;
    ASSERT_EQ(openLibrary(library, "PW.LBS"), 0);
    ASSERT_EQ(library.setPasswordName(0, text("MASTER")), 0);
    ASSERT_EQ(library.setPasswordName(3, text("CLERK-PASSWORD-TOO-LONG")), 0);
    ASSERT_EQ(library.setPasswordLevel(3, 7), 0);
    library.close();
    std::string bytes = readAll(path("PW.LBS"));
    EXPECT_EQ(bytes.find("MASTER"), std::string::npos) << "no password in the file";
    EXPECT_EQ(bytes.find("CLERK"), std::string::npos);

    ASSERT_EQ(openLibrary(library, "PW.LBS"), 0);
    EXPECT_TRUE(library.hasPasswords());
    EXPECT_TRUE(library.passwordMatches(0, text("MASTER")));
    EXPECT_FALSE(library.passwordMatches(0, text("master")));
    EXPECT_FALSE(library.passwordMatches(0, text("MASTE")));
    EXPECT_TRUE(library.passwordMatches(3, text("CLERK-PASSWORD-"))) << "cut to 15 characters";
    EXPECT_FALSE(library.passwordMatches(1, text(""))) << "an empty entry matches nothing";
    EXPECT_EQ(library.getPasswordLevel(3), 7);
    EXPECT_EQ(library.getPasswordLevel(0), 0);
    str255 shown;
    library.getPasswordName(0, shown);
    EXPECT_NE(textOf(shown), "MASTER");
    EXPECT_GT(shown.length(), 0) << "set, without its text";
    library.getPasswordName(1, shown);
    EXPECT_EQ(shown.length(), 0);
    // Clearing the master password leaves the library without passwords.
    ASSERT_EQ(library.setPasswordName(0, text("")), 0);
    EXPECT_FALSE(library.hasPasswords());
}

TEST_F(LibFile, PrivateToTaskIsRemembered)
{
    makeLibrary("PRIV.LBS");
    tqappfile library;
    ASSERT_EQ(openLibrary(library, "PRIV.LBS"), 0);
    EXPECT_FALSE(library.isPrivateToTask());
    ASSERT_EQ(library.makePrivateToTask(), 0);
    EXPECT_TRUE(library.isPrivateToTask());
    library.close();
    ASSERT_EQ(openLibrary(library, "PRIV.LBS"), 0);
    EXPECT_TRUE(library.isPrivateToTask());
}

TEST_F(LibFile, CopyToFileCopiesTheWholeFile)
{
    makeLibrary("SRC.LBS");
    tqappfile library;
    ASSERT_EQ(openLibrary(library, "SRC.LBS"), 0);
    int32_t number = 0;
    ASSERT_EQ(library.createClass(text("Window1"), 2, number), 0);
    qfile target;
    ASSERT_EQ(target.create(osText(path("COPY.LBS")), FILEfolder(), false), 0);
    EXPECT_EQ(library.copyToFile(target), 0);
    target.close();
    library.close();
    EXPECT_TRUE(readAll(path("COPY.LBS")) == readAll(path("SRC.LBS")));
    tqappfile copy;
    ASSERT_EQ(openLibrary(copy, "COPY.LBS"), 0);
    int32_t found = 0;
    int kind = 0;
    EXPECT_TRUE(copy.findClassByName(text("Window1"), found, kind, true, false));
}

TEST_F(LibFile, AConvertedLibraryIsRenamedFromTheOlderExtension)
{
    str255 older;
    RESloadString(455, older);
    str255 current;
    RESloadString(440, current);
    std::string oldName = "CONV." + textOf(older);
    makeLibrary(oldName);
    LIBservices s = LIBserviceTable();
    std::vector<std::string> renamed;
    s.recentReplace = [&](const strxxx& from, const strxxx& to) { renamed.push_back(textOf(from) + ">" + textOf(to)); };
    LIBsetServices(s);
    tqappfile library;
    ASSERT_EQ(openLibrary(library, oldName), 0);
    library.converted = true;
    library.close();
    EXPECT_FALSE(std::ifstream(path(oldName)).good());
    EXPECT_TRUE(std::ifstream(path("CONV." + textOf(current))).good());
    ASSERT_EQ(renamed.size(), 1u);
    EXPECT_NE(renamed[0].find("CONV." + textOf(current)), std::string::npos);
}

TEST_F(LibFile, MaintenanceKeepsTheClassesFindable)
{
    makeLibrary("M.LBS");
    tqappfile library;
    ASSERT_EQ(openLibrary(library, "M.LBS"), 0);
    int32_t file = 0, window = 0;
    ASSERT_EQ(library.createClass(text("Orders"), LIBkindFile, file), 0);
    ASSERT_EQ(library.createClass(text("Main"), 2, window), 0);

    DMfileStats stats;
    uint32_t classBytes = 0;
    ASSERT_EQ(library.getFileStatistics(stats, classBytes), 0);
    EXPECT_GT(stats.totalBlocks, 0u);
    EXPECT_GT(classBytes, 0u);

    uint32_t before = stats.totalBlocks;
    ASSERT_EQ(library.ensureFileSize((before + 40) * 512), 0);
    ASSERT_EQ(library.getFileStatistics(stats, classBytes), 0);
    EXPECT_GE(stats.totalBlocks, before + 40);
    EXPECT_EQ(library.ensureFileSize(512), 0) << "never shrinks";

    ASSERT_EQ(library.maintainClassTable(), 0);
    library.dropLibraryClasses();
    int32_t number = 0;
    int kind = 0;
    EXPECT_TRUE(library.findClassByName(text("Orders"), number, kind, true, false));
    EXPECT_EQ(number, file);

    // A file class is deleted inside the data file's work context.
    ASSERT_EQ(library.deleteClass(file), 0);
    EXPECT_FALSE(library.classExists(file));
    EXPECT_TRUE(library.classExists(window));

    // Switching to read-only and back.
    ASSERT_EQ(library.setReadOnly(true), 0);
    EXPECT_TRUE(library.readOnly);
    EXPECT_NE(library.createClass(text("Refused"), 2, number), 0);
    ASSERT_EQ(library.setReadOnly(false), 0);
    EXPECT_FALSE(library.readOnly);
    EXPECT_EQ(library.createClass(text("Allowed"), 2, number), 0);

    library.close();
    EXPECT_EQ(library.maintainClassTable(), 1) << "a closed library is reported";
    qfile none;
    EXPECT_EQ(library.copyToFile(none), 1);
}

TEST_F(LibFile, AnOlderClassTableIsConvertedBehindAWorkingMessage)
{
    makeLibrary("OLDDEF.LBS");
    str255 tableName;
    RESloadString(25013, tableName);
    int32_t number = 0;
    {
        // The class table as an older version left it: without its last column.
        dmresolver* dm = nullptr;
        ASSERT_EQ(DMattachDataManager(dm), 0);
        dmdatafile* f = nullptr;
        ASSERT_EQ(DMopenDataFileObject(dm, f, osText(path("OLDDEF.LBS")), FILEfolder(), false, false, 1, nullptr, true),
                  0);
        {
            dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
            TRANSbegin(t);
            dmfileclass* table = DMclassByName(*f, t, tableName, true, true);
            ASSERT_NE(table, nullptr);
            number = table->number;
            TRANSend(t, false, false, false);
        }
        recdef* older = tqappfile::classTableDefinition();
        RECDEFdeleteColumn(*older, 15);
        ASSERT_EQ(DMchangeSlotDef(*f, number, *older, 5), 0);
        RECDEFdelete(older);
        DMremoveOpenFile(f, false);
        DMdetachDataManager(dm);
    }
    LIBservices s = LIBserviceTable();
    std::vector<std::string> shown;
    int closed = 0;
    s.workingOpen = [&](const strxxx& t) { shown.push_back(textOf(t)); };
    s.workingClose = [&] { closed++; };
    LIBsetServices(s);
    tqappfile library;
    ASSERT_EQ(openLibrary(library, "OLDDEF.LBS"), 0);
    str255 working;
    RESloadString(12023, working);
    EXPECT_EQ(shown, std::vector<std::string>{textOf(working)});
    EXPECT_EQ(closed, 1);
    int32_t w = 0;
    ASSERT_EQ(library.createClass(text("AfterConversion"), 2, w), 0);
    fldvalbuf v;
    v.setLong(5);
    EXPECT_EQ(library.writeClassColumn(w, LIBcolSystemStamp, v), 0) << "column 15 is back";
    library.close();
    shown.clear();
    ASSERT_EQ(openLibrary(library, "OLDDEF.LBS"), 0);
    EXPECT_TRUE(shown.empty()) << "converted once";
}

// The class table's stored definition damaged on the disk while its rows still hold every
// column. A definition that still names every column the rows hold converts them without loss;
// one that lost columns the rows hold refuses the open and leaves the file as it was (reading
// the rows through it and writing them back lost the class records), so that once the
// definition is mended the classes are all there.
TEST_F(LibFile, ADamagedClassTableDefinitionNeverCostsTheClasses)
{
    struct damage {
        const char* what;
        int keepColumns;    // the stored definition keeps the first columns only
        int changedColumn;  // and gives this column another type (0: none)
        int32_t changedType;
        int openError;
    };
    const damage cases[] = {
        {"the class records' column and those after it gone", LIBcolRecord - 1, 0, 0, LIBerrNotLibrary},
        {"the last column, which no row holds, gone", LIBcolumnCount - 1, 0, 0, 0},
        {"the class records' column made an integer", LIBcolumnCount, LIBcolRecord, fftInteger, 0},
        {"the names made dates", LIBcolumnCount, LIBcolName, fftDate, 0},
    };
    str255 tableName;
    RESloadString(25013, tableName);
    // Stores a definition of the class table as it stands on the disk, the rows left alone.
    auto storeDefinition = [&](recdef& def) {
        dmresolver* dm = nullptr;
        ASSERT_EQ(DMattachDataManager(dm), 0);
        dmdatafile* f = nullptr;
        ASSERT_EQ(DMopenDataFileObject(dm, f, osText(path("DAMAGED.LBS")), FILEfolder(), false, false, 1, nullptr, true),
                  0);
        int32_t number = 0;
        {
            dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
            TRANSbegin(t);
            dmfileclass* table = DMclassByName(*f, t, tableName, true, true);
            ASSERT_NE(table, nullptr);
            number = table->number;
            TRANSend(t, false, false, false);
        }
        ASSERT_EQ(DMchangeSlotDef(*f, number, def, 3), 0);  // the definition alone
        DMremoveOpenFile(f, false);
        DMdetachDataManager(dm);
    };
    auto readFile = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream b;
        b << in.rdbuf();
        return b.str();
    };
    auto expectWhole = [&](int32_t kept) {
        tqappfile library;
        ASSERT_EQ(openLibrary(library, "DAMAGED.LBS"), 0);
        EXPECT_TRUE(library.classExists(kept));
        fldvalbuf record;
        EXPECT_TRUE(library.readClassColumn(kept, LIBcolRecord, record));
        unsigned char* bytes = nullptr;
        int32_t length = 0;
        record.getRaw(bytes, length);
        EXPECT_EQ(record.type(), fftBinary);
        EXPECT_GT(length, 0);
        library.close();
    };
    for (const damage& d : cases) {
        SCOPED_TRACE(d.what);
        makeLibrary("DAMAGED.LBS");
        int32_t kept = 0;
        {
            tqappfile library;
            ASSERT_EQ(openLibrary(library, "DAMAGED.LBS"), 0);
            ASSERT_EQ(library.createClass(text("Kept"), 2, kept), 0);
            library.close();
        }
        recdef* damaged = tqappfile::classTableDefinition();
        for (int c = LIBcolumnCount; c > d.keepColumns; --c)
            RECDEFdeleteColumn(*damaged, c);
        if (d.changedColumn)
            RECDEFsetColumnType(*damaged, d.changedColumn, fftdesc{d.changedType, 0, 0});
        storeDefinition(*damaged);
        RECDEFdelete(damaged);
        const std::string before = readFile(path("DAMAGED.LBS"));
        if (d.openError) {
            tqappfile library;
            EXPECT_EQ(openLibrary(library, "DAMAGED.LBS"), d.openError);
            EXPECT_TRUE(readFile(path("DAMAGED.LBS")) == before) << "the refused file changed";
            recdef* mended = tqappfile::classTableDefinition();
            storeDefinition(*mended);
            RECDEFdelete(mended);
        }
        expectWhole(kept);
        std::filesystem::remove(path("DAMAGED.LBS"));
    }

    // The same damage made in the bytes: the stored column list's row count 15 made 8.
    makeLibrary("DAMAGED.LBS");
    int32_t kept = 0;
    {
        tqappfile library;
        ASSERT_EQ(openLibrary(library, "DAMAGED.LBS"), 0);
        ASSERT_EQ(library.createClass(text("Kept"), 2, kept), 0);
        library.close();
    }
    const std::string sound = readFile(path("DAMAGED.LBS"));
    const std::string count15("\x82\x01\x00\x20\0\0\0\x20\0\0\0\xff\0\0\0\x03\0\0\0\x0f", 20);
    const size_t at = sound.find(count15);
    ASSERT_NE(at, std::string::npos);
    std::string damaged = sound;
    damaged[at + 19] = 8;
    auto writeFile = [&](const std::string& bytes) {
        std::ofstream out(path("DAMAGED.LBS"), std::ios::binary | std::ios::trunc);
        out << bytes;
    };
    writeFile(damaged);
    {
        tqappfile library;
        EXPECT_NE(openLibrary(library, "DAMAGED.LBS"), 0);
    }
    EXPECT_TRUE(readFile(path("DAMAGED.LBS")) == damaged) << "the refused file changed";
    writeFile(sound);
    expectWhole(kept);
}

TEST_F(LibFile, ADataFileWithoutAClassTableIsNotALibrary)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("PLAIN.DF1")), FILEfolder(), true, false, nullptr), 0);
    tqappfile library;
    EXPECT_EQ(openLibrary(library, "PLAIN.DF1"), LIBerrNotLibrary);
    EXPECT_FALSE(library.isOpen());
    tqappfile missing;
    EXPECT_NE(openLibrary(missing, "NOWHERE.LBS"), 0);
}

TEST_F(LibFile, OneFileIsOpenInOneLibraryObjectOnly)
{
    makeLibrary("ONCE.LBS");
    tqappfile first;
    ASSERT_EQ(openLibrary(first, "ONCE.LBS"), 0);
    {
        tqappfile second;
        EXPECT_EQ(openLibrary(second, "ONCE.LBS"), 1204);
        EXPECT_FALSE(second.isOpen());
    }
    int32_t number = 0;
    EXPECT_EQ(first.createClass(text("StillUsable"), 2, number), 0) << "the first keeps its file";
}

TEST_F(LibFile, TwoProcessesShareALibrary)
{
    makeLibrary("SHARED.LBS");
    tqappfile library;
    LIBopenArgs shared;
    shared.shared = true;
    bool converted = false;
    ASSERT_EQ(library.open(osText(path("SHARED.LBS")), FILEfolder(), shared, converted), 0);
    int32_t number = 0;
    int kind = 0;
    EXPECT_FALSE(library.findClassByName(text("FromChild"), number, kind, true, true));
    std::fflush(nullptr);
    int pid = ::fork();
    if (pid == 0) {
        int code = 1;
        {
            // The child starts as a copy of this process: it lets the copied library go first,
            // so that it opens the file afresh, as another program would.
            library.close();
            tqappfile other;
            bool c = false;
            if (other.open(osText(path("SHARED.LBS")), FILEfolder(), shared, c) == 0) {
                int32_t n = 0;
                code = other.createClass(text("FromChild"), 2, n) == 0 ? 0 : 2;
            }
        }
        ::_exit(code);
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other process could open the library and add a class";
    EXPECT_TRUE(library.findClassByName(text("FromChild"), number, kind, true, true));
    EXPECT_EQ(kind, 2);
    int32_t mine = 0;
    EXPECT_EQ(library.createClass(text("FromParent"), 2, mine), 0);
    EXPECT_NE(mine, number) << "the sequence is shared";
}

// The tree of the class table's name index damaged on the disk. Listing the classes follows that
// index: walked as it stood, it gave no class at all, while an update open that had to convert
// the class table built the index again and listed them all. Both opens now list every class, in
// name order, from the table's rows when the tree cannot be walked; and each class is found by
// its name (the start-up task of a library is looked up so), in any case when asked so.
TEST_F(LibFile, ADamagedNameIndexStillListsEveryClassReadOnlyOrForUpdate)
{
    struct damage {
        const char* what;
        int offset;  // of the byte of the index's root block that is changed
        unsigned char value;
        bool olderTable;  // the class table's definition lost its last column (an update open converts it)
    };
    const damage cases[] = {
        {"the root's block kind", 510, 0x11, false},
        {"the root's entry count", 4, 0x7f, false},
        {"the root's entry count, the table converted on update", 4, 0x7f, true},
    };
    str255 tableName;
    RESloadString(25013, tableName);
    using listing = std::vector<std::pair<int32_t, std::string>>;
    auto list = [&](bool readOnly) {
        listing out;
        tqappfile library;
        EXPECT_EQ(openLibrary(library, "NAMES.LBS", readOnly), 0);
        int32_t number = 0;
        str255 name;
        int kind = 0;
        while (out.size() < 64 && library.nextClass(number, name, kind, true, true))
            out.emplace_back(number, textOf(name));
        library.close();
        return out;
    };
    auto findEach = [&](const listing& classes) {
        tqappfile library;
        EXPECT_EQ(openLibrary(library, "NAMES.LBS", true), 0);
        for (const auto& [number, name] : classes) {
            if (name.empty())
                continue;  // the library record has no name
            int32_t found = 0;
            int kind = 0;
            EXPECT_TRUE(library.findClassByName(text(name.c_str()), found, kind, true, true)) << name;
            EXPECT_EQ(found, number) << name;
        }
        int32_t found = 0;
        int kind = 0;
        EXPECT_FALSE(library.findClassByName(text("Missing"), found, kind, true, true));
        library.close();
    };
    auto damageIndex = [&](const damage& d) {
        dmresolver* dm = nullptr;
        ASSERT_EQ(DMattachDataManager(dm), 0);
        dmdatafile* f = nullptr;
        ASSERT_EQ(DMopenDataFileObject(dm, f, osText(path("NAMES.LBS")), FILEfolder(), false, false, 1, nullptr, true),
                  0);
        int32_t number = 0;
        {
            dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
            TRANSbegin(t);
            dmfileclass* table = DMclassByName(*f, t, tableName, true, true);
            ASSERT_NE(table, nullptr);
            ASSERT_TRUE(DMprepareClass(*table, t, true));
            number = table->number;
            bool damaged = false;
            for (dmindex* ix = table->indexes; ix; ix = ix->next)
                if (ix->column == LIBcolName) {
                    unsigned char* p = nullptr;
                    ASSERT_TRUE(DMgetBlock(f->engine, t, *f, ix->root.segment, ix->root.block, p, false));
                    p[d.offset] = d.value;
                    DMsetBlockDirty(p);
                    damaged = true;
                }
            ASSERT_TRUE(damaged);
            ASSERT_EQ(TRANSend(t, true, false, false), 0);
        }
        if (d.olderTable) {
            recdef* older = tqappfile::classTableDefinition();
            RECDEFdeleteColumn(*older, LIBcolumnCount);
            ASSERT_EQ(DMchangeSlotDef(*f, number, *older, 3), 0);
            RECDEFdelete(older);
        }
        DMremoveOpenFile(f, false);
        DMdetachDataManager(dm);
    };
    for (const damage& d : cases) {
        SCOPED_TRACE(d.what);
        makeLibrary("NAMES.LBS");
        {
            tqappfile library;
            ASSERT_EQ(openLibrary(library, "NAMES.LBS"), 0);
            int32_t k = 0;
            for (const char* name : {"Zeta", "Alpha", "Mid"})
                ASSERT_EQ(library.createClass(text(name), 2, k), 0);
            library.close();
        }
        const listing sound = list(true);
        ASSERT_EQ(sound.size(), 4u);
        damageIndex(d);
        findEach(sound);
        EXPECT_EQ(list(true), sound);
        EXPECT_EQ(list(false), sound);
        EXPECT_EQ(list(true), sound);
        std::filesystem::remove(path("NAMES.LBS"));
    }
}

namespace {

// The class table's name index as the file holds it: its descriptor and the bytes of its root
// block past the block's index number (the entries, in key order, and the zeros after them), or
// "none" when the table has no name index.
std::string storedNameIndex(const std::string& file)
{
    str255 tableName;
    RESloadString(25013, tableName);
    dmresolver* dm = nullptr;
    EXPECT_EQ(DMattachDataManager(dm), 0);
    dmdatafile* f = nullptr;
    EXPECT_EQ(DMopenDataFileObject(dm, f, osText(file), FILEfolder(), false, false, 1, nullptr, true), 0);
    std::string out = "none";
    if (f) {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        dmfileclass* table = DMclassByName(*f, t, tableName, true, true);
        if (table && DMprepareClass(*table, t, true))
            for (dmindex* ix = table->indexes; ix; ix = ix->next)
                if (ix->column == LIBcolName) {
                    unsigned char* p = nullptr;
                    EXPECT_TRUE(DMgetBlock(f->engine, t, *f, ix->root.segment, ix->root.block, p, false));
                    std::ostringstream o;
                    o << "unique " << int(ix->unique) << " disabled " << int(ix->disabled) << " damaged "
                      << int(ix->damaged) << " key " << int(ix->keyLength) << ": ";
                    out = o.str() + (p ? std::string(reinterpret_cast<const char*>(p) + 4, 508) : "no root");
                }
        TRANSend(t, false, false, false);
        DMremoveOpenFile(f, false);
    }
    DMdetachDataManager(dm);
    return out;
}

// Stores the class table's definition without its name index, as an older or damaged file
// holds it.
void dropNameIndex(const std::string& file)
{
    str255 tableName;
    RESloadString(25013, tableName);
    dmresolver* dm = nullptr;
    ASSERT_EQ(DMattachDataManager(dm), 0);
    dmdatafile* f = nullptr;
    ASSERT_EQ(DMopenDataFileObject(dm, f, osText(file), FILEfolder(), false, false, 1, nullptr, true), 0);
    int32_t number = 0;
    {
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        dmfileclass* table = DMclassByName(*f, t, tableName, true, true);
        ASSERT_NE(table, nullptr);
        number = table->number;
        TRANSend(t, false, false, false);
    }
    recdef* without = tqappfile::classTableDefinition();
    const int index = RECDEFfindIndexForColumn(*without, LIBcolName);
    ASSERT_GT(index, 0);
    RECDEFdeleteIndex(*without, index);
    ASSERT_EQ(DMchangeSlotDef(*f, number, *without, 4), 0);
    RECDEFdelete(without);
    DMremoveOpenFile(f, false);
    DMdetachDataManager(dm);
}

}  // namespace

// A class table whose definition holds no name index. A read-only open listed no class at all
// (the listing follows that index) and found none by name, the start-up task among them; an
// update open built the index for the open but did not keep it, so every later open was back
// where it began. The read-only open now lists and finds the classes from the table's rows;
// the update open writes the index it builds, the same as a library made whole holds.
TEST_F(LibFile, AClassTableWithoutANameIndexListsItsClassesAndAnUpdateOpenKeepsTheIndex)
{
    using listing = std::vector<std::pair<int32_t, std::string>>;
    auto list = [&](bool readOnly) {
        listing out;
        tqappfile library;
        // Shared, as the program opens its libraries.
        LIBopenArgs args;
        args.readOnly = readOnly;
        args.shared = true;
        bool converted = false;
        EXPECT_EQ(library.open(osText(path("NOINDEX.LBS")), FILEfolder(), args, converted), 0);
        int32_t number = 0;
        str255 name;
        int kind = 0;
        while (out.size() < 64 && library.nextClass(number, name, kind, true, true))
            out.emplace_back(number, textOf(name));
        int32_t found = 0;
        EXPECT_TRUE(library.findClassByName(text("Mid"), found, kind, true, true));
        EXPECT_EQ(kind, 2);
        library.close();
        return out;
    };
    makeLibrary("NOINDEX.LBS");
    {
        tqappfile library;
        ASSERT_EQ(openLibrary(library, "NOINDEX.LBS"), 0);
        int32_t k = 0;
        for (const char* name : {"Zeta", "Alpha", "Mid"})
            ASSERT_EQ(library.createClass(text(name), 2, k), 0);
        library.close();
    }
    const listing sound = list(true);
    ASSERT_EQ(sound.size(), 4u);
    const std::string soundIndex = storedNameIndex(path("NOINDEX.LBS"));
    ASSERT_NE(soundIndex, "none");

    dropNameIndex(path("NOINDEX.LBS"));
    ASSERT_EQ(storedNameIndex(path("NOINDEX.LBS")), "none");
    EXPECT_EQ(list(true), sound) << "read-only, over the rows";
    EXPECT_EQ(storedNameIndex(path("NOINDEX.LBS")), "none") << "a read-only open writes nothing";
    EXPECT_EQ(list(false), sound) << "the update open that builds the index";
    EXPECT_EQ(storedNameIndex(path("NOINDEX.LBS")), soundIndex) << "the index is kept";
    // On the disk, not only in this process's blocks: the root's entries, which point at the same
    // rows, stand in the file as they stood in the sound one.
    std::ifstream in(path("NOINDEX.LBS"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string entries = soundIndex.substr(soundIndex.find(": ") + 2);
    EXPECT_NE(bytes.find(entries), std::string::npos) << "the rebuilt index is written to the file";
    EXPECT_EQ(list(true), sound) << "read-only, through the kept index";
}

namespace {

enum { leafBroken, rowBroken, entryLeadsBack };

// Breaks the last child of the class table's name index's root, or the row of the class with the
// number, or adds an entry after the last class's that leads back to that class's row.
void damageClassTable(const std::string& file, int what, int32_t victim, int32_t last)
{
    str255 tableName;
    RESloadString(25013, tableName);
    dmresolver* dm = nullptr;
    ASSERT_EQ(DMattachDataManager(dm), 0);
    dmdatafile* f = nullptr;
    ASSERT_EQ(DMopenDataFileObject(dm, f, osText(file), FILEfolder(), false, false, 1, nullptr, true), 0);
    dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
    TRANSbegin(t);
    dmfileclass* table = DMclassByName(*f, t, tableName, true, true);
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(DMprepareClass(*table, t, true));
    dmindex* ix = table->indexes;
    while (ix && ix->column != LIBcolName)
        ix = ix->next;
    ASSERT_NE(ix, nullptr);
    unsigned char* p = nullptr;
    if (what == leafBroken) {
        ASSERT_TRUE(DMgetBlock(f->engine, t, *f, ix->root.segment, ix->root.block, p, false));
        const int entries = BYTEgetShortBE(p + 4);
        ASSERT_GE(entries, 2) << "the root has children";
        const dmblockaddr child = DMindexEntryAddress(*ix, p + 6 + (entries - 1) * ix->entrySize);
        ASSERT_EQ(child.index, DMchildIndex);
        ASSERT_TRUE(DMgetBlock(f->engine, t, *f, child.segment, child.block, p, false));
        p[510] = 0x11;
    } else {
        auto entryOf = [&](int32_t number, DMindexHit& hit) {
            int r = DMindexFirst(*ix, t, false, hit);
            while (r == 0 && int32_t(BYTEgetLongBE(hit.key + ix->keyLength - 4)) != number)
                r = DMindexStep(*ix, t, true, hit);
            return r;
        };
        DMindexHit hit;
        ASSERT_EQ(entryOf(victim, hit), 0);
        if (what == entryLeadsBack) {
            DMindexHit after;
            ASSERT_EQ(entryOf(last, after), 0);
            after.key[ix->keyLength - 1]++;  // the same value parts, a higher sequence number
            ASSERT_EQ(DMindexInsert(*ix, t, after.key, hit.address), 0);
            ASSERT_EQ(TRANSend(t, true, false, false), 0);
            DMremoveOpenFile(f, false);
            DMdetachDataManager(dm);
            return;
        }
        ASSERT_TRUE(DMgetBlock(f->engine, t, *f, hit.address.segment, hit.address.block, p, false));
        p[BYTEgetShortBE(p + 12 + 2 * hit.address.index)] = DMdroppedFlag;
    }
    DMsetBlockDirty(p);
    ASSERT_EQ(TRANSend(t, true, false, false), 0);
    DMremoveOpenFile(f, false);
    DMdetachDataManager(dm);
}

}  // namespace

// Damage partway through the class table: a block of the name index past its first leaf, one
// class's row, or an entry after the last class that leads back to a class in the middle. A
// listing used to end at the damage (one that passes over classes of other kinds met the broken
// block within one step), or went round for ever; it now goes on past it (from the table's rows
// once the tree breaks or leads back, past the entry whose row cannot be read), in name order,
// and says what it did: the broken index once an open, each row it left out by its number.
TEST_F(LibFile, AListingGoesOnPastDamageHalfwayThroughTheClassTable)
{
    using listing = std::vector<std::pair<int32_t, std::string>>;
    std::vector<std::string> reports;
    SVCservices core = SVCserviceTable();
    const auto savedTrace = core.debugger.addTraceLine;
    core.debugger.addTraceLine = [&](const strxxx&, const strxxx& detail, bool, bool) {
        reports.push_back(textOf(detail));
    };
    SVCsetServices(core);
    // Every class, or those of one kind.
    auto list = [&](bool readOnly, int ofKind) {
        listing out;
        tqappfile library;
        EXPECT_EQ(openLibrary(library, "HALF.LBS", readOnly), 0);
        int32_t number = 0;
        str255 name;
        int kind = 0;
        while (out.size() < 200 && (ofKind ? library.nextClassOfKind(number, ofKind, name, true, true)
                                           : library.nextClass(number, name, kind, true, true)))
            out.emplace_back(number, textOf(name));
        library.close();
        return out;
    };
    for (int what : {leafBroken, rowBroken, entryLeadsBack}) {
        SCOPED_TRACE(what == leafBroken ? "a leaf of the name index"
                     : what == rowBroken ? "a row of the class table"
                                         : "an entry that leads back");
        makeLibrary("HALF.LBS");
        {
            tqappfile library;
            ASSERT_EQ(openLibrary(library, "HALF.LBS"), 0);
            int32_t k = 0;
            for (int i = 0; i < 80; ++i) {
                char name[16];
                std::snprintf(name, sizeof name, "Class%02d", (i * 37) % 80);
                ASSERT_EQ(library.createClass(text(name), LIBkindWindow, k), 0);
            }
            // The only report class, last in name order.
            ASSERT_EQ(library.createClass(text("Zulu"), LIBkindReport, k), 0);
            library.close();
        }
        listing all = list(true, 0);
        ASSERT_EQ(all.size(), 82u);
        const listing reportsOnly = list(true, LIBkindReport);
        ASSERT_EQ(reportsOnly.size(), 1u);
        // A class in the middle of the name order.
        const auto middle = std::find_if(all.begin(), all.end(), [](const auto& c) { return c.second == "Class40"; });
        ASSERT_NE(middle, all.end());
        const int32_t victim = middle->first;
        damageClassTable(path("HALF.LBS"), what, victim, reportsOnly.front().first);
        std::string said;  // the start of what each listing reports
        if (what != rowBroken) {
            said = "appfile 10: ";
        } else {
            all.erase(middle);
            said = "appfile 11: " + std::to_string(victim);
        }
        reports.clear();
        for (bool readOnly : {true, false}) {
            EXPECT_EQ(list(readOnly, 0), all);
            EXPECT_EQ(list(readOnly, LIBkindReport), reportsOnly);
        }
        ASSERT_EQ(reports.size(), 4u) << "once each listing";
        for (const std::string& r : reports) {
            EXPECT_EQ(r.substr(0, said.size()), said);
            if (what != rowBroken)
                EXPECT_NE(r.find("HALF.LBS"), std::string::npos) << r;
            else
                EXPECT_EQ(r, said);
        }
        std::filesystem::remove(path("HALF.LBS"));
    }
    core.debugger.addTraceLine = savedTrace;
    SVCsetServices(core);
}

// A class row whose stored number is damaged to 0, which asks a listing for the first class. A
// listing that answered it started again at every step and never ended; it now passes over the
// row, whether it walks the name index or, that index broken as well, the table's rows.
TEST_F(LibFile, AClassRowNumberedZeroDoesNotStartTheListingAgain)
{
    str255 tableName;
    RESloadString(25013, tableName);
    for (bool indexBroken : {false, true}) {
        SCOPED_TRACE(indexBroken ? "over the rows" : "over the name index");
        makeLibrary("ZERO.LBS");
        {
            tqappfile library;
            ASSERT_EQ(openLibrary(library, "ZERO.LBS"), 0);
            int32_t k = 0;
            for (const char* name : {"Alpha", "Mid", "Zeta"})
                ASSERT_EQ(library.createClass(text(name), LIBkindWindow, k), 0);
            library.close();
        }
        {
            dmresolver* dm = nullptr;
            ASSERT_EQ(DMattachDataManager(dm), 0);
            dmdatafile* f = nullptr;
            ASSERT_EQ(
                DMopenDataFileObject(dm, f, osText(path("ZERO.LBS")), FILEfolder(), false, false, 1, nullptr, true), 0);
            dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
            TRANSbegin(t);
            dmfileclass* table = DMclassByName(*f, t, tableName, true, true);
            ASSERT_NE(table, nullptr);
            ASSERT_TRUE(DMprepareClass(*table, t, true));
            dmindex* ix = table->indexes;
            while (ix && ix->column != LIBcolName)
                ix = ix->next;
            ASSERT_NE(ix, nullptr);
            DMindexHit hit;
            int r = DMindexFirst(*ix, t, false, hit);
            auto isMid = [&] {
                const std::string key(reinterpret_cast<const char*>(hit.key), size_t(ix->keyLength));
                return key.find("MID") != std::string::npos;
            };
            while (r == 0 && !isMid())
                r = DMindexStep(*ix, t, true, hit);
            ASSERT_EQ(r, 0);
            unsigned char* p = nullptr;
            ASSERT_TRUE(DMgetBlock(f->engine, t, *f, hit.address.segment, hit.address.block, p, false));
            unsigned char* row = p + BYTEgetShortBE(p + 12 + 2 * hit.address.index);
            BYTEputLongBE(0, row + 1);
            DMsetBlockDirty(p);
            if (indexBroken) {
                ASSERT_TRUE(DMgetBlock(f->engine, t, *f, ix->root.segment, ix->root.block, p, false));
                p[510] = 0x11;
                DMsetBlockDirty(p);
            }
            ASSERT_EQ(TRANSend(t, true, false, false), 0);
            DMremoveOpenFile(f, false);
            DMdetachDataManager(dm);
        }
        tqappfile library;
        ASSERT_EQ(openLibrary(library, "ZERO.LBS", true), 0);
        std::vector<std::string> names;
        int32_t number = 0;
        str255 name;
        int kind = 0;
        while (names.size() < 16 && library.nextClass(number, name, kind, true, true)) {
            EXPECT_NE(number, 0);
            names.push_back(textOf(name));
        }
        library.close();
        EXPECT_LT(names.size(), 16u) << "the listing went round";
        EXPECT_NE(std::find(names.begin(), names.end(), "Alpha"), names.end());
        EXPECT_NE(std::find(names.begin(), names.end(), "Zeta"), names.end());
        std::filesystem::remove(path("ZERO.LBS"));
    }
}
