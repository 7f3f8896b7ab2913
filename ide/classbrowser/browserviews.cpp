// The views of a class browser. See browserviews.h.
#include "ide/classbrowser/browserviews.h"

#include <algorithm>

#include "core/config.h"
#include "core/errors.h"
#include "core/queue.h"
#include "core/texts.h"
#include "core/keys.h"
#include "fields/fieldevent.h"
#include "fields/inplaceedit.h"
#include "ide/idenums.h"
#include "ide/inspector/inspectorgrid.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "notation/classitem.h"
#include "windows/messageboxes.h"
#include "windows/prompt.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/cbrmenus.h"
#include "ide/classbrowser/cbrkinds.h"
#include "ide/classbrowser/cbrlist.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int textDateFormat = 15102;
// Field events of the details view and list notifications of the icon view.
constexpr int32_t viewEventSelection = 5, viewEventOpen = 6;
// These values arrive as wp of FLDmInPlaceOwner in the icon view's eventProc. The two codes above
// are compared with event.code in sendEventToOwner instead, so the sets are not interchangeable
// even though both cover opening and selecting.
constexpr uintptr_t iconDeleteKey = 0, iconOpen = 1, iconSelection = 6;

// The conversion changes a string in place, so it works on a copy and leaves the caller's string
// as it was. The result holds bytes in the internal character set.
std::string plain(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

}  // namespace

// View columns count from 1, so slot 0 of the map is only a filler. For example, 4 gives
// CBRcolDescription, while 0 and 8 are out of range and give 0, which callers treat as no column.
int CBRviewColumn(int viewColumn)
{
    static constexpr int map[] = {0, CBRcolName, CBRcolKindKey, CBRcolSuperclass, CBRcolDescription,
                                  CBRcolCreated, CBRcolModified, CBRcolSize};
    return viewColumn >= 1 && viewColumn <= 7 ? map[viewColumn] : 0;
}

const std::string& CBRdateFormat()
{
    // The resource is read on the first call only. Later calls return the same string, so the
    // reference stays valid but does not follow a later change of the format.
    static const std::string format = [] {
        str255 t;
        RESloadStringConv(textDateFormat, t, STRtagInternal);
        return plain(t);
    }();
    return format;
}

tdetailsview::tdetailsview(const FLDCREATE* record, tclassbrowser* owner) : fldhlist(record), browser(owner) {}

// Builds the text of one cell from the row list. Lines count from 1, and a missing list or a line
// outside it gives an empty string. Without a class view the rows are libraries and only view
// columns 1 and 2 have text.
std::string tdetailsview::cellText(int32_t line, int viewColumn)
{
    qlist* list = getList();
    if (!list || line < 1 || line > list->rowCount())
        return {};
    str255 text;
    if (!browser || !browser->classView) {
        const int column = viewColumn == 1 ? CBRlibColName : viewColumn == 2 ? CBRlibColPath : 0;
        if (column)
            CBRcellText(*list, line, column, text);
        return plain(text);
    }
    const int column = CBRviewColumn(viewColumn);
    // The name or description cell being edited gives no text of its own, and the name keeps just
    // its indent. An unmapped column also ends here with an empty string, because view column 1 is
    // always mapped.
    if (!column || (line == editedLine && viewColumn == editedColumn && (viewColumn == 1 || viewColumn == 4)))
        return viewColumn == 1 ? std::string(CBRnameIndent) : std::string();
    switch (column) {
    case CBRcolName: CBRcellText(*list, line, column, text); return CBRnameIndent + plain(text);
    // Only the low 16 bits select the kind name: a cell value of 0x10003 is looked up as 3.
    case CBRcolKindKey: return CBRkindNameText(CBRcellInt(*list, line, column) & 0xFFFF);
    case CBRcolSize: return std::to_string(CBRcellInt(*list, line, column));
    case CBRcolCreated:
    case CBRcolModified: {
        fldvalbuf v;
        list->getColVal(line, column, 127, 0, v);
        // A cell that does not hold a date stays empty and is not formatted.
        if (v.type() != fftDate)
            return {};
        str255 format;
        format.set(CBRdateFormat().data(), int(CBRdateFormat().size()), STRtagInternal);
        v.setDateFormat(format);
        v.getChar(text);
        return plain(text);
    }
    default: CBRcellText(*list, line, column, text); return plain(text);
    }
}

// Joins the cells with tabs, seven columns for classes and two for libraries. Empty cells still
// get their tab, so a class line always has six separators and the columns stay aligned.
std::string tdetailsview::getLineText(int32_t n)
{
    const int columns = browser && browser->classView ? 7 : 2;
    std::string line;
    for (int c = 1; c <= columns; ++c) {
        if (c > 1)
            line += '\t';
        line += cellText(n, c);
    }
    return line;
}

// The icons carry their names below them.
ticonview::ticonview(const FLDCREATE* record, tclassbrowser* owner) : fldicons(record, false), browser(owner)
{
    iconMode |= ICONSmLabels;
}

bool ticonview::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (browser && event.code == viewEventOpen) {
        browser->onKey(event.key);
        return true;
    }
    // A selection is passed on to the base class after the inspector has been told, whereas an
    // open event ends above and never reaches it.
    if (browser && event.code == viewEventSelection)
        browser->followInspector();
    return fldicons::sendEventToOwner(event, result);
}

// ---- in-place editing

namespace {

constexpr int actionRenameWithReferences = 71;

str255 internalOf(const std::string& s)
{
    str255 t;
    // The length is capped at 255 bytes before the copy, so from 300 bytes of input only the first
    // 255 are taken.
    t.set(reinterpret_cast<const unsigned char*>(s.data()), int(std::min<size_t>(s.size(), 255)), STRtagInternal);
    return t;
}

void showText(int number, const strxxx* name)
{
    str255 t;
    RESloadStringConv(number, t, STRtagInternal);
    if (name)
        t.insertstr(*name);
    MSGokIcon(t, false);
}

}  // namespace

// Decides whether a cell may be edited. CBRfinishEdit asks again before storing, so a rule added
// here also guards the write. Only classes can be edited, never library rows, and only their name
// or description.
bool CBRcanEdit(tclassbrowser* browser, int32_t line, int viewColumn)
{
    tbrowserlist* list = browser ? browser->currentList() : nullptr;
    if (!browser || !browser->classView || !list || line < 1 || line > list->shown().rowCount())
        return false;
    // View column 0 stands for the name. The icon view passes it, since its labels have no
    // columns.
    const int column = viewColumn ? CBRviewColumn(viewColumn) : CBRcolName;
    if (column != CBRcolName && column != CBRcolDescription)
        return false;
    const CLASSREF cls = list->classOfRow(line, false);
    if (!cls.library || cls.number == CBRsettingsClass)
        return false;
    if (CBRheldByVersionControl(cls.library, cls.number) || CBRiconState(cls.library, cls.number) == 1)
        return false;
    // A system table may get a new description but not a new name.
    return column == CBRcolDescription || cls.library->getClassKind(cls.number) != LIBkindSystemTable;
}

// Stores an edited name or description for both views. True means the edit is accepted, including
// a name that did not change; false means it was refused and nothing was written to the list.
bool CBRfinishEdit(tclassbrowser* browser, int32_t line, int viewColumn, const std::string& edited)
{
    if (!CBRcanEdit(browser, line, viewColumn))
        return false;
    tbrowserlist* list = browser->currentList();
    const CLASSREF cls = list->classOfRow(line, false);
    const bool name = !viewColumn || CBRviewColumn(viewColumn) == CBRcolName;
    str255 text = internalOf(edited);
    int action = NOTactionDescribe;
    if (name) {
        text.trim(true, true);
        str255 old;
        cls.library->getClassName(cls.number, old);
        old.convertCharset(STRtagInternal);
        // Both names are in the internal character set by now, so they can be compared. An
        // unchanged name returns before the checks, the question and the library call.
        if (text.compare(old, false) == 0)
            return true;
        if (text.isEmpty()) {
            showText(CBRtxtNameEmpty, nullptr);
            return false;
        }
        int32_t other = 0;
        int kind = 0;
        // A match that is the class itself does not count as taken, which is why the found number
        // is compared with cls.number.
        if (cls.library->findClassByName(text, other, kind, true, true) && other != cls.number) {
            showText(CBRtxtNameTaken, nullptr);
            return false;
        }
        action = NOTactionRename;
        int32_t dontAsk = 0;
        CFGget(CBRsettingsGroup, CBRcfgDontAskRename, dontAsk, 0);
        // The question is skipped while the browser is busy or once the user has chosen not to be
        // asked; the action then stays NOTactionRename. The answer only picks between the two
        // rename actions, and neither choice cancels the rename.
        if (!browser->busy && dontAsk == 0) {
            str255 question;
            RESloadStringConv(CBRtxtRenameQuestion, question, STRtagInternal);
            question.insertstr(old);
            MISCmessageRequest request(question, CBRtxtRenameWindowKind);
            MISCrunModalWindow(request, browser);
            action = request.result == 1 ? actionRenameWithReferences : NOTactionRename;
            if (request.checked) {
                CFGsetValue(CBRsettingsGroup, CBRcfgDontAskRename, 1);
                CFGsave();
            }
        }
    }
    // References are the class's own business: both rename forms rename it in its library.
    const int error = NOTclassAction(action == actionRenameWithReferences ? NOTactionRename : action, cls.library,
                                     cls.number, &text, 0, false, nullptr);
    // On failure the function leaves before the property notice and the cell update, so the list
    // keeps showing the old text.
    if (error) {
        ERRreportNoLocation(false, error);
        return false;
    }
    PRPpropertyChanged(name ? CBRpropName : CBRpropDescription, false);
    bool hidden = false;
    // The row is looked up again by class number, so the write does not rely on the class still
    // being at the line where editing began. The lookup also tells whether the row is in the
    // hidden or the shown list, and a result of 0 skips the write.
    if (const int32_t row = list->findClass(cls.number, hidden))
        CBRsetCellText(hidden ? list->hidden() : list->shown(), row, name ? CBRcolName : CBRcolDescription, text);
    browser->redrawViews();
    return true;
}

// Ends the busy state and releases a call that was held back in pendingCall. The pointer is
// cleared before the call is queued, so the same call cannot be queued twice from here.
void CBReditEnded(tclassbrowser* browser)
{
    if (!browser)
        return;
    browser->busy = 0;
    if (qevent* call = browser->pendingCall) {
        browser->pendingCall = nullptr;
        EVTmainQueue()->insertAfterPending(call);
    }
}

intptr_t tdetailsview::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmInPlaceOwner && wp == HLaskStore && lp) {
        const auto* commit = reinterpret_cast<const FLDinplaceCommit*>(lp);
        // The return value answers the store request: 1 accepts the text, 0 refuses it. A null
        // browser is refused too, because CBRcanEdit checks for it.
        return CBRfinishEdit(browser, editedLine, editedColumn, commit->text) ? 1 : 0;
    }
    if (message == FLDmInPlaceOwner && wp == HLaskEditEnded) {
        // The base class handles the end of the edit first; only then is busy cleared and a
        // waiting call queued, so that call does not run ahead of the base class's own work.
        const intptr_t answer = fldhlist::eventProc(win, message, wp, lp, flag);
        CBReditEnded(browser);
        return answer;
    }
    return fldhlist::eventProc(win, message, wp, lp, flag);
}

bool tdetailsview::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (browser && message == FLDmKeyDown && !editedLine && CBRmenuKey(*browser, key))
        return true;
    // While a cell is being edited editedLine is not 0, so Delete and the menu keys go to the base
    // class and act on the text instead of the class.
    if (browser && key.isVirtual() && key.getVChar() == VCHdelete && !editedLine) {
        browser->deleteCommand();
        return true;
    }
    return fldhlist::keyEvent(win, message, key, flag);
}

bool tdetailsview::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (browser && event.code == viewEventOpen) {
        browser->onKey(event.key);
        return true;
    }
    if (browser && event.code == viewEventSelection)
        browser->followInspector();
    return fldhlist::sendEventToOwner(event, result);
}

bool tdetailsview::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // The right button: the line under it becomes the only selected line unless it is selected,
    // then the browser's context menu for it opens there.
    if (browser && message == os::msg::rButtonDown && !editedLine) {
        const int32_t line = lineAtPoint(point);
        if (line > 0 && line <= getLineCount() && !isLineSelected(line))
            setCurrentLine(line, true);
        CBRcontextMenu(*browser, line > 0 && line <= getLineCount() ? line : 0, win, point);
        return true;
    }
    return fldhlist::mouseEvent(win, message, key, point, flag);
}

bool ticonview::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (browser && message == FLDmKeyDown && CBRmenuKey(*browser, key))
        return true;
    return fldicons::keyEvent(win, message, key, flag);
}

bool ticonview::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (browser && message == os::msg::rButtonDown) {
        const int32_t line = hitTest(point);
        if (line > 0 && !isLineSelected(line))
            setCurrentLine(line, true);
        CBRcontextMenu(*browser, line > 0 ? line : 0, win, point);
        return true;
    }
    return fldicons::mouseEvent(win, message, key, point, flag);
}

intptr_t ticonview::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (browser && message == FLDmInPlaceOwner) {
        switch (wp) {
        case iconDeleteKey: browser->deleteCommand(); return 1;
        case iconOpen: browser->onKey(lp ? *reinterpret_cast<const qkey*>(lp) : qkey{}); return 1;
        // Unlike the delete and open cases, a selection breaks out of the switch, so the base
        // class still receives it after the inspector has followed.
        case iconSelection: browser->followInspector(); break;
        default: break;
        }
    }
    // A label edited in place renames the class; the list's cell is written by the rename.
    if (message == FLDmInPlaceOwner && wp == ICONSaskStore && lp) {
        const auto* commit = reinterpret_cast<const FLDinplaceCommit*>(lp);
        // The commit's ownValue serves as the row number and is checked against the shown rows in
        // CBRcanEdit. Column 0 makes the edit a rename.
        return CBRfinishEdit(browser, commit->ownValue, 0, commit->text) ? 1 : 0;
    }
    if (message == FLDmInPlaceOwner && wp == ICONSaskRenameEnded) {
        const intptr_t answer = fldicons::eventProc(win, message, wp, lp, flag);
        CBReditEnded(browser);
        return answer;
    }
    return fldicons::eventProc(win, message, wp, lp, flag);
}
