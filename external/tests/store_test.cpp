// The library store's own parts: finding libraries, icon strips, item texts, removal by id and
// the catalog numbers of constants and event parameters.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "core/eventlog.h"
#include "external/compdescribe.h"
#include "external/compstore.h"
#include "external/tests/compfixture.h"
#include "os/bitmap.h"
#include "platform/shell.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// These tests drive the component library store through fake libraries, so no real component file
// is needed for the cases here. A test builds its libraries, appends them to the store, calls one
// store function and checks the answer, the rows kept in the library or the messages counted by
// the test script. Libraries and items are reached through the shared store, so the order of
// appending decides row numbers, catalog numbers and which library comes first. Both add and
// withMembers append the library they return, and a test must not append it again.
class Store : public ComponentTest {
protected:
    extcomplib* add(const char* file, const char* name, uint16_t flags = 0)
    {
        extcomplib* lib = EXTTfakeLibrary(file);
        lib->name.set(name, STRtagOs);
        // The flags are added to those the fake library already has, because the shut-down test
        // relies on it starting out as loaded.
        lib->flags |= flags;
        EXTCOMPappendLibrary(lib);
        return lib;
    }
};

TEST_F(Store, ALooseFindIgnoresCaseAndAnExactOneDoesNot)
{
    add("one.so", "Charts");
    extcomplib* objects = add("two.so", "Objects", ECOflagObjects);
    EXTCOMPgetComponent(*objects, 2000, false, false)->name.set("Timer", STRtagOs);
    // A row holds the arguments of one find and the library name expected back. A search by
    // component still answers the library: "timer" found loosely gives "Objects", while the
    // library name "Objects" finds nothing that way. The fourth row misses in spite of its
    // matching name, because "Charts" lacks the objects flag.
    struct {
        const char* name;
        bool byLibrary, objectsOnly, loose;
        const char* found;
    } cases[] = {
        {"Charts", true, false, false, "Charts"},  {"CHARTS", true, false, false, nullptr},
        {"CHARTS", true, false, true, "Charts"},   {"Charts", true, true, true, nullptr},
        {"timer", false, false, true, "Objects"},  {"timer", false, false, false, nullptr},
        {"Timer", false, true, false, "Objects"},  {"Objects", false, false, false, nullptr},
    };
    for (const auto& c : cases) {
        extcomplib* lib = EXTCOMPfindLibrary(str80(c.name, STRtagOs), c.byLibrary, c.objectsOnly, c.loose);
        // A null result is turned into an empty text below, so an unexpected miss fails the
        // comparison instead of reading through a null pointer.
        if (!c.found)
            EXPECT_EQ(lib, nullptr) << c.name;
        else
            EXPECT_EQ(lib ? EXTTtextOf(lib->name) : "", c.found) << c.name;
    }
}

TEST_F(Store, SixtyFourIconsFillAStripAndTheNextOpensANewOne)
{
    os::Handle icon = os::createBitmap(16, 16, 32);
    std::vector<EXTiconCell> cells;
    for (int i = 0; i < 65; ++i)
        cells.push_back(EXTCOMPaddIcon(icon));
    EXPECT_EQ(EXTCOMPiconStripCount(), 2);
    EXPECT_EQ(cells[0].cell, 0);
    EXPECT_EQ(cells[31].cell, 31);
    // A cell number holds the row in its upper 16 bits and the column in its lower 16. Icon 32 is
    // the first of the second row, 1 << 16 or 65536, and icon 63 is its last, 65536 + 31.
    EXPECT_EQ(cells[32].cell, 1 << 16);
    EXPECT_EQ(cells[63].cell, 1 << 16 | 31);
    EXPECT_EQ(cells[64].cell, 0);
    EXPECT_NE(cells[64].strip, cells[0].strip);
    os::BitmapInfo info;
    ASSERT_TRUE(os::bitmapInfo(cells[64].strip, info));
    // 32 columns of 16 pixels make 512, and two rows of 16 make 32.
    EXPECT_EQ(info.width, 512);
    EXPECT_EQ(info.height, 32);
    // A freed cell is handed out again; the last cell of a strip takes the strip with it.
    EXTCOMPreleaseIcon(cells[5].strip, cells[5].cell, false);
    // Cell 5 comes back although the second strip has 63 cells free, so a gap in an earlier strip
    // is filled first.
    EXPECT_EQ(EXTCOMPaddIcon(icon).cell, 5);
    EXTCOMPreleaseIcon(cells[64].strip, cells[64].cell, false);
    EXPECT_EQ(EXTCOMPiconStripCount(), 1);
    os::deleteObject(icon);
}

TEST_F(Store, AnIconIsCopiedIntoItsCell)
{
    // The icon is larger than a 16 by 16 cell, so the checks below can tell whether the copy stays
    // inside its cell.
    os::Handle icon = os::createBitmap(20, 20, 32);
    std::vector<uint8_t> red(20 * 20 * 4);
    for (size_t i = 0; i < red.size(); i += 4)
        red[i + 2] = 255, red[i + 3] = 255;
    os::ImageLayout layout{20, 20, 32, true};
    ASSERT_TRUE(os::writeImage(icon, layout, red.data()));
    // An empty handle still takes cell 0. That puts the icon in cell 1, which has a neighbour on
    // either side to check for spilled pixels.
    EXTCOMPaddIcon(0);
    EXTiconCell cell = EXTCOMPaddIcon(icon);
    ASSERT_EQ(cell.cell, 1);
    os::ImageLayout strip{512, 32, 32, true};
    std::vector<uint8_t> pixels(strip.imageSize());
    ASSERT_TRUE(os::readImage(cell.strip, strip, pixels.data()));
    // A pixel takes four bytes and its red is the third. With 2048 bytes to a row, the red of (16,
    // 0) is at byte 64 + 2 = 66.
    auto redAt = [&](int x, int y) { return pixels[size_t(y) * strip.stride() + size_t(x) * 4 + 2]; };
    EXPECT_EQ(redAt(16, 0), 255);
    EXPECT_EQ(redAt(31, 15), 255);
    EXPECT_EQ(redAt(32, 0), 0);   // only the top-left 16 by 16 pixels
    EXPECT_EQ(redAt(16, 16), 0);
    EXPECT_EQ(redAt(15, 0), 0);
    os::deleteObject(icon);
}

TEST_F(Store, ObjectTextsOfTheJavaObjectsLibraryAreQualifiedByTheirClassPath)
{
    // The two libraries differ just in their file and name, so a different answer comes from the
    // library's identity and not from the item.
    for (const char* file : {"javaobjs.so", "other.so"}) {
        extcomplib* lib = add(file, file);
        fldvalbuf id;
        id.setLong(1);
        str80 text("Frame:A window", STRtagOs);
        int32_t plain = EXTCOMPappendItem(*lib, id, 0, nullptr, &text);
        std::string path = "java.awt";
        int32_t qualified = EXTCOMPappendItem(*lib, id, 0, &path, &text);
        str255 out;
        EXTCOMPgetItemText(*lib, plain, out, false, true);
        EXPECT_EQ(EXTTtextOf(out), "Frame:A window");
        // With the fourth argument true the text stops before the colon, where the call above with
        // false gave all of "Frame:A window". The class path is put in front for javaobjs.so
        // alone.
        EXTCOMPgetItemText(*lib, qualified, out, true, true);
        out.convertCharset(STRtagOs);
        EXPECT_EQ(EXTTtextOf(out), std::string(file) == "javaobjs.so" ? "java.awt\\Frame" : "Frame") << file;
    }
}

TEST_F(Store, ARowThatDoesNotExistIsFatal)
{
    extcomplib* lib = add("one.so", "One");
    // The library has no items, so row 0 and row 1 are both out of range.
    EXPECT_THROW(EXTCOMPgetItemLong(*lib, 0), compFatal);
    EXPECT_THROW(EXTCOMPgetItemNumber(*lib, 1), compFatal);
}

TEST_F(Store, ALibraryInUseIsRemovedByIdOnlyWithForce)
{
    extcomplib* lib = add("one.so", "One");
    lib->libraryId = 9;
    lib->useCount = 2;
    EXPECT_FALSE(EXTCOMPremoveById(9, false));
    // The refusal must leave the library in the store, and the forced removal that follows sends
    // its one disconnect in spite of a use count of 2.
    EXPECT_EQ(EXTCOMPstore().first, lib);
    EXPECT_TRUE(EXTCOMPremoveById(9, true));
    EXPECT_EQ(EXTCOMPstore().first, nullptr);
    EXPECT_EQ(EXTTscript().count(eECOmessDisconnect), 1);
}

// At shut-down the store goes and takes its libraries with it: each loaded one hears disconnect
// once and is unloaded, in use or staying loaded by its own flag; one never loaded hears nothing.
TEST_F(Store, ShuttingDownReleasesEveryLoadedLibrary)
{
    extcomplib* inUse = add("one.so", "One");
    inUse->useCount = 3;
    extcomplib* staying = add("two.so", "Two", ECOflagStayLoaded);
    EXTCOMPfreeLibrary(*staying, false);
    ASSERT_TRUE(staying->flags & ECOflagLoaded) << "an ordinary release leaves it loaded";
    extcomplib* never = add("three.so", "Three");
    never->flags &= uint16_t(~ECOflagLoaded);
    // The count has to be zero here, so that the two disconnects seen later can come from the
    // shut-down alone.
    ASSERT_EQ(EXTTscript().count(eECOmessDisconnect), 0);
    EXTCOMPdestroyStore();
    EXPECT_EQ(EXTTscript().count(eECOmessDisconnect), 2);
    EXPECT_EQ(EXTCOMPstore().first, nullptr);
}

// ---- catalog numbers ----------------------------------------------------------------------------------

// A library with two constants and one component with an event of two parameters.
extcomplib* withMembers(const char* file, const char* name, const char* secondParam)
{
    extcomplib* lib = EXTTfakeLibrary(file);
    lib->name.set(name, STRtagOs);
    lib->prefix.set("k", STRtagOs);
    fldvalbuf id;
    id.setLong(1);
    str80 group("Colours~red:1:Red:The colour red", STRtagOs), blue("blue:2:Blue:The colour blue", STRtagOs);
    lib->constFirst = EXTCOMPappendItem(*lib, id, 0, nullptr, &group);
    lib->constLast = EXTCOMPappendItem(*lib, id, 0, nullptr, &blue);
    extcompentry* e = EXTCOMPgetComponent(*lib, 2000, false, false);
    // The event's parameter block starts with a two-byte count. A parameter follows as a four-byte
    // value, two zero bytes, a length byte and its text; "pQuantity:How many" has the length byte
    // 18.
    std::string block(2, '\0');
    for (const char* p : {"pQuantity:How many", secondParam}) {
        uint32_t value = 25;
        block.append(reinterpret_cast<const char*>(&value), 4);
        block.append(2, '\0');
        block.push_back(char(std::strlen(p)));
        block += p;
    }
    block[1] = 2;
    str80 event("evChanged:After a change", STRtagOs);
    int32_t row = EXTCOMPappendItem(*lib, id, 0, &block, &event);
    // The component has a single event, so the first and the last row of its range are the same.
    EXTCOMPsetMemberRange(*e, EXTmemberEvents, row, row);
    EXTCOMPappendLibrary(lib);
    return lib;
}

TEST_F(Store, ConstantsAreNumberedFrom1768AgainOnEveryFullRegistration)
{
    extcomplib* a = withMembers("a.so", "A", "pReason:Why");
    extcomplib* b = withMembers("b.so", "B", "pOther:Else");
    for (int pass = 0; pass < 2; ++pass) {
        // A null library means all of them, and such a pass starts the count afresh. With two
        // constants to a library, A gets 1768 and 1769 and B gets 1770 and 1771, in both passes.
        EXTCOMPregisterConstants(EXTCOMPstore(), nullptr);
        EXPECT_EQ(EXTCOMPgetItemNumber(*a, a->constFirst), 1768);
        EXPECT_EQ(EXTCOMPgetItemNumber(*a, a->constLast), 1769);
        EXPECT_EQ(EXTCOMPgetItemNumber(*b, b->constFirst), 1770);
    }
    // One library more continues the count.
    extcomplib* c = withMembers("c.so", "C", "pReason:Why");
    EXTCOMPregisterConstants(EXTCOMPstore(), c);
    EXPECT_EQ(EXTCOMPgetItemNumber(*c, c->constFirst), 1772);
}

TEST_F(Store, EventParametersAreNumberedFrom100AndEqualNamesShareANumber)
{
    // Names no other test registers: the catalog definitions last as long as the program.
    extcomplib* a = withMembers("a.so", "A", "pCause:Why");
    extcomplib* b = withMembers("b.so", "B", "pExtra:Else");
    EXTCOMPregisterEventParams(EXTCOMPstore(), nullptr);
    int32_t number[4] = {};
    // The event is the third item appended, after the two constants, hence row 3; parameters are
    // counted from 1.
    EXTCOMPreadDescriptorEntry(*a, 3, 1, nullptr, &number[0]);
    EXTCOMPreadDescriptorEntry(*a, 3, 2, nullptr, &number[1]);
    EXTCOMPreadDescriptorEntry(*b, 3, 1, nullptr, &number[2]);
    EXTCOMPreadDescriptorEntry(*b, 3, 2, nullptr, &number[3]);
    EXPECT_EQ(number[0], 100);
    EXPECT_EQ(number[1], 101);
    // Both libraries call their first parameter pQuantity and share 100. pCause takes 101, so
    // pExtra gets 102.
    EXPECT_EQ(number[2], 100);
    EXPECT_EQ(number[3], 102);
}

}  // namespace

namespace {

TEST_F(Store, InUnattendedServerModeReportsGoToTheEventLog)
{
    ::setenv("XDG_STATE_HOME", (dir + "/state").c_str(), 1);
    // The state folder has to be redirected before the log is opened, so that the log is written
    // below the test's own folder.
    ASSERT_TRUE(EVLOGopen());
    APPswitchState().serverMode = true;
    str80 text("The component library x.so is broken", STRtagOs);
    EXTCOMPreport(text);
    APPswitchState().serverMode = false;
    std::string path = EVLOGpath();
    EVLOGclose();
    ::unsetenv("XDG_STATE_HOME");
    // A report goes to one place: while the server mode was on, nothing reached the trace log.
    EXPECT_TRUE(trace().empty());
    std::ifstream in(path);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("The component library x.so is broken"), std::string::npos);
    // Otherwise they are lines of the trace log.
    EXTCOMPreport(text);
    ASSERT_EQ(trace().size(), 1u);
    EXPECT_EQ(trace()[0].substr(0, 20), "The component librar");
}

}  // namespace
