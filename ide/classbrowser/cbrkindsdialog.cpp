// The class browser's kinds dialog: see cbrkindsdialog.h.
#include "ide/classbrowser/cbrkindsdialog.h"

#include <string>
#include <vector>

#include "core/queue.h"
#include "core/registry.h"
#include "fields/buttons.h"
#include "fields/field.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "fields/tree.h"
#include "ide/classbrowser/browser.h"
#include "ide/classbrowser/cbrlist.h"
#include "ide/dialogbuttons.h"
#include "ide/idenums.h"
#include "listfields/checklist.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"

namespace {

// Puts the class kinds of one library into a check list and turns the checked lines into a new
// filter for that library's class list. CBRopenKindsDialog opens the window first and calls build
// after it, since build sets the title through windowObject. From then on the control holds the
// checks; handleChildEvent copies them back to lines on OK and hands the mask to CBRsetFilter. The
// dialog keeps no pointer to the class list: it holds the library's address and a registered
// reference to the browser, and looks the list up again on OK.
constexpr int32_t allButton = 1, noneButton = 2, listPlace = 3;

// Filled on the first call and kept in a static, so the returned pointer stays valid after the
// call.
const FLDCREATE* dialogRecord()
{
    static FLDCREATE r = [] {
        FLDCREATE c;
        c.kind = CBRkindsDialogId;
        return c;
    }();
    return &r;
}

// The check list holds its own lines: it is bound to no variable.
class kindschecks : public fldchecklist {
public:
    using fldchecklist::fldchecklist;
    std::string getLineText(int32_t n) override { return fldlist::getLineText(n); }
    std::string getSearchText(int32_t n) override { return fldlist::getLineText(n); }
    // With this and refreshData empty, a sync or refresh request leaves the lines and checks put
    // in by build as they are.
    void syncFromList() override {}
    void refreshData(bool) override {}
};

class tkindsdialog : public fldDialogWindow {
public:
    tkindsdialog() : fldDialogWindow(dialogRecord()) {}

    void build(tbrowserlist& list, tclassbrowser* owner)
    {
        library = list.library();
        browser = REGref<fldbasic>(owner, FLDtag);
        lines = CBRkindsDialogLines(list);
        qrect place{4, 4, 150, 200};
        std::string caption;
        IDEtakeStandIn(this, listPlace, place, caption);
        FLDCREATE rec;
        rec.initFromParent(this, nullptr);
        rec.number = listPlace;
        rec.rect = place;
        rec.style |= FLDstyleVisible | FLDstyleVScroll;
        checks = new kindschecks(&rec);
        // One line current at a time, the checks kept apart: a checked line draws as any other.
        checks->setDefaults();
        checks->setList(nullptr, true);
        checks->createWindow(rec);
        for (size_t i = 0; i < lines.size(); ++i) {
            checks->insertLine(int32_t(i + 1), lines[i].text);
            checks->selectLine(int32_t(i + 1), lines[i].checked);
        }
        for (int32_t number : {allButton, noneButton}) {
            qrect r{};
            std::string text;
            if (!IDEtakeStandIn(this, number, r, text))
                continue;
            FLDCREATE b;
            b.initFromParent(this, nullptr);
            b.number = number;
            b.rect = r;
            b.style |= FLDstyleVisible;
            auto* push = new fldpush(&b, 0, PUSHstyleSystem);
            push->setDefaults();
            FLDsetText(push, STRtagOs, text.data(), int32_t(text.size()), false);
            push->createWindow(b);
        }
        IDEmakeOkAndCancel(this);
        str255 title;
        CBRkindsDialogTitle(list, title);
        XWNDsetTitle(windowObject, title);
    }

    // An event dealt with here answers with the empty event and stops; the others go on to the
    // base class.
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override
    {
        // A null child counts as 0, which matches neither button.
        const int32_t number = child ? child->number : 0;
        if (event.code == FLDevClick && (number == allButton || number == noneButton)) {
            // Only the control changes here. The lines vector and the library's filter wait for
            // OK, so Cancel after All or None changes nothing.
            for (int32_t n = 1; n <= checks->getLineCount(); ++n)
                checks->selectLine(n, number == allButton);
            FLDinvalidateTree(checks, true, true, true);
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevOk) {
            for (size_t i = 0; i < lines.size(); ++i)
                lines[i].checked = checks->isLineSelected(int32_t(i + 1));
            // The browser may have gone while the dialog was open, and the library may have lost
            // its row. In both cases no filter is set and the dialog still closes.
            auto* owner = static_cast<tclassbrowser*>(browser.get());
            int32_t row = 0;
            if (owner && CBRisBrowser(owner))
                if (tbrowserlist* list = owner->findLibrary(library, row))
                    CBRsetFilter(owner, list, CBRkindsDialogMask(lines));
            close();
            result = &EVTemptyEvent;
            return;
        }
        if (event.code == FLDevCancel || event.code == FLDevClose) {
            close();
            result = &EVTemptyEvent;
            return;
        }
        fldDialogWindow::handleChildEvent(child, event, result);
    }

    void close()
    {
        if (windowObject)
            XWNDclose(windowObject, 1, 0);
    }

    // Used for comparison only and never read through, so it does no harm once the library is
    // gone.
    const void* library = nullptr;
    REGref<fldbasic> browser;
    // The text and filter bit of each line; the checked members are those of the opening until OK
    // rewrites them.
    std::vector<CBRkindLine> lines;
    fldchecklist* checks = nullptr;
};

// Finds the dialog by its window id; the cast gives null when the window with that id has another
// root field.
tkindsdialog* openDialog()
{
    xwnd* o = XWNDfindById(CBRkindsDialogId);
    return o ? dynamic_cast<tkindsdialog*>(o->rootField) : nullptr;
}

}  // namespace

void CBRopenKindsDialog(tbrowserlist* list, tclassbrowser* browser)
{
    if (!list)
        return;
    // An open dialog comes forward as it is, even when the call is for another library: it keeps
    // its own library and checks.
    if (tkindsdialog* open = openDialog()) {
        XWNDbringToFront(open->windowObject, 1, 0);
        return;
    }
    auto* w = new tkindsdialog();
    xwnd* o = WNDopenDialog(w, CBRkindsDialogId);
    if (!o)
        return;
    // openDialog searches by this id, for a second opening and for the library's closing.
    o->id = CBRkindsDialogId;
    w->build(*list, browser);
    // At the browser's top-left corner, owned by it.
    if (browser && browser->windowObject) {
        qrect at, own;
        XWNDgetWindowRect(browser->windowObject, at);
        XWNDgetWindowRect(o, own);
        // The dialog keeps its size and only moves: with the browser at 100, 50 and the dialog at
        // 20, 30, 220, 330, the result is 100, 50, 300, 350.
        const qrect r{at.left, at.top, at.left + own.right - own.left, at.top + own.bottom - own.top};
        XWNDsetRect(o, &r);
        XWNDsetOwner(o, browser, 0);
    }
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    FLDinvalidateTree(w, true, true, true);
}

// Closes the window directly, not by way of OK, so the checks are dropped.
void CBRkindsDialogLibraryClosed(const void* library)
{
    if (tkindsdialog* open = openDialog(); open && open->library == library)
        open->close();
}
