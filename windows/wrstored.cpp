// The single columns of a window class's stored form: field records and the main record.
//
// Column 16 of a field record packs four appearance values (types 5, 6, 7 and 11) one byte each,
// low byte first; every other appearance type has a column of its own.
#include <cstring>

#include "calc/detokenizer.h"
#include "calc/fieldref.h"
#include "calc/tokenizer.h"
#include "calc/valueref.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/services.h"
#include "windows/wrfmt.h"

namespace {

bool bit(uint32_t word, int n) { return (word >> n) & 1u; }
// Returns the changed word and leaves the argument alone; n must be from 0 to 31.
uint32_t withBit(uint32_t word, int n, bool on) { return on ? word | (1u << n) : word & ~(1u << n); }

// The column of an appearance type (1 to 15), and the byte it takes in column 16 (-1: the whole
// column); a type above 15 is its own column.
int appearanceColumn(int type, int& shift)
{
    // Indexed by type. Column 0 at type 0 means that the type has no column, which both callers
    // test before they touch a record.
    static const int columns[16] = {0, 14, 15, 20, 19, WRfldAppearance16, WRfldAppearance16, WRfldAppearance16,
                                    17, 18, 21, WRfldAppearance16, 31, 32, 34, 44};
    // Types 5, 6 and 7 are the index, point size and style of the packed font word in column 16
    // (bits 0-15, 16-24 and 25-31); type 11 is the whole word.
    static const int shifts[16] = {-1, -1, -1, -1, -1, 0, 16, 25, -1, -1, -1, -1, -1, -1, -1, -1};
    // Negative types are treated as type 0 and so have no column.
    if (type < 0)
        type = 0;
    shift = type <= 15 ? shifts[type] : -1;
    return type <= 15 ? columns[type] : type;
}

// Called just for types 5, 6 and 7, the ones with a shift. The widths of 16, 9 and 7 bits fill the
// 32-bit word, so a wider mask would reach into the neighbouring part.
uint32_t appearanceMask(int type) { return type == 5 ? 0xFFFFu : type == 6 ? 0x1FFu : 0x7Fu; }

}  // namespace

// The class against which references and names are resolved. Without a library the context stays
// as constructed.
RECREF WRFMTcontextRecord(wrfmt& f)
{
    RECREF ctx;
    if (f.library())
        ctx.setClass(f.library(), f.classNumber());
    return ctx;
}

// ---- tokenized texts ----

bool WRFMTtokenizeText(wrfmt& f, const strxxx& text, std::string& out)
{
    return WRFMTtokenizeText(f, text.chars(), text.length(), out);
}

// Turns text into the tokens that are stored. When the tokenizer refuses the text, the result is
// false and out keeps its old content, so callers can tokenize first and store afterwards.
bool WRFMTtokenizeText(wrfmt& f, const unsigned char* text, int32_t length, std::string& out, int kind)
{
    RECREF ctx = WRFMTcontextRecord(f);
    // The token buffer writes through this handle, so the handle must outlive it.
    handle h;
    tokbuf tokens{&h, 0};
    int32_t errorStart = 0, errorEnd = 0;
    static const unsigned char none = 0;
    // An empty text is passed as a pointer to a zero byte with the length as given, so a null text
    // pointer does not reach the tokenizer.
    if (TOKtokenizeItem(ctx, kind, length > 0 ? text : &none, length, errorStart, errorEnd, tokens))
        return false;
    out.assign(reinterpret_cast<const char*>(tokens.data()), size_t(tokens.length()));
    return true;
}

// The way back from WRFMTtokenizeText. The kind must be the one the tokens were made with: field
// texts use WRFMTfieldDataClass both ways, titles the default both ways.
void WRFMTdetokenizeText(wrfmt& f, const std::string& tokens, strxxx& out, int kind)
{
    // Cleared before the test, so that empty tokens give an empty text and not the caller's old
    // one.
    out.set("", STRtagInternal);
    if (tokens.empty())
        return;
    RECREF ctx = WRFMTcontextRecord(f);
    handle h;
    CALCtextOut text(h);
    TOKdetokenizeItem(ctx, kind, reinterpret_cast<const uint8_t*>(tokens.data()), int32_t(tokens.size()), text);
    out.set(h.data(), h.length(), STRtagInternal);
}

// The stored bytes as they are, without a conversion. A missing record, a null value or a type
// other than character gives an empty string, so callers cannot tell these apart from an empty
// text. The length is taken from the value, so zero bytes inside tokens survive.
std::string WRFMTcolumnBytes(crb* record, int column)
{
    fldval* v = record ? record->getFieldVal(column, false) : nullptr;
    if (!v || v->isNull() || v->type() != fftChar)
        return {};
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    v->getCharPtr(data, length, encoding);
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
}

// Does nothing without a record. It does not mark the column as changed: for the main record the
// caller must do that, as setTitleText does.
void WRFMTsetColumnBytes(crb* record, int column, const std::string& bytes)
{
    if (fldval* v = record ? record->getFieldVal(column, true) : nullptr)
        v->setCharData(1, bytes.data(), int32_t(bytes.size()), 0);
}

// ---- field records ----

int wrfmt::fieldKind(crb* record) { return int(int16_t(fieldLong(WRfldKind, record))); }

// Reads from the given record, or from the current field when none is given. With no record at all
// the result is 0, so fieldKind is 0 too.
int32_t wrfmt::fieldLong(int column, crb* record)
{
    crb* r = record ? record : WRFMTcurrentFieldRecord(*this);
    return r ? r->getLong(column) : 0;
}

// Unlike fieldLong this acts on the current field alone, whose record is fetched for change;
// without one the value is dropped.
void wrfmt::setFieldLong(int column, int32_t value)
{
    if (crb* r = WRFMTfieldRecordAt(*this, true))
        r->setLong(column, value);
}

bool wrfmt::isSecondListKind()
{
    int kind = fieldKind();
    return kind >= WRkindFirstSecond && kind <= WRkindLastSecond;
}

bool wrfmt::isDivider() { return fieldKind() == WRkindDivider; }

// The result is the kind under which the field's text is tokenized, detokenized and remapped. It
// follows from the field's kind and, for an entry field, from flag bit 2, so stored tokens have to
// be considered when either of these changes.
int WRFMTfieldDataClass(wrfmt& f)
{
    int kind = f.fieldKind();
    switch (kind) {
    case WRkindEntry: return bit(uint32_t(f.fieldLong(WRfldFlags)), 2) ? 1 : 0;
    case WRkindCheckBox:
    case WRkindRadio:
    case WRkindPushButton:
    case WRkindPopupMenu: return 0;
    case WRkindListBox:
    case WRkindPicture:
    case WRkindTable:
    case WRkindCheckList:
    case WRkindHeadedList:
    case WRkindDivider: return 1;
    case WRkindSubwindow: return 9;
    case WRkindExternalField:
    case WRkindFirstSecond: return 14;
    case WRkindDropList:
    case WRkindPopupList:
    case WRkindCombo: return 28;
    case WRkindComponent: {
        // The component declares its kind; without the component layer it is not found.
        const WINservices& s = WINserviceTable();
        // With no service installed, -1 falls to the default below and gives 16.
        int type = s.componentDataType ? s.componentDataType(f) : -1;
        switch (type) {
        case 2: return 6;
        case 3: return 5;
        case 4: return 3;
        case 5: return 1;
        case 6: return 2;
        case 7: return 8;
        case 8: return 25;
        default: return 16;
        }
    }
    default: return 16;
    }
}

// Answers whether the bit really changed. An unchanged word is not written, so the record is not
// fetched for change.
bool WRFMTsetFieldFlagBit(wrfmt& f, int column, int n, bool on)
{
    uint32_t old = uint32_t(f.fieldLong(column));
    uint32_t now = withBit(old, n, on);
    if (now == old)
        return false;
    f.setFieldLong(column, int32_t(now));
    return true;
}

// The container's number is the low half of the column. A field that names itself counts as having
// no container, so a walk outwards ends there.
int WRFMTgetFieldContainer(wrfmt& f)
{
    int n = int(uint32_t(f.fieldLong(WRfldContainer)) & 0xffff);
    return n == f.current_ ? 0 : n;
}

// Unsigned, so that the shift brings no sign bits into the pane. Unlike WRFMTgetFieldContainer, a
// field's own number is returned as stored.
void WRFMTgetFieldContainerAndPane(wrfmt& f, int& number, int& pane)
{
    uint32_t value = uint32_t(f.fieldLong(WRfldContainer));
    number = int(value & 0xffff);
    pane = int(value >> 16);
}

// Packs the pane into the high 16 bits and the number into the low 16: number 12 in pane 2 is
// stored as 131072 + 12 = 131084.
void WRFMTsetFieldContainer(wrfmt& f, int number, int pane)
{
    f.setFieldLong(WRfldContainer, int32_t((uint32_t(pane) << 16) | (uint32_t(number) & 0xffff)));
}

// With relative set, the line counts from the nearest divider earlier in the field's own list: 25
// below a divider on 20 gives 5. The search goes by list order, not by line, so it relies on the
// order WRFMTsortReportFields makes. With no divider before it, the field's own top is returned.
int32_t WRFMTfieldTop(wrfmt& f, bool relative)
{
    int32_t top = int16_t(f.fieldLong(WRfldTop));
    if (!relative || f.current_ < 1)
        return top;
    int saved = f.current_;
    qlist* list = nullptr;
    int32_t row = 0;
    f.rowOf(saved, list, row, false);
    // Fields of the second list are numbered from WRsecondBase on, while rowOf gives a row within
    // the list, so the base is added again to select a neighbour.
    int base = saved >= WRsecondBase ? WRsecondBase : 0;
    int32_t result = top;
    for (int32_t r = row - 1; r >= 1; --r) {
        crb* other = WRFMTselectField(f, base + r, false, false);
        if (f.fieldKind(other) == WRkindDivider) {
            result = top - int16_t(other->getLong(WRfldTop));
            break;
        }
    }
    return result;
}

// Dividers and special fields have no offset. For three kinds flag bit 26 decides, and all other
// kinds have one.
bool WRFMTusesOffset(wrfmt& f)
{
    int kind = f.fieldKind();
    if (kind == WRkindDivider || kind == WRkindSpecial)
        return false;
    if (kind == WRkindEntry || kind == WRkindFirstSecond || kind == WRkindBackground74)
        return bit(uint32_t(f.fieldLong(WRfldFlags)), 26);
    return true;
}

// Zero and negative counts read as 5, so a field whose column was not set has a usable count;
// setFieldLines stores the same default.
int32_t wrfmt::getFieldLines()
{
    int32_t n = fieldLong(WRfldLines);
    return n > 0 ? n : 5;
}

void wrfmt::setFieldLines(int32_t value) { setFieldLong(WRfldLines, value > 0 ? value : 5); }

// Types 5, 6 and 7 are cut out of the shared word. For 0x020C0003, type 5 gives 3, type 6 gives
// 0x20C & 0x1FF = 12 and type 7 gives 1. A type without a column gives 0.
int32_t WRFMTgetFieldAppearance(wrfmt& f, int type)
{
    int shift = -1;
    int column = appearanceColumn(type, shift);
    if (!column)
        return 0;
    int32_t value = f.fieldLong(column);
    return shift < 0 ? value : int32_t((uint32_t(value) >> shift) & appearanceMask(type));
}

void WRFMTsetFieldAppearance(wrfmt& f, int type, int32_t value)
{
    int shift = -1;
    int column = appearanceColumn(type, shift);
    // Bit 6 of the second flag word blocks the change without telling the caller.
    if (!column || bit(uint32_t(f.fieldLong(WRfldFlags2)), 6))
        return;
    if (shift >= 0) {
        // The other two parts of the word are read and kept. A value too wide for its part is cut
        // to the mask, so a size of 600 is stored as 88. Type 11 does not come here and replaces
        // all three parts at once.
        uint32_t packed = uint32_t(f.fieldLong(column));
        const uint32_t mask = appearanceMask(type);
        packed = (packed & ~(mask << shift)) | ((uint32_t(value) & mask) << shift);
        value = int32_t(packed);
    }
    f.setFieldLong(column, value);
}

// Types 10 and 15, and type 7 in a window, are answered before the kind is looked at, so the cases
// below do not decide them.
bool WRFMTkindHasAppearance(wrfmt& f, int type)
{
    if (type == 10 || type == 15)
        return !f.report_;
    if (type == 7 && !f.report_)
        return false;
    switch (int kind = f.fieldKind()) {
    // In a window an entry field has all the types that get this far, in a report just those from
    // 5 up.
    case WRkindEntry: return !f.report_ || type > 4;
    case WRkindListBox:
    case WRkindPicture:
    case WRkindTable:
    case WRkindSubwindow:
    case WRkindHeadedList: return true;
    case WRkindCheckBox:
    case WRkindRadio:
    case WRkindPushButton: return type != 4;
    case WRkindButtonArea:
    case WRkindDivider:
    case WRkindSpecial: return false;
    case WRkindPopupMenu:
    case WRkindDropList:
    case WRkindPopupList:
    case WRkindCombo: return type != 4 && type != 9;
    case WRkindExternalField: return type != 4 && type != 9 && type != 3;
    case WRkindIconArray: return type != 9;
    case WRkindFirstSecond:
    case WRkindBackground74:
        if (type == 4)
            return false;
        return !f.report_ || type > 3;
    case WRkindTwoPoint: return type == 1 || type == 4 || type == 9 || type == 12;
    default:
        (void)kind;
        return (type >= 1 && type <= 4) || type == 9 || type == 12 || type == 13;
    }
}

// Reading uses the current record as it stands, while the setter below fetches it for change; the
// same holds for the two text functions that follow.
std::string wrfmt::fieldColumnBytes(int column) { return WRFMTcolumnBytes(WRFMTcurrentFieldRecord(*this), column); }

void wrfmt::setFieldColumnBytes(int column, const std::string& bytes) { WRFMTsetColumnBytes(WRFMTfieldRecordAt(*this, true), column, bytes); }

std::string WRFMTgetFieldTextData(wrfmt& f) { return WRFMTcolumnBytes(WRFMTcurrentFieldRecord(f), WRfldText); }

void WRFMTsetFieldTextData(wrfmt& f, const std::string& bytes) { WRFMTsetColumnBytes(WRFMTfieldRecordAt(f, true), WRfldText, bytes); }

void wrfmt::getFieldText(strxxx& out) { WRFMTdetokenizeText(*this, WRFMTgetFieldTextData(*this), out, WRFMTfieldDataClass(*this)); }

// Tokenizes before it stores, so a text the tokenizer refuses leaves the old one in place.
bool WRFMTsetFieldText(wrfmt& f, const unsigned char* text, int32_t length)
{
    std::string tokens;
    if (!WRFMTtokenizeText(f, text, length, tokens, WRFMTfieldDataClass(f)))
        return false;
    WRFMTsetFieldTextData(f, tokens);
    return true;
}

void wrfmt::getFieldDataName(strxxx& out)
{
    crb* record = WRFMTcurrentFieldRecord(*this);
    getValueName(record ? record->getFieldVal(WRfldDataRef, false) : nullptr, out);
}

// Returns 0 on success, the parser's error for a bad name, and WRerrNoMemory when there is no
// current field or no value to write to.
int wrfmt::setFieldDataName(const unsigned char* name, int32_t length)
{
    crb* record = WRFMTfieldRecordAt(*this, true);
    fldval* v = record ? record->getFieldVal(WRfldDataRef, true) : nullptr;
    return v ? setValueName(*v, name, length) : WRerrNoMemory;
}

// Turns a stored reference into a name by way of tokens: the reference is written into a buffer
// and detokenized. A null value, a value that is no reference, or a reference that writeTokens
// refuses leaves the name empty.
void wrfmt::getValueName(fldval* stored, strxxx& out)
{
    out.set("", STRtagInternal);
    RECREF ctx = WRFMTcontextRecord(*this);
    FVALREF ref;
    if (!stored || stored->isNull() || !FVALgetFieldRef(*stored, ref, ctx))
        return;
    uint8_t buffer[512];
    int32_t length = 0;
    if (!ref.writeTokens(int32_t(sizeof buffer), buffer, length) || length <= 0)
        return;
    handle h;
    CALCtextOut text(h);
    TOKdetokenizeItem(ctx, 1, buffer, length, text);
    out.set(h.data(), h.length(), STRtagInternal);
}

// The reference is set when the result is true; a null pointer and a null value both give false,
// so a getFieldVal result can be passed in untested.
bool wrfmt::getValueReference(fldval* stored, FVALREF& ref)
{
    RECREF ctx = WRFMTcontextRecord(*this);
    return stored && !stored->isNull() && FVALgetFieldRef(*stored, ref, ctx);
}

// An empty name is no error: it returns 0 and leaves ref as reset. A caller that stores the result
// must test the length itself, as setValueName does.
int wrfmt::parseValueName(const unsigned char* name, int32_t length, FVALREF& ref)
{
    RECREF ctx = WRFMTcontextRecord(*this);
    ref.reset(ctx);
    int32_t errorStart = 0, errorEnd = 0;
    return length > 0 ? ref.parseName(ctx, name, length, errorStart, errorEnd, false) : 0;
}

// Parsed in full before the value is touched, so a bad name keeps the old reference. An empty name
// clears the value instead of storing a reset reference.
int wrfmt::setValueName(fldval& stored, const unsigned char* name, int32_t length)
{
    FVALREF ref;
    if (int error = parseValueName(name, length, ref))
        return error;
    if (length > 0)
        FVALsetFieldRef(stored, ref);
    else
        stored.setEmptyChar(0);
    return 0;
}

// ---- the main record ----

crb* wrfmt::mainRecord() { return hasRecord() ? getPropertyRecord() : nullptr; }

namespace {

// The record held in a column of another (made when create is set; made tells so).
crb* recordIn(crb* holder, int column, bool create, bool& made)
{
    made = false;
    fldval* v = holder ? holder->getFieldVal(column, create) : nullptr;
    if (!v)
        return nullptr;
    // A column that holds something other than a record counts as having none: a reader gets null,
    // and with create its content is replaced by a new record.
    if (v->type() != fftCrb) {
        if (!create)
            return nullptr;
        int e = 0;
        v->setCrb(new crb(e), true);
        made = true;
    }
    return v->getCrb(false);
}

}  // namespace

// Marks the properties slot just when the record is newly made. A caller that changes an existing
// record must mark the column and the slot itself, as setSizeSettings does.
crb* wrfmt::subRecord(int column, bool create)
{
    bool made = false;
    crb* record = recordIn(mainRecord(), column, create, made);
    if (made)
        markSlotChanged(FMTslotProperties);
    return record;
}

// The create flag also decides how the field's own record is fetched: for change, or as it stands.
crb* wrfmt::subFieldRecord(int column, bool create)
{
    bool made = false;
    return recordIn(create ? WRFMTfieldRecordAt(*this, true) : WRFMTcurrentFieldRecord(*this), column, create, made);
}

int32_t wrfmt::mainLong(int column)
{
    crb* main = mainRecord();
    return main ? main->getLong(column) : 0;
}

// Writes and marks in one step, both the column and the properties slot, so callers have nothing
// left to mark. Without a main record it does nothing.
void wrfmt::setMainLong(int column, int32_t value)
{
    if (crb* main = mainRecord()) {
        main->setLong(column, value);
        main->markChanged(column);
        markSlotChanged(FMTslotProperties);
    }
}

// Takes a mask, not a bit number, so several flags can be switched in one call; the others keep
// their state.
void wrfmt::setWindowFlag(uint32_t bits, bool on)
{
    uint32_t flags = windowFlags();
    setMainLong(WRmainFlags, int32_t(on ? flags | bits : flags & ~bits));
}

void wrfmt::getSizeSettings(sizeSettings& out)
{
    out = sizeSettings{};
    crb* r = subRecord(WRmainSize, false);
    // The first column decides for the whole record: below 1 it counts as not set, and the
    // vertical step and the flags are then not read either. Reports default to 200 by 12, windows
    // to 16 by 16.
    if (!r || r->getLong(1) < 1) {
        out.horizontal = report_ ? 200 : 16;
        out.vertical = report_ ? 12 : 16;
        return;
    }
    out.horizontal = r->getLong(1);
    out.vertical = r->getLong(2);
    out.flag3 = r->getLong(3) != 0;
    out.flag4 = r->getLong(4) != 0;
    out.flag5 = r->getLong(5) != 0;
}

void wrfmt::setSizeSettings(const sizeSettings& in)
{
    crb* r = subRecord(WRmainSize, true);
    if (!r)
        return;
    r->setLong(1, in.horizontal);
    r->setLong(2, in.vertical);
    r->setLong(3, in.flag3);
    r->setLong(4, in.flag4);
    r->setLong(5, in.flag5);
    // The main record is not null here, because subRecord found its record inside it.
    mainRecord()->markChanged(WRmainSize);
    markSlotChanged(FMTslotProperties);
}

// Builds the style word from the record: the low bits hold the style number, and bits 8 to 15 are
// gathered from scattered stored bits. A report, or a window without the record, gives 0 with all
// six flags false.
uint16_t WRFMTgetWindowStyle(wrfmt& f, bool flags[6])
{
    for (int i = 0; i < 6; ++i)
        flags[i] = false;
    crb* r = f.report_ ? nullptr : f.subRecord(WRmainStyle, false);
    if (!r)
        return 0;
    uint32_t bits = uint32_t(r->getLong(2));
    // Style 4 is not kept as a number: bit 11 stands for it, and the setter puts 0 in column 1.
    bool four = bit(bits, 11);
    uint16_t word = four ? 4 : uint16_t(r->getLong(1) & 0xff);
    word |= uint16_t(bit(bits, 0) << 8);
    // For style 4 the word's bits 9, 10 and 14 stay clear, whatever is stored.
    if (!four) {
        word |= uint16_t(bit(bits, 1) << 9);
        word |= uint16_t(bit(bits, 2) << 10);
        word |= uint16_t(bit(bits, 15) << 14);
    }
    word |= uint16_t(bit(bits, 12) << 11);
    word |= uint16_t(bit(bits, 13) << 12);
    word |= uint16_t(bit(bits, 14) << 13);
    // Bit 15 of the word gives way to bits 10 and 14: with stored bits 2 and 16 both set, a style
    // other than 4 reports 0x0400 without 0x8000.
    if (bit(bits, 16) && !bit(bits, 2) && !bit(bits, 15))
        word |= 0x8000;
    static const int flagBits[6] = {3, 4, 7, 8, 9, 10};
    // Style 4 fixes its flags: flags[3] and flags[4] are on, flags[2] is read, and the other three
    // stay false.
    if (four) {
        flags[2] = bit(bits, 7);
        flags[3] = flags[4] = true;
    } else {
        for (int i = 0; i < 6; ++i)
            flags[i] = bit(bits, flagBits[i]);
    }
    return word;
}

void WRFMTsetWindowStyle(wrfmt& f, uint16_t word, const bool flags[6])
{
    crb* r = f.report_ ? nullptr : f.subRecord(WRmainStyle, true);
    if (!r)
        return;
    // Starts from the stored bits, so those that neither table below names, such as 5 and 6, are
    // kept.
    uint32_t bits = uint32_t(r->getLong(2));
    int style = word & 0xf;
    bits = withBit(bits, 11, style == 4);
    r->setLong(1, style == 4 ? 0 : style);
    // Entry i is the stored bit for bit 8 + i of the word, the same pairs that WRFMTgetWindowStyle
    // reads. A word of 0x0104 sets bit 11 for the style and bit 0 for word bit 8, so 0x801 on an
    // empty record.
    static const int wordToBit[8] = {0, 1, 2, 12, 13, 14, 15, 16};
    for (int i = 0; i < 8; ++i)
        bits = withBit(bits, wordToBit[i], bit(word, 8 + i));
    static const int flagBits[6] = {3, 4, 7, 8, 9, 10};
    for (int i = 0; i < 6; ++i)
        bits = withBit(bits, flagBits[i], flags[i]);
    r->setLong(2, int32_t(bits));
    f.mainRecord()->markChanged(WRmainStyle);
    f.markSlotChanged(FMTslotProperties);
}

// Collects the mode from the window flags: bits 3 to 5 are the number, and further bits are moved
// to new places above it. Flags of 0x4A give number 1 plus 128 for bit 6, so 129. Without always,
// a number outside 1 to 4 gives 0 and the further bits are not reported.
int WRFMTgetWindowMode(wrfmt& f, bool always)
{
    uint32_t flags = f.windowFlags();
    int n = int((flags >> 3) & 7);
    if ((n == 0 || n > 4) && !always)
        return 0;
    int value = n;
    if (bit(flags, 6))
        value |= 128;
    if (bit(flags, 13))
        value |= 64;
    if (bit(flags, 14))
        value |= 32;
    if (bit(flags, 15))
        value |= 256;
    value |= int(((flags >> 16) & 7u) << 13);
    return value;
}

void WRFMTsetWindowMode(wrfmt& f, int value)
{
    uint32_t v = uint32_t(value);
    // 256 excludes 128, 64 and 32: when it is given, those three are dropped before anything is
    // stored.
    if (bit(v, 8))
        v &= ~0xe0u;
    uint32_t flags = f.windowFlags() & ~(7u << 3);
    flags |= (v & 0x1fu) << 3;
    flags |= ((v >> 9) & 0x7fu) << 12;
    // These four must come after the shifts, which can put bits of the value on the same places:
    // bit 3 lands on flag bit 6, and bits 10 to 12 on flag bits 13 to 15. Here they get their
    // final state.
    flags = withBit(flags, 6, bit(v, 7));
    flags = withBit(flags, 13, bit(v, 6));
    flags = withBit(flags, 14, bit(v, 5));
    flags = withBit(flags, 15, bit(v, 8));
    f.setMainLong(WRmainFlags, int32_t(flags));
}

int32_t WRFMTgetWindowColour(wrfmt& f, bool second)
{
    if (!second)
        return f.mainLong(WRmainColour);
    // Bit 0 of the window flags tells whether a second colour counts; without it the stored one is
    // ignored.
    return bit(f.windowFlags(), 0) ? f.mainLong(WRmainColour2) : WRdefaultColour;
}

void WRFMTgetWindowColours(wrfmt& f, uint32_t& first, uint32_t& second, uint16_t& pattern)
{
    first = uint32_t(WRFMTgetWindowColour(f, false));
    second = uint32_t(WRFMTgetWindowColour(f, true));
    pattern = uint16_t(f.getNibble());
    // Both colours at the default mean that the window has none of its own, so the pair is
    // replaced and the pattern dropped. A single default colour does not have this effect. The
    // test comes before the replacement of -1, as it needs the values as stored.
    if (first == uint32_t(WRdefaultColour) && second == uint32_t(WRdefaultColour)) {
        first = second = uint32_t(WRlibraryColour);
        pattern = 0;
    }
    if (first == uint32_t(-1))
        first = WRunsetFirstColour;
    if (second == uint32_t(-1))
        second = WRunsetSecondColour;
}

void WRFMTsetWindowColour(wrfmt& f, int32_t value, bool second)
{
    f.setMainLong(second ? WRmainColour2 : WRmainColour, value);
    // A second colour also switches on its flag, so storing the colour column by itself is not
    // enough.
    if (second)
        f.setWindowFlag(WRflagSecondColour, true);
}

// The columns are read as signed 16-bit numbers, so positions left of or above the origin stay
// negative.
void wrfmt::getWindowRect(int32_t& left, int32_t& right, int32_t& top, int32_t& bottom)
{
    left = int16_t(mainLong(WRmainLeft));
    right = int16_t(mainLong(WRmainRight));
    top = int16_t(mainLong(WRmainTop));
    bottom = int16_t(mainLong(WRmainBottom));
}

// Each side is cut to 16 bits before it is stored: 70000 would be kept as 4464, so callers must
// stay within -32768 to 32767.
void wrfmt::setWindowRect(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    setMainLong(WRmainLeft, int16_t(left));
    setMainLong(WRmainRight, int16_t(right));
    setMainLong(WRmainTop, int16_t(top));
    setMainLong(WRmainBottom, int16_t(bottom));
}

// Reports store the complement: 3 is kept as 12 and read back as 15 - 12. The setter does the same
// turn, so code that goes to the column directly must allow for it.
int32_t wrfmt::getNibble()
{
    int32_t n = mainLong(WRmainNibble) & 0xf;
    return report_ ? 15 - n : n;
}

void wrfmt::setNibble(int32_t value) { setMainLong(WRmainNibble, report_ ? 15 - (value & 0xf) : value & 0xf); }

std::string wrfmt::getTitleData() { return WRFMTcolumnBytes(mainRecord(), WRmainTitle); }

void wrfmt::getTitleText(strxxx& out) { WRFMTdetokenizeText(*this, getTitleData(), out); }

bool wrfmt::setTitleText(const strxxx& text) { return setTitleText(text.chars(), text.length()); }

// The limit applies to the tokens, not to the characters typed. Nothing is stored until the text
// has been tokenized, its size checked and the main record found, so each false result leaves the
// old title.
bool wrfmt::setTitleText(const unsigned char* text, int32_t length)
{
    std::string tokens;
    // A token stream cut short would be a broken calculation: a title too long is refused whole.
    if (!WRFMTtokenizeText(*this, text, length, tokens) || int32_t(tokens.size()) > WRmaxTitleBytes)
        return false;
    crb* main = mainRecord();
    if (!main)
        return false;
    WRFMTsetColumnBytes(main, WRmainTitle, tokens);
    main->markChanged(WRmainTitle);
    markSlotChanged(FMTslotProperties);
    return true;
}
