// Making live fields from a class format, and the layout utilities; see fieldmake.h.
#include "windows/fieldmake.h"

#include <algorithm>
#include <string>

#include "core/errors.h"
#include "calc/fieldref.h"
#include "calc/services.h"
#include "windows/services.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "fields/popuplist.h"
#include "fields/popupmenu.h"
#include "fields/attributes.h"
#include "fields/contextmenu.h"
#include "fields/bobj.h"
#include "fields/buttons.h"
#include "fields/checkbox.h"
#include "fields/combo.h"
#include "fields/droplist.h"
#include "fields/entry.h"
#include "fields/masked.h"
#include "fields/multiline.h"
#include "fields/smallfields.h"
#include "fields/names.h"
#include "fields/palette.h"
#include "fields/picture.h"
#include "fields/repdesignfield.h"
#include "fields/repscreenfield.h"
#include "fields/richtext.h"
#include "fields/scrollbox.h"
#include "fields/tabstrip.h"
#include "fields/tree.h"
#include "fields/styletable.h"
#include "library/libfile.h"
#include "library/qspec.h"
#include "library/systables.h"
#include "os/scrollbar.h"
#include "platform/gdifonts.h"
#include "values/fldval.h"
#include "platform/gdiscreen.h"
#include "platform/gditext.h"
#include "platform/wnd.h"
#include "platform/wndborder.h"
#include "platform/wndcomponents.h"
#include "windows/dialogfields.h"
#include "windows/winfields.h"
#include "windows/fieldsatruntime.h"
#include "windows/subwindow.h"
#include "windows/winst.h"
#include "windows/winbackground.h"
#include "windows/wrfmt.h"

namespace {

int underConstruction = 0;

struct constructionCount {
    constructionCount() { ++underConstruction; }
    ~constructionCount() { --underConstruction; }
};

// The class a field being made reads its names in when its format does not know its class: set
// for the field and the fields inside it.
struct madeFromClass {
    tqappfile* library = nullptr;
    int32_t number = 0;
};
thread_local madeFromClass madeFrom;

struct madeFromScope {
    explicit madeFromScope(const WRFMTbuild& build) : was(madeFrom)
    {
        if (build.sourceClass)
            madeFrom = madeFromClass{build.sourceLibrary, build.sourceClass};
    }
    ~madeFromScope() { madeFrom = was; }
    madeFromClass was;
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

// The text specification of a record: column 16 the font (a packed font word: the entry of the
// library's font table, the point size; a word without a size keeps the field's font); a record a
// field wrote (bit 30 of column 13) holds the rest of it too: 17 the style (255 keeps the field's),
// 18 the justification and 32 the colour (the default value keeps the field's). In other records
// only what was set (not 0) takes the place of the field kind's own.
constexpr int32_t keepStyle = 255;

bool recordFont(wrfmt& format, tqappfile* library, qfnt& out)
{
    qspec font;
    font.setPacked(QSPECfont, uint32_t(format.fieldLong(WRfldAppearance16)));
    if (font.second <= 0 || !WINSTwindowFonts(library))
        return false;
    FONTfromSpec(font, out, library, false);
    out.size = uint8_t(std::min<int32_t>(font.second, 255));
    return true;
}

void applyTextSpec(wrfmt& format, fldbasic* f)
{
    FLDtextSpec spec = f->textSpec;
    qfnt font{};
    if (recordFont(format, static_cast<tqappfile*>(f->getLibrary(format.library())), font)) {
        spec.font = font.number;
        spec.size = font.size;
    }
    // A record no field wrote (made by the class's properties) holds 0 where nothing was set.
    const bool written = uint32_t(format.fieldLong(WRfldFlags2)) & (1u << WRflagBitFormatVersion);
    if (const int32_t style = format.fieldLong(WRfldFontStyle); style != keepStyle && (written || style != 0))
        spec.style = uint8_t(style);
    if (const uint32_t justify = uint32_t(format.fieldLong(WRfldJustify)); written || justify != 0)
        spec.property = justify;
    if (const uint32_t colour = uint32_t(format.fieldLong(WRfldSpecColour));
        colour != uint32_t(WRdefaultColour) && (written || colour != 0))
        spec.colour = colour;
    FLDsetTextSpec(f, spec);
}

// A font as column 16 keeps it: the font-table entry of its name (the table's default entry when
// no entry has that name) and its size.
uint32_t fontWord(tqappfile* library, const qfnt& q)
{
    char name[256];
    const int entry = WINSTfontEntryOfName(library, std::string(name, GDIgetFontName(&q, name, sizeof name)));
    LIBfontTable* table = WINSTwindowFonts(library);
    qspec font;
    font.kind = QSPECfont;
    font.first = entry ? entry - 1 : table ? table->defaultIndex : 0;
    font.second = q.size;
    uint32_t word = 0;
    font.getPacked(QSPECfont, word);
    return word;
}

void storeTextSpec(wrfmt& format, fldbasic* f)
{
    // A field of its own font keeps it; the program's default font is kept as none.
    uint32_t word = 0;
    if (f->textSpec.font || f->textSpec.size)
        word = fontWord(static_cast<tqappfile*>(f->getLibrary(format.library())), FLDfontOf(f));
    format.setFieldLong(WRfldAppearance16, int32_t(word));
    format.setFieldLong(WRfldFontStyle, f->textSpec.style);
    format.setFieldLong(WRfldJustify, int32_t(f->textSpec.property));
    format.setFieldLong(WRfldSpecColour, int32_t(f->textSpec.colour));
}

// The border of a record a field wrote (bit 30 of column 13): column 42 its kind, with edges of 2
// and the usual colour, 19 its pen as a border number and 31 the pen's colour (the default value
// keeps the usual one). A group box keeps its own border constant in column 42 instead.
constexpr uint32_t usualBorderColour = 0x80000034;
constexpr int32_t usualBorderEdge = 2;

// The kinds whose column 42 is not a border: the look of check boxes, radios and buttons, a group
// box's own border constant; popup menus and lists keep the system popup look they are made with.
bool borderColumnIsLook(int kind)
{
    return kind == WRkindCheckBox || kind == WRkindRadio || kind == WRkindPushButton || kind == WRkindPopupMenu ||
           kind == WRkindPopupList || kind == WRkindGroupBox;
}

// A record made from the class's properties (a class written as text) holds in column 42 the
// kind's own border, or the one its properties gave: the field's window is made with it, so that
// the field lays itself out in the client area it will have.
void recordBorder(wrfmt& format, int kind, FLDCREATE& record)
{
    const int32_t border = format.fieldLong(WRfldBorderKind);
    if ((uint32_t(format.fieldLong(WRfldFlags2)) & (1u << WRflagBitFormatVersion)) || border == 0 ||
        borderColumnIsLook(kind) || kind == WRkindBackgroundField)
        return;
    record.border.kind = int16_t(border);
    record.border.outer = record.border.middle = record.border.inner = usualBorderEdge;
    record.border.pen.colour = usualBorderColour;
}

// A record a field wrote gives the field its border again; the kinds whose column 42 is their look
// keep the border they are made with (a copied button otherwise took its face style as a border).
void applyBorder(wrfmt& format, int kind, fldbasic* f)
{
    if (!f->fieldWindow || borderColumnIsLook(kind) || dynamic_cast<fldgbox*>(f) ||
        !(uint32_t(format.fieldLong(WRfldFlags2)) & (1u << WRflagBitFormatVersion)))
        return;
    WNDborderStruct border;
    WNDgetBorderSpec(f->fieldWindow, &border);
    border.kind = int16_t(format.fieldLong(WRfldBorderKind));
    border.outer = border.middle = border.inner = usualBorderEdge;
    const FLDborder pen = FLDborderFromNumber(format.fieldLong(WRfldBorderNumber));
    border.pen.width = pen.kind;
    border.pen.pattern = uint16_t(pen.lineStyle);
    const uint32_t colour = uint32_t(format.fieldLong(WRfldBorderColour));
    border.pen.colour = colour != uint32_t(WRdefaultColour) ? colour : usualBorderColour;
    WNDsetBorderSpec(f->fieldWindow, &border, 1);
}

void storeBorder(wrfmt& format, fldbasic* f)
{
    // A group box keeps its own border constant (a copy of a live box has the border it has).
    if (auto* box = dynamic_cast<fldgbox*>(f)) {
        format.setFieldLong(WRfldBorderKind, box->storedBorderKind);
        return;
    }
    if (!f->fieldWindow)
        return;
    WNDborderStruct border;
    WNDgetBorderSpec(f->fieldWindow, &border);
    format.setFieldLong(WRfldBorderKind, border.kind);
    format.setFieldLong(WRfldBorderNumber, FLDborderToNumber(FLDborder{border.pen.width, border.pen.pattern, false}));
    format.setFieldLong(WRfldBorderColour, int32_t(border.pen.colour));
}

// The field's style (column 47), a number of the class's library: the field takes the style of
// that name in the library of the window that shows it, with every attribute it sets.
void applyStyle(wrfmt& format, fldbasic* f, fldbasic* container)
{
    const int32_t number = format.fieldLong(WRfldStyleNumber);
    tqappfile* classLibrary = format.library();
    auto* shown = static_cast<tqappfile*>(container ? container->getLibrary(classLibrary) : classLibrary);
    if (!number || !shown)
        return;
    const int32_t mapped = STYLEsetSlotLibrary(f, number, shown, classLibrary);
    if (mapped && STYLEtable(*shown).assignStyle(f, mapped))
        fldstyletable::applyStyle(f, STYLEallFlags, false);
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

// The masked field's display format (column 36), its mask (column 37) and the display format's
// kind (column 38). Each format column holds a compiled text: "1" and the text itself, or "0" and
// the number of an entry of the library's tables (the display formats of the kind, or the masks).
constexpr int displayFormatColumn = 36, maskColumn = 37, formatKindColumn = 38;
// Flag word 12: the multi-line field's scroll bars.
constexpr uint32_t verticalBarBit = 0x4000, horizontalBarBit = 0x2000;
// The library's format tables by format kind (number, date, boolean, character) and the masks'.
constexpr int numberTable = 1, booleanTable = 2, textTable = 3, maskTable = 4, dateTable = 0;
constexpr int kindTables[4] = {numberTable, dateTable, booleanTable, textTable};

std::string tableEntry(tqappfile* library, int table, int n)
{
    if (!library)
        return {};
    str255 out;
    if (table == dateTable) {
        LIBgetDateFormat(*library, n, out, true);
    } else {
        if (!LIBtables(*library).formatsLoaded[table - 1])
            FMTloadFormatTable(*library, table);
        FMTgetFormat(*library, table, n, out);
    }
    out.convertCharset(STRtagOs);
    return std::string(out.cstring(STRtagOs), size_t(out.length()));
}

std::string storedFormat(wrfmt& format, int column, int table)
{
    std::string stored = format.fieldColumnBytes(column);
    if (stored.empty())
        return {};
    str255 text;
    WRFMTdetokenizeText(format, stored, text, 16);
    text.convertCharset(STRtagOs);
    std::string form(text.cstring(STRtagOs), size_t(text.length()));
    if (form.size() < 2)
        return {};
    if (form[0] == '1')
        return form.substr(1);
    if (form[0] != '0' || form.find_first_not_of("0123456789", 1) != std::string::npos || form.size() > 6)
        return {};
    return tableEntry(format.library(), table, std::stoi(form.substr(1)));
}

// A format written back in the stored form: by its number when the library's table holds it.
void storeFormat(wrfmt& format, int column, int table, const std::string& text)
{
    str255 form(int(text.size()), text.data(), STRtagOs);
    if (text.empty()) {
        format.setFieldColumnBytes(column, std::string());
        return;
    }
    tqappfile* library = format.library();
    if (library && table != dateTable && !LIBtables(*library).formatsLoaded[table - 1])
        FMTloadFormatTable(*library, table);
    if (!library || !FMTencodeFormatRef(*library, table == dateTable ? 0 : table, form, table == dateTable)) {
        form.set("1", STRtagOs);
        form.concat(str255(int(text.size()), text.data(), STRtagOs));
    }
    form.convertCharset(STRtagInternal);
    std::string tokens;
    if (WRFMTtokenizeText(format, form.chars(), form.length(), tokens, 16))
        format.setFieldColumnBytes(column, tokens);
}

// The context a field's data name and calculations are read in: the window instance's level of
// the field's class (so that instance variables are that level's own: a superclass's field shows
// the superclass's variables), else the class's.
RECREF fieldContext(wrfmt& format, fldbasic* container)
{
    // The nearest window-level field's instance: a subwindow's fields are its class's.
    subwin* w = SUBWINwindowLevelOf(container);
    appinst* instance = w ? w->liveInstance() : nullptr;
    tqappfile* library = format.library();
    int32_t number = format.classNumber();
    if (!number && madeFrom.number)
        library = madeFrom.library, number = madeFrom.number;
    instlevel* level = instance;
    while (level && !(level->cls.library == library && level->cls.number == number))
        level = level->next.get();
    // A class outside the chain: the level the instance runs that class's fields on.
    if (!level && instance && number)
        level = SUBWINfindForeignLevel(*instance, CLASSREF{library, number});
    RECREF ctx;
    if (level)
        ctx = level->levelContext;
    else if (instance)
        ctx = instance->levelContext;
    else
        ctx = WRFMTcontextRecord(format);
    return ctx;
}

// The current field's data name (column 9) read in a context; names nothing when it has none.
void readDataRef(wrfmt& format, const RECREF& ctx, FVALREF& ref)
{
    ref.reset(ctx);
    if (crb* r = WRFMTcurrentFieldRecord(format))
        if (fldval* stored = r->getFieldVal(WRfldDataRef, false); stored && !stored->isNull())
            FVALgetFieldRef(*stored, ref, ctx);
}

flded* newEntryOfKind(int kind, wrfmt& format, FLDCREATE& record)
{
    if (kind == WRkindMultiLine || kind == WRkindRichText) {
        uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
        if (flags & verticalBarBit)
            record.style |= FLDstyleVScroll;
        if (kind == WRkindRichText)
            return new fldedrch(&record);  // it always wraps: no horizontal bar
        if (flags & horizontalBarBit)
            record.style |= 0x100000;
        return new fldedmulwnd(&record);
    }
    if (kind == WRkindMasked)
        return new fldedmsk(&record);
    return new flded(&record);
}

// The masked field's formats, and its blank-when-empty flag (bit 0 of column 2 of the row in
// column 3).
void applyMask(wrfmt& format, flded* f, crb* entryRow)
{
    auto* masked = dynamic_cast<fldedmsk*>(f);
    if (!masked)
        return;
    if (entryRow)
        if (fldval* v = entryRow->getFieldVal(2, false); v && !v->isNull())
            masked->blankWhenEmpty = v->getLong() & 1;
    int kind = std::clamp<int32_t>(format.fieldLong(formatKindColumn), 0, 3);
    masked->setDisplayFormat(kind, storedFormat(format, displayFormatColumn, kindTables[kind]));
    std::string mask = storedFormat(format, maskColumn, maskTable);
    if (!mask.empty())
        masked->setMask(mask, true);
}

fldval* kindRowColumn(wrfmt& format, int column);

// The row in column 3 as the entry read it: the password character (column 1) and a masked
// field's blank-when-empty flag (bit 0 of column 2; the other bits kept).
void storeEntryRow(wrfmt& format, flded& e)
{
    auto* masked = dynamic_cast<fldedmsk*>(&e);
    const bool blank = masked && masked->blankWhenEmpty;
    if (fldval* password = kindRowColumn(format, 1)) {
        const char c = char(e.passwordChar);
        str255 text(e.passwordChar ? 1 : 0, &c, STRtagOs);
        password->setChar(text, 0);
    }
    if (fldval* flags = kindRowColumn(format, 2)) {
        const int32_t kept = flags->isNull() ? 0 : flags->getLong();
        flags->setLong(masked ? (kept & ~1) | (blank ? 1 : 0) : kept);
    }
}

// A button area of a window class: its command (column 10) and the option bits of flag word 12.
constexpr int areaCommandColumn = 10;
fldbareacls* makeButtonArea(wrfmt& format, FLDCREATE& record)
{
    auto* a = new fldbareacls(&record);
    uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    a->command = format.fieldLong(areaCommandColumn);
    a->gated = flags & 0x800;
    a->activeNotEntering = flags & 0x400;
    a->activeEntering = flags & 0x200;
    if (flags & 0x20000)
        a->areaFlags |= BAREAnoFeedback;
    return a;
}

// The fields of the class whose container is the field at line self, built inside it, their places
// counted from its client area.
void buildChildFields(wrfmt& format, fldbasic& container, const WRFMTbuild& build, int self)
{
    int32_t count = format.firstListCount();
    int32_t place = 0;
    for (int i = 1; i <= count; ++i) {
        WRFMTsetCurrentField(format, i);
        if (i == self || WRFMTgetFieldContainer(format) != self)
            continue;
        WRFMTbuild inner;
        inner.container = &container;
        inner.containerNumber = self;
        inner.classWord = (build.classWord & int32_t(0xFFFF0000)) | i;
        inner.number = ++place;
        inner.design = build.design;
        inner.backgroundObjects = build.backgroundObjects;
        fldbasic* child = nullptr;
        WRFMTmakeField(format, child, inner);
    }
    WRFMTsetCurrentField(format, self);
}

// A group box's border kind (column 42, 0 to 19: a class's box without one holds the ring, 6) and
// caption calculation (its text); the fields
// of the class whose container is the box are built inside it, their places counted from its
// client area.
constexpr int boxBorderColumn = WRfldBorderKind;

void finishGroupBox(wrfmt& format, fldgbox& box, const WRFMTbuild& build, int self)
{
    int32_t border = format.fieldLong(boxBorderColumn);
    if (border >= 0 && border <= GBOXlastBorder - GBOXfirstBorder)
        box.setBorderConstant(GBOXfirstBorder + border);
    box.caption.context = fieldContext(format, build.container);
    str255 text;
    format.getFieldText(text);
    text.convertCharset(STRtagOs);
    std::string caption(text.cstring(STRtagOs), size_t(text.length()));
    if (!box.setCaptionCalc(caption))
        box.caption.source = caption;  // shown as it stands
    box.refreshData(false);
    buildChildFields(format, box, build, self);
    if (!build.design)
        SUBWINbuildContainerBackground(box, format, self);
}

// A scroll box's scroll bars (bits 14 and 13 of its flag word); the fields whose container it is
// are built inside it, and its ranges then cover them.
fldsbox* makeScrollBox(wrfmt& format, FLDCREATE& record)
{
    uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    if (flags & verticalBarBit)
        record.style |= FLDstyleVScroll;
    if (flags & horizontalBarBit)
        record.style |= 0x100000;
    return new fldsbox(&record);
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
    fldval* held = WRFMTcurrentFieldRecord(format) ? WRFMTcurrentFieldRecord(format)->getFieldVal(entryPasswordColumn, false)
                                               : nullptr;
    crb* row = held && held->type() == fftCrb ? held->getCrb(false) : nullptr;
    if (row) {
        str255 c;
        if (fldval* v = row->getFieldVal(1, false); v && !v->isNull()) {
            v->getChar(c);
            if (c.length() > 0)
                f->passwordChar = uint8_t(c.cstring(STRtagOs)[0]);
        }
    }
    f->passwordChanged();
    applyMask(format, f, row);
    // A calculated field's text is its calculation (stored as one): the field shows its value, or
    // checks what is typed against it.
    if (f->has(EDoCalculated))
        f->calculation = WRFMTgetFieldTextData(format);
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
        r->context = fieldContext(format, container);
        readDataRef(format, r->context, ref);
        // The radio before it is linked already: the group start follows from it.
        r->setDataRef(ref);
        if (flags & buttonNoGreyBit)
            r->pushFlags &= uint8_t(~fldpush::greyWhenDisabled);
        return r;
    }
    auto* b = new fldwinpush(&record, icon, style);
    b->entryFlags = uint8_t(((flags >> 11) & 1 ? fldwinpush::needsEntryFlag : 0) |
                            ((flags >> 10) & 1 ? fldwinpush::activeWhenIdle : 0) |
                            ((flags >> 9) & 1 ? fldwinpush::activeWhenEntering : 0));
    if (flags & buttonNoGreyBit)
        b->pushFlags &= uint8_t(~fldpush::greyWhenDisabled);
    b->mode = format.fieldLong(buttonModeColumn);
    b->buttonMode = uint8_t(b->mode);
    b->buttonType = uint8_t(b->mode == PUSHmodeOk || b->mode == PUSHmodeCancel ? b->mode : 0);
    if (b->mode == PUSHmodeLinePicker)
        b->pickerValue = 1;
    if (record.design && b->mode == PUSHmodeOk)
        b->setDefaultFrame(true);
    return b;
}

// A check box: its picture (column 43), button mode (42), grey look (off with bit 19) and the
// variable or column it shows (9).
fldcheckbound* makeCheckBox(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    auto* c = new fldcheckbound(&record, format.fieldLong(buttonIconColumn), format.fieldLong(buttonStyleColumn));
    if (uint32_t(format.fieldLong(WRfldFlags)) & buttonNoGreyBit)
        c->pushFlags &= uint8_t(~fldpush::greyWhenDisabled);
    c->context = fieldContext(format, container);
    readDataRef(format, c->context, c->dataRef);
    return c;
}

void storeDataName(wrfmt& format, const FVALREF& ref);

// A drop list: the list variable it shows (column 9), its lines' calculation (its text), styled
// lines (bit 13 of column 13), the lines shown (35, 0 for 5) and, without a list, the fixed
// contents in column 1 of the row in column 3.
constexpr int dropListStyledBit = 13, dropListRowColumn = 3;

// The current field's text (a list field's line calculation) in OS characters, and written back
// (a text that does not read is stored empty).
std::string fieldTextOf(wrfmt& format)
{
    str255 text;
    format.getFieldText(text);
    text.convertCharset(STRtagOs);
    return std::string(text.cstring(STRtagOs), size_t(text.length()));
}

void storeFieldText(wrfmt& format, const std::string& source)
{
    str255 text(int(source.size()), source.data(), STRtagOs);
    text.convertCharset(STRtagInternal);
    if (!WRFMTsetFieldText(format, text.chars(), text.length()))
        WRFMTsetFieldTextData(format, {});
}

// A column of the row in column 3 of the current field record, the row made when missing.
fldval* kindRowColumn(wrfmt& format, int column)
{
    crb* record = WRFMTfieldRecordAt(format, true);
    fldval* held = record ? record->getFieldVal(dropListRowColumn, true) : nullptr;
    if (!held)
        return nullptr;
    if (held->type() != fftCrb) {
        int error = 0;
        held->setCrb(new crb(error), true);
    }
    return held->getCrb(false) ? held->getCrb(false)->getFieldVal(column, true) : nullptr;
}

flddlistbound* makeDropList(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    auto* d = new flddlistbound(&record);
    d->context = fieldContext(format, container);
    d->styled = (uint32_t(format.fieldLong(WRfldFlags2)) >> dropListStyledBit) & 1;
    d->linesShown = DLISTlinesShown(format.fieldLong(WRfldLines));
    FVALREF ref;
    readDataRef(format, d->context, ref);
    d->setDataRef(ref);
    d->setCalculation(fieldTextOf(format));
    fldval* held = WRFMTcurrentFieldRecord(format) ? WRFMTcurrentFieldRecord(format)->getFieldVal(dropListRowColumn, false) : nullptr;
    crb* row = held && held->type() == fftCrb ? held->getCrb(false) : nullptr;
    fldval* fixed = row ? row->getFieldVal(1, false) : nullptr;
    if (fixed && !fixed->isNull()) {
        str255 contents;
        fixed->getChar(contents);
        contents.convertCharset(STRtagOs);
        d->fixedContents = std::string(contents.cstring(STRtagOs), size_t(contents.length()));
        if (!record.design)
            d->setFixedContents(d->fixedContents);
    }
    return d;
}

void storeDropList(wrfmt& format, flddlistbound& d)
{
    format.setFieldLong(WRfldLines, d.linesShown);
    WRFMTsetFieldFlagBit(format, WRfldFlags2, dropListStyledBit, d.styled);
    storeDataName(format, d.dataRef);
    storeFieldText(format, d.calc.source);
    if (fldval* fixed = kindRowColumn(format, 1)) {
        str255 contents(int(d.fixedContents.size()), d.fixedContents.data(), STRtagOs);
        fixed->setChar(contents, 0);
    }
}

// A combo box: the list variable it offers (column 1 of the row in column 3) or, naming none, its
// fixed contents (column 2 there); the variable its entry shows (9), its lines' calculation (its
// text), the lines shown (35, 0 for 5) and its entry's flags (12, bit 31 of 13) and auto-tab (30).
constexpr uint32_t comboEntryBits = 0x21F0, comboNoEditMenuBit = 31;

fldcombobound* makeCombo(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    auto* c = new fldcombobound(&record);
    c->context = fieldContext(format, container);
    c->linesShown = COMBOlinesShown(format.fieldLong(WRfldLines));
    for (const entryBit& b : entryBits)
        if (b.word == WRfldFlags && (b.bit & comboEntryBits) && (uint32_t(format.fieldLong(b.word)) & b.bit))
            c->entry->options |= b.option;
    if ((uint32_t(format.fieldLong(WRfldFlags2)) >> comboNoEditMenuBit) & 1)
        c->entry->options |= EDoNoEditMenu;
    c->entry->autoTab = std::max<int32_t>(0, format.fieldLong(entryAutoTabColumn));
    readDataRef(format, c->context, c->entry->dataRef);
    c->setCalculation(fieldTextOf(format));
    fldval* held = WRFMTcurrentFieldRecord(format) ? WRFMTcurrentFieldRecord(format)->getFieldVal(dropListRowColumn, false) : nullptr;
    crb* row = held && held->type() == fftCrb ? held->getCrb(false) : nullptr;
    FVALREF listRef;
    listRef.reset(c->context);
    if (fldval* name = row ? row->getFieldVal(1, false) : nullptr; name && !name->isNull())
        FVALgetFieldRef(*name, listRef, c->context);
    if (fldval* fixed = row ? row->getFieldVal(2, false) : nullptr; fixed && !fixed->isNull()) {
        str255 contents;
        fixed->getChar(contents);
        contents.convertCharset(STRtagOs);
        c->fixedContents = std::string(contents.cstring(STRtagOs), size_t(contents.length()));
    }
    if (!listRef.isNull() || !record.design)
        c->setListRef(listRef);
    return c;
}

void storeCombo(wrfmt& format, fldcombobound& c)
{
    format.setFieldLong(WRfldLines, c.linesShown);
    storeDataName(format, c.entry->dataRef);
    storeFieldText(format, c.calc.source);
    format.setFieldLong(entryAutoTabColumn, c.entry->autoTab);
    for (const entryBit& b : entryBits)
        if (b.word == WRfldFlags && (b.bit & comboEntryBits))
            format.setFieldLong(WRfldFlags, int32_t((uint32_t(format.fieldLong(WRfldFlags)) & ~b.bit) |
                                                    (c.entry->has(b.option) ? b.bit : 0u)));
    WRFMTsetFieldFlagBit(format, WRfldFlags2, comboNoEditMenuBit, c.entry->has(EDoNoEditMenu));
    if (fldval* name = kindRowColumn(format, 1); name && (c.listRef.isNull() || !FVALsetFieldRef(*name, c.listRef)))
        name->setEmptyChar(0);
    if (fldval* fixed = kindRowColumn(format, 2)) {
        str255 contents(int(c.fixedContents.size()), c.fixedContents.data(), STRtagOs);
        fixed->setChar(contents, 0);
    }
}

// A background object of the second list, or a field object of the first (type 19), in the field
// that wraps it: the object read from its record, the field's window over the object's area.
fldbobjfield* makeBackground(wrfmt& format, FLDCREATE& record, bool fieldObject, const WRFMTbuild& build)
{
    BOBJrecord columns;
    columns.number = [&format](int column) { return format.fieldLong(column); };
    columns.bytes = [&format](int column) { return format.fieldColumnBytes(column); };
    auto* b = new fldbobjfield(&record, fieldObject);
    b->setDefaults();
    b->object.readFromRecord(columns);
    WRFMTreadObjectFont(format, static_cast<tqappfile*>(build.container->getLibrary(format.library())), b->object);
    if (build.design)
        b->object.flags |= BOBJinDesign;
    if (b->object.isText()) {
        str255 text;
        format.getFieldText(text);
        b->object.content.assign(text.cstring(STRtagOs), size_t(text.length()));
        // Its calculations in square brackets are read in the window's context.
        b->object.textCalc.set(fieldContext(format, build.container), b->object.content);
    }
    b->objectRead = true;
    if (b->object.isLine() && !fieldObject) {
        qrect area = b->object.area();
        record.rect = area;
    }
    b->object.rect = qrect{0, 0, record.rect.right - record.rect.left, record.rect.bottom - record.rect.top};
    // Its floating edges (1 left, 2 right, 4 top, 8 bottom) are its window's: it follows the
    // window's size as the object would.
    record.componentKind |= uint32_t(b->object.floating) & WNDflagFloatBits;
    return b;
}

// Column 21: a value above the low four bits makes the field's window that component of its
// parent; otherwise it is the code of the edges that follow the container's size.
void floatFromRecord(wrfmt& format, FLDCREATE& record)
{
    const uint32_t stored = uint32_t(format.fieldLong(WRfldFloating));
    if (stored & ~15u)
        record.componentKind = stored;
    else
        record.componentKind |= uint32_t(FLDcodeToFloat(int(stored))) & WNDflagFloatBits;
}

// A popup list: bound to the list of its data name (column 9), its text the calculation of its
// lines' texts; bit 18 of the flags asks for multiple selection.
constexpr uint32_t multipleSelectionBit = 0x40000;
constexpr int multipleSelectionBit18 = 18;

// Popup menus and popup lists start in the system popup button look, with a plain one-pixel pen
// and edges of 2; the field's own properties come after.
void systemPopupLook(FLDCREATE& record)
{
    record.border = WNDborderStruct{};
    record.border.kind = FLDsystemBorderKind;
    record.border.outer = record.border.middle = 2;
}

fldplist* makePopupList(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    systemPopupLook(record);
    auto* p = new fldplist(&record);
    p->context = fieldContext(format, container);
    FVALREF ref;
    readDataRef(format, p->context, ref);
    p->setDataRef(ref);
    p->multiple = (uint32_t(format.fieldLong(WRfldFlags)) & multipleSelectionBit) != 0;
    str255 text;
    format.getFieldText(text);
    text.convertCharset(STRtagOs);
    p->setCalculation(std::string(text.cstring(STRtagOs), size_t(text.length())));
    return p;
}

// The data name of a field written back: the reference it is bound to, as it stands (read again
// by name it would need the class's variables, which a window copied into another class lacks).
void storeDataName(wrfmt& format, const FVALREF& ref)
{
    crb* record = WRFMTfieldRecordAt(format, true);
    fldval* stored = record ? record->getFieldVal(WRfldDataRef, true) : nullptr;
    if (!stored)
        return;
    if (ref.isNull() || !FVALsetFieldRef(*stored, ref))
        stored->setEmptyChar(0);
}

// A popup list written back: its selection mode, its data name and its lines' calculation (which
// replaces the text the field was made with, as the calculation may have been set since).
void storePopupList(wrfmt& format, fldplist& p)
{
    WRFMTsetFieldFlagBit(format, WRfldFlags, multipleSelectionBit18, p.multiple);
    storeDataName(format, p.dataRef);
    str255 source(int(p.calc.source.size()), p.calc.source.data(), STRtagOs);
    source.convertCharset(STRtagInternal);
    if (!WRFMTsetFieldText(format, source.chars(), source.length()))
        WRFMTsetFieldTextData(format, {});
}

// A row of integer columns made the value of a column of the current field's record; null when
// it cannot be made.
crb* newIntegerRow(wrfmt& format, int column, int columns)
{
    int error = 0;
    crb* holder = WRFMTfieldRecordAt(format, true);
    fldval* held = holder ? holder->getFieldVal(column, true) : nullptr;
    recdef* d = held ? RECDEFinit(error) : nullptr;
    if (!d)
        return nullptr;
    for (int c = 1; c <= columns; ++c)
        RECDEFsetColumnType(*d, c, fftdesc{fftInteger, 0, 0});
    auto* row = new crb(d, true, false, error);
    held->setCrb(row, true);
    return row;
}

// A picture field: its scroll bars, no-scaling and calculated bits (12: 14, 13, 12, 2), the kept
// pixmap and aspect (13: 20 set without a kept pixmap, 21), its data name (9), its calculation (11)
// and its alignment (column 1 of the row in column 3).
constexpr uint32_t pictureNoScaling = 0x1000, pictureCalculated = 0x4, pictureNoPixmap = 0x100000,
                   pictureAspect = 0x200000;

fldpicture* makePicture(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    const uint32_t flags = uint32_t(format.fieldLong(WRfldFlags)), flags2 = uint32_t(format.fieldLong(WRfldFlags2));
    if (flags & verticalBarBit)
        record.style |= FLDstyleVScroll;
    if (flags & horizontalBarBit)
        record.style |= 0x100000;
    auto* p = new fldpicture(&record);
    p->context = fieldContext(format, container);
    readDataRef(format, p->context, p->dataRef);
    p->noScaling = (flags & pictureNoScaling) != 0;
    p->painter.cache = !(flags2 & pictureNoPixmap);
    p->keepAspect = (flags2 & pictureAspect) != 0;
    p->calc.context = p->context;
    if (flags & pictureCalculated) {
        p->calculated = true;
        str255 text;
        format.getFieldText(text);
        text.convertCharset(STRtagOs);
        p->calc.set(p->context, std::string(text.cstring(STRtagOs), size_t(text.length())));
    }
    fldval* held = WRFMTcurrentFieldRecord(format) ? WRFMTcurrentFieldRecord(format)->getFieldVal(3, false) : nullptr;
    if (crb* row = held && held->type() == fftCrb ? held->getCrb(false) : nullptr)
        p->alignment = int16_t(row->getLong(1));
    return p;
}

void storePicture(wrfmt& format, fldpicture& p)
{
    const uint32_t style = FLDgetHwnd(&p) ? WNDgetWindowLong(FLDgetHwnd(&p), -16) : 0;
    uint32_t flags = uint32_t(format.fieldLong(WRfldFlags)) &
                     ~(verticalBarBit | horizontalBarBit | pictureNoScaling | pictureCalculated);
    flags |= (style & FLDstyleVScroll ? verticalBarBit : 0) | (style & 0x100000 ? horizontalBarBit : 0) |
             (p.noScaling ? pictureNoScaling : 0) | (p.calculated ? pictureCalculated : 0);
    format.setFieldLong(WRfldFlags, int32_t(flags));
    uint32_t flags2 = uint32_t(format.fieldLong(WRfldFlags2)) & ~(pictureNoPixmap | pictureAspect);
    flags2 |= (p.painter.cache ? 0 : pictureNoPixmap) | (p.keepAspect ? pictureAspect : 0);
    format.setFieldLong(WRfldFlags2, int32_t(flags2));
    storeDataName(format, p.dataRef);
    str255 source(int(p.calc.source.size()), p.calc.source.data(), STRtagOs);
    source.convertCharset(STRtagInternal);
    if (!p.calculated || !WRFMTsetFieldText(format, source.chars(), source.length()))
        WRFMTsetFieldTextData(format, {});
    if (crb* row = newIntegerRow(format, 3, 1))
        row->setLong(1, p.alignment);
}

// A push or radio button written back: icon, face style and grey look; a push button's mode and
// entry flags, a radio's variable; a text calculation replaces the text it shows.
// A subwindow field: the class it shows (its calculation, a class name given as text made one),
// its parameters, the data it shows and its keep, blend, size and scroll bar settings, so that a
// copy of a live subwindow shows the same class.
void storeSubwindow(wrfmt& format, const subwinfield& s)
{
    std::string tokens = s.classCalc;
    if (s.classKind == SUBWINclassText &&
        !WRFMTtokenizeText(format, reinterpret_cast<const unsigned char*>(s.classCalc.data()),
                           int32_t(s.classCalc.size()), tokens, 0))
        tokens.clear();
    format.setFieldColumnBytes(WRfldClassName, tokens);
    WRFMTsetFieldTextData(format, s.parameterCalc);
    storeDataName(format, s.dataValue);
    WRFMTsetFieldFlagBit(format, WRfldFlags2, SUBWINbitKeep, s.keep);
    WRFMTsetFieldFlagBit(format, WRfldFlags2, SUBWINbitBlend, s.blend);
    WRFMTsetFieldFlagBit(format, WRfldFlags2, SUBWINbitKeepSize, s.keepSize);
    WRFMTsetFieldFlagBit(format, WRfldFlags, SUBWINbitHorzBar, (s.ownScrollBars & uint32_t(os::ws::hScroll)) != 0);
    WRFMTsetFieldFlagBit(format, WRfldFlags, SUBWINbitVertBar, (s.ownScrollBars & uint32_t(os::ws::vScroll)) != 0);
}

void storeButton(wrfmt& format, fldpush& b)
{
    format.setFieldLong(buttonIconColumn, b.iconId);
    format.setFieldLong(buttonStyleColumn, b.colourFlag ? 2 : b.style);
    constexpr int noGreyBit = 19, needsEntryBit = 11, idleBit = 10, enteringBit = 9;
    WRFMTsetFieldFlagBit(format, WRfldFlags, noGreyBit, !(b.pushFlags & fldpush::greyWhenDisabled));
    if (auto* w = dynamic_cast<fldwinpush*>(&b)) {
        format.setFieldLong(buttonModeColumn, w->mode);
        WRFMTsetFieldFlagBit(format, WRfldFlags, needsEntryBit, (w->entryFlags & fldwinpush::needsEntryFlag) != 0);
        WRFMTsetFieldFlagBit(format, WRfldFlags, idleBit, (w->entryFlags & fldwinpush::activeWhenIdle) != 0);
        WRFMTsetFieldFlagBit(format, WRfldFlags, enteringBit, (w->entryFlags & fldwinpush::activeWhenEntering) != 0);
    }
    if (auto* r = dynamic_cast<fldwinradio*>(&b)) {
        storeDataName(format, r->dataRef);
    }
    if (FLDtextCalc* calc = PUSHtextCalcOf(&b); calc && !calc->empty()) {
        str255 source(int(calc->source.size()), calc->source.data(), STRtagOs);
        source.convertCharset(STRtagInternal);
        WRFMTsetFieldText(format, source.chars(), source.length());
    }
}

// A field object written back: its object's columns (its place is the field's), then the field
// object's type and the object's kind; its hidden flag is the field's own.
void storeBackground(wrfmt& format, fldbobjfield& b)
{
    BOBJwriter columns;
    columns.number = [&format](int column) { return format.fieldLong(column); };
    columns.setNumber = [&format](int column, int32_t value) { format.setFieldLong(column, value); };
    columns.setBytes = [&format, &b](int column, const std::string& bytes) {
        if (column == BOBJcolContent && b.object.isText()) {
            str255 text(int(bytes.size()), bytes.data(), STRtagOs);  // shown text, as makeBackground read it
            text.convertCharset(STRtagInternal);
            if (!WRFMTsetFieldText(format, text.chars(), text.length()))
                WRFMTsetFieldTextData(format, {});
        } else {
            format.setFieldColumnBytes(column, bytes);
        }
    };
    b.object.writeToRecord(columns, true);
    WRFMTstoreObjectFont(format, static_cast<tqappfile*>(b.getLibrary(format.library())), b.object);
    if (b.kind == FLDkindFieldObject) {
        format.setFieldLong(BOBJcolKind, BOBJfieldObjectType);
        format.setFieldLong(BOBJcolObjectKind, b.object.kind);
        WRFMTsetFieldFlagBit(format, WRfldFlags, WRflagBitHidden, (b.settingFlags & FLDtOwnHidden) != 0);
    }
}

int storeObject(fldbobj& o, wrfmt& format, int32_t container)
{
    // The record holds the object's own values; its style is named beside them.
    const bool styled = fldstyletable::restoreOriginals(o, false);
    const qrect r = o.rect;
    if (WRFMTaddField(format, o.kind, true, r.top, r.left, r.bottom - r.top + 1, r.right - r.left + 1, container) != 0) {
        if (styled)
            fldstyletable::applyStyle(o, false);
        return 0;
    }
    const int line = format.currentField();
    BOBJwriter columns;
    columns.number = [&format](int column) { return format.fieldLong(column); };
    columns.setNumber = [&format](int column, int32_t value) { format.setFieldLong(column, value); };
    columns.setBytes = [&format, &o](int column, const std::string& bytes) {
        if (column == BOBJcolContent && o.isText()) {
            str255 text(int(bytes.size()), bytes.data(), STRtagOs);  // shown text, as readObject read it
            text.convertCharset(STRtagInternal);
            if (!WRFMTsetFieldText(format, text.chars(), text.length()))
                WRFMTsetFieldTextData(format, {});
        } else {
            format.setFieldColumnBytes(column, bytes);
        }
    };
    o.writeToRecord(columns, false);
    auto* library = FLDisSame(o.owner, o.ownerSerial) ? static_cast<tqappfile*>(o.owner->getLibrary(format.library()))
                                                      : format.library();
    WRFMTstoreObjectFont(format, library, o);
    format.setFieldLong(WRfldStyleNumber, o.styleSlot.number);
    if (!o.name.empty())
        format.setLineText(line, str255(int(o.name.size()), o.name.data(), STRtagInternal));
    if (styled)
        fldstyletable::applyStyle(o, false);
    return line;
}

// A scroll box's (or a group box's) contents written after it, in it: its objects (they hold their
// place on the surface already), then its fields, each where it stands on the surface (its place
// in the box plus the scroll offset).
void storeChildFields(fldbasic& box, BOBJarray* objects, wrfmt& format, int line)
{
    os::Win w = FLDgetHwnd(&box);
    const qpoint offset{w ? os::scrollGetPos(w, os::bar::horz) * box.hUnit : 0,
                        w ? os::scrollGetPos(w, os::bar::vert) * box.vUnit : 0};
    for (size_t i = 0; objects && i < objects->size(); ++i)
        if (fldbobj* o = (*objects)[i].get(); o && !o->inheritedFrom)
            storeObject(*o, format, line);
    for (fldbasic* c = box.firstChild; c; c = c->nextSibling) {
        if (!c->isClassField())
            continue;
        const int child = FLDstoreField(c, format, line);
        if (child && (offset.x || offset.y)) {
            WRFMTsetCurrentField(format, child);
            format.setFieldLong(WRfldLeft, format.fieldLong(WRfldLeft) + offset.x);
            format.setFieldLong(WRfldTop, format.fieldLong(WRfldTop) + offset.y);
        }
    }
    WRFMTsetCurrentField(format, line);
}

// A tab strip written back: the row of column 3 (colours, flags, margin, overlap, current tab);
// its names are its text.
void storeTabStrip(wrfmt& format, fldtabstrip& t)
{
    crb* row = newIntegerRow(format, 3, 9);
    if (!row)
        return;
    const uint32_t colours[] = {t.selectedFill, t.unselectedFill, t.selectedText, t.unselectedText};
    for (int c = 1; c <= 4; ++c)
        row->setLong(c, int32_t(colours[c - 1]));
    row->setLong(5, t.baseline ? 1 : 0);
    row->setLong(6, t.secondFlag ? 1 : 0);
    row->setLong(7, t.leftMargin);
    row->setLong(8, t.overlap);
    row->setLong(9, t.current);
    if (!t.tips.empty()) {
        str255 tips(int(t.tips.source.size()), t.tips.source.data(), STRtagOs);
        tips.convertCharset(STRtagInternal);
        format.setFieldDataName(tips.chars(), tips.length());
    }
    const std::string names = t.tabsText();
    str255 text(int(names.size()), names.data(), STRtagOs);
    text.convertCharset(STRtagInternal);
    if (!WRFMTsetFieldText(format, text.chars(), text.length()))
        WRFMTsetFieldTextData(format, {});
}

// A tab strip: its names are its text (split into tabs when its window is made).
fldtabstrip* makeTabStrip(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    auto* t = new fldtabstrip(&record);
    t->setDefaults();
    // The data name gives the tabs' tips: a text with calculations, read in the window's context.
    str255 tips;
    format.getFieldDataName(tips);
    tips.convertCharset(STRtagOs);
    t->tips.context = fieldContext(format, container);
    t->tips.set(t->tips.context, std::string(tips.cstring(STRtagOs), size_t(tips.length())));
    str255 names;
    format.getFieldText(names);
    FLDsetText(t, names.tag(), names.chars(), names.length(), false);
    return t;
}

// The row in a tab strip's column 3: the four tab colours, the baseline and second flags, the left
// margin, the overlap and the current tab. Read once the field's defaults are set, which it overrides.
void readTabStripRow(wrfmt& format, fldtabstrip& t)
{
    fldval* held = WRFMTcurrentFieldRecord(format) ? WRFMTcurrentFieldRecord(format)->getFieldVal(3, false) : nullptr;
    crb* row = held && held->type() == fftCrb ? held->getCrb(false) : nullptr;
    if (!row)
        return;
    uint32_t* colours[] = {&t.selectedFill, &t.unselectedFill, &t.selectedText, &t.unselectedText};
    for (int c = 1; c <= 4; ++c)
        if (int32_t v = row->getLong(c))
            *colours[c - 1] = uint32_t(v);
    t.baseline = row->getLong(5) == 1;
    t.secondFlag = row->getLong(6) == 1;
    if (int32_t margin = row->getLong(7))
        t.leftMargin = int16_t(margin);
    if (int32_t overlap = row->getLong(8))
        t.overlap = int16_t(overlap);
    t.pendingTab = row->getLong(9);
}

}  // namespace

void WRFMTreadObjectFont(wrfmt& format, tqappfile* library, fldbobj& object)
{
    qfnt font{};
    if (object.isText() && recordFont(format, library, font)) {
        object.font.number = font.number;
        object.font.size = font.size;
    }
}

void WRFMTstoreObjectFont(wrfmt& format, tqappfile* library, const fldbobj& object)
{
    // Without a font table the record's font could not have been read: it stays as it is.
    if (object.isText() && WINSTwindowFonts(library))
        format.setFieldLong(WRfldAppearance16,
                            object.font.number || object.font.size ? int32_t(fontWord(library, object.font)) : 0);
}

std::string WRFMTfieldFormatText(wrfmt& format, int column, int formatKind)
{
    return storedFormat(format, column, column == maskColumn ? maskTable : kindTables[std::clamp(formatKind, 0, 3)]);
}

void WRFMTstoreFieldFormat(wrfmt& format, int column, int formatKind, const std::string& text)
{
    storeFormat(format, column, column == maskColumn ? maskTable : kindTables[std::clamp(formatKind, 0, 3)], text);
}

RECREF WRFMTfieldContext(wrfmt& format, fldbasic* container) { return fieldContext(format, container); }

crb* WRFMTnewIntegerRow(wrfmt& format, int column, int columns) { return newIntegerRow(format, column, columns); }

void WRFMTreadDataRef(wrfmt& format, const RECREF& ctx, FVALREF& ref) { readDataRef(format, ctx, ref); }

void WRFMTstoreDataName(wrfmt& format, const FVALREF& ref) { storeDataName(format, ref); }

// ---- the stand-in field

fldstandin::fldstandin(const FLDCREATE* record, int kindOfRecord) : fldbasic(record), recordKind(kindOfRecord) {}

bool fldstandin::paint(os::Win, WNDpaintStruct& ps) { return WNDpaintTextLines(this, ps); }

int WRFMTfieldsUnderConstruction() { return underConstruction; }

namespace {

// A report design field: the class name calculation (column 28) read again in the field's context.
fldbasic* makeReportDesign(wrfmt& format, FLDCREATE& record, fldbasic* container)
{
    str255 text;
    WRFMTdetokenizeText(format, format.fieldColumnBytes(WRfldClassName), text);
    text.convertCharset(STRtagOs);
    return FLDnewReportDesign(record, fieldContext(format, container),
                              std::string(text.cstring(STRtagOs), size_t(text.length())));
}

// The live field of a record's kind (a stand-in for kinds not made here, or when the field cannot
// stand where it is).
fldbasic* makeOfKind(int kind, bool secondList, wrfmt& format, FLDCREATE& record, const WRFMTbuild& build)
{
    fldbasic* made = nullptr;
    if (!build.error && kind == WRkindPicture) {
        made = makePicture(format, record, build.container);
    } else if (!build.error && kind == WRkindTabStrip) {
        made = makeTabStrip(format, record, build.container);
    } else if (!build.error && kind == WRkindBackgroundField) {
        made = makeBackground(format, record, !secondList, build);
    } else if (!build.error && (kind == WRkindPushButton || kind == WRkindRadio)) {
        made = makeButton(kind, format, record, build.container);
    } else if (!build.error && kind == WRkindDropList) {
        made = makeDropList(format, record, build.container);
    } else if (!build.error && kind == WRkindCombo) {
        made = makeCombo(format, record, build.container);
    } else if (!build.error && kind == WRkindCheckBox) {
        made = makeCheckBox(format, record, build.container);
    } else if (!build.error &&
               (kind == WRkindEntry || kind == WRkindMasked || kind == WRkindMultiLine || kind == WRkindRichText)) {
        made = makeEntry(kind, format, record, build.container);
    } else if (!build.error && kind == WRkindRuler) {
        // A ruler taller than it is wide measures down the window, else across it.
        made = new fldruler(&record, record.rect.bottom - record.rect.top > record.rect.right - record.rect.left ? 1 : 2);
    } else if (!build.error && kind == WRkindStaticText) {
        made = new fldstatic(&record);
    } else if (!build.error && kind == WRkindIconField) {
        made = new fldicon(uint32_t(std::max<int32_t>(0, format.fieldLong(buttonIconColumn))), &record,
                           static_cast<tqappfile*>(build.container->getLibrary(format.library())));
    } else if (!build.error && kind == WRkindColourPalette) {
        auto* palette = new fldcolorpalettecls(&record);
        readDataRef(format, fieldContext(format, build.container), palette->dataRef);
        made = palette;
    } else if (!build.error && kind == WRkindPatternPalette) {
        auto* palette = new fldpatternpalettecls(&record);
        readDataRef(format, fieldContext(format, build.container), palette->dataRef);
        made = palette;
    } else if (!build.error && kind == WRkindLinePalette) {
        auto* palette = new fldlinepalettecls(&record);
        readDataRef(format, fieldContext(format, build.container), palette->dataRef);
        made = palette;
    } else if (!build.error && kind == WRkindButtonArea) {
        made = makeButtonArea(format, record);
    } else if (!build.error && kind == WRkindPopupMenu) {
        systemPopupLook(record);
        made = new fldwinpopmenu(&record);
    } else if (!build.error && kind == WRkindPopupList) {
        made = makePopupList(format, record, build.container);
    } else if (!build.error && kind == WRkindGroupBox) {
        made = new fldgbox(&record);
    } else if (!build.error && kind == WRkindScrollBox) {
        made = makeScrollBox(format, record);
    } else if (!build.error && kind == WRkindReportDesign) {
        made = makeReportDesign(format, record, build.container);
    } else if (!build.error && kind == WRkindReportScreen) {
        // Its settings are bits 0 and 1 of the record's third column.
        made = fldrepscreen::createFromRecord(record, format.fieldLong(WRfldFrame));
    } else if (!build.error && kind == WRkindColourPicker && WINserviceTable().newColourPicker) {
        made = WINserviceTable().newColourPicker(format, record, build.container);
    } else if (!build.error && kind == WRkindComponent && WINserviceTable().newComponentField) {
        made = WINserviceTable().newComponentField(format, record, build.container);
    } else if (!build.error && WINserviceTable().newListField) {
        made = WINserviceTable().newListField(kind, format, record, build.container);
    }
    if (!made) {
        record.kind = FLDkindPlain;
        auto* standIn = new fldstandin(&record, build.error ? WRkindEntry : kind);
        standIn->readOnly = build.error != 0;
        made = standIn;
    }
    return made;
}

}  // namespace

bool FLDreadRectFromRecord(wrfmt& format, tqappfile* library, qrect& out)
{
    int32_t left = format.fieldLong(WRfldLeft), top = format.fieldLong(WRfldTop);
    int32_t width = std::max(format.fieldLong(WRfldWidth), 1);
    int32_t height = int16_t(format.fieldLong(WRfldHeight));
    const bool lines = height < 0;
    if (lines) {
        // A negative height counts lines of the field's font.
        qfnt font = FLDfontOf(nullptr);
        recordFont(format, library, font);
        height = -height * GDIfontHeight(&font);
    }
    height = std::max(height, 1);
    out = qrect{left, top, left + width - 1, top + height - 1};
    return lines;
}

bool WRFMTmakeField(wrfmt& format, fldbasic*& out, WRFMTbuild& build)
{
    out = nullptr;
    build.error = 0;
    int current = format.currentField();
    if (!current || !build.container)
        return false;
    if (WRFMTgetFieldContainer(format) != build.containerNumber)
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
    madeFromScope from(build);
    build.ident = WRFMTcurrentFieldIdent(format);
    build.error = placementError(kind, build.container);

    FLDCREATE record;
    record.initFromParent(build.container, nullptr);
    if (build.parentWindow)
        record.parentWindow = build.parentWindow;
    record.number = build.number;
    record.insertAfter = build.container->lastChild;
    FLDreadRectFromRecord(format, static_cast<tqappfile*>(build.container->getLibrary(format.library())), record.rect);
    record.design = build.design ? 1 : 0;
    const uint32_t flags = uint32_t(format.fieldLong(WRfldFlags));
    if ((flags & (1u << WRflagBitHidden)) && !build.design)
        record.style &= ~uint32_t(FLDstyleVisible);
    if (kind != WRkindBackgroundField)
        floatFromRecord(format, record);
    recordBorder(format, kind, record);
    // A subwindow field reads its class first: a class it may not show is an error field.
    subwinfield* subwindow = nullptr;
    if (!build.error && kind == WRkindSubwindow)
        build.error = SUBWINcreateFromFormat(format, record, build, subwindow);
    fldbasic* made = subwindow ? subwindow : makeOfKind(kind, secondList, format, record, build);
    made->updateFlags |= FLDuClassField;
    made->classWord = uint32_t(build.classWord);
    made->ident = int16_t(build.ident);
    made->setDefaults();
    made->createWindow(record);
    applyRecord(format, made, flags, build.design);
    if (build.design)
        made->groupId = format.fieldLong(WRfldGroup);
    // Column 13 bits 16 to 19: the field's key, mouse, right-mouse and enable-and-show events.
    made->optionFlags |= uint8_t((uint32_t(format.fieldLong(WRfldFlags2)) >> WRflagBitEventSwitches) & FLDoEventSwitches);
    applyTextSpec(format, made);
    applyBorder(format, kind, made);
    applyStyle(format, made, build.container);
    if (build.error) {
        std::string text = errorText(build.error);
        FLDsetText(made, STRtagOs, text.data(), int32_t(text.size()), false);
    } else {
        str255 text;
        format.getFieldText(text);
        auto* entry = dynamic_cast<flded*>(made);
        if (!text.isEmpty() && !subwindow && !(entry && !entry->calculation.empty()))
            FLDsetText(made, text.tag(), text.chars(), text.length(), false);
        // A button's text holds calculations in square brackets: it shows their value.
        if (PUSHtextCalcOf(made) && !text.isEmpty()) {
            text.convertCharset(STRtagOs);
            PUSHsetTextCalc(made, fieldContext(format, build.container),
                            std::string(text.cstring(STRtagOs), size_t(text.length())));
        }
    }
    str255 name;
    WRFMTcurrentFieldName(format, name);
    FLDsetName(build.container, made, std::string(name.cstring(STRtagInternal), size_t(name.length())));
    if (auto* box = dynamic_cast<fldgbox*>(made); box && !build.error)
        finishGroupBox(format, *box, build, current);
    if (auto* box = FLDasScrollBox(made); box && !build.error) {
        buildChildFields(format, *box, build, current);
        if (!build.design)
            SUBWINbuildContainerBackground(*box, format, current);
        box->updateScrollRanges();
    }
    if (auto* b = dynamic_cast<fldwinpush*>(made))
        b->updateRoles();
    // The tooltip's calculations in square brackets are read in the window's context (one given
    // later by a method too).
    made->tooltipCalc.context = fieldContext(format, build.container);
    if (const std::string tip = format.fieldColumnBytes(WRfldExtraText); !tip.empty() && !build.error) {
        str255 text;
        WRFMTdetokenizeText(format, tip, text);
        text.convertCharset(STRtagOs);
        FLDsetTooltipCalc(made, fieldContext(format, build.container),
                          std::string(text.cstring(STRtagOs), size_t(text.length())));
    }
    if (const std::string menu = format.fieldColumnBytes(WRfldContextMenu); !menu.empty() && !build.error) {
        str255 text(int(std::min<size_t>(menu.size(), 255)), menu.data(), STRtagInternal);
        text.convertCharset(STRtagOs);
        FLDsetContextMenuName(made, std::string(text.cstring(STRtagOs), size_t(text.length())));
    }
    // A popup menu's text names its menu class.
    if (auto* p = dynamic_cast<fldwinpopmenu*>(made); p && !build.error) {
        str255 text;
        format.getFieldText(text);
        text.convertCharset(STRtagOs);
        p->finishFromClass(fieldContext(format, build.container),
                           std::string(text.cstring(STRtagOs), size_t(text.length())));
    }
    if (auto* t = FLDasTabStrip(made); t && !build.error)
        readTabStripRow(format, *t);
    if (auto* t = FLDasTabStrip(made); t && t->pendingTab >= 1 && t->pendingTab <= t->count())
        t->current = t->pendingTab;  // the stored tab, without an event
    if (subwindow)
        SUBWINfinishFromFormat(subwindow, format);
    out = made;
    return true;
}

// ---- writing a field back

int WRFMTstoreObject(fldbobj& object, wrfmt& format, int32_t container)
{
    return storeObject(object, format, container);
}

int FLDstoreField(fldbasic* f, wrfmt& format, int32_t container)
{
    if (!FLDisField(f))
        return 0;
    auto* standIn = dynamic_cast<fldstandin*>(f);
    int kind = standIn ? standIn->recordKind : FLDtypeOf(f);
    if (fldbobjfield* b = FLDasBackgroundField(f))
        kind = b->kind == FLDkindFieldObject ? int(WRkindBackgroundField) : int(b->object.kind);
    if (kind < 0)
        kind = WRkindEntry;
    qrect r;
    FLDgetRectInParent(f, r);
    if (WRFMTaddField(format, kind, true, r.top, r.left, r.bottom - r.top + 1, r.right - r.left + 1, container) != 0)
        return 0;
    int line = format.currentField();
    // The record holds the field's own values; the style is named beside them.
    const bool styled = fldstyletable::restoreOriginals(f, false);
    format.setFieldLong(WRfldStyleNumber, f->styleSlot.number);
    WRFMTsetFieldFlagBit(format, WRfldFlags2, WRflagBitFormatVersion, true);
    WRFMTsetFieldFlagBit(format, WRfldFlags, WRflagBitHidden, (f->settingFlags & FLDtOwnHidden) != 0);
    WRFMTsetFieldFlagBit(format, WRfldFlags, WRflagBitDisabled, (f->settingFlags & FLDtOwnDisabled) != 0);
    format.setFieldLong(WRfldBackColour, int32_t(f->background));
    format.setFieldLong(WRfldTextColour, int32_t(f->foreground));
    format.setFieldLong(WRfldPattern, f->pattern);
    if (!FLDasBackgroundField(f))
        format.setFieldLong(WRfldFloating, FLDfloatOfWindow(FLDgetHwnd(f)));
    storeTextSpec(format, f);
    storeBorder(format, f);
    std::string name = f->parent ? FLDgetName(f->parent, f) : std::string{};
    if (!name.empty())
        format.setLineText(line, str255(int(name.size()), name.data(), STRtagInternal));
    str255 text;
    if (FLDgetText(f, text) && !text.isEmpty()) {
        text.convertCharset(STRtagInternal);
        WRFMTsetFieldText(format, text.chars(), text.length());
    }
    if (FLDasScrollBox(f)) {
        uint32_t style = FLDgetHwnd(f) ? WNDgetWindowLong(FLDgetHwnd(f), -16) : 0;
        uint32_t flags = uint32_t(format.fieldLong(WRfldFlags)) & ~(verticalBarBit | horizontalBarBit);
        if (style & FLDstyleVScroll)
            flags |= verticalBarBit;
        if (style & 0x100000)
            flags |= horizontalBarBit;
        format.setFieldLong(WRfldFlags, int32_t(flags));
    }
    if (auto* e = dynamic_cast<flded*>(f);
        e && (kind == WRkindEntry || kind == WRkindMasked || kind == WRkindMultiLine || kind == WRkindRichText) &&
        !standIn) {
        storeEntryRow(format, *e);
        // A copy of the field shows the same data.
        storeDataName(format, e->dataRef);
    }
    if (auto* i = dynamic_cast<fldicon*>(f))
        format.setFieldLong(buttonIconColumn, int32_t(i->iconId));
    if (auto* p = dynamic_cast<fldcolorpalettecls*>(f))
        storeDataName(format, p->dataRef);
    if (auto* p = dynamic_cast<fldpatternpalettecls*>(f))
        storeDataName(format, p->dataRef);
    if (auto* p = dynamic_cast<fldlinepalettecls*>(f))
        storeDataName(format, p->dataRef);
    if (auto* masked = dynamic_cast<fldedmsk*>(f)) {
        format.setFieldLong(formatKindColumn, masked->formatKind);
        storeFormat(format, displayFormatColumn, kindTables[std::clamp(masked->formatKind, 0, 3)], masked->displayFormat);
        storeFormat(format, maskColumn, maskTable, masked->maskText());
    }
    if (auto* p = dynamic_cast<fldplist*>(f))
        storePopupList(format, *p);
    if (auto* b = dynamic_cast<fldpush*>(f);
        b && (dynamic_cast<fldwinpush*>(b) || dynamic_cast<fldwinradio*>(b) || FLDasCheckBox(b)))
        storeButton(format, *b);
    if (auto* t = FLDasTabStrip(f))
        storeTabStrip(format, *t);
    if (auto* sub = dynamic_cast<subwinfield*>(f); sub && !standIn && !sub->remote)
        storeSubwindow(format, *sub);
    if (fldbobjfield* b = FLDasBackgroundField(f))
        storeBackground(format, *b);
    if (fldpicture* p = FLDasPicture(f))
        storePicture(format, *p);
    if (auto* c = FLDasCheckBox(f))
        storeDataName(format, c->dataRef);
    if (auto* d = dynamic_cast<flddlistbound*>(f))
        storeDropList(format, *d);
    if (auto* c = dynamic_cast<fldcombobound*>(f))
        storeCombo(format, *c);
    if (const auto& store = WINserviceTable().storeListField; store && !standIn)
        store(f, format);
    if (const auto& store = WINserviceTable().storeComponentField; store && !standIn)
        store(f, format);
    if (const auto& store = WINserviceTable().storeColourPicker; store && !standIn)
        store(f, format);
    if (styled)
        fldstyletable::applyStyle(f, f->styleSlot.effectiveFlags, false);
    f->updateFlags &= uint8_t(~FLDuChanged);
    if (fldsbox* box = FLDasScrollBox(f); box && !standIn)
        storeChildFields(*box, &box->background, format, line);
    else if (auto* group = dynamic_cast<fldgbox*>(f); group && !standIn)
        storeChildFields(*group, nullptr, format, line);
    return line;
}
