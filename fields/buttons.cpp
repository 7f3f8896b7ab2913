// Push buttons, check boxes and radio buttons; see buttons.h.
#include "fields/buttons.h"

#include <algorithm>
#include <cctype>

#include "core/keys.h"
#include "datafile/dmforwards.h"
#include "fields/attributes.h"
#include "fields/container.h"
#include "fields/eventproc.h"
#include "fields/fieldevent.h"
#include "fields/palette.h"
#include "fields/services.h"
#include "fields/tree.h"
#include "library/icons.h"
#include "os/window.h"
#include "platform/gdibutton.h"
#include "platform/gdicolours.h"
#include "platform/gdifonts.h"
#include "platform/gditext.h"
#include "platform/shell.h"
#include "platform/wnd.h"
#include "platform/wndpaint.h"
#include "platform/xwnd.h"
#include "values/fldval.h"

namespace {

constexpr uint8_t underlineStyle = 4;
constexpr uint32_t greyText = 0x80000011, shadowText = 0x80000036, buttonText = 0x80000012,
                   buttonFace = 0x8000000F, face3d = 0x80000033;
// The command-state query of the menu layer.
constexpr uint32_t commandStateQuery = FLDmCommandState;
constexpr uint32_t measureMessage = 1061;
constexpr uint32_t rectToShowMessage = FLDmRectToShow;

// Hot tracking needs both the global visual styles and the field's own state flag. Without either
// one, a button takes no capture on a mere mouse move and is not painted hot.
bool hotTracking(const fldbasic* f) { return FLDglobals().visualStyles && (f->stateFlags & FLDsHotTracks); }

// The client rectangle is inclusive, so its last row and column count as inside: with a client
// area of 0 to 79 across, x = 79 is in and x = 80 is out.
bool inside(os::Win win, qpoint p)
{
    qrect c;
    WNDgetClientRect(win, &c);
    return p.x >= c.left && p.x <= c.right && p.y >= c.top && p.y <= c.bottom;
}

// The low two bits of the text property, read by the drawing code as 0 for left, 1 for right and 2
// for centred. With an icon they also choose the side on which it stands; see drawIcon.
int justificationOf(const fldbasic* f) { return int(f->textSpec.property & 3); }

// The width of a run of text in the button's font.
int32_t widthOf(const fldbasic* f, const char* text, int32_t length)
{
    if (length <= 0)
        return 0;
    qfnt font = FLDfontOf(f);
    return GDItextWidth(text, uint16_t(length), &font);
}

int32_t fontPart(const fldbasic* f, eGDIfontPart part)
{
    qfnt font = FLDfontOf(f);
    return GDIfontPart(&font, font.style, part);
}

// A field up the chain that carries its own disabled (hidden) setting.
bool chainSetting(const fldbasic* f, uint8_t bit)
{
    // The walk starts at the field itself, so a button counts as disabled or hidden when it or a
    // parent above it carries the setting. The setting stays on the level where it was made, and
    // this looks it up afresh on each call.
    for (const fldbasic* at = f; at; at = at->parent)
        if (at->settingFlags & bit)
            return true;
    return false;
}

// The window's data-entry state as the window layer keeps it (0 while it is not there).
int32_t entryStateOf(fldbasic* f, bool& second) { return FLDwindowEntryMode(f, second); }

void setBool(fldval& result, bool on) { result.setBool(on ? fvbYes : fvbNo, 0); }

}  // namespace

// ---- the push button

fldpush::fldpush(const FLDCREATE* record, int32_t id, int32_t faceStyle) : fldbasic(record)
{
    // A derived constructor runs after this one and puts its own kind over this value. The code
    // that asks for FLDkindPushButton, as in becomeHot and loseHot, therefore leaves check boxes
    // and radios out.
    kind = FLDkindPushButton;
    pushFlags2 &= uint8_t(~0x06);
    // Face styles 2 and 3 are not kept as styles of their own: both become the system style with
    // the colour flag, which makes paint take the face from the background colour with pattern 0.
    // The style property does the same when it is assigned.
    if (faceStyle == 2 || faceStyle == 3) {
        colourFlag = 1;
        style = PUSHstyleSystem;
    } else {
        style = faceStyle;
    }
    // After the style: a face-less button starts on its parent's background.
    setBackground(PUSHparentBackground, true);
    pushFlags |= PUSHauxiliary | fldpush::takesFocus;
    stateFlags |= FLDsHotTracks;
    if (id)
        setIconId(id);
}

fldpush::~fldpush()
{
    // The button holds its icon entry from setIconId until here or until another icon number
    // replaces it, and releases it once.
    if (icon)
        ICNrelease(icon);
    FLDglobalState& g = FLDglobals();
    // The global focus-button pointer must not outlive the button it names. While the lock is set
    // the pointer is left as it is.
    if (g.focusButton == this && !g.focusButtonLock)
        g.focusButton = nullptr;
}

void fldpush::setDefaults()
{
    fldbasic::setDefaults();
    textSpec.colour = FLDcolourDefault;
    // With an icon the justification starts at 1, which puts the icon left of the text; without
    // one it starts at 2, centred text. The icon id must therefore be set before the defaults are
    // applied.
    textSpec.property = iconId ? 1 : 2;
    foreground = background = FLDcolourDefault;
}

void fldpush::createWindow(FLDCREATE& record)
{
    pushFlags |= fldpush::showMnemonic;
    if (FLDglobals().visualStyles)
        pushState |= fldpush::newLook;
    measureText();
    // A face-less button is transparent only while it shows its parent's background. Of the other
    // styles, only the one with its own colours paints its whole area and so is opaque. The flag
    // is settled before the base creates the window, and setBackground repeats the same rule for
    // later changes.
    bool transparent = style == PUSHstyleNone ? pushBackground == PUSHparentBackground : style != PUSHstyleOwnColours;
    if (transparent)
        windowFlags |= FLDwTransparent;
    else
        windowFlags &= uint8_t(~FLDwTransparent);
    fldbasic::createWindow(record);
}

void fldpush::setDefaultStyle()
{
    fldbasic::setDefaultStyle();
    if (!FLDacceptsInput(this))
        return;
    // Without the library's button-focus setting buttons take the focus.
    pushFlags |= fldpush::takesFocus;
    // This method runs again on each enabled or disabled message, so the no-focus flag is set from
    // the button's state at that moment.
    if (FLDisDisabled(this))
        windowFlags |= FLDwNoFocus;
}

bool fldpush::hasFocus() const { return FLDglobals().focus == this; }

std::string fldpush::shownText()
{
    str255 t;
    if (!FLDgetText(this, t))
        return {};
    return std::string(t.cstring(STRtagOs), size_t(t.length()));
}

// Parses the button's text into folded, the line count, the widest line, the height and the
// mnemonic. For "&Save//As" the mnemonic is S with mnemonicPos 1, and there are two lines, "Save"
// and "As". The folded text still holds the "&" and the "//", which the drawing methods take out.
// A mnemonicPos of 0 means there is none.
void fldpush::measureText()
{
    lineCount = 0;
    textWidth = 0;
    mnemonicPos = 0;
    mnemonic = 0;
    std::string s = shownText();
    folded = s;
    // Without text the line count stays 0, and that is what drawIcon and paint test to leave out
    // the gap and the text.
    if (s.empty()) {
        textHeight = 0;
        return;
    }
    lineCount = 1;
    size_t lineStart = 0;
    int32_t ampersandWidth = 0;
    auto endLine = [&](size_t end) {
        // The mnemonic's "&" is not drawn, so its width is taken off the line that holds it. The
        // deduction is then cleared so that later lines are measured whole.
        int32_t w = widthOf(this, s.data() + lineStart, int32_t(end - lineStart)) - ampersandWidth;
        textWidth = std::max(textWidth, w);
        ampersandWidth = 0;
    };
    for (size_t i = 0; i + 1 < s.size(); ++i) {
        // "a&&b" becomes "a&b", and the loop's own step passes the "&" that stays, so it is not
        // taken as a mnemonic mark. Text is erased during the scan, which is why the loop reads
        // the size each time.
        if (s[i] == '&' && s[i + 1] == '&') {
            s.erase(i + 1, 1);  // one "&" of the pair stays; the scan goes on behind it
        } else if (s[i] == '&' && !mnemonic) {
            // Only the first single "&" marks a mnemonic; a later one stays in the text and is
            // drawn. The letter is kept in upper case because the key handlers compare it with an
            // upper-cased key.
            mnemonic = uint8_t(std::toupper(static_cast<unsigned char>(s[i + 1])));
            mnemonicPos = int16_t(i + 1);
            ampersandWidth = widthOf(this, "&", 1);
        } else if (s[i] == '/' && s[i + 1] == '/') {
            endLine(i);
            ++lineCount;
            lineStart = i + 2;
            ++i;
        }
    }
    endLine(s.size());
    folded = s;
    int32_t line = fontPart(this, eGDIfontLineHeight), ascent = fontPart(this, eGDIfontAscent);
    // Several lines count a full line height each except the last, which counts only its ascent:
    // three lines with line height 16 and ascent 12 give 2 * 16 + 12 = 44.
    textHeight = lineCount == 1 ? fontPart(this, eGDIfontHeight) : line * (lineCount - 1) + ascent;
}

// Subclasses override this to change their state before the event exists, and the radio may answer
// null for no event at all. Callers pass the answer to runEvent, which takes null.
fldevent* fldpush::makeEvent(int32_t code, const qkey& key)
{
    return new fldevent(code, this, nullptr, &key, FLDgetHwnd(this), true, 0, nullptr);
}

// Delivers an event and answers whether the button still exists. A handler may close the window
// and destroy the button, so after the delivery no member may be touched until the serial number
// has been compared, and a caller that gets false must return without using the button.
bool fldpush::runEvent(fldevent* event)
{
    if (!event)
        return FLDisField(this);
    uint32_t serial = serialNumber;
    // While the flag is set, a mouse move during the handler does not start hot tracking again.
    pushFlags2 |= PUSHinClick;
    EVdeliverFieldEvent(event, nullptr);
    if (!FLDisSame(this, serial))
        return false;
    pushFlags2 &= uint8_t(~PUSHinClick);
    return true;
}

// The highlight follows the pressed bit and the size kind follows the icon id, so this must be
// called after each change of either one.
void fldpush::refreshIconState()
{
    iconHighlight = pressed() ? 2 : 0;
    iconSizeKind = ICNsizeKindOfId(uint32_t(iconId));
}

void fldpush::setStateFlag(bool on)
{
    pushFlags = uint8_t(on ? pushFlags | PUSHauxiliary : pushFlags & ~PUSHauxiliary);
    refreshIconState();
}

void fldpush::setIconId(int32_t id)
{
    // Only the low 28 bits name the icon. An id that differs just in the top four bits keeps the
    // loaded entry, and then only iconId and the state derived from it change.
    if ((uint32_t(id) & 0x0FFFFFFF) != (uint32_t(iconId) & 0x0FFFFFFF)) {
        if (icon)
            ICNrelease(icon);
        icon = nullptr;
        if (id) {
            ICNentry* e = ICNgetIcon(uint32_t(id), 0, nullptr);
            // An id that is not found may be answered with the default entry. That one is given
            // back at once and icon stays null, so a non-null icon is one that was really found
            // for the id.
            if (e && e != ICNdefaultEntry())
                icon = e;
            else if (e)
                ICNrelease(e);
        }
    }
    iconId = id;
    refreshIconState();
}

int32_t fldpush::iconSize() const
{
    if (!(uint32_t(iconId) & 0x0FFFFFFF) && !icon)
        return 0;
    // The height of the loaded image comes first. The table by size kind serves an id whose image
    // was not loaded, so the layout still leaves room for it.
    if (icon && icon->storedHeight > 0)
        return icon->storedHeight;
    static const int32_t bySizeKind[] = {16, 32, 48, 24};
    return bySizeKind[ICNsizeKindOfId(uint32_t(iconId)) & 3];
}

// Setting true is a flash, not a lasting state: the button is drawn pressed, waits PUSHflashMs and
// is released again, so pressed() is false on return. The keyboard and activation paths use it for
// that. The mouse path sets the bit itself, because there the button must stay down until the
// release.
void fldpush::setPressed(bool on)
{
    if (on == pressed())
        return;
    pushState = uint8_t(on ? pushState | PUSHpressed : pushState & ~PUSHpressed);
    refreshIconState();
    os::Win w = FLDgetHwnd(this);
    if (w)
        invalidateNow(w, nullptr);
    if (on) {
        ++flashes;
        WNDdelay(PUSHflashMs);
        pushState &= uint8_t(~PUSHpressed);
        refreshIconState();
        // The button is drawn released only while it is still a field after the wait.
        if (w && FLDisField(this))
            invalidateNow(w, nullptr);
    }
}

// The update follows the invalidation at once. A pressed look that waited for the next paint
// message would not be seen before the delay or the click handler that comes after it.
void fldpush::invalidateNow(os::Win win, const qrect* r)
{
    WNDinvalidateRect(win, r);
    WNDupdateWindow(win);
}

void fldpush::setDefaultFrame(bool on)
{
    if (on == defaultFrame())
        return;
    pushState = uint8_t(on ? pushState | fldpush::isDefaultFrame : pushState & ~fldpush::isDefaultFrame);
    if (os::Win w = FLDgetHwnd(this))
        WNDinvalidateRect(w, nullptr);
}

// Only a face-less button keeps a background value; any other style forces it to 0. On the initial
// call the value given counts only when the extra flag 0x02 is set, otherwise the parent's
// background is used.
void fldpush::setBackground(int32_t value, bool initial)
{
    if (style != PUSHstyleNone)
        pushBackground = 0;
    else if (initial)
        pushBackground = (extraFlags & 0x02) ? value : PUSHparentBackground;
    else
        pushBackground = value;
    // The constructor calls this before there is a window, so the initial call stops here and
    // createWindow works out the transparency.
    if (initial)
        return;
    bool transparent = style == PUSHstyleNone ? pushBackground == PUSHparentBackground : style != PUSHstyleOwnColours;
    windowFlags = uint8_t(transparent ? windowFlags | FLDwTransparent : windowFlags & ~FLDwTransparent);
    if (os::Win w = FLDgetHwnd(this))
        eventProc(w, FLDmColours, 0, 0, 0);
}

void fldpush::redraw(bool now)
{
    // The measurements are renewed even when nothing is redrawn now, because layout and mnemonic
    // handling read them outside paint.
    measureText();
    if (now)
        invalidateRect(nullptr);
}

intptr_t fldpush::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    switch (message) {
    case FLDmLeftDown:
    case FLDmLeftDouble:
        // Hot tracking holds the capture while the mouse is merely over the button. A press ends
        // that state first, so that mouseEvent can take the capture again with the meaning of a
        // press.
        if ((stateFlags & FLDsHot) && WNDhasCapture(win, 1)) {
            WNDreleaseCapture(1);
            windowFlags &= uint8_t(~FLDwTracking);
            invalidateRect(nullptr);
        }
        break;
    case FLDmEnabled:
    case FLDmDisabled:
        // The focus flags depend on the disabled state and are derived again before the repaint is
        // decided.
        setDefaultStyle();
        if ((pushFlags & fldpush::greyWhenDisabled) && FLDisShown(this, true))
            invalidateRect(nullptr);
        break;
    case FLDmTextSpec: measureText(); break;

    case commandStateQuery:
        if (wp == 2)
            return 0;  // a push button names no data
        break;
    case rectToShowMessage:
        // While the button holds the mouse, the request for a rectangle to show is answered with 0
        // and does not reach the base.
        if (WNDhasCapture(win, 1))
            return 0;
        break;
    case measureMessage: measureText(); return 1;
    default: break;
    }
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

bool fldpush::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // A button that was disabled under the mouse may still be tracking, so the tracking is stopped
    // before the event goes to the base.
    if (FLDisDisabled(this) || !FLDacceptsInput(this)) {
        FLDstopTracking(this);
        return fldbasic::mouseEvent(win, message, key, point, flag);
    }
    if (win != FLDgetHwnd(this))
        return fldbasic::mouseEvent(win, message, key, point, flag);
    auto repaint = [&] { invalidateNow(win, nullptr); };
    switch (message) {
    case FLDmLeftDown:
    case FLDmLeftDouble:
        // With the capture, moves and the release reach this window even when the mouse has left
        // it. Clearing the tracking flag marks the capture as a press and not as hovering.
        WNDsetCapture(win, 1);
        doubleClicked = message == FLDmLeftDouble;
        windowFlags &= uint8_t(~FLDwTracking);
        pushState |= PUSHpressed;
        refreshIconState();
        repaint();
        return true;
    case FLDmMouseMove: {
        bool in = inside(win, point);
        if (WNDhasCapture(win, 1)) {
            // The capture has two meanings, told apart by FLDwTracking: set, the mouse only hovers
            // and leaving ends it; clear, a press is in progress and the code below follows the
            // mouse in and out.
            if ((windowFlags & FLDwTracking) && hotTracking(this)) {
                if (!in) {
                    windowFlags &= uint8_t(~FLDwTracking);
                    WNDreleaseCapture(1);
                    repaint();
                }
                return fldbasic::mouseEvent(win, message, key, point, flag);
            }
            // Without hot tracking the capture is kept when the mouse slides off, so sliding back
            // with the left button still down presses the button again.
            bool now = in && (pressed() || WNDmouseLeftButtonDown());
            if (!in)
                now = false;
            if (now != pressed()) {
                pushState = uint8_t(now ? pushState | PUSHpressed : pushState & ~PUSHpressed);
                refreshIconState();
                repaint();
            }
            // With hot tracking, leaving during a press gives up the capture. The later release
            // then finds no capture and makes no click.
            if (!in && hotTracking(this)) {
                WNDreleaseCapture(1);
                windowFlags &= uint8_t(~FLDwTracking);
            }
            return true;
        }
        // Neither a press nor hovering is in progress here, so entering the button starts
        // hovering, except while its own click handler is running.
        if (in && hotTracking(this) && !(pushFlags2 & PUSHinClick)) {
            WNDsetCapture(win, 1);
            windowFlags |= FLDwTracking;
            repaint();
        }
        return fldbasic::mouseEvent(win, message, key, point, flag);
    }
    case FLDmLeftUp: {
        // A release without the capture belongs to no press of this button.
        if (!WNDhasCapture(win, 1))
            return fldbasic::mouseEvent(win, message, key, point, flag);
        WNDreleaseCapture(1);
        if (pressed()) {
            // The tracking flag is set before setPressed repaints, so that the button goes from
            // pressed straight to hot without a plain look between them.
            windowFlags |= FLDwTracking;
            setPressed(false);
            fldevent* e = makeEvent(FLDevClick, key);
            if (e) {
                e->point = point;
                if (doubleClicked)
                    e->value = int32_t(FLDmLeftDouble);
            }
            // The flag is cleared only now because fldcheck::makeEvent reads it, and before the
            // event runs so that the handler starts without it.
            doubleClicked = false;
            // False means that the handler destroyed the button, so nothing of it is read after
            // this.
            if (!runEvent(e))
                return true;
            // The tracking flag was set on the assumption that the mouse is still over the button;
            // a release outside takes it back.
            if (!inside(win, point)) {
                windowFlags &= uint8_t(~FLDwTracking);
                invalidateRect(nullptr);
            }
        } else {
            windowFlags &= uint8_t(~FLDwTracking);
        }
        if (hotTracking(this))
            repaint();
        return true;
    }
    default: return fldbasic::mouseEvent(win, message, key, point, flag);
    }
}

// Runs a click asked for by a key. A button that takes the focus must get it first, so the move is
// sent as an event and the deferred work is done at once. Every path answers true, since the key
// is used up whether or not a click follows.
bool fldpush::activateByKey(const qkey& key)
{
    if ((pushFlags & fldpush::takesFocus) && !hasFocus()) {
        uint32_t serial = serialNumber;
        EVsendFieldEvent(FLDevFocusOnly, this, nullptr, &key, FLDgetHwnd(this), true, nullptr, 0, false, 0);
        if (!FLDisSame(this, serial))
            return true;
        FLDdoDeferredWork(true, false, true);
        // Both the focus event and the deferred work can run handlers, so the serial is compared
        // after each. A button that still lacks the focus makes no click.
        if (!FLDisSame(this, serial) || !hasFocus())
            return true;  // the move was refused: the key is used up
    }
    if (isPicker()) {
        openPicker(true);
        return true;
    }
    setPressed(true);
    if (FLDisField(this))
        runEvent(makeEvent(FLDevClick, key));
    return true;
}

bool fldpush::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message == FLDmKeyDown && !inDesign()) {
        measureText();  // the text may have changed since it was measured
        // Space works only on the button with the focus and without Alt or Ctrl. A mnemonic needs
        // no focus and allows Alt, but the button must be enabled and shown.
        bool space = key.isCharacter() && key.getChar() == ' ' && hasFocus() && !key.isAlt() && !key.isCtrl();
        bool mnemonicKey = key.isCharacter() && mnemonic && !FLDisDisabled(this) && !key.isCtrl() &&
                           FLDisShown(this, true) && uint32_t(std::toupper(int(key.getChar() & 0xFF))) == mnemonic;
        if (space || mnemonicKey)
            return activateByKey(key);
    }
    return fldbasic::keyEvent(win, message, key, flag);
}

void fldpush::becomeHot()
{
    // The flag keeps paint from drawing the focus rectangle while the role and the base state
    // change. It is cleared before the final invalidation, so the next paint shows the settled
    // state.
    pushState |= PUSHhotRedraw;
    if (kind == FLDkindPushButton)
        if (auto* c = dynamic_cast<fldcontainer*>(getButtonContainer())) {
            // The button that held the focus-button role is noted before the change, as it loses
            // its frame and needs its own repaint. It is tested again afterwards because the
            // change of role comes in between.
            fldbasic* before = FLDglobals().focusButton;
            c->setSpecialButton(this, FLDbuttonFocus);
            if (before && before != this && FLDisField(before))
                before->invalidateRect(nullptr);
        }
    fldbasic::becomeHot();
    pushState &= uint8_t(~PUSHhotRedraw);
    invalidateRect(nullptr);
}

void fldpush::loseHot()
{
    // The role returns to the container's default button only while this window is still on top.
    // When another window has come to the front, the roles here are left as they are.
    if (kind == FLDkindPushButton && getWindowObject() == XWNDtopWindow())
        if (auto* c = dynamic_cast<fldcontainer*>(getButtonContainer())) {
            c->setSpecialButton(c->defaultButton, FLDbuttonFocus);
            invalidateRect(nullptr);
        }
    fldbasic::loseHot();
    invalidateRect(nullptr);
}

bool fldpush::sendEventToOwner(fldevent& event, qevent*& result)
{
    // A result that is already set means that someone has answered the event, and a disabled
    // button answers nothing; both go on to the base unchanged.
    if (!result && !FLDisDisabled(this)) {
        if ((event.code == PUSHevActivate || event.code == FLDevClickWithFocus) && event.field() == this) {
            if (isPicker()) {
                openPicker(true);
            } else {
                setPressed(true);
                // A radio that is checked already makes no click: the request ends here.
                fldevent* click = FLDisField(this) ? makeEvent(FLDevClick, event.key) : nullptr;
                // The request is answered by handing back the click as the resulting event, or the
                // empty event when there is none. The caller then learns whether the button
                // survived the flash.
                EVTassignOwned(result, click ? static_cast<qevent*>(click) : &EVTemptyEvent);
                return FLDisField(this);
            }
        } else if (event.code == FLDevClickDone && event.field() == this) {
            auto* c = dynamic_cast<fldcontainer*>(getButtonContainer());
            // A finished click becomes OK or Cancel by the role the container gives this button,
            // so a plain push button can act as the window's default or cancel button.
            const int special = c ? c->specialButtonRole(this) : 0;
            if (special == FLDbuttonDefault)
                event.code = FLDevOk;
            else if (special == FLDbuttonCancel)
                event.code = FLDevCancel;
        }
    }
    return fldbasic::sendEventToOwner(event, result);
}

void fldpush::drawIcon(os::Dc* dc, qrect& r, bool disabledLook, FLDtextSpec& spec)
{
    (void)disabledLook;
    int32_t size = iconSize();
    // Without an icon neither the rectangle nor the text settings change, and the text uses the
    // whole face with its own justification.
    if (!size)
        return;
    qrect at;
    if (style == PUSHstyleFaceOnly || style == PUSHstyleFaceOnly2) {
        at = qrect{(r.left + r.right - size) / 2, (r.top + r.bottom - size) / 2, 0, 0};
    } else {
        int just = justificationOf(this);
        // The gap is 4 pixels with the icon above the text and 8 with it beside the text, and
        // there is none when the button has no text to separate.
        int32_t gap = lineCount == 0 ? 0 : just == 2 ? 4 : 8;
        if (just == 2) {
            int32_t total = size + (lineCount ? gap + textHeight : 0);
            int32_t top = (r.top + r.bottom - total) / 2;
            at = qrect{(r.left + r.right - size) / 2, top, 0, 0};
            r.top = top + size + gap;
        } else {
            // Icon and text are centred as one block. In a face 0 to 99 wide, with icon 16 and
            // text 40 wide, the total is 64 and the left edge (99 - 64) / 2 = 17. With the icon on
            // the left it covers 17 to 32, and the text starts at 17 + 16 + 8 = 41.
            int32_t total = size + (lineCount ? gap + textWidth : 0);
            int32_t left = (r.left + r.right - total) / 2;
            if (just == 0) {  // the icon to the right of the text
                at = qrect{left + total - size, (r.top + r.bottom - size) / 2, 0, 0};
                r.left = left;
                r.right = left + textWidth;
            } else {
                at = qrect{left, (r.top + r.bottom - size) / 2, 0, 0};
                r.left = left + size + gap;
                r.right = r.left + textWidth;
            }
        }
        // The rectangle now fits the text, so one line beside the icon is drawn from its left
        // edge, while several lines or text under an icon are centred in it. Paint passes a copy
        // of the settings, so the field's own justification stays.
        spec.property = (lineCount > 1 || just == 2) ? 2 : 0;
    }
    at.right = at.left + size - 1;
    at.bottom = at.top + size - 1;
    // The icon's image belongs to the icon cache; the plain look frames its place.
    if (dc && icon)
        GDIframeRect(dc, &at);
}

bool fldpush::paint(os::Win win, WNDpaintStruct& ps)
{
    os::Dc* dc = ps.dc;
    if (!dc)
        return true;
    // The drawing below relies on the folded text, its size and the line count, which are made
    // fresh for this paint. Then the order is background, face, icon, text and focus rectangle;
    // the icon must come before the text because it narrows the text's rectangle.
    measureText();
    qrect client;
    WNDgetClientRect(win, &client);
    fldbasic::eraseBackground(win, dc);
    bool disabledLook =
        (pushState & fldpush::newLook) && FLDisDisabled(this) && !inDesign() && (pushFlags & fldpush::greyWhenDisabled);
    // Pressed and latched cancel each other: a ticked button is drawn down at rest and up while
    // the mouse holds it.
    uint32_t flags = ((pressed() != bool(pushFlags & fldpush::latched)) ? GDIbuttonPressed : 0) |
                     (defaultFrame() ? GDIbuttonDefault : 0) | (disabledLook ? GDIbuttonDisabled : 0);
    if (!pressed() && hotTracking(this) && (windowFlags & FLDwTracking))
        flags |= GDIbuttonHot;
    qrect r = client;
    uint32_t face = colourFlag ? background : foreground;
    switch (style) {
    case PUSHstyleNone:
        if (inDesign())
            GDIframeRect(dc, &r);
        break;
    case PUSHstyleHeading: GDIdrawHeadingButton(dc, &r, face, textSpec.colour, flags); break;
    case PUSHstyleCombo: GDIdrawComboButton(dc, &r, flags); break;
    case PUSHstyleFaceOnly:
    case PUSHstyleFaceOnly2:
        GDIdrawSystemPushButton(dc, &r, background, 0, buttonText, background, 0,
                                flags | (style == PUSHstyleFaceOnly ? 0x0800u : 0x0100u));
        break;
    case PUSHstyleFlat: {
        GDIsetBkColor(dc, background == FLDcolourDefault ? face3d : background);
        os::Handle brush = GDIcreateBrush(0);
        GDIfillRect(dc, &r, brush);
        GDIdeleteObject(brush);
        break;
    }
    default:
        GDIdrawSystemPushButton(dc, &r, face, colourFlag ? 0 : pattern, textSpec.colour, background, 0,
                                flags | (style == PUSHstyleOwnColours ? uint32_t(GDIbuttonNoTheme) : 0u));
        break;
    }
    FLDtextSpec spec = textSpec;
    qrect textRect = r;
    drawIcon(dc, textRect, disabledLook, spec);
    const std::string& s = folded;
    if (lineCount && style != PUSHstyleCombo && style != PUSHstyleFaceOnly && style != PUSHstyleFaceOnly2 &&
        !s.empty()) {
        // Disabled text is grey in any look. The default colour is replaced only afterwards, so a
        // disabled button does not fall back to the plain text colour.
        uint32_t colour = disabledLook || FLDisDisabled(this) ? greyText : textSpec.colour;
        if (colour == FLDcolourDefault)
            colour = FLDcolourText;
        dc->setBkMode(os::BkTransparent);
        // The light copy under grey text belongs to the plain look only and is left out when the
        // visual styles are on.
        const bool embossed = colour == greyText && !FLDglobals().visualStyles;
        const int just = int(spec.property & 3);
        if (lineCount == 1)
            drawTextLine(dc, textRect, just, colour, embossed);
        else
            drawTextLines(dc, textRect, just, colour, embossed);
    }
    // The rectangle is left out for face-less buttons and while becomeHot is changing the state.
    // It lies one pixel inside the client area, or four for a picker.
    if (hasFocus() && style != PUSHstyleNone && !(pushState & PUSHhotRedraw)) {
        qrect f{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
        if (isPicker())
            f = qrect{client.left + 4, client.top + 4, client.right - 4, client.bottom - 4};
        // On a face less than 12 pixels wide and not over 12 high, counted inside the inset, the
        // rectangle would cover the content and is not drawn.
        if (f.right - f.left + 1 >= 12 || f.bottom - f.top + 1 > 12)
            GDIdrawFocusRect(dc, &f);
    }
    (void)buttonFace;
    return true;
}

void fldpush::drawTextLine(os::Dc* dc, const qrect& r, int just, uint32_t colour, bool embossed)
{
    // Centres the text vertically in the inclusive rectangle: from 0 to 21 with a text height of
    // 13, y is (21 - 13 - 1) / 2 = 3.
    const int32_t y = (r.top + r.bottom - textHeight - 1) / 2;
    drawTextRun(dc, r, folded, just, y, mnemonicPos > 0 ? size_t(mnemonicPos) - 1 : std::string::npos, colour,
                embossed);
}

void fldpush::drawTextLines(os::Dc* dc, const qrect& r, int just, uint32_t colour, bool embossed)
{
    const std::string& s = folded;
    const int32_t lineHeight = fontPart(this, eGDIfontLineHeight);
    int32_t y = (r.top + r.bottom - textHeight - 1) / 2;
    size_t start = 0;
    // The loop splits at "//" as measureText counted the lines. A start equal to the size is
    // allowed, so that text ending in "//" still has its empty last line.
    for (int16_t line = 0; start <= s.size() && line < lineCount; ++line, y += lineHeight) {
        size_t end = s.find("//", start);
        if (end == std::string::npos)
            end = s.size();
        // The mnemonic is honoured once, on the line that holds it.
        const size_t amp = mnemonicPos > 0 && size_t(mnemonicPos) > start && size_t(mnemonicPos) <= end
                               ? size_t(mnemonicPos) - 1 - start
                               : std::string::npos;
        // The mnemonic position counts over the whole text and is turned into an index within the
        // line. In "Save//&As" the "&" is at index 6 and mnemonicPos is 7; the second line starts
        // at 6, so amp is 7 - 1 - 6 = 0, while the first line gets none.
        drawTextRun(dc, r, s.substr(start, end - start), just, y, amp, colour, embossed);
        start = end + 2;
    }
}

void fldpush::drawTextRun(os::Dc* dc, const qrect& r, std::string text, int just, int32_t y, size_t amp,
                          uint32_t colour, bool embossed)
{
    // Once the "&" is erased, the letter to underline stands at the index amp itself. An index
    // outside the text counts as no mnemonic.
    if (amp != std::string::npos && amp < text.size())
        text.erase(amp, 1);
    else
        amp = std::string::npos;
    // Measured after the "&" is gone, so that right-aligned and centred text are placed by what is
    // really drawn.
    const int32_t w = widthOf(this, text.data(), int32_t(text.size()));
    const int32_t x = just == 0 ? r.left + 1 : just == 1 ? r.right - w : (r.left + r.right - w) / 2 + 1;
    qfnt font = FLDfontOf(this);
    os::Handle plain = GDIcreateFont(&font, font.style);
    os::Handle old = dc->selectObject(plain);
    // The disabled look of the plain style: a light copy one pixel right and down under the grey.
    for (int pass = embossed ? 0 : 1; pass < 2; ++pass) {
        const int32_t d = pass == 0 ? 1 : 0;
        dc->setTextColor(os::Color(GDIgetRealColor(pass == 0 ? shadowText : colour)));
        if (amp == std::string::npos || !(pushFlags & fldpush::showMnemonic)) {
            GDIdrawText(dc, x + d, y + d, text.data(), uint16_t(text.size()), 0);
            continue;
        }
        // The run is drawn in three parts: "E&xit" gives "E", an underlined "x" and "it". Each
        // part starts at the measured width of all the text before it, so no rounding of single
        // letters adds up.
        GDIdrawText(dc, x + d, y + d, text.data(), uint16_t(amp), 0);
        const int32_t before = widthOf(this, text.data(), int32_t(amp));
        os::Handle under = GDIcreateFont(&font, uint8_t(font.style | underlineStyle));
        dc->selectObject(under);
        GDIdrawText(dc, x + d + before, y + d, text.data() + amp, 1, 0);
        // The plain font is selected again before the underlined one is deleted, because a font
        // must not be deleted while the device context holds it. The same order closes the method.
        dc->selectObject(plain);
        GDIdeleteObject(under);
        const int32_t upTo = widthOf(this, text.data(), int32_t(amp + 1));
        GDIdrawText(dc, x + d + upTo, y + d, text.data() + amp + 1, uint16_t(text.size() - amp - 1), 0);
    }
    dc->selectObject(old);
    GDIdeleteObject(plain);
}

// ---- check boxes

fldcheck::fldcheck(const FLDCREATE* record, int32_t id, int32_t faceStyle) : fldpush(record, id, faceStyle)
{
    kind = FLDkindCheckBox;
}

intptr_t fldcheck::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    // A check box or radio can stand for data, so it answers 1 where the plain push button answers
    // 0.
    if (message == commandStateQuery && wp == 2)
        return 1;
    return fldpush::eventProc(win, message, wp, lp, flag);
}

void fldcheck::setTicked(bool on)
{
    if (on == isTicked())
        return;
    setTickedQuiet(on);
    if (FLDisShown(this, true))
        invalidateRect(nullptr);
}

// Keeps the tick and the latched look in step without a repaint. Paint reads only the latched
// flag, so the two must be changed together, and a caller that wants the change seen uses
// setTicked.
void fldcheck::setTickedQuiet(bool on)
{
    checked = on ? 1 : 0;
    pushFlags = uint8_t(on ? pushFlags | fldpush::latched : pushFlags & ~fldpush::latched);
}

int32_t fldcheck::defaultPictureId() { return CHECKdefaultPicture(APPisNewShell()); }

fldevent* fldcheck::makeEvent(int32_t code, const qkey& key)
{
    // The tick changes before the event is made, so a click handler already reads the new state.
    if (code == FLDevClick)
        setTicked(!isTicked());
    fldevent* e = fldpush::makeEvent(code, key);
    if (e && doubleClicked)
        e->message = FLDmLeftDouble;  // the press was a double click
    return e;
}

// ---- radio buttons

fldradio* FLDasRadio(fldbasic* f) { return f && f->kind == FLDkindRadio ? dynamic_cast<fldradio*>(f) : nullptr; }

fldpush* FLDasPush(fldbasic* f) { return dynamic_cast<fldpush*>(f); }

fldradio::fldradio(const FLDCREATE* record, int32_t id, int32_t faceStyle) : fldcheck(record, id, faceStyle)
{
    kind = FLDkindRadio;
}

void fldradio::setGroupStart(bool on)
{
    settingFlags = uint8_t(on ? settingFlags | FLDtStartsGroup : settingFlags & ~FLDtStartsGroup);
}

// A group is a run of neighbouring radio siblings. It begins at a radio with the start flag or
// after a sibling that is not a radio, and it ends before the next start flag or non-radio. With A
// (start), B, C (start), D, asking B gives A and B, and asking D gives C and D.
void fldradio::groupBounds(fldradio*& first, fldradio*& last)
{
    first = this;
    while (!first->groupStart())
        if (fldradio* p = FLDasRadio(first->prevSibling))
            first = p;
        else
            break;
    last = this;
    while (fldradio* n = FLDasRadio(last->nextSibling)) {
        if (n->groupStart())
            break;
        last = n;
    }
}

// The place in the group counts from 0 and is the number stored in the bound variable. A radio
// without the start flag but with no radio before it also gets 0, since the loop leaves before
// counting that step.
int32_t fldradio::indexInGroup()
{
    int32_t n = 0;
    for (fldradio* r = this; !r->groupStart(); ++n) {
        r = FLDasRadio(r->prevSibling);
        if (!r)
            break;
    }
    return n;
}

// Ticking one radio clears the rest of its group. Unticking one touches no other, so a group may
// have no radio ticked.
void fldradio::setTicked(bool on)
{
    fldcheck::setTicked(on);
    if (!on)
        return;
    fldradio *first = nullptr, *last = nullptr;
    groupBounds(first, last);
    // The others are cleared with the check box's own method by name; the virtual call would
    // search the group again for each of them.
    for (fldradio* r = first; r; r = r == last ? nullptr : FLDasRadio(r->nextSibling))
        if (r != this)
            r->fldcheck::setTicked(false);
}

// Sets only this radio, without a repaint, so it must be called for each member of the group. A
// number outside the group leaves them all unticked.
void fldradio::setCheckedByIndex(int32_t n)
{
    setTickedQuiet(indexInGroup() == n);
}

// Answers 0 when no radio of the group is ticked.
int32_t fldradio::checkedFieldNumber()
{
    fldradio *first = nullptr, *last = nullptr;
    groupBounds(first, last);
    for (fldradio* r = first; r; r = r == last ? nullptr : FLDasRadio(r->nextSibling))
        if (r->isTicked())
            return r->number;
    return 0;
}

fldevent* fldradio::makeEvent(int32_t code, const qkey& key)
{
    if (code != FLDevClick)
        return fldpush::makeEvent(code, key);
    // The null answer reaches runEvent, which then delivers nothing and only reports whether the
    // radio is still there.
    if (isTicked())
        return nullptr;  // a click on the checked radio says nothing
    setTicked(true);
    // The push button's method is called, not the check box's, which would toggle the tick just
    // set back off.
    return fldpush::makeEvent(code, key);
}

// Makes the whole group one Tab stop: the ticked radio when it can take the focus, otherwise the
// first in the direction of travel that can. The answer is null when no member can, or when one
// has the focus already.
fldbasic* fldradio::getNextFocusable(bool descend, bool forward, int option)
{
    if (inDesign())
        return nullptr;
    fldradio *first = nullptr, *last = nullptr;
    groupBounds(first, last);
    fldradio* start = forward ? first : last;
    fldbasic* met = nullptr;
    for (fldradio* r = start; r;) {
        if (r == FLDglobals().focus)
            return nullptr;  // the group holds the focus already: Tab leaves it
        // The base method is named on purpose, because the virtual one would come back here and
        // search the group without end.
        if (r->fldbasic::getNextFocusable(descend, forward, option) == r) {
            if (r->isTicked())
                return r;
            if (!met)
                met = r;
        }
        if (r == (forward ? last : first))
            break;
        r = FLDasRadio(forward ? r->nextSibling : r->prevSibling);
    }
    return met;
}

bool fldradio::keyEvent(os::Win win, uint32_t message, const qkey& key, bool flag)
{
    if (message != FLDmKeyDown || inDesign() || !FLDisShown(this, true))
        return fldpush::keyEvent(win, message, key, flag);
    measureText();
    uint8_t v = key.isVirtual() ? key.getVChar() : 0;
    // Up and Down move through the group and wrap at its ends: in a group A, B, C, Up on A goes to
    // C. Radios that cannot take the focus are passed over, and the one reached is clicked as well
    // as focused.
    if ((v == VCHup || v == VCHdown) && hasFocus()) {
        fldradio *first = nullptr, *last = nullptr;
        groupBounds(first, last);
        bool towardsStart = v == VCHup;
        fldradio* r = this;
        for (;;) {
            if (towardsStart)
                r = r == first ? last : FLDasRadio(r->prevSibling);
            else
                r = r == last ? first : FLDasRadio(r->nextSibling);
            // Coming back to the starting radio means that no other can take the focus. The key is
            // still used up.
            if (!r || r == this)
                return true;
            if (r->canDoCommand(FLDevFocusOnly) && FLDacceptsInput(r) && FLDisShown(r, true))
                break;
        }
        FLDsetFocusField(r);
        // Moving the focus can run handlers, so the radio is tested again before its event is
        // made, which would already tick it.
        if (FLDisField(r))
            r->runEvent(r->makeEvent(FLDevClick, key));
        return true;
    }
    if (key.isCharacter() && mnemonic && !FLDisDisabled(this) && !key.isCtrl() &&
        uint32_t(std::toupper(int(key.getChar() & 0xFF))) == mnemonic) {
        if (canDoCommand(FLDevFocusOnly))
            FLDsetFocusField(this);
        if (FLDisField(this))
            runEvent(makeEvent(FLDevClick, key));
        return true;
    }
    if (key.isCharacter() && key.getChar() == ' ' && hasFocus() && !key.isAlt() && !key.isCtrl()) {
        // Space on a ticked radio does nothing, not even the flash, but it is still used up and
        // goes no further.
        if (!isTicked()) {
            setPressed(true);
            if (FLDisField(this))
                runEvent(makeEvent(FLDevClick, key));
        }
        return true;
    }
    return fldpush::keyEvent(win, message, key, flag);
}

// ---- window-class push buttons

fldwinpush::fldwinpush(const FLDCREATE* record, int32_t id, int32_t faceStyle) : fldpush(record, id, faceStyle)
{
    pushFlags |= fldpush::greyWhenDisabled;
}

// Changes what the button does, in a fixed order: the roles of the old mode are given up, the mode
// is stored, and then the roles of the new one are taken. Otherwise a button changed from OK to
// another mode would stay the container's default.
void fldwinpush::setMode(int32_t m)
{
    auto* c = dynamic_cast<fldcontainer*>(getButtonContainer());
    if (!inDesign() && c) {
        if (c->defaultButton == this)
            c->setSpecialButton(nullptr, FLDbuttonDefault);
        if (c->cancelButton == this)
            c->setSpecialButton(nullptr, FLDbuttonCancel);
    }
    mode = m;
    buttonMode = uint8_t(m);
    // The button type holds only OK or Cancel; any other mode reads as 0 there.
    buttonType = uint8_t(m == PUSHmodeOk || m == PUSHmodeCancel ? m : 0);
    // A value left from another mode may lie outside the picker's range, so it starts at the first
    // entry: line styles run from 1 to 16, patterns from 0 to 15.
    if (m == PUSHmodeLinePicker && (pickerValue < 1 || pickerValue > 16))
        pickerValue = 1;
    if (m == PUSHmodePatternPicker && (pickerValue < 0 || pickerValue > 15))
        pickerValue = 0;
    // In a design window an OK button only shows its frame and takes no role in the container.
    if (inDesign()) {
        setDefaultFrame(m == PUSHmodeOk);
    } else if (c) {
        if (m == PUSHmodeOk && !FLDisDisabled(this) && FLDisShown(this, false))
            c->setSpecialButton(this, FLDbuttonDefault);
        if (m == PUSHmodeCancel && !FLDisDisabled(this) && FLDisShown(this, false))
            c->setSpecialButton(this, FLDbuttonCancel);
        // When the button sits in an inner container, the outermost one keeps its own default and
        // cancel buttons. They are searched for again through the whole tree, and null is stored
        // when none is found.
        if (fldbasic* top = FLDgetTopParent(this); top && top != c)
            if (auto* tc = dynamic_cast<fldcontainer*>(top)) {
                fldbasic* found = nullptr;
                FLDfindDefaultButton(PUSHmodeOk, top, found);
                tc->defaultButton = found;
                found = nullptr;
                FLDfindDefaultButton(PUSHmodeCancel, top, found);
                tc->cancelButton = found;
            }
    }
    invalidateRect(nullptr);
}

void fldwinpush::applyEntryState() 
{
    bool second = false;
    int32_t state = entryStateOf(this, second);
    applyEntryState(state, second);
}

void fldwinpush::applyEntryState(int32_t state, bool second)
{
    if (inDesign())
        return;
    // A disabled setting on the button or a parent wins over the window's state, so the rules
    // below can disable the button but cannot enable it against that setting.
    bool disabled = chainSetting(this, FLDtOwnDisabled);
    if (!disabled) {
        // OK and Cancel are enabled in every entry state except 0. Other buttons follow their
        // flags: with state 1 and activeWhenEntering clear the button is disabled, and in a state
        // other than 0 and 1 it is disabled whatever its flags say.
        if (mode == PUSHmodeOk || mode == PUSHmodeCancel)
            disabled = state == 0;
        else if ((entryFlags & fldwinpush::needsEntryFlag) && !second)
            disabled = true;
        else if (state == 0)
            disabled = !(entryFlags & fldwinpush::activeWhenIdle);
        else if (state == 1)
            disabled = !(entryFlags & fldwinpush::activeWhenEntering);
        else
            disabled = true;
    }
    bool hidden = chainSetting(this, FLDtOwnHidden);
    FLDsetDisabled(this, disabled);
    FLDshowWindow(this, !hidden);
    // Comes last because it reads the disabled and shown state set just above.
    updateRoles();
}

void fldwinpush::updateRoles()
{
    auto* c = dynamic_cast<fldcontainer*>(getButtonContainer());
    if (!c || inDesign())
        return;
    // A disabled or hidden button must not answer Enter or Escape for the window, so it gives up
    // each role it holds.
    if (FLDisDisabled(this) || !FLDisShown(this, false)) {
        if (c->defaultButton == this)
            c->setSpecialButton(nullptr, FLDbuttonDefault);
        if (c->cancelButton == this)
            c->setSpecialButton(nullptr, FLDbuttonCancel);
        if (FLDglobals().focusButton == this)
            c->setSpecialButton(nullptr, FLDbuttonFocus);
        return;
    }
    // A role is taken only while it is free, so the first OK button that becomes usable keeps it
    // and later ones do not push it out.
    if (mode == PUSHmodeOk && !c->defaultButton) {
        pushFlags2 |= PUSHregistering;
        c->setSpecialButton(this, FLDbuttonDefault);
        pushFlags2 &= uint8_t(~PUSHregistering);
        xwnd* o = getWindowObject();
        if (parent == FLDgetWindowLevelField(this) && o && o == XWNDtopWindow())
            c->setSpecialButton(this, FLDbuttonFocus);
    } else if (mode == PUSHmodeCancel && !c->cancelButton) {
        c->setSpecialButton(this, FLDbuttonCancel);
    }
}

bool fldwinpush::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    // A picker opens on the press itself; it takes no capture, so the release makes no click.
    if (isPicker() && (message == FLDmLeftDown || message == FLDmLeftDouble) && !FLDisDisabled(this) &&
        FLDacceptsInput(this)) {
        openPicker(false);
        return true;
    }
    return fldpush::mouseEvent(win, message, key, point, flag);
}

void fldwinpush::openPicker(bool byKeyboard)
{
    // The colour, line and pattern pickers are the design environment's; without them a picker
    // keeps its value.
    const auto& s = FLDserviceTable();
    os::Win win = FLDgetHwnd(this);
    if (!isPicker() || !win || !s.pickValue)
        return;
    qrect client;
    WNDgetClientRect(win, &client);
    // The picker opens one pixel row below the button's client area, at its left edge.
    const qpoint below = FLDplacePoint(win, qpoint{client.left, client.bottom + 1});
    s.pickValue(this, mode, below.x, below.y, pickerValue, !byKeyboard);
}

// The value is stored before the click event is made, so the handler reads the new choice. The
// event comes last because the handler may destroy the button.
void fldwinpush::pickerChosen(int32_t value)
{
    pickerValue = value;
    invalidateRect(nullptr);
    runEvent(makeEvent(FLDevClick, qkey{}));
}

bool fldwinpush::sendEventToOwner(fldevent& event, qevent*& result)
{
    // Only a button with a mode that is not a picker sends a command; the rest is left to the push
    // button, which goes by the container's roles.
    if (event.code == FLDevClickDone && !result && event.field() == this && !FLDisDisabled(this) && mode > 0 &&
        !isPicker()) {
        bool passOn = event.forwarded != 0;
        // Modes above Cancel become a command whose number is PUSHcommandBase plus the mode; OK
        // and Cancel have events of their own.
        if (mode > PUSHmodeCancel) {
            event.code = FLDevClickCommand;
            event.detail = PUSHcommandBase + mode;
        } else {
            event.code = mode == PUSHmodeOk ? FLDevOk : FLDevCancel;
        }
        // Without the library's pass-on setting a pass-on click hands its flag on, except to cancel.
        event.forwarded = uint8_t(passOn && mode != PUSHmodeCancel ? 1 : 0);
        // The event goes straight to the base, since the push button's step would only look for a
        // role in a finished click.
        return fldbasic::sendEventToOwner(event, result);
    }
    return fldpush::sendEventToOwner(event, result);
}

void fldwinpush::drawIcon(os::Dc* dc, qrect& r, bool disabledLook, FLDtextSpec& spec)
{
    if (!isPicker()) {
        fldpush::drawIcon(dc, r, disabledLook, spec);
        return;
    }
    // The picker's sample sits where an icon would, at most 16 by 16.
    qrect box{(r.left + r.right - 16) / 2, (r.top + r.bottom - 16) / 2, 0, 0};
    box.right = box.left + 15;
    box.bottom = box.top + 15;
    if (!dc)
        return;
    // A colour or a pattern shows as a sample inside the frame; a line style only as its frame.
    qrect inside{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1};
    // The text and background colours are kept and put back after the sample, so that the text
    // paint draws next does not depend on what the sample used.
    const uint32_t text = GDIgetTextColor(dc), back = GDIgetBkColor(dc);
    if (mode == PUSHmodeColourPicker)
        PALdrawColourSample(dc, inside, uint32_t(pickerValue));
    else if (mode == PUSHmodePatternPicker)
        PALdrawPatternSample(dc, inside, int(pickerValue));
    GDIsetBkColor(dc, back);
    GDIsetTextColor(dc, text);
    GDIframeRect(dc, &box);
}

// ---- window-class radio buttons

fldwinradio::fldwinradio(const FLDCREATE* record, int32_t id, int32_t faceStyle) : fldradio(record, id, faceStyle)
{
    pushFlags |= fldpush::greyWhenDisabled;
}

// Binds the radio to a variable and derives the group from it: neighbouring radios bound to the
// same variable form one group. Only the radio before is looked at, so radios should be bound in
// sibling order, and the one after must be bound again when this one changes.
void fldwinradio::setDataRef(const FVALREF& ref)
{
    dataRef = ref;
    auto* before = dynamic_cast<fldwinradio*>(prevSibling);
    setGroupStart(!(before && before->dataRef.equals(dataRef, false)));
}

// The variable holds the place of the ticked radio, counted from 0, so a value of 2 ticks the
// third of the group. With redraw, ticking also clears the others and repaints; without it, only
// this radio's state is set.
void fldwinradio::refreshData(bool redraw)
{
    PUSHshowTextCalc(this);
    if (inDesign() || dataRef.isNull())
        return;
    fldval v;
    DMgetFieldVal(dataRef, 0, 0, v);
    int32_t n = v.getLong();
    if (redraw)
        setTicked(indexInGroup() == n);
    else
        setCheckedByIndex(n);
}

bool fldwinradio::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (!result) {
        if (event.code == FLDevFocused) {
            // The click's makeEvent has already ticked the radio, so the group's state is the new
            // value. It is stored before the base passes the event on, and the owner's handler
            // finds the variable up to date.
            refreshData(true);
        } else if (event.code == FLDevClick && event.field() == this && !dataRef.isNull() && !FLDisDisabled(this)) {
            fldradio* checkedOne = FLDasRadio(FLDfindField(parent, checkedFieldNumber(), false, -1));
            if (!checkedOne)
                checkedOne = this;
            int32_t index = checkedOne->indexInGroup();
            fldval v;
            DMgetFieldVal(dataRef, 0, 0, v);
            // The variable is written only when it is null or differs, so a click that changes
            // nothing stores nothing.
            if (v.isNull() || v.getLong() != index) {
                fldval n;
                n.setLong(index);
                DMputFieldVal(dataRef, n);
            }
        }
    }
    return fldradio::sendEventToOwner(event, result);
}

void fldwinradio::applyEntryState()
{
    bool second = false;
    int32_t state = entryStateOf(this, second);
    applyEntryState(state, second);
}

void fldwinradio::applyEntryState(int32_t state, bool)
{
    if (inDesign())
        return;
    // State 0 disables the radio and any other state enables it, unless the radio or a parent has
    // its own disabled setting.
    bool disabled = chainSetting(this, FLDtOwnDisabled);
    // Restricted entry (state 2) asks for the window's entry list, which the window layer keeps:
    // without it the radio takes entries as in state 1.
    if (!disabled)
        disabled = state == 0;
    FLDsetDisabled(this, disabled);
    FLDshowWindow(this, !chainSetting(this, FLDtOwnHidden));
}

// ---- height by lines

int32_t PUSHheightByLines(fldpush* b, int32_t v)
{
    // A value from 0 up is a height in pixels, held at the smallest size or more; a negative one
    // counts lines of text, so -2 means two lines.
    os::Win w = FLDgetHwnd(b);
    qrect r;
    FLDgetRectInParent(b, r);
    int32_t height = 0;
    if (v >= 0) {
        height = std::max(v, FLDsmallestSize);
    } else {
        int32_t lines = -v;
        if ((b->kind == FLDkindCheckBox || b->kind == FLDkindRadio) && b->style == PUSHstyleNone) {
            qfnt font = FLDfontOf(b);
            // For two lines of a font 13 high this gives 13 * 2 + 5 = 31. An icon 32 high raises
            // it to 34.
            height = GDIfontHeight(&font) * lines + 5;
            if (int32_t icon = b->iconSize(); icon && icon + 2 > height)
                height = icon + 2;
        } else {
            int32_t text = lines * fontPart(b, eGDIfontLineHeight);
            int32_t content = text;
            int32_t h = b->isPicker() ? 16 : b->iconSize();
            if (h) {
                bool centred = justificationOf(b) == 2;
                // Icon and text share the height only when the text stands beside the icon and is
                // lower than it. With a line height of 16 and an icon of 32, one line needs 32,
                // but centred under the icon it needs 16 + 32 + 4 = 52.
                content = (centred || text >= h) ? text + h + 4 : h;
            }
            // The height is set on the rectangle inside the border and then grown back, so the
            // border thickness of the style is added without being known here.
            qrect inner = r;
            GDIinsetButtonRect(&inner, int16_t(b->style));
            inner.bottom = inner.top + content - 1;
            GDIinflateButtonRect(&inner, int16_t(b->style));
            height = inner.bottom - inner.top + 1;
        }
    }
    // Without a window nothing is moved, but the height is still worked out and returned.
    if (w)
        WNDmoveWindow(w, r.left, r.top, r.right - r.left + 1, height, true);
    return height;
}

// ---- properties

void fldpush::styleConstantList(fldval& result)
{
    // These two constants are the places 2 and 3 that the constructor and the style property turn
    // into the system style with the colour flag.
    constexpr int firstColourStyle = PUSHfirstStyleConstant + 2, lastColourStyle = PUSHfirstStyleConstant + 3;
    FLDconstantList(PUSHfirstStyleConstant, PUSHlastStyleConstant, firstColourStyle, lastColourStyle, result);
}

namespace {

constexpr int propText = 444, propHeight = FLDpropHeight, propActiveEntering = PUSHpropActiveEntering,
              propActiveIdle = PUSHpropActiveIdle, propNeedsEntry = PUSHpropNeedsEntry, propMode = PUSHpropMode,
              propNoGrey = PUSHpropNoGrey, propStyle = 494, propStyleToo = PUSHpropStyle, propIcon = PUSHpropIcon,
              propValue = 500;

// A constant of a range as its place in it (the first: 0), or a number of that place.
int32_t placeInRange(fldval& value, int first, int last, bool& ok)
{
    // Takes a constant of the range or a plain number of its place: in a range of ten constants, 9
    // is accepted and 10 refused. Text that names no constant is refused and not converted,
    // because it could otherwise turn into place 0.
    int32_t n = value.getConst(first, last, ok) - first;
    if (!ok && value.type() != fftChar && value.type() != fftConstant) {
        n = value.getLongConv(ok);
        ok = ok && n >= 0 && n <= last - first;
    }
    return ok ? n : 0;
}

// A property whose values are the constants of a range: get, can-assign and assign.
template <class Apply>
bool constantProperty(int op, fldval* value, fldval& result, int first, int last, int32_t current, Apply apply)
{
    if (op == FLDopGet) {
        result.setConstOrLong(first, last, current);
        return true;
    }
    if (op == FLDopCanAssign) {
        setBool(result, true);
        return true;
    }
    // False means that the property was not served and may be tried elsewhere. A value that is
    // refused still answers true, with no in the result.
    if (op != FLDopAssign || !value)
        return false;
    bool ok = false;
    int32_t n = placeInRange(*value, first, last, ok);
    if (ok)
        apply(n);
    setBool(result, ok);
    return true;
}

bool entryFlagProperty(fldwinpush* b, int id, int op, fldval* value, fldval& result)
{
    // The three properties differ only in the bit they change, and yes sets it while any other
    // value clears it.
    uint8_t bit = id == propActiveEntering ? fldwinpush::activeWhenEntering
                  : id == propActiveIdle   ? fldwinpush::activeWhenIdle
                                           : fldwinpush::needsEntryFlag;
    if (op == FLDopGet) {
        setBool(result, b->entryFlags & bit);
        return true;
    }
    if (op == FLDopCanAssign) {
        setBool(result, true);
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    uint8_t before = b->entryFlags;
    b->entryFlags = uint8_t(value->getBool() == 2 ? b->entryFlags | bit : b->entryFlags & ~bit);
    // The flags decide whether the button is enabled, so the entry state is applied again, but
    // only after a real change.
    if (before != b->entryFlags)
        b->applyEntryState();
    setBool(result, true);
    return true;
}

// The icon: its id (a radio without one reads the default icon); a picker shows its sample in the
// icon's place and takes none.
bool iconProperty(fldpush* b, int op, fldval* value, fldval& result)
{
    if (op == FLDopGet) {
        result.setLong(b->getIconId());
        return true;
    }
    if (op == FLDopCanAssign) {
        setBool(result, !b->isPicker());
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    bool ok = false;
    int32_t id = value->getLongConv(ok);
    ok = ok && !b->isPicker();
    if (ok) {
        // An id whose number part is 0 selects the default icon.
        b->setIconId((uint32_t(id) & 0x0FFFFFFF) ? id : 0);
        b->measureText();
        b->invalidateRect(nullptr);
    }
    setBool(result, ok);
    return true;
}

}  // namespace

bool FLDbuttonAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    fldpush* b = FLDasPush(field);
    if (!b)
        return false;
    auto* win = dynamic_cast<fldwinpush*>(b);
    auto* radio = FLDasRadio(b);
    auto* check = dynamic_cast<fldcheck*>(b);
    // The face properties come first. A window-class radio thus serves get, can-assign and assign
    // of 494 as its check-symbol look, while other buttons decline it there and reach the style
    // case below.
    if (PUSHfaceAttribute(b, id, op, value, result))
        return true;
    switch (id) {
    case propText: return PUSHtextAttribute(b, op, value, result);
    case propHeight:
        // Only setting the height is handled here, and only for window-class buttons, because a
        // negative value counts lines; reading it is left to the caller's other handlers.
        if (op != FLDopAssign || !value || (!win && !dynamic_cast<fldwinradio*>(b)))
            return false;
        PUSHheightByLines(b, value->getLong());
        setBool(result, true);
        return true;
    case propActiveEntering:
    case propActiveIdle:
    case propNeedsEntry: return win && entryFlagProperty(win, id, op, value, result);
    case propNoGrey:
        if (op == FLDopGet) {
            setBool(result, !(b->pushFlags & fldpush::greyWhenDisabled));
            return true;
        }
        if (op == FLDopCanAssign) {
            setBool(result, true);
            return true;
        }
        if (op == FLDopAssign && value) {
            // The property is the reverse of the flag: yes means that the button is not greyed
            // when disabled.
            bool grey = value->getBool() != 2;
            const uint8_t before = b->pushFlags;
            b->pushFlags =
                uint8_t(grey ? b->pushFlags | fldpush::greyWhenDisabled : b->pushFlags & ~fldpush::greyWhenDisabled);
            if (before != b->pushFlags) {
                if (win)
                    win->applyEntryState();
                else if (auto* r = dynamic_cast<fldwinradio*>(b))
                    r->applyEntryState();
            }
            b->invalidateRect(nullptr);
            setBool(result, true);
            return true;
        }
        return false;
    case propMode:
        if (!win)
            return false;
        return constantProperty(op, value, result, PUSHfirstModeConstant, PUSHlastModeConstant, win->mode,
                                [win](int32_t m) { win->setMode(m); });
    case propIcon: return iconProperty(b, op, value, result);
    case propStyle:
    case propStyleToo:
        if (op == FLDopValueList && id == propStyleToo) {
            fldpush::styleConstantList(result);
            return true;
        }
        return constantProperty(op, value, result, PUSHfirstStyleConstant, PUSHlastStyleConstant, b->style,
                                [b](int32_t s) {
                                    // Mirrors the constructor: 2 and 3 set the colour flag with
                                    // the system style, and any other value clears the flag, so an
                                    // earlier choice does not linger.
                                    b->colourFlag = (s == 2 || s == 3) ? 1 : 0;
                                    b->style = b->colourFlag ? PUSHstyleSystem : s;
                                    b->invalidateRect(nullptr);
                                });
    case propValue:
        if (check) {
            if (op == FLDopGet) {
                setBool(result, check->isTicked());
                return true;
            }
            if (op == FLDopCanAssign) {
                setBool(result, true);
                return true;
            }
            if (op == FLDopAssign && value) {
                // Accepts a boolean yes or any other type with a number other than 0. For a radio,
                // ticking goes through its own method and clears the rest of the group.
                bool on = value->getBool() == 2 || (value->type() != fftBool && value->getLong() != 0);
                if (radio)
                    radio->setTicked(on);
                else
                    check->setTicked(on);
                setBool(result, true);
                return true;
            }
            return false;
        }
        if (!win)
            return false;
        if (op == FLDopGet) {
            result.setLong(win->pickerValue);
            return true;
        }
        if (op == FLDopCanAssign) {
            setBool(result, win->isPicker());
            return true;
        }
        if (op == FLDopAssign && value) {
            int32_t v = value->getLong();
            // Setting the value this way repaints the sample but sends no click event, unlike
            // pickerChosen.
            if (v != win->pickerValue) {
                win->pickerValue = v;
                win->invalidateRect(nullptr);
            }
            setBool(result, true);
            return true;
        }
        return false;
    default: return false;
    }
}
