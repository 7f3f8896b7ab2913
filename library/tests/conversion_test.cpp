// Libraries and class records of older format versions: what opening converts, what it refuses,
// and that a converted library opens as current afterwards.
#include <functional>
#include <string>
#include <vector>

#include "core/byteorder.h"
#include "core/file.h"
#include "library/classformat.h"
#include "library/colourmap.h"
#include "library/conversion.h"
#include "library/errnums.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/services.h"
#include "library/systables.h"
#include "library/tests/support.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Fixture that makes a current library look old by overwriting the version in its records, then
// lets a test open it and read back slots and versions. The helpers take the library as an
// argument because most tests use two objects on one file: one that prepares it and one that opens
// it.
class Conversion : public LibraryTest {
protected:
    int32_t slot(tqappfile& library, int n)
    {
        fldvalbuf v;
        library.readLibraryColumn(n, v);
        return v.getLong();
    }
    void setSlot(tqappfile& library, int n, int32_t value)
    {
        fldvalbuf v;
        v.setLong(value);
        ASSERT_EQ(library.writeLibraryColumn(n, v, true), 0);
    }
    // Passing false as the last argument hands the record over as stored: even versions 0 to 2,
    // which are refused when true is passed, can be read this way. Returns -1 if the record cannot
    // be had, which matches no version the tests expect.
    int32_t classVersion(tqappfile& library, int32_t number)
    {
        crb* record = nullptr;
        if (library.getClassRecord(number, record, false) || !record)
            return -1;
        int32_t v = record->getLong(LIBslotVersion);
        library.releaseClassRecord(number);
        return v;
    }
    // Stamps a version into a class record and stores it. The record is marked changed before it
    // is written back, and released only after that. LIBlibraryRecord is accepted as a number too,
    // so the library's own record is stamped the same way.
    void setClassVersion(tqappfile& library, int32_t number, int32_t version)
    {
        crb* record = nullptr;
        ASSERT_EQ(library.getClassRecord(number, record, false), 0);
        record->setLong(LIBslotVersion, version);
        library.setClassChanged(number, true);
        ASSERT_EQ(library.writeBackClass(number, nullptr), 0);
        library.releaseClassRecord(number);
    }
    // A library of the given version with a file class, a window class and a report class; every
    // class record and the library record carry that version, slot 32 the old colour code.
    void makeOlderLibrary(const std::string& name, int version, int32_t oldColour,
                          const std::function<void(tqappfile&)>& more = {})
    {
        makeLibrary(name);
        tqappfile library;
        ASSERT_EQ(openLibrary(library, name), 0);
        ASSERT_EQ(library.createClass(text("Orders"), LIBkindFile, numbers[0]), 0);
        ASSERT_EQ(library.createClass(text("wMain"), LIBkindWindow, numbers[1]), 0);
        ASSERT_EQ(library.createClass(text("rList"), LIBkindReport, numbers[2]), 0);
        // Runs while every record still has its current version, so a test can add classes or
        // tables through the normal calls. Classes added here are not in numbers and so are not
        // stamped with the old version.
        if (more)
            more(library);
        for (int32_t n : numbers)
            setClassVersion(library, n, version);
        setSlot(library, 32, oldColour);
        // Cleared so that a non-zero value found after opening must have been put there by the
        // conversion.
        setSlot(library, 38, 0);
        setClassVersion(library, LIBlibraryRecord, version);
        library.close();
    }
    // Opens through libfile's own path, the one that may convert. The flag is reset first, so a
    // true left from an earlier open cannot be taken for this one's result.
    int open(tqappfile& library, const std::string& name, bool& converted)
    {
        LIBopenArgs args;
        converted = false;
        return library.open(osText(path(name)), FILEfolder(), args, converted);
    }
    // Class numbers of the last library built: 0 is the file class, 1 the window class, 2 the
    // report class. Each call of makeOlderLibrary overwrites them.
    int32_t numbers[3] = {};
};

TEST_F(Conversion, OldColourCodesBecomeCurrentColourReferences)
{
    makeLibrary("C.LBS");
    tqappfile library;
    ASSERT_EQ(openLibrary(library, "C.LBS"), 0);
    // An arbitrary value that no other case yields, so code 0 is seen to return the caller's
    // fallback and not some default of its own.
    const uint32_t fallback = 0x12345678u;
    struct Case {
        int32_t old;
        uint32_t expected;
    } cases[] = {
        {0, fallback},       {2019, CONVdefaultColour},     {2000, 0x8000001Eu},
        {2005, 0x80000023u}, {1999, uint32_t(-1)},  // beyond the colour map's entries
        {-3, uint32_t(-1)},  {1, COLmapColour(library, 1)}, {200, COLmapColour(library, 200)},
    };
    // From 2000 on, the result is the top bit plus the code less 2000 plus 30: 2005 gives 35,
    // which is 0x23, hence 0x80000023. 2019 is the exception and gives the default colour. Codes 1
    // and 200 are looked up in the library's colour map, and codes without a colour give -1.
    for (const Case& c : cases)
        EXPECT_EQ(CONVcolour(library, c.old, fallback), c.expected) << c.old;
}

TEST_F(Conversion, AVersion5LibraryGetsItsFlagsItsColourAndCurrentClassesOnce)
{
    makeOlderLibrary("V5.LBS", 5, 2019);
    std::vector<std::string> traced;
    // Works on a copy of the current services and replaces one member, so the other services the
    // fixture installed stay in place.
    LIBservices s = LIBserviceTable();
    s.traceLine = [&](const strxxx& line) { traced.push_back(textOf(line)); };
    LIBsetServices(s);

    tqappfile library;
    bool converted = false;
    ASSERT_EQ(open(library, "V5.LBS", converted), 0);
    EXPECT_TRUE(converted);
    // 8193 is 0x2001, two flag bits. The helper stored 0 here, so both come from the opening.
    EXPECT_EQ(slot(library, 38), 8193);
    EXPECT_EQ(uint32_t(slot(library, 32)), CONVdefaultColour);
    EXPECT_EQ(slot(library, 35), 0) << "only versions 3 and 4 set it";
    EXPECT_EQ(classVersion(library, LIBlibraryRecord), LIBrecordVersion);
    for (int32_t n : numbers)
        EXPECT_EQ(classVersion(library, n), LIBrecordVersion) << n;
    int32_t task = 0;
    int kind = 0;
    EXPECT_FALSE(library.findClassByName(text("Startup_Task"), task, kind, true, true))
        << "a version-5 library keeps its own start-up";
    ASSERT_FALSE(traced.empty());
    EXPECT_NE(traced[0].find("V5.LBS"), std::string::npos);
    library.close();

    // A second object on the closed file shows that the new versions were stored and not just held
    // in memory.
    tqappfile again;
    ASSERT_EQ(open(again, "V5.LBS", converted), 0);
    EXPECT_FALSE(converted) << "a library is converted once";
    int32_t found = 0;
    EXPECT_TRUE(again.findClassByName(text("wMain"), found, kind, true, true));
    EXPECT_EQ(kind, LIBkindWindow);
}

TEST_F(Conversion, AConversionThatMayAskShowsTheTraceLogWindow)
{
    // Asked without questions (a batch of libraries), nothing is shown; the lines go to the log
    // either way.
    for (bool quiet : {false, true}) {
        // Each pass builds its own file, since a library already converted by the first pass would
        // not be converted again.
        const std::string name = quiet ? "Q5.LBS" : "A5.LBS";
        makeOlderLibrary(name, 5, 2019);
        std::vector<int32_t> shown;
        int traced = 0;
        LIBservices s = LIBserviceTable();
        s.showTrace = [&](int32_t lines) { shown.push_back(lines); };
        s.traceLine = [&](const strxxx&) { ++traced; };
        LIBsetServices(s);
        libfile::setNoQuestions(quiet);
        tqappfile library;
        bool converted = false;
        const int error = open(library, name, converted);
        // The switch is static and outlives this library object. It is put back before the first
        // ASSERT, which could otherwise leave the test with questions still turned off for later
        // ones.
        libfile::setNoQuestions(false);
        ASSERT_EQ(error, 0) << name;
        EXPECT_TRUE(converted) << name;
        // Exactly one call with 10000 lines is expected when questions are allowed, and none at
        // all when they are not.
        EXPECT_EQ(shown, quiet ? std::vector<int32_t>{} : std::vector<int32_t>{10000}) << name;
        EXPECT_GE(traced, 1) << name;
        library.close();
    }
}

TEST_F(Conversion, AVersion3LibraryGetsItsStartupTask)
{
    // A colour code of the colour map beyond its entries falls back to the default.
    makeOlderLibrary("V3.LBS", 3, 1999);
    tqappfile library;
    bool converted = false;
    ASSERT_EQ(open(library, "V3.LBS", converted), 0);
    EXPECT_TRUE(converted);
    EXPECT_EQ(slot(library, 35), 1);
    EXPECT_EQ(slot(library, 38), 8193);
    // CONVcolour answers -1 for 1999, yet the slot must end up with the default colour, so the
    // library conversion replaces that result.
    EXPECT_EQ(uint32_t(slot(library, 32)), CONVdefaultColour);
    int32_t task = 0;
    int kind = 0;
    ASSERT_TRUE(library.findClassByName(text("Startup_Task"), task, kind, true, true));
    EXPECT_EQ(kind, LIBkindTask);
    EXPECT_EQ(classVersion(library, task), LIBrecordVersion);
    // Slot 36 names the start-up task as text, so it has to agree with the class created above.
    str255 startup;
    library.readSettingText(36, startup);
    EXPECT_EQ(textOf(startup), "Startup_Task");
    for (int32_t n : numbers)
        EXPECT_EQ(classVersion(library, n), LIBrecordVersion) << n;
}

TEST_F(Conversion, TheVariablesOfAnOldLibraryVariablesTableGoToTheStartupTask)
{
    // Builds the old table by hand: a definition with an integer and a 40-character column is
    // serialised, given a table header and stored as "#LIBVARS" before the library is stamped as
    // version 4.
    makeOlderLibrary("VARS.LBS", 4, 0, [](tqappfile& library) {
        int error = 0;
        recdef* def = RECDEFinit(error);
        ASSERT_TRUE(def);
        RECDEFsetColumnName(*def, 1, text("lvCount"));
        RECDEFsetColumnType(*def, 1, fftdesc{fftInteger, 0, 0});
        RECDEFsetColumnName(*def, 2, text("lvTitle"));
        RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 0, 40});
        // The buffer is sized from the definition before RECDEFwrite fills it, and the definition
        // is deleted only once its bytes are in the buffer.
        std::string stored(size_t(RECDEFstoredSize(*def)), '\0');
        RECDEFwrite(*def, reinterpret_cast<unsigned char*>(stored.data()));
        RECDEFdelete(def);
        // The system table header (format 4, data at offset 24 and its length), then the definition.
        std::string block(size_t(LIBtableHeader), '\0');
        block[0] = 4;
        // Both header numbers are big-endian: the offset takes bytes 6 and 7, the length bytes 8
        // to 11. The offset equals the header size because the definition follows directly.
        BYTEputShortBE(uint16_t(LIBtableHeader), reinterpret_cast<unsigned char*>(block.data()) + 6);
        BYTEputLongBE(uint32_t(stored.size()), reinterpret_cast<unsigned char*>(block.data()) + 8);
        block += stored;
        int32_t table = 0;
        ASSERT_EQ(LIBfindOrCreateTable(library, "#LIBVARS", table), 0);
        ASSERT_EQ(LIBwriteTableBlock(library, "#LIBVARS", block), 0);
    });
    tqappfile library;
    bool converted = false;
    ASSERT_EQ(open(library, "VARS.LBS", converted), 0);
    int32_t number = 0;
    int kind = 0;
    EXPECT_FALSE(library.findClassByName(text("#LIBVARS"), number, kind, true, true)) << "taken over, so gone";
    ASSERT_TRUE(library.findClassByName(text("Startup_Task"), number, kind, true, true));
    int error = 0;
    INSTFMT task(&library, number, error);
    ASSERT_EQ(error, 0);
    recdef* vars = task.getClassVars(false);
    ASSERT_TRUE(vars);
    // Both columns must arrive in their old order, which is why the second one is then checked by
    // name.
    ASSERT_EQ(RECDEFcolumnCount(vars), 2);
    str255 name;
    RECDEFgetColumnName(*vars, 2, name);
    EXPECT_EQ(textOf(name), "lvTitle");
    // The window class's methods run in the start-up task now.
    fldvalbuf taskClass;
    ASSERT_TRUE(library.readClassColumn(numbers[1], LIBcolTaskClass, taskClass));
    str255 taskName;
    taskClass.getChar(taskName);
    EXPECT_EQ(textOf(taskName), "Startup_Task");
}

TEST_F(Conversion, AnUnreadableLibraryVariablesTableIsKept)
{
    makeOlderLibrary("BAD.LBS", 3, 0, [](tqappfile& library) {
        int32_t table = 0;
        ASSERT_EQ(LIBfindOrCreateTable(library, "#LIBVARS", table), 0);
        // With every byte 0x7f the header gives an offset of 0x7f7f, or 32639, far beyond a block
        // that has just six bytes after its header.
        std::string block(size_t(LIBtableHeader) + 6, '\x7f');
        ASSERT_EQ(LIBwriteTableBlock(library, "#LIBVARS", block), 0);
    });
    tqappfile library;
    bool converted = false;
    ASSERT_EQ(open(library, "BAD.LBS", converted), 0);
    int32_t number = 0;
    int kind = 0;
    EXPECT_TRUE(library.findClassByName(text("#LIBVARS"), number, kind, true, true)) << "nothing is lost";
    // The unreadable table does not stop the rest: opening succeeds and the start-up task is still
    // created.
    EXPECT_TRUE(library.findClassByName(text("Startup_Task"), number, kind, true, true));
}

TEST_F(Conversion, AVersion4LibraryWhoseMenusAreInTheCurrentLayoutOnlyHasItsClassesStamped)
{
    int32_t menu = 0;
    makeOlderLibrary("MENU4.LBS", 4, 0, [&menu](tqappfile& library) {
        ASSERT_EQ(library.createClass(text("mMain"), LIBkindMenu, menu), 0);
        int error = 0;
        APPFMT format(&library, menu, error);
        ASSERT_EQ(error, 0);
        ASSERT_TRUE(format.lineListAt(1, true));
        // Saves the menu in the current layout. Since it is not in numbers it also keeps its
        // current version, while the library record and the other three classes say 4.
        ASSERT_EQ(format.saveClass(true), 0);
    });
    tqappfile library;
    bool converted = false;
    ASSERT_EQ(open(library, "MENU4.LBS", converted), 0);
    for (int32_t n : numbers)
        EXPECT_EQ(classVersion(library, n), LIBrecordVersion) << n;
    fldvalbuf taskClass;
    library.readClassColumn(numbers[1], LIBcolTaskClass, taskClass);
    str255 taskName;
    taskClass.getChar(taskName);
    // The library with old variables is version 4 as well, but there this column becomes
    // "Startup_Task". Empty text here shows that the window class got a new version number and
    // nothing more.
    EXPECT_EQ(textOf(taskName), "") << "the window class was not converted again";
    EXPECT_EQ(slot(library, 38), 8193);
}

TEST_F(Conversion, ClassRecordsTooOldAreRefusedAndStayAsTheyWere)
{
    makeLibrary("OLD.LBS");
    tqappfile library;
    ASSERT_EQ(openLibrary(library, "OLD.LBS"), 0);
    int32_t number = 0;
    ASSERT_EQ(library.createClass(text("wOld"), LIBkindWindow, number), 0);
    struct Case {
        int32_t version;
        int error;
    } cases[] = {{0, CONVerrNoVersion}, {1, CONVerrTooOld}, {2, CONVerrTooOld}, {5, 0}, {6, 0}};
    for (const Case& c : cases) {
        setClassVersion(library, number, c.version);
        // The class is dropped after stamping and again before the last check, so each read starts
        // from the stored record and not from one still held from the previous step.
        library.dropClass(number);
        crb* record = nullptr;
        EXPECT_EQ(library.getClassRecord(number, record, true), c.error) << c.version;
        if (record)
            library.releaseClassRecord(number);
        library.dropClass(number);
        // A refused record keeps the version it was given, such as 1, while versions 5 and 6 are
        // converted on loading and read back as the current one.
        EXPECT_EQ(classVersion(library, number), c.error ? c.version : LIBrecordVersion) << c.version;
    }
}

TEST_F(Conversion, AnOlderLibraryOpenedReadOnlyIsReadAsItStands)
{
    makeOlderLibrary("RO.LBS", 5, 2019);
    {
        tqappfile library;
        ASSERT_EQ(openLibrary(library, "RO.LBS", true), 0);
        crb* record = nullptr;
        // In a writable library this same call would raise a version 5 record to the current
        // version. Here it loads and still says 5.
        ASSERT_EQ(library.getClassRecord(numbers[1], record, true), 0) << "its classes load";
        EXPECT_EQ(record->getLong(LIBslotVersion), 5);
        library.releaseClassRecord(numbers[1]);
        EXPECT_EQ(slot(library, 38), 0);
        library.close();
    }
    tqappfile library;
    bool converted = false;
    ASSERT_EQ(open(library, "RO.LBS", converted), 0);
    EXPECT_TRUE(converted) << "the first open that may write converts it";
    EXPECT_EQ(classVersion(library, numbers[1]), LIBrecordVersion);
}

TEST_F(Conversion, ALibraryOfVersion2IsRefused)
{
    makeOlderLibrary("V2.LBS", 2, 0);
    tqappfile library;
    bool converted = false;
    // The library record is itself too old, so the whole open fails, unlike an old class record,
    // which is refused alone inside a library that opens.
    EXPECT_EQ(open(library, "V2.LBS", converted), LIBerrTooOld);
    EXPECT_FALSE(converted);
}

}  // namespace
