// fields/picture: the picture field: see picture.h.
#include "fields/picture.h"

#include <algorithm>
#include <cstring>

#include "core/clipboard.h"
#include "core/errors.h"
#include "calc/evaluator.h"
#include "datafile/dmforwards.h"
#include "fields/attributes.h"
#include "fields/fieldevent.h"
#include "fields/tree.h"
#include "os/scrollbar.h"
#include "os/window.h"
#include "platform/gdicolours.h"
#include "platform/sharedpict.h"
#include "platform/wndpaint.h"
#include "values/fldval.h"

namespace {

// Window long -16 is the style word. Either scroll bar is enough for true, and a null window
// counts as having none.
bool hasScrollBars(os::Win w)
{
    return w && (WNDgetWindowLong(w, -16) & (os::ws::hScroll | os::ws::vScroll));
}

}  // namespace

fldpicture::fldpicture(const FLDCREATE* record) : fldbasic(record) { kind = FLDkindPicture; }

// There are two ways to draw. With scaling, kept proportions and readable bounds, the background
// is filled first and the picture goes into a centred or aligned part of the client area.
// Otherwise one call paints the whole client area, shifted by the scroll positions when there are
// bars.
bool fldpicture::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    // A field with scroll bars never scales its picture.
    bool bars = hasScrollBars(win);
    // Set anew on each paint, because the window's bars and the no-scaling property can change
    // between paints.
    painter.scale = !noScaling && !bars;
    qrect client;
    WNDgetClientRect(win, &client);
    uint32_t fore = 0, back = 0;
    uint16_t pat = 0;
    getColours(fore, back, pat);
    int32_t sx = bars ? os::scrollGetPos(win, os::bar::horz) : 0;
    int32_t sy = bars ? os::scrollGetPos(win, os::bar::vert) : 0;
    qrect bounds;
    // The bounds are asked for last, since finding them may convert the whole picture. If they
    // can't be read, the plain paint below is used.
    if (painter.scale && keepAspect && pictureBounds(bounds)) {
        // The background first: the placed picture leaves a part of the field to it.
        PICFpainter none;
        PICFpaint(none, ps.dc, client, 0, 0, false, back);
        qrect placed = PICTscaledPlace(client, bounds.right - bounds.left + 1, bounds.bottom - bounds.top + 1, true,
                                       alignment);
        PICFpaint(painter, ps.dc, placed, 0, 0, false, back);
        return true;
    }
    PICFpaint(painter, ps.dc, client, sx, sy, bars, back);
    return true;
}

// Rectangles here include their right and bottom edges, hence the + 1 and - 1. For example, a 200
// by 50 picture in a client area of 0,0 to 99,49 with alignment 0x11 keeps width 100, gets height
// 50 * 100 / 200 = 25, and is placed at 0,12 to 99,36.
qrect PICTscaledPlace(const qrect& client, int32_t width, int32_t height, bool keepAspect, int16_t alignment)
{
    if (!keepAspect || width < 1 || height < 1)
        return client;
    int32_t cw = client.right - client.left + 1, ch = client.bottom - client.top + 1;
    // Both sides start at the field's size and just one is reduced. The proportions are compared
    // by 64-bit cross products, which avoids division and 32-bit overflow, and the reduced side
    // never falls below one pixel.
    int32_t w = cw, h = ch;
    // The longer side (against the field) is shortened.
    if (int64_t(width) * ch > int64_t(height) * cw)
        h = std::max<int32_t>(1, int32_t(int64_t(height) * cw / width));
    else
        w = std::max<int32_t>(1, int32_t(int64_t(width) * ch / height));
    // Code 1 puts half of the spare room before the picture and code 2 all of it; other codes
    // leave the picture at the left or top edge.
    auto offset = [](int code, int32_t room) { return code == 1 ? room / 2 : code == 2 ? room : 0; };
    // The low four bits of the alignment place the picture across, the next four place it down.
    int32_t left = client.left + offset(alignment & 0xF, cw - w), top = client.top + offset((alignment >> 4) & 0xF, ch - h);
    return qrect{left, top, left + w - 1, top + h - 1};
}

bool fldpicture::pictureBounds(qrect& out)
{
    // Starts as an empty rectangle, right below left, so if no bounds get filled in the final test
    // returns false.
    out = qrect{0, 0, -1, -1};
    if (painter.picture.length() < 1)
        return false;
    const uint8_t* bytes = painter.picture.data();
    int32_t length = painter.picture.length();
    // Declared outside the if because bytes may point into it until the bounds have been read.
    handle native;
    int format = PICFdetectFormat(bytes, length);
    if ((format == PICFformatPngFile || format == PICFformatBmpFile) && PICFtoNative(format, bytes, length, native)) {
        bytes = native.data();
        length = native.length();
    }
    GDIpictGetBoundsBytes(bytes, length, &out);
    return out.right >= out.left && out.bottom >= out.top;
}

// An edit command arrives with wp equal to 2 and its number in lp. The answer is 1 when the
// command was carried out; all else goes to the base class.
intptr_t fldpicture::eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag)
{
    if (message == FLDmEditCommand && wp == 2)
        return editCommand(int(lp)) ? 1 : 0;
    return fldbasic::eventProc(win, message, wp, lp, flag);
}

// A click is a press and a release both inside the field: the press captures the mouse, so the
// release arrives here even when the pointer has left. A release outside ends the capture without
// an event.
bool fldpicture::mouseEvent(os::Win win, uint32_t message, const qkey& key, qpoint point, bool flag)
{
    if (!FLDacceptsInput(this) || inDesign())
        return fldbasic::mouseEvent(win, message, key, point, flag);
    switch (message) {
    case FLDmLeftDown: WNDsetCapture(win, 1); return true;
    case FLDmLeftUp: {
        // Without the capture, this release doesn't end a press that began here, so it makes no
        // click.
        if (!WNDhasCapture(win, 1))
            return fldbasic::mouseEvent(win, message, key, point, flag);
        // Given up before the event is sent, so that the click's handling doesn't run with the
        // mouse still captured.
        WNDreleaseCapture(1);
        qrect c;
        WNDgetClientRect(win, &c);
        if (point.x >= c.left && point.x <= c.right && point.y >= c.top && point.y <= c.bottom)
            EVsendFieldEvent(FLDevClick, this, &point, &key, win, true, nullptr, message, false, 0);
        return true;
    }
    case FLDmLeftDouble:
        EVsendFieldEvent(FLDevDoubleClick, this, &point, &key, win, true, nullptr, message, false, 0);
        return true;
    default: return fldbasic::mouseEvent(win, message, key, point, flag);
    }
}

bool fldpicture::editCommand(int command)
{
    constexpr int undoCommand = 1, cutCommand = 2, pasteCommand = 3, copyCommand = 4, clearCommand = 5;
    constexpr int32_t editMenuEvent = FLDevEditMenu;
    auto changed = [&] {
        invalidateRect(nullptr);
        FLDdeferUpdate(this, true, false);
    };
    if (command == undoCommand) {
        const handle& a = painter.picture;
        const handle& b = painter.saved;
        // The bytes are compared only when the lengths are equal and not zero, so memcmp never
        // gets the data of an empty handle.
        bool differs = a.length() != b.length() || (a.length() && std::memcmp(a.data(), b.data(), size_t(a.length())));
        if (!differs || !PICFundo(painter))
            return false;
        changed();
        EVpostFieldEvent(editMenuEvent, this, nullptr, nullptr, FLDgetHwnd(this), true, nullptr, 0, false);
        return true;
    }
    // Copying stays available in a disabled field because it only reads the picture.
    if (FLDisDisabled(this) && command != copyCommand) {
        MSGokTextIcon(PICTtextDisabled, 0);
        return false;
    }
    switch (command) {
    case cutCommand:
    case copyCommand:
        // For a cut, a clipboard failure returns before anything is cleared, so the picture isn't
        // lost. With no picture the clipboard is left alone and the command goes on.
        if (painter.picture.length() > 0 &&
            CLIPputData(CLIPtypePicture, painter.picture.data(), painter.picture.length(), true) != 0) {
            MSGokTextIcon(PICTtextNoClipboard, 0);
            return false;
        }
        if (command == copyCommand)
            return true;
        [[fallthrough]];
    case clearCommand:
        // The picture must be saved before it is replaced, since undo works from the saved one.
        PICFsavePicture(painter);
        PICFsetPicture(painter, nullptr, 0);
        changed();
        // Must follow the change to the painter, whose current picture is what gets stored.
        storeToData();
        // A cut also ends up here, and this test keeps it from posting the event.
        if (command == clearCommand)
            EVpostFieldEvent(editMenuEvent, this, nullptr, nullptr, FLDgetHwnd(this), true, nullptr, 0, false);
        return true;
    case pasteCommand: {
        handle got;
        // Read before the picture is saved, so an empty or failing clipboard leaves both the
        // picture and the undo state as they were.
        if (CLIPget(CLIPtypePicture, got) != 0 || !got.hasData())
            return false;
        PICFsavePicture(painter);
        if (!PICFsetPicture(painter, got.data(), got.length()))
            return false;
        changed();
        storeToData();
        return true;
    }
    default: return false;
    }
}

// Brings the field's value into the painter. A calculation takes precedence over the variable.
// With no source, a failed calculation or a value that is neither picture nor binary, the shown
// picture stays.
void fldpicture::refreshData(bool redraw)
{
    if (inDesign())
        return;
    fldval v;
    if (calculated) {
        if (calc.tokens.empty() ||
            DMevalCalc(calc.context, calc.kind, reinterpret_cast<const uint8_t*>(calc.tokens.data()),
                       int32_t(calc.tokens.size()), CALCasProduced, 0, v) != 0)
            return;
    } else if (!dataRef.isNull()) {
        DMgetFieldVal(dataRef, 0, 0, v);
    } else {
        return;
    }
    if (v.type() != fftPicture && v.type() != fftBinary)
        return;
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    v.getRaw(bytes, length);
    FLDsetPicture(this, bytes, length, redraw);
}

// The opposite of refreshData: writes the painter's picture to the variable, but only when that
// would change it. A calculated field has no variable to write to.
void fldpicture::storeToData()
{
    if (calculated || dataRef.isNull() || FLDisDisabled(this) || inDesign())
        return;
    fldval held;
    DMgetFieldVal(dataRef, 0, 0, held);
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    // For a value of another type the length stays 0.
    if (held.type() == fftPicture || held.type() == fftBinary)
        held.getRaw(bytes, length);
    const handle& shown = painter.picture;
    // The type has to match too: a binary value with identical bytes is still replaced by a
    // picture value.
    if (held.type() == fftPicture && length == shown.length() &&
        (length == 0 || std::memcmp(bytes, shown.data(), size_t(length)) == 0))
        return;  // the variable holds this picture already
    fldval picture;
    picture.setData(fftPicture, shown.data(), shown.length(), 0);
    DMputFieldValFlagged(dataRef, picture);
}

// The variable is read on focus and written on the forward event, in both cases before the base
// class handles the event.
bool fldpicture::sendEventToOwner(fldevent& event, qevent*& result)
{
    if (event.code == FLDevFocused)
        refreshData(true);
    else if (event.code == FLDevForward)
        storeToData();
    return fldbasic::sendEventToOwner(event, result);
}

bool fldpicture::eraseBackground(os::Win win, os::Dc* dc)
{
    // The paint fills what the picture leaves; without a picture the field base erases.
    if (painter.picture.length() > 0)
        return true;
    return fldbasic::eraseBackground(win, dc);
}

namespace {

// 436 the calculation, 448 whether the field shows the calculation.
bool calculationProperty(fldpicture* f, int id, int op, fldval* value, fldval& result)
{
    auto answer = [&](bool on) { result.setBool(on ? fvbYes : fvbNo, 0); };
    if (op == FLDopCanAssign) {
        // Refused in one case only: setting the calculation text in design mode while the field
        // isn't calculated.
        answer(id != PICTpropCalculation || !f->inDesign() || f->calculated);
        return true;
    }
    if (op == FLDopGet) {
        if (id == PICTpropCalculated)
            answer(f->calculated);
        else
            result.setCharData(STRtagOs, f->calc.source.data(), int32_t(f->calc.source.size()), 0);
        return true;
    }
    if (op == FLDopValueKind && id == PICTpropCalculation) {
        result.setLong(f->calc.kind);
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    if (id == PICTpropCalculated) {
        f->calculated = value->getBool() == fvbYes;
        // Switching off discards the text and tokens, so the refresh below reads from the variable
        // again.
        if (!f->calculated)
            f->calc = FLDtextCalc{f->context, {}, {}, 1};
        f->refreshData(true);
        answer(true);
        return true;
    }
    str255 text;
    value->getChar(text);
    text.trim(true, true);
    text.convertCharset(STRtagOs);
    // A text that isn't accepted causes no refresh. The function still returns true, meaning the
    // property was handled; the result value carries the failure.
    const bool ok = f->calc.set(f->context, std::string(text.cstring(STRtagOs), size_t(text.length())));
    if (ok)
        f->refreshData(true);
    answer(ok);
    return true;
}

}  // namespace

// False means that the property or operation isn't handled here. True means that result holds the
// answer, which can itself be a no.
bool FLDpictureAttribute(fldbasic* field, int id, int op, fldval* value, fldval& result)
{
    fldpicture* f = FLDasPicture(field);
    if (f && id == PICTpropDataName)
        return FLDdataNameAttribute(f->context, f->dataRef, op, value, result, [f](const FVALREF& ref) {
            // The reference is set first so that the refresh reads the new variable. In design
            // mode refreshData does nothing, hence the separate repaint.
            f->dataRef = ref;
            f->refreshData(true);
            if (f->inDesign())
                f->invalidateRect(nullptr);
        });
    if (f && (id == PICTpropCalculation || id == PICTpropCalculated))
        return calculationProperty(f, id, op, value, result);
    constexpr int noScalingId = 462, pictureId = 500, keepPixmapId = 930, alignmentId = 986, keepAspectId = 987;
    constexpr int firstAlignConstant = 1088, lastAlignConstant = 1096;
    if (!f || (id != noScalingId && id != pictureId && id != keepPixmapId && id != alignmentId && id != keepAspectId))
        return false;
    auto answer = [&](bool on) { result.setBool(on ? fvbYes : fvbNo, 0); };
    if (op == FLDopCanAssign) {
        answer(true);
        return true;
    }
    // The three yes/no properties share the code below through this pointer; it is null for the
    // alignment and the picture.
    bool* flag = id == noScalingId ? &f->noScaling : id == keepAspectId ? &f->keepAspect
                 : id == keepPixmapId ? &f->painter.cache : nullptr;
    if (op == FLDopGet) {
        if (flag)
            answer(*flag);
        else if (id == alignmentId)
            result.setConstOrLong(firstAlignConstant, lastAlignConstant,
                                  (f->alignment & 0xF) % 3 + ((f->alignment >> 4) & 0xF) % 3 * 3);
        else
            result.setData(fftPicture, f->painter.picture.data(), f->painter.picture.length(), 0);
        return true;
    }
    if (op != FLDopAssign || !value)
        return false;
    if (flag) {
        bool on = value->getBool() == fvbYes;
        // The cached drawing is dropped only when the setting really changes.
        if (id == keepPixmapId && on != *flag)
            PICFdropCache(f->painter);
        *flag = on;
    } else if (id == alignmentId) {
        bool ok = false;
        // The nine constants run across, then down: left, centre and right at the top first.
        int32_t index = value->getConst(firstAlignConstant, lastAlignConstant, ok) - firstAlignConstant;
        if (!ok) {
            answer(false);
            return true;
        }
        // The reverse of the reading above: place 5 gives column 2 and row 1, stored as 0x12.
        f->alignment = int16_t((index % 3) | ((index / 3) << 4));
    } else if (value->type() == fftPicture) {
        // A picture value becomes the picture; any other value empties it.
        unsigned char* bytes = nullptr;
        int32_t length = 0;
        value->getRaw(bytes, length);
        FLDsetPicture(f, bytes, length, true);
    } else {
        FLDsetPicture(f, nullptr, 0, true);
    }
    // Needed for the flags and the alignment, which change the drawing while the picture's bytes
    // stay the same.
    f->invalidateRect(nullptr);
    answer(true);
    return true;
}

fldpicture* FLDasPicture(fldbasic* field)
{
    // The check comes first because dynamic_cast may only be applied to a live object.
    return FLDisField(field) ? dynamic_cast<fldpicture*>(field) : nullptr;
}

bool FLDsetPicture(fldbasic* field, const uint8_t* bytes, int32_t length, bool redraw)
{
    fldpicture* f = FLDasPicture(field);
    if (!f)
        return false;
    const handle& old = f->painter.picture;
    // An identical picture is neither set again nor redrawn, yet counts as success. Length 0 skips
    // memcmp, so bytes may then be null.
    bool same = old.length() == length && (length == 0 || std::memcmp(old.data(), bytes, size_t(length)) == 0);
    if (!same && !PICFsetPicture(f->painter, bytes, length))
        return false;
    if (redraw && !same)
        f->invalidateRect(nullptr);
    return true;
}
