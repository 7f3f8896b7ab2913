// The template builder and the work-area rules: see dialogfields.h.
#include "windows/dialogfields.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <map>

#include "core/errors.h"
#include "core/locale.h"
#include "fields/buttons.h"
#include "fields/entry.h"
#include "fields/multiline.h"
#include "fields/palette.h"
#include "fields/smallfields.h"
#include "fields/tabstrip.h"
#include "fields/tree.h"
#include "os/display.h"
#include "platform/gdiscreen.h"
#include "platform/gditext.h"
#include "platform/wnd.h"
#include "platform/wndcomponents.h"
#include "platform/xwnd.h"
#include "windows/subwin.h"
#include "windows/winnums.h"

namespace {

// The code turns the items of a dialog template into a tree of fields with windows, and places
// finished windows on the part of the screen that the docked bars leave free. For each item the
// builder splits the style word into a creation record and a build record, lets a registered maker
// or a built-in class make the field, then gives it its texts and window. Makers are looked up
// while building, so they must be registered before the template is built. The placement half
// shares the dock sizes, the last work area seen and a map of anchors. The dock sizes must hold
// their new values before WNDdockingAreaChanged runs, since it measures against them.
constexpr int firstCode = 2000, lastCode = 2099;
// The field flag of a check box or radio item (style bit 29): greyed while disabled.
constexpr uint32_t greyWhenDisabledFlag = 2;

// One slot for each code from 2000 to 2099, found by subtracting firstCode: code 2005 uses slot 5.
// The table is built on first use, so a maker may be registered while other static objects are
// still being set up. An empty slot leaves the code to the built-in classes.
std::array<WNDfieldMaker, lastCode - firstCode + 1>& makers()
{
    static std::array<WNDfieldMaker, lastCode - firstCode + 1> table;
    return table;
}

// Second texts by field serial: kept beside the field so that any field class can have one.
struct SecondText {
    // Kept to check that the serial number still belongs to the field the text was stored for.
    const fldbasic* field = nullptr;
    std::string text;
};
// An entry can outlast its field. Such leftovers are dropped at the start of the next template
// build.
std::map<uint32_t, SecondText>& secondTexts()
{
    static std::map<uint32_t, SecondText> texts;
    return texts;
}

// Bit 0 is the lowest. n must stay below 32, as a wider shift of a 32-bit value is undefined.
bool bit(uint32_t style, int n) { return (style >> n) & 1u; }

// The two-bit choices of the style word: bit a alone 1, bit b alone 2, both 3.
int pair(uint32_t style, int a, int b) { return (bit(style, a) ? 1 : 0) | (bit(style, b) ? 2 : 0); }

// Kinds 1, 4, 5 and 8 set line widths. Any other kind is only stored, and the record keeps the
// widths copied from the parent's record.
void applyBorder(FLDCREATE& rec, int border)
{
    rec.border.kind = int16_t(border);
    switch (border) {
    case 1: rec.border.outer = 1; break;
    case 4:
    case 5: rec.border.outer = rec.border.middle = rec.border.inner = 2; break;
    case 8: rec.border.outer = 2; break;
    default: break;
    }
}

// The kind-specific style bits of an item (its code's row of the builder's table).
void readKindBits(int code, uint32_t s, FLDCREATE& rec, WNDitemBuild& b, int& border)
{
    // Bit 12 gives 0x10 and bit 13 gives 0x20, so both together give 0x30.
    auto scrollBars = [&] { b.scrollFlags = (bit(s, 12) ? 0x10u : 0u) | (bit(s, 13) ? 0x20u : 0u); };
    switch (code) {
    case WNDcodeList:
        scrollBars();
        b.fieldFlags = (bit(s, 24) ? 1u : 0u) | (bit(s, 25) ? 8u : 0u) | (bit(s, 26) ? 0x10u : 0u);
        // Replaces whatever the low style byte asked for: a list has border 33 whatever its
        // template says.
        border = 33;
        break;
    // Bit 29 wins over bit 31, and a combo with neither is variant 1.
    case WNDcodeCombo: b.variant = bit(s, 29) ? 2 : bit(s, 31) ? 3 : 1; break;
    case WNDcodeToolbar: {
        b.styleArgument = pair(s, 24, 25);
        // Only a toolbar whose low style byte is 255 takes these flags. Bit 29 counts only when
        // bits 26 and 27 are both clear.
        if ((s & 0xFF) == 0xFF) {
            const int which = pair(s, 26, 27);
            b.fieldFlags = which == 1 ? 1u : which == 2 ? 2u : which == 3 ? 4u : bit(s, 29) ? 8u : 0u;
        }
        // Added after the block above, which assigns the flags and would wipe this one out.
        if (bit(s, 31))
            b.fieldFlags |= 0x10u;
        // The three bits are weighed out of their order: 22 counts 1, 21 counts 2 and 23 counts 4,
        // so bits 21 and 23 give 6. Bit 20 passes the test but adds nothing.
        if (s & 0x00F00000u)
            b.pictureNumber = int32_t((bit(s, 22) ? 1 : 0) | (bit(s, 21) ? 2 : 0) | (bit(s, 23) ? 4 : 0));
        rec.background = 1;  // no visual styles here
        break;
    }
    case WNDcodeMenuBar: {
        // The template's vertical place is ignored. The bottom edge is inclusive, so a system menu
        // height of 20 gives rows 0 to 19; the lower limit of 1 keeps the bottom from going above
        // the top.
        rec.rect.top = 0;
        rec.rect.bottom = std::max<int32_t>(os::sysMetric(os::sm::cyMenu), 1) - 1;
        break;
    }
    case WNDcodeRuler: b.styleArgument = bit(s, 25) ? 1 : 2; break;
    case WNDcodeStatusBar:
    // Both codes read bit 24 but hand it on as different flags: 8 for a button area, 1 for a
    // status bar.
    case WNDcodeButtonArea: b.fieldFlags = bit(s, 24) ? (code == WNDcodeButtonArea ? 8u : 1u) : 0u; break;
    case WNDcodeCheckBox: b.fieldFlags = bit(s, 29) ? 2u : 0u; break;
    case WNDcodeRadio:
        b.fieldFlags = bit(s, 29) ? 2u : 0u;
        b.firstOfGroup = bit(s, 24);
        break;
    case WNDcodePushButton:
        // For a push button the low four bits choose the button style, with 0 read as 1. That is
        // why WNDborderStyleOf gives push buttons no border.
        b.styleArgument = int32_t(s & 0xF) ? int32_t(s & 0xF) : 1;
        b.pictureNumber = int32_t((s >> 20) & 0xF);
        b.fieldFlags = bit(s, 29) ? 2u : 0u;
        // The lowest set bit of 24 to 26 decides. With none set, -1 tells the builder to leave the
        // field's own mode alone.
        b.mode = bit(s, 24) ? 0 : bit(s, 25) ? 2 : bit(s, 26) ? 1 : -1;
        break;
    case WNDcodeGroupBox:
        // The box grows upwards by 5 before its field is made. The items inside are later offset
        // from the box as placed, not from its template rectangle.
        rec.rect.top -= 5;
        rec.background = 254;
        break;
    case WNDcodeStatic: b.mode = bit(s, 26) ? 1 : bit(s, 25) ? 2 : -1; break;
    case WNDcodeStringGrid: scrollBars(); break;
    case WNDcodeEntry:
    case WNDcodeMultiLine:
        scrollBars();
        b.fieldFlags = (bit(s, 31) ? 1u : 0u) | (bit(s, 27) ? 0x20u : 0u);
        b.mode = bit(s, 26) ? 1 : bit(s, 25) ? 2 : -1;
        // A border chosen in the low byte is kept. Without one, bit 14 leaves the field borderless
        // on background 254, and otherwise it gets border 32.
        if (border == 0) {
            if (bit(s, 14))
                rec.background = 254;
            else
                border = 32;
        }
        break;
    case WNDcodeTabPane: {
        // Each pair of bits picks one flag out of three. Bits 24, 25 and 26 together give a = 3
        // and c = 1, hence flags 4 and 0x10.
        const int a = pair(s, 24, 25), c = pair(s, 26, 27);
        b.fieldFlags = (bit(s, 31) ? 0x200u : 0u) | (a == 1 ? 1u : a == 2 ? 2u : a == 3 ? 4u : 0u) |
                       (c == 1 ? 0x10u : c == 2 ? 0x20u : c == 3 ? 0x40u : 0u);
        rec.background = 1;
        break;
    }
    case WNDcodeIconArray:
        b.fieldFlags = bit(s, 24) ? 1u : 0u;
        scrollBars();
        break;
    // Border 2 becomes 33 and every other border is removed.
    case WNDcodeStub: border = border == 2 ? 33 : 0; break;
    default: break;
    }
}

// The caption of a default or cancel button without one: the language's word.
void buttonWord(int32_t number, str255& caption)
{
    // A caption from the template wins. The builder calls this after cutting off the short text,
    // so a title such as "Go~", with nothing behind the tilde, also gets the language's word.
    if (!caption.isEmpty() || (number != WNDitemDefaultButton && number != WNDitemCancelButton))
        return;
    LOCgetItem(number == WNDitemDefaultButton ? WNDwordOk : WNDwordCancel, caption, STRtagOs, false);
}

// Keyed by the object's address and holding only the low four anchor bits. A window without an
// entry does not follow the work area.
std::map<const xwnd*, uint32_t>& anchorsByObject()
{
    static std::map<const xwnd*, uint32_t> anchors;
    return anchors;
}

// The last work area seen by WNDfollowWorkArea.
qrect& lastWorkArea()
{
    // Right and bottom both 0 mean that no work area has been recorded yet.
    static qrect r;
    return r;
}

}  // namespace

// Codes outside the table are ignored without a report. A later maker replaces an earlier one, and
// an empty one gives the code back to the built-in classes. The builder skips a code that has no
// row in codeKinds before it looks here, so a maker alone does not make a new code work.
void WNDsetFieldMaker(int code, WNDfieldMaker maker)
{
    if (code >= firstCode && code <= lastCode)
        makers()[size_t(code - firstCode)] = std::move(maker);
}

fldDialogField::fldDialogField(const FLDCREATE* record, int code) : fldbasic(record), itemCode(code) {}

bool fldDialogField::paint(os::Win, WNDpaintStruct& ps) { return WNDpaintTextLines(this, ps); }

void fldDialogField::setDefaultStyle()
{
    // The base class goes first, so that the flags below are added to what it sets.
    fldbasic::setDefaultStyle();
    if (itemCode == WNDcodeStatic)
        windowFlags |= FLDwNoFocus | FLDwInactive;
}

// The result is true on every path, also when there is no device context or no text and nothing is
// drawn.
bool WNDpaintTextLines(fldbasic* field, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    str255 shown;
    if (!FLDgetText(field, shown) || shown.isEmpty())
        return true;
    uint32_t fore = 0, back = 0;
    uint16_t pat = 0;
    field->getColours(fore, back, pat);
    ps.dc->setBkMode(os::BkTransparent);
    ps.dc->setTextColor(os::Color(GDIgetRealColor(fore)));
    qfnt font = FLDfontOf(field);
    os::Handle handle = GDIcreateFont(&font, font.style);
    os::Handle old = ps.dc->selectObject(handle);
    // Line by line: a message of several lines keeps its breaks.
    std::string text(shown.cstring(STRtagOs), size_t(shown.length()));
    int32_t y = 1;
    // At least 8 pixels a line, so that a font reporting no height does not draw its lines on top
    // of each other.
    const int32_t step = std::max<int32_t>(GDIfontPart(&font, font.style, eGDIfontLineHeight), 8);
    // The text "a\r\n\r\nb" gives the lines "a", "" and "b": the empty one is not drawn but still
    // moves y on, so "b" stands two steps below "a". The loop ends because the last line sets
    // start to one past the text's size.
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        if (end > start)
            GDIdrawText(ps.dc, 2, y, text.data() + start, uint16_t(std::min<size_t>(end - start, 0xFFFF)), 0);
        y += step;
        // A carriage return with a line feed behind it is one break. Without this step it would
        // leave a blank line between the two.
        if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n')
            ++end;
        start = end + 1;
    }
    // The old font goes back first, because a font must not be deleted while it is selected into a
    // device context.
    ps.dc->selectObject(old);
    GDIdeleteObject(handle);
    return true;
}

// Defaults are set before the window is created from the template. XWNDcreate's result is used
// without a null test: a failure is read from the missing window, and the object is then closed
// here and null returned.
xwnd* WNDopenDialog(fldDialogWindow* root, uint32_t templateNumber)
{
    root->setDefaults();
    xwnd* o = XWNDcreate(new xwnd, root, templateNumber);
    if (!o->window) {
        XWNDclose(o, 1, 0);
        return nullptr;
    }
    return o;
}

// True means that the root has been deleted and the pointer must not be used again. False, also
// for null, means it was not a dialog window and nothing was done.
bool WNDdestroyDialogRoot(fldbasic* root)
{
    auto* own = dynamic_cast<fldDialogWindow*>(root);
    if (!own)
        return false;
    delete own;
    return true;
}

namespace {

// The field kind each item code makes. Codes of classes without a kind number of their own
// (rulers, popup palettes, static texts, stubs) make a plain field.
struct codeKind {
    int code;
    int32_t kind;
};
// A code listed here must lie between firstCode and lastCode, because the builder uses it as an
// index into the makers without a further check. Its kind must not be 0, which stands for a code
// that makes no field.
constexpr codeKind codeKinds[] = {
    {WNDcodeList, FLDkindList},
    {WNDcodeCombo, FLDkindCombo},
    {WNDcodePopupMenu, FLDkindPopupMenu},
    {WNDcodePalette, FLDkindPalette},
    {WNDcodeToolbar, SUBWINkindToolbar},
    {WNDcodeMenuBar, SUBWINkindMenuBar},
    {WNDcodeDropList, FLDkindDropList},
    {WNDcodeStatusBar, SUBWINkindStatusBar},
    {WNDcodeButtonArea, FLDkindButtonArea},
    {WNDcodeCheckBox, FLDkindCheckBox},
    {WNDcodeTabStrip, FLDkindTabStrip},
    {WNDcodeRadio, FLDkindRadio},
    {WNDcodePushButton, FLDkindPushButton},
    {WNDcodeGroupBox, FLDkindGroupBox},
    {WNDcodeTreeList, FLDkindTreeList},
    {WNDcodeStringGrid, FLDkindStringGrid},
    {WNDcodeEntry, FLDkindEntry},
    {WNDcodeMultiLine, FLDkindMultiLine},
    {WNDcodeComponent, FLDkindComponent},
    {WNDcodeTabPane, FLDkindTabPane},
    {WNDcodeIconArray, FLDkindIconArray},
    {WNDcodeDebugDisplay, FLDkindDebugDisplay},
    {WNDcodeRuler, FLDkindPlain},
    {WNDcodePopupColours, FLDkindPlain},
    {WNDcodePopupPatterns, FLDkindPlain},
    {WNDcodePopupLines, FLDkindPlain},
    {WNDcodeStatic, FLDkindPlain},
    {WNDcodeStub, FLDkindPlain},
};

}  // namespace

int32_t WNDkindOfCode(int code)
{
    for (const codeKind& c : codeKinds)
        if (c.code == code)
            return c.kind;
    return 0;
}

int WNDborderStyleOf(uint32_t style, int code)
{
    if (code == WNDcodePushButton)
        return 0;
    const int b = int(style & 0xFF);
    // Known borders pass through unchanged. Any other value, such as 20, counts as no border.
    switch (b) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12:
    case 32: case 33: case 34: case 35: case 255: return b;
    default: return 0;
    }
}

namespace {

// The field layer's own class of the buttons, boxes and entries of a template (null for the other
// codes): they draw their faces and boxes, take clicks and typing as those of a window class do.
fldbasic* fieldOfCode(FLDCREATE& record, const WNDitemBuild& b)
{
    // Reached only when no maker is registered for the code. Null sends the builder on to a
    // fldDialogField.
    switch (b.code) {
    case WNDcodePushButton: {
        auto* p = new fldwinpush(&record, b.pictureNumber, b.styleArgument);
        // The item number, not the caption, makes a button the OK or Cancel button.
        if (b.item && (b.item->id == WNDitemDefaultButton || b.item->id == WNDitemCancelButton))
            p->mode = b.item->id == WNDitemDefaultButton ? PUSHmodeOk : PUSHmodeCancel;
        return p;
    }
    case WNDcodeCheckBox:
    case WNDcodeRadio: {
        fldcheck* c = b.code == WNDcodeCheckBox ? new fldcheck(&record, 0, PUSHstyleNone)
                                                : new fldradio(&record, 0, PUSHstyleNone);
        if (b.fieldFlags & greyWhenDisabledFlag)
            c->pushFlags |= fldpush::greyWhenDisabled;
        if (b.firstOfGroup)
            c->settingFlags |= FLDtStartsGroup;
        return c;
    }
    case WNDcodeGroupBox: return new fldgbox(&record);
    case WNDcodeEntry: return new flded(&record);
    case WNDcodeMultiLine: return new fldedmul(&record);
    case WNDcodePopupColours: return new fldpopupcolorpalette(&record);
    case WNDcodePopupPatterns: return new fldpopuppatternpalette(&record);
    case WNDcodePopupLines: return new fldpopuplinepalette(&record);
    default: return nullptr;
    }
}

}  // namespace

// The reader must be open and is read to its end; closing it is left to the caller. The result
// counts the fields made, not the items read, as end marks and unknown codes make none.
int WNDbuildFieldsFromTemplate(RESreader& reader, fldbasic* parent)
{
    FLDCREATE parentRecord;
    // Each item starts from a fresh copy of this record, so changes made for one item do not leak
    // into the next.
    parentRecord.initFromParent(parent, nullptr);
    fldbasic* group = nullptr;
    uint32_t groupSerial = 0;
    // The field made last at the top and inside the open group box: the next one is linked
    // behind it, so the fields run in template order (a radio group from its first button on).
    fldbasic* lastTop = nullptr;
    // A serial number is kept beside each remembered field pointer, so that FLDisSame can tell
    // whether the field still exists before it is used.
    uint32_t lastTopSerial = 0;
    fldbasic* lastInGroup = nullptr;
    uint32_t lastInGroupSerial = 0;
    int made = 0;
    // Second texts of fields that are gone are let go here, where new ones come.
    for (auto i = secondTexts().begin(); i != secondTexts().end();)
        i = FLDisSame(i->second.field, i->first) ? std::next(i) : secondTexts().erase(i);
    // One item object is refilled on every turn and the build record points at it, so a maker must
    // copy whatever it wants to keep.
    for (RESitem item; RESnextItem(reader, item);) {
        const int code = item.kind;
        if (code == WNDcodeEndGroupBox) {
            group = nullptr;
            continue;
        }
        const int32_t kind = WNDkindOfCode(code);
        if (!kind)
            continue;  // an ordinal, an unknown class or a code without a field: the next item
        FLDCREATE rec = parentRecord;
        rec.kind = kind;
        rec.number = item.id;
        rec.style = FLDstyleDefault;
        rec.exStyle = 0;
        rec.rect = qrect{item.rect.left, item.rect.top, item.rect.right, item.rect.bottom};
        // If the box has gone in the meantime, the item falls back to the top level and keeps its
        // template coordinates.
        if (group && FLDisSame(group, groupSerial)) {
            qrect g;
            FLDgetRectInParent(group, g);
            rec.parent = group;
            rec.parentWindow = group->fieldWindow;
            // Template coordinates count from the dialog, while a field inside a box counts from
            // the box: an item at left 25 in a box at left 10 ends up at 15.
            rec.rect.left -= g.left;
            rec.rect.right -= g.left;
            rec.rect.top -= g.top;
            rec.rect.bottom -= g.top;
        }
        {
            const bool inGroup = rec.parent != parentRecord.parent;
            fldbasic* last = inGroup ? lastInGroup : lastTop;
            const uint32_t serial = inGroup ? lastInGroupSerial : lastTopSerial;
            // The last field inside a box is still remembered when another box opens, so the
            // parent is compared too. Without that, the first item of the second box would be
            // linked behind a field of the first.
            rec.insertAfter = last && FLDisSame(last, serial) && last->parent == rec.parent ? last : nullptr;
        }
        const uint32_t s = item.style;
        int border = WNDborderStyleOf(s, code);
        WNDitemBuild b;
        b.code = code;
        b.item = &item;
        // Must run before applyBorder, since some codes replace the border read from the style
        // word.
        readKindBits(code, s, rec, b, border);
        applyBorder(rec, border);
        uint32_t textOption = 0;
        // Bit 15 decides what bits 8 to 11 mean: a text option here, or the edges to follow
        // further down. As an option, 3 gives 16 shifted by 2, which is 64, and 0 gives none.
        if (bit(s, 15)) {
            const int n = int((s >> 8) & 0xF);
            textOption = n >= 1 ? 16u << (n - 1) : 0u;
            if (bit(s, 16))
                rec.exStyle |= 8;
        }
        // "short~caption": the short text is kept as the field's second text.
        str255 caption;
        std::string second;
        std::string title(item.title.cstring(STRtagOs), size_t(item.title.length()));
        // Only the first tilde splits: "A~B~C" gives the second text "A" and the caption "B~C".
        // The short part is cut at 80 characters.
        if (size_t tilde = title.find('~'); tilde != std::string::npos) {
            second = title.substr(0, std::min<size_t>(tilde, 80));
            title = title.substr(tilde + 1);
        }
        caption.set(title.data(), int(title.size()), STRtagOs);
        if (code == WNDcodePushButton)
            buttonWord(item.id, caption);

        fldbasic* field = nullptr;
        // A registered maker comes first, then the built-in class. What neither covers becomes a
        // fldDialogField that carries the decoded bits itself.
        if (const WNDfieldMaker& maker = makers()[size_t(code - firstCode)])
            field = maker(rec, b);
        else if (fldbasic* made = fieldOfCode(rec, b))
            field = made;
        else {
            auto* d = new fldDialogField(&rec, code);
            d->fieldFlags = b.fieldFlags;
            d->styleArgument = b.styleArgument;
            d->pictureNumber = b.pictureNumber;
            d->mode = b.mode;
            field = d;
        }
        // A maker may decline an item by returning null. The item then gets no window, is not
        // counted and does not join the linking order.
        if (!field)
            continue;
        // Defaults come before the settings below, which they could otherwise overwrite.
        field->setDefaults();
        if (code == WNDcodePushButton) {
            if (item.id == WNDitemDefaultButton)
                field->buttonType = 1;
            else if (item.id == WNDitemCancelButton)
                field->buttonType = 2;
            if (b.mode >= 0)
                field->buttonMode = uint8_t(b.mode);
        }
        if (code == WNDcodeGroupBox)
            field->textSpec.style = 38;
        // A label stands on the dialog's face: its window lets the parent show through.
        if (code == WNDcodeStatic)
            field->windowFlags |= FLDwTransparent;
        if (textOption)
            field->textSpec.property = textOption;
        rec.style |= FLDstyleVisible;
        if (!caption.isEmpty())
            FLDsetText(field, STRtagOs, caption.chars(), caption.length(), false);
        if (!second.empty())
            secondTexts()[field->serialNumber] = SecondText{field, second};
        // The windows stack as they are made, each later one in front.
        rec.insertAfter = nullptr;
        field->createWindow(rec);
        // Without the text option bit, bits 8 to 11 say how the field follows its window's edges.
        if (!bit(s, 15) && ((s >> 8) & 0xF))
            WNDsetFloat(field->fieldWindow, (s >> 8) & 0xF);
        if (bit(s, 14))
            FLDenable(field, true);
        ++made;
        // The parent the field really has decides, so a maker that put it elsewhere does not
        // disturb the order of the top fields.
        if (field->parent == parentRecord.parent) {
            lastTop = field;
            lastTopSerial = field->serialNumber;
        } else {
            lastInGroup = field;
            lastInGroupSerial = field->serialNumber;
        }
        // The box has just been recorded as the last field of its own level, so an item after its
        // end mark is linked behind the box and not behind the box's contents.
        if (code == WNDcodeGroupBox) {
            group = field;
            groupSerial = field->serialNumber;
        }
    }
    // The window's focus starts on its first field that takes it, in template order (the
    // window is still hidden here, so its fields are taken by their flags alone). Stand-ins are
    // passed over: the window puts its own fields in their place and hides them.
    if (xwnd* o = parent ? parent->getWindowObject() : nullptr; o && o->rootField == parent && !o->focusField)
        for (fldbasic* f = nullptr; FLDnextInTree(parent, f, true, false);)
            if (!f->firstChild && f->hasWindow() && !(f->windowFlags & FLDwNoFocus) &&
                !dynamic_cast<fldDialogField*>(f)) {
                // The first match ends the search. The tests above limit this to a field without
                // children, in a build on the window's root, and a focus that is already set
                // stays.
                o->focusField = f;
                break;
            }
    return made;
}

void WNDbuildTemplateFields(RESreader& reader, fldbasic* root) { WNDbuildFieldsFromTemplate(reader, root); }

// False only when the template cannot be opened. One that yields no fields still counts as built.
bool WNDbuildFieldsOfTemplate(uint32_t templateNumber, fldbasic* root)
{
    RESreader reader;
    if (!RESopen(reader, templateNumber, 0, 0, 0))
        return false;
    WNDbuildFieldsFromTemplate(reader, root);
    RESclose(reader);
    return true;
}

// Empty for a null field, for a field without a second text, and when the serial's entry was
// stored for a different field.
std::string WNDsecondTextOf(const fldbasic* field)
{
    if (!field)
        return {};
    auto i = secondTexts().find(field->serialNumber);
    return i == secondTexts().end() || i->second.field != field ? std::string() : i->second.text;
}

// Searches depth first, each child with all its descendants before the next sibling, so the first
// match in that order wins when a number occurs twice. The root itself is not tested.
fldbasic* WNDfieldByNumber(fldbasic* root, int32_t number)
{
    for (fldbasic* f = root ? root->firstChild : nullptr; f; f = f->nextSibling) {
        if (f->number == number)
            return f;
        if (fldbasic* deeper = WNDfieldByNumber(f, number))
            return deeper;
    }
    return nullptr;
}

qrect WNDretireStandIn(fldbasic* root, int32_t number, const qrect& fallback)
{
    qrect place = fallback;
    if (fldbasic* standIn = WNDfieldByNumber(root, number)) {
        WNDgetWindowRect(FLDgetHwnd(standIn), &place);
        WNDmapWindowRect(0, FLDgetHwnd(root), &place);
        // Giving up the number lets a later search for it find the replacement instead of the
        // hidden field.
        standIn->number = 0;
        FLDshowWindow(standIn, false);
        // A hidden stand-in must not keep the window's focus, which the field made in its
        // place takes.
        standIn->windowFlags |= FLDwNoFocus | FLDwInactive;
        if (xwnd* o = root->getWindowObject(); o && o->focusField == standIn)
            o->focusField = nullptr;
    }
    return place;
}

// ---- the work area

WNDdockSizes& WNDdockingAreas()
{
    // The one shared record of dock sizes, handed out for writing as well as reading.
    static WNDdockSizes sizes;
    return sizes;
}

// Mask bits 1, 2, 4 and 8 take off the top, bottom, left and right docks. A mask of 2 | 8
// therefore leaves the top and left docks inside the result.
qrect WNDworkArea(uint32_t mask)
{
    qrect r;
    GDIgetScreenRect(0, &r);
    const WNDdockSizes& d = WNDdockingAreas();
    if (mask & 1)
        r.top += d.top;
    if (mask & 2)
        r.bottom -= d.bottom;
    if (mask & 4)
        r.left += d.left;
    if (mask & 8)
        r.right -= d.right;
    return r;
}

// The window's right and bottom edges are inclusive and the area's are exclusive. A window {0, 0,
// 99, 49} is 100 by 50; in an area {0, 0, 300, 200} it goes to {100, 75, 199, 124}. A window as
// wide or as high as the area, or larger, is returned unchanged.
qrect WNDcentredRect(const qrect& w, const qrect& area)
{
    const int32_t width = w.right - w.left + 1, height = w.bottom - w.top + 1;
    const int32_t areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    if (width >= areaWidth || height >= areaHeight)
        return w;
    const int32_t left = area.left + (areaWidth - width) / 2, top = area.top + (areaHeight - height) / 2;
    return qrect{left, top, left + width - 1, top + height - 1};
}

void WNDcenterOnWorkArea(xwnd* object)
{
    if (!object || !XWNDisObject(object))
        return;
    qrect r;
    XWNDgetWindowRect(object, r);  // right and bottom exclusive
    // WNDcentredRect wants inclusive edges, so 1 is taken off here and added again before the
    // window is moved.
    qrect inclusive{r.left, r.top, r.right - 1, r.bottom - 1};
    qrect placed = WNDcentredRect(inclusive, WNDworkArea());
    if (placed.left == inclusive.left && placed.top == inclusive.top)
        return;
    qrect moved{placed.left, placed.top, placed.right + 1, placed.bottom + 1};
    XWNDsetRect(object, &moved);
}

bool WNDplaceClearOfInspector(xwnd* o)
{
    // Less room than this beside the inspector is no room: the window stays where it is.
    constexpr int32_t leastWidth = 120;
    xwnd* inspector = XWNDfindById(WINidInspector);
    if (!o || !XWNDisObject(o) || !inspector || inspector == o || !XWNDisVisible(inspector))
        return false;
    qrect me, it;  // exclusive edges
    XWNDgetWindowRect(o, me);
    XWNDgetWindowRect(inspector, it);
    // With exclusive edges, windows that merely touch do not overlap and nothing moves.
    if (me.right <= it.left || me.left >= it.right || me.bottom <= it.top || me.top >= it.bottom)
        return false;
    const qrect area = WNDworkArea();
    const int32_t roomLeft = it.left - area.left, roomRight = area.right - it.right;
    int32_t width = me.right - me.left, left = 0;
    // The roomier side is taken, the left one on a tie. In an area from 0 to 1000 with the
    // inspector at 700 to 950, a window at 600 to 900 has 700 free on the left and 50 on the
    // right, so it moves to 400 to 700.
    if (roomLeft >= roomRight) {
        if (roomLeft < leastWidth)
            return false;
        width = std::min(width, roomLeft);
        left = std::min(me.left, it.left - width);
        left = std::max(left, area.left);
    } else {
        if (roomRight < leastWidth)
            return false;
        width = std::min(width, roomRight);
        left = std::max(me.left, it.right);
        // The width is at most the room on the right, so this limit cannot push the window back
        // under the inspector.
        left = std::min(left, area.right - width);
    }
    const qrect place{left, me.top, left + width, me.bottom};
    XWNDsetRect(o, &place);
    return true;
}

void WNDkeepOnWorkArea(qrect& rect)
{
    const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;
    // Only a one-pixel corner goes through XWNDcascadeRect, and the size is added back afterwards.
    // If the result crosses any edge of the work area, the corner moves to the area's top left
    // with the size kept, so a window larger than the area still sticks out.
    qrect corner;
    XWNDcascadeRect(nullptr, qrect{rect.left, rect.top, rect.left + 1, rect.top + 1}, corner);
    rect = qrect{corner.left, corner.top, corner.left + width, corner.top + height};
    const qrect area = WNDworkArea();
    if (rect.left < area.left || rect.top < area.top || rect.right > area.right || rect.bottom > area.bottom)
        rect = qrect{area.left, area.top, area.left + width, area.top + height};
}

// Gives a size counted from 0, not a place on the screen. A bottom or right dock costs 2 more
// pixels: an area 700 high above a bottom dock gives 698.
void WNDworkAreaSize(qrect& out)
{
    const qrect area = WNDworkArea();
    out = qrect{0, 0, area.right - area.left, area.bottom - area.top};
    if (WNDdockingAreas().bottom)
        out.bottom -= 2;
    if (WNDdockingAreas().right)
        out.right -= 2;
}

// Only the low four bits count, and a call with none of them set ends the following.
void WNDsetAnchoring(xwnd* object, uint32_t anchors)
{
    if (anchors & 0xF)
        anchorsByObject()[object] = anchors & 0xF;
    else
        anchorsByObject().erase(object);
}

qrect WNDfollowRect(const qrect& r, uint32_t anchors, int32_t dw, int32_t dh, int32_t& storedWidth,
                    int32_t& storedHeight)
{
    // Starts from the stored size, not from the width and height in r, because the window may be
    // showing the enforced minimum instead of its real size.
    qrect out{r.left, r.top, r.left + storedWidth, r.top + storedHeight};
    // Two bits for each direction: 3 moves the window with the change, 1 or 2 stretches its far
    // edge, 0 leaves it.
    const uint32_t h = anchors & 3, v = (anchors >> 2) & 3;
    if (h == 3) {
        out.left += dw;
        out.right += dw;
    } else if (h) {
        out.right += dw;
    }
    if (v == 3) {
        out.top += dh;
        out.bottom += dh;
    } else if (v) {
        out.bottom += dh;
    }
    // A size that the change would make 0 or negative stays at least one pixel: a window that
    // shrank away could never be stretched back.
    storedWidth = std::max<int32_t>(out.right - out.left, 1);
    storedHeight = std::max<int32_t>(out.bottom - out.top, 1);
    // A window at left 100 with stored width 50, stretched by -60, would end at 90. It is shown 20
    // wide, up to 120, while its stored width becomes 1.
    if (out.right <= out.left)
        out.right = out.left + 20;
    if (out.bottom <= out.top)
        out.bottom = out.top + 20;
    return out;
}

void WNDfollowWorkArea()
{
    if (!WNDdockingAreas().exists)
        return;
    qrect now;
    WNDworkAreaSize(now);
    qrect& last = lastWorkArea();
    const int32_t dw = (now.right - now.left) - (last.right - last.left);
    const int32_t dh = (now.bottom - now.top) - (last.bottom - last.top);
    if (!dw && !dh)
        return;
    // The first call only records the area. Measured against the empty one, the change would be
    // the whole work area.
    const bool first = last.right == 0 && last.bottom == 0;
    last = now;
    if (first)
        return;
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        auto a = anchorsByObject().find(o);
        // Zoomed windows are passed over, and their stored normal size stays as it was.
        if (a == anchorsByObject().end() || XWNDisZoomed(o))
            continue;
        qrect r;
        XWNDgetWindowRect(o, r);
        // A normal size of 0 or less means none is stored yet, so the present size is the starting
        // point.
        int32_t width = o->normalWidth > 0 ? o->normalWidth : r.right - r.left;
        int32_t height = o->normalHeight > 0 ? o->normalHeight : r.bottom - r.top;
        qrect moved = WNDfollowRect(r, a->second, dw, dh, width, height);
        o->normalWidth = width;
        o->normalHeight = height;
        o->state |= XWNDmovePending;
        XWNDsetRect(o, &moved);
        o->state &= uint8_t(~XWNDmovePending);
    }
}

// The dock's new size must already be in WNDdockingAreas, and oldSize is what that edge had
// before. Anchored windows are resized or moved first, and the shifts below start from the result.
void WNDdockingAreaChanged(int edge, int32_t oldSize)
{
    WNDfollowWorkArea();
    const WNDdockSizes& d = WNDdockingAreas();
    if (edge == WNDedgeTop || edge == WNDedgeLeft) {
        // A top dock growing from 30 to 50 moves every window down by 20, and a shrinking one
        // moves them back up. Sizes do not change.
        const int32_t change = (edge == WNDedgeTop ? d.top : d.left) - oldSize;
        if (!change)
            return;
        for (xwnd* o = nullptr; XWNDnextWindow(o);) {
            qrect r;
            XWNDgetWindowRect(o, r);
            if (edge == WNDedgeTop)
                r.top += change, r.bottom += change;
            else
                r.left += change, r.right += change;
            o->state |= XWNDmovePending;
            XWNDsetRect(o, &r);
            o->state &= uint8_t(~XWNDmovePending);
        }
        return;
    }
    if (!d.bottom && !d.right)
        return;
    const qrect area = WNDworkArea(2 | 8);
    for (xwnd* o = nullptr; XWNDnextWindow(o);) {
        qrect r;
        XWNDgetWindowRect(o, r);
        bool moved = false;
        // Only a window lying wholly beyond the free area is brought back. On a screen 1000 wide
        // with a right dock of 200, one at left 850 moves to 650, while one that straddles 800
        // stays.
        if (r.left >= area.right) {
            r.left -= d.right, r.right -= d.right;
            moved = true;
        }
        if (r.top >= area.bottom) {
            r.top -= d.bottom, r.bottom -= d.bottom;
            moved = true;
        }
        if (moved)
            XWNDsetRect(o, &r);
    }
}

void WNDprependIconEscapes(strxxx& text, int32_t iconNumber)
{
    auto escape = [](int code, uint32_t number) {
        // Escape byte, code byte, eight hex digits and "#" make 11 characters, which fit with the
        // closing zero.
        char buf[16];
        std::snprintf(buf, sizeof buf, "\x1b%c%08X#", char(code), number);
        return std::string(buf, 11);
    };
    std::string body(text.cstring(STRtagOs), size_t(text.length()));
    // Each escape goes in at the very beginning: the icon escape ends up first.
    body = escape(3, 32) + body;
    body = escape(9, uint32_t(iconNumber)) + body;
    // The two escapes take 22 of the 255 characters kept, so at most 233 characters of the text
    // remain and the rest is cut off at the end.
    text.set(body.data(), int(std::min<size_t>(body.size(), 255)), text.tag());
}
