// The icon editor on icon data files and a library's icon table: pages made, renamed, flagged
// and deleted, icons given ids, default sizes, flags and hot spots, painted images saved and read
// back byte for byte, a failed save that leaves the file as it was, the questions it asks, and
// its window on the headless display.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/clipboard.h"
#include "core/config.h"
#include "core/file.h"
#include "datafile/io.h"
#include "fields/fldnums.h"
#include "fields/tests/fixture.h"
#include "ide/icons/iconeditor.h"
#include "ide/icons/iconservices.h"
#include "ide/icons/iconstable.h"
#include "ide/idenums.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "ide/tests/displayteardown.h"
#include "os/bitmap.h"
#include "os/display.h"
#include "os/window.h"
#include "platform/wnd.h"
#include "fields/fieldevent.h"
#include "fields/palette.h"
#include "listfields/listbase.h"
#include "platform/colpalette.h"
#include "platform/gdicolours.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/messageboxes.h"

namespace {

constexpr os::Pixel white = os::kWhitePixel;
constexpr os::Pixel black = 0xFF000000;

// Adds a configuration, an answerer for message boxes and editor helpers to DataMaintTest, from
// which dir and library come. Most tests drive the one current editor through its commands and
// canvas, then read the file back through a separate iconfile to see what was really stored.
class IconEditor : public DataMaintTest {
protected:
    void SetUp() override
    {
        // Runs first because dir is used on the next statement.
        DataMaintTest::SetUp();
        // The configuration file (recent entries, settings) lives in the test's own folder.
        FILEsetProgramFolder(dir.string());
        ASSERT_EQ(CFGload(), 0);
        // Message boxes never wait for a user: the text goes into asked and the answer member is
        // returned. A test sets answer to 6 for Yes or 7 for No before the step that asks.
        MSGsetAnswerer([this](const MSGbox& box) {
            asked.push_back(box.message);
            return answer;
        });
    }
    void TearDown() override
    {
        // The hook goes first so that closing the editor can write again. The editor closes while
        // the answerer and the configuration are still in place, because closing may ask about
        // unsaved changes.
        DMsetIoHook({});
        ICEcloseEditor();
        if (library)
            ICTforget(*library);
        // The answerer captured this, so it must not outlive the fixture.
        MSGsetAnswerer(nullptr);
        CFGclose();
        FILEsetProgramFolder("");
        DataMaintTest::TearDown();
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // A new editor on a new file with its first page.
    iconeditor& editorOnNewFile(const std::string& name = "icons.df1")
    {
        // EXPECT is used because gtest's ASSERT macros only work in functions that return void.
        // The returned reference is the current editor and must not be used once ICEcloseEditor
        // has run.
        EXPECT_EQ(ICEopenEditor(), 0);
        iconeditor& e = *ICEcurrent();
        EXPECT_TRUE(e.newFile(path(name)));
        return e;
    }
    // A click on pixel (x, y) of a 16x16 image.
    static void paint(iconeditor& e, int32_t x, int32_t y)
    {
        // Sets tool and colour each time, so the result does not depend on what the test chose
        // before. The stroke goes to the selected position and stays unsaved.
        e.canvas.tool = ICEtoolPencil;
        e.colourPicker.colour = 0x000000;
        e.canvas.mouseDown(x * 15 + 7, y * 15 + 7, false);
        e.canvas.mouseUp(x * 15 + 7, y * 15 + 7);
    }
    // The stored normal picture of a page, read through an iconfile of its own.
    std::string storedPicture(const std::string& name, int32_t page, uint32_t* flags = nullptr)
    {
        // A second iconfile on the same path shows what is on disk and not what the editor holds
        // in memory, even while the editor still has the file open.
        iconfile f;
        EXPECT_EQ(f.open(str255(path(name).c_str(), STRtagOs)), 0);
        EXPECT_EQ(f.loadPage(page), ICFfound);
        if (flags)
            *flags = f.currentFlags();
        // The bytes are copied with their length, so zero bytes count in comparisons and the
        // string outlives the handle.
        handle h;
        f.getPagePicture(h, false);
        return std::string(reinterpret_cast<const char*>(h.data()), size_t(h.size()));
    }
    // An empty string when nothing was asked, so a missing question shows up as a failed
    // comparison and not as a crash.
    std::string lastAsked() const { return asked.empty() ? std::string() : asked.back(); }
    std::vector<std::string> asked;
    int answer = 6;  // Yes
};

TEST_F(IconEditor, ANewFileHasOnePageAndAPaintedPixelIsStoredByteForByte)
{
    iconeditor& e = editorOnNewFile();
    ASSERT_EQ(e.pageList.size(), 1u);
    EXPECT_EQ(textOf(e.pageList[0].name), loadedText(ICEtxtNewPageName));
    EXPECT_EQ(e.pageList[0].flags, uint32_t(ICFpageRow16));
    EXPECT_EQ(e.title, loadedText(ICEtxtTitle) + "- " + path("icons.df1"));
    e.selectPosition(3);
    paint(e, 4, 5);
    EXPECT_TRUE(e.modified());
    ASSERT_TRUE(e.command(ICEcmdSavePage));
    EXPECT_FALSE(e.modified());
    // Kept in a local because e is gone after the editor closes.
    const int32_t page = e.pageId;
    ASSERT_TRUE(ICEcloseEditor());

    // What the file must hold: the 16x16 row (320x32), white, with the pixel in position 3.
    os::Surface expected(320, 32, 32, white);
    // Position 3 starts at x 32, so pixel (4, 5) of the icon is (36, 5) of the row.
    expected.set(32 + 4, 5, black);
    handle bytes;
    // The expected picture is built here and passed through ICFencodePagePicture, so one
    // comparison covers the page's size, its colours and every pixel outside the painted one.
    ASSERT_TRUE(ICFencodePagePicture(expected, ICFpageRow16, false, bytes));
    uint32_t flags = 0;
    EXPECT_EQ(storedPicture("icons.df1", page, &flags), std::string(reinterpret_cast<const char*>(bytes.data()),
                                                                    size_t(bytes.size())));
    EXPECT_EQ(flags, uint32_t(ICFpageRow16));

    // A new file over an existing one is refused and leaves it as it was.
    ASSERT_EQ(ICEopenEditor(), 0);
    // newFile must fail before it touches the file; the bytes are compared again below to show
    // that nothing was truncated.
    EXPECT_FALSE(ICEcurrent()->newFile(path("icons.df1")));
    EXPECT_EQ(lastAsked(), loadedText(ICEtxtCreateFailed));
    EXPECT_EQ(storedPicture("icons.df1", page), std::string(reinterpret_cast<const char*>(bytes.data()),
                                                            size_t(bytes.size())));
}

TEST_F(IconEditor, NewPagesOfEachKindAndTheirEditsRoundTrip)
{
    iconeditor& e = editorOnNewFile();
    // For picture pages the typed width 200 is taken as it is, text that is no plain number (12x)
    // gives 128, and a number that is too large is cut to 1024. The height is left as the dialog
    // offers it, which gives 128.
    struct {
        int command, window;
        const char* name;
        const char* width;
        uint32_t flags;
        int32_t pictureWidth, pictureHeight;
    } cases[] = {
        {ICEcmdNewPage, ICEpageDialog, "Buttons", "", 0x102, 960, 80},
        {ICEcmdNewPicturePage, ICEpictureDialog, "Splash", "200", 0x140, 200, 128},
        {ICEcmdNewPicturePage, ICEpictureDialog, "Odd", "12x", 0x140, 128, 128},
        {ICEcmdNewPicturePage, ICEpictureDialog, "Huge", "99999999", 0x140, 1024, 128},
        {ICEcmdNewCellPage, ICEpageDialog, "Cursors", "", 0x180, 96, 128},
    };
    for (const auto& c : cases) {
        // The command only opens the dialog. The page is made by dialogOk(), which reads the
        // fields filled in between.
        ASSERT_TRUE(e.command(c.command));
        ASSERT_TRUE(e.dialog) << c.name;
        EXPECT_EQ(e.dialog->window, c.window);
        EXPECT_EQ(e.dialog->name, loadedText(ICEtxtNewPageName)) << "prefilled";
        e.dialog->name = c.name;
        e.dialog->width = c.width;
        ASSERT_TRUE(e.dialogOk()) << c.name;
        EXPECT_EQ(e.pageFlags, c.flags) << c.name;
        ASSERT_TRUE(e.pageView.picture);
        EXPECT_EQ(e.pageView.picture->width(), c.pictureWidth) << c.name;
        EXPECT_EQ(e.pageView.picture->height(), c.pictureHeight) << c.name;
        // pageLine counts from 1 and the list from 0. A page just made is also the current one, so
        // this finds its own line.
        EXPECT_EQ(textOf(e.pageList[size_t(e.pageLine - 1)].name), c.name);
    }
    // The five pages made here and the first page of the new file.
    ASSERT_EQ(e.pageList.size(), 6u);

    // The icon page: its 32x32 row on, 16x16 off, green transparency and fixed colours off.
    e.selectPageLine(2);
    // The 32x32 row goes on before the 16x16 row goes off, so the page keeps a row throughout and
    // the edited size can move over to it.
    for (int command : {ICEcmdToggleRow32, ICEcmdToggleRow16, ICEcmdToggleGreen, ICEcmdFixedColoursOff})
        e.command(command);
    EXPECT_EQ(e.pageView.sizeClass, ICEsize32) << "the edited row follows the rows left";
    // Now the last row is off as well, so the stroke that follows has nowhere to go and must be
    // ignored.
    e.command(ICEcmdToggleRow32);
    paint(e, 1, 1);
    EXPECT_NE(e.canvas.image->get(1, 1), black) << "no row is left to paint in";
    e.command(ICEcmdToggleRow32);
    e.command(ICEcmdRenamePage);
    ASSERT_TRUE(e.dialog);
    EXPECT_EQ(e.dialog->name, "Buttons");
    e.dialog->name = "Tools";
    ASSERT_TRUE(e.dialogOk());
    // The page id is the way back to this page after closing, since the editor's list and line go
    // away with it.
    const int32_t tools = e.pageId;
    ASSERT_TRUE(ICEcloseEditor());
    iconfile f;
    ASSERT_EQ(f.open(str255(path("icons.df1").c_str(), STRtagOs)), 0);
    ASSERT_EQ(f.loadPage(tools), ICFfound);
    // ICFpage24Bit was not among the commands sent above: it came with the new page, and the
    // toggles must leave it alone.
    EXPECT_EQ(f.currentFlags(), uint32_t(ICFpageRow32 | ICFpageGreen | ICFpageSystemColours | ICFpage24Bit));
    EXPECT_EQ(textOf(f.currentName()), "Tools");
}

TEST_F(IconEditor, DeletingAPageAsksFirstAndLoadsTheFirstThatIsLeft)
{
    iconeditor& e = editorOnNewFile();
    const int32_t first = e.pageId;
    // newPage also loads the page it makes, so the id read next is that of the second page and the
    // delete commands act on it.
    ASSERT_TRUE(e.newPage("Second", 1, 0, 0));
    const int32_t second = e.pageId;
    answer = 7;  // No
    // With No as the answer, both pages must stay.
    e.command(ICEcmdDeletePage);
    EXPECT_EQ(lastAsked(), loadedText(ICEtxtDeletePage));
    EXPECT_EQ(e.pageList.size(), 2u);
    answer = 6;
    e.command(ICEcmdDeletePage);
    ASSERT_EQ(e.pageList.size(), 1u);
    // The editor moves to a page that still exists, and the deleted one can no longer be loaded
    // from the file.
    EXPECT_EQ(e.pageId, first);
    EXPECT_EQ(e.file->loadPage(second), ICFnotFound);
    // Deleting the last page is allowed. It leaves an empty list and page id 0, which stands for
    // no page.
    e.command(ICEcmdDeletePage);
    EXPECT_TRUE(e.pageList.empty());
    EXPECT_EQ(e.pageId, 0);
}

TEST_F(IconEditor, IconIdsAreSetFoundAndRefusedWhenTheyExist)
{
    iconeditor& e = editorOnNewFile();
    e.selectPosition(2);
    e.command(ICEcmdSetIconId);
    ASSERT_TRUE(e.dialog);
    // Only 5001 may reach the record; with the upper bits kept, the lookup by 5001 below would
    // fail.
    e.dialog->id = 0x20000000 | 5001;  // the size bits are not part of the id
    ASSERT_TRUE(e.dialogOk());
    EXPECT_EQ(e.currentIconId(), 5001u);
    EXPECT_EQ(e.field(ICEfIconId).text, loadedText(ICEtxtIconId) + "5001");
    ICFiconRecord r;
    ASSERT_EQ(e.file->findIcon(5001, r), ICFfound);
    EXPECT_EQ(r.position, 2);
    // Default sizes are numbers, 1 for 16x16 and 2 for 32x32. This page has only its 16x16 row, so
    // a new icon starts with 1.
    EXPECT_EQ(r.defSize, 1);

    // Another position may not take an id that exists.
    e.selectPosition(3);
    e.command(ICEcmdSetIconId);
    e.dialog->id = 5001;
    // A refused dialog must store nothing: position 3 still has id 0, which means no icon.
    EXPECT_FALSE(e.dialogOk());
    EXPECT_EQ(lastAsked(), loadedText(ICEtxtIdExists));
    EXPECT_EQ(e.currentIconId(), 0u);

    // The default size, the flag bit, and a new id for the icon.
    e.selectPosition(2);
    // The row is switched on before the default size that refers to it is chosen.
    e.command(ICEcmdToggleRow32);
    e.command(ICEcmdDefaultSize32);
    e.command(ICEcmdToggleIconFlag);
    e.command(ICEcmdSetIconId);
    // Giving an icon another id must carry its record along: the old id disappears, while default
    // size 2, flag 1 and position 2 are found under the new one.
    e.dialog->id = 5002;
    ASSERT_TRUE(e.dialogOk());
    EXPECT_EQ(e.file->findIcon(5001, r), ICFnotFound);
    ASSERT_EQ(e.file->findIcon(5002, r), ICFfound);
    EXPECT_EQ(r.defSize, 2);
    EXPECT_EQ(r.flags, 1u);
    EXPECT_EQ(r.position, 2);

    // Finding: an id on another page loads it; a missing id says so.
    ASSERT_TRUE(e.newPage("Other", 1, 0, 0));
    e.command(ICEcmdFindIcon);
    e.dialog->id = 5002;
    ASSERT_TRUE(e.dialogOk());
    // r still holds the record of 5002 read above, so r.page is the page the search has to return
    // to.
    EXPECT_EQ(e.pageId, r.page);
    EXPECT_EQ(e.pageView.position, 2);
    e.command(ICEcmdFindIcon);
    e.dialog->id = 777;
    EXPECT_FALSE(e.dialogOk());
    EXPECT_EQ(lastAsked(), loadedText(ICEtxtIdNotFound));
}

TEST_F(IconEditor, CellPagesWantIdsOfAHundredAndTakeHotSpots)
{
    iconeditor& e = editorOnNewFile();
    // The second argument chooses the kind of page: 5 makes a cell page, 4 a picture page and 1 an
    // icon page.
    ASSERT_TRUE(e.newPage("Cursors", 5, 0, 0));
    EXPECT_EQ(e.pageView.sizeClass, ICEsizeCells);
    EXPECT_TRUE(e.hotspotButton);
    EXPECT_TRUE(e.field(ICEfCursorTest).shown);
    // A row has four cells, so cell 6 is (6 - 1) / 4 = 1 full row down and index 1 within it.
    e.selectCell(6);  // row 2, the second cell: the icon at position 2
    e.command(ICEcmdSetIconId);
    e.dialog->id = 99;
    // Id 99 is refused and the dialog stays usable, so the next try only changes its id field.
    EXPECT_FALSE(e.dialogOk());
    EXPECT_EQ(lastAsked(), loadedText(ICEtxtCellIdTooLow));
    e.dialog->id = 300;
    ASSERT_TRUE(e.dialogOk());
    // Tools are chosen by commands numbered from ICEcmdToolFirst, so the tool's own number is
    // added to it.
    e.command(int(ICEcmdToolFirst) + int(ICEtoolHotspot));
    e.canvas.mouseDown(3 * 15 + 7, 9 * 15 + 7, false);
    e.canvas.mouseUp(3 * 15 + 7, 9 * 15 + 7);
    ICFiconRecord r;
    ASSERT_EQ(e.file->findIcon(300, r), ICFfound);
    const auto points = ICFreadHotspots(reinterpret_cast<const uint8_t*>(r.hotspots.data()), int32_t(r.hotspots.size()));
    ASSERT_TRUE(points);
    // The hot spots form an array with one entry per cell of the row. Index 1 is the second cell,
    // and the entry of the first cell must stay at 0.
    EXPECT_EQ((*points)[1].x, 3);
    EXPECT_EQ((*points)[1].y, 9);
    EXPECT_EQ((*points)[0].x, 0);
}

TEST_F(IconEditor, TheCursorOfACellHasItsSizeTransparencyAndHotSpot)
{
    iconeditor& e = editorOnNewFile();
    EXPECT_EQ(ICEcursorOfCell(e), os::Handle(0)) << "no cell page";
    ASSERT_TRUE(e.newPage("Cursors", 5, 0, 0));
    ICFhotspots points{};
    // Entry 0 belongs to cell 1 and entry 2 to cell 3, the two cells visited below. Their
    // different points show that the cursor takes the hot spot of its own cell.
    points[0] = ICFpoint{3, 4};
    points[2] = ICFpoint{20, 21};
    ASSERT_EQ(e.file->addIcon(1, 150, e.pageId, 1, &points, -1, -1), 0);
    // The icon was added through the file and not through a command, so the editor's entries must
    // be read again or it would not know the icon.
    e.file->readPageIcons(e.entries, e.pageId);
    for (int cell : {1, 3}) {
        e.selectCell(cell);
        // selectCell counts cells from 1, ICFcellPageRect from 0.
        const qrect c = ICFcellPageRect(cell - 1);
        // Painted straight into the page picture at (1, 2) of the cell, without a canvas stroke,
        // so the expected mask pixel is the same for both cell sizes.
        e.pageView.picture->set(c.left + 1, c.top + 2, black);
        os::Handle cursor = ICEcursorOfCell(e);
        ASSERT_NE(cursor, os::Handle(0));
        os::IconInfo info;
        ASSERT_TRUE(os::iconInfo(cursor, info));
        EXPECT_TRUE(info.cursor);
        EXPECT_EQ(info.color->width(), cell == 1 ? 16 : 32);
        // A black mask pixel shows the colour image, a white one lets the background through.
        EXPECT_EQ(info.mask->get(1, 2), os::kBlackPixel) << "painted: shown";
        EXPECT_EQ(info.mask->get(0, 0), os::kWhitePixel) << "white: transparent";
        EXPECT_EQ(info.hotSpot.x, cell == 1 ? 3 : 20);
        EXPECT_EQ(info.hotSpot.y, cell == 1 ? 4 : 21);
        // The test owns each cursor it is given and has to delete it.
        os::deleteObject(cursor);
    }
    // On a page with green transparency, green is the clear colour and white is shown.
    e.command(ICEcmdToggleGreen);
    // One clear and one shown pixel side by side: green at (0, 0) and white at (1, 0) must swap
    // the roles they had before the option was on.
    e.pageView.picture->set(0, 0, os::toPixel(ICFgreen));
    e.pageView.picture->set(1, 0, white);
    e.selectCell(1);
    os::Handle cursor = ICEcursorOfCell(e);
    os::IconInfo info;
    ASSERT_TRUE(os::iconInfo(cursor, info));
    EXPECT_EQ(info.mask->get(0, 0), os::kWhitePixel);
    EXPECT_EQ(info.mask->get(1, 0), os::kBlackPixel);
    os::deleteObject(cursor);
}

TEST_F(IconEditor, AFailedSaveLeavesTheFileAsItWasAndKeepsThePainting)
{
    iconeditor& e = editorOnNewFile();
    const int32_t page = e.pageId;
    paint(e, 1, 1);
    ASSERT_TRUE(e.savePage());
    // Taken after a successful save, so it holds the first pixel and differs from the blank page.
    const std::string before = storedPicture("icons.df1", page);
    paint(e, 2, 2);
    // A result other than 0 makes the operation fail, and 0 lets it go on. Failing both writes and
    // syncs stops the save wherever it first reaches the disk.
    DMsetIoHook([](const DMioEvent& ev) { return ev.op == DMioOp::write || ev.op == DMioOp::sync ? 28 : 0; });
    EXPECT_FALSE(e.savePage());
    // Removed before the checks so that the second save, which has to succeed, is not caught by
    // it.
    DMsetIoHook({});
    EXPECT_TRUE(e.modified()) << "the changes stay in the editor";
    EXPECT_EQ(e.canvas.image->get(2, 2), black);
    // The painting has to survive in the canvas and in the page picture alike, because the retry
    // must still have it to store.
    EXPECT_EQ(e.pageView.picture->get(2, 2), black);
    ASSERT_TRUE(e.savePage());
    e.command(ICEcmdCloseFile);
    EXPECT_NE(storedPicture("icons.df1", page), before);
}

TEST_F(IconEditor, AFailedSaveOfTheOldPictureIsNotReplacedOnDisk)
{
    iconeditor& e = editorOnNewFile();
    const int32_t page = e.pageId;
    paint(e, 1, 1);
    ASSERT_TRUE(e.savePage());
    e.command(ICEcmdCloseFile);
    const std::string before = storedPicture("icons.df1", page);
    // Closing and opening again means the old picture is the one read from the file, not one this
    // editor has just written.
    ASSERT_TRUE(e.openFile(path("icons.df1")));
    paint(e, 2, 2);
    DMsetIoHook([](const DMioEvent& ev) { return ev.op == DMioOp::write ? 28 : 0; });
    EXPECT_FALSE(e.savePage());
    DMsetIoHook({});
    // Without this, closing would save the still unsaved pixel now that writes work again, and the
    // comparison would fail for the wrong reason.
    answer = 7;  // close without saving
    e.command(ICEcmdCloseFile);
    EXPECT_EQ(storedPicture("icons.df1", page), before);
}

TEST_F(IconEditor, AChangedPageIsSavedOrDiscardedOnAPageChange)
{
    iconeditor& e = editorOnNewFile();
    const int32_t first = e.pageId;
    ASSERT_TRUE(e.newPage("Second", 1, 0, 0));
    // newPage left the second page current, so the first is chosen again before painting.
    e.selectPageLine(1);
    ASSERT_EQ(e.pageId, first);
    paint(e, 0, 0);
    answer = 7;  // No: the change goes
    asked.clear();
    // Choosing another line while the page is changed brings the question. On No the switch still
    // happens, but the pixel is dropped.
    e.selectPageLine(2);
    EXPECT_EQ(lastAsked(), loadedText(ICEtxtSaveChanges));
    e.selectPageLine(1);
    // Leaving and returning reloads the page from the file, so the canvas now shows the stored
    // state.
    EXPECT_EQ(e.canvas.image->get(0, 0), white);
    paint(e, 0, 0);
    answer = 6;  // Yes: it is saved
    e.selectPageLine(2);
    e.selectPageLine(1);
    EXPECT_EQ(e.canvas.image->get(0, 0), black);
    // Revert: the page as stored.
    paint(e, 3, 3);
    // Pixel (0, 0) was saved and (3, 3) was not, so reverting removes only the latter and clears
    // the modified state.
    e.command(ICEcmdRevertPage);
    EXPECT_EQ(e.canvas.image->get(3, 3), white);
    EXPECT_FALSE(e.modified());
}

TEST_F(IconEditor, DraggingAPositionMovesTheIconAndCopyingKeepsTheTargetsId)
{
    iconeditor& e = editorOnNewFile();
    e.selectPosition(1);
    paint(e, 0, 0);
    // The arguments are default size, id, page and position: icon 41 has default size 2 at
    // position 1, icon 42 has default size 1 at position 4.
    e.file->addIcon(2, 41, e.pageId, 1, nullptr, -1, -1);
    e.file->addIcon(1, 42, e.pageId, 4, nullptr, -1, -1);
    e.file->readPageIcons(e.entries, e.pageId);
    // Copy 1 onto 4: the image and default size go over, 4 keeps id 42.
    ASSERT_TRUE(e.dragPosition(1, 4, true));
    ICFiconRecord r;
    ASSERT_EQ(e.file->findIcon(42, r), ICFfound);
    // The 2 comes from icon 41, although the record is still the one with id 42.
    EXPECT_EQ(r.defSize, 2);
    // Position 4 begins at (4 - 1) * 16 = 48.
    EXPECT_EQ(e.pageView.picture->get(3 * 16, 0), black);
    EXPECT_EQ(e.pageView.picture->get(0, 0), black);
    // Move 1 onto 7 (empty): the id goes with it, the source is blanked.
    ASSERT_TRUE(e.dragPosition(1, 7, false));
    ASSERT_EQ(e.file->findIcon(41, r), ICFfound);
    EXPECT_EQ(r.position, 7);
    EXPECT_EQ(e.pageView.picture->get(6 * 16, 0), black);
    // The blank is the start colour turned into a real colour first. Two opposite corners are
    // checked, the painted one and one that was never painted.
    EXPECT_EQ(e.pageView.picture->get(0, 0), os::toPixel(os::Color(GDIgetRealColor(ICEstartColour))));
    EXPECT_EQ(e.pageView.picture->get(15, 15), os::toPixel(os::Color(GDIgetRealColor(ICEstartColour))));
    EXPECT_FALSE(e.modified()) << "the moved images are stored with the records";
    // Onto an icon: the question comes first.
    answer = 7;
    // Position 4 has an icon, so the move needs a Yes. On No dragPosition returns false.
    EXPECT_FALSE(e.dragPosition(7, 4, false));
    EXPECT_EQ(lastAsked(), loadedText(ICEtxtReplaceIcon));
}

TEST_F(IconEditor, ALibrarysIconsAndItsRecentEntry)
{
    ASSERT_EQ(ICEopenLibraryIcons(*library), 0);
    iconeditor& e = *ICEcurrent();
    EXPECT_TRUE(e.showsLibrary(*library));
    // The title text has a $ where the library's name goes. The test takes what stands before it
    // and appends the name.
    EXPECT_EQ(e.title, loadedText(ICEtxtLibraryTitle).substr(0, loadedText(ICEtxtLibraryTitle).find('$')) +
                           textOf(library->internalName));
    ASSERT_TRUE(e.newPage("Lib page", 1, 0, 0));
    paint(e, 5, 5);
    ASSERT_TRUE(e.savePage());
    const int32_t page = e.pageId;
    e.command(ICEcmdCloseFile);
    EXPECT_FALSE(e.fileOpen);

    // The recent entry that names the library opens it again; a closed library is refused.
    ASSERT_TRUE(e.command(ICEcmdRecentFirst));
    EXPECT_TRUE(e.showsLibrary(*library));
    EXPECT_EQ(e.pageId, page);
    EXPECT_EQ(e.canvas.image->get(5, 5), black);
    e.command(ICEcmdCloseFile);
    const std::string gone = loadedText(ICEtxtLibraryTitle).substr(0, loadedText(ICEtxtLibraryTitle).find('$')) + "GONE";
    // A library's recent entry is stored as the title's beginning followed by the name. One for a
    // library that is not open is written into the settings here, in place of the real path.
    str255 stored(gone.c_str(), STRtagInternal);
    CFGsetText(ICEsettingsGroup, ICEsetRecentPaths, stored);
    e.command(ICEcmdRecentFirst);
    std::string expected = loadedText(ICEtxtLibraryNotOpen);
    // The message names the library at its own $ placeholder.
    expected.replace(expected.find('$'), 1, "GONE");
    EXPECT_EQ(lastAsked(), expected);
    EXPECT_FALSE(e.fileOpen);
}

TEST_F(IconEditor, AClosingLibraryIsLetGoWithItsChangedPageSaved)
{
    ASSERT_EQ(ICEopenLibraryIcons(*library), 0);
    iconeditor& e = *ICEcurrent();
    ASSERT_TRUE(e.newPage("Lib page", 1, 0, 0));
    const int32_t page = e.pageId;
    // Left unsaved on purpose: the library closes underneath the editor while the page is changed.
    paint(e, 6, 6);
    asked.clear();
    ICFserviceClose(ICFserviceOfLibrary(*library));  // as the icon cache does when it closes
    // The save must happen without a question, since the library is already closing and cannot
    // wait for an answer.
    EXPECT_TRUE(asked.empty()) << "nobody is asked";
    EXPECT_FALSE(e.fileOpen);
    // The editor itself stays open and e stays valid, but it must hold no pointer to the file or
    // the library that is going away.
    EXPECT_EQ(e.file, nullptr);
    EXPECT_EQ(e.library, nullptr);
    ASSERT_EQ(ICEopenLibraryIcons(*library), 0);
    ASSERT_TRUE(e.loadPage(page));
    // The pixel was written during the forced close, as it can now be read back through a new
    // opening.
    EXPECT_EQ(e.canvas.image->get(6, 6), black);
}

TEST_F(IconEditor, AReadOnlyLibraryChangesNothing)
{
    ASSERT_EQ(ICEopenLibraryIcons(*library), 0);
    iconeditor& e = *ICEcurrent();
    // The page has to be made while the library can still be written, so that there is something
    // to show when it is read-only.
    ASSERT_TRUE(e.newPage("Lib page", 1, 0, 0));
    e.command(ICEcmdCloseFile);
    // Set between closing and opening, so the editor meets the library as read-only from the
    // start.
    library->readOnly = true;
    ASSERT_TRUE(e.openLibrary(*library));
    EXPECT_TRUE(e.readOnly);
    paint(e, 1, 1);
    EXPECT_EQ(e.canvas.image->get(1, 1), white);
    // Accepts either form of refusal: the command returns false, or it opens no dialog.
    EXPECT_FALSE(e.command(ICEcmdNewPage) && e.dialog);
    EXPECT_FALSE(e.field(ICEfIconId).enabled);
    // Pages can still be looked at; only the field that would change an icon is disabled.
    EXPECT_TRUE(e.field(ICEfPageList).enabled);
    // The library is used again in TearDown, so it gets its normal state back.
    library->readOnly = false;
}

// The lines of the four menus as the state enables and ticks them, by command.
struct menuStates {
    std::map<int32_t, std::pair<bool, bool>> lines;  // command: enabled, checked
};
// Runs the update methods on menu lines made up here, so the states can be checked without a
// window or a real menu.
menuStates statesOf(const iconeditor& e)
{
    const std::vector<int32_t> page = {ICEcmdNewPage,     ICEcmdPastePage,   ICEcmdRenamePage, ICEcmdDeletePage,
                                       ICEcmdRevertPage,  ICEcmdSavePage,    ICEcmdToggleRow16, ICEcmdToggleRow32,
                                       ICEcmdToggle24Bit, ICEcmdToggleGreen, ICEcmdResizePage};
    const std::vector<int32_t> icon = {ICEcmdSetIconId, ICEcmdFindIcon,  ICEcmdDefaultSize16, ICEcmdDefaultSize32,
                                       ICEcmdEdit16,    ICEcmdEdit32,    ICEcmdFillWhite};
    const std::vector<int32_t> view = {ICEcmdShowIds, ICEcmdStatusBar, ICEcmdGrid};
    const std::vector<int32_t> file = {ICEcmdNewFile, ICEcmdCloseFile};
    menuStates out;
    // Each line starts enabled and unticked. A command that its update method leaves alone
    // therefore reads as enabled and unticked in the result.
    const auto run = [&](const std::vector<int32_t>& commands, void (iconeditor::*update)(std::vector<ICEmenuLine>&) const) {
        std::vector<ICEmenuLine> lines;
        for (int32_t c : commands)
            lines.push_back(ICEmenuLine{c, true, false});
        (e.*update)(lines);
        for (const ICEmenuLine& l : lines)
            out.lines[l.command] = {l.enabled, l.checked};
    };
    run(page, &iconeditor::updatePageMenu);
    run(icon, &iconeditor::updateIconMenu);
    run(view, &iconeditor::updateViewMenu);
    run(file, &iconeditor::updateFileMenu);
    return out;
}

TEST_F(IconEditor, TheMenusLinesFollowTheFileThePageAndThePosition)
{
    ASSERT_EQ(ICEopenEditor(), 0);
    iconeditor& e = *ICEcurrent();
    // Read from the clipboard and not assumed, because what it holds is outside this test's
    // control. The paste line is expected to agree with it.
    const bool picture = CLIPhasData(CLIPtypePicture);
    const auto check = [&](const char* when, std::initializer_list<std::tuple<int32_t, bool, bool>> expected) {
        const menuStates now = statesOf(e);
        for (const auto& [command, enabled, checked] : expected) {
            // at() throws for a command that is not in the lists of statesOf, so a newly checked
            // command has to be added there too.
            EXPECT_EQ(now.lines.at(command).first, enabled) << when << ": command " << command << " enabled";
            EXPECT_EQ(now.lines.at(command).second, checked) << when << ": command " << command << " ticked";
        }
    };
    // Nothing open: only what opens or makes a file.
    check("nothing open", {{ICEcmdNewPage, false, false}, {ICEcmdDeletePage, false, false},
                           {ICEcmdToggleRow16, false, false}, {ICEcmdSetIconId, false, false},
                           {ICEcmdFindIcon, false, false}, {ICEcmdEdit16, false, false},
                           {ICEcmdGrid, false, true}, {ICEcmdNewFile, true, false}, {ICEcmdCloseFile, false, false}});
    // A new file's first page: the 16x16 row ticked and edited, the 32x32 row off; nothing to
    // save or revert yet, no picture on the clipboard, no icon at the position.
    ASSERT_TRUE(e.newFile(path("menus.df1")));
    // The 32x32 row can be switched on but not yet edited, and the default size stays disabled as
    // long as the position has no icon.
    check("new file", {{ICEcmdNewPage, true, false}, {ICEcmdPastePage, picture, false}, {ICEcmdRenamePage, true, false},
                       {ICEcmdSavePage, false, false}, {ICEcmdRevertPage, false, false},
                       {ICEcmdToggleRow16, true, true}, {ICEcmdToggleRow32, true, false},
                       {ICEcmdToggle24Bit, true, false}, {ICEcmdResizePage, false, false},
                       {ICEcmdSetIconId, true, false}, {ICEcmdDefaultSize16, false, false},
                       {ICEcmdEdit16, true, true}, {ICEcmdEdit32, false, false}, {ICEcmdFillWhite, true, false},
                       {ICEcmdGrid, true, true}, {ICEcmdCloseFile, true, false}});
    // With the 32x32 row on, an icon at the position and a pixel painted: save and revert, the
    // other row to edit, the icon's default size ticked.
    e.command(ICEcmdToggleRow32);
    ASSERT_TRUE(e.command(ICEcmdSetIconId));
    ASSERT_TRUE(e.dialog);
    e.dialog->id = 7001;
    ASSERT_TRUE(e.dialogOk());
    paint(e, 2, 2);
    check("painted", {{ICEcmdSavePage, true, false}, {ICEcmdRevertPage, true, false},
                      {ICEcmdToggleRow32, true, true}, {ICEcmdEdit32, true, false},
                      {ICEcmdDefaultSize16, true, true}, {ICEcmdDefaultSize32, true, false}});
    // Show ids starts off and the grid on, so one command each turns both ticks round, while the
    // status bar keeps its own.
    e.command(ICEcmdShowIds);
    e.command(ICEcmdGrid);
    check("view", {{ICEcmdShowIds, true, true}, {ICEcmdGrid, true, false}, {ICEcmdStatusBar, true, true}});
    // A picture page: no rows, no ids, no sizes; it can be resized; the grid is off limits.
    ASSERT_TRUE(e.newPage("Picture", 4, 40, 30));
    check("picture page", {{ICEcmdToggleRow16, false, false}, {ICEcmdResizePage, true, false},
                           {ICEcmdSetIconId, false, false}, {ICEcmdEdit16, false, false},
                           {ICEcmdGrid, false, false}});
}

TEST_F(IconEditor, KeysChooseToolsAndTheBrush)
{
    iconeditor& e = editorOnNewFile();
    // The letters come from the loaded texts, so the test follows the language in use. The first
    // six belong to the tools in the array below, in that order.
    const std::string letters = loadedText(ICEtxtToolLetters);
    ASSERT_GE(letters.size(), 6u);
    const int tools[] = {0, 1, 2, 3, 4, ICEtoolEraser};
    for (int i = 0; i < 6; ++i) {
        // Sent in lower case, so the lookup has to ignore case. The cast keeps tolower defined for
        // characters above 127.
        e.keyChar(char32_t(std::tolower((unsigned char)letters[size_t(i)])));
        EXPECT_EQ(e.canvas.tool, tools[i]) << letters[size_t(i)];
    }
    ICEsetBrush(9);
    // Both keys make the brush larger: the first goes from 9 to 10 and the second must stop at the
    // limit.
    e.keyChar('+');
    e.keyChar('=');
    EXPECT_EQ(ICEshared().brush, 10);
    // Ten steps lead from 10 to 0, and the two extra ones must stay there.
    for (int i = 0; i < 12; ++i)
        e.keyChar('_');
    EXPECT_EQ(ICEshared().brush, 0);
    // The brush is shared by all editors in the process, so it is not left at 0 for the tests that
    // follow.
    ICEsetBrush(2);
}

TEST_F(IconEditor, APicturePageIsResizedAfterItsQuestionsAndAPastedPictureBecomesAPage)
{
    iconeditor& e = editorOnNewFile();
    ASSERT_TRUE(e.newPage("Splash", 4, 200, 100));
    paint(e, 0, 0);
    e.command(ICEcmdResizePage);
    ASSERT_TRUE(e.dialog);
    EXPECT_EQ(e.dialog->window, ICEresizeDialog);
    // Smaller than 200 by 100 in both directions, which is what brings the first question.
    e.dialog->width = "100";
    e.dialog->height = "50";
    answer = 7;  // No to the smaller size
    asked.clear();
    // No to the first question ends the attempt: the picture keeps its width and the dialog stays
    // open for the second try.
    EXPECT_FALSE(e.dialogOk());
    EXPECT_EQ(lastAsked(), loadedText(ICEtxtResizeSmaller));
    EXPECT_EQ(e.pageView.picture->width(), 200);
    answer = 6;
    asked.clear();
    ASSERT_TRUE(e.dialogOk());
    // Asked in order: whether the picture may get smaller, then whether to resize now. Both need a
    // Yes.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], loadedText(ICEtxtResizeNow));
    EXPECT_EQ(e.pageView.picture->width(), 100);
    EXPECT_EQ(e.pageView.picture->height(), 50);
    EXPECT_FALSE(e.modified()) << "saved";
    uint32_t flags = 0;
    const int32_t page = e.pageId;
    e.command(ICEcmdCloseFile);
    auto stored = storedPicture("icons.df1", page, &flags);
    // The stored bytes are decoded with the flags read along with them, since the decoder needs
    // the page's kind.
    auto picture = ICFreadPagePicture(reinterpret_cast<const uint8_t*>(stored.data()), int32_t(stored.size()), flags);
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width(), 100);
    // The pixel painted before the resize lies inside the smaller area and must survive it.
    EXPECT_EQ(picture->get(0, 0), black);

    // The canvas's copy, pasted as a new picture page of its size.
    ASSERT_TRUE(e.openFile(path("icons.df1")));
    // The selection runs from pixel 0 to pixel 2 with both ends included, which is why the pasted
    // page is 3 wide.
    e.canvas.tool = ICEtoolSelect;
    e.canvas.mouseDown(0, 0, false);
    e.canvas.mouseMove(2 * 15 + 7, 2 * 15 + 7);
    e.canvas.mouseUp(2 * 15 + 7, 2 * 15 + 7);
    e.canvas.copy();
    const size_t pages = e.pageList.size();
    e.command(ICEcmdPastePage);
    EXPECT_EQ(e.pageList.size(), pages + 1);
    EXPECT_EQ(textOf(e.pageList.back().name), loadedText(ICEtxtPastedPage));
    EXPECT_EQ(e.pageView.picture->width(), 3);
    EXPECT_TRUE(e.pageView.options.picture);
}

TEST_F(IconEditor, TheResizeDialogsOptionsBoxesAndRatio)
{
    iconeditor& e = editorOnNewFile();
    ASSERT_TRUE(e.newPage("Splash", 4, 200, 100));
    e.command(ICEcmdResizePage);
    ASSERT_TRUE(e.dialog);
    ICEdialog& d = *e.dialog;
    // The dialog opens on option 20 with its 320 by 200, not on the picture's own 200 by 100.
    EXPECT_EQ(d.width, "320");
    EXPECT_EQ(d.height, "200");
    EXPECT_EQ(d.option, 20);
    EXPECT_FALSE(d.box11Enabled) << "box 10 is on";
    // Box 11 can only be used while box 10 is off.
    e.resizeBox(10, false);
    EXPECT_TRUE(d.box11Enabled);
    // 33 is the width field and 34 the height field. Typing in one recalculates the other from the
    // picture's ratio: 50 * 100 / 200 = 25, and below 300 * 200 / 100 = 600.
    e.resizeTyped(33, "50");
    EXPECT_EQ(d.height, "25") << "the picture is twice as wide as high";
    e.resizeTyped(34, "300");
    EXPECT_EQ(d.width, "600");
    // Option 24 needs no typed sizes, so the fields and both boxes are disabled; option 21 enables
    // the fields again and fills in its own pair.
    e.resizeOption(24);
    EXPECT_FALSE(d.sizesEnabled);
    EXPECT_FALSE(d.box10Enabled);
    EXPECT_FALSE(d.box11Enabled);
    e.resizeOption(21);
    EXPECT_TRUE(d.sizesEnabled);
    EXPECT_EQ(d.width, "640");
    EXPECT_EQ(d.height, "480");
    e.resizeBox(11, false);
    e.resizeTyped(33, "10");
    EXPECT_EQ(d.height, "480") << "without box 11 the other size stays";
}

TEST_F(IconEditor, ASizeIsCopiedStretchedOntoAnotherRow)
{
    iconeditor& e = editorOnNewFile();
    e.command(ICEcmdToggleRow32);
    e.selectPosition(2);
    paint(e, 15, 15);  // the bottom right pixel of the 16x16 image
    // Sizes are numbered 1 for 16x16, 2 for 32x32 and 3 for 48x48. A target row the page lacks is
    // refused.
    EXPECT_FALSE(e.dragSize(1, 3)) << "the page has no 48x48 row";
    ASSERT_TRUE(e.dragSize(1, 2));
    const qrect c = ICFcellRect(1, 2);
    // Doubling turns pixel 15 into 30 and 31 on each axis. Pixel 29 belongs to source pixel 14 and
    // stays light, which rules out smoothing or a shift.
    for (auto [x, y, dark] : {std::tuple{30, 30, true}, {31, 31, true}, {29, 29, false}, {0, 0, false}})
        EXPECT_EQ(e.pageView.picture->get(c.left + x, c.top + y) == black, dark) << x << "," << y;
    ASSERT_TRUE(e.chooseSize(2));
    EXPECT_EQ(e.canvas.image->get(31, 31), black);
    // chooseSize counts from 1, sizeViews from 0.
    EXPECT_TRUE(e.sizeViews[1].chosen);
}

TEST_F(IconEditor, TheDesignEnvironmentsOwnEditorIsAskedForUnlessShiftIsDown)
{
    ICEsetOpenIconsNotification(true);
    EXPECT_EQ(ICEopenEditor(false), 0);
    // The call returns 0 although no editor was opened, so success alone does not mean that
    // ICEcurrent() is set.
    EXPECT_EQ(ICEcurrent(), nullptr);
    EXPECT_EQ(ICEopenEditor(true), 0);
    EXPECT_NE(ICEcurrent(), nullptr);
    // TearDown does not reset this setting. The checks above are EXPECTs, so this line is reached
    // even when one of them fails.
    ICEsetOpenIconsNotification(false);
}

TEST_F(IconEditor, ACopiedFileKeepsPageIdsPicturesAndIconsAndAFailedCopyLeavesNoFile)
{
    iconeditor& e = editorOnNewFile("from.df1");
    const int32_t first = e.pageId;
    // Made between the two pages that stay and deleted later, so the ids have a gap which a copy
    // that renumbers its pages would close.
    ASSERT_TRUE(e.newPage("Gone", 1, 0, 0));
    const int32_t gone = e.pageId;
    ASSERT_TRUE(e.newPage("Kept", 5, 0, 0));
    const int32_t kept = e.pageId;
    paint(e, 2, 2);
    ICFhotspots points{};
    points[2] = ICFpoint{4, 5};
    // Every value differs from its default, so a field lost in copying is noticed: default size 3,
    // position 2, original size 64 by 48 and one hot spot.
    ASSERT_EQ(e.file->addIcon(3, 700, kept, 2, &points, 64, 48), 0);
    e.file->setIconFlags(700, 0x11, nullptr);
    e.selectPageLine(2);  // saves Kept
    answer = 6;
    e.command(ICEcmdDeletePage);  // page ids 1 and 3 are left
    ASSERT_EQ(e.pageList.size(), 2u);
    // The copy is made from the closed file by its path, so everything must have been stored by
    // now.
    e.command(ICEcmdCloseFile);

    ASSERT_TRUE(e.copyFile(path("from.df1"), path("to.df1")));
    for (int32_t page : {first, kept})
        EXPECT_EQ(storedPicture("to.df1", page), storedPicture("from.df1", page)) << page;
    iconfile copy;
    ASSERT_EQ(copy.open(str255(path("to.df1").c_str(), STRtagOs)), 0);
    EXPECT_EQ(copy.loadPage(gone), ICFnotFound);
    ASSERT_EQ(copy.loadPage(kept), ICFfound);
    EXPECT_EQ(textOf(copy.currentName()), "Kept");
    EXPECT_EQ(copy.currentFlags(), uint32_t(ICFpageCells | ICFpage24Bit));
    ICFiconRecord r;
    ASSERT_EQ(copy.findIcon(700, r), ICFfound);
    EXPECT_EQ(r.page, kept);
    EXPECT_EQ(r.position, 2);
    EXPECT_EQ(r.defSize, 3);
    EXPECT_EQ(r.origWidth, 64);
    EXPECT_EQ(r.origHeight, 48);
    EXPECT_EQ(r.flags, 0x11u);
    EXPECT_EQ(r.hotspots, ICFwriteHotspots(points));
    // The next id is copied too. Pages added to the copy continue after the highest one and do not
    // fill the gap.
    EXPECT_EQ(copy.nextPageId(), kept + 1);
    copy.close();

    // An existing file is not replaced; a copy whose writes fail leaves nothing behind.
    const auto size = std::filesystem::file_size(dir / "to.df1");
    // The target is now the finished copy from above; its size is compared to show that the
    // refusal came before any write.
    EXPECT_FALSE(e.copyFile(path("from.df1"), path("to.df1")));
    EXPECT_EQ(lastAsked(), loadedText(ICEtxtCreateFailed));
    EXPECT_EQ(std::filesystem::file_size(dir / "to.df1"), size);
    // Writes fail once the new file is made (its making takes fewer than 25), amid the copying.
    int writes = 0;
    // The counter grows only for writes, because && stops at any other operation. Writes 1 to 25
    // succeed and all later ones fail, which leaves a half-filled file for copyFile to remove.
    DMsetIoHook([&writes](const DMioEvent& ev) { return ev.op == DMioOp::write && ++writes > 25 ? 28 : 0; });
    EXPECT_FALSE(e.copyFile(path("from.df1"), path("failed.df1")));
    DMsetIoHook({});
    EXPECT_FALSE(std::filesystem::exists(dir / "failed.df1"));
}

// Runs the same fixture with a display below it, so these tests work with real windows, fields and
// menus. Closing the editor is what takes its window away.
class IconEditorWindow : public idetest::DisplayOver<IconEditor> {
protected:
    void closeWindows() override { ICEcloseEditor(); }

};

TEST_F(IconEditorWindow, OpensAsWindow670AndTakesCommandsAndClicks)
{
    ASSERT_EQ(ICEopenEditor(), 0);
    xwnd* o = XWNDfindById(ICEwindowId);
    ASSERT_NE(o, nullptr);
    iconeditor& e = *ICEcurrent();
    ASSERT_TRUE(ICEhasWindow(e));
    ASSERT_TRUE(e.newFile(path("win.df1")));
    // The window's fields are reached from this root by number. It and every field found through
    // it are valid only while the window is open.
    auto* root = static_cast<fldbasic*>(e.windowRoot);
    fldbasic* canvas = WNDfieldByNumber(root, ICEfCanvas);
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(dynamic_cast<fldDialogWindow*>(root), nullptr);
    EXPECT_EQ(e.canvas.cellWidth, 15);
    e.colourPicker.colour = 0x000000;
    // The event goes straight to the field, without the message queue. The point is (33, 48),
    // which is pixel (2, 3) at 15 units each.
    canvas->mouseEvent(FLDgetHwnd(canvas), FLDmLeftDown, qkey{}, qpoint{2 * 15 + 3, 3 * 15 + 3}, false);
    canvas->mouseEvent(FLDgetHwnd(canvas), FLDmLeftUp, qkey{}, qpoint{2 * 15 + 3, 3 * 15 + 3}, false);
    EXPECT_EQ(e.canvas.image->get(2, 3), black);
    EXPECT_EQ(e.status, ICEtextWith(ICEtxtStatusPoint, {"3", "4"}));
    // On the display the pixel shows 15 times enlarged, the grid line after it.
    os::Win win = FLDgetHwnd(canvas);
    // Forces the pending repaint now; otherwise the surface read below could still show the state
    // before the click.
    WNDupdateWindow(win);
    os::Win top = win;
    // The surface belongs to the topmost window, so the search climbs to it. The lambda below
    // turns canvas points into screen points and then into points of that window.
    while (os::winParent(top))
        top = os::winParent(top);
    os::Rect topRect;
    ASSERT_TRUE(os::winRect(top, topRect));
    auto shown = [&](int32_t x, int32_t y) {
        const os::Point p = os::winClientToScreen(win, os::Point{x, y});
        return os::displayWindowSurface(top)->get(p.x - topRect.left, p.y - topRect.top);
    };
    // Two points near opposite ends of the cell show that it is filled right across; the middle of
    // the cell to its left must still be white.
    EXPECT_EQ(shown(2 * 15 + 1, 3 * 15 + 1), black);
    EXPECT_EQ(shown(2 * 15 + 13, 3 * 15 + 13), black);
    EXPECT_EQ(shown(1 * 15 + 7, 3 * 15 + 7), white);
    // The colour field opens its grid; the grid's pick reaches the picker.
    fldbasic* colour = WNDfieldByNumber(root, ICEfColour);
    ASSERT_NE(colour, nullptr);
    colour->mouseEvent(FLDgetHwnd(colour), FLDmLeftDown, qkey{}, qpoint{2, 2}, false);
    // The broadcast passes a pointer to this local, which must therefore live until the call
    // returns.
    uint32_t cell = PALcell(3, 2);
    colour->broadcast(PALnotePicked, intptr_t(&cell), 0);
    EXPECT_EQ(e.colourPicker.index, 34);
    EXPECT_EQ(e.colourPicker.colour, COLpaletteColour(COLpalette(), 34));
    e.colourPicker.colour = 0x000000;
    // Commands reach the editor through the root's event procedure. The fill wipes the painted
    // pixel, and the undo that follows must bring it back.
    root->eventProc(FLDgetHwnd(root), FLDmCommand, ICEcmdFillWhite, 0, 0);
    EXPECT_EQ(e.canvas.image->get(2, 3), white);
    root->eventProc(FLDgetHwnd(root), FLDmEditCommand, ICEeditKind, ICEeditUndo, 0);
    EXPECT_EQ(e.canvas.image->get(2, 3), black) << "the edit menu's undo";
    EXPECT_FALSE(e.editCommandEnabled(ICEeditCopy)) << "no selection";
    root->eventProc(FLDgetHwnd(root), FLDmEditCommand, ICEeditKind, ICEeditSelectAll, 0);
    EXPECT_TRUE(e.editCommandEnabled(ICEeditCopy));
    // The page list shows a line per page; a click loads that page.
    ASSERT_TRUE(e.newPage("Second", 1, 0, 0));
    auto* list = dynamic_cast<fldlist*>(WNDfieldByNumber(root, ICEfPageList));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getLineCount(), 2);
    EXPECT_EQ(list->getCurrentLine(), 2);
    EXPECT_EQ(list->getLineText(2), "Second (" + std::to_string(e.pageId) + ")");
    // Choosing the line is not what loads the page: the click is handed to the root as a child
    // event, as the list would report it.
    list->setCurrentLine(1, true);
    fldevent click(FLDevClick, list, nullptr, nullptr, FLDgetHwnd(list), false, 0, nullptr);
    qevent* answer = nullptr;
    static_cast<fldDialogWindow*>(root)->handleChildEvent(list, click, answer);
    EXPECT_EQ(e.pageLine, 1);
    EXPECT_EQ(e.pageId, e.pageList[0].id);

    // This destroys the editor and its window, so e, root and the field pointers may not be used
    // in the checks that follow.
    root->eventProc(FLDgetHwnd(root), FLDmCommand, ICEcmdCloseWindow, 0, 0);
    EXPECT_EQ(ICEcurrent(), nullptr);
    EXPECT_EQ(XWNDfindById(ICEwindowId), nullptr);
}

TEST_F(IconEditorWindow, TheMenuBarsLinesFollowTheEditor)
{
    ASSERT_EQ(ICEopenEditor(), 0);
    iconeditor& e = *ICEcurrent();
    // Both references are fetched once and used to the end, so the menus have to be updated in
    // place when the state changes.
    const qmenuref page = ICEwindowMenu(e, ICEmenuPage), view = ICEwindowMenu(e, ICEmenuView);
    ASSERT_NE(MENUfromRef(page), nullptr);
    ASSERT_NE(MENUfromRef(view), nullptr);
    EXPECT_FALSE(MENUisCommandEnabled(page, ICEcmdNewPage)) << "no file open";
    ASSERT_TRUE(e.newFile(path("bar.df1")));
    // No event is sent after newFile; the editor has to refresh its menu lines itself.
    EXPECT_TRUE(MENUisCommandEnabled(page, ICEcmdNewPage));
    EXPECT_TRUE(MENUisChecked(page, ICEcmdToggleRow16));
    EXPECT_FALSE(MENUisChecked(page, ICEcmdToggleRow32));
    // A command from the menu bar changes the page; its line is ticked at once.
    auto* root = static_cast<fldbasic*>(e.windowRoot);
    // Sent as the menu bar would send it, and the tick is read straight afterwards with no idle
    // step in between.
    root->eventProc(FLDgetHwnd(root), FLDmCommand, ICEcmdToggleRow32, 0, 0);
    EXPECT_TRUE(MENUisChecked(page, ICEcmdToggleRow32));
    EXPECT_TRUE(MENUisChecked(view, ICEcmdGrid));
    root->eventProc(FLDgetHwnd(root), FLDmCommand, ICEcmdGrid, 0, 0);
    EXPECT_FALSE(MENUisChecked(view, ICEcmdGrid));
    // The view menu's toolbar line hides the toolbar and is ticked while it shows.
    fldbasic* toolbar = WNDfieldByNumber(root, ICEfToolbar);
    ASSERT_NE(toolbar, nullptr);
    EXPECT_TRUE(FLDisShown(toolbar, false));
    EXPECT_TRUE(MENUisChecked(view, ICEcmdToolbar));
    // Checks the field and the tick together, since the line must show whether the toolbar is
    // visible.
    root->eventProc(FLDgetHwnd(root), FLDmCommand, ICEcmdToolbar, 0, 0);
    EXPECT_FALSE(FLDisShown(toolbar, false));
    EXPECT_FALSE(MENUisChecked(view, ICEcmdToolbar));
    root->eventProc(FLDgetHwnd(root), FLDmCommand, ICEcmdCloseFile, 0, 0);
    EXPECT_FALSE(MENUisCommandEnabled(page, ICEcmdNewPage)) << "the file closed";
}

TEST_F(IconEditorWindow, ClosingTheWindowAsksToSaveAndClosesTheFile)
{
    ASSERT_EQ(ICEopenEditor(), 0);
    iconeditor& e = *ICEcurrent();
    ASSERT_TRUE(e.newFile(path("win.df1")));
    const int32_t page = e.pageId;
    paint(e, 7, 7);
    // Read from disk while the painting exists only in the editor, so it holds the page without
    // the pixel.
    const std::string before = storedPicture("win.df1", page);
    XWNDclose(XWNDfindById(ICEwindowId), 1, 0);
    // Finishes the closing by freeing windows that are waiting for it, before the editor is
    // expected to be gone.
    XWNDfreePending();
    EXPECT_EQ(lastAsked(), loadedText(ICEtxtSaveChanges));
    EXPECT_EQ(ICEcurrent(), nullptr);
    EXPECT_NE(storedPicture("win.df1", page), before) << "saved on Yes";
}

}  // namespace
