// The tab pane's own lines of the design context menu: a line per tab, the one shown ticked,
// that shows its page in the design window, deleting the tab shown with the fields on its page,
// and showing the selected fields on the pages on every page (or on their own one only).
#include <string>

#include "core/texts.h"
#include "fields/tree.h"
#include "listfields/tabpane.h"
#include "windows/messageboxes.h"
#include "windows/windesign.h"
#include "windows/windesignedit.h"
#include "windows/windesignsel.h"

namespace {

// The line ids: a tab's is this and its number; deleting the tab shown.
constexpr int32_t lineTab = 31900, lineDeleteTab = 31990, lineShared = 31991;
// Texts ("$" a tab's number): a tab with no caption or name, the delete line, the question before
// a delete.
constexpr int textTab = 19499, textDeleteTab = 25041, textAskDelete = 25042, textShared = 25043;

std::string withNumber(int text, int n)
{
    std::string s = REStext(text);
    if (const size_t at = s.find('$'); at != std::string::npos)
        s.replace(at, 1, std::to_string(n));
    return s;
}

}  // namespace

std::vector<fldbasic*> fldtpane::selectedOnPages()
{
    std::vector<fldbasic*> out;
    for (fldbasic* f = firstChild; f; f = f->nextSibling)
        if (!dynamic_cast<fldpane*>(f) && FLDMODisSelected(f) && fieldTab(f) > 0)
            out.push_back(f);
    return out;
}

bool fldtpane::designMenuLines(WINfieldMenuLines& out)
{
    if (!inDesign())
        return false;
    if (tabCount > 1) {
        const int now = currentAbsolute();
        for (int n = 1; n <= tabCount; ++n) {
            qpanetab* t = findTab(n, false);
            std::string text = !t ? std::string() : paged() ? t->name : tabCaptionText(*t);
            if (text.empty())
                text = withNumber(textTab, n);
            out.lines.push_back(FLDpopupLine{text, n == now, false});
            out.ids.push_back(lineTab + n);
        }
        // A pane that comes from a superclass keeps its tabs.
        out.lines.push_back(FLDpopupLine{REStext(textDeleteTab), false, classLevel() != 0});
        out.ids.push_back(lineDeleteTab);
    }
    // Selected fields on the pages: ticked when all are shown on every page, greyed when some are.
    if (const std::vector<fldbasic*> picked = selectedOnPages(); !picked.empty()) {
        size_t shared = 0;
        for (fldbasic* f : picked)
            shared += findShared(f) ? 1 : 0;
        out.lines.push_back(FLDpopupLine{REStext(textShared), shared == picked.size(), shared && shared != picked.size()});
        out.ids.push_back(lineShared);
    }
    return !out.lines.empty();
}

bool fldtpane::designMenuCommand(int id)
{
    if (!inDesign())
        return false;
    if (id > lineTab && id <= lineTab + tabCount) {
        selectTab(id - lineTab, nullptr);
        return true;
    }
    fldwindesign* design = WINSTdesignOf(FLDMODwindowOf(this));
    if (id == lineShared) {
        const std::vector<fldbasic*> picked = selectedOnPages();
        if (!design || picked.empty() || classLevel() != 0)
            return true;
        std::vector<int32_t> lines;
        for (fldbasic* f : picked)
            if (f->classLevel() == 0)
                lines.push_back(int32_t(f->classWord & 0xFFFF));
        WINSTsetPaneShared(*design, int32_t(classWord & 0xFFFF), lines, !findShared(picked.front()));
        return true;
    }
    if (id != lineDeleteTab)
        return false;
    const int gone = currentAbsolute();
    if (!design || tabCount < 2 || classLevel() != 0 || !gone)
        return true;
    if (!MSGyesNoIcon(str255(withNumber(textAskDelete, gone).c_str(), STRtagInternal), false))
        return true;
    // The class is changed, and the design built again from it: the fields on the page are
    // deleted as the design window deletes its selection, then the tab leaves the pane's record.
    int32_t record = int32_t(classWord & 0xFFFF);
    const int16_t paneIdent = ident;
    FLDMODselectAll(design, design, false, false);
    bool any = false;
    for (fldbasic* f = firstChild; f; f = f->nextSibling)
        if (!dynamic_cast<fldpane*>(f) && (f->isClassField() || f->number >= FLDMODfirstBackgroundNumber) &&
            !findShared(f) && fieldTab(f) == gone) {
            FLDMODsetSelection(f, true, true, false, false);
            any = true;
        }
    if (any) {
        WINSTdeleteSelection(*design);
        // Records before the pane's may have gone: the pane is found again by its ident.
        if (fldbasic* again = paneIdent ? FLDfindFieldByIdent(design, paneIdent) : nullptr)
            record = int32_t(again->classWord & 0xFFFF);
    }
    WINSTremovePaneTab(*design, record, gone);
    return true;
}
