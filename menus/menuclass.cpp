// The menu class format: the class-level row, the line records, shortcut keys in their stored
// form and the notation properties of a menu class and its lines. See menuclass.h.
#include "menus/menuclass.h"

#include <cctype>
#include <cstring>

#include "calc/detokenizer.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/errors.h"
#include "core/memory.h"
#include "core/strings.h"
#include "core/texts.h"
#include "library/classref.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "menus/menunums.h"
#include "notation/item.h"
#include "notation/params.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "values/services.h"
#include "windows/wrfmt.h"

namespace {

// Columns of the class-level row.
constexpr int rowInit = 1, rowCounter = 2, rowTitle = 3, rowDisabled = 4, rowLevel = 5, rowHelp = 6, rowTopic = 7;
// Columns of a line record.
constexpr int lineText = 2, lineDisabled = 3, lineChecked = 4, lineOldKey = 5, lineCascade = 6, lineLevel = 7,
              lineHelp = 8, lineTopic = 9, lineTag = 10, lineStyle = 11, lineKey0 = 12, lineKey2Own = 15;
// Each row of the lines list holds a further record in this column, and the line columns above
// index that inner record, not the list row itself.
constexpr int lineRecordColumn = 5;

// Layout of a stored key: both keyMark bits, three modifier bits and the key in the low byte.
// Ctrl+S becomes 0x88000000 | 0x40000000 + 0x53 = 0xC8000053, and Shift+F5 becomes 0xA8000005. The
// top bit makes the stored long negative, so codes are cast to uint32_t before they are tested.
constexpr uint32_t keyMark = 0x88000000u, keyCtrl = 0x40000000u, keyShift = 0x20000000u, keyAlt = 0x10000000u;

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

std::string bytesOf(crb* record, int column) { return WRFMTcolumnBytes(record, column); }

// Pairs the write with markChanged, as setLongAt does for numbers, so a setter built on these two
// need not mark the column itself.
void setBytes(crb* record, int column, const std::string& bytes)
{
    WRFMTsetColumnBytes(record, column, bytes);
    if (record)
        record->markChanged(column);
}

// A null record is ignored, so setters can pass on a lookup that failed without testing it first.
void setLongAt(crb* record, int column, int32_t value)
{
    if (!record)
        return;
    record->setLong(column, value);
    record->markChanged(column);
}

// The names in a calculation are resolved against this class. A format without a library gets an
// empty reference, so its calculations are read and written with no class behind them.
RECREF contextOf(menufmt& f)
{
    RECREF ctx;
    if (f.library())
        ctx.setClass(f.library(), f.classNumber());
    return ctx;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Returns the length in bytes so that callers can load a text and test for an empty one in the
// same condition.
int textOrEmpty(int id, std::string& out)
{
    str255 t;
    RESloadStringConv(id, t, STRtagInternal);
    out = textOf(t);
    return int(out.size());
}

}  // namespace

// ---- construction ----

menufmt::menufmt(tqappfile* library, int32_t number, int* error) : INSTFMT(library, number, startError_)
{
    finish(error, __LINE__);
}

// Also the way a new class is made: the factory passes a null source here when it has neither a
// record nor a class number.
menufmt::menufmt(const crb* source, tqappfile* context, int* error) : INSTFMT(source, context, INSTkindMenu, startError_)
{
    finish(error, __LINE__);
}

menufmt::menufmt(crb* record, bool owns, tqappfile* context, int* error)
    : INSTFMT(record, owns, context, startError_)
{
    finish(error, __LINE__);
}

menufmt::menufmt(const instlevel& level, int* error) : INSTFMT(level, startError_) { finish(error, __LINE__); }

// The cache is handed to WRFMTrecordInCell on each record lookup and belongs to this format, so
// records read through it should not be used after the format is gone.
menufmt::~menufmt() { delete readCache_; }

// Shared end of the constructors. An error from the base class wins, and firstUse then does not
// run on a format that failed to load. The code goes to the caller when there is an error pointer;
// otherwise it is reported here, and the line number serves only that report.
int menufmt::finish(int* error, int line)
{
    int code = startError_ ? startError_ : firstUse();
    if (error)
        *error = code;
    else if (code)
        ERRreport("MENUFMT", line, true, code);
    return code;
}

// The first format over a class marks it initialised.
int menufmt::firstUse()
{
    // The row is fetched for reading, so opening a class that is already initialised does not mark
    // its properties slot as changed. Only a zero in rowInit leads to a write.
    crb* row = classRow(false);
    if (!row || row->getLong(rowInit) != 0)
        return 0;
    setLongAt(row, rowInit, 1);
    markSlotChanged(FMTslotProperties);
    return 0;
}

// With forChange the properties slot is marked as changed here, so setters have only the column
// left to mark. Ask with false when only reading, or the class will count as modified.
crb* menufmt::classRow(bool forChange)
{
    if (!hasRecord())
        return nullptr;
    crb* row = getPropertyRecord();
    if (row && forChange)
        markSlotChanged(FMTslotProperties);
    return row;
}

// ---- lines ----

int32_t menufmt::lineFromRef(int32_t ref)
{
    // References below 1000 are row numbers and the rest are line identifiers, which addLine
    // starts at 1001. Thus 3 means the third row, while 1003 is looked up among the lines and
    // stays with its line when rows move. 0 means no such line.
    int32_t count = lineCountOf();
    if (ref < 1000)
        return ref >= 1 && ref <= count ? ref : 0;
    for (int32_t line = 1; line <= count; ++line)
        if (getLineLong(line) == ref)
            return line;
    return 0;
}

// The common gate to a line's data. Rows are checked against the line count, so 0 and stale
// numbers give null. With forChange the record is asked for in changeable form and the lines slot
// is marked, but only once a record was obtained.
crb* menufmt::lineRecord(int32_t line, bool forChange)
{
    if (line < 1 || line > lineCountOf())
        return nullptr;
    qlist* list = slotList(FMTslotLines, false);
    if (!list)
        return nullptr;
    crb* record = WRFMTrecordInCell(*list, line, lineRecordColumn, forChange, readCache_);
    if (forChange && record)
        markSlotChanged(FMTslotLines);
    return record;
}

// Returns the row of the new line, or 0 when there is no record, the line limit is reached or the
// insertion fails. The counter moves only after the row exists, so a failed insertion uses up no
// identifier.
int32_t menufmt::addLine(int32_t row)
{
    if (!hasRecord() || lineCountOf() >= MNUFMTmaxLines)
        return 0;
    qlist* list = slotList(FMTslotLines, true);
    crb* cls = classRow(true);
    if (!list || !cls)
        return 0;
    // A row outside the list means append. With four rows, 2 inserts at row 2, while 0 or 9 gives
    // row 5. From here on the row reported back in made is used, not the one asked for.
    int32_t at = row >= 1 && row <= list->rowCount() ? row : list->rowCount() + 1;
    int32_t made = 0;
    if (list->insertRow(at, nullptr, 0, &made) != 0)
        return 0;
    markSlotChanged(FMTslotLines);
    // Identifiers come from a counter kept in the class row, not from the number of lines, so
    // deleting a line does not free its identifier for the next one. A counter of 7 becomes 8 and
    // the line gets 1008.
    int32_t counter = cls->getLong(rowCounter) + 1;
    setLongAt(cls, rowCounter, counter);
    setLineLong(made, counter + 1000);
    // The identifier has to be stored before this call: setTextCalc later recognises a generated
    // name by an ending equal to the line's identifier.
    nameNewLine(made);
    if (crb* record = lineRecord(made, true))
        record->setLong(lineDisabled, 0);
    return made;
}

void menufmt::deleteLine(int32_t row)
{
    if (row >= 1 && row <= lineCountOf())
        APPFMT::deleteLine(row);
}

// Overwrites a line that already exists in this format; it does not add one. False is returned
// before anything is written if either row is out of range. The copy is not announced, which is
// left to the caller.
bool menufmt::copyLine(int32_t target, menufmt& source, int32_t sourceRow, bool withMethod)
{
    if (target < 1 || target > lineCountOf() || sourceRow < 1 || sourceRow > source.lineCountOf())
        return false;
    str255 name;
    source.getLineName(sourceRow, name);
    setLineText(target, name);
    setEnabled(target, source.isEnabled(sourceRow));
    setChecked(target, source.isChecked(sourceRow));
    // Keys are copied in decoded form, so one that the source holds only as old key text is stored
    // encoded in the target. Platform 2 receives whatever key it resolves to in the source and
    // from then on has its own.
    for (int p : {1, 0, 2})
        setKey(target, p, source.getKey(sourceRow, p));
    // A style that the source derives from its old key text becomes an explicit one here, because
    // the old key text itself is not copied.
    setStyle(target, source.style(sourceRow));
    setLevelMask(target, source.levelMask(sourceRow));
    fldvalbuf topic;
    source.getHelpTopic(sourceRow, topic);
    setHelpTopic(target, topic);
    setTag(target, source.tag(sourceRow));
    fldvalbuf value;
    source.getLineValue(sourceRow, value);
    setLineValue(target, value);
    // Calculations go through their text, so that names resolve in the target class.
    auto moved = [&](const MNUcalc& from) {
        MNUcalc to;
        // If the text cannot be read in the target class, the result is an empty calculation. The
        // target's previous one is then cleared rather than left standing beside the copied
        // properties.
        if (!from.empty() && !tokenise(source.detokenise(from), from.kind, to))
            to = MNUcalc{};
        return to;
    };
    setTextCalc(target, moved(source.getTextCalc(sourceRow)), true);
    setCascadeCalc(target, moved(source.getCascadeCalc(sourceRow)));
    setHelpCalc(target, moved(source.getHelpCalc(sourceRow)));
    if (withMethod)
        copyItemFrom(target, source, sourceRow);
    return true;
}

// ---- calculations ----

crb* menufmt::holder(int32_t line, int classColumn, bool forChange)
{
    if (line == 0)
        return classColumn ? classRow(forChange) : nullptr;
    return lineRecord(line, forChange);
}

// A stored calculation is two bytes of kind, low byte first, followed by the tokens. Fewer than
// two bytes, or a kind with no tokens after it, reads as an empty calculation.
MNUcalc menufmt::calcAt(int32_t line, int column, int classColumn)
{
    MNUcalc c;
    crb* r = holder(line, classColumn, false);
    std::string bytes = bytesOf(r, line == 0 ? classColumn : column);
    if (bytes.size() < 2)
        return c;
    c.kind = int16_t(uint8_t(bytes[0]) | (uint8_t(bytes[1]) << 8));
    c.tokens = bytes.substr(2);
    if (c.tokens.empty())
        c.kind = MNUFMTcalcNone;
    return c;
}

// The inverse of calcAt. An empty calculation is stored as no bytes at all, without even its kind,
// so that it reads back as empty.
void menufmt::setCalcAt(int32_t line, int column, int classColumn, const MNUcalc& calc)
{
    crb* r = holder(line, classColumn, true);
    if (!r)
        return;
    std::string bytes;
    if (!calc.empty()) {
        bytes.push_back(char(calc.kind & 0xFF));
        bytes.push_back(char((calc.kind >> 8) & 0xFF));
        bytes += calc.tokens;
    }
    setBytes(r, line == 0 ? classColumn : column, bytes);
    markSlotChanged(line == 0 ? FMTslotProperties : FMTslotLines);
}

// Empty text succeeds with an empty calculation, which is how assigning an empty string clears a
// property. False means that the tokenizer refused the text; out is then empty, and callers keep
// the old value by not storing it.
bool menufmt::tokenise(const std::string& text, int16_t kind, MNUcalc& out)
{
    out = MNUcalc{};
    if (text.empty())
        return true;
    RECREF ctx = contextOf(*this);
    handle h;
    tokbuf tokens{&h, 0};
    int32_t errorStart = 0, errorEnd = 0;
    // Cascades name a class: they are kept as text whose calculations are bracketed, like a line's
    // text; only a calculation is read as one.
    const int16_t reading = kind == MNUFMTcalcExpression ? MNUFMTcalcExpression : MNUFMTcalcText;
    if (TOKtokenizeItem(ctx, reading, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()),
                        errorStart, errorEnd, tokens))
        return false;
    // The caller's kind is kept even though a class reference was read as plain text, so a cascade
    // can still be told from a text when it is stored. No kind at all is taken as text.
    out.kind = kind == MNUFMTcalcNone ? MNUFMTcalcText : kind;
    out.tokens.assign(reinterpret_cast<const char*>(tokens.data()), size_t(tokens.length()));
    if (out.tokens.empty())
        out.kind = MNUFMTcalcNone;
    return true;
}

// Must choose between expression and text exactly as tokenise does, or a calculation would not
// come back as the text it was made from.
std::string menufmt::detokenise(const MNUcalc& calc)
{
    if (calc.empty())
        return {};
    RECREF ctx = contextOf(*this);
    handle h;
    CALCtextOut text(h);
    const int16_t written = calc.kind == MNUFMTcalcExpression ? MNUFMTcalcExpression : MNUFMTcalcText;
    TOKdetokenizeItem(ctx, written, reinterpret_cast<const uint8_t*>(calc.tokens.data()),
                      int32_t(calc.tokens.size()), text);
    return std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length()));
}

void menufmt::setTextCalc(int32_t line, const MNUcalc& calc, bool followName)
{
    if (line != 0 && !lineRecord(line, false))
        return;
    // Has to be read before the new text is stored: the default method is ensured only when a line
    // goes from no text to some text, not on later edits.
    bool wasEmpty = getTextCalc(line).empty();
    setCalcAt(line, lineText, rowTitle, calc);
    if (line == 0)
        return;
    if (wasEmpty && !calc.empty())
        ensureDefaultMethod(line, true);
    if (!followName || (calc.kind != MNUFMTcalcText && calc.kind != MNUFMTcalcNone))
        return;
    // The name can only follow literal text, so everything from the first bracketed calculation on
    // is dropped. "Open [x]" leaves "Open " and "[x]" leaves nothing, in which case the name
    // stays. The 255 limit is what a str255 can hold.
    std::string text = detokenise(calc);
    size_t bracket = text.find('[');
    if (bracket != std::string::npos)
        text.resize(bracket);
    if (text.size() > 255)
        text.resize(255);
    if (text.empty())
        return;
    str255 current;
    getLineName(line, current);
    std::string name = textOf(current);
    // A line keeps a name of its own; one that follows its text goes on following it.
    bool generated = !name.empty() && name.find('_') != std::string::npos &&
                     name.substr(name.rfind('_') + 1) == std::to_string(getLineLong(line));
    // The name is replaced if it is empty, if it ends in an underscore and the line's own
    // identifier, or if the new text begins with it. A line named "Save" becomes "Save as" with
    // the text "Save as", but keeps "Save" when the text changes to "Store". Ampersands are left
    // out of the name.
    if (name.empty() || generated || text.compare(0, name.size(), name) == 0) {
        std::string clean;
        for (char c : text)
            if (c != '&')
                clean.push_back(c);
        setLineText(line, str255(clean.c_str(), STRtagInternal));
    }
}

bool menufmt::setTextFromText(int32_t line, const std::string& text, bool followName)
{
    MNUcalc c;
    if (!tokenise(text, MNUFMTcalcText, c))
        return false;
    setTextCalc(line, c, followName);
    return true;
}

// ---- flags and values ----

bool menufmt::isEnabled(int32_t line)
{
    crb* r = holder(line, rowDisabled, false);
    // The stored flag is the reverse of the property: 1 means disabled, so a column that was never
    // written reads as enabled. A line that does not exist counts as not enabled.
    return r && r->getLong(line == 0 ? rowDisabled : lineDisabled) == 0;
}

void menufmt::setEnabled(int32_t line, bool on)
{
    if (crb* r = holder(line, rowDisabled, true))
        setLongAt(r, line == 0 ? rowDisabled : lineDisabled, on ? 0 : 1);
}

bool menufmt::isChecked(int32_t line)
{
    crb* r = line ? lineRecord(line, false) : nullptr;
    return r && r->getLong(lineChecked) != 0;
}

void menufmt::setChecked(int32_t line, bool on)
{
    if (crb* r = line ? lineRecord(line, true) : nullptr)
        setLongAt(r, lineChecked, on ? 1 : 0);
}

// Bits 1 to 8 stand for levels 1 to 8, and a set bit means that the level is left out. Masking
// with 0x1FE drops bit 0 and everything above bit 8, here and in setLevelMask.
uint32_t menufmt::levelMask(int32_t line)
{
    crb* r = holder(line, rowLevel, false);
    return r ? uint32_t(r->getLong(line == 0 ? rowLevel : lineLevel)) & 0x1FEu : 0;
}

void menufmt::setLevelMask(int32_t line, uint32_t mask)
{
    if (crb* r = holder(line, rowLevel, true))
        setLongAt(r, line == 0 ? rowLevel : lineLevel, int32_t(mask & 0x1FEu));
}

// Lists the levels whose bit is clear, so a mask of 0 gives "12345678" and 0x1FE gives an empty
// string.
std::string menufmt::levelText(int32_t line)
{
    uint32_t mask = levelMask(line);
    std::string out;
    for (int level = 1; level <= 8; ++level)
        if (!(mask & (1u << level)))
            out.push_back(char('0' + level));
    return out;
}

// The inverse of levelText. "135" leaves out 2, 4, 6, 7 and 8, so the mask is 4 + 16 + 64 + 128 +
// 256 = 0x1D4. Order, repeats and other characters make no difference, and an empty string
// excludes all eight levels.
void menufmt::setLevelText(int32_t line, const std::string& digits)
{
    uint32_t mask = 0;
    for (int level = 1; level <= 8; ++level)
        if (digits.find(char('0' + level)) == std::string::npos)
            mask |= 1u << level;
    setLevelMask(line, mask);
}

// Always sets out: a missing record, a missing value and a null or untyped one all give an empty
// character value.
void menufmt::getHelpTopic(int32_t line, fldval& out)
{
    crb* r = holder(line, rowTopic, false);
    fldval* v = r ? r->getFieldVal(line == 0 ? rowTopic : lineTopic, false) : nullptr;
    if (v && !v->isNull() && v->type() != 0) {
        out.assign(*v);
        out.makeOwnCopy();
    } else {
        out.setEmptyChar(0);
    }
}

// The topic is a typed value, not a long or bytes, so neither helper above fits and the column is
// marked by hand. The slot was already marked when holder was asked for a changeable record.
void menufmt::setHelpTopic(int32_t line, fldval& value)
{
    crb* r = holder(line, rowTopic, true);
    if (!r)
        return;
    int column = line == 0 ? rowTopic : lineTopic;
    if (fldval* v = r->getFieldVal(column, true)) {
        v->assign(value);
        v->makeOwnCopy();
    }
    r->markChanged(column);
}

int32_t menufmt::tag(int32_t line)
{
    crb* r = line ? lineRecord(line, false) : nullptr;
    return r ? r->getLong(lineTag) : 0;
}

void menufmt::setTag(int32_t line, int32_t value)
{
    if (crb* r = line ? lineRecord(line, true) : nullptr)
        setLongAt(r, lineTag, value);
}

// Stored 0 means never set, so the style comes from the markers in the old key text. 255 is an
// explicit plain style and is returned as it stands; readLineState turns it into 0.
uint8_t menufmt::style(int32_t line)
{
    crb* r = line ? lineRecord(line, false) : nullptr;
    if (!r)
        return 0;
    int32_t s = r->getLong(lineStyle);
    if (s == 0) {
        // Never set: the old key text says it.
        uint8_t old = 0;
        MNUFMTparseOldKey(bytesOf(r, lineOldKey), old);
        return old;
    }
    return uint8_t(s);
}

// 0 is stored as 255. A plain 0 would read as never set, and the markers in the old key text would
// show through again.
void menufmt::setStyle(int32_t line, uint8_t value)
{
    if (crb* r = line ? lineRecord(line, true) : nullptr)
        setLongAt(r, lineStyle, value ? value : 255);
}

// ---- keys ----

MNUkey MNUFMTparseOldKey(const std::string& text, uint8_t& style)
{
    // The old form is modifier letters, then the key, then style markers. "SF5<B" gives style 1
    // and Shift+F5, and "AK" gives Ctrl+Alt+K. Style is filled in even when no key is left, as
    // with "<B" alone.
    MNUkey k;
    style = 0;
    std::string t = text;
    // Style markers from the end.
    while (t.size() >= 2 && t[t.size() - 2] == '<') {
        // Several markers may follow one another and their bits add up, so "<B<U" gives 1 + 4 = 5.
        // An unknown letter ends the loop and stays in the text as part of the key.
        char c = char(std::toupper(uint8_t(t.back())));
        if (c == 'B')
            style |= 1;
        else if (c == 'I')
            style |= 2;
        else if (c == 'U')
            style |= 4;
        else
            break;
        t.resize(t.size() - 2);
    }
    if (t.empty())
        return k;
    // Looks for F followed by digits at the end. In "SF12" the digits start at index 2 and the F
    // is at index 1, so only index 0 is left for modifiers. "F17" is out of range and falls
    // through to the character case, where the key is "7".
    size_t end = t.size();
    size_t digits = end;
    while (digits > 0 && isDigit(t[digits - 1]))
        --digits;
    size_t before = 0;
    if (digits < end && digits > 0 && std::toupper(uint8_t(t[digits - 1])) == 'F') {
        int n = std::atoi(t.substr(digits).c_str());
        if (n >= 1 && n <= 16) {
            k.function = true;
            k.key = uint8_t(n);
            before = digits - 1;
        }
    }
    if (!k.function) {
        k.key = uint8_t(std::toupper(uint8_t(t.back())));
        k.ctrl = true;  // a character key of this form always has Ctrl
        before = t.size() - 1;
    }
    // Only the part before the key is scanned, so that a key which is itself A, C or S is not also
    // taken as a modifier.
    for (size_t i = 0; i < before; ++i) {
        char c = char(std::toupper(uint8_t(t[i])));
        if (c == 'A')
            k.alt = true;
        else if (c == 'C')
            k.ctrl = true;
        else if (c == 'S')
            k.shift = true;
    }
    return k;
}

// Returns false without touching out when the platform does not allow the combination, so callers
// must test the result before storing anything.
bool MNUFMTencodeKey(const MNUkey& key, int platform, uint32_t& out)
{
    uint32_t code = keyMark | (key.ctrl ? keyCtrl : 0) | (key.shift ? keyShift : 0) | (key.alt ? keyAlt : 0);
    if (key.function && key.key >= 1 && key.key <= 16) {
        if (platform == 0 && key.ctrl)
            return false;
        out = code + key.key;
        return true;
    }
    // No key is valid with any modifiers. The code still carries keyMark, so a cleared key hides
    // the old key text, and modifiers can be stored before the key they belong to.
    if (key.key == 0) {
        out = code;
        return true;
    }
    const uint32_t mods = code & ~keyMark;
    // Character keys need a modifier. Platform 0 demands Ctrl and accepts Alt and Shift on top of
    // it, while the others accept Ctrl, Alt or Ctrl+Shift. Ctrl+Alt+K is thus allowed on platform
    // 0 only, and Alt+K everywhere but there.
    bool allowed = platform == 0 ? (mods == keyCtrl || mods == (keyCtrl | keyAlt) || mods == (keyCtrl | keyShift) ||
                                    mods == (keyCtrl | keyShift | keyAlt))
                                 : (mods == keyCtrl || mods == keyAlt || mods == (keyCtrl | keyShift));
    if (!allowed)
        return false;
    out = code + uint8_t(std::toupper(key.key));
    return true;
}

// Both mark bits have to be present, or the result is an empty key. Low bytes 1 to 16 are function
// keys, which cannot clash with printable characters since those start at 32.
MNUkey MNUFMTdecodeKey(uint32_t code)
{
    MNUkey k;
    if ((code & keyMark) != keyMark)
        return k;
    uint8_t low = uint8_t(code & 0xFF);
    k.function = low >= 1 && low <= 16;
    k.key = low;
    k.ctrl = code & keyCtrl;
    k.shift = code & keyShift;
    k.alt = code & keyAlt;
    return k;
}

MNUkey menufmt::getKey(int32_t line, int platform)
{
    crb* r = line ? lineRecord(line, false) : nullptr;
    if (!r || platform < 0 || platform > 2)
        return {};
    // Platform 2 uses platform 1's column until it has a key of its own, which the flag in
    // lineKey2Own records.
    int column = lineKey0 + platform;
    if (platform == 2 && r->getLong(lineKey2Own) != 1)
        column = lineKey0 + 1;
    // A number without the mark was never written by setKey, so the old key text decides. That
    // text is shared by the three platforms.
    uint32_t code = uint32_t(r->getLong(column));
    if ((code & keyMark) == keyMark)
        return MNUFMTdecodeKey(code);
    uint8_t style = 0;
    return MNUFMTparseOldKey(bytesOf(r, lineOldKey), style);
}

bool menufmt::setKey(int32_t line, int platform, const MNUkey& key)
{
    // The record is first fetched for reading and the key encoded, so a refused key leaves the
    // line unchanged and unmarked.
    crb* r = line ? lineRecord(line, false) : nullptr;
    uint32_t code = 0;
    if (!r || platform < 0 || platform > 2 || !MNUFMTencodeKey(key, platform, code))
        return false;
    r = lineRecord(line, true);
    setLongAt(r, lineKey0 + platform, int32_t(code));
    // From here on platform 2 no longer follows platform 1, even if both hold the same key.
    if (platform == 2)
        setLongAt(r, lineKey2Own, 1);
    return true;
}

std::string menufmt::keyText(int32_t line, int platform)
{
    MNUkey k = getKey(line, platform);
    if (k.empty())
        return {};
    std::string out, t;
    // Modifiers are written in the order Ctrl, Alt, Shift, with separate wording for platform 0.
    // One whose text is empty is left out.
    if (k.ctrl && textOrEmpty(platform == 0 ? MENUtextCtrl0 : MENUtextCtrl, t))
        out += t;
    if (k.alt && textOrEmpty(platform == 0 ? MENUtextAlt0 : MENUtextAlt, t))
        out += t;
    if (k.shift && textOrEmpty(MENUtextShift, t))
        out += t;
    if (k.function)
        out += "F" + std::to_string(k.key);
    else
        out.push_back(char(k.key));
    return out;
}

// Takes the modifier names out of the text one by one and reads what remains as the key. The names
// of all platforms are tried whatever platform is given, so text written for one can be assigned
// to another.
bool menufmt::setKeyText(int32_t line, int platform, const std::string& text)
{
    std::string rest = text;
    MNUkey k;
    for (int id : {MENUtextAlt0, MENUtextCtrl0, MENUtextAlt, MENUtextCtrl, MENUtextShift}) {
        std::string name;
        // An empty name has to be skipped: it would be found at position 0 of any text and switch
        // its modifier on.
        if (!textOrEmpty(id, name))
            continue;
        // Modifier names match without regard to case.
        std::string lowerRest = rest, lowerName = name;
        for (auto& c : lowerRest)
            c = char(std::tolower(uint8_t(c)));
        for (auto& c : lowerName)
            c = char(std::tolower(uint8_t(c)));
        size_t at = lowerRest.find(lowerName);
        if (at == std::string::npos)
            continue;
        // The position was found in the lower-case copy but holds for the original too, since the
        // conversion goes byte by byte and keeps the length.
        rest.erase(at, name.size());
        if (id == MENUtextShift)
            k.shift = true;
        else if (id == MENUtextCtrl || id == MENUtextCtrl0)
            k.ctrl = true;
        else
            k.alt = true;
    }
    // If only modifier names were given, the key stays 0 and setKey stores the modifiers without a
    // key. Of a remainder that is not F and a number, only the first character counts.
    if (!rest.empty()) {
        if ((rest[0] == 'F' || rest[0] == 'f') && rest.size() > 1 &&
            rest.find_first_not_of("0123456789", 1) == std::string::npos) {
            int n = std::atoi(rest.c_str() + 1);
            if (n >= 1 && n <= 15) {
                k.function = true;
                k.key = uint8_t(n);
            } else {
                k.key = 'F';
            }
        } else {
            k.key = uint8_t(std::toupper(uint8_t(rest[0])));
        }
    }
    // Platform 2 keeps the key it follows now, so that it does not change with platform 1.
    if (platform != 2) {
        crb* r = line ? lineRecord(line, false) : nullptr;
        if (r && r->getLong(lineKey2Own) != 1) {
            // This has to happen before the new key is stored, while getKey still gives platform 2
            // the key it has followed so far. An empty key is not pinned, so platform 2 then goes
            // on following.
            MNUkey two = getKey(line, 2);
            uint32_t code = 0;
            if (!two.empty() && MNUFMTencodeKey(two, 2, code)) {
                crb* w = lineRecord(line, true);
                setLongAt(w, lineKey0 + 2, int32_t(code));
                setLongAt(w, lineKey2Own, 1);
            }
        }
    }
    return setKey(line, platform, k);
}

// The integer form seen through the notation, unlike the stored code: the key in the low byte and
// the modifiers from bit 16 up. Ctrl+S is 0x10000 + 0x53 = 65619, and no key is 0 even if
// modifiers are stored.
int32_t menufmt::keyInteger(int32_t line, int platform)
{
    MNUkey k = getKey(line, platform);
    if (k.empty())
        return 0;
    return int32_t(k.key) | (k.ctrl ? 0x10000 : 0) | (k.shift ? 0x20000 : 0) | (k.alt ? 0x40000 : 0);
}

bool menufmt::setKeyInteger(int32_t line, int platform, int32_t value)
{
    MNUkey k;
    uint8_t low = uint8_t(value & 0xFF);
    k.key = low;
    k.function = low >= 1 && low <= 15;
    k.ctrl = value & 0x10000;
    k.shift = value & 0x20000;
    k.alt = value & 0x40000;
    return setKey(line, platform, k);
}

// A shortcut needs a line with text and no cascade. Only the notation asks this; setKey does not
// check it, so copyLine can set keys in any order relative to the text.
bool menufmt::canHaveKey(int32_t line)
{
    if (line < 1 || line > lineCountOf() || !getCascadeCalc(line).empty())
        return false;
    return !getTextCalc(line).empty();
}

MNUlineState menufmt::readLineState(int32_t line)
{
    MNUlineState s;
    s.text = getTextCalc(line);
    s.enabled = isEnabled(line);
    s.levelMask = levelMask(line);
    if (line == 0)
        return s;
    s.key = getKey(line, 1);
    s.style = style(line);
    if (s.style == 255)
        s.style = 0;
    s.checked = isChecked(line);
    s.tag = tag(line);
    s.hasCascade = !getCascadeCalc(line).empty();
    return s;
}

// ---- notation ----

void menufmt::announce()
{
    // The plain setters do not announce themselves; only a successful assignment through the
    // notation comes here. Code that changes several things directly can therefore announce once.
    // A format with no library or class number has nobody to tell.
    if (quiet || !library() || !classNumber())
        return;
    APPFMTbroadcastClassChange(library(), classNumber());
}

namespace {

std::string valueText(fldval* value)
{
    if (!value)
        return {};
    str255 t;
    value->getChar(t);
    t.convertCharset(STRtagInternal);
    return textOf(t);
}

void setText(fldval& result, const std::string& text)
{
    result.setChar(str255(text.c_str(), STRtagInternal), 0);
    result.makeOwnCopy();
}

// The description text of a property (operation 2).
bool describe(int text, fldval& result)
{
    std::string t;
    textOrEmpty(text, t);
    setText(result, t);
    return true;
}

}  // namespace

// Nonzero sub-operations are not handled. The buffer lives in this function because the assigned
// value may be placed in it and has to last until classAttribute has used it.
bool menufmt::classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result)
{
    if (subOperation != 0)
        return false;
    fldvalbuf given;
    return classAttribute(id, operation, WRFMTassignedValue(item, operation, parameters, given), result);
}

bool menufmt::lineProperty(void* item, int lineRef, int id, int operation, int subOperation, void* parameters,
                           fldval& result)
{
    if (subOperation != 0)
        return false;
    fldvalbuf given;
    return lineAttribute(lineFromRef(lineRef), id, operation, WRFMTassignedValue(item, operation, parameters, given),
                         result);
}

// The return value says whether the request was handled, not whether it succeeded. A refused
// assignment returns true with false in result, while an unknown property or operation returns
// false.
bool menufmt::classAttribute(int id, int operation, fldval* value, fldval& result)
{
    if (!hasRecord())
        return false;
    switch (id) {
    case MENUpropTitle:
    case MENUpropEnabled:
    case MENUpropLevels:
    case MENUpropHelpText:
    case MENUpropHelpTopic: break;
    default: return false;
    }
    if (operation == 10) {
        NOTsetBool(result, true);
        return true;
    }
    if (operation == 30) {
        NOTsetBool(result, false);
        return true;
    }
    if (operation == 2)
        return describe(id == MENUpropTitle ? MENUtextTitleHelp : id == MENUpropEnabled ? MENUtextEnabledHelp : 0,
                        result);
    if (operation == 0) {
        switch (id) {
        case MENUpropTitle: setText(result, detokenise(getTextCalc(0))); break;
        case MENUpropEnabled: NOTsetBool(result, isEnabled(0)); break;
        case MENUpropLevels: setText(result, levelText(0)); break;
        case MENUpropHelpText: setText(result, detokenise(getHelpCalc(0))); break;
        default: getHelpTopic(0, result); break;
        }
        return true;
    }
    if (operation != 9 || !value)
        return false;
    bool ok = true;
    switch (id) {
    case MENUpropTitle: ok = setTextFromText(0, valueText(value), false); break;
    // Only a clear yes enables the menu; any other state of the value, such as one that is neither
    // yes nor no, disables it.
    case MENUpropEnabled: setEnabled(0, value->getBool() == fvbYes); break;
    case MENUpropLevels: setLevelText(0, valueText(value)); break;
    case MENUpropHelpText: {
        MNUcalc c;
        // The text is tokenised before anything is stored, so one that cannot be read leaves the
        // old help text in place.
        ok = tokenise(valueText(value), MNUFMTcalcText, c);
        if (ok)
            setHelpCalc(0, c);
        break;
    }
    default: setHelpTopic(0, *value); break;
    }
    NOTsetBool(result, ok);
    if (ok)
        announce();
    return true;
}

// A line's property as read.
void menufmt::readLineProperty(int32_t line, int id, bool exists, fldval& result)
{
    switch (id) {
    case MENUpropName: {
        str255 name;
        if (exists)
            getLineName(line, name);
        setText(result, textOf(name));
        break;
    }
    case MENUpropIdent: result.setLong(lineIdent(line)); break;
    case MENUpropTag:
    case MENUpropTag2: result.setLong(tag(line)); break;
    case MENUpropLineNumber: result.setLong(exists ? line : 0); break;
    case MENUpropText: setText(result, detokenise(getTextCalc(line))); break;
    case MENUpropStyle: result.setLong(style(line)); break;
    case MENUpropEnabled: NOTsetBool(result, isEnabled(line)); break;
    case MENUpropChecked: NOTsetBool(result, isChecked(line)); break;
    case MENUpropCascade: setText(result, detokenise(getCascadeCalc(line))); break;
    case MENUpropLevels: setText(result, levelText(line)); break;
    case MENUpropKey: {
        MNUkey k = getKey(line, 1);
        // The key alone, without its modifiers, which are a property of their own. Both describe
        // platform 1; the three per-platform properties give key and modifiers together as one
        // integer.
        std::string t = k.empty() ? "" : k.function ? "F" + std::to_string(k.key) : std::string(1, char(k.key));
        setText(result, t);
        break;
    }
    case MENUpropModifiers: {
        MNUkey k = getKey(line, 1);
        result.setLong((k.ctrl ? 0x10000 : 0) | (k.shift ? 0x20000 : 0) | (k.alt ? 0x40000 : 0));
        break;
    }
    case MENUpropHelpText: setText(result, detokenise(getHelpCalc(line))); break;
    case MENUpropHelpTopic: getHelpTopic(line, result); break;
    case MENUpropKey0:
    case MENUpropKey1:
    case MENUpropKey2:
        result.setLong(keyInteger(line, id == MENUpropKey0 ? 0 : id == MENUpropKey1 ? 1 : 2));
        break;
    default: {
        getLineValue(line, result);
        APPFMTnormaliseLineValue(true, result);
        break;
    }
    }
}

// A line's property assigned: false when the value does not do.
bool menufmt::assignLineProperty(int32_t line, int id, fldval* value)
{
    bool ok = true;
    switch (id) {
    case MENUpropName: setLineText(line, str255(valueText(value).c_str(), STRtagInternal)); break;
    case MENUpropTag:
    case MENUpropTag2: setTag(line, value->getLong()); break;
    case MENUpropText: ok = setTextFromText(line, valueText(value), true); break;
    case MENUpropStyle: setStyle(line, uint8_t(value->getLong())); break;
    case MENUpropEnabled: setEnabled(line, value->getBool() == fvbYes); break;
    case MENUpropChecked: setChecked(line, value->getLong() != 0); break;
    case MENUpropCascade: {
        MNUcalc c;
        // Kept as a class reference, which tokenise reads like text, so the assigned string may
        // contain bracketed calculations.
        ok = tokenise(valueText(value), MNUFMTcalcClassRef, c);
        if (ok)
            setCascadeCalc(line, c);
        break;
    }
    case MENUpropLevels: setLevelText(line, valueText(value)); break;
    case MENUpropKey: {
        // The modifiers come from the present key of platform 1. A character key is refused
        // without a fitting modifier, so on a line with none the modifiers must be assigned first
        // and the letter after them.
        MNUkey k = getKey(line, 1);
        MNUkey parsed;
        std::string t = valueText(value);
        if (!t.empty()) {
            if ((t[0] == 'F' || t[0] == 'f') && t.size() > 1 && std::atoi(t.c_str() + 1) >= 1 &&
                std::atoi(t.c_str() + 1) <= 16) {
                // "F12" gives function key 12, while "F", "F0" and "F17" all give the letter F.
                // Any other text counts by its first character, and empty text clears the key but
                // keeps the modifiers.
                parsed.function = true;
                parsed.key = uint8_t(std::atoi(t.c_str() + 1));
            } else {
                parsed.key = uint8_t(std::toupper(uint8_t(t[0])));
            }
        }
        parsed.ctrl = k.ctrl;
        parsed.shift = k.shift;
        parsed.alt = k.alt;
        // setKey stands to the left of && so that each platform is still tried after one has
        // refused. Ctrl+F5, for instance, is refused on platform 0 but stored for 1 and 2, and the
        // result is false.
        for (int p : {1, 0, 2})
            ok = setKey(line, p, parsed) && ok;
        break;
    }
    case MENUpropModifiers: {
        MNUkey k = getKey(line, 1);
        // Same bits as in keyInteger. Only the modifiers are replaced; the key itself is taken
        // from platform 1 and written to all three.
        int32_t m = value->getLong();
        k.ctrl = m & 0x10000;
        k.shift = m & 0x20000;
        k.alt = m & 0x40000;
        for (int p : {1, 0, 2})
            ok = setKey(line, p, k) && ok;
        break;
    }
    case MENUpropHelpText: {
        MNUcalc c;
        ok = tokenise(valueText(value), MNUFMTcalcText, c);
        if (ok)
            setHelpCalc(line, c);
        break;
    }
    case MENUpropHelpTopic: setHelpTopic(line, *value); break;
    case MENUpropKey0:
    case MENUpropKey1:
    case MENUpropKey2: {
        int p = id == MENUpropKey0 ? 0 : id == MENUpropKey1 ? 1 : 2;
        // Character values are read as key text and anything else as the integer form, so what
        // keyInteger gave can be assigned back.
        ok = value->type() == fftChar ? setKeyText(line, p, valueText(value)) : setKeyInteger(line, p, value->getLong());
        break;
    }
    default:
        // Any property not named above is the line's value, since lineAttribute lets no other
        // through. The value is checked first and left alone if it does not fit.
        ok = APPFMTcanAssignLineValue(true, *value);
        if (ok)
            setLineValue(line, *value);
        break;
    }
    return ok;
}

// The counterpart of classAttribute for one line, with the same meaning of return value and
// result. A reference that matched no line arrives here as 0.
bool menufmt::lineAttribute(int32_t line, int id, int operation, fldval* value, fldval& result)
{
    if (!hasRecord())
        return false;
    const bool exists = line >= 1 && line <= lineCountOf();
    const bool keyProperty = id == MENUpropKey || id == MENUpropModifiers || id == MENUpropKey0 ||
                             id == MENUpropKey1 || id == MENUpropKey2;
    switch (id) {
    case MENUpropName:
    case MENUpropIdent:
    case MENUpropTag:
    case MENUpropTag2:
    case MENUpropLineNumber:
    case MENUpropText:
    case MENUpropStyle:
    case MENUpropEnabled:
    case MENUpropChecked:
    case MENUpropCascade:
    case MENUpropLevels:
    case MENUpropKey:
    case MENUpropModifiers:
    case MENUpropHelpText:
    case MENUpropHelpTopic:
    case MENUpropKey0:
    case MENUpropKey1:
    case MENUpropKey2:
    case MENUpropLineValue: break;
    default: return false;
    }
    if (operation == 10) {
        // Tells in advance whether an assignment could work: identifier and line number are fixed,
        // and key properties depend on canHaveKey. It has to agree with the test made before
        // assigning further down.
        bool can = id != MENUpropIdent && id != MENUpropLineNumber && (!keyProperty || canHaveKey(line));
        NOTsetBool(result, can);
        return true;
    }
    if (operation == 30) {
        NOTsetBool(result, id != MENUpropHelpText);
        return true;
    }
    if (operation == 2)
        return describe(id == MENUpropText         ? MENUtextLineTextHelp
                        : id == MENUpropEnabled    ? MENUtextEnabledHelp
                        : id == MENUpropLineNumber ? MENUtextLineNumberHelp
                                                   : 0,
                        result);
    if (operation == 0) {
        readLineProperty(line, id, exists, result);
        return true;
    }
    if (operation != 9 || !value)
        return false;
    // These refusals are answers rather than unhandled requests, so the caller gets true with
    // false in result, and nothing is announced.
    if (!exists || id == MENUpropIdent || id == MENUpropLineNumber || (keyProperty && !canHaveKey(line))) {
        NOTsetBool(result, false);
        return true;
    }
    bool ok = assignLineProperty(line, id, value);
    NOTsetBool(result, ok);
    if (ok)
        announce();
    return true;
}

// ---- the factory ----

APPFMT* MNUFMTnewFormat(int kind, tqappfile* library, int32_t number, crb* record, int& error)
{
    // A null return has two meanings that only error tells apart: with 0 the kind is not a menu
    // and another factory may take it, otherwise the menu could not be opened.
    error = 0;
    if (kind != INSTkindMenu)
        return nullptr;
    // A given record takes precedence over a number and is passed as not owned, so the caller must
    // keep it alive as long as the format. Without a record, a nonzero number opens that class
    // from the library, and 0 starts a new one.
    menufmt* f = record ? new menufmt(record, false, library, &error)
               : number ? new menufmt(library, number, &error)
                        : new menufmt(static_cast<const crb*>(nullptr), library, &error);
    // The constructor has put its error in the caller's variable, so the half-made format can be
    // deleted here and is never handed out.
    if (error) {
        delete f;
        return nullptr;
    }
    return f;
}
