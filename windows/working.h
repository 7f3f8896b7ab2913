// windows/working: the working message, the small window that says what a long operation is
// doing: a message, an animated icon, optionally a progress bar, a counter and a Cancel button.
//
// There is at most one, it belongs to the main context, and it never blocks: the operation keeps
// running and calls here now and then. Every call made on another thread (a worker's context)
// does nothing and answers false, 0 or none; PRGsetMaximum alone skips that check. The modal pump
// of the shell asks for the Cancel button and animates the icon.
//
// The animation text is "title/first,last;period;maximum;delay": the title is everything before
// the last "/" that a number follows (up to the next ","); icons first to last are loaded
// (counting down when last is below first; at most 65, the capacity of the icon list), the period
// is in ticks (50 when not given), the maximum gives a progress bar, the delay keeps the window
// hidden for that many ticks. A text without such a "/" is a title only. A bad one never
// stops the opening: the window opens with the default animation and PRGupdate answers the error
// (2915 an icon id is 0, 2916 the ids are more than 64 apart, 2917 it cannot be used, 2918 it
// holds a "[").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/strings.h"
#include "fields/container.h"
#include "windows/dialogfields.h"

class libfile;

enum : int {
    PRGerrZeroIcon = 2915,
    PRGerrIconsApart = 2916,
    PRGerrUnusable = 2917,
    PRGerrBracket = 2918,
};
// The text of the numbered animations, the templates of the window without and with a title, the
// kind of its top field and its fields.
inline constexpr int PRGanimationsText = 2900;
inline constexpr uint32_t PRGtemplatePlain = 6, PRGtemplateTitled = 8;
inline constexpr int32_t PRGwindowKind = 800;
enum : int32_t { PRGfieldMessage = 900, PRGfieldCancel = 901, PRGfieldCounter = 902, PRGfieldProgress = 903 };
inline constexpr int PRGmaxIcons = 65;

// Icons further apart than this make no animation.
inline constexpr int PRGmaxIconsApart = 64;

// A parsed animation text.
struct PRGspec {
    std::string title;
    bool hasTitleEnd = false;  // the icon text had icons after its title
    int32_t first = 0, last = 0;
    int32_t period = 50, maximum = 0, delay = 0;
    int error = 0;
};
// Parses an animation text (the opening loads the icons it names): false when it cannot be
// used; out keeps what was parsed, and its error the first one met.
bool PRGparseIconSpec(const std::string& s, PRGspec& out);
// Whether two icon ids make an animation: both not 0 (else 2915) and at most 64 apart (else 2916);
// the error is set only when none is set yet.
bool PRGcheckIconRange(int32_t first, int32_t last, int& error);
// The icon ids from first to last (counting down when last is below first), at most 65.
std::vector<uint32_t> PRGiconRange(int32_t first, int32_t last);
// The ids of the default animation (animation 1 of text 2900).
std::vector<uint32_t> PRGdefaultAnimation();
// The animation text of animation n of text 2900 (its text after the first ";"); animation 1's
// when n has no usable entry.
std::string PRGanimationSpec(int n);
// The filled length of the progress bar: count times (width / maximum), whole pixels.
int32_t PRGprogressFill(int32_t count, int32_t maximum, int32_t width);
// The counter as shown: right-aligned in 9 characters, blanks for 0, at most 9 digits.
std::string PRGcounterText(int32_t value);

class prgwindow : public fldDialogWindow {
public:
    explicit prgwindow(const FLDCREATE* record);
    ~prgwindow() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;
    void activate(bool on) override;

    std::string message, title;  // OS character set
    std::vector<uint32_t> iconIds;
    std::vector<void*> icons;  // the loaded icons (released when the window goes)
    int32_t currentIcon = 0;
    int32_t period = 50;
    uint32_t lastFrame = 0;
    int32_t maximum = 0, progress = 0;
    int32_t drawnFill = -1;  // the filled length the bar was last drawn with (-1: not drawn)
    int32_t counter = 0;
    bool counterShown = false;
    uint32_t counterTick = 0;
    std::string counterText;
    int32_t delay = 0;
    uint32_t openTick = 0;
    bool shown = false, enabled = false, forceCounter = false;
    int32_t savedLength = -1;  // the message's length while a count is appended
    int error = 0;
    libfile* iconLibrary = nullptr;
    int sizeKind = 0;
    qrect iconArea;
    qrect progressArea;
    fldbasic* messageField = nullptr;
    fldbasic* cancelButton = nullptr;
    fldbasic* counterField = nullptr;
    bool offScreen = false;
    int animateCalls = 0;  // icon steps drawn (tests)
};

// Loads the icons of the ids into the window (releasing those it held), from its icon library and
// the program's icon files; the icon area's size follows the first one's size kind.
void PRGloadIcons(prgwindow& w, const std::vector<uint32_t>& ids);
// Draws the progress bar into its area: the frame, the empty part and, from the left, the part the
// count fills (nothing without a maximum).
void PRGdrawProgressBar(prgwindow& w, os::Dc* dc);
// Draws the window's current icon into its icon area.
void PRGdrawIcon(prgwindow& w, os::Dc* dc);

prgwindow* PRGopenWithText(fldbasic* owner, bool withCancel, bool withCounter, int textNumber, const strxxx* text,
                           int animation, bool noTitle, const strxxx* title);
prgwindow* PRGopenEx(fldbasic* owner, bool withCancel, bool withCounter, int textNumber, const strxxx* text,
                     const strxxx* spec, libfile* iconLibrary);
prgwindow* PRGopen(fldbasic* owner, bool withCancel, bool withCounter, int textNumber, const strxxx* text);
bool PRGisActive();
void PRGclose();
// The open window (none when closed).
prgwindow* PRGwindow();
void PRGsetText(const strxxx& text);
void PRGsetTextById(int textNumber, const strxxx* text);
void PRGsetTextAndTitle(int textNumber, const strxxx* text, int titleNumber, const strxxx* title);
void PRGshowCount(int32_t a, int32_t b, const strxxx& name);
int PRGupdate(int32_t value, bool add, bool step);
void PRGsetMaximum(int32_t maximum);
void PRGanimate();
fldbasic* PRGcancelButton();
void PRGforceUpdate();

// The method that opened the window (a call's serial; 0: none), for the working-message command.
uint32_t PRGopenedBy();
void PRGsetOpenedBy(uint32_t serial);

// Whether a system window is the working message's, and whether a screen point hits its Cancel
// button (the modal pump's questions).
bool PRGisWorkingWindow(os::Win win);
bool PRGcancelHit(os::Point screen);

// The working-message command of methods for the call of a serial: opens the window with the
// animation text and text (options 1 Cancel, 2 counter), or, while that call's window is open,
// moves it on by one (counter and progress). Answers the animation text's error (0: none).
int PRGcommand(const strxxx& spec, const strxxx& text, uint32_t options, uint32_t caller);

// ---- what the lower layers ask of the working message (their services)
// Opens one with a text (a text number); false when one was open already or none could open.
bool PRGopenText(const strxxx& text);
void PRGopenTextOnly(const strxxx& text);
bool PRGopenTextNumber(int textNumber);
// Advances the progress by steps.
void PRGadvance(int32_t steps);
// Long work's progress (done of total); false when the user pressed Cancel.
bool PRGshowProgress(unsigned done, unsigned total);
// The Cancel button was pressed (the modal pump tells it), and whether it was since the opening.
void PRGnoteCancelled();
bool PRGcancelPressed();
