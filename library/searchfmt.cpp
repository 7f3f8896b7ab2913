// The class format of search classes. See searchfmt.h.
#include "library/searchfmt.h"

#include <algorithm>
#include <memory>
#include <string>

#include "calc/services.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "datafile/dmforwards.h"
#include "calc/valueref.h"
#include "core/strings.h"
#include "library/libfile.h"
#include "library/linktable.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Columns of the line list.
enum : int {
    // Positions count from 1 and follow the order of lineColumns below. readLines and writeLines
    // share them, so a number and its descriptor have to move together, and lists already stored
    // in classes depend on both.
    colKind = 1,
    colField = 2,
    colValue = 3,
    colText4 = 4,
    colText5 = 5,
    colNumber6 = 6,
    colFlags = 7,
    colComment = 8,
    colLevel = 9,
};

const LSTcolumnDesc lineColumns[] = {
    {fftInteger, 0, 0, 0},          {fftBinary, 0, 0, 0},           {fftBinary, 0, 0, 0},
    {fftChar, 0, 100000000, 0},     {fftChar, 0, 100000000, 0},     {fftInteger, 0, 0, 0},
    {fftInteger, 0, 0, 0},          {fftBinary, 0, 0, 0},           {fftInteger, 0, 0, 0},
    {20, 0, 0, 0},
};

// Notation ids of a line's properties.
enum : int {
    propNumber = 1,
    propComment = 2,
    propValid = 10,
    propCurrent = 25,
    propText4 = 400,
    propValueText = 436,  // assigning makes the value a calculation
    propFieldName = 443,
    propValueAsIs = 444,  // assigning keeps the value's form
    propFlag0Inverted = 446,
    propFlag3 = 448,
    propNumber6 = 532,
    propFlag1 = 552,
    propKind = 570,
    propFlag2 = 634,
    propText5 = 724,
    propLevel = 768,
};

// The bytes are copied out, so the result does not depend on the cell staying alive. A missing
// cell, a null value and a value without bytes all give an empty vector.
std::vector<uint8_t> bytesOf(fldval* v)
{
    std::vector<uint8_t> out;
    if (!v || v->isNull())
        return out;
    unsigned char* d = nullptr;
    int32_t n = 0;
    v->getRaw(d, n);
    if (d && n > 0)
        out.assign(d, d + n);
    return out;
}

// Converts a copy, so a list cell or a caller's result keeps its own type and encoding. The value
// is made character data first, because the character set conversion and getCharPtr work on text.
std::string textOf(fldval* v)
{
    if (!v || v->isNull())
        return {};
    fldval copy;
    copy.assign(*v);
    if (copy.type() != fftChar)
        copy.convToChar(0, false);
    if (copy.getEncoding() != STRtagInternal)
        copy.convCharset(STRtagInternal);
    const unsigned char* d = nullptr;
    int32_t n = 0;
    int encoding = 0;
    copy.getCharPtr(d, n, encoding);
    return std::string(reinterpret_cast<const char*>(d), size_t(n > 0 ? n : 0));
}

void setText(fldval& v, const std::string& s) { v.setCharData(STRtagInternal, s.data(), int32_t(s.size()), 0); }

void setBytes(fldval& v, const std::vector<uint8_t>& b) { v.setData(fftBinary, b.data(), int32_t(b.size()), 0); }

bool isConnector(int kind) { return kind == SRCHand || kind == SRCHor; }

}  // namespace

// The operators follow the six plain kinds without a gap, although their numbers start at 10: kind
// 5 gives 255, kind 10 gives 250 + 6 + 0 = 256 and kind 23 gives 269. Kinds 6 to 9 have no
// constant and give 0.
int SRCHFMTconstOfKind(int kind)
{
    if (kind >= SRCHempty && kind <= SRCHor)
        return SRCHFMTfirstKindConst + kind;
    if (kind >= SRCHfirstOperator && kind <= SRCHlastOperator)
        return SRCHFMTfirstKindConst + 6 + (kind - SRCHfirstOperator);
    return 0;
}

// The inverse of SRCHFMTconstOfKind: 253 gives kind 3, and 257 gives n = 7, so operator 10 + 1 =
// 11.
int SRCHFMTkindOfConst(int constant)
{
    int n = constant - SRCHFMTfirstKindConst;
    if (n < 0 || constant > SRCHFMTlastKindConst)
        return -1;
    return n <= SRCHor ? n : SRCHfirstOperator + (n - 6);
}

// A class that cannot be opened ends the constructor with its error and no lines read. Otherwise
// the options row is set up before the lines are read, for new and existing classes alike; setUp
// leaves a row alone that already carries its mark.
searchfmt::searchfmt(tqappfile* library, int32_t number, int& error)
    : APPFMT(nullptr, library, SRCHFMTkind, error)
{
    if (library && number) {
        // A class of the library: the new record made by the base is let go for the library's.
        int e = 0;
        APPFMT held(library, number, e);
        if (e) {
            error = e;
            return;
        }
        // The record has to be taken over here, while held still exists; held is destroyed at the
        // end of this block.
        rebind(held);
    }
    if (error || !hasRecord())
        return;
    setUp();
    readLines();
}

// Names the class itself as the place where references are resolved. Reading the field tokens,
// remapping them and converting value text all use this same context, so a stored reference keeps
// its meaning between them.
RECREF searchfmt::context() const
{
    RECREF ctx;
    ctx.owner = library();
    ctx.classId = REFbiasClass(classNumber());
    return ctx;
}

void searchfmt::setUp()
{
    crb* row = getPropertyRecord();
    // Column 1 is the mark that the defaults were given. Any nonzero value there keeps options
    // that were changed later from being overwritten when the class is opened again.
    if (!row || row->getLong(SRCHFMToptSetUp) != 0)
        return;
    row->setLong(SRCHFMToptSetUp, 1);
    row->setLong(SRCHFMToptFlag4, 1);
    row->setLong(SRCHFMToptNumber, SRCHFMTdefaultNumber);
    markSlotChanged(FMTslotProperties);
}

// Gives 0 both for a stored zero and when there is no record or options row.
int32_t searchfmt::option(int column)
{
    crb* row = hasRecord() ? getPropertyRecord() : nullptr;
    return row ? row->getLong(column) : 0;
}

void searchfmt::setOption(int column, int32_t value)
{
    if (crb* row = hasRecord() ? getPropertyRecord() : nullptr) {
        row->setLong(column, value);
        // Changing the row alone does not tell the record about it; the slot has to be marked as
        // well. Without a row nothing is stored and nothing is marked.
        markSlotChanged(FMTslotProperties);
    }
}

// Replaces the lines in memory. They are cleared before the slot is looked at, so a slot that is
// missing, or holds something other than a list of rows, leaves a search without lines.
void searchfmt::readLines()
{
    lines.lines.clear();
    lines.setLine(0);
    int error = 0;
    fldval* slot = getSlot(FMTslotLines, false, error);
    qlist* list = slot && slot->type() == fftList ? slot->getList(false, true, false) : nullptr;
    if (!list || list->isRow())
        return;
    RECREF ctx = context();
    int32_t count = std::min<int32_t>(list->rowCount(), SRCHmaxLines);
    for (int32_t r = 1; r <= count; ++r) {
        srchrow line;
        auto cell = [&](int c) { return list->getColValRef(r, c, false); };
        if (fldval* v = cell(colKind))
            line.kind = v->getLong();
        std::vector<uint8_t> field = bytesOf(cell(colField));
        if (!field.empty()) {
            int32_t end = int32_t(field.size());
            // Tokens that do not read may leave the reference partly filled, so it is reset to an
            // empty one. The rest of the row is still taken.
            if (!line.field.readTokens(ctx, field.data(), 0, end))
                line.field.reset(ctx);
        }
        line.value = bytesOf(cell(colValue));
        line.text4 = textOf(cell(colText4));
        line.text5 = textOf(cell(colText5));
        if (fldval* v = cell(colNumber6))
            line.number6 = v->getLong();
        if (fldval* v = cell(colFlags))
            line.flags = uint8_t(v->getLong() & 0x0F);
        line.comment = bytesOf(cell(colComment));
        if (fldval* v = cell(colLevel))
            line.level = v->getLong();
        lines.lines.push_back(std::move(line));
    }
}

// Builds a complete new list from the lines in memory and puts it in place of the slot's old one;
// no single row is updated in place.
void searchfmt::writeLines()
{
    int error = 0;
    fldval* slot = getSlot(FMTslotLines, true, error);
    if (!slot)
        return;
    std::unique_ptr<qlist> list(qlist::newFromDef(lineColumns));
    if (!list)
        return;
    for (const srchrow& line : lines.lines) {
        int32_t r = 0;
        if (list->addRow(&r) != 0)
            break;
        fldval v;
        v.setLong(line.kind);
        list->putColVal(r, colKind, v);
        uint8_t field[64];
        int32_t n = 0;
        // The cell is written only for a line that has a field and whose tokens fit the 64 bytes.
        // Otherwise it stays unset, and readLines then leaves the field empty.
        if (line.field.getKind() && line.field.writeTokens(sizeof field, field, n)) {
            setBytes(v, std::vector<uint8_t>(field, field + n));
            list->putColVal(r, colField, v);
        }
        setBytes(v, line.value);
        list->putColVal(r, colValue, v);
        setText(v, line.text4);
        list->putColVal(r, colText4, v);
        setText(v, line.text5);
        list->putColVal(r, colText5, v);
        v.setLong(line.number6);
        list->putColVal(r, colNumber6, v);
        v.setLong(line.flags & 0x0F);
        list->putColVal(r, colFlags, v);
        setBytes(v, line.comment);
        list->putColVal(r, colComment, v);
        v.setLong(line.level);
        list->putColVal(r, colLevel, v);
    }
    // Ownership passes from the unique_ptr to the slot here, so the list must not be used or freed
    // by this method afterwards.
    slot->setList(list.release(), true, false);
    markSlotChanged(FMTslotLines);
}

// The order matters: the empty end lines are dropped first, the rest goes into the slot, and only
// then does the base save the record. Saving earlier would store the previous list.
int searchfmt::saveClass(bool now)
{
    lines.release();
    writeLines();
    return APPFMT::saveClass(now);
}

// The lines in memory are remapped and then written to the slot, so both agree. The base method
// runs in every case, also without a table, and its result is the one returned.
int searchfmt::remapReferences(void* linkTable, bool flag)
{
    auto* table = static_cast<klinktab*>(linkTable);
    if (table) {
        RECREF ctx = context();
        bool any = false;
        for (srchrow& line : lines.lines) {
            // Both parts are remapped as 32-bit locals and stored back only on a change; number is
            // narrowed to 16 bits again.
            int32_t kind = line.field.kind, number = line.field.number;
            if (kind < 1)
                continue;
            bool changed = false;
            CLIPremapRefParts(ctx, kind, number, *table, changed);
            if (changed) {
                line.field.kind = kind;
                line.field.number = int16_t(number);
                any = true;
            }
        }
        if (any)
            writeLines();
    }
    return APPFMT::remapReferences(linkTable, flag);
}

namespace {

// The properties of one line, read (operation 0) or assigned (9) through result; each step
// answers whether the property was handled (false: unknown here, or a value the line cannot take).
struct lineAccess {
    srchfmt& lines;
    // Refers to the element inside lines.lines, so the vector must not grow or shrink while this
    // object is in use.
    srchrow& row;
    int operation;
    fldval& result;

    // With inverted, a set bit reads as no. For flags 5 and bit 0, reading gives no; assigning yes
    // makes on false and clears the bit, leaving 4.
    bool flagBit(int bit, bool inverted)
    {
        if (operation == 0) {
            result.setBool(((row.flags >> bit) & 1) != inverted ? fvbYes : fvbNo, 0);
        } else if (operation == 9) {
            bool on = (result.getLong() != 0) != inverted;
            row.flags = uint8_t(on ? row.flags | (1 << bit) : row.flags & ~(1 << bit));
        }
        return true;
    }

    bool text(std::string& field)
    {
        if (operation == 0)
            setText(result, field);
        else if (operation == 9)
            field = textOf(&result);
        return true;
    }

    // The comment is stored behind its form byte.
    bool comment()
    {
        if (operation == 0) {
            // Skips the form byte. An empty comment has no such byte, so the offset is then 0;
            // stepping by 1 would pass the end.
            std::string s(row.comment.begin() + (row.comment.empty() ? 0 : 1), row.comment.end());
            setText(result, s);
        } else {
            std::string s = textOf(&result);
            row.comment.assign(1, uint8_t(SRCHformComment));
            row.comment.insert(row.comment.end(), s.begin(), s.end());
        }
        return true;
    }

    bool fieldName()
    {
        // Stays empty when no name resolver is installed or the line has no field, and the
        // property then reads as empty text.
        str255 name;
        FVALREF field;
        if (const auto& nameOf = CALCresolverOps().getRefName; nameOf && lines.getLineField(field) && field.getKind())
            nameOf(field, false, false, name);
        result.setChar(name, 0);
        return true;
    }

    // An assignment reads the whole line, changes only its kind and writes it back, so field,
    // value and the rest are kept.
    bool kind()
    {
        srchline line;
        lines.readLine(line);
        if (operation == 0) {
            result.setConstOrLong(SRCHFMTfirstKindConst, SRCHFMTlastKindConst, SRCHFMTconstOfKind(line.kind));
            return true;
        }
        int kind = SRCHFMTkindOfConst(result.getLong());
        if (kind < 0 || kind == SRCHcomparison)
            return false;  // not a kind a line can be given
        line.kind = int16_t(kind);
        lines.writeLine(line);
        return true;
    }

    // The value as text; assigned, it is tokenized in the class's context (as a calculation for
    // asCalculation, else in the form the line has).
    bool value(const RECREF& ctx, bool asCalculation)
    {
        srchline line;
        lines.readLine(line);
        if (operation == 0) {
            handle shown;
            if (line.valueLength > 0)
                DMdetokenize(ctx, line.form, line.value, line.valueLength, shown);
            std::string s(reinterpret_cast<const char*>(shown.data()), size_t(std::max(shown.length(), 0)));
            setText(result, s);
            return true;
        }
        if (asCalculation) {
            // Set before the form is checked below, so a line of any form can be turned into a
            // calculation, while the as-is property accepts only forms 0 and 1.
            line.form = 1;
            line.quoted = 1;
        }
        std::string s = textOf(&result);
        if (line.form != 0 && line.form != 1)
            return false;  // a form this line cannot be given text in
        handle h;
        tokbuf out{&h, 0};
        int32_t end = int32_t(s.size()), es = 0, ee = 0;
        const auto* text = reinterpret_cast<const uint8_t*>(s.data());
        int error = line.form == 1 ? TOKtokenize(ctx, text, 0, end, nullptr, es, ee, out)
                                   : TOKtokenizeText(ctx, text, 0, end, nullptr, es, ee, out);
        // Checked before the copy, because line.value has a fixed capacity. A calculation line may
        // use all of it; other kinds have the operand limit.
        int32_t limit = line.kind == SRCHcalculation ? SRCHvalueCapacity : SRCHmaxOperand;
        if (error || h.length() > limit)
            return false;  // text that does not parse, or does not fit, changes nothing
        std::copy_n(h.data(), h.length(), line.value);
        line.valueLength = int16_t(h.length());
        lines.writeLine(line);
        return true;
    }

    bool level(int lineRef)
    {
        if (operation == 0)
            result.setLong(lines.lineLevel(lineRef));
        else
            row.level = std::max<int32_t>(result.getLong(), 0);
        return true;
    }
};

}  // namespace

bool searchfmt::lineProperty(void*, int lineRef, int id, int operation, int subOperation, void*, fldval& result)
{
    if (subOperation != 0 || lineRef < 1 || lineRef > int(lines.lines.size()))
        return false;
    // readLine, writeLine and getLineField take no line number and work on the current line. So
    // lineRef is made current for the access, and the caller's line is put back below, whether or
    // not the property was handled.
    int saved = lines.currentLine();
    lines.setLine(lineRef);
    srchrow& row = lines.lines[size_t(lineRef - 1)];
    lineAccess access{lines, row, operation, result};
    bool readOnly = id == propNumber || id == propValid || id == propNumber6 || id == propFieldName;
    bool known = true;
    if (operation == 10) {
        // Answers by the same conditions that refuse an assignment in the next branch; a change to
        // one needs the other. The level can be assigned only on and/or lines.
        bool can = !readOnly && (id != propLevel || isConnector(row.kind));
        result.setBool(can ? fvbYes : fvbNo, 0);
    } else if (operation == 9 && (readOnly || (id == propLevel && !isConnector(row.kind)))) {
        known = false;
    } else {
        switch (id) {
        case propNumber: setText(result, std::to_string(lineRef)); break;
        case propCurrent: result.setLong(lineRef); break;
        case propValid: result.setBool(fvbYes, 0); break;
        case propComment: known = access.comment(); break;
        case propText4: known = access.text(row.text4); break;
        case propText5: known = access.text(row.text5); break;
        case propNumber6: result.setLong(row.number6); break;
        case propFlag0Inverted: known = access.flagBit(0, true); break;
        case propFlag1: known = access.flagBit(1, false); break;
        case propFlag2: known = access.flagBit(2, false); break;
        case propFlag3: known = access.flagBit(3, false); break;
        case propFieldName: known = access.fieldName(); break;
        case propKind: known = access.kind(); break;
        case propValueText:
        case propValueAsIs: known = access.value(context(), id == propValueText); break;
        case propLevel: known = access.level(lineRef); break;
        default: known = false; break;
        }
    }
    lines.setLine(saved);
    // Each accepted assignment rebuilds the stored list at once; reads, queries and refused values
    // leave the slot untouched.
    if (known && operation == 9)
        writeLines();
    return known;
}
