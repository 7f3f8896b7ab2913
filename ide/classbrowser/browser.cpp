// The class browser window: opening, the chain of open browsers, the two views and display
// modes, the status line, the settings it keeps and the window messages it answers. See
// browser.h.
#include "ide/classbrowser/browser.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "core/command.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/keys.h"
#include "core/texts.h"
#include "fields/container.h"
#include "fields/field.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/classbrowser/browserviews.h"
#include "ide/classbrowser/cbrcopy.h"
#include "ide/classbrowser/cbrkinds.h"
#include "ide/classbrowser/cbrlist.h"
#include "ide/classbrowser/cbrmenus.h"
#include "ide/idenums.h"
#include "ide/inspector/inspectorgrid.h"
#include "library/idetable.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "notation/item.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

struct browserGlobals {
    tclassbrowser* chain = nullptr;
    bool singleRead = false;
    bool single = false;
    tclassbrowser* acting = nullptr;
    int32_t ebWidth = -1;
};

browserGlobals& globals()
{
    static browserGlobals g;
    return g;
}

constexpr int ideObjectTask = 9;
constexpr int ideObjectDeploy = 8;
constexpr int16_t windowInstanceItem = 24;
constexpr int extendedStyleIndex = -20;
constexpr int placementGroup = 508, placementId = 4;

str255 loaded(int number)
{
    str255 t;
    RESloadStringConv(number, t, STRtagInternal);
    return t;
}

std::string plain(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

void readSingleWindow()
{
    browserGlobals& g = globals();
    if (g.singleRead)
        return;
    int32_t v = 0;
    CFGget(CBRsettingsGroup, CBRcfgSingleWindow, v, 0);
    g.single = v != 0;
    g.singleRead = true;
}

// The width IDE object 8 asks the first window to leave free at its left, asked once a run.
int32_t deployWidth()
{
    browserGlobals& g = globals();
    if (g.ebWidth < 0) {
        fldvalbuf result;
        result.setLong(0);
        BASEsendIdeEvent("$eb_width", &result, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, ideObjectDeploy);
        bool ok = false;
        const int32_t w = result.getLongConv(ok);
        g.ebWidth = ok && w > 0 ? w : 0;
    }
    return g.ebWidth;
}

qrect fitToScreen(qrect r)
{
    const qrect area = WNDworkArea();
    const int32_t width = std::min(r.right - r.left, area.right - area.left);
    const int32_t height = std::min(r.bottom - r.top, area.bottom - area.top);
    r.left = std::clamp(r.left, area.left, area.right - width);
    r.top = std::clamp(r.top, area.top, area.bottom - height);
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}

void setNoStatusFlag(fldbasic* view, bool statusHidden)
{
    if (!view)
        return;
    const os::Win win = FLDgetHwnd(view);
    if (!win)
        return;
    uint32_t style = WNDgetWindowLong(win, extendedStyleIndex);
    style = statusHidden ? style | CBRnoStatusFlag : style & ~CBRnoStatusFlag;
    WNDsetWindowLong(win, extendedStyleIndex, style);
}

template <class View>
View* makeView(tclassbrowser* browser, const qrect& place)
{
    FLDCREATE rec;
    rec.initFromParent(browser, nullptr);
    rec.number = 0;
    rec.rect = place;
    auto* view = new View(&rec, browser);
    view->updateFlags |= FLDuClassField;
    view->setDefaults();
    view->createWindow(rec);
    return view;
}

}  // namespace

// ---- the chain and the globals

tclassbrowser* CBRfirstBrowser() { return globals().chain; }

bool CBRisBrowser(const void* object)
{
    for (tclassbrowser* b = globals().chain; b; b = b->nextBrowser)
        if (b == object)
            return true;
    return false;
}

bool CBRsingleWindow()
{
    readSingleWindow();
    return globals().single;
}

void CBRsetSingleWindow(bool on)
{
    readSingleWindow();
    globals().single = on;
}

tclassbrowser* CBRactingBrowser() { return globals().acting; }
void CBRsetActingBrowser(tclassbrowser* browser) { globals().acting = browser; }

void CBRresetForTests()
{
    browserGlobals& g = globals();
    g.singleRead = false;
    g.single = false;
    g.acting = nullptr;
    g.ebWidth = -1;
}

void WNDclearMinMaxInfo(void* record) { std::memset(record, 0, 40); }

void CBRcountsText(int32_t shown, int32_t hidden, int textOne, int textMany, strxxx& out)
{
    str255 text = loaded(shown == 1 ? textOne : textMany);
    if (shown != 1)
        text.insertstr(str255(std::to_string(shown).c_str(), STRtagInternal));
    if (hidden) {
        str255 more = loaded(CBRtxtHiddenCount);
        more.insertstr(str255(std::to_string(hidden).c_str(), STRtagInternal));
        text.concat(more);
    }
    out = text;
}

bool CBROWSEuniqueName(str255& name, tqappfile* library, bool underscore)
{
    name.convertCharset(STRtagInternal);
    const std::string base = plain(name);
    int32_t number = 0;
    int kind = 0;
    for (int counter = 1; library && library->findClassByName(name, number, kind, true, true); ++counter) {
        if (counter > 100) {
            MSGokTextIcon(CBRtxtTooManyNames, MSGiconWarning);
            return false;
        }
        const std::string next = base + (underscore ? "_" : " ") + std::to_string(counter);
        name.set(next.c_str(), STRtagInternal);
    }
    return true;
}

bool CBRuniqueNameIn(tclassbrowser*, str255& name, const tbrowserlist& list)
{
    return CBROWSEuniqueName(name, list.library(), false);
}

// ---- the window

tclassbrowser::tclassbrowser(const FLDCREATE* record) : fldDialogWindow(record), libraries_(new qlist(LSTstandard))
{
    const fftdesc columns[] = {{fftChar, 0, 255}, {fftInteger, 0, 0}, {fftInteger, 0, 0}, {fftChar, 0, 255}};
    for (const fftdesc& c : columns)
        libraries_->addColumn(nullptr, c);
}

tclassbrowser::~tclassbrowser()
{
    browserGlobals& g = globals();
    for (tclassbrowser** p = &g.chain; *p; p = &(*p)->nextBrowser)
        if (*p == this) {
            *p = nextBrowser;
            break;
        }
    if (g.acting == this)
        g.acting = nullptr;
    CBRforgetDropTarget(this);
    // The views are children of the window: they let go of the lists before the lists go.
    if (detailsView)
        detailsView->setList(nullptr, false);
    if (iconView)
        iconView->setIconList(nullptr, false, 1, 1);
    delete pendingCall;
    PRPdetach(this);
}

int CBRopenBrowser(tqappfile* library, const qrect* rect, const CBRviewSettings* settings, tclassbrowser** made)
{
    if (made)
        *made = nullptr;
    CBRbuildKindTable();
    readSingleWindow();
    FLDCREATE rec;
    rec.kind = CBRwindowId;
    auto* w = new (std::nothrow) tclassbrowser(&rec);
    if (!w)
        return CBRerrNoWindow;
    xwnd* o = WNDopenDialog(w, CBRwindowId);
    if (!o)
        return CBRerrNoWindow;
    CBRbuildMenuBar(*w);
    w->toolbar = WNDfieldByNumber(w, CBRfieldToolbar);
    w->statusBar = WNDfieldByNumber(w, CBRfieldStatusBar);
    fldbasic* place = WNDfieldByNumber(w, CBRfieldViews);
    qrect viewsRect{0, 0, 299, 159};
    if (place)
        FLDgetRectInParent(place, viewsRect);
    // A toolbar that is only the template's stand-in has no controls to show: the views take its
    // place.
    if (w->toolbar && dynamic_cast<fldDialogField*>(w->toolbar)) {
        qrect t;
        FLDgetRectInParent(w->toolbar, t);
        viewsRect.top = std::min(viewsRect.top, t.top);
        FLDshowWindow(w->toolbar, false);
        w->toolbar = nullptr;
    }
    w->iconView = makeView<ticonview>(w, viewsRect);
    w->detailsView = makeView<tdetailsview>(w, viewsRect);
    if (place)
        FLDshowWindow(place, false);
    w->fillLibraryList(library);
    w->classView = library && w->currentLibrary() == library ? 1 : 0;
    int32_t mode = CBRmodeLargeIcons, panes = 7;
    if (settings) {
        mode = settings->viewMode;
        panes = settings->paneFlags;
    } else {
        CFGget(CBRsettingsGroup, CBRcfgViewMode, mode, CBRmodeLargeIcons);
        CFGget(CBRsettingsGroup, CBRcfgPanes, panes, 7);
    }
    if (mode < CBRmodeLargeIcons || mode > CBRmodeDetails)
        mode = CBRmodeLargeIcons;
    w->paneFlags = uint16_t(panes & 7);
    int32_t widths[8] = {};
    if (CFGgetShortList(CBRsettingsGroup, CBRcfgLibraryWidths, widths, 3)) {
        std::copy(widths, widths + 3, w->libraryWidths);
        w->widthFlags |= 1;
    }
    if (CFGgetShortList(CBRsettingsGroup, CBRcfgClassWidths, widths, 8)) {
        std::copy(widths, widths + 8, w->classWidths);
        w->widthFlags |= 2;
    }
    if (rect) {
        const qrect r = fitToScreen(*rect);
        XWNDsetRect(o, &r);
    } else {
        CFGrect saved;
        CFGgetRect(CBRsettingsGroup, saved);
        if (saved.right > saved.left && saved.bottom > saved.top) {
            const qrect r{saved.left, saved.top, saved.right, saved.bottom};
            XWNDsetRect(o, &r);
        } else {
            int32_t placed = 0;
            CFGget(placementGroup, placementId, placed, 0);
            if (APPlibOptionFlag() && placed == 0)
                if (const int32_t width = deployWidth()) {
                    qrect r;
                    XWNDgetWindowRect(o, r);
                    r.left += width;
                    r.right += width;
                    XWNDsetRect(o, &r);
                }
        }
    }
    w->showMode();
    w->viewMode = 0;  // no view shown yet: the first mode always applies
    w->setViewMode(mode);
    w->updateToolbar();
    FLDshowWindow(w->menuBar, (w->paneFlags & CBRpaneMenuBar) != 0);
    FLDshowWindow(w->toolbar, (w->paneFlags & CBRpaneToolbar) != 0);
    FLDshowWindow(w->statusBar, (w->paneFlags & CBRpaneStatusBar) != 0);
    w->nextBrowser = globals().chain;
    globals().chain = w;
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 1);
    if (made)
        *made = w;
    return 0;
}

int BRWopenLibraryBrowser(tqappfile* library) { return CBRopenBrowser(library, nullptr, nullptr); }

int CBRopenCommand(const qkey& key)
{
    if (APPlibOptionFlag() && BASEfindIdeObject(ideObjectTask)) {
        fldvalbuf empty, result;
        empty.setEmptyChar(0);
        BASEsendIdeEvent("$v4_openbrowser", &result, nullptr, nullptr, &empty, nullptr, nullptr, nullptr,
                         ideObjectTask);
        // The IDE opened a browser of its own; window-instance flag 4 belongs to the window layer.
        const bool opened = result.type() == fftItemRef && result.getItemRef(false, false) &&
                            result.getItemRef(false, false)->id() == windowInstanceItem;
        if (opened && !(key.isShift() && key.isCtrl() && key.isAlt()))
            return 0;
    }
    const bool single = CBRsingleWindow();
    for (tclassbrowser* b = CBRfirstBrowser(); b; b = b->nextBrowser)
        if (single || !b->classView) {
            XWNDbringToFront(b->windowObject, 1, 1);
            return 0;
        }
    return CBRopenBrowser(nullptr, nullptr, nullptr);
}

int CBRapplicationCommand(qcmdevent& command)
{
    if (command.command == CBRwindowId)
        return CBRopenCommand(command.key);
    return 0;
}

// ---- views and display modes

qlist* tclassbrowser::boundList()
{
    if (!classView)
        return libraries_.get();
    tbrowserlist* list = currentList();
    return list ? &list->shown() : nullptr;
}

fldbasic* tclassbrowser::visibleView()
{
    return viewMode == CBRmodeDetails ? static_cast<fldbasic*>(detailsView) : static_cast<fldbasic*>(iconView);
}

void tclassbrowser::bindViews()
{
    qlist* list = boundList();
    // Several classes may be chosen at once; one library at a time.
    for (fldlist* view : {static_cast<fldlist*>(detailsView), static_cast<fldlist*>(iconView)})
        if (view)
            view->optionsA = uint8_t(classView ? view->optionsA | LSTaMultiple : view->optionsA & ~LSTaMultiple);
    if (detailsView) {
        detailsView->setList(list, false);
        detailsView->alwaysColumns = true;
    }
    if (iconView)
        iconView->setIconList(list, false, int16_t(classView ? CBRcolIcon : CBRlibColIcon), int16_t(CBRcolName));
    redrawViews();
}

void tclassbrowser::redrawViews()
{
    if (detailsView)
        detailsView->reload();
    if (iconView)
        iconView->reload();
}

void tclassbrowser::captureWidths()
{
    if (!detailsView)
        return;
    const int32_t columns = detailsView->columnCount();
    if (columns == 2) {
        for (int i = 0; i < 2; ++i)
            libraryWidths[i] = detailsView->columns[size_t(i)]->width;
        widthFlags |= 1;
    } else if (columns == 7) {
        for (int i = 0; i < 7; ++i)
            classWidths[i] = detailsView->columns[size_t(i)]->width;
        widthFlags |= 2;
    }
}

void tclassbrowser::showMode()
{
    captureWidths();
    tbrowserlist* list = currentList();
    if (classView && !list)
        classView = 0;
    const bool known = classView ? (widthFlags & 2) : (widthFlags & 1);
    const int16_t* widths = classView ? classWidths : libraryWidths;
    if (detailsView) {
        detailsView->setColumnWidths(plain(loaded(classView ? CBRtxtClassWidths : CBRtxtLibraryWidths)));
        if (known)
            for (int32_t i = 0; i < detailsView->columnCount(); ++i)
                if (widths[i] > 0)
                    detailsView->columns[size_t(i)]->width = widths[i];
    }
    if (!classView) {
        XWNDsetTitle(windowObject, loaded(CBRtxtLibrariesTitle));
        viewLibrary = libraryOfRow(1);
    } else {
        int32_t row = libraries_->curRow();
        str255 name;
        CBRcellText(*libraries_, row, CBRlibColName, name);
        XWNDsetTitle(windowObject, name);
        if (!list->filled())
            list->fill();
        viewLibrary = list->library();
    }
    bindViews();
    showCounts();
}

void tclassbrowser::setViewMode(int32_t mode)
{
    if (mode == viewMode || mode < CBRmodeLargeIcons || mode > CBRmodeDetails)
        return;
    const int32_t old = viewMode;
    const bool iconsBefore = old == CBRmodeLargeIcons || old == CBRmodeSmallIcons;
    const bool iconsAfter = mode != CBRmodeDetails;
    if (old == CBRmodeDetails || old == 0)
        FLDshowWindow(detailsView, false);
    if (!iconsAfter || old == 0)
        FLDshowWindow(iconView, false);
    if (iconView && iconsAfter) {
        iconView->iconMode = uint8_t(mode == CBRmodeSmallIcons ? (iconView->iconMode | ICONSmSmall)
                                                               : (iconView->iconMode & ~ICONSmSmall));
        iconView->layout(true, true);
    }
    if (old == CBRmodeDetails)
        sortDirections = 0;
    viewMode = mode;
    setNoStatusFlag(detailsView, !(paneFlags & CBRpaneStatusBar));
    if (!iconsAfter || !iconsBefore)
        FLDshowWindow(visibleView(), true);
}

void tclassbrowser::setStatus(const strxxx& text)
{
    status_ = plain(text);
    if (statusBar)
        FLDsetText(statusBar, STRtagInternal, status_.data(), int32_t(status_.size()), true);
}

void tclassbrowser::showCounts()
{
    str255 text;
    if (!classView) {
        CBRcountsText(libraries_->rowCount(), 0, CBRtxtOneLibrary, CBRtxtLibraries, text);
    } else if (tbrowserlist* list = currentList()) {
        CBRcountsText(list->shown().rowCount(), list->hidden().rowCount(), CBRtxtOneClass, CBRtxtClasses, text);
    } else {
        text.set("", STRtagInternal);
    }
    setStatus(text);
}

void tclassbrowser::saveSettings()
{
    qrect r;
    XWNDgetWindowRect(windowObject, r);
    CFGsetRect(CBRsettingsGroup, CFGrect{r.left, r.top, r.right, r.bottom});
    CFGsetValue(CBRsettingsGroup, CBRcfgViewMode, viewMode);
    CFGsetValue(CBRsettingsGroup, CBRcfgPanes, paneFlags);
    CFGsetValue(CBRsettingsGroup, CBRcfgSingleWindow, CBRsingleWindow() ? 1 : 0);
    captureWidths();
    if (widthFlags & 1) {
        int32_t w[3] = {libraryWidths[0], libraryWidths[1], libraryWidths[2]};
        CFGsetShortList(CBRsettingsGroup, CBRcfgLibraryWidths, w, 3);
    }
    if (widthFlags & 2) {
        int32_t w[8];
        std::copy(classWidths, classWidths + 8, w);
        CFGsetShortList(CBRsettingsGroup, CBRcfgClassWidths, w, 8);
    }
    CFGsave();
}

void tclassbrowser::togglePane(uint16_t pane)
{
    paneFlags ^= pane;
    const bool on = (paneFlags & pane) != 0;
    switch (pane) {
    case CBRpaneToolbar: FLDshowWindow(toolbar, on); break;
    case CBRpaneStatusBar:
        FLDshowWindow(statusBar, on);
        if (viewMode == CBRmodeDetails)
            setNoStatusFlag(detailsView, !on);
        break;
    case CBRpaneMenuBar:
        FLDshowWindow(menuBar, on);
        // The toolbar's border specification starts with 255 while the menu bar is above it.
        toolbarStates.borderFirstByte = on ? 255 : 0;
        break;
    default: break;
    }
}

// ---- messages

intptr_t tclassbrowser::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case CBRmsgMenuOpening:
        switch (int(wp)) {
        case CBRmenuView: updateViewMenu(); return 1;
        case CBRmenuClass: updateClassMenu(); return 1;
        case CBRmenuLibrary: updateLibraryMenu(); return 1;
        default: break;
        }
        break;
    case CBRmsgMenuCommand: doCommand(int(wp), int32_t(lp), 0, true); return 1;
    case CBRmsgEditCommand:
        if (wp == CBRgroupEdit && (lp == CBReditPaste || lp == CBReditCopy)) {
            batch |= 1;
            if (lp == CBReditPaste)
                CBRpasteFromClipboard(this);
            else
                CBRcopyToClipboard(this);
            batch &= ~1;
            eventProc(win, CBRmsgStatus, 2, 0, flag);
            return 1;
        }
        if (wp == CBRgroupPrint && lp == CBReditPrint) {
            doCommand(CBRcmdPrint, 0, 0, false);
            return 1;
        }
        if (wp == CBRgroupPrint && lp == CBReditProperties) {
            doCommand(CBRcmdProperties, 0, 0, false);
            return 1;
        }
        break;
    case CBRmsgContextMenu: updateViewMenu(); return 1;
    case CBRmsgStatus:
        if (wp == 1 && lp) {
            setStatus(*reinterpret_cast<const strxxx*>(lp));
            return 1;
        }
        if (wp == 2) {
            if (classView && !currentList())
                setStatus(str255("", STRtagInternal));
            else
                showCounts();
            return 1;
        }
        break;
    default: break;
    }
    return fldDialogWindow::eventProc(win, message, wp, lp, flag);
}

bool tclassbrowser::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message == FLDmKeyDown && CBRmenuKey(*this, key))
        return true;
    tbrowserlist* list = currentList();
    if (classView && list && key.isCtrl() && key.isShift() && !key.isAlt()) {
        uint32_t c = key.isCharacter() ? key.getChar() : 0;
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        if (c && c != ' ') {
            const std::string letters = plain(loaded(CBRtxtFilterKeys));
            std::string upper = letters;
            for (char& ch : upper)
                ch = char(std::toupper(static_cast<unsigned char>(ch)));
            const size_t at = upper.find(char(c));
            if (at != std::string::npos) {
                const uint32_t mask = at == 0 ? CBRfilterEverything : 1u << at;
                CBRsetFilter(this, list, mask);
                return true;
            }
        }
    }
    return fldDialogWindow::keyEvent(win, message, key, flag);
}

bool tclassbrowser::sendEventToOwner(fldevent& event, qevent*& result)
{
    return fldDialogWindow::sendEventToOwner(event, result);
}

str255 CBRtextWithName(int text, const strxxx& name)
{
    str255 t;
    RESloadStringConv(text, t, STRtagInternal);
    str255 n(name);
    n.convertCharset(STRtagInternal);
    t.insertstr(n);
    return t;
}
