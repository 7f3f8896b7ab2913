// fields/buttons: push buttons, check boxes and radio buttons.
//
// fldpush is the push button of the program's own dialogs and the base of every button: it
// measures its text ("&" marks the mnemonic, "&&" stands for one "&", "//" breaks a line), draws
// a face, tracks the left button while it is held and makes the click (field event 5) when the
// button is released over it or activated from the keyboard. fldwinpush is the push button of
// window classes: an action mode (OK, cancel, a command, or a colour, line or pattern picker),
// enabling that follows its window's data-entry state, and the default and cancel roles of its
// button container. fldcheck toggles; fldradio works in groups; fldwinradio binds a group to one
// variable whose value is the index of the checked member.
//
// Radio groups. Siblings are kept in the order their records stand (a field made from a record
// goes behind the last one), so a group runs from the radio flagged as its start along the
// next-sibling links; a member's index is its distance from the start. A window-class radio is a
// group start unless the radio before it is bound to the same variable.
//
// Invariants:
// - A click event may delete its button (its method may close the window): after running one the
//   button asks FLDisSame before it touches itself again.
// - At most one member of a group is checked after a click or setChecked; setCheckedByIndex may
//   leave none checked.
// - UI thread only; the button that shows the default frame is the process-wide focus button.
#pragma once

#include <cstdint>
#include <string>

#include "calc/valueref.h"
#include "fields/textcalc.h"
#include "fields/field.h"

struct ICNentry;

// ---- flag bits of a push button
// (the bits named by the button itself are fldpush's: takesFocus, greyWhenDisabled, showMnemonic,
// latched of the first byte; isDefaultFrame, newLook of the state byte)
enum : uint8_t { PUSHauxiliary = 0x80 };
enum : uint8_t { PUSHinClick = 0x01, PUSHregistering = 0x04 };
enum : uint8_t { PUSHpressed = 0x02, PUSHhotRedraw = 0x08 };

// Face styles.
enum : int32_t {
    PUSHstyleNone = 0,
    PUSHstyleSystem = 1,
    PUSHstyleHeading = 4,
    PUSHstyleCombo = 5,
    PUSHstyleFaceOnly = 6,
    PUSHstyleOwnColours = 7,
    PUSHstyleFaceOnly2 = 8,
    PUSHstyleFlat = 20,
};
// Action modes of a window-class push button.
enum : int32_t {
    PUSHmodePlain = 0,
    PUSHmodeOk = 1,
    PUSHmodeCancel = 2,
    PUSHmodeColourPicker = 12,
    PUSHmodeLinePicker = 13,
    PUSHmodePatternPicker = 14,
};
// A command button of mode m sends the command 4999 + m.
inline constexpr int32_t PUSHcommandBase = 4999;
// How long a keyboard press shows, in milliseconds.
inline constexpr int32_t PUSHflashMs = 200;
// The background kind that takes the parent's background.
inline constexpr int32_t PUSHparentBackground = 254;
// Notation constants: the face styles (730 + style), the modes (140 + mode).
inline constexpr int PUSHfirstStyleConstant = 730, PUSHlastStyleConstant = 738;
inline constexpr int PUSHfirstModeConstant = 140, PUSHlastModeConstant = 159;
// Backgrounds of a face-less button: 1370 to 1377 name the kinds 0 to 7, 1378 the parent's (254).
inline constexpr int PUSHfirstBackgroundConstant = 1370, PUSHlastBackgroundConstant = 1378;
// A radio's check-symbol look (property 494): border constants whose value 2 or 3 picks icon 202
// or 203, any other the default icon.
inline constexpr int32_t RADIOsecondIcon = 203;
// Properties of window-class buttons.
enum : int {
    PUSHpropIcon = 250,
    PUSHpropActiveEntering = 456,
    PUSHpropActiveIdle = 457,
    PUSHpropNeedsEntry = 458,
    PUSHpropMode = 460,
    PUSHpropNoGrey = 461,
    PUSHpropStyle = 538,  // as 494, the face style
    PUSHpropBackground = 1019,
    PUSHpropDataName = 443,
};
// Default icons of check boxes and radio buttons; a check box on a newer shell takes the second.
inline constexpr int32_t CHECKdefaultIcon = 200, CHECKnewShellIcon = 206, RADIOdefaultIcon = 202;
inline int32_t CHECKdefaultPicture(bool newShell) { return newShell ? CHECKnewShellIcon : CHECKdefaultIcon; }

// Event 110: a request to activate a button (the return key on the default button).
inline constexpr int32_t PUSHevActivate = 110;

class fldpush : public fldbasic {
public:
    // Bits of pushFlags: the library's buttons take the focus; disabled, the button draws its
    // disabled look; the mnemonic is underlined; shown pressed while not pressed (buttons that stay down).
    enum : uint8_t { takesFocus = 0x01, greyWhenDisabled = 0x02, showMnemonic = 0x08, latched = 0x40 };
    // Bits of pushState: the default frame shows; the newer shell's look, taken when the window is made.
    enum : uint8_t { isDefaultFrame = 0x01, newLook = 0x04 };

    fldpush(const FLDCREATE* record, int32_t iconId, int32_t style);
    ~fldpush() override;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void createWindow(FLDCREATE& record) override;
    void setDefaults() override;
    void setDefaultStyle() override;
    bool eraseBackground(os::Win, os::Dc*) override { return true; }  // the face erases
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void becomeHot() override;
    void loseHot() override;
    void redraw(bool now) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    bool takesKeysItself() override { return isPicker(); }
    void showDefault(bool on) override { setDefaultFrame(on); }

    // With true the keyboard flash (pressed for 200 ms, then released); with false the release.
    virtual void setPressed(bool pressed);
    virtual void measureText();
    // The click (or another code) as a field event of this button; the caller runs or queues it.
    virtual fldevent* makeEvent(int32_t code, const qkey& key);
    virtual void refreshIconState();
    virtual void setStateFlag(bool on);
    // Places the icon in the text rectangle (which shrinks to the text's part) and draws it.
    virtual void drawIcon(os::Dc* dc, qrect& textRect, bool disabledLook, FLDtextSpec& spec);
    // The picture shown while the button has none of its own (0: none).
    virtual int32_t defaultPictureId() { return 0; }
    int32_t getIconId() { return iconId ? iconId : defaultPictureId(); }
    virtual void setIconId(int32_t id);
    virtual bool isPicker() { return false; }
    virtual int32_t getMode() { return mode; }
    // Opens a picker (window-class pickers); nothing for other buttons.
    virtual void openPicker(bool byKeyboard) { (void)byKeyboard; }
    // The face styles a method or the inspector may choose (operation 29 of 538): the constants of
    // the styles but 2 and 3, which are kept as the system face in the back colour and read as it.
    static void styleConstantList(fldval& result);

    // The text in the text rectangle by the justification (0 left, 1 right, 2 centred), in the
    // colour given; embossed, a light copy lies one pixel right and down beneath it. One line, or
    // the lines split at "//", each placed by the justification; the mnemonic is underlined.
    void drawTextLine(os::Dc* dc, const qrect& r, int just, uint32_t colour, bool embossed);
    void drawTextLines(os::Dc* dc, const qrect& r, int just, uint32_t colour, bool embossed);

    // Invalidates the rectangle of the button's window (all of it without one) and draws it at once.
    void invalidateNow(os::Win win, const qrect* r);

    void setDefaultFrame(bool on);
    void setBackground(int32_t value, bool initial);
    // Runs a made event at once; false when the button is gone afterwards.
    bool runEvent(fldevent* event);
    // The whole activation of the keyboard (Space, the mnemonic): focus first, then the click.
    bool activateByKey(const qkey& key);
    bool hasFocus() const;
    bool pressed() const { return pushState & PUSHpressed; }
    bool defaultFrame() const { return pushState & isDefaultFrame; }
    // The pixel size of the icon's image (0 without an icon).
    int32_t iconSize() const;
    // The field's text, and the text as it is drawn: measureText folds each "&&" into one "&"
    // there, so that measuring again never folds twice.
    std::string shownText();
    std::string folded;

    uint8_t pushFlags = 0;
    uint8_t pushFlags2 = 0;
    int32_t mode = 0;
    uint8_t pushState = 0;
    uint8_t colourFlag = 0;
    int16_t lineCount = 0;
    uint8_t mnemonic = 0;
    int16_t mnemonicPos = 0;
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    int32_t iconId = 0;
    ICNentry* icon = nullptr;
    int32_t iconHighlight = 0;
    int32_t iconSizeKind = 0;
    int32_t style = PUSHstyleSystem;
    int32_t pushBackground = 0;
    bool doubleClicked = false;
    int flashes = 0;  // keyboard presses shown (each one a 200 ms flash)

private:
    // One line at y, its mnemonic at amp (npos: none) left out and the letter after it underlined.
    void drawTextRun(os::Dc* dc, const qrect& r, std::string text, int just, int32_t y, size_t amp, uint32_t colour,
                     bool embossed);
};

// The check box: a push button that toggles its checked state on a click.
// Without a face style it draws its own plain box at the left, ticked while checked, with the
// label after it (the default pictures are not drawn: their images belong to the icon cache).
class fldcheck : public fldpush {
public:
    fldcheck(const FLDCREATE* record, int32_t iconId, int32_t style);
    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    fldevent* makeEvent(int32_t code, const qkey& key) override;
    int32_t defaultPictureId() override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void drawIcon(os::Dc* dc, qrect& textRect, bool disabledLook, FLDtextSpec& spec) override;
    virtual void setTicked(bool on);
    bool isTicked() const { return checked & 1; }
    // Sets the state without drawing (while the box is refreshed from its value, or painted).
    void setTickedQuiet(bool on);
    // Draws the plain box (ticked, pressed and disabled as the box is) in a rectangle.
    void drawBox(os::Dc* dc, const qrect& box);

    uint8_t checked = 0;
};

// Without a face style a radio draws a round box at the left, its dot while checked.
class fldradio : public fldcheck {
public:
    fldradio(const FLDCREATE* record, int32_t iconId, int32_t style);
    bool keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag) override;
    void drawIcon(os::Dc* dc, qrect& r, bool disabledLook, FLDtextSpec& spec) override;
    fldbasic* getNextFocusable(bool descend, bool forward, int option) override;
    fldevent* makeEvent(int32_t code, const qkey& key) override;
    int32_t defaultPictureId() override { return RADIOdefaultIcon; }
    void setTicked(bool on) override;

    bool groupStart() const { return settingFlags & FLDtStartsGroup; }
    void setGroupStart(bool on);
    // Checked exactly when the index in the group is n (no repaint).
    void setCheckedByIndex(int32_t n);
    // The index of the button in its group (0 for the group start).
    int32_t indexInGroup();
    // The field number of the first checked member, 0 when none is.
    int32_t checkedFieldNumber();
    void groupBounds(fldradio*& first, fldradio*& last);
};

// ---- window-class buttons

class fldwinpush : public fldpush {
public:
    // Bits of entryFlags: disabled unless the window's second entry flag is set; enabled while the
    // window is not entering data; enabled while it is.
    enum : uint8_t { needsEntryFlag = 0x01, activeWhenIdle = 0x02, activeWhenEntering = 0x04 };

    fldwinpush(const FLDCREATE* record, int32_t iconId, int32_t style);
    bool mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag) override;
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    void drawIcon(os::Dc* dc, qrect& textRect, bool disabledLook, FLDtextSpec& spec) override;
    bool isPicker() override { return mode >= PUSHmodeColourPicker && mode <= PUSHmodePatternPicker; }
    void openPicker(bool byKeyboard) override;
    // The value the picker's popup chose: kept, shown, and told as a click.
    void pickerChosen(int32_t value);
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void refreshData(bool redraw) override;

    // Enabling, visibility and the container roles from the window's data-entry state (0 not
    // entering, 1 entering data, others restricted) and its second entry flag.
    virtual void applyEntryState(int32_t state, bool secondFlag);
    void applyEntryState();
    void updateState() override { applyEntryState(); }
    // The default and cancel roles in the button container: an enabled, visible button of mode 1
    // (2) takes the role the container has no holder for; a disabled or hidden one gives it up.
    void updateRoles();
    // Sets the mode; at run time the default and cancel roles move with it.
    void setMode(int32_t newMode);

    uint8_t entryFlags = 0;
    int32_t pickerValue = 0;
    FLDtextCalc textCalc;  // the text as a calculation (empty: the field's own text)
};

class fldwinradio : public fldradio {
public:
    fldwinradio(const FLDCREATE* record, int32_t iconId, int32_t style);
    bool sendEventToOwner(fldevent& event, qevent*& result) override;
    bool paint(os::Win win, WNDpaintStruct& ps) override;
    void refreshData(bool redraw) override;
    void applyEntryState(int32_t state, bool secondFlag);
    void applyEntryState();
    void updateState() override { applyEntryState(); }
    // Binds the radio to a reference; the group start is recomputed from the radio before it.
    void setDataRef(const FVALREF& ref);

    const FVALREF* getDataRef() override { return dataRef.isNull() ? nullptr : &dataRef; }
    FVALREF dataRef;
    FLDtextCalc textCalc;  // as a push button's
    RECREF context;        // where its data name is looked up (the window instance)
};

// Whether a field is a radio button of this folder, and the radio it is.
fldradio* FLDasRadio(fldbasic* field);
fldpush* FLDasPush(fldbasic* field);

// Height by lines (property 403 of buttons): v < 0 asks for -v text lines (and room for the
// icon), v >= 0 is the height itself (at least 4). Answers the new height.
int32_t PUSHheightByLines(fldpush* button, int32_t v);

// The text calculation of a window-class push or radio button (null for other fields).
FLDtextCalc* PUSHtextCalcOf(fldbasic* field);
// A window-class button's text as a calculation read in a context; false, with the text kept as
// it stands, when it does not read. The button then shows its value (in design mode its source).
bool PUSHsetTextCalc(fldbasic* field, const RECREF& ctx, const std::string& text);
// Shows the value of the button's text calculation as its text (in design mode its source).
void PUSHshowTextCalc(fldpush* button);
// Property 444 of those buttons: the text calculation.
bool PUSHtextAttribute(fldbasic* field, int op, fldval* value, fldval& result);

// The properties of buttons (served before the field base's): 460 mode, 500 value or checked
// state, 403 height by lines, 494 face style, 456 to 458 the entry flags, 461 no grey look, 444
// the text calculation.
bool FLDbuttonAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
// The face's properties: colours and pattern (416, 464, 720, 417) as the face draws them, the
// background of a face-less button (1019); a window-class radio's data name (443) and
// check-symbol look (494).
bool PUSHfaceAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result);
