// The method editor's fonts: reading and storing the five font settings, applying a font to a
// field (and fitting its height), laying out the pane's labelled fields, and the font dialog.
// See medfont.h.
#include "ide/methodeditor/medfont.h"

#include <algorithm>

#include "core/config.h"
#include "core/dialogtemplate.h"
#include "core/registry.h"
#include "core/strings.h"
#include "core/ticks.h"
#include "fields/fieldevent.h"
#include "fields/fldnums.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "platform/xwnd.h"

namespace {

// No field is made lower than this by a font change.
constexpr int32_t minimumFieldHeight = 8;
// The field whose left and right edges bound the labelled fields in MEDlayoutLabelledField.
constexpr int widthField = 51;

std::string defaultName()
{
    char buffer[64];
    const uint16_t n = GDIgetFontName(&GDIsystemFont, buffer, sizeof buffer);
    return std::string(buffer, n);
}

int16_t defaultSize() { return int16_t(GDIsystemFont.size); }

// A field's rectangle in its parent's client coordinates (left, top, right, bottom exclusive).
bool fieldRect(fldbasic* f, qrect& out)
{
    // A field that does not exist or has no window gives false and leaves out untouched; the
    // layout functions rely on this to stop before they move anything.
    if (!f || !f->fieldWindow)
        return false;
    WNDgetWindowRect(f->fieldWindow, &out);
    qpoint a{out.left, out.top}, b{out.right, out.bottom};
    const os::Win parent = WNDgetParent(f->fieldWindow);
    WNDmapWindowPoint(0, parent, &a);
    WNDmapWindowPoint(0, parent, &b);
    // The window's rectangle holds its last pixel: one past it is the exclusive end, or every
    // move made from it would take a pixel off the field (a label refitted at each line lost its
    // lower half).
    out = qrect{a.x, a.y, b.x + 1, b.y + 1};
    return true;
}

// Takes the exclusive right and bottom that fieldRect gives, so left 10 and right 110 make a width
// of 100. The field must have a window, which a successful fieldRect has shown.
void moveField(fldbasic* f, const qrect& r)
{
    WNDmoveWindow(f->fieldWindow, r.left, r.top, r.right - r.left, r.bottom - r.top, 1);
}

int32_t textWidth(fldbasic* f, const std::string& text)
{
    // Measured in the field's own font, so a new font has to be set before its label is laid out.
    qfnt font = FLDfontOf(f);
    str255 os(text.c_str(), STRtagInternal);
    os.convertCharset(STRtagOs);
    return GDItextWidth(reinterpret_cast<const char*>(os.chars()), uint16_t(os.length()), &font);
}

// A missing field and an empty one both give an empty string.
std::string fieldText(fldbasic* f)
{
    str255 t;
    if (!f || !FLDgetText(f, t))
        return std::string();
    return MEDplain(t);
}

void setFieldText(fldbasic* f, const std::string& text)
{
    if (f)
        FLDsetText(f, STRtagInternal, text.data(), int32_t(std::min<size_t>(text.size(), 255)), true);
}

}  // namespace

int MEDsampleFieldOf(int field)
{
    for (const MEDfontKeys& k : MEDfontTable)
        if (field == k.nameField || field == k.sizeField)
            return k.sampleField;
    return 0;
}

void MEDreadFontSetting(int nameKey, int sizeKey, std::string& name, int16_t& size, bool defaults)
{
    int32_t stored = 0;
    CFGget(MEDfontGroup, sizeKey, stored, 0);
    // A stored size of 0 or less means none and gives the system font's size; 300 is cut to 255.
    // Name and size fall back separately, so a stored name without a size is used at the system
    // size.
    size = defaults || stored <= 0 ? defaultSize() : int16_t(std::min<int32_t>(stored, 255));
    str255 text;
    CFGgetText(MEDfontGroup, nameKey, text, str255("", STRtagInternal));
    name = MEDplain(text);
    if (defaults || name.empty())
        name = defaultName();
}

void MEDreadFont(int n, std::string& name, int16_t& size, bool defaults)
{
    // Fonts count from 1 here and are forced into range, so 0 gives the first. The dialog's
    // loadFont and readPair index the same table from 0 and do not check.
    const MEDfontKeys& k = MEDfontTable[std::clamp(n, 1, MEDfontCount) - 1];
    MEDreadFontSetting(k.nameKey, k.sizeKey, name, size, defaults);
}

void MEDsaveFontSetting(int nameKey, int sizeKey, const std::string& name, int16_t size)
{
    // Changes the settings only; the dialog calls CFGsave once after all its fonts.
    CFGsetValue(MEDfontGroup, sizeKey, size);
    CFGsetText(MEDfontGroup, nameKey, MEDstr(name));
}

FLDtextSpec MEDfontSpec(const fldbasic* field, const std::string& name, int16_t size)
{
    // Starts from the field's present spec, so whatever else it holds is kept and only font and
    // size change. Without a field it starts from an empty spec.
    FLDtextSpec spec = field ? field->textSpec : FLDtextSpec{};
    qfnt font{};
    str255 os(name.c_str(), STRtagInternal);
    os.convertCharset(STRtagOs);
    GDIsetFontName(&font, reinterpret_cast<const char*>(os.chars()), uint16_t(os.length()));
    spec.font = font.number;
    spec.size = uint16_t(size);
    return spec;
}

bool MEDapplyFont(fldbasic* window, int field, const std::string& name, int16_t size, bool resize)
{
    fldbasic* f = window ? WNDfieldByNumber(window, field) : nullptr;
    if (!f)
        return false;
    const FLDtextSpec spec = MEDfontSpec(f, name, size);
    // An unchanged font is neither set nor fitted again. The false result also tells
    // MEDapplyEditorFonts that no new layout is needed.
    if (spec == f->textSpec)
        return false;
    MEDsetFieldFont(window, f, spec, resize);
    return true;
}

void MEDsetFieldFont(fldbasic*, fldbasic* field, const FLDtextSpec& spec, bool resize)
{
    FLDsetTextSpec(field, spec);
    qrect outer{};
    if (!resize || !fieldRect(field, outer))
        return;
    qrect inner{};
    WNDgetClientRect(field->clientWindow ? field->clientWindow : field->fieldWindow, &inner);
    // The client rectangle's bottom is its last pixel, hence the + 1, while outer is already
    // exclusive. An outer height of 24 around a client area from 0 to 19 leaves a border of 4; a
    // font 16 high then makes the field 16 + 4 + 2 = 22 high. The top edge stays.
    const int32_t border = (outer.bottom - outer.top) - (inner.bottom + 1 - inner.top);
    qfnt font = FLDfontOf(field);
    const int32_t height = std::max(GDIfontHeight(&font) + border + 2, minimumFieldHeight);
    outer.bottom = outer.top + height;
    moveField(field, outer);
}

void MEDlayoutLabelledField(fldbasic* window, int field)
{
    fldbasic* f = WNDfieldByNumber(window, field);
    fldbasic* label = WNDfieldByNumber(window, field + MEDpLabelOffset);
    qrect width{}, fr{}, lr{};
    // If the field, its label or the width field is missing or has no window, nothing is moved.
    if (!f || !label || !fieldRect(WNDfieldByNumber(window, widthField), width) || !fieldRect(f, fr) ||
        !fieldRect(label, lr))
        return;
    // With the width field from 100 to 400 and a label text 50 wide, the label runs from 100 to
    // 153 and the field from 157 to 397. Heights stay as they are.
    lr.left = width.left;
    lr.right = lr.left + textWidth(label, fieldText(label)) + 3;
    fr.left = lr.right + 4;
    // Keeps the field at least one pixel wide when a long label uses up the space.
    fr.right = std::max(fr.left + 1, width.right - 3);
    moveField(label, lr);
    moveField(f, fr);
}

void MEDfitLabel(fldbasic* window, int field)
{
    fldbasic* f = WNDfieldByNumber(window, field);
    fldbasic* label = WNDfieldByNumber(window, field + MEDpLabelOffset);
    qrect fr{}, lr{};
    if (!f || !label || !fieldRect(f, fr) || !fieldRect(label, lr))
        return;
    const int32_t right = lr.left + textWidth(label, fieldText(label)) + 3;
    // The label only grows here; a shorter text leaves both label and field where they are.
    if (right <= lr.right)
        return;
    lr.right = right;
    moveField(label, lr);
    // The field gives way only if the label would come closer than 4 pixels and some width
    // remains. With the label now ending at 153, a field from 150 to 300 starts at 157 instead and
    // keeps its right edge; one from 150 to 158 stays put.
    if (fr.left < right + 4 && right + 4 < fr.right - 1) {
        fr.left = right + 4;
        moveField(f, fr);
    }
}

void MEDlayoutPaneFields(methodeditor& e)
{
    if (!e.windowObject || !WNDfieldByNumber(&e, MEDpName1))
        return;
    MEDlayoutLabelledField(&e, MEDpName1);
    // The second name field takes part only while the pane's layout uses it.
    if (!e.pane.layout.used(MEDpName2))
        return;
    MEDlayoutLabelledField(&e, MEDpName2);
    // The one further left gives both its left edge.
    fldbasic* a = WNDfieldByNumber(&e, MEDpName1);
    fldbasic* b = WNDfieldByNumber(&e, MEDpName2);
    // Read after both layouts, which have just moved the fields.
    qrect ra{}, rb{};
    if (!fieldRect(a, ra) || !fieldRect(b, rb))
        return;
    const int32_t left = std::min(ra.left, rb.left);
    ra.left = rb.left = left;
    moveField(a, ra);
    moveField(b, rb);
}

void MEDapplyEditorFonts(methodeditor& e)
{
    std::string name;
    int16_t size = 0;
    MEDreadFont(1, name, size, false);
    MEDapplyFont(&e, 1, name, size, false);
    MEDreadFont(3, name, size, false);
    MEDapplyFont(&e, MEDpCommandList, name, size, false);
    MEDreadFont(2, name, size, false);
    for (int f : {3, 9994, 9995})
        MEDapplyFont(&e, f, name, size, false);
    MEDreadFont(4, name, size, false);
    bool labelled = false;
    // MEDapplyFont stands first in the condition so that it runs for every field; with the number
    // test in front, the line text and the parameter field would miss their font.
    for (int f : {int(MEDpLineText), int(MEDpName1), int(MEDpName2), int(MEDpParameter1)})
        if (MEDapplyFont(&e, f, name, size, true) && (f == MEDpName1 || f == MEDpName2))
            labelled = true;
    // Labels depend on the text width, so they are laid out once, after all the fields above have
    // their font.
    if (labelled)
        MEDlayoutPaneFields(e);
    // name and size still hold font 4 here.
    for (int f : {9991, 9990})
        MEDapplyFont(&e, f, name, size, false);
}

// ---- the dialog

namespace {

const FLDCREATE* dialogRecord()
{
    // Built on the first call and shared by all font dialogs; being static, it outlives each of
    // them.
    static FLDCREATE record = [] {
        FLDCREATE r;
        r.kind = MEDfontDialogId;
        return r;
    }();
    return &record;
}

// The dialog does not keep its editor alive, and the pointer alone cannot tell whether it still
// exists. The serial taken in the constructor is compared before the editor is used.
methodeditor* liveEditor(const MEDfontDialog& d)
{
    return d.editor && FLDisSame(d.editor, d.editorSerial) ? d.editor : nullptr;
}

}  // namespace

MEDfontDialog::MEDfontDialog(methodeditor* e) : fldDialogWindow(dialogRecord()), editor(e)
{
    editorSerial = FLDserialOf(e);
}

void MEDfontDialog::loadFont(int n, bool defaults)
{
    // n is the table index from 0 and must be below MEDfontCount. Only the dialog's fields and
    // sample change, so the defaults loaded by the reset button are stored only by OK.
    const MEDfontKeys& k = MEDfontTable[n];
    std::string name;
    int16_t size = 0;
    MEDreadFontSetting(k.nameKey, k.sizeKey, name, size, defaults);
    setFieldText(WNDfieldByNumber(this, k.nameField), name);
    setFieldText(WNDfieldByNumber(this, k.sizeField), std::to_string(size));
    MEDapplyFont(this, k.sampleField, name, size, true);
}

void MEDfontDialog::readPair(int n, std::string& name, int16_t& size)
{
    const MEDfontKeys& k = MEDfontTable[n];
    name = fieldText(WNDfieldByNumber(this, k.nameField));
    if (name.empty())
        name = defaultName();
    const std::string sizeText = fieldText(WNDfieldByNumber(this, k.sizeField));
    int32_t value = 0;
    // At most three digits are accepted, which also keeps std::stoi from throwing. "12" gives 12;
    // an empty text, "0", "1200" or "9pt" gives the system font's size.
    if (!sizeText.empty() && sizeText.size() <= 3 && sizeText.find_first_not_of("0123456789") == std::string::npos)
        value = std::stoi(sizeText);
    size = value > 0 ? int16_t(value) : defaultSize();
}

void MEDfontDialog::fieldChanged(int field)
{
    if (field == MEDfontResetButton) {
        for (int n = 0; n < MEDfontCount; ++n)
            loadFont(n, true);
        return;
    }
    // A changed name or size shows at once in the sample of its pair; the settings stay as they
    // are.
    for (int n = 0; n < MEDfontCount; ++n) {
        const MEDfontKeys& k = MEDfontTable[n];
        if (field != k.nameField && field != k.sizeField)
            continue;
        std::string name;
        int16_t size = 0;
        readPair(n, name, size);
        MEDapplyFont(this, k.sampleField, name, size, true);
    }
}

void MEDfontDialog::ownEvent(int code)
{
    if (code == FLDevOk) {
        // All fonts are stored before the editor is updated, because MEDapplyEditorFonts reads
        // them back from the settings and not from the dialog.
        for (int n = 0; n < MEDfontCount; ++n) {
            std::string name;
            int16_t size = 0;
            readPair(n, name, size);
            MEDsaveFontSetting(MEDfontTable[n].nameKey, MEDfontTable[n].sizeKey, name, size);
        }
        CFGsave();
        // Only the editor that opened the dialog takes the fonts at once, and only if it still
        // exists.
        if (methodeditor* e = liveEditor(*this))
            MEDapplyEditorFonts(*e);
    }
    if (code == FLDevOk || code == FLDevClose || code == FLDevCancel)
        if (windowObject)
            XWNDclose(windowObject, 1, 0);
}

void MEDfontDialog::handleChildEvent(fldbasic* child, fldevent& event, qevent*& result)
{
    // The activation is answered here with a beep and does not reach the base class.
    if (event.code == FLDevWindowActivate) {
        SYSbeep();
        result = &EVTemptyEvent;
        return;
    }
    // The sample is updated first; the event then still goes on to the base class.
    if (child && (event.code == FLDevClick || event.code == FLDevForward))
        fieldChanged(child->number);
    fldDialogWindow::handleChildEvent(child, event, result);
}

MEDfontDialog* MEDopenFontDialog(methodeditor& e)
{
    auto* d = new MEDfontDialog(&e);
    xwnd* o = WNDopenDialog(d, MEDfontDialogTemplate);
    if (!o)
        return nullptr;
    o->id = MEDfontDialogId;
    // The fields are looked up by number in the open window, so they can be filled only now.
    // Filling and centring come before showing, so the dialog appears with its samples already
    // fitted.
    for (int n = 0; n < MEDfontCount; ++n)
        d->loadFont(n, false);
    WNDcenterOnWorkArea(o);
    XWNDshow(o, 1);
    XWNDbringToFront(o, 1, 0);
    return d;
}
