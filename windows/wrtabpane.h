// windows/wrtabpane: the tab pane's and paged pane's properties read and set in their field record
// while the class is edited without a live window (the extra-properties row of column 3).
#pragma once

class wrfmt;
class fldval;

// Field-type codes 23 and 27 only: the tab count (797, 840, 866; 1 to 32, new tabs captioned
// "Tab n"), answered from the tab list of the row; false for ids it does not serve.
bool WRTPANErecordAttribute(wrfmt& format, int property, int code, fldval* value, fldval& result);
