// The value entry's notation names: see inspectortypeahead.h.
#include "ide/inspector/inspectortypeahead.h"

#include <algorithm>
#include <string>

#include "core/config.h"
#include "ide/inspector/inspectorcell.h"
#include "ide/notationbrowser/notationcandidates.h"
#include "ide/notationbrowser/typeahead.h"

namespace {

constexpr int configGroup = 0;

// Clamped because the text may be shorter than the stored selection end; substr would throw on a
// start beyond the text.
int32_t caretOf(const PRPcell& cell) { return std::clamp(cell.entry.selEnd, 0, int32_t(cell.entry.text.size())); }

}  // namespace

bool PRPtypeAheadApplies(const PRPcell& cell)
{
    // The check for entries matters to PRPopenTypeAhead, which reads the first one's context.
    return cell.line != 0 && cell.calculation && cell.placement.editor == PRPeditorEntry && !cell.placement.readOnly &&
           !cell.expanded && !cell.grid.entries.empty();
}

int PRPtypeAheadPause(const PRPcell& cell)
{
    if (!PRPtypeAheadApplies(cell))
        return 0;
    int32_t delay = PRPdefaultTypingDelay;
    CFGget(configGroup, PRPcfgTypingDelay, delay, PRPdefaultTypingDelay);
    delay = NHtypingDelay(delay, cell.typeAhead && cell.popup.open);
    const int32_t caret = caretOf(cell);
    const int32_t selection = std::abs(cell.entry.selEnd - cell.entry.selStart);
    return NHstartTimer(cell.entry.text, caret, selection, NHmodeCalculation, delay) ? delay : 0;
}

bool PRPopenTypeAhead(PRPcell& cell)
{
    // An open value list is left alone, while an open name list is rebuilt for the new text.
    if (!PRPtypeAheadApplies(cell) || (cell.popup.open && !cell.typeAhead))
        return false;
    nhpopuplist names;
    const std::string before = cell.entry.text.substr(0, size_t(caretOf(cell)));
    if (NHbuildList(names, before, cell.grid.entries.front().context, NHmodeCalculation) == 0) {
        // Also removes a name list left from earlier typing.
        PRPcloseTypeAhead(cell);
        return false;
    }
    cell.choices.clear();
    for (const nhpopupline& line : names.lines())
        cell.choices.push_back(PRPchoice{line.name, 0});
    cell.typeAhead = true;
    cell.popup = PRPpopupListShow(int(cell.choices.size()), cell.grid.lineHeight, 1);
    return true;
}

void PRPtakeTypeAhead(PRPcell& cell)
{
    const int chosen = cell.popup.current;
    if (cell.typeAhead && chosen >= 1 && chosen <= int(cell.choices.size())) {
        int caret = caretOf(cell);
        cell.entry.text = NHinsertWord(cell.entry.text, caret, cell.choices[size_t(chosen - 1)].text, NHmodeCalculation);
        cell.entry.selStart = cell.entry.selEnd = caret;
        cell.changed = true;
    }
    PRPcloseTypeAhead(cell);
}

void PRPcloseTypeAhead(PRPcell& cell)
{
    // Without this test, closing would wipe an open value list.
    if (!cell.typeAhead)
        return;
    // Unlike a value list, nothing is read back: the entry keeps what was typed.
    cell.typeAhead = false;
    cell.popup = PRPpopupList{};
    cell.choices.clear();
    cell.mouseHeld = false;
}
