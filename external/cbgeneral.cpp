// The general table: memory blocks, errors, the clipboard, message boxes and the library store.
//
// The font slots read the window or report font table of a library (a field's: the library of
// its window's class) and its field styles' fonts; the attribute slots serve the field attached
// to the window. Slots whose host service is not in this program (the name resolver's names, the
// report being printed) answer their failure value: 0, false or null, and change nothing. The
// object slots (15 to 17) are the object layer's (compobjhost.h).
#include <algorithm>
#include <cstring>
#include <string>

#include "calc/valueref.h"
#include "core/clipboard.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/rootapp.h"
#include "core/strings.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "external/cbguard.h"
#include "external/callbacks.h"
#include "external/compdescribe.h"
#include "external/compevents.h"
#include "external/compobjhost.h"
#include "external/compfield.h"
#include "external/compstore.h"
#include "external/extcode.h"
#include "external/extnums.h"
#include "fields/attributes.h"
#include "fields/styletable.h"
#include "library/libfile.h"
#include "fields/tree.h"
#include "library/libbase.h"
#include "library/qspec.h"
#include "library/systables.h"
#include "platform/gdifonts.h"
#include "platform/wnd.h"
#include "print/reportprinter.h"
#include "rows/lsthandle.h"
#include "rows/recdef.h"
#include "rows/qlist.h"
#include "notation/params.h"
#include "calc/vartable.h"
#include "windows/messageboxes.h"
#include "windows/winst.h"

namespace {

using cbslot::lax;
using cbslot::strict;

const char* const callbackFile = EXTcallbackFileName;

void reportText(const strxxx& text) { EXTCOMPreport(text); }

// The field attached to a window, when it is one.
fldbasic* fieldOfWindow(uint32_t win)
{
    WNDprocClass* proc = win ? WNDgetProcInst(os::Win(win)) : nullptr;
    return proc && FLDisField(proc) ? static_cast<fldbasic*>(proc) : nullptr;
}

// The library of the class whose window holds a field.
tqappfile* libraryOfField(fldbasic* field)
{
    for (fldbasic* f = field; f; f = f->parent)
        if (fldwininst* w = WINSTof(f)) {
            wininst* inst = w->windowInstance();
            return inst ? inst->cls.library : nullptr;
        }
    return nullptr;
}

// The library's style table, read when nothing has read it yet.
fldstyletable& stylesOf(tqappfile& library)
{
    fldstyletable& table = STYLEtable(library);
    if (!table.styles)
        STYLEload(library);
    return table;
}

// A font record from entry number - 1 of a library's window or report font table, at the point
// size scaled by the library's design resolution. A number with bit 15 set is the code of a
// style's font-valued property (as a component was handed it): the table's first font, named
// by that property.
void fontFromTable(tqappfile* library, bool report, qfnt& out, int32_t number, int32_t pointSize)
{
    if (!library || !libfile::isRegistered(library))
        return;
    LIBfontTable& table = LIBtables(*library).fonts[report ? 1 : 0];
    if (!table.loaded)
        LIBloadFontTable(*library, report);
    const bool styleCode = (number & EXTfontStyleBit) != 0;
    qspec spec;
    spec.kind = QSPECfontIndex;
    spec.first = styleCode ? 0 : number - 1;
    spec.toFont(out, library, report, pointSize * EXTdesignResolution / EXTdesignResolution, 0);
    std::string name;
    if (styleCode && STYLEcomponentPropertyText(stylesOf(*library), int16_t(number & 0xFFFF), name) && !name.empty())
        GDIsetFontName(&out, name.data(), uint16_t(std::min<size_t>(name.size(), EXTfontNameMost)));
}

void windowFont(uint32_t win, qfnt* out, int32_t number, int32_t pointSize)
{
    fldbasic* field = fieldOfWindow(win);
    // Without a window, or for a field printed in a report, the report fonts.
    const bool report = !field || (EXTFLDhostOf(field) && EXTFLDhostOf(field)->reportMode != 0);
    fontFromTable(libraryOfField(field), report, *out, number, pointSize);
}

void libraryFont(tqappfile* library, uint8_t report, qfnt* out, int32_t number, int32_t pointSize)
{
    fontFromTable(library, report != 0, *out, number, pointSize);
}

// Reads (operation 0) or runs an operation of a property of the field attached to the window, as
// a method reaches it (what the field's style sets cannot be assigned);
// the value's text keeps its character set tag, which the value slots convert from.
uint8_t fieldAttributeOp(uint32_t win, int32_t id, int32_t operation, int32_t, fldval* value)
{
    fldbasic* field = fieldOfWindow(win);
    if (!field || !value)
        return 0;
    if (operation == FLDopAssign || operation == FLDopCanAssign) {
        fldval result;
        fldval copy;
        copy.assign(*value);
        copy.makeOwnCopy();
        const bool done = FLDattributeWithStyle(field, id, operation, operation == FLDopAssign ? &copy : nullptr, result);
        if (operation == FLDopCanAssign && done)
            value->assign(result);
        return done ? 1 : 0;
    }
    fldval result;
    if (!FLDattributeWithStyle(field, id, operation, nullptr, result))
        return 0;
    value->assign(result);
    value->makeOwnCopy();
    return 1;
}
uint8_t fieldAttribute(uint32_t win, int32_t id, fldval* value) { return fieldAttributeOp(win, id, 0, 0, value); }
uint8_t noAttributeRef(uint32_t, void*, int32_t, int32_t, int32_t, void*) { return 0; }
uint8_t noAttributeObject(uint32_t, void*, int32_t, void*) { return 0; }

int setError(int32_t number, const strxxx* text) { return RTsetErrCode(number, text); }

// A component's memory block is all data: its length in use follows its size.
handle* newBlock(int32_t size, uint8_t zeroFill)
{
    if (size < 0)
        return nullptr;
    auto* block = new handle;
    if (size > 0 && !(zeroFill ? block->setSizeZeroed(size) : block->setSize(size))) {
        delete block;
        ERRoutOfMemory(callbackFile, EXTerrNoMemory);
    }
    block->setLength(size);
    return block;
}

uint8_t resizeBlock(handle** ref, int32_t size)
{
    if (!*ref || size < 0)
        return 0;
    if (!(*ref)->setSize(size))
        return 0;
    (*ref)->setLength(size);
    return 1;
}

// The block's storage goes; the holder stays with the component, which made it.
uint8_t freeBlock(handle* block)
{
    block->setSize(0);
    return 1;
}

// A component block's size word is its length in use (the host may keep a little slack).
int32_t blockSize(handle* block) { return block ? block->length() : 0; }

// Slot 11: the report instance that prints now: that of the first open report printer that has
// one (reports print on the thread that runs methods; a printer without an instance prints for
// a command, not a report class).
void* currentReportInstance()
{
    repprintobj* printer = nullptr;
    while (REPnextActivePrinter(printer))
        if (printer->instance)
            return printer->instance;
    return nullptr;
}

// The installed fonts of window or report use into a list defined afresh: name, and whether it
// is an outline font; sorted by name without regard to case.
int32_t fontList(lsthandle* handle, uint8_t report)
{
    qlist* list = CALLBACKlistOf(handle);
    if (!list)
        return 0;
    static const LSTcolumnDesc columns[] = {
        {fftChar, 0, 100000000, 0}, {fftBool, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    list->clearDefinition();
    for (const LSTcolumnDesc* c = columns; c->type != fftEmpty; ++c) {
        fftdesc type;
        type.type = c->type;
        type.length = c->length;
        int column = 0;
        list->defineColumn(column, nullptr, &type, nullptr, nullptr, false);
    }
    list->clearAllRows();
    const std::vector<std::pair<std::string, int>> fonts = FONTLIST::installed(report != 0);
    for (const auto& [name, kind] : fonts) {
        if (name.empty())
            continue;
        int32_t row = 0;
        if (list->addRow(&row))
            break;
        fldval text, outline;
        text.setCharData(STRtagOs, name.data(), int32_t(name.size()), 0);
        outline.setBool(kind == 2 ? fvbYes : fvbNo, 0);
        list->putColVal(row, 1, text);
        list->putColVal(row, 2, outline);
    }
    list->unloadRow();
    return list->rowCount();
}
// The font of a library's style named by a text of the OS character set: the font name, size
// and style the style sets go into the record; false when the library has no such style or the
// style has no variant for this platform.
uint8_t styleFont(tqappfile* library, const char* text, int32_t length, qfnt* out)
{
    if (!library || !libfile::isRegistered(library) || !text || length <= 0 || !out)
        return 0;
    str255 given(std::min<int32_t>(length, STYLEnameLength), text, STRtagOs);
    given.convertCharset(STRtagInternal);
    fldstyletable& table = stylesOf(*library);
    const int32_t row = table.findStyleByName(std::string(given.cstring(STRtagInternal), size_t(given.length())));
    if (!row)
        return 0;
    const qresolvedstyle& style = table.resolve(table.getStyleLong(row, STYLEcolNumber));
    if (!style.number)
        return 0;
    if ((style.flags & STYLEfontName) && !style.fontName.empty())
        GDIsetFontName(out, style.fontName.data(), uint16_t(std::min<size_t>(style.fontName.size(), EXTfontNameMost)));
    if (style.flags & STYLEfontSize)
        out->size = uint8_t(std::clamp<int32_t>(style.fontSize, EXTfontSmallest, EXTfontLargest));
    if (style.flags & STYLEfontStyle)
        out->style = uint8_t(style.fontStyle);
    return 1;
}
uint8_t noResolverName(strxxx*, int32_t) { return 0; }

uint8_t clipboardHas(int32_t kind)
{
    if (kind == 0)
        return CLIPhasData(CLIPtypeText);
    if (kind == 1)
        return CLIPhasPasteData();
    return 0;
}

uint8_t clipboardPut(handle& block, int type)
{
    handle copy;
    if (!copy.copyFrom(block))
        return 0;
    return CLIPput(type, copy, true) == 0;
}
uint8_t clipboardPutText(handle& block) { return clipboardPut(block, CLIPtypeText); }
uint8_t clipboardPutPicture(handle& block) { return clipboardPut(block, CLIPtypePicture); }

uint8_t clipboardGet(handle** out, int type)
{
    *out = nullptr;
    if (!CLIPhasData(type))
        return 0;
    auto* block = new handle;
    if (CLIPget(type, *block) != 0) {
        delete block;
        return 0;
    }

    *out = block;
    return 1;
}
uint8_t clipboardGetText(handle** out) { return clipboardGet(out, CLIPtypeText); }
uint8_t clipboardGetPicture(handle** out) { return clipboardGet(out, CLIPtypePicture); }

// Slot 26: the variable behind a parameter passed by reference (an entry that carries the
// sender's parameters): its type (16 bits), its subtype (16 bits: 1 for a row), its length (32
// bits) and its name (zero-terminated, at most 255 characters) from byte 8 of the record.
uint8_t referenceType(EXTParamInfo* entry, uint8_t* out)
{
    if (!entry || !out || !(entry->flags & ECOparamHasExtras) || !entry->extra2)
        return 0;
    const auto* params = static_cast<const notationparams*>(entry->extra2);
    const int n = entry->number >= 1 && entry->number < ECOparamNoNumber ? entry->number : 1;
    FVALREF ref;
    DMtypedesc type;
    if (!params->getRef(n, ref) || ref.isNull() || !DMcreate()->getRefType(ref, type, nullptr, false))
        return 0;
    str255 name;
    DMcreate()->refName(ref, false, false, name);
    name.convertCharset(STRtagOs);
    // A row is a list of subtype 1.
    const int16_t code = int16_t(type.type), subtype = type.subtype;
    std::memcpy(out, &code, 2);
    std::memcpy(out + 2, &subtype, 2);
    std::memcpy(out + 4, &type.length, 4);
    std::memcpy(out + 8, name.chars(), size_t(name.length()));
    out[8 + name.length()] = 0;
    return 1;
}
void noOperation() {}
int32_t answerZero() { return 0; }
uint8_t trueRunTime() { return !RTapp().mode; }
void* objectOwner(void* instance) { return instance; }

uint8_t messageBox(int32_t kind, uint8_t beep, const strxxx& text)
{
    switch (kind) {
    case 0: MSGok(text, beep); return 1;
    case 1: return MSGyesNo(text, beep);
    case 2: return MSGnoYes(text, beep);
    case 3: MSGokIcon(text, beep); return 1;
    case 4: return MSGyesNoIcon(text, beep);
    case 5: return MSGshowBox(MSGkindNoYes, 0, &text, beep, true, false);
    case 6: return MSGyesNoCancelIcon(text, beep);
    case 7: return MSGnoYesCancelIcon(text, beep);
    default: return 0;
    }
}

// Reads a loaded library's tables again and tells the fields, so that open browsers refresh.
uint8_t refreshLibrary(const strxxx& name)
{
    extcomplib* lib = EXTCOMPfindLibrary(name, true, false, true);
    if (!lib || !(lib->flags & ECOflagLoaded))
        return 0;
    EXTCOMPreadTables(*lib, true);
    EXTCOMPregisterConstants(EXTCOMPstore(), lib);
    EXTCOMPregisterEventParams(EXTCOMPstore(), lib);
    FLDbroadcast(EXTnotifyComponents, EXTnotifyComponentsCode, 0);
    return 1;
}

// Slot 40: the library's setting 58 into flag; false, and the flag left alone, for no library.
uint8_t libraryFlag58(tqappfile* library, uint8_t* flag)
{
    if (!library || !libfile::isRegistered(library))
        return 0;
    if (flag)
        *flag = library->settings.flag58 ? 1 : 0;
    return 1;
}

// clang-format off
const cbslot::entry generalEntries[] = {
    {0, lax<EXTCODEcallback>()}, {1, lax<EXTCOMPdeliverEvent>()}, {2, strict<reportText>()},
    {3, strict<windowFont>()}, {4, lax<fieldAttribute>()}, {5, lax<setError>()}, {6, lax<fieldAttributeOp>()},
    {7, strict<newBlock>()}, {8, strict<resizeBlock>()}, {9, strict<freeBlock>()}, {10, lax<blockSize>()},
    {11, strict<currentReportInstance>()}, {12, lax<noAttributeRef>()}, {13, lax<noAttributeObject>()},
    {14, strict<libraryFont>()}, {15, lax<EXTOBJnewForComponent>()}, {16, lax<EXTOBJdescribeForComponent>()},
    {17, lax<EXTOBJcallForComponent>()}, {18, strict<fontList>()}, {19, lax<styleFont>()},
    {20, lax<noResolverName>()}, {21, strict<clipboardHas>()}, {22, strict<clipboardPutText>()},
    {23, strict<clipboardGetText>()}, {24, strict<clipboardPutPicture>()}, {25, strict<clipboardGetPicture>()},
    {26, lax<referenceType>()}, {27, strict<noOperation>()}, {28, strict<noOperation>()},
    {29, strict<answerZero>()}, {30, strict<trueRunTime>()}, {31, lax<objectOwner>()},
    {32, strict<messageBox>()}, {33, strict<noOperation>()}, {34, strict<noOperation>()},
    {35, strict<noOperation>()}, {36, strict<noOperation>()}, {37, strict<answerZero>()},
    {38, strict<answerZero>()}, {39, strict<refreshLibrary>()}, {40, lax<libraryFlag58>()},
};
// clang-format on

}  // namespace

void CALLBACKfillGeneral(ECOslot* table)
{
    CALLBACKfill(table, ECOtableGeneralSlots, generalEntries, int(std::size(generalEntries)));
}

LIBfontTable* extcompinst::getFontTable(bool report, const RECREF* context) const
{
    tqappfile* library = nullptr;
    if (context && context->owner && libfile::isRegistered(context->owner))
        library = static_cast<tqappfile*>(context->owner);
    else
        library = libraryOfField(owner);
    if (!library || !libfile::isRegistered(library))
        return nullptr;
    LIBfontTable& table = LIBtables(*library).fonts[report ? 1 : 0];
    if (!table.loaded)
        LIBloadFontTable(*library, report);
    return &table;
}

std::unique_ptr<qlist> EXTFLDfontChoices(const LIBfontTable* table)
{
    auto list = std::make_unique<qlist>();
    fftdesc type;
    type.type = fftChar;
    int column = 0;
    list->defineColumn(column, nullptr, &type, nullptr, nullptr, false);
    for (int i = 1; table && i <= EXTfontTableChoices; ++i) {
        const FONTtableEntry& entry = table->entries[size_t(i)];
        if (entry.name.length() == 0)
            continue;
        while (list->rowCount() < i) {
            int32_t row = 0;
            list->addRow(&row);
        }
        fldval name;
        name.setChar(entry.name, 0);
        list->putColVal(i, 1, name);
    }
    return list;
}
