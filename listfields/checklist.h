// listfields/checklist: the check list, a list box whose every line carries a check box at its
// left. A line's check is its selection flag in the list, so several lines can be checked and the
// list's owner reads the checks as the selected rows. A check column, when set, names the list
// column whose integer says whether a line may be checked at all.
//
// Made from a field record of a window class (type 22) by CHKcreateFromFormat and written back
// by CHKstoreField: column 3's record holds the check icon (column 1), the check column (2) and
// the list's third setting (3).
//
// UI thread only.
#pragma once

#include <cstdint>

#include "listfields/listbox.h"

inline constexpr int32_t CHKkind = 1066;
inline constexpr int CHKpropIcon = 250, CHKpropCheckColumn = 933;
// The check box icon shown without one of the field's own.
inline constexpr int32_t CHKdefaultIcon = 200;
// The text colour of a line that may not be checked.
inline constexpr uint32_t CHKgreyText = 0x80000011u;

class fldchecklist : public fldboundlist {
public:
    explicit fldchecklist(const FLDCREATE* record);

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    bool attribute(int id, int op, fldval* value, fldval& result, notationparams* params) override;
    void drawLineContent(os::Dc* dc, const qrect& r, int32_t n, bool highlighted) override;
    // Told before a line's check changes.
    virtual void checkHook(int32_t, bool) {}

    // Whether the line may be checked: never while the field is disabled; always without a check
    // column or when the list has fewer columns; else when that column holds a non-zero integer.
    bool canCheck(int32_t line);
    // Checks an unchecked line and unchecks a checked one.
    void toggle(int32_t line);
    // The icon the checks are drawn with.
    int32_t shownIcon() const;

    int32_t checkIcon = 0;
    int16_t checkColumn = 0;
    int32_t iconColumnWidth = 0;  // the check image's width and a gap, measured as lines are drawn
    int32_t thirdSetting = 0;     // kept from the field record for writing it back
    bool headingLook = false;
};

fldchecklist* CHKasCheckList(fldbasic* field);
// The check list of a window class's current field record, in its container.
fldbasic* CHKcreateFromFormat(wrfmt& format, FLDCREATE& record, fldbasic* container);
void CHKstoreField(fldchecklist& list, wrfmt& format);
