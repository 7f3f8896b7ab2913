// The icon editor's files, libraries and pages: see iconeditor.h.
//
// The page being edited lives in the page view's picture in its full layout; every load replaces
// it from the file and every save writes it back through iconfile::savePageBitmap with the page
// flags the options give. The flags the options do not hold (the alpha bits) are kept from the
// page as it was loaded, so that editing a page never drops its alpha picture.
#include "ide/icons/iconeditor.h"

#include <algorithm>
#include <filesystem>

#include "core/config.h"
#include "core/texts.h"
#include "ide/icons/iconcalls.h"
#include "ide/icons/iconstable.h"
#include "ide/idenums.h"
#include "library/icons.h"
#include "library/idetable.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "os/bitmap.h"
#include "platform/filedialog.h"
#include "platform/gdicolours.h"
#include "windows/messageboxes.h"

namespace {

// Page kinds newPage takes from its caller: 4 makes a picture page, 5 a cell page, and any other
// number a page with the 16 row.
constexpr int cellPageKind = 5, picturePageKind = 4;
// Limit for each side of a picture page. addPage and resizePicturePage clamp to 1 to 1024, so a
// width of 5000 becomes 1024 and a width of 0 becomes 1.
constexpr int32_t maxPictureSide = 1024;

// The bytes are only tagged as the internal character set, not converted, so the string must
// already be in it.
str255 internal(const std::string& s) { return str255(s.c_str(), STRtagInternal); }

// Converts a copy, so the caller's string keeps its own character set. The result takes its length
// from the converted text, which can differ from the length before.
std::string plain(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

void showText(const std::string& text) { MSGok(internal(text), false); }

// A white picture of a page kind's full layout.
std::shared_ptr<os::Surface> blankPicture(uint32_t flags, int32_t width, int32_t height)
{
    // Cell pages and row pages have a fixed layout, so the given width and height count only for a
    // picture page. The cell flag is tested first and wins if both are set.
    if (flags & ICFpageCells)
        width = ICFcellPageWidth, height = ICFcellPageHeight;
    else if (!(flags & ICFpagePicture))
        width = ICFpageWidth, height = ICFpageHeight;
    // At least one pixel each way, so a zero or negative size still gives a picture the callers
    // can use.
    return std::make_shared<os::Surface>(std::max(width, 1), std::max(height, 1), 32, os::kWhitePixel);
}

// True only with a name that is not empty. When the dialog is cancelled, path keeps the value it
// came with.
bool askFile(bool save, int titleText, std::string& path)
{
    DLGfileDialogSpec spec;
    spec.save = save;
    spec.titleText = titleText;
    spec.filterText = ICEtxtFileFilter;
    spec.flags = save ? DLGoverwritePrompt : DLGmustExist;
    if (!DLGfileDialog(spec))
        return false;
    path = spec.fileName;
    return !path.empty();
}

// The single editor's pointer, returned by reference so that callers can set it as well as read
// it. ICEopenEditor and ICEopenLibraryIcons create the object on first need; ICEwindowGone and
// ICEcloseEditor clear the pointer and delete it.
iconeditor*& theEditor()
{
    static iconeditor* editor = nullptr;
    return editor;
}

bool& openIconsNotification()
{
    static bool on = false;
    return on;
}

}  // namespace

std::string ICEtext(int number)
{
    str255 t;
    RESloadStringConv(number, t, STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// Each '$' takes the next value in order. With one value "a", the text "$ of $" becomes "a of $":
// a '$' without a value stays, and surplus values are ignored. A '$' inside a value is not
// replaced, since only the resource text is scanned.
std::string ICEtextWith(int number, std::initializer_list<std::string> values)
{
    const std::string text = ICEtext(number);
    std::string out;
    auto value = values.begin();
    for (char c : text) {
        if (c == '$' && value != values.end())
            out += *value++;
        else
            out += c;
    }
    return out;
}

// ---- the editor

iconeditor::iconeditor() : ownFile(std::make_unique<iconfile>()), canvas(pageView, colourPicker)
{
    // The canvas calls back through this pointer, so it is set before the settings, title and
    // layout are worked out, and cleared first in the destructor.
    canvas.editor = this;
    loadSettings();
    setTitle();
    updateLayout();
}

// Nothing is saved or asked here; callers that care about unsaved paint run closeFile first. A
// library's icon file is left open because it belongs to the library, not to the editor.
iconeditor::~iconeditor()
{
    canvas.editor = nullptr;
    if (fileOpen && file && !library)
        file->close();
}

// The id of the icon at the chosen position, or 0 when there is none or no file is open. A picture
// page holds a single icon, in the first entry. The clamp keeps the index inside the entries
// whatever the position holds.
uint32_t iconeditor::currentIconId() const
{
    const int at = (pageView.options.picture ? 1 : pageView.position) - 1;
    return fileOpen ? entries[size_t(std::clamp(at, 0, ICFpositions - 1))].id : 0;
}

// The path is asked for before the current file is closed, so cancelling the dialog leaves the
// editor as it was. A caller that passes status gets the open error there and no message is shown;
// without it the user sees one.
bool iconeditor::openFile(const std::string& given, int* status)
{
    std::string path = given;
    if (path.empty() && !askFile(false, ICEtxtOpenTitle, path))
        return false;
    // Must come before the open: ownFile is the same object that may hold the file now being
    // edited.
    if (!closeFile())
        return false;
    const int e = ownFile->open(internal(path));
    if (status)
        *status = e;
    if (e) {
        if (!status)
            showText(ICEtext(ICEtxtOpenFailed));
        return false;
    }
    file = ownFile.get();
    library = nullptr;
    readOnly = false;
    fileOpen = true;
    afterOpen();
    str255 name(path.c_str(), STRtagOs), where(path.c_str(), STRtagOs);
    CFGrecentAdd(name, where, ICEsettingsGroup, ICEsetRecentPaths, ICEsetRecentNames, ICEcmdRecentFirst,
                 ICEcmdRecentLast);
    return true;
}

// The editor borrows the library's icon file and never closes it; the library pointer is what
// marks this case for closeFile and flushIconCache. Once the old file is closed, a failure here
// leaves the editor with nothing open.
bool iconeditor::openLibrary(tqappfile& lib)
{
    if (!closeFile())
        return false;
    ICTcreate(lib);
    iconfile* f = ICTfile(lib);
    if (!f || !f->isOpen())
        return false;
    file = f;
    library = &lib;
    readOnly = lib.readOnly;
    fileOpen = true;
    afterOpen();
    // The list of recent files gets the library's title text where openFile gives a path.
    const std::string name = plain(lib.internalName);
    CFGrecentAdd(internal(name), internal(ICEtextWith(ICEtxtLibraryTitle, {name})), ICEsettingsGroup,
                 ICEsetRecentPaths, ICEsetRecentNames, ICEcmdRecentFirst, ICEcmdRecentLast);
    return true;
}

// Shared end of openFile and openLibrary, which must have set file, library, readOnly and fileOpen
// first. The first page is loaded directly, without changePage's question, because closeFile has
// already dealt with the previous page.
void iconeditor::afterOpen()
{
    canvas.readOnly = readOnly;
    fillPageList();
    if (!pageList.empty()) {
        pageLine = 1;
        loadPage(pageList.front().id);
    } else {
        clearCanvas();
    }
    setTitle();
    updateLayout();
}

// Creates the file and gives it one page, so the editor starts with something to paint on. The
// result is that of addPage: the file itself stays open even if its first page could not be
// stored.
bool iconeditor::newFile(const std::string& given)
{
    std::string path = given;
    if (path.empty() && !askFile(true, ICEtxtNewTitle, path))
        return false;
    if (!closeFile())
        return false;
    if (ownFile->create(internal(path)) != 0) {
        showText(ICEtext(ICEtxtCreateFailed));
        return false;
    }
    file = ownFile.get();
    library = nullptr;
    readOnly = false;
    fileOpen = true;
    canvas.readOnly = false;
    const bool made = addPage(ICEtext(ICEtxtNewPageName), ICFpageRow16, ICFpageWidth, ICFpageHeight);
    setTitle();
    updateLayout();
    return made;
}

// False only when the user chose to save and the save failed; the file and the changes then stay.
// Answering no drops the changes, and a read-only file is closed without a question.
bool iconeditor::closeFile()
{
    if (!fileOpen)
        return true;
    if (modified() && !readOnly) {
        if (MSGyesNoText(ICEtxtSaveChanges, false) && !savePage())
            return false;
    }
    if (!library)
        file->close();
    // Has to run while file and library are still set: flushIconCache uses them to reload just the
    // library's icons instead of all of them.
    flushIconCache();
    file = nullptr;
    library = nullptr;
    fileOpen = false;
    readOnly = false;
    pageList.clear();
    pageLine = 0;
    clearCanvas();
    setTitle();
    updateLayout();
    return true;
}

// Works on two files of its own, so the file open in the editor is not touched. The pages are
// copied only if the lookup records were, and the callbacks push each name into the status line to
// show progress.
bool iconeditor::copyFile(const std::string& givenFrom, const std::string& givenTo)
{
    std::string from = givenFrom, to = givenTo;
    if (from.empty() && !askFile(false, ICEtxtCopyTitle, from))
        return false;
    if (to.empty() && !askFile(true, ICEtxtNewTitle, to))
        return false;
    iconfile source, target;
    if (source.open(internal(from), true) != 0) {
        showText(ICEtext(ICEtxtOpenFailed));
        return false;
    }
    if (target.create(internal(to)) != 0) {
        showText(ICEtext(ICEtxtCreateFailed));
        return false;
    }
    const std::string lookupText = "Copying Lookup - ", pageText = ICEtext(ICEtxtCopyingPage);
    const bool copied =
        source.copyLookup(target, [&](const std::string& id) { status = lookupText + id; ICEsyncWindow(*this); }) &&
        source.copyPages(target, [&](const std::string& name) { status = pageText + name; ICEsyncWindow(*this); });
    status.clear();
    // Closed before the check below, so that a half-written target is no longer held open when it
    // is removed. The removal may fail quietly; the user is told about the failed copy either way.
    target.close();
    if (!copied) {
        std::error_code ignored;
        std::filesystem::remove(to, ignored);
        showText(ICEtext(ICEtxtCreateFailed));
    }
    ICEsyncWindow(*this);
    return copied;
}

// The state with no page: deletePage and revertPage read page id 0 as nothing to work on, and
// savePage stops at the missing picture. Position 1 keeps the index into the entries valid.
void iconeditor::clearCanvas()
{
    pageId = 0;
    pageFlags = 0;
    entries.fill(ICFpageEntry{});
    pageView.picture.reset();
    pageView.options = ICEpageOptions{};
    pageView.position = 1;
    canvas.modified = false;
    canvas.setSizeClass(ICEsize48);
}

// Rebuilt before the editor is shown. The list holds plain pointers to the open application
// libraries and owns none, which is why ICElibraryClosing has to take a library out again.
void iconeditor::refreshLibraryMenu()
{
    libraryMenu.clear();
    libfile* lib = nullptr;
    while (APPlibNext(lib, false, nullptr) && lib)
        if (auto* app = dynamic_cast<tqappfile*>(lib))
            libraryMenu.push_back(app);
}

// Makes the rest of the program see changed icons. For a library only its own file is reloaded,
// for a separate data file everything is. While the library is going away nothing is reloaded, as
// its icons are about to disappear.
void iconeditor::flushIconCache()
{
    if (libraryGoing)
        return;
    if (library && file)
        ICNreloadFile(file);
    else
        ICNreloadAll();
}

// ---- pages

void iconeditor::fillPageList()
{
    // pageLine counts from 1 and is 0 when the current page is not in the list. It is found again
    // by page id, so it stays right when pages are added or removed.
    pageList = fileOpen ? file->listPages(false, 0, true) : std::vector<ICFpageRow>{};
    pageLine = 0;
    for (size_t i = 0; i < pageList.size(); ++i)
        if (pageList[i].id == pageId)
            pageLine = int(i) + 1;
}

// Replaces the picture without asking, so unsaved paint is lost; changePage is the way in that
// asks first. If the page cannot be read, it returns before any of the editor's state changes.
bool iconeditor::loadPage(int32_t page)
{
    if (!fileOpen || file->loadPage(page) != ICFfound)
        return false;
    pageId = page;
    pageFlags = file->currentFlags();
    pageView.options = ICEoptionsOfFlags(pageFlags);
    pageView.picture = ICMfullPicture(*file, false);
    // A page without a stored picture gets a white one to paint on; the 128 by 128 matters only
    // for a picture page.
    if (!pageView.picture)
        pageView.picture = blankPicture(pageFlags, 128, 128);
    file->readPageIcons(entries, page);
    pageView.position = 1;
    pageView.setCellIndex(1);
    // Row pages open at the first row they have, in the order 16, 32, 48: a page with rows 32 and
    // 48 opens at 32. A page without rows falls back to 16.
    int sizeClass = ICEsize16;
    if (pageView.options.picture)
        sizeClass = ICEsizePicture;
    else if (pageView.options.cells)
        sizeClass = ICEsizeCells;
    else if (!pageView.options.row16)
        sizeClass = pageView.options.row32 ? ICEsize32 : pageView.options.row48 ? ICEsize48 : ICEsize16;
    canvas.setSizeClass(sizeClass);
    canvas.modified = false;
    // Set again on every load because ensureEditedRow may have locked the canvas for the previous
    // page alone.
    canvas.readOnly = readOnly;
    statusFor(0, os::Point{0, 0});
    for (size_t i = 0; i < pageList.size(); ++i)
        if (pageList[i].id == page)
            pageLine = int(i) + 1;
    updateLayout();
    return true;
}

// Yes saves, and a failed save keeps the current page; no clears the mark, so the load below drops
// the changes. A read-only file gets no question.
bool iconeditor::changePage(int32_t page)
{
    if (modified() && !readOnly && fileOpen) {
        if (MSGyesNoText(ICEtxtSaveChanges, false)) {
            if (!savePage())
                return false;
        } else {
            canvas.modified = false;
        }
    }
    return loadPage(page);
}

// Lines count from 1, as pageLine does; a line outside the list is ignored.
void iconeditor::selectPageLine(int line)
{
    if (line < 1 || line > int(pageList.size()))
        return;
    if (changePage(pageList[size_t(line - 1)].id))
        pageLine = line;
}

uint32_t iconeditor::storePageFlags() const { return ICEflagsOfOptions(pageView.options, pageFlags); }

// True also when there was nothing to save or the file is read only, so callers can take it as
// leave to go on. False means the write failed and the picture is still marked as changed.
bool iconeditor::savePage()
{
    if (!modified() || readOnly || !fileOpen || !pageView.picture)
        return true;
    canvas.dropSelection();
    const uint32_t flags = storePageFlags();
    // savePageBitmap has no flags parameter: the file object carries them, so they are set first
    // and put back to pageFlags if the write fails.
    file->setCurrentFlags(flags);
    int32_t page = pageId;
    const int e = file->savePageBitmap(*pageView.picture, page, false);
    // Both 0 and ICFfound count as success here, and likewise in addPage and deletePage.
    if (e != 0 && e != ICFfound) {
        // The stored page is as it was; the editor keeps the changes.
        file->setCurrentFlags(pageFlags);
        return false;
    }
    pageFlags = flags;
    canvas.modified = false;
    flushIconCache();
    return true;
}

// The current page is saved without a question, because addPage goes on to load the new page over
// it. If that save fails, no page is made.
bool iconeditor::newPage(const std::string& name, int kind, int32_t width, int32_t height)
{
    if (!fileOpen || readOnly || !savePage())
        return false;
    uint32_t flags = ICFpageRow16 | ICFpage24Bit;
    if (kind == picturePageKind)
        flags = ICFpagePicture | ICFpage24Bit;
    else if (kind == cellPageKind)
        flags = ICFpageCells | ICFpage24Bit;
    return addPage(name, flags, width, height);
}

// Takes two writes: savePage with page 0 creates the record and hands back the new id, then
// savePageBitmap stores a blank picture under that id. The flags are set before each of them.
bool iconeditor::addPage(const std::string& name, uint32_t flags, int32_t width, int32_t height)
{
    width = std::clamp(width, 1, maxPictureSide);
    height = std::clamp(height, 1, maxPictureSide);
    auto picture = blankPicture(flags, width, height);
    file->setCurrentFlags(flags);
    int32_t page = 0;
    const str255 text = internal(name);
    if (file->savePage(&text, page, nullptr, true, false) != 0)
        return false;
    file->setCurrentFlags(flags);
    const int e = file->savePageBitmap(*picture, page, false);
    if (e != 0 && e != ICFfound) {
        // No page without its picture is left behind.
        file->deletePage(page);
        fillPageList();
        return false;
    }
    // Set before the list is filled, so that fillPageList marks the new page's line.
    pageId = page;
    fillPageList();
    loadPage(page);
    return true;
}

// The question comes last in the condition, so it appears only when there is a page that may be
// deleted. Afterwards the first page left is shown, or the empty canvas.
bool iconeditor::deletePage()
{
    if (!fileOpen || readOnly || !pageId || !MSGyesNoText(ICEtxtDeletePage, false))
        return false;
    const int e = file->deletePage(pageId);
    if (e != ICFfound && e != 0)
        return false;
    // The mark and the id go before the list is read again: paint on a deleted page has nowhere to
    // be saved, and id 0 matches no line.
    canvas.modified = false;
    pageId = 0;
    fillPageList();
    if (!pageList.empty()) {
        pageLine = 1;
        loadPage(pageList.front().id);
    } else {
        clearCanvas();
    }
    flushIconCache();
    updateLayout();
    return true;
}

void iconeditor::revertPage()
{
    if (!fileOpen || !pageId || !MSGyesNoText(ICEtxtRevert, false))
        return;
    canvas.modified = false;
    loadPage(pageId);
}

// With keepSize the old pixels stay at their size from the top left corner and new area shows the
// start colour; otherwise the picture is scaled. The result is written to the file at once,
// together with any paint not yet saved.
bool iconeditor::resizePicturePage(int32_t width, int32_t height, bool keepSize)
{
    if (!fileOpen || readOnly || !pageView.options.picture || !pageView.picture)
        return false;
    width = std::clamp(width, 1, maxPictureSide);
    height = std::clamp(height, 1, maxPictureSide);
    auto resized = std::make_shared<os::Surface>(width, height, 32,
                                                 os::toPixel(os::Color(GDIgetRealColor(ICEstartColour))));
    const os::Surface& old = *pageView.picture;
    if (keepSize) {
        ICFcopyRect(old, qrect{0, 0, old.width() - 1, old.height() - 1}, *resized, 0, 0);
    } else {
        // Takes the nearest source pixel by whole-number division. Going from 32 to 64 wide, x =
        // 10 reads column 10 * 32 / 64 = 5 and the last, x = 63, reads 31, so the index stays
        // inside the old picture.
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                resized->set(x, y, old.get(x * old.width() / width, y * old.height() / height));
    }
    // Holds the old picture until the save has worked, so that a failed one can put it back.
    const std::shared_ptr<os::Surface> before = pageView.picture;
    pageView.picture = resized;
    // Without this mark savePage would return true without writing.
    canvas.modified = true;
    if (!savePage()) {
        pageView.picture = before;
        return false;
    }
    loadPage(pageId);
    return true;
}

// Keeps the canvas on a row the page still has once its options change: if the edited row is gone,
// the first one left of 16, 32 and 48 is taken. Picture and cell pages have no rows to choose
// from.
void iconeditor::ensureEditedRow()
{
    const ICEpageOptions& o = pageView.options;
    canvas.readOnly = readOnly;
    if (o.picture || o.cells || pageView.hasRow(pageView.sizeClass))
        return;
    const int next = o.row16 ? ICEsize16 : o.row32 ? ICEsize32 : o.row48 ? ICEsize48 : 0;
    if (next)
        canvas.setSizeClass(next);
    else
        canvas.readOnly = true;  // no row is left to paint in
}

// ---- positions and icons

void iconeditor::selectPosition(int position)
{
    canvas.dropSelection();
    pageView.setPosition(position);
    canvas.setSizeClass(pageView.sizeClass);
    updateLayout();
}

// Cells count from 1 with four to a row, and a row is one icon, so the row number serves as the
// position. Cell 4 gives (4 - 1) / 4 + 1 = 1 and cell 7 gives 2.
void iconeditor::selectCell(int cell)
{
    canvas.dropSelection();
    pageView.setCellIndex(cell);
    pageView.position = (cell - 1) / 4 + 1;
    canvas.setSizeClass(ICEsizeCells);
    updateLayout();
}

bool iconeditor::chooseSize(int sizeClass)
{
    if (!pageView.hasRow(sizeClass))
        return false;
    canvas.setSizeClass(sizeClass);
    for (iconsizeview& v : sizeViews)
        v.chosen = v.sizeClass == sizeClass;
    updateLayout();
    return true;
}

// Changes the icon's record in the file at once, apart from the picture and savePage, so
// revertPage does not undo it. The entries are read again to match the file.
bool iconeditor::setDefaultSize(int sizeClass)
{
    const uint32_t id = currentIconId();
    if (!fileOpen || readOnly || !id || !pageView.hasRow(sizeClass))
        return false;
    if (file->changeIcon(sizeClass, id, id, nullptr) != ICFfound)
        return false;
    file->readPageIcons(entries, pageId);
    flushIconCache();
    return true;
}

void iconeditor::toggleIconFlag()
{
    const uint32_t id = currentIconId();
    if (!fileOpen || readOnly || !id)
        return;
    ICFpageEntry& e = entries[size_t(pageView.position - 1)];
    // Flips the lowest bit and keeps the others: 5 becomes 4, then 5 again.
    file->setIconFlags(id, e.flags ^ 1u, nullptr);
    file->readPageIcons(entries, pageId);
}

// Only cell pages have hotspots, one for each of the four cells in an icon's row, with k from 1 to
// 4. The record goes to the file at once.
void iconeditor::setHotspot(int k, os::Point point)
{
    if (!fileOpen || readOnly || !pageView.options.cells)
        return;
    // The cell's row is the icon at positions 1 to 4; k its place within the row.
    const int position = pageView.cellRow;
    ICFpageEntry& e = entries[size_t(position - 1)];
    if (!e.id || k < 1 || k > 4)
        return;
    // The four points are stored as one set, so the existing ones are taken first and just one is
    // replaced. An icon without any starts from default points.
    ICFhotspots points = e.hotspots.value_or(ICFhotspots{});
    points[size_t(k - 1)] = ICFpoint{point.x, point.y};
    file->changeIcon(e.defSize, e.id, e.id, &points);
    file->readPageIcons(entries, pageId);
}

// Redraws the icon's cell in one size from its cell in another, at the same position. Only the
// picture in memory changes; savePage writes it later.
bool iconeditor::dragSize(int from, int to)
{
    if (!fileOpen || readOnly || from == to || !pageView.hasRow(from) || !pageView.hasRow(to) || !pageView.picture)
        return false;
    const qrect s = ICFcellRect(pageView.position - 1, from), t = ICFcellRect(pageView.position - 1, to);
    // The rectangles include their right and bottom edges, hence the + 1. Cells are square, so the
    // width serves for both directions: from 32 to 16 wide, x = 5 reads column 5 * 32 / 16 = 10.
    const int32_t sw = s.right - s.left + 1, tw = t.right - t.left + 1;
    const os::Surface source = *pageView.picture;
    for (int32_t y = 0; y < tw; ++y)
        for (int32_t x = 0; x < tw; ++x)
            pageView.picture->set(t.left + x, t.top + y, source.get(s.left + x * sw / tw, s.top + y * sw / tw));
    canvas.loadImage();
    canvas.modified = true;
    return true;
}

// Moves or copies an icon between positions of one page: first the pixels in every row the page
// has, then the records, then the save. It asks only when the target position already has an icon.
bool iconeditor::dragPosition(int from, int to, bool copy)
{
    if (!fileOpen || readOnly || from == to || from < 1 || to < 1 || from > ICFpositions || to > ICFpositions ||
        !pageView.picture || pageView.options.picture || pageView.options.cells)
        return false;
    ICFpageEntry& source = entries[size_t(from - 1)];
    ICFpageEntry& target = entries[size_t(to - 1)];
    if (target.id && !MSGnoYesText(ICEtxtReplaceIcon, false))
        return false;
    for (int s = ICEsize16; s <= ICEsize48; ++s) {
        if (!pageView.hasRow(s))
            continue;
        const qrect a = ICFcellRect(from - 1, s), b = ICFcellRect(to - 1, s);
        ICFcopyRect(*pageView.picture, a, *pageView.picture, b.left, b.top);
        // os::Rect leaves out its right and bottom edges while qrect includes them, hence the + 1.
        if (!copy)
            pageView.picture->fill(os::Rect{a.left, a.top, a.right + 1, a.bottom + 1},
                                   os::toPixel(os::Color(GDIgetRealColor(ICEstartColour))));
    }
    // In a copy an icon at the target keeps its own id and takes the source's default size,
    // hotspots and flags. If there is no icon there, only pixels are copied.
    if (copy) {
        if (target.id) {
            file->changeIcon(source.defSize, target.id, target.id, source.hotspots ? &*source.hotspots : nullptr);
            file->setIconFlags(target.id, source.flags, nullptr);
        }
    } else if (source.id) {
        // A moved icon keeps its id. The records at both positions are changed to id 0 first, then
        // the icon is added at the new position with its old size, hotspots, original measures and
        // flags.
        const ICFpageEntry moved = source;
        if (target.id)
            file->changeIcon(0, target.id, 0, nullptr);
        file->changeIcon(0, moved.id, 0, nullptr);
        file->addIcon(moved.defSize, moved.id, pageId, to, moved.hotspots ? &*moved.hotspots : nullptr, moved.origWidth,
                      moved.origHeight);
        file->setIconFlags(moved.id, moved.flags, nullptr);
    }
    file->readPageIcons(entries, pageId);
    pageView.setPosition(to);
    canvas.setSizeClass(pageView.sizeClass);
    // The records have moved already: the images follow them into the file at once.
    canvas.modified = true;
    savePage();
    updateLayout();
    return true;
}

// Builds a cursor from the chosen cell, or gives 0 if the editor shows no cell page or the bitmaps
// cannot be made. The two bitmaps are deleted here; the cursor is left to the caller.
os::Handle ICEcursorOfCell(const iconeditor& e)
{
    const iconpageview& v = e.pageView;
    if (!e.fileOpen || !v.options.cells || !v.picture)
        return 0;
    const qrect c = ICFcellPageRect(v.cellIndex() - 1);
    const int32_t side = c.right - c.left + 1;
    const os::Pixel clear = v.options.green ? os::toPixel(ICFgreen) : os::kWhitePixel;
    os::Handle colour = os::createBitmap(side, side, 32), mask = os::createBitmap(side, side, 1);
    os::SurfaceRef colours = os::bitmapSurface(colour), masks = os::bitmapSurface(mask);
    if (!colours || !masks) {
        os::deleteObject(colour);
        os::deleteObject(mask);
        return 0;
    }
    for (int32_t y = 0; y < side; ++y) {
        for (int32_t x = 0; x < side; ++x) {
            const os::Pixel p = v.picture->get(c.left + x, c.top + y);
            // The alpha byte is forced to opaque before comparing, so only the colour decides. A
            // transparent pixel is black in the colour bitmap and white in the mask, the pair that
            // lets the screen show through.
            const bool transparent = (p | os::kOpaque) == clear;
            colours->set(x, y, transparent ? os::kBlackPixel : p);
            masks->set(x, y, transparent ? os::kWhitePixel : os::kBlackPixel);
        }
    }
    os::Point hot{0, 0};
    const ICFpageEntry& entry = e.entries[size_t(v.cellRow - 1)];
    if (entry.hotspots) {
        const ICFpoint& p = (*entry.hotspots)[size_t(v.cell - 1)];
        // A hotspot outside the cell is pulled to its edge: in a cell 32 wide, 40 becomes 31 and
        // -3 becomes 0.
        hot = os::Point{std::clamp(p.x, 0, side - 1), std::clamp(p.y, 0, side - 1)};
    }
    os::Handle cursor = os::createIcon(colour, mask, hot, true);
    os::deleteObject(colour);
    os::deleteObject(mask);
    return cursor;
}

// ---- the window's parts

void iconeditor::setTitle()
{
    // The library is tested first, because fileOpen is true for a library too.
    if (library)
        title = ICEtextWith(ICEtxtLibraryTitle, {plain(library->internalName)});
    else if (fileOpen)
        title = ICEtext(ICEtxtTitle) + "- " + file->path();
    else
        title = ICEtext(ICEtxtTitle) + "- " + ICEtext(ICEtxtNothingOpen);
    ICEsyncWindow(*this);
}

void iconeditor::canvasChanged()
{
    ICEsyncWindow(*this);
}

void iconeditor::statusFor(int mode, os::Point point)
{
    status = canvas.statusText(mode, point, pageId, currentIconId());
}

// Works out what is shown and enabled from the page options, the open file and readOnly, then
// passes it to the window. Methods that change any of these call it last.
void iconeditor::updateLayout()
{
    const ICEpageOptions& o = pageView.options;
    const bool picture = fileOpen && o.picture, cells = fileOpen && o.cells;
    gridButton = fileOpen && !o.picture;
    hotspotButton = cells;
    field(ICEfIconId).text = ICEtext(ICEtxtIconId) + std::to_string(currentIconId());
    field(ICEfCursorTest).shown = cells;
    for (int f : {ICEfSize16, ICEfSize32, ICEfSize48})
        field(f).shown = fileOpen && !o.picture && !o.cells;
    field(ICEfPreview).shown = picture;
    field(ICEfPictureFrame).shown = picture;
    field(ICEfPageViewFrame).shown = !picture;
    for (int f = ICEfCaptionFirst; f <= ICEfCaptionLast; ++f) {
        const int n = f - ICEfCaptionFirst;
        // On a cell page captions 0 to 3 take the four cell texts in order. Elsewhere caption 0 is
        // the positions text and caption n takes text n - 1, at most 2, so captions 3 and up share
        // the last one.
        field(f).text = cells ? ICEtext(ICEtxtCellCaptions + std::min(n, 3))
                              : ICEtext(n == 0 ? ICEtxtPositions : ICEtxtCaptions + std::min(n - 1, 2));
        field(f).shown = fileOpen && (o.oldIcons || o.cells) && !(cells && f == ICEfCaptionLast);
    }
    // Replaces what the loop set for the first caption: it is hidden only on a picture page.
    field(ICEfCaptionFirst).shown = !picture;
    for (int f : {ICEfMenuBar, ICEfStatusBar, ICEfToolbar}) {
        const int32_t bit = f == ICEfMenuBar ? ICEpaneMenu : f == ICEfStatusBar ? ICEpaneStatus : ICEpaneToolbar;
        field(f).shown = panes & bit;
    }
    // A read-only editor takes input only in the page list, the menu bar and the toolbar.
    for (auto& [number, f] : fields)
        f.enabled = !readOnly || number == ICEfPageList || number == ICEfMenuBar || number == ICEfToolbar;
    for (iconsizeview& v : sizeViews)
        v.chosen = !o.picture && !o.cells && v.sizeClass == pageView.sizeClass;
    ICEsyncWindow(*this);
}

// ---- the one editor

iconeditor* ICEcurrent() { return theEditor(); }

void ICEsetOpenIconsNotification(bool on) { openIconsNotification() = on; }

// With the notification on, the IDE event is sent in place of opening the editor; shift goes past
// it. An existing editor is reused with its open file and page.
int ICEopenEditor(bool shift)
{
    if (openIconsNotification() && !shift) {
        BASEsendIdeEvent("$v4_openicons", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 9);
        return 0;
    }
    if (!theEditor())
        theEditor() = new iconeditor();
    theEditor()->refreshLibraryMenu();
    ICEopenWindow(*theEditor());
    return 0;
}

// Returns 1 if the current file could not be closed or the library's icon file is not open. A
// library already on show is not opened again, so its unsaved paint stays.
int ICEopenLibraryIcons(tqappfile& lib)
{
    if (!theEditor())
        theEditor() = new iconeditor();
    iconeditor& e = *theEditor();
    e.refreshLibraryMenu();
    if (e.fileOpen && !e.showsLibrary(lib) && !e.closeFile())
        return 1;
    if (!e.showsLibrary(lib) && !e.openLibrary(lib))
        return 1;
    ICEopenWindow(e);
    return 0;
}

// The library leaves the menu even if the editor shows another file, since the menu's pointer to
// it would otherwise dangle.
void ICElibraryClosing(const tqappfile& lib)
{
    iconeditor* e = theEditor();
    if (!e)
        return;
    e->libraryMenu.erase(std::remove(e->libraryMenu.begin(), e->libraryMenu.end(), &lib), e->libraryMenu.end());
    if (!e->showsLibrary(lib))
        return;
    // Set before the save, because both savePage and closeFile flush the icon cache. The page is
    // saved without a question and the mark then cleared, so closeFile neither asks nor refuses.
    e->libraryGoing = true;
    e->savePage();
    e->canvas.modified = false;
    e->closeFile();
    e->libraryGoing = false;
}

void ICEwindowGone()
{
    iconeditor* e = theEditor();
    if (!e)
        return;
    // Cleared first, because closeFile updates the title and layout, which reach for the window
    // that is already gone.
    e->window = nullptr;
    e->windowRoot = nullptr;
    // A page whose save failed keeps the editor (and the changes) for the next opening.
    if (!e->closeFile())
        return;
    e->saveSettings();
    theEditor() = nullptr;
    delete e;
}

// True when no editor is left, also if there was none. The file is closed first, so a failed save
// leaves both window and editor in place.
bool ICEcloseEditor()
{
    iconeditor* e = theEditor();
    if (!e)
        return true;
    if (!e->closeFile())
        return false;
    e->saveSettings();
    ICEcloseWindow(*e);
    theEditor() = nullptr;
    delete e;
    return true;
}
