// The import into data files over a real data file: a write that fails part way keeps none of the
// import's records, and a taken unique value is passed over with the rest kept.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/file.h"
#include "core/threadrec.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/index.h"
#include "datafile/io.h"
#include "datafile/maintops.h"
#include "exec/context.h"
#include "ide/idenums.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/datatools/transfercommands.h"
#include "print/chardest.h"
#include "rows/recdef.h"
#include "server/tracelog.h"
#include "values/fldval.h"
#include "windows/working.h"
#include "fields/tests/fixture.h"
#include "ide/tests/idefixture.h"

namespace {

constexpr int uniqueKey = 1;  // the key option of a unique index

class ImportIntoFiles : public DataMaintTest {
protected:
    void SetUp() override
    {
        DataMaintTest::SetUp();
        // Items with its code index unique.
        file = makeFile("SHOP.DF1", {});
        ASSERT_NE(file, nullptr);
        recdef* def = classDefinition("Items");
        ASSERT_NE(def, nullptr);
        RECDEFkeyPart part;
        int option = 0;
        RECDEFgetKey(*def, 1, part, option);
        RECDEFputKey(*def, 1, part, option | uniqueKey);
        addSlot(file, "Items", *def);
        RECDEFdelete(def);
        THRVsetCurrentDataFile(THRVrecord(), file, true);
        ASSERT_TRUE(DMresolveName(ctx, internalText("Code"), code, false));
        ASSERT_TRUE(DMresolveName(ctx, internalText("Qty"), qty, false));
        mainFile = code;
        mainFile.setNumber(0);
    }

    void TearDown() override
    {
        DMsetIoHook({});
        IMPfiles().importFile.close();
        DataMaintTest::TearDown();
    }

    // Imports the lines (Code, Qty) as new records, reporting to the trace log: the result.
    int import(const std::string& lines, int mode = 1)
    {
        const std::filesystem::path path = dir / "import.txt";
        std::ofstream(path, std::ios::binary) << lines;
        IMPfiles().importFile.close();
        EXPECT_EQ(IMPfiles().importFile.openResolvingLink(str255(path.c_str(), STRtagOs), FILEfolder(), true, false),
                  0);
        std::unique_ptr<xfrchannel> reader;
        EXPECT_EQ(XFRcreateChannel(1, nullptr, reader), 0);
        reader->setMode(mode, nullptr, 0);
        reader->columns.mainFile = mainFile;
        reader->columns.columns[1] = code;
        reader->columns.columns[2] = qty;
        reader->columns.count = 2;
        EXPECT_EQ(reader->setSource(XFRsourceFile, IMPfiles().importFile, false), 0);
        EXPECT_EQ(reader->beginImport(ctx), 0);
        EXPECT_EQ(XFRcheckColumns(reader->columns, mode), 0);
        int r = XFRimportFile(*reader, true);
        records = reader->records;
        IMPfiles().importFile.close();
        return r;
    }

    // The codes of the records, in code order, joined by spaces.
    std::string codes()
    {
        std::string out;
        for (int op = DMsearchFirst;; op = DMsearchNext) {
            const int found = DMfindByIndex(nullptr, mainFile, op, code.getNumber(), nullptr, 0);
            if (found != 0 && found != DMfound)
                break;
            fldval v;
            DMgetFieldVal(code, 0, 0, v);
            str255 text;
            v.getChar(text);
            out += (out.empty() ? "" : " ") + textOf(text);
        }
        return out;
    }

    static std::string numbered(int from, int to)
    {
        std::string lines;
        for (int n = from; n <= to; ++n)
            lines += "C" + std::to_string(n) + "," + std::to_string(n) + "\n";
        return lines;
    }

    DMfileRef* file = nullptr;
    FVALREF code, qty, mainFile;
    int32_t records = 0;
};

TEST_F(ImportIntoFiles, AFileThatCannotGrowKeepsNoneOfTheImportsRecords)
{
    ASSERT_EQ(import("A1,1\nA2,2\n"), 0);
    ASSERT_EQ(codes(), "A1 A2");
    // The data file cannot grow: the records that still fit are written, then one does not fit.
    const auto size = int32_t(std::filesystem::file_size(dir / "SHOP.DF1"));
    int refused = 0;
    DMsetIoHook([&](const DMioEvent& e) {
        if (e.op != DMioOp::write || e.segment != 1 || e.position < size)
            return 0;
        ++refused;
        return 5;
    });
    const std::string many = numbered(1000, 4999);
    const int r = import(many);
    DMsetIoHook({});
    EXPECT_GT(refused, 0) << "the import reached the end of the file's room";
    EXPECT_GE(r, 100) << "the failure is the method's error, not a finished import";
    EXPECT_EQ(records, 0);
    EXPECT_EQ(codes(), "A1 A2") << "none of the failed import's records, and the earlier ones whole";
    EXPECT_EQ(DMdbCheck(file, {slotOf(file, "Items")}, true, true, true, false), 0) << "the file is sound";

    // With room again the same file comes in whole.
    ASSERT_EQ(import(many), 0);
    EXPECT_EQ(records, 4000);
    const std::string all = codes();
    EXPECT_EQ(all.substr(0, 18), "A1 A2 C1000 C1001 ");
    EXPECT_EQ(all.substr(all.size() - 5), "C4999");
}

TEST_F(ImportIntoFiles, ATakenCodeIsPassedOverAndTheRestKept)
{
    ASSERT_EQ(import("B1,1\n"), 0);
    // The tenth line repeats a code of the file, the eleventh one of the import's own: each is
    // logged and passed over, and every other line is kept.
    std::string lines = numbered(1, 9) + "B1,99\n" + "C3,33\n" + numbered(12, 13);
    EXPECT_EQ(import(lines), 0);
    EXPECT_EQ(records, 11);
    EXPECT_EQ(codes(), "B1 C1 C12 C13 C2 C3 C4 C5 C6 C7 C8 C9");
}

// A data file that closes is no longer the thread's current data file: one opened after it (in
// the same place in memory, as often happens) is made current and bound, and takes an import.
TEST_F(ImportIntoFiles, AClosedFileIsNoLongerCurrentAndTheNextOneIsBound)
{
    ASSERT_EQ(import("A1,1\n"), 0);
    ASSERT_EQ(THRVrecord()->currentDataFile, static_cast<void*>(file));
    DMcloseDataFile(file);
    files.clear();
    EXPECT_EQ(THRVrecord()->currentDataFile, nullptr);
    file = makeFile("SHOP2.DF1", {"Items"});
    ASSERT_NE(file, nullptr);
    THRVsetCurrentDataFile(THRVrecord(), file, true);
    EXPECT_EQ(import("B1,1\nB2,2\n"), 0);
    EXPECT_EQ(records, 2);
}

// An import shows a working message of its own while it writes, and takes it down at its end;
// a message the application shows is left to it.
class ImportShowingWork : public idetest::DisplayOver<ImportIntoFiles> {
protected:
    void SetUp() override
    {
        // The working message belongs to the main context.
        CTXcreateMain();
        DisplayOver::SetUp();
    }
    void setUpBeforeDisplay() override { THRVsetSlots(THRVmethodContext(), THRVrecord(), CTXmain()); }
    void closeWindows() override { PRGclose(); }
    void TearDown() override
    {
        DisplayOver::TearDown();
        CTXdeleteMain();
    }

    // What the working message said while the import wrote (none: "<none>"), and the result.
    std::string shownWhileWriting(const std::string& lines, int mode, int& result)
    {
        std::string shown = "<none>";
        DMsetIoHook([&](const DMioEvent& e) {
            if (e.op == DMioOp::write && PRGwindow())
                shown = PRGwindow()->message;
            return 0;
        });
        result = import(lines, mode);
        DMsetIoHook({});
        return shown;
    }
};

TEST_F(ImportShowingWork, TheImportsOwnMessageSaysWhatItDoesAndGoesAtTheEnd)
{
    const struct {
        int mode;
        int text;
    } cases[] = {{1, XFRtextInserting}, {2, XFRtextUpdating}};
    for (const auto& c : cases) {
        int r = -1;
        EXPECT_EQ(shownWhileWriting(numbered(1, 30), c.mode, r), loadedText(c.text)) << "mode " << c.mode;
        EXPECT_EQ(r, 0);
        EXPECT_FALSE(PRGisActive()) << "mode " << c.mode;
    }
    EXPECT_EQ(records, 30) << "the update found every record the insert made";

    str255 own("Taking stock", STRtagOs);
    ASSERT_NE(PRGopen(nullptr, false, false, 0, &own), nullptr);
    int r = -1;
    EXPECT_EQ(shownWhileWriting(numbered(40, 45), 1, r), "Taking stock");
    EXPECT_EQ(r, 0);
    ASSERT_TRUE(PRGisActive()) << "the application's message stays";
    EXPECT_EQ(PRGwindow()->message, "Taking stock");
}

}  // namespace
