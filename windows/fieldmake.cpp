// Making live fields from a class format, and the layout utilities; see fieldmake.h.
#include "windows/fieldmake.h"

#include <algorithm>
#include <string>

#include "core/errors.h"
#include "calc/fieldref.h"
#include "rows/crb.h"
#include "fields/attributes.h"
#include "fields/bobj.h"
#include "fields/buttons.h"
#include "fields/entry.h"
#include "fields/masked.h"
#include "fields/multiline.h"
#include "fields/names.h"
#include "fields/picture.h"
#include "fields/tabstrip.h"
#include "fields/tree.h"
#include "platform/gdifonts.h"
#include "values/fldval.h"
#include "platform/gdiscreen.h"
#include "platform/gditext.h"
#include "windows/winst.h"
#include "windows/wrfmt.h"

namespace {

int underConstruction = 0;

struct constructionCount {
    constructionCount() { ++underConstruction; }
    ~constructionCount() { --underConstruction; }
};

// The containers above the field being made: how many fields they hold and how many are tables.
void countChain(fldbasic* container, int& fields, int& tables)
{
    fields = tables = 0;
    for (fldbasic* c = container; c; c = c->parent) {
        for (fldbasic* f = c->firstChild; f; f = f->nextSibling)
            ++fields;
        if (c->kind == FLDkindTable)
            ++tables;
        if (auto* s = dynamic_cast<fldstandin*>(c); s && s->recordKind == WRkindTable)
            ++tables;
    }
}

// The error a field of this kind cannot be made for where it stands (0: none).
int placementError(int kind, fldbasic* container)
{
    if (kind != WRkindTable && kind != WRkindSubwindow && kind != WRkindStringGrid &&
        kind != WRkindDataGrid)
        return 0;
    int fields = 0, tables = 0;
    countChain(container, fields, tables);
    if ((kind == WRkindTable || kind == WRkindSubwindow) && fields >= WRmaxChainFields)
        return WRerrTooManyFields;
    if (kind == WRkindTable && tables + 1 >= 2)
        return WRerrTableInTable;
    if ((kind == WRkindStringGrid || kind == WRkindDataGrid) && tables > 0)
        return WRerrTableInTable;
    return 0;
}

std::string errorText(int number)
{
    str255 text;
    ERRgetText(number, nullptr, text);
    return std::string(text.cstring(STRtagOs), size_t(text.length()));
}

double screenFactor(bool vertical, int32_t design)
{
    qrect screen;
    GDIgetScreenRect(0, &screen);
    int32_t extent = vertical ? screen.bottom - screen.top + 1 : screen.right - screen.left + 1;
    return design ? double(extent) / double(design) : 1.0;
}

// The common columns a field takes from its record: its own hidden and disabled settings, its
// colours (a colour of 0, or the default value, leaves the field's default) and pattern.
void applyRecord(wrfmt& format, fldbasic* f, uint32_t flags, bool design)
{
    if (flags & (1u << WRflagBitHidden)) {
        f->settingFlags |= FLDtOwnHidden;
        if (!design)
            FLDshowWindow(f, false);
    }
    if (flags & (1u << WRflagBitDisabled)) {
        f->settingFlags |= FLDtOwnDisabled;
        if (!design)
            FLDenable(f, false);
    }
    uint32_t back = uint32_t(format.fieldLong(WRfldBackColour)), fore = uint32_t(format.fieldLong(WRfldTextColour));
    int32_t pattern = format.fieldLong(WRfldPattern);
    auto given = [](uint32_t c) { return c != 0 && c != uint32_t(WRdefaultColour); };
    if (given(back) || given(fore) || (pattern > 0 && pattern <= 15))
        FLDsetColours(f, uint16_t(pattern > 0 && pattern <= 15 ? pattern : f->pattern), given(back) ? back : f->background,
                      given(fore) ? fore : f->foreground);
}

// The entry field of an entry-field record: its data name read in the window instance's context
// (so that instance variables are its own), the option words 12 and 13, the auto-tab length
// (column 30) and the password character (column 1 of the row in column 3).
constexpr int entryAutoTabColumn = 30;
constexpr int entryPasswordColumn = 3;

struct entryBit {
    int word;
    uint32_t bit;
    uint32_t option;
};
constexpr entryBit entryBits[] = {
    {WRfldFlags, 0x2000, EDoHScroll},   {WRfldFlags, 0x40, EDoUpperCase},    {WRfldFlags, 0x80, EDoAllowMinus},
    {WRfldFlags, 0x100, EDoZeroEmpty},  {WRfldFlags, 0x20, EDoMustExist},    {WRfldFlags, 0x10, EDoUnique},
    {WRfldFlags, 0x4, EDoCalculated},   {WRfldFlags2, 0x4, EDoNullAsText},   {WRfldFlags2, 0x1000000, EDoRightToLeft},
    {WRfldFlags2, 0x80000000u, EDoNoEditMenu},
};

// The masked field's mask (column 37) in its stored form: "1" and the mask's text (a number
// of the library's mask table, "0" and the number, is not looked up here).
constexpr int maskColumn = 37;
// Flag word 12: the multi-line field's scroll bars.
constexpr uint32_t verticalBarBit = 0x4000, horizontalBarBit = 0x2000;

// The context a field's data name and calculations are read in: the window instance's (so that
// instance variables are its own), else the class's.
RECREF fieldContext(wrfmt& format, fldbasic* container)
{
    fldwininst* w = WINSTof(FLDgetTopParent(container));
    wininst* instance = w ? w->windowInstance() : nullptr;
    RECREF ctx;
    if (instance)
        ctx = instance->levelContext;
    else if (format.library())
        ctx.setClass(format.library(), format.classNumber());
    return ctx;
}

// The current field's data name (column 9) read in a context; names nothing when it has none.
void readDataRef(wrfmt& format, const RECREF& ctx, FVALREF& ref)
{
    ref.reset(ctx);
    if (crb* r = format.currentFieldRecord())
        if (fldval* stored = r->getFieldVal(WRfldDataRef, false); stored && !stored->isNull())
            FVALgetFieldRef(*stored, ref, ctx);
}

flded* newEntryOfKind(int kind, wrfmt& format, FLDCREATE& record)
{
    if (kind == WRkindMultiLine) {
        uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
        if (flags & verticalBarBit)
            record.style |= FLDstyleVScroll;
        if (flags & horizontalBarBit)
            record.style |= 0x100000;
        return new fldedmulwnd(&record);
    }
    if (kind == WRkindMasked)
        return new fldedmsk(&record);
    return new flded(&record);
}

void applyMask(wrfmt& format, flded* f)
{
    auto* masked = dynamic_cast<fldedmsk*>(f);
    std::string stored = masked ? format.fieldColumnBytes(maskColumn) : std::string();
    if (stored.empty())
        return;
    str255 text;
    WRFMTdetokenizeText(format, stored, text, 16);
    std::string mask(text.cstring(STRtagOs), size_t(text.length()));
    if (mask.size() > 1 && mask[0] == '1')
        masked->setMask(mask.substr(1), true);
}

flded* makeEntry(int kind, wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    flded* f = newEntryOfKind(kind, format, record);
    RECREF ctx = fieldContext(format, container);
    f->calcContext = ctx;
    readDataRef(format, ctx, f->dataRef);
    for (const entryBit& b : entryBits)
        if (uint32_t(format.fieldLong(b.word)) & b.bit)
            f->options |= b.option;
    f->autoTab = std::max<int32_t>(0, format.fieldLong(entryAutoTabColumn));
    fldval* held = format.currentFieldRecord() ? format.currentFieldRecord()->getFieldVal(entryPasswordColumn, false)
                                               : nullptr;
    if (crb* row = held && held->type() == fftCrb ? held->getCrb(false) : nullptr) {
        str255 c;
        if (fldval* v = row->getFieldVal(1, false); v && !v->isNull()) {
            v->getChar(c);
            if (c.length() > 0)
                f->passwordChar = uint8_t(c.cstring(STRtagOs)[0]);
        }
    }
    applyMask(format, f);
    return f;
}

// Push and radio buttons: the icon (column 43) and face style (42); a push button's mode (10),
// entry flags (bits 11, 10 and 9 of word 12) and grey look (off with bit 19); a radio's variable
// (column 9), read in the window instance's context like an entry field's.
constexpr int buttonModeColumn = 10, buttonStyleColumn = 42, buttonIconColumn = 43;
constexpr uint32_t buttonNoGreyBit = 1u << 19;

fldpush* makeButton(int kind, wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    int32_t icon = format.fieldLong(buttonIconColumn), style = format.fieldLong(buttonStyleColumn);
    uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    if (kind == WRkindRadio) {
        auto* r = new fldwinradio(&record, icon, style);
        FVALREF ref;
        readDataRef(format, fieldContext(format, container), ref);
        // The radio before it is linked already: the group start follows from it.
        r->setDataRef(ref);
        if (flags & buttonNoGreyBit)
            r->pushFlags &= uint8_t(~PUSHgreyWhenDisabled);
        return r;
    }
    auto* b = new fldwinpush(&record, icon, style);
    b->entryFlags = uint8_t(((flags >> 11) & 1 ? PUSHneedsEntryFlag : 0) | ((flags >> 10) & 1 ? PUSHactiveWhenIdle : 0) |
                            ((flags >> 9) & 1 ? PUSHactiveWhenEntering : 0));
    if (flags & buttonNoGreyBit)
        b->pushFlags &= uint8_t(~PUSHgreyWhenDisabled);
    b->mode = format.fieldLong(buttonModeColumn);
    b->buttonMode = uint8_t(b->mode);
    b->buttonType = uint8_t(b->mode == PUSHmodeOk || b->mode == PUSHmodeCancel ? b->mode : 0);
    if (b->mode == PUSHmodeLinePicker)
        b->pickerValue = 1;
    if (record.design && b->mode == PUSHmodeOk)
        b->setDefaultFrame(true);
    return b;
}

// A background object of the second list, or a field object of the first (type 19), in the field
// that wraps it: the object read from its record, the field's window over the object's area.
fldbobjfield* makeBackground(wrfmt& format, FLDCREATE& record, bool fieldObject, bool design)
{
    BOBJrecord columns;
    columns.number = [&format](int column) { return format.fieldLong(column); };
    columns.bytes = [&format](int column) { return format.fieldColumnBytes(column); };
    auto* b = new fldbobjfield(&record, fieldObject);
    b->setDefaults();
    b->object.readFromRecord(columns);
    if (design)
        b->object.flags |= BOBJinDesign;
    if (b->object.isText()) {
        str255 text;
        format.getFieldText(text);
        b->object.content.assign(text.cstring(STRtagOs), size_t(text.length()));
    }
    b->objectRead = true;
    if (b->object.isLine() && !fieldObject) {
        qrect area = b->object.area();
        record.rect = area;
    }
    b->object.rect = qrect{0, 0, record.rect.right - record.rect.left, record.rect.bottom - record.rect.top};
    return b;
}

// A tab strip: its names are its text (split into tabs when its window is made); the row in
// column 3 holds the four tab colours, the baseline and second flags, the left margin, the
// overlap and the current tab.
fldtabstrip* makeTabStrip(wrfmt& format, FLDCREATE& record)
{
    auto* t = new fldtabstrip(&record);
    t->setDefaults();
    str255 names;
    format.getFieldText(names);
    FLDsetText(t, names.tag(), names.chars(), names.length(), false);
    fldval* held = format.currentFieldRecord() ? format.currentFieldRecord()->getFieldVal(3, false) : nullptr;
    if (crb* row = held && held->type() == fftCrb ? held->getCrb(false) : nullptr) {
        uint32_t* colours[] = {&t->selectedFill, &t->unselectedFill, &t->selectedText, &t->unselectedText};
        for (int c = 1; c <= 4; ++c)
            if (int32_t v = row->getLong(c))
                *colours[c - 1] = uint32_t(v);
        t->baseline = row->getLong(5) == 1;
        t->secondFlag = row->getLong(6) == 1;
        if (int32_t margin = row->getLong(7))
            t->leftMargin = int16_t(margin);
        if (int32_t overlap = row->getLong(8))
            t->overlap = int16_t(overlap);
        t->pendingTab = row->getLong(9);
    }
    return t;
}

}  // namespace

// ---- the stand-in field

fldstandin::fldstandin(const FLDCREATE* record, int kindOfRecord) : fldbasic(record), recordKind(kindOfRecord) {}

bool fldstandin::paint(os::Win win, WNDpaintStruct& ps)
{
    if (!ps.dc)
        return true;
    str255 shown;
    if (!FLDgetText(this, shown) || shown.isEmpty())
        return true;
    qrect client;
    WNDgetClientRect(win, &client);
    uint32_t fore = 0, back = 0;
    uint16_t pat = 0;
    getColours(fore, back, pat);
    ps.dc->setBkMode(os::BkTransparent);
    ps.dc->setTextColor(os::Color(GDIgetRealColor(fore)));
    qfnt font = FLDfontOf(this);
    os::Handle handle = GDIcreateFont(&font, font.style);
    os::Handle old = ps.dc->selectObject(handle);
    GDIdrawText(ps.dc, 2, 1, shown.cstring(STRtagOs), uint16_t(shown.length()), 0);
    ps.dc->selectObject(old);
    GDIdeleteObject(handle);
    return true;
}

int WRFMTfieldsUnderConstruction() { return underConstruction; }

bool WRFMTmakeField(wrfmt& format, fldbasic*& out, WRFMTbuild& build)
{
    out = nullptr;
    build.error = 0;
    int current = format.currentField();
    if (!current || !build.container)
        return false;
    if (format.getFieldContainer() != build.containerNumber)
        return false;
    int kind = format.fieldKind();
    bool secondList = false;
    if (kind >= WRkindFirstSecond && kind != WRkindSecondComponent) {
        if (!build.backgroundObjects)
            return false;
        kind = WRkindBackgroundField;
        secondList = true;
    }
    constructionCount counting;
    build.ident = format.currentFieldIdent();
    build.error = placementError(kind, build.container);

    FLDCREATE record;
    record.initFromParent(build.container, nullptr);
    record.number = build.number;
    record.insertAfter = build.container->lastChild;
    int32_t left = format.fieldLong(WRfldLeft), top = format.fieldLong(WRfldTop);
    int32_t width = std::max(format.fieldLong(WRfldWidth), 1);
    int32_t height = int16_t(format.fieldLong(WRfldHeight));
    if (height < 0) {
        // A negative height counts lines of the field's font (the field's own font comes later).
        qfnt font = FLDfontOf(nullptr);
        height = -height * GDIfontHeight(&font);
    }
    height = std::max(height, 1);
    record.rect = qrect{left, top, left + width - 1, top + height - 1};
    record.design = build.design ? 1 : 0;
    const uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    if ((flags & (1u << WRflagBitHidden)) && !build.design)
        record.style &= ~uint32_t(FLDstyleVisible);
    fldbasic* made = nullptr;
    if (!build.error && kind == WRkindPicture) {
        made = new fldpicture(&record);
    } else if (!build.error && kind == WRkindTabStrip) {
        made = makeTabStrip(format, record);
    } else if (!build.error && kind == WRkindBackgroundField) {
        made = makeBackground(format, record, !secondList, build.design);
    } else if (!build.error && (kind == WRkindPushButton || kind == WRkindRadio)) {
        made = makeButton(kind, format, record, build.container);
    } else if (!build.error && (kind == WRkindEntry || kind == WRkindMasked || kind == WRkindMultiLine)) {
        made = makeEntry(kind, format, record, build.container);
    } else {
        record.kind = FLDkindPlain;
        auto* standIn = new fldstandin(&record, build.error ? WRkindEntry : kind);
        standIn->readOnly = build.error != 0;
        made = standIn;
    }
    made->updateFlags |= FLDuClassField;
    made->classWord = uint32_t(build.classWord);
    made->ident = int16_t(build.ident);
    made->setDefaults();
    made->createWindow(record);
    applyRecord(format, made, flags, build.design);
    if (build.error) {
        std::string text = errorText(build.error);
        FLDsetText(made, STRtagOs, text.data(), int32_t(text.size()), false);
    } else {
        str255 text;
        format.getFieldText(text);
        if (!text.isEmpty())
            FLDsetText(made, text.tag(), text.chars(), text.length(), false);
    }
    str255 name;
    format.currentFieldName(name);
    FLDsetName(build.container, made, std::string(name.cstring(STRtagInternal), size_t(name.length())));
    if (auto* b = dynamic_cast<fldwinpush*>(made))
        b->updateRoles();
    if (auto* t = FLDasTabStrip(made); t && t->pendingTab >= 1 && t->pendingTab <= t->count())
        t->current = t->pendingTab;  // the stored tab, without an event
    out = made;
    return true;
}

// ---- scaling

int32_t WRFMTscaleCoordinate(int32_t value, bool vertical, int32_t designHeight, int32_t designWidth)
{
    return int32_t(double(value) * screenFactor(vertical, vertical ? designHeight : designWidth));
}

int32_t WRFMTscaleVertical(int32_t value, int32_t designHeight) { return WRFMTscaleCoordinate(value, true, designHeight, 0); }

void WRFMTscaleRect(qrect& out, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t designWidth,
                    int32_t designHeight)
{
    double h = screenFactor(false, designWidth), v = screenFactor(true, designHeight);
    out.left = int16_t(double(left) * h);
    out.right = int16_t(double(right) * h);
    out.top = int16_t(double(top) * v);
    out.bottom = int16_t(double(bottom) * v);
}

qfnt WRFMTscaleFont(const qfnt& font, int32_t designHeight)
{
    qfnt scaled = font;
    int32_t size = int32_t(double(font.size) * screenFactor(true, designHeight));
    if (size != font.size && size > 0 && size < 256)
        scaled.size = uint8_t(size);
    return scaled;
}

// ---- column 13 bit 4

void WRFMTclearColumn13Bit4(wrfmt& format) { format.setFieldFlagBit(WRfldFlags2, 4, false); }

bool WRFMTcolumn13Bit4Clear(wrfmt& format) { return !(uint32_t(format.fieldLong(WRfldFlags2)) & (1u << 4)); }

void WRFMTsetColumn13Bit4(wrfmt& format)
{
    format.setFieldFlagBit(WRfldFlags2, 4, true);
    if (format.fieldKind() != 0)
        format.setFieldFlagBit(WRfldFlags, 1, false);
    if (format.fieldKind() == WRkindTable) {
        std::string text = format.getFieldTextData();
        format.setFieldTextData(text);
    }
}

// ---- floating edges

void WRFMTfloatRect(wrfmt& format, qrect& r, int32_t dx, int32_t dy, bool keepPosition)
{
    constexpr int floatingEdges = 10;
    if ((!dx && !dy) || !format.kindHasAppearance(floatingEdges))
        return;
    int32_t bits = format.getFieldAppearance(floatingEdges);
    auto moveEdges = [&](int32_t d, int growBit, int moveBit, int32_t& low, int32_t& high) {
        if (!d)
            return;
        if (bits & (1 << growBit)) {
            if (high >= low)
                high = std::max<int32_t>(high + d, low + 1);
            else
                low = std::min<int32_t>(low + d, high - 1);
        } else if ((bits & (1 << moveBit)) && !keepPosition) {
            low += d;
            high += d;
        }
    };
    moveEdges(dx, 0, 1, r.left, r.right);
    moveEdges(dy, 2, 3, r.top, r.bottom);
}

// ---- report sections

void WRFMTnextSectionKind(wrfmt& format)
{
    constexpr int ignoredSection = 26;
    int self = format.currentField();
    if (!self || format.fieldKind() != WRkindDivider)
        return;
    int32_t top = format.fieldLong(WRfldTop);
    int n = 0;
    int32_t count = format.firstListCount();
    for (int i = 1; i <= count; ++i) {
        if (i == self)
            continue;
        format.setCurrentField(i);
        if (format.fieldLong(WRfldTop) >= top)
            break;
        if (format.fieldKind() == WRkindDivider && format.fieldLong(WRfldSection) != ignoredSection)
            n = format.fieldLong(WRfldSection);
    }
    format.setCurrentField(self);
    int next = n + 1;
    if (n == 0 || n == 2 || n == 3 || n == WRsectionPlain)
        next = 13;
    else if (n == 13)
        next = 24;
    else if (n == 24)
        next = WRsectionPlain;
    format.setFieldLong(WRfldSection, next);
}

// ---- writing a field back

int WRFMTstoreField(fldbasic* f, wrfmt& format, int32_t container)
{
    if (!FLDisField(f))
        return 0;
    auto* standIn = dynamic_cast<fldstandin*>(f);
    int kind = standIn ? standIn->recordKind : FLDkindToType(f->kind);
    if (fldbobjfield* b = FLDasBackgroundField(f))
        kind = b->kind == FLDkindFieldObject ? WRkindBackgroundField : b->object.kind;
    if (kind < 0)
        kind = WRkindEntry;
    qrect r;
    FLDgetRectInParent(f, r);
    if (format.addField(kind, true, r.top, r.left, r.bottom - r.top + 1, r.right - r.left + 1, container) != 0)
        return 0;
    int line = format.currentField();
    format.setFieldFlagBit(WRfldFlags2, WRflagBitFormatVersion, true);
    format.setFieldFlagBit(WRfldFlags, WRflagBitHidden, (f->settingFlags & FLDtOwnHidden) != 0);
    format.setFieldFlagBit(WRfldFlags, WRflagBitDisabled, (f->settingFlags & FLDtOwnDisabled) != 0);
    format.setFieldLong(WRfldBackColour, int32_t(f->background));
    format.setFieldLong(WRfldTextColour, int32_t(f->foreground));
    format.setFieldLong(WRfldPattern, f->pattern);
    std::string name = f->parent ? FLDgetName(f->parent, f) : std::string{};
    if (!name.empty())
        format.setLineText(line, str255(int(name.size()), name.data(), STRtagInternal));
    str255 text;
    if (FLDgetText(f, text) && !text.isEmpty()) {
        text.convertCharset(STRtagInternal);
        format.setFieldText(text.chars(), text.length());
    }
    f->updateFlags &= uint8_t(~FLDuChanged);
    return line;
}
