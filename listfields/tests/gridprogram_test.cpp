// A whole program with a string grid over a window's list variable: a person clicks into a cell,
// types and presses Tab (through the display's lowest input level on the headless display). The
// list takes the text only once the grid's method accepted it; a row the method keeps refuses it,
// and the editor stays on that cell with what was typed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/libsource.h"
#include "app/startup.h"
#include "core/locale.h"
#include "core/services.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/names.h"
#include "fields/tests/fixture.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "listfields/celleditors.h"
#include "listfields/stringgrid.h"
#include "os/input.h"
#include "platform/services.h"
#include "platform/xwnd.h"

namespace {

namespace fs = std::filesystem;

class GridProgram : public ::testing::Test {
protected:
    void start()
    {
        APPregisterLayers();
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        savedPlatform = PLATserviceTable();
        PLATservices p = savedPlatform;
        p.boxes.messageBox = [this](const strxxx& text, const strxxx&, int, int) {
            str255 copy;
            copy = text;
            log.emplace_back(copy.cstring(STRtagInternal), size_t(copy.length()));
            return true;
        };
        PLATsetServices(p);
        fldtest::startDisplay();
        const char* t = std::getenv("ZV_TEST_TMP");
        root = fs::path(t ? t : "/tmp") / ("gridprogram-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        std::vector<LSclass> classes;
        LSerror error;
        ASSERT_TRUE(LSreadFolder(ZV_LISTFIELDS_PROGRAMS "/typing", classes, error)) << error.text();
        ASSERT_EQ(LSbuildLibrary(classes, (root / "grid.lbs").string(), error), 0) << error.text();
        LIBopenOptions options;
        ASSERT_EQ(APPopenLibrary(library, str255((root / "grid.lbs").c_str(), STRtagOs), FILEfolder(), options), 0);
        started = true;
    }
    void TearDown() override
    {
        if (!started)
            return;
        XWNDcloseAll();
        XWNDfreePending();
        INSTcloseAll();
        APPcloseAllLibraries(true, true);
        fldtest::stopDisplay();
        PLATsetServices(savedPlatform);
        DMstop();
        CTXdeleteMain();
        fs::remove_all(root);
    }
    static fldstrgrid* gridOf(const char* name)
    {
        for (xwnd* o = XWNDtopWindow(); o; o = o->next) {
            fldbasic* w = FLDisField(o->rootField) ? o->rootField : nullptr;
            for (fldbasic* f = w ? w->firstChild : nullptr; f; f = f->nextSibling)
                if (FLDgetName(w, f) == name)
                    return GRIDasStringGrid(f);
        }
        return nullptr;
    }
    std::string joined() const
    {
        std::string all;
        for (const std::string& l : log)
            all += l + "\n";
        return all;
    }
    bool logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }
    template <class Done>
    static bool within(Done done, int ms)
    {
        const uint64_t end = os::clockMs() + uint64_t(ms);
        for (;;) {
            os::Msg m;
            while (os::msgPeek(m)) {
                os::msgTranslate(m);
                os::msgDispatch(m);
            }
            EVTmainQueue()->process();
            int error = 0;
            str255 text;
            CTXmain()->dispatchEvents(nullptr, nullptr, error, text);
            FLDdoDeferredWork(true, false, true);
            if (done())
                return true;
            if (os::clockMs() >= end)
                return false;
            os::msgWait(5);
        }
    }
    static void pumpAWhile() { within([] { return false; }, 50); }
    // A click on a point of the grid's cell window.
    static void clickAt(fldstrgrid* g, qpoint p)
    {
        WNDmapWindowPoint(g->fieldWindow, 0, &p);
        os::inputClick(os::Point{p.x, p.y});
        pumpAWhile();
    }
    static void type(const std::string& text)
    {
        for (char c : text)
            os::inputChar(uint8_t(c));
        pumpAWhile();
    }
    static std::string cell(fldstrgrid* g, int32_t row, int column)
    {
        fldval v;
        g->getCellText(row, column, v);
        str255 t;
        v.getChar(t);
        return std::string(t.cstring(STRtagOs), size_t(t.length()));
    }
    PLATservices savedPlatform;
    std::vector<std::string> log;
    fs::path root;
    tqappfile* library = nullptr;
    bool started = false;
};

TEST_F(GridProgram, TypedCellsReachTheListOnlyWhenTheMethodAcceptsThem)
{
    start();
    libfile::start(library, true, 0, nullptr, 0);
    pumpAWhile();
    fldstrgrid* g = gridOf("gNames");
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->rowCount, 3);
    EXPECT_EQ(g->columnCount, 2);
    EXPECT_EQ(g->fixedColumns, 0);
    ASSERT_NE(g->editor, nullptr);

    // The first cell of Ada's row: the first row below the header.
    clickAt(g, qpoint{5, 3});
    ASSERT_EQ(g->currentRow, 2);
    ASSERT_EQ(g->currentColumn, 1);
    EXPECT_EQ(g->editor->str(), "Ada");
    type("Grace");
    EXPECT_EQ(g->editor->str(), "Grace");
    EXPECT_EQ(cell(g, 2, 1), "Ada");
    os::inputKeyPress(os::vk::tab);
    ASSERT_TRUE(within([&] { return logged("At 2,2: Grace Lovelace / Alan Turing"); }, 3000))
        << (log.empty() ? "" : log.back());
    EXPECT_EQ(g->editor->str(), "Lovelace");

    // Down to Alan's row, which the method keeps: Up does not leave it, nothing is stored and the
    // editor keeps the typed text.
    os::inputKeyPress(os::vk::down);
    ASSERT_TRUE(within([&] { return logged("At 3,2: Grace Lovelace / Alan Turing"); }, 3000)) << joined();
    type("Hopper");
    log.clear();
    os::inputKeyPress(os::vk::up);
    ASSERT_TRUE(within([&] { return logged("Row 3 is kept"); }, 3000)) << joined();
    pumpAWhile();
    EXPECT_EQ(log.size(), 2u) << joined();  // one event, refused: the cell is not left
    EXPECT_EQ(g->currentRow, 3);
    EXPECT_EQ(g->currentColumn, 2);
    EXPECT_EQ(g->editor->str(), "Hopper");
    EXPECT_EQ(cell(g, 3, 2), "Turing");
}

}  // namespace
