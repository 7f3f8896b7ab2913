// windows/wrtabpane: the tab pane's and paged pane's properties read and set in their field record
// while the class is edited without a live window (the extra-properties row of column 3).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class crb;
class wrfmt;
class fldval;

// Field-type codes 23 and 27 only. The design tab (864, 865; column 9) stands in for the current
// tab: the tab count (797, 840, 866; 1 to 32, new tabs captioned "Tab n"), the design tab's
// caption, tooltip, icon and name (841, 849, 848, 1079 of a paged pane), all captions or tooltips
// (928, 929, each followed by a carriage return), the tab colours (832, 833), placement (842),
// style (843) and the style flags (844 to 847). False for ids it does not serve.
bool WRTPANErecordAttribute(wrfmt& format, int property, int code, fldval* value, fldval& result);
// Removes tab n of the pane of the format's current field from its record: the tab's row of the
// tab list goes, the design tab stays on the tab it showed (the one before for the removed one),
// and the fields and background objects on the tabs after it move down one tab (those on tab n
// must be gone already). False when the record is no pane's or has no tab n, or only one tab.
bool WRTPANEremoveTab(wrfmt& format, int n);
// The field (or background object) of record line shown on every page of the pane of the format's
// current field, or on its own tab's page only; false when the record is no pane's.
bool WRTPANEsetShared(wrfmt& format, int32_t line, bool shared);
// Every pane's shared list follows record lines that moved: a line in moved takes its new number
// (0: the record is gone and leaves the list); lines not in it stay. With panes, only the panes of
// those lines. The current field is kept.
void WRTPANEremapSharedLines(wrfmt& format, const std::map<int32_t, int32_t>& moved,
                             const std::vector<int32_t>* panes = nullptr);
// The shared list of a pane's extra-properties row (column 3 of its record): record lines in list
// order, each stored as 4 bytes, big-endian (a background object's line counts from WRsecondBase).
std::vector<int32_t> WRTPANEsharedLines(crb* extra);
std::string WRTPANEsharedBytes(const std::vector<int32_t>& lines);
