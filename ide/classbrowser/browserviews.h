// ide/classbrowser/browserviews: the two views of a class browser over the same place of its window: the
// details view (a headed list whose cells are the class list's columns, mapped as the view's
// columns say) and the icon view (an icon array). Both show the browser's bound list; the list's
// rows keep the selection, so switching views keeps it.
#pragma once

#include <string>

#include "listfields/headedlist.h"
#include "listfields/iconarray.h"

class tclassbrowser;

// The list column a details-view column shows in class view (0 for any other view column).
int CBRviewColumn(int viewColumn);
// Five spaces before a class name leave room for the line's icon.
inline constexpr const char* CBRnameIndent = "     ";
// The date format of the date columns, converted once from text 15102.
const std::string& CBRdateFormat();

class tdetailsview : public fldhlist {
public:
    tdetailsview(const FLDCREATE* record, tclassbrowser* browser);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    std::string getLineText(int32_t n) override;
    // The text of one cell as the view shows it (1-based view column).
    std::string cellText(int32_t line, int viewColumn);

    tclassbrowser* browser;
};

// In-place editing of a class's name (view column 1) or description (4), class view only.
// Whether the line's cell may be edited: a class that is locked, or held by version control,
// refuses; a system table only lets its description be edited.
bool CBRcanEdit(tclassbrowser* browser, int32_t line, int viewColumn);
// Stores an edited text: a name is trimmed; unchanged it is accepted with nothing done, empty
// (15109) or taken by another class (15108) it is refused; a rename asks 15110 (unless the
// setting says not to) and runs operation 71 or 70, a description operation 72. True when
// accepted.
bool CBRfinishEdit(tclassbrowser* browser, int32_t line, int viewColumn, const std::string& text);
// The edit ended: the browser is no longer busy and a call the edit left pending is queued.
void CBReditEnded(tclassbrowser* browser);

class ticonview : public fldicons {
public:
    ticonview(const FLDCREATE* record, tclassbrowser* browser);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    tclassbrowser* browser;
};
