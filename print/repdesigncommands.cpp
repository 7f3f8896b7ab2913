// print/repdesigncommands: the command surface of the report design window: the design-menu
// and toolbar commands, the design sub-commands of message 1037, the report class's section
// properties in the window's notation, and the class-change notifications.
//
// Design-menu commands arrive as message 1031 with the command id in wp; notification 45 carries
// the property id in the low 16 bits of its second value and its flag in bit 16.
#include <algorithm>

#include "fields/tree.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/repdesignorder.h"
#include "print/repdesignwin.h"
#include "print/reportdestcommands.h"
#include "print/reportfield.h"
#include "print/reportprinter.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

// Both ends of the range are included. Restacking moves a field past neighbours of these kinds
// only.
bool passable(int kind) { return kind >= REPkindFirstShape && kind <= REPkindLastShape; }

// The section type of a section property id (213 to 229, 237 to 244); 0 for other ids.
int sectionOfProperty(int id)
{
    // The two id ranges join into one run of types: 213 gives 1, 229 gives 17, 237 gives 18 and
    // 244 gives 25.
    if (id >= REPpropFirstSection && id <= REPpropFirstEnd)
        return id - 212;
    if (id >= REPpropSecondSections && id <= REPpropLastSection)
        return id - 219;
    return 0;
}

// Flips one view bit and reloads. Hiding or showing the markers changes which lines are laid out,
// so for that bit the line table is rebuilt before the window is loaded.
void toggleView(repdesignwin& w, std::uint32_t bit)
{
    w.body->layout.viewFlags ^= bit;
    if (bit == REPviewMarkersHidden)
        REPbuildLineTable(w.body->layout, false, &w);
    REPreloadWindow(w);
}

}  // namespace

// Restacking changes the order of the fields in the real class. The four commands come down to a
// direction and to whether the field passes one neighbour or the whole run of shapes beside it.
void REPrestackSelected(repdesignwin& w, int command)
{
    if (!w.body)
        return;
    std::unique_ptr<wrfmt> f = WRFMTconstructFromData(w.body->layout.real);
    if (!f)
        return;
    const bool forward = command == REPcmdStackForward || command == REPcmdStackForwardOne;
    const bool wholeRun = command == REPcmdStackBack || command == REPcmdStackForward;
    // The idents are gathered before anything moves, because the swaps below change the field
    // numbers and would disturb a walk in progress.
    std::vector<std::int32_t> selected;
    for (WRFMTsetCurrentField(*f, 0); WRFMTnextField(*f);)
        if (WRFMTisFieldSelected(*f))
            selected.push_back(WRFMTcurrentFieldIdent(*f));
    const int count = f->firstListCount();
    for (std::int32_t ident : selected) {
        if (!WRFMTselectFieldByNumberOrIdent(*f, ident))
            continue;
        // The number is looked up afresh for each ident, since moving an earlier field may have
        // changed it.
        int at = f->currentField();
        if (at <= 1 || at >= count)
            continue;  // the first and the last field stay
        const int step = forward ? 1 : -1;
        int n = at + step;
        WRFMTsetCurrentField(*f, n);
        // When the direct neighbour is no shape the field stays where it is, for the whole-run
        // commands too.
        if (!passable(f->fieldKind()))
            continue;
        // Moves the goal on while the next field is a shape. Going back from 6 with shapes at 5, 4
        // and 3 and a text at 2, n ends at 3.
        while (wholeRun && n + step >= 1 && n + step <= count) {
            WRFMTsetCurrentField(*f, n + step);
            if (!passable(f->fieldKind()))
                break;
            n += step;
        }
        // The field travels by swaps of neighbours, so the fields it passes keep their order among
        // themselves. From 6 to 3 the swaps are 6-5, 5-4 and 4-3.
        for (int k = at; k != n; k += step)
            f->swapLines(k, k + step);
    }
    // The class is saved first. Line table and design objects are then rebuilt, and
    // REPrestackObjects runs last, on the objects just built.
    f->saveClass(false);
    REPbuildLineTable(w.body->layout, true, &w);
    REPbuildDesignObjects(*w.body);
    REPrestackObjects(w, true);
}

// From a successful PRIgetJob on, errors are only collected in one variable, so that a single path
// leads through PRIreleaseJob. When PRIgetJob itself fails there is nothing to release.
void REPpageSetupChanged(repdesignbody& body)
{
    // The dialog works inside the print system, which is left whatever it answers.
    if (int e = PRIgetJob()) {
        PRIreportError(e);
        return;
    }
    int error = 0;
    std::unique_ptr<wrfmt> f = WRFMTconstructFromData(body.layout.real);
    std::unique_ptr<PRIjob> job;
    // A class without print settings of its own starts from the default ones. They are stored in
    // it only if the dialog reports a change.
    if (!f)
        error = PRIerrNoMemory;
    else if (!WRFMTgetPrintSettings(*f, job))
        error = PRIdefaultSettings(job);
    bool changed = false;
    if (error == 0 && job)
        error = PRIpageSetupCommand(job.get(), changed);
    // Each step runs only while error is still 0, and the class is saved only after the new
    // settings were accepted.
    if (error == 0 && changed && (error = WRFMTsetPrintSettings(*f, *job)) == 0)
        f->saveClass(false);
    // The job is released before an error is reported and before the window is reloaded.
    PRIreleaseJob();
    if (error) {
        PRIreportError(error);
        return;
    }
    if (changed && body.window) {
        // The page follows the set-up just stored.
        body.page.cached = false;
        // The cached page was dropped just above, so this computes the new one before the reload
        // draws with it.
        REPcomputePage(body);
        REPreloadWindow(*body.window);
    }
}

// Answers false only for a missing body or an unknown command. Each known command counts as a
// change event, even when it had nothing to act on.
bool REPdesignMenuCommand(repdesignwin& w, int command)
{
    if (!w.body)
        return false;
    REPlayout& l = w.body->layout;
    switch (command) {
    case REPcmdRulers: toggleView(w, REPviewRulers); break;
    case REPcmdPageView:
        if (w.body->surface)
            w.body->surface->surfaceFlags ^= REPsurfPageView;
        REPreloadWindow(w);
        break;
    case REPcmdMarkers: toggleView(w, REPviewMarkersHidden); break;
    // Switching the panel on also switches both outline bits on, and switching it off clears both,
    // including outlines chosen earlier by the outline commands.
    case REPcmdSidePanel: {
        const bool on = !(l.viewFlags & REPviewSidePanel);
        l.viewFlags = on ? l.viewFlags | REPviewSidePanel | REPviewOutlineAll | REPviewOutlineCurrent
                         : l.viewFlags & ~(REPviewSidePanel | REPviewOutlineAll | REPviewOutlineCurrent);
        break;
    }
    case REPcmdPageSetup: REPpageSetupChanged(*w.body); break;
    case REPcmdSaveSettings: REPsaveWindowSettings(w); break;
    case REPcmdFieldNames:
        // The names change only how the objects are painted, so each one is invalidated and no
        // layout is rebuilt.
        w.winFlags ^= REPwinShowNames;
        for (auto& [ident, o] : w.body->objects)
            o->invalidateRect(nullptr);
        break;
    case REPcmdOutlineNone: l.viewFlags &= ~(REPviewOutlineAll | REPviewOutlineCurrent); break;
    // The outline is held in two bits: none clears both, current sets only its own, and all sets
    // both.
    case REPcmdOutlineCurrent: l.viewFlags = (l.viewFlags & ~REPviewOutlineAll) | REPviewOutlineCurrent; break;
    case REPcmdOutlineAll: l.viewFlags |= REPviewOutlineAll | REPviewOutlineCurrent; break;
    case REPcmdDeleteLines: REPdeleteMarkedLines(*w.body); break;
    case REPcmdInsertLine: REPinsertMarkedLine(*w.body); break;
    case REPcmdStackBack:
    case REPcmdStackForward:
    case REPcmdStackBackOne:
    case REPcmdStackForwardOne: REPrestackSelected(w, command); break;
    default: return false;
    }
    ++w.body->changeEvents;
    return true;
}

// False means that the property is not handled here, and the window's attribute method then goes
// on to its other cases. The layout is what is read, not the class.
bool REPsectionProperty(repdesignwin& w, int id, int op, fldval* value, fldval& result)
{
    const int type = sectionOfProperty(id);
    if (!type || !w.body)
        return false;
    REPlayout& l = w.body->layout;
    switch (op) {
    // Each section type has its bit in present: property 215 is type 3, so bit 3 is returned as 0
    // or 1.
    case REPopGet: result.setLong((l.present >> type) & 1u); return true;
    case REPopCanAssign: result.setLong(1); return true;
    case REPopAssign:
        if (!value)
            return false;
        REPsetSection(l, type, value->getLong() != 0, &w);
        result.setLong(1);
        return true;
    default: return false;
    }
}

// Cases are tried in the order sections, margins and column width, and what remains goes to
// fldwindow. A refused value is answered with true and result 0, so that the base class does not
// try it again.
bool repdesignwin::attribute(int id, int op, fldval* value, fldval& result, notationparams* params)
{
    if (REPsectionProperty(*this, id, op, value, result))
        return true;
    const bool margin = id == WRpropTopMargin || id == WRpropLeftMargin || id == WRpropBottomMargin ||
                        id == WRpropRightMargin;
    if (margin && body && (op == REPopGet || op == REPopAssign || op == REPopCanAssign)) {
        std::unique_ptr<wrfmt> f = WRFMTconstructFromData(cls);
        if (!f)
            return false;
        if (op == REPopAssign) {
            std::int32_t mils = 0;
            // A new margin must convert to mils and pass REPmarginFits before the class is
            // touched. Reading the margin skips this test.
            if (!value || !WRFMTnumberToMeasure(3, value->getNum(), mils, false) || !REPmarginFits(*body, id, mils)) {
                result.setLong(0);
                return true;
            }
        }
        const bool done = f->classAttribute(id, op, 0, value, result);
        if (done && op == REPopAssign) {
            // A margin changes the usable page, so the cached page is dropped before the layout
            // and the design objects are made again.
            body->page.cached = false;
            REPbuildDesignObjects(REPrelayout(*body));
        }
        return done;
    }
    // Only the assignment is handled here. Reading the column width goes on to the base class.
    if (id == WRpropColumnWidth && op == REPopAssign && value && body) {
        std::int32_t mils = 0;
        std::unique_ptr<wrfmt> f = WRFMTconstructFromData(cls);
        if (!f || !WRFMTnumberToMeasure(3, value->getNum(), mils, false)) {
            result.setLong(0);
            return true;
        }
        WRFMTreportProps p;
        WRFMTgetReportProperties(*f, p);
        if (mils < 1 && p.col7 > 0) {
            // No width: the columns share the page between the margins.
            REPcomputePage(*body);
            // The page edges are inclusive, hence the + 1. With a page of 8000 mils, col1 and
            // col17 at 500 each and col7 at 2, the width is (8000 - 500 - 500) / 2 = 3500.
            const std::int32_t page = REPpixelsToMils(body->layout, body->page.page.right - body->page.page.left + 1);
            mils = (page - p.col1 - p.col17) / p.col7;
        }
        p.col8 = mils;
        WRFMTsetReportProperties(*f, p);
        REPbuildDesignObjects(REPrelayout(*body));
        result.setLong(1);
        return true;
    }
    return fldwindow::attribute(id, op, value, result, params);
}

intptr_t repdesignwin::broadcast(int notification, intptr_t first, intptr_t second)
{
    const auto* ref = reinterpret_cast<const CLASSREF*>(first);
    // Library and number must both match. A null reference is never ours, so after the page case
    // below it still goes on to the base class.
    const bool ours = ref && ref->library == cls.library && ref->number == cls.number;
    if (notification == REPnotePageChanged && !ref && body) {
        // The printer's page setup changed: a class without its own shows the new page.
        body->page.cached = false;
        REPreloadWindow(*this);
    }
    if (!ours || !body)
        return fldwindow::broadcast(notification, first, second);
    switch (notification) {
    case REPnoteSaving: save(false); break;
    case REPnoteReplaced:
        // Only a window of its own is closed, and only while its object still exists. An embedded
        // one is left alone.
        if (!embedded() && windowObject && XWNDisObject(windowObject))
            XWNDclose(windowObject, 0, 0);
        break;
    case REPnotePageChanged:
        body->page.cached = false;
        REPreloadWindow(*this);
        break;
    case REPnoteStacking:
        // Brings the layout's stacking state in line with the flag in the class, setting or
        // clearing just that one bit.
        if (std::unique_ptr<wrfmt> f = WRFMTconstructFromData(cls))
            body->layout.stateFlags = (f->windowFlags() & REPclassStackingFlag)
                                          ? body->layout.stateFlags | REPstateStacking
                                          : body->layout.stateFlags & ~REPstateStacking;
        break;
    // 0x100D7, for example, is property 215 with the flag, so section type 3 is switched off. The
    // record and end sections are never switched off here, and the reload follows in every case.
    case REPnoteProperty:
        // second: the property id, with the flag in bit 16.
        if (const int type = sectionOfProperty(int(second & 0xFFFF));
            type && (second & 0x10000) && type != REPsecRecord && type != REPsecEnd)
            REPsetSection(body->layout, type, false, this);
        REPreloadWindow(*this);
        break;
    default: REPreloadWindow(*this); break;
    }
    return 1;
}

intptr_t repdesignwin::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == REPmDesignMenu && body) {
        // An unknown menu command is answered with 0 and not passed on, whereas an unknown design
        // sub-command falls through to the base class.
        const bool done = REPdesignMenuCommand(*this, int(wp));
        return done ? 1 : 0;
    }
    if (message == FLDmDesign && body) {
        switch (wp) {
        case REPdesignDelete: REPdeleteSelection(*body, false); return 1;
        // The message counts as handled whatever lp holds, but only the structure argument leads
        // to a refresh.
        case REPdesignRefresh:
            if (lp == REPrefreshStructureArg)
                REPrefreshStructure(*this);
            return 1;
        case REPdesignPointer: return 1;
        case REPdesignDeleteField: {
            std::unique_ptr<wrfmt> f = WRFMTconstructFromData(cls);
            if (f && WRFMTselectFieldByNumberOrIdent(*f, std::int32_t(lp)) && WRFMTcurrentFieldIdent(*f) == std::int32_t(lp)) {
                WRFMTdeleteField(*f);
                body->layout.stateFlags |= REPstateStructure;
            }
            return 1;
        }
        case REPdesignFullRefresh:
            // With an ident in lp this is a question: the answer is the address of that field's
            // design object, or 0 for a marker or an unknown ident. Only lp 0 reloads the window.
            if (lp) {
                auto* o = dynamic_cast<repdesignobject*>(body->objectOf(std::int32_t(lp)));
                return o && o->reportKind != REPkindMarker ? reinterpret_cast<intptr_t>(o) : 0;
            }
            REPreloadWindow(*this);
            return 1;
        default: break;
        }
    }
    return fldwindow::eventProc(win, message, wp, lp, flag);
}
