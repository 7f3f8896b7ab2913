// Opening data files: the internal tables and system blocks of a new file, version checks and
// conversion, exclusive use, the localisation table; and the file manager: data managers, file
// references, sharing modes and byte locks.
#include <gtest/gtest.h>

#include <signal.h>

#include "core/byteorder.h"
#include "core/texts.h"
#include "datafile/blockcache.h"
#include "datafile/io.h"
#include "datafile/locktable.h"
#include "datafile/services.h"
#include "datafile/tests/support.h"
#include "rows/recdef.h"

namespace {

class Open : public DataFileTest {
protected:
    void setByte(const std::string& name, size_t at, unsigned char value)
    {
        std::string bytes = readFile(path(name));
        bytes[at] = static_cast<char>(value);
        writeFile(path(name), bytes);
    }
    unsigned char byteOf(const std::string& name, size_t at)
    {
        return static_cast<unsigned char>(readFile(path(name))[at]);
    }
    // The questions asked, answered with the answers given in turn.
    std::vector<std::string> questions;
    std::vector<bool> answers;
    void answerWith(std::vector<bool> a)
    {
        answers = std::move(a);
        DMservices s;
        s.askNoYes = [this](const strxxx& text) {
            questions.push_back(textOf(text));
            bool yes = !answers.empty() && answers.front();
            if (!answers.empty())
                answers.erase(answers.begin());
            return yes;
        };
        DMsetServices(s);
    }
};

TEST_F(Open, ANewFileGetsItsTablesAndSystemBlocks)
{
    dmdatafile* f = createAndOpen("NEW.DF1");
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->classTable, nullptr);
    ASSERT_NE(f->indexTable, nullptr);
    EXPECT_EQ(f->classTable->number, 257);
    EXPECT_EQ(f->indexTable->number, 258);
    EXPECT_EQ(f->classTable->lastSequence, 512u) << "file classes are numbered from 513";
    EXPECT_EQ(f->indexTable->lastSequence, 16640u) << "indexes from 16641";
    str255 name;
    RESloadString(25011, name);
    EXPECT_EQ(textOf(f->classTable->name), textOf(name));
    std::string header = readFile(path("NEW.DF1")).substr(0, 512);
    auto addressAt = [&](int at) {
        return DMdecodeAddress(true, reinterpret_cast<const unsigned char*>(header.data()) + at);
    };
    EXPECT_TRUE(addressAt(16) == f->classRow);
    EXPECT_TRUE(addressAt(20) == f->indexRow);
    EXPECT_TRUE(addressAt(28) == f->lockChain);
    EXPECT_TRUE(addressAt(12) == f->sortOrder);
    EXPECT_TRUE(f->classRow.isSet() && f->indexRow.isSet() && f->lockChain.isSet() && f->sortOrder.isSet());
    std::string file = readFile(path("NEW.DF1"));
    std::string lockBlock = file.substr(f->lockChain.block * 512, 512);
    EXPECT_EQ(static_cast<unsigned char>(lockBlock[510]), 0xFA);
    std::string sortBlock = file.substr(f->sortOrder.block * 512, 512);
    EXPECT_EQ(static_cast<unsigned char>(sortBlock[510]), 0xFC);
    EXPECT_EQ(sortBlock.substr(0, 256), std::string(reinterpret_cast<const char*>(LOCcurrentTable().bytes()), 256))
        << "the program's localisation table";

    // Both tables' own rows are rows of the file class table, numbered 257 and 258.
    work w(dm);
    dmbuffer& rows = *f->classTableBuffer;
    ASSERT_EQ(DMreadRecord(w.t, rows, f->classRow, false), 0);
    EXPECT_EQ(rows.sequence, 257u);
    str255 text;
    rows.getFieldVal(2, false)->getChar(text);
    EXPECT_EQ(textOf(text), textOf(name));
    unsigned char* d = nullptr;
    int32_t length = 0;
    rows.getFieldVal(5, false)->getRaw(d, length);
    ASSERT_EQ(length, 222);
    EXPECT_EQ(BYTEgetLongBE(d + 4), 512u);
    recdef* definition = rows.getFieldVal(6, false)->getRowDef(false, false);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(definition), 11);
    ASSERT_EQ(DMreadRecord(w.t, rows, f->indexRow, false), 0);
    EXPECT_EQ(rows.sequence, 258u);
    definition = rows.getFieldVal(6, false)->getRowDef(false, false);
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(definition), 9);
    str255 column;
    RECDEFgetColumnName(*definition, 9, column);
    EXPECT_EQ(textOf(column), "HI9");
    w.rollback();
    uint32_t mark = f->seg[1].highWater;
    close(f);

    // Opened again, nothing is made anew.
    ASSERT_EQ(open("NEW.DF1", f), 0);
    EXPECT_EQ(f->classTable->number, 257);
    EXPECT_EQ(f->indexTable->number, 258);
    EXPECT_EQ(f->classTable->lastSequence, 512u);
    EXPECT_EQ(f->seg[1].highWater, mark);
    close(f);
}

TEST_F(Open, InternalDefinitions)
{
    dmdatafile* f = createAndOpen("NEW.DF1");
    work w(dm);
    struct defCase {
        int code;
        int columns;
        int column;
        int32_t type;
        int subtype;
        int32_t length;
        const char* name;
    };
    const defCase cases[] = {
        {57345, 11, 1, fftSequence, 0, 0, "HS1"}, {57345, 11, 3, fftChar, 0, 255, "HS3"},
        {57345, 11, 6, fftRowDef, 0, 0, "HS6"},   {57345, 11, 10, fftDate, 4, 0, "HS10"},
        {57346, 9, 2, fftInteger, 0, 0, "HI2"},   {57346, 9, 8, fftDate, 4, 0, "HI8"},
        {57346, 9, 9, fftChar, 0, 255, "HI9"},    {12, 0, 0, 0, 0, 0, ""},
    };
    for (const defCase& c : cases) {
        recdef* d = nullptr;
        ASSERT_TRUE(f->internalDefinition(w.t, c.code, d));
        EXPECT_EQ(RECDEFcolumnCount(d), c.columns) << c.code;
        if (c.column) {
            fftdesc type;
            RECDEFgetColumnType(d, c.column, type);
            EXPECT_EQ(type.type, c.type) << c.name;
            EXPECT_EQ(type.subtype, c.subtype) << c.name;
            EXPECT_EQ(type.length, c.length) << c.name;
            str255 name;
            RECDEFgetColumnName(*d, c.column, name);
            EXPECT_EQ(textOf(name), c.name);
        }
        RECDEFdelete(d);
    }
    w.rollback();
    close(f);
}

TEST_F(Open, VersionBytesAndTheirAnswers)
{
    struct versionCase {
        unsigned char version;
        unsigned char trailer;
        unsigned char byte2;
        bool library;
        int option;
        int error;
        unsigned char after;
    };
    const versionCase cases[] = {
        {44, 0xFF, 0, false, 0, 0, 44},
        {45, 0xFF, 0, false, 0, 0, 44},  // a data file marked "-" is rewritten ","
        {45, 0xFF, 0, true, 0, 0, 45},
        {3, 0xFF, 0, false, 0, 503, 3},
        {0x44, 0xFF, 0, false, 0, 503, 0x44},  // 4 with bit 6
        {39, 0xFF, 0, false, 0, 25228, 39},
        {44, 0x00, 0, false, 0, 25228, 44},
        {50, 0xFF, 0, false, 0, 503, 50},   // above the expected version
        {43, 0xFF, 0, false, 0, 1285, 43},  // older: nobody to say yes
        {43, 0xFF, 0, false, 1, 0, 44},     // converted without asking
        {96, 0xFF, 0, false, 1, 0, 44},
        {44, 0xFF, 1, false, 0, 22256, 44},
        {45, 0xFF, 3, true, 0, 22255, 45},
    };
    int n = 0;
    for (const versionCase& c : cases) {
        std::string name = "V" + std::to_string(n++) + ".DF1";
        ASSERT_EQ(DMcreateDataFile(osText(path(name)), FILEfolder(), c.library, false, nullptr), 0);
        setByte(name, 0, c.version);
        setByte(name, 510, c.trailer);
        setByte(name, 2, c.byte2);
        dmdatafile* f = nullptr;
        int e =
            DMopenDataFileObject(dm, f, osText(path(name)), FILEfolder(), false, false, c.option, nullptr, c.library);
        EXPECT_EQ(e, c.error) << "version " << int(c.version) << " library " << c.library;
        if (!e) {
            EXPECT_EQ(f->converted, c.option != 0 && c.version != 44 && c.version != 45);
            close(f);
        }
        EXPECT_EQ(byteOf(name, 0), c.after) << "version " << int(c.version);
    }
}

TEST_F(Open, ConversionAsksFirst)
{
    // A plain data file opened as a library: the library question, then the warning.
    ASSERT_EQ(DMcreateDataFile(osText(path("LIB.DF1")), FILEfolder(), false, false, nullptr), 0);
    answerWith({true, false});
    dmdatafile* f = nullptr;
    EXPECT_EQ(DMopenDataFileObject(dm, f, osText(path("LIB.DF1")), FILEfolder(), false, false, 0, nullptr, true), 1285);
    ASSERT_EQ(questions.size(), 2u);
    str255 q;
    RESloadString(508, q);
    EXPECT_EQ(questions[0].substr(0, 8), textOf(q).substr(0, 8));
    EXPECT_NE(questions[0].find("LIB.DF1"), std::string::npos) << "the file's name is in the question";
    RESloadString(507, q);
    EXPECT_EQ(questions[1], textOf(q));
    EXPECT_EQ(byteOf("LIB.DF1", 0), 44) << "not converted";

    questions.clear();
    answerWith({true, true});
    ASSERT_EQ(DMopenDataFileObject(dm, f, osText(path("LIB.DF1")), FILEfolder(), false, false, 0, nullptr, true), 0);
    EXPECT_TRUE(f->converted);
    close(f);
    EXPECT_EQ(byteOf("LIB.DF1", 0), 45);

    // An older file opened read-only is neither asked about nor changed.
    f = createAndOpen("OLD2.DF1");
    close(f);
    setByte("OLD2.DF1", 0, 42);
    questions.clear();
    ASSERT_EQ(open("OLD2.DF1", f, false, true), 0);
    EXPECT_TRUE(questions.empty());
    EXPECT_FALSE(f->converted);
    close(f);
    EXPECT_EQ(byteOf("OLD2.DF1", 0), 42);
}

TEST_F(Open, StoringTheLocalisationTable)
{
    dmdatafile* f = createAndOpen("LOC.DF1");
    // The file keeps its own table, whatever the program's is now.
    uint8_t order[256];
    for (int i = 0; i < 256; ++i)
        order[i] = static_cast<uint8_t>(255 - i);
    f->localisation.load(order);
    work w(dm);
    EXPECT_EQ(f->storeLocalisation(w.t), 0);
    EXPECT_EQ(w.commit(), 0);
    std::string block = readFile(path("LOC.DF1")).substr(f->sortOrder.block * 512, 512);
    EXPECT_EQ(block.substr(0, 256), std::string(reinterpret_cast<const char*>(LOCcurrentTable().bytes()), 256));
    EXPECT_EQ(block.substr(256, 254), std::string(254, '\0'));
    close(f);
}

TEST_F(Open, ExclusiveUseOfASharedFile)
{
    dmdatafile* f = createAndOpen("EXCL.DF1", true);
    work w(dm);
    int owner1 = 0, owner2 = 0;
    EXPECT_EQ(f->claimExclusive(w.t, &owner1), 0) << "nobody else has it open";
    EXPECT_EQ(f->claimExclusive(w.t, &owner1), 0);
    EXPECT_EQ(f->exclusiveCount, 2);
    EXPECT_EQ(f->claimExclusive(w.t, &owner2), 1);
    f->releaseExclusive(&owner1, true);
    EXPECT_EQ(f->exclusiveCount, 0);
    w.rollback();
    close(f);

    // While another process has the file open, the claim is refused.
    numberPipe ready, done;
    int child = forkChild([&]() {
        ready.closeRead();
        done.closeWrite();
        dmdatafile* g = nullptr;
        int e = open("EXCL.DF1", g, true);
        ready.send(static_cast<uint32_t>(e));
        uint32_t n = 0;
        done.receive(n);
        return 0;
    });
    ready.closeWrite();
    done.closeRead();
    uint32_t e = 1;
    ASSERT_TRUE(ready.receive(e));
    ASSERT_EQ(e, 0u);
    ASSERT_EQ(open("EXCL.DF1", f, true), 0);
    work u(dm);
    EXPECT_EQ(f->claimExclusive(u.t, &owner1), 1);
    done.send(1);
    EXPECT_EQ(waitChild(child), 0);
    EXPECT_EQ(f->claimExclusive(u.t, &owner1), 0) << "alone again";
    f->releaseExclusive(&owner1, false);
    u.rollback();
    close(f);
}

// ---- the file manager ----

class Manager : public DataFileTest {};

TEST_F(Manager, DateNamesAndTheZeroImage)
{
    const str15* names = DMdateNames();
    EXPECT_EQ(textOf(names[0]), "");
    EXPECT_EQ(textOf(names[1]), "y") << "after the ~, up to the =";
    EXPECT_EQ(textOf(names[2]), "Y");
    EXPECT_EQ(hex(DMzeroImage(), 6), "09 99 99 99 99 99");
}

TEST_F(Manager, OneObjectPerFileAndAReferencePerDataManager)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("SHARE.DF1")), FILEfolder(), false, false, nullptr), 0);
    dmresolver* other = nullptr;
    ASSERT_EQ(DMattachDataManager(other), 0);
    DMfileRef* r1 = nullptr;
    DMfileRef* r2 = nullptr;
    ASSERT_EQ(VARTopenDataFile(dm, osText(path("SHARE.DF1")), FILEfolder(), false, false, 0, r1), 0);
    ASSERT_EQ(VARTopenDataFile(other, osText(path("share.df1")), FILEfolder(), false, false, 0, r2), 0)
        << "names compare without regard to case";
    EXPECT_EQ(r1->file, r2->file);
    EXPECT_EQ(DMfirstFileRef(dm), r1);
    EXPECT_EQ(DMfirstFileRef(other), r2);
    dmdatafile* f = r1->file;
    VARTcloseDataFile(r1);
    ASSERT_NE(DMfileManagerGet()->firstFile, nullptr);
    EXPECT_EQ(DMfileManagerGet()->firstFile, f) << "the other reference keeps the file open";
    VARTcloseDataFile(r2);
    EXPECT_EQ(DMfileManagerGet()->firstFile, nullptr);
    DMdetachDataManager(other);
    EXPECT_NE(DMfileManagerGet(), nullptr) << "the fixture's data manager is still attached";
}

TEST_F(Manager, SharingModesOfOneFile)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("MODE.DF1")), FILEfolder(), false, false, nullptr), 0);
    DMfileRef* single = nullptr;
    ASSERT_EQ(VARTopenDataFile(dm, osText(path("MODE.DF1")), FILEfolder(), false, false, 0, single), 0);
    dmdatafile* f = nullptr;
    EXPECT_EQ(DMopenDataFileObject(dm, f, osText(path("MODE.DF1")), FILEfolder(), true, false, 0, nullptr), 1228);
    EXPECT_EQ(single->setMultiUser(dm, true), 1) << "alone, the reference can change the mode";
    EXPECT_TRUE(single->file->shared);
    DMfileRef* second = nullptr;
    ASSERT_EQ(VARTopenDataFile(dm, osText(path("MODE.DF1")), FILEfolder(), false, false, 0, second), 0)
        << "single-user while open multi-user shares the object";
    EXPECT_EQ(second->file, single->file);
    EXPECT_EQ(single->setMultiUser(dm, false), 1) << "fixed while shared";
    VARTcloseDataFile(second);
    EXPECT_EQ(single->setMultiUser(dm, false), 0);
    EXPECT_FALSE(single->file->shared);
    work w(dm);
    dmblockaddr a;
    unsigned char* p = nullptr;
    EXPECT_TRUE(DMallocBlock(*single->file, w.t, a, p)) << "the file works after reopening its segments";
    w.rollback();
    VARTcloseDataFile(single);
}

TEST_F(Manager, WithoutByteLocksAMultiUserOpenFallsBackToSingleUser)
{
    ASSERT_EQ(DMcreateDataFile(osText(path("NOLOCK.DF1")), FILEfolder(), false, false, nullptr), 0);
    DMsetIoHook([](const DMioEvent& e) { return e.op == DMioOp::lockTest ? 1116 : 0; });
    dmdatafile* f = nullptr;
    EXPECT_EQ(DMopenDataFileObject(dm, f, osText(path("NOLOCK.DF1")), FILEfolder(), true, false, 0, nullptr), 1276);
    DMfileRef* ref = nullptr;
    ASSERT_EQ(VARTopenDataFile(dm, osText(path("NOLOCK.DF1")), FILEfolder(), true, false, 0, ref), 0);
    EXPECT_EQ(ref->multiUser, 0);
    EXPECT_FALSE(ref->file->shared);
    VARTcloseDataFile(ref);
}

TEST_F(Manager, OpenErrorsAreTheFileErrors)
{
    dmdatafile* f = nullptr;
    EXPECT_EQ(DMopenDataFileObject(dm, f, osText(path("MISSING.DF1")), FILEfolder(), false, false, 0, nullptr), 1201);
    EXPECT_EQ(DMfileManagerGet()->firstFile, nullptr) << "nothing is left registered";
    writeFile(path("SHORT.DF1"), std::string(100, 'x'));
    EXPECT_EQ(DMopenDataFileObject(dm, f, osText(path("SHORT.DF1")), FILEfolder(), false, false, 0, nullptr), 503);
    EXPECT_EQ(DMfileManagerGet()->firstFile, nullptr);
}

}  // namespace
