// The general table: memory blocks, errors, the clipboard, message boxes and the library store.
//
// Slots whose host service is not in this program (the external code callback, font tables of a
// library, the served object's attributes) answer their failure value: 0, false or null, and
// change nothing. The object slots (15 to 17) are the object layer's (compobjhost.h).
#include <cstring>

#include "calc/valueref.h"
#include "core/clipboard.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/rootapp.h"
#include "core/strings.h"
#include "core/thread.h"
#include "core/threadrec.h"
#include "external/cbguard.h"
#include "external/compdescribe.h"
#include "external/compevents.h"
#include "external/compobjhost.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "fields/tree.h"
#include "notation/params.h"
#include "sql/resolver.h"
#include "windows/messageboxes.h"

namespace {

using cbslot::lax;
using cbslot::strict;

const char* const callbackFile = EXTcallbackFileName;

int16_t externalCodeCallback(int32_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }


void reportText(const strxxx& text) { EXTCOMPreport(text); }

void noFont(uint32_t, void*, int32_t, int32_t) {}
void noLibraryFont(void*, uint8_t, void*, int32_t, int32_t) {}
uint8_t noAttribute(uint32_t, int32_t, void*) { return 0; }
uint8_t noAttributeOp(uint32_t, int32_t, int32_t, int32_t, void*) { return 0; }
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

void* noReportInstance() { return nullptr; }

int32_t noFontList(void*, uint8_t) { return 0; }
uint8_t noStyleFont(void*, const char*, int32_t, void*) { return 0; }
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
    if (!params->getRef(n, ref) || ref.isNull() || !DMRgetRefType(ref, type, nullptr, false))
        return 0;
    str255 name;
    DMRrefName(ref, false, false, name);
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

uint8_t noLibraryFlag(void*, uint8_t*) { return 0; }

// clang-format off
const cbslot::entry generalEntries[] = {
    {0, lax<externalCodeCallback>()}, {1, lax<EXTCOMPdeliverEvent>()}, {2, strict<reportText>()},
    {3, lax<noFont>()}, {4, lax<noAttribute>()}, {5, lax<setError>()}, {6, lax<noAttributeOp>()},
    {7, strict<newBlock>()}, {8, strict<resizeBlock>()}, {9, strict<freeBlock>()}, {10, lax<blockSize>()},
    {11, strict<noReportInstance>()}, {12, lax<noAttributeRef>()}, {13, lax<noAttributeObject>()},
    {14, lax<noLibraryFont>()}, {15, lax<EXTOBJnewForComponent>()}, {16, lax<EXTOBJdescribeForComponent>()},
    {17, lax<EXTOBJcallForComponent>()}, {18, lax<noFontList>()}, {19, lax<noStyleFont>()},
    {20, lax<noResolverName>()}, {21, strict<clipboardHas>()}, {22, strict<clipboardPutText>()},
    {23, strict<clipboardGetText>()}, {24, strict<clipboardPutPicture>()}, {25, strict<clipboardGetPicture>()},
    {26, lax<referenceType>()}, {27, strict<noOperation>()}, {28, strict<noOperation>()},
    {29, strict<answerZero>()}, {30, strict<trueRunTime>()}, {31, lax<objectOwner>()},
    {32, strict<messageBox>()}, {33, strict<noOperation>()}, {34, strict<noOperation>()},
    {35, strict<noOperation>()}, {36, strict<noOperation>()}, {37, strict<answerZero>()},
    {38, strict<answerZero>()}, {39, strict<refreshLibrary>()}, {40, lax<noLibraryFlag>()},
};
// clang-format on

}  // namespace

void CALLBACKfillGeneral(ECOslot* table)
{
    CALLBACKfill(table, ECOtableGeneralSlots, generalEntries, int(std::size(generalEntries)));
}
