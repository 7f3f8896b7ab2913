// ide/tablewindows/formattablewindow: the format table windows of a library (windows 660 to 664).
//
// One window lists the 30 entries of one table ("#DFORMS", "#NFORMS", "#BFORMS", "#TFORMS" or
// "#MASKS") and edits the current one in its edit field. A typed entry is checked before it is
// stored (the date table takes anything); OK, or a double-click on the list, stores the current
// entry and writes the table back to the library; Cancel and closing reload the table from the
// library, so edits of a cancelled window never reach it. A library opened read-only shows its
// entries with every field but Cancel (255) disabled.
//
// One window per table and library: opening again brings it to the front.
#pragma once

#include <cstdint>
#include <string>

#include "windows/dialogfields.h"

class tqappfile;
class libfile;
class fldlist;
class strxxx;

// Window ids: 660 the date table, 661 to 664 tables 1 to 4 of the library's format tables.
inline constexpr int32_t FMTTABdateWindowId = 660;
inline constexpr int32_t FMTTABlastWindowId = 664;
inline constexpr int FMTTABentryCount = 30;
inline constexpr int FMTTABnumberWidth = 4;
// Template fields: the list, the edit field, its label and the button kept usable when read-only.
enum : int32_t { FMTTABfieldList = 1, FMTTABfieldEdit = 2, FMTTABfieldLabel = 902, FMTTABfieldCancel = 255 };
// The notification every window gets once a library's formats changed (first: the library).
inline constexpr int FMTTABnoteFormatsChanged = 1;

// ---- the table of a window (type 0 the date table, 1 to 4 the format tables)
void FMTTABload(tqappfile& library, int type);
int FMTTABsave(tqappfile& library, int type);
// Entry n (1 to 30) as the window shows it; empty for another number.
std::string FMTTABentryText(tqappfile& library, int type, int n);
// Stores a text as entry n; false when the table does not take it.
bool FMTTABsetEntry(tqappfile& library, int type, int n, const std::string& text);
// Whether a text may be stored in a format table (1 to 3): empty, or a format the table parses.
bool FMTTABcheckFormat(int type, const std::string& text);
// Whether a text may be stored as an input mask: empty, or a mask that compiles.
bool FMTTABcheckMask(const std::string& text);

class tformattablewindow : public fldDialogWindow {
public:
    tformattablewindow(tqappfile& library, int32_t windowId);

    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;

    // In slot order after those of the window field: the edit field's text stored into entry n
    // (false: nothing to store), entry n shown in the edit field, the edit field's text checked
    // (an error text when it fails).
    virtual bool storeEntry(int n);
    virtual void showEntry(int n);
    virtual bool checkEntry(std::string& error);

    // The list's line of entry n from the table.
    void writeLine(int n);
    // A click on line n: the current entry stored (after its check), n made current. False, with
    // the check's message shown, when the current entry does not pass.
    bool selectEntry(int n);
    // OK: the current entry stored (after its check) and the table written back; false when the
    // check failed and the window stays.
    bool confirm();
    // Cancel: the table reloaded from the library.
    void cancel();
    // The edit field's text checked; a failure is shown, unless the field's leaving just showed it.
    bool passesCheck();
    std::string editText();
    void setEditText(const std::string& text);
    // The read-only flag, the title and the fields' enabled state from the library.
    void applyAccess();

    tqappfile* library = nullptr;
    int32_t windowId = 0;
    int type = 0;
    int entryLength = 80;
    int numberWidth = FMTTABnumberWidth;
    int lineCount = FMTTABentryCount;
    int current = 0;
    bool ok = false;
    bool readOnly = false;
    bool leaveRefused = false;  // the edit field's leaving was just refused (and said why)
    int32_t minWidth = 0, minHeight = 0;
    fldlist* list = nullptr;
};

// The window of a table of a library brought to the front, or made: 0, or 1 for an id that is no
// format table's.
int FMTTABopenWindow(libfile& library, int window);
// The open window of that id and library, or null.
tformattablewindow* FMTTABfindWindow(const tqappfile& library, int32_t windowId);
