// windows/animdialog: the dialog that edits a working message's animation definition, the text
// "NAME/FIRST,LAST;N1;N2;N3" that ends a working message's text (working.h reads the same form).
//
// The dialog (window 102) offers the ready-made definitions of text 2900 in a drop list (the
// count before its first ",", then "i:text number" entries; each text is a display name, ";" and
// the definition), and the caller's own definition as a last row (text 2919). Choosing a row
// shows its name, the three numbers and the two icons; a click on an icon opens the icon picker
// of the design environment at it. Test opens a working message with the definition and runs it
// until a key or a click; OK hands the definition back. A definition that does not hold is
// reported (2915 to 2918) and nothing shown changes.
//
// It runs modally on the main context; where nobody can answer it closes at once as Cancel.
#pragma once

#include <cstdint>
#include <string>

#include "windows/dialogfields.h"

class libfile;
class flddlist;

inline constexpr uint32_t WINSTanimTemplate = 102;
// Fields of the template: the name, the three numbers, the list of definitions, the two icons,
// the test button and OK; the labels.
enum : int32_t {
    WINSTanimName = 11,
    WINSTanimN1 = 12,
    WINSTanimN2 = 13,
    WINSTanimN3 = 14,
    WINSTanimList = 110,
    WINSTanimFirstIcon = 111,
    WINSTanimLastIcon = 112,
    WINSTanimTest = 113,
    WINSTanimFirstLabel = 1,
    WINSTanimLastLabel = 7,
};
// The texts: the ready-made definitions, the row of the caller's own, the test's message.
inline constexpr int WINSTanimListText = 2900, WINSTanimOwnRowText = 2919, WINSTanimTestText = 2940;
// What a name alone stands for.
inline constexpr int32_t WINSTanimDefaultFirst = 1763, WINSTanimDefaultLast = 1764, WINSTanimDefaultN1 = 50;
// The numbers the dialog starts with.
inline constexpr int32_t WINSTanimStartN1 = 5;
// The test's turn, in ticks of 1/60 s.
inline constexpr uint32_t WINSTanimTestTurn = 20;

class fldanimdialog : public fldDialogWindow {
public:
    // The dialog of the caller's text; accepted starts false. The caller's text is replaced, and
    // accepted set, only when the user accepts.
    fldanimdialog(std::string& callersText, libfile* library, bool& accepted);
    // Once its window is open (WNDopenDialog): the fields that take input, the list filled, the
    // current row loaded, the window centred on the work area.
    void fill();
    ~fldanimdialog() override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;

    // The row now current of the list becomes the values shown.
    void loadCurrentRow();
    // The fields show the values.
    void showValues();
    // The entries' texts become the name and numbers.
    void takeEntries();
    // The definition of the values, "NAME/FIRST,LAST;N1;N2;N3".
    std::string definition() const;
    // Opens the icon picker at the first (true) or last icon; a pick is stored and shown.
    void pickIcon(bool first);
    // Test (113) or accept (254): the definition is built and checked, then tried or handed back.
    void testOrAccept(bool accept);
    // Runs the test: a working message with the definition until a key or a click.
    void runTest(const std::string& text);
    // Closes the window; with ok the definition is handed back.
    void finish(bool ok);

    str255 name;
    int32_t n1 = WINSTanimStartN1, n2 = 0, n3 = 0;
    int32_t first = 0, last = 0;
    int32_t firstReadyRow = 1, readyCount = 0;
    std::string& callersText;
    bool hasOwnRow = false;
    bool& accepted;
    libfile* library = nullptr;
    bool* doneFlag = nullptr;  // the modal loop's
    bool closed = false;       // finished: the window goes
    flddlist* list = nullptr;
    int testTurns = 0;  // the test's turns (tests)
};

// Reads a definition into the dialog's values: false when it does not hold (reported).
bool WINSTparseAnimation(fldanimdialog& dialog, const std::string& text);
// Whether two icon ids make an animation: both non-zero (else message 2915) and at most 64 apart
// (else message 2916).
bool WINSTcheckIconRange(int32_t first, int32_t last);
// The ready-made definitions of text 2900: their count, and the display name and definition of
// one (from 1; a missing one falls back to the first).
int WINSTanimationCount();
bool WINSTreadyAnimation(int row, std::string& displayName, std::string& definition);
// Opens the dialog (hidden, filled) for the caller's text: null when its window cannot open.
fldanimdialog* WINSTopenAnimationDialog(std::string& text, libfile* library, bool& accepted);
// Runs the dialog modally for the caller's text: true when the user accepted (the text is then
// the new definition).
bool WINSTeditAnimation(std::string& text, libfile* library);
// The open dialog (null: none).
fldanimdialog* WINSTanimationDialog();
