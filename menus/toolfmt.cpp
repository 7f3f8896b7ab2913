// The class format of toolbar classes: see toolfmt.h.
#include "menus/toolfmt.h"

#include <algorithm>
#include <cstring>

#include "calc/detokenizer.h"
#include "calc/evaluator.h"
#include "calc/fieldref.h"
#include "calc/services.h"
#include "calc/tokenizer.h"
#include "core/errors.h"
#include "core/texts.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "menus/services.h"
#include "notation/item.h"
#include "notation/memberitems.h"
#include "notation/params.h"
#include "notation/remaprefs.h"
#include "notation/typenames.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "values/services.h"

namespace {

// These limits count bytes. maxText and maxHelp cut what buildControlDesc hands over, while the
// stored class keeps its full values; maxName cuts the name that setTextCalc makes out of a
// control's text.
constexpr int maxText = 80, maxHelp = 255, maxName = 255;

// A null value gives an empty string, and a value that is not of character type is converted
// through a str255 first. Character data is taken by pointer and length, so zero bytes inside it
// survive; readTokens depends on this, because token bytes are read through here as well.
std::string textOf(fldval& v)
{
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    if (v.isNull())
        return {};
    if (v.type() != fftChar) {
        str255 s;
        v.getChar(s);
        return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
    }
    v.getCharPtr(data, length, encoding);
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
}

// The length is passed along with the data, so a zero byte does not end the text. writeTokens
// stores token bytes through this function and needs that.
void setText(fldval& v, const std::string& text) { v.setCharData(1, text.data(), int32_t(text.size()), 0); }

bool truthy(fldval& v)
{
    bool ok = false;
    return v.getLongConv(ok) != 0;
}

int32_t longOf(fldval& v)
{
    bool ok = false;
    return v.getLongConv(ok);
}

// Operation codes of the class-format attribute protocol.
enum : int { opGet = 0, opText = 2, opAssign = 9, opCanAssign = 10, opConstants = 29, opTakesCalc = 30, opList = 50 };

// The value an assignment gives: parameter 1 of the request, or (asked without parameters, as
// inherited values are copied down) the item itself. Null for other operations and no value.
fldval* assignedValue(int operation, void* item, notationparams* params, fldvalbuf& given)
{
    // Null here means there is nothing to assign, and classProperty and controlProperty test for
    // it before they store anything.
    if (operation != opAssign)
        return nullptr;
    // When parameters are present, only parameter 1 counts: if it cannot be read the answer is
    // null, and the item is not used in its place. The returned pointer is then the caller's own
    // buffer, which has to outlive the use of the value.
    if (params)
        return params->get(1, given) ? &given : nullptr;
    return static_cast<fldval*>(item);
}

// Operation 2: the description text of a property.
bool describeInto(int text, fldval& result)
{
    str255 s;
    NOTgetItemText(text, s);
    result.setChar(s, 0);
    return true;
}

// The events a control of a kind sends (property 956).
std::vector<int> eventsOfKind(int kind)
{
    // The test relies on the kinds from the drop list to the font size being numbered without a
    // gap. The order of the codes matters too, as controlEventsProperty lists them in just this
    // order.
    if (kind >= TOOLkindDropList && kind <= TOOLkindFontSize)
        return {4, 3, 5};
    if (kind == TOOLkindSeparator || kind == TOOLkindMenu)
        return {};
    return {5};
}

}  // namespace

// ---- construction ----

toolfmt::toolfmt(tqappfile* library, int32_t number, int* error) : INSTFMT(library, number, startError)
{
    finish(error, __LINE__);
}

toolfmt::toolfmt(const crb* source, tqappfile* context, int* error)
    : INSTFMT(source, context, TOOLclassKind, startError)
{
    finish(error, __LINE__);
}

toolfmt::toolfmt(crb* record, bool owns, tqappfile* context, int* error) : INSTFMT(record, owns, context, startError)
{
    finish(error, __LINE__);
}

toolfmt::toolfmt(const instlevel& level, int* error) : INSTFMT(level, startError) { finish(error, __LINE__); }

// The end of all four constructors. The base constructor has left its result in startError: a
// caller that gave an error pointer gets the code, zero on success, and no report is made; without
// a pointer a failure is reported with the line of the constructor that ran. After a failure
// initialise is skipped, so a class that did not load is neither changed nor stored.
void toolfmt::finish(int* error, int line)
{
    int code = startError;
    if (error)
        *error = code;
    if (code) {
        if (!error)
            ERRreport("TOOLFMT", line, true, code);
        return;
    }
    initialise();
}

// A class never opened as a toolbar gets its first settings and is stored at once.
void toolfmt::initialise()
{
    if (!hasRecord())
        return;
    // The initialised column makes this happen once per class: when it is non-zero the settings
    // are left as they are. It is set together with the defaults, so both are stored by the same
    // save.
    crb* row = getPropertyRecord();
    if (!row || row->getLong(TOOLcolInitialised) != 0)
        return;
    row->setLong(TOOLcolInitialised, 1);
    // A zero mask excludes no level, since a set bit is what leaves a level out (see levelText).
    row->setLong(TOOLcolLevelMask, 0);
    row->setLong(TOOLcolDockPosition, 1);
    row->markChanged(TOOLcolInitialised);
    // The slot has to be marked before saveClass runs, as the row was fetched directly here and
    // not through classRow(true), which would have marked it.
    markSlotChanged(FMTslotProperties);
    if (library())
        saveClass(true);
}

// Names this class as the place where tokens are read, written and evaluated. Without a library
// the reference stays unset. It is built anew at each call, so callers keep it in a local for as
// long as they pass its address on.
RECREF toolfmt::context()
{
    RECREF ctx;
    if (library())
        ctx.setClass(library(), classNumber());
    return ctx;
}

// Asking for writing marks the properties slot as changed before the caller has written a value,
// so the setters need no marking of their own. Getters must pass false, or merely reading a
// setting would make the class count as changed. Null when the class has no record.
crb* toolfmt::classRow(bool forWriting)
{
    crb* row = hasRecord() ? getPropertyRecord() : nullptr;
    if (row && forWriting)
        markSlotChanged(FMTslotProperties);
    return row;
}

// ---- tokenised columns ----

TOOLtokens toolfmt::readTokens(crb* record, int column)
{
    TOOLtokens t;
    fldval* v = record ? record->getFieldVal(column, false) : nullptr;
    std::string bytes = v ? textOf(*v) : std::string();
    if (bytes.empty())
        return t;
    // The first stored byte is the encoding and the rest is the token data: six bytes beginning
    // with 1 give encoding 1 and five bytes of data. The cast keeps an encoding above 127 from
    // turning negative.
    t.encoding = static_cast<unsigned char>(bytes[0]);
    t.data = bytes.substr(1);
    // An encoding byte with no data after it reads as encoding 16, the same value tokenize gives
    // when a text leaves no tokens.
    if (t.data.empty())
        t.encoding = 16;
    return t;
}

void toolfmt::writeTokens(crb* record, int column, const TOOLtokens& tokens)
{
    fldval* v = record ? record->getFieldVal(column, true) : nullptr;
    // A missing record ends here without a word, which lets setters pass on the result of classRow
    // or controlRecord unchecked.
    if (!v)
        return;
    // Empty tokens are stored as an empty column and not as a lone encoding byte, so readTokens
    // finds no bytes and answers default tokens.
    if (tokens.empty()) {
        v->setEmptyChar(0);
        return;
    }
    std::string bytes(1, char(tokens.encoding));
    bytes += tokens.data;
    setText(*v, bytes);
}

bool toolfmt::tokenize(const std::string& text, int encoding, TOOLtokens& out)
{
    // The result is cleared before anything can fail, so after a false answer it holds no
    // leftovers. Empty text succeeds with empty tokens, and that is how a title or tooltip is
    // cleared.
    out = TOOLtokens{};
    if (text.empty())
        return true;
    RECREF ctx = context();
    handle h;
    tokbuf tokens{&h, 0};
    int32_t errorStart = 0, errorEnd = 0;
    // A non-zero answer is a failure. The error positions are required by the call but not passed
    // on: callers learn only that the text was refused.
    if (TOKtokenizeItem(ctx, encoding, reinterpret_cast<const uint8_t*>(text.data()), int32_t(text.size()), errorStart,
                        errorEnd, tokens))
        return false;
    out.encoding = encoding;
    // The token bytes live in the local handle, so they are copied out before it goes.
    out.data.assign(reinterpret_cast<const char*>(tokens.data()), size_t(tokens.length()));
    if (out.data.empty())
        out.encoding = 16;
    return true;
}

// The reverse of tokenize, done in this class's context. copyLine relies on the pair: the source
// class turns its tokens into text, and the target class turns that text into its own tokens.
std::string toolfmt::detokenize(const TOOLtokens& tokens)
{
    if (tokens.empty())
        return {};
    RECREF ctx = context();
    handle h;
    CALCtextOut text(h);
    TOKdetokenizeItem(ctx, tokens.encoding, reinterpret_cast<const uint8_t*>(tokens.data.data()),
                      int32_t(tokens.data.size()), text);
    return std::string(reinterpret_cast<const char*>(h.data()), size_t(h.length()));
}

// Calculates the tokens in this class's context and asks for a character result. A failed
// calculation gives the same empty string as empty tokens, so callers cannot tell the two apart.
// The parameter block only points at the local context and at the token data, so it is good for
// this one call.
std::string toolfmt::evaluate(const TOOLtokens& tokens)
{
    if (tokens.empty())
        return {};
    RECREF ctx = context();
    CALCparam p;
    p.context = &ctx;
    p.kind = int16_t(tokens.encoding);
    p.data = reinterpret_cast<const uint8_t*>(tokens.data.data());
    p.length = int32_t(tokens.data.size());
    fldvalbuf result;
    if (CALCevaluate(nullptr, p, fftChar, 0, result))
        return {};
    return textOf(result);
}

// ---- lines ----

int toolfmt::lineCount() { return hasRecord() ? int(APPFMT::lineCount(false)) : 0; }

// Adds a line and answers its number, or 0 when there is no record, the class is full or the list
// did not grow. The position is pulled into range first: with 3 lines, 9 becomes 4 and 0 becomes
// 1.
int toolfmt::addLine(int position)
{
    int count = lineCount();
    if (!hasRecord() || count >= TOOLmaxLines)
        return 0;
    position = std::clamp(position, 1, count + 1);
    // Asking for the row after the last grows the list by that row; any other is inserted.
    qlist* list = lineListAt(position, true);
    if (!list || list->isRow())
        return 0;
    // With 3 lines, asking for position 4 has already made the list 4 rows long, so nothing is
    // inserted; for position 2 the count is still 3 and a row is inserted there.
    if (list->rowCount() == count && list->insertRow(position, nullptr, 0) != 0)
        return 0;
    // Only an exact growth by one goes on, so a failed addition uses up no identifier.
    if (list->rowCount() != count + 1)
        return 0;
    markSlotChanged(FMTslotLines);
    crb* row = classRow(true);
    // The identifier comes from a counter kept in the class and not from the line count. After
    // three additions and one deletion the next line gets counter 4, not the 3 that a surviving
    // line may still hold.
    int32_t counter = row->getLong(TOOLcolIdentCounter) + 1;
    row->setLong(TOOLcolIdentCounter, counter);
    setLineLong(position, TOOLfirstIdent + counter);
    nameNewLine(position);
    return position;
}

void toolfmt::deleteLine(int line)
{
    if (lineInRange(line))
        APPFMT::deleteLine(line);
}

void toolfmt::moveLine(int from, int to)
{
    int count = lineCount();
    if (from < 1 || from > count || to < 1 || to > count || from == to)
        return;
    // The rows are taken from a full copy of the list, because each step overwrites a row that a
    // later step may need as its source. If the copy fails, nothing has been changed yet.
    qlist* list = lineListAt(from, true);
    int error = 0;
    qlist copy(nullptr, false, false, error);
    if (!list || copy.copyFrom(*list) != 0)
        return;
    // Row i of the new order comes from the old row source(i): the moved line lands at `to`, the
    // lines between shift by one towards `from`.
    for (int i = std::min(from, to); i <= std::max(from, to); ++i) {
        // Moving 2 to 4 fills row 2 from 3, row 3 from 4 and row 4 from 2. Moving 4 to 2 fills row
        // 2 from 4, row 3 from 2 and row 4 from 3. Rows outside the span are not touched.
        int source = i == to ? from : (from < to ? i + 1 : i - 1);
        list->copyRow(i, copy, source);
    }
    markSlotChanged(FMTslotLines);
}

// Overwrites an existing line with a line of this or another toolbar class. The target keeps its
// own identifier, since that is not among the copied values; the caller must have added the line
// beforehand. Nothing happens when either line is out of range.
void toolfmt::copyLine(int line, toolfmt& source, int sourceLine, bool withMethod)
{
    if (!lineInRange(line) || !source.lineInRange(sourceLine))
        return;
    str255 name;
    source.getLineName(sourceLine, name);
    // The name is set before the text, because setTextCalc further down derives a name only for a
    // line that has none. A named source therefore keeps its name, and an unnamed one gets a name
    // from its text.
    setLineText(line, name);
    fldvalbuf value;
    source.getLineValue(sourceLine, value);
    setLineValue(line, value);
    // This pointer may lead into the source's read cache, which the next read of a control of that
    // class replaces. It is used for the plain and the value columns only; the token loop below
    // reads the source again and must not be moved above them.
    crb* from = source.controlRecord(sourceLine, false);
    crb* to = controlRecord(line, true);
    if (!from || !to)
        return;
    static const int plain[] = {TOOLctlKind,      TOOLctlActive,     TOOLctlChecked, TOOLctlIcon,      TOOLctlWidth,
                                TOOLctlLevelMask, TOOLctlFontOption, TOOLctlNoLine,  TOOLctlListLines, TOOLctlFlags};
    for (int c : plain)
        to->setLong(c, from->getLong(c));
    // Each value gets its own copy, so the target does not hang on the source's record. A null or
    // missing source value empties the target column, otherwise the content the line had before
    // would stay.
    for (int c : {TOOLctlContent, TOOLctlHelp, TOOLctlDerivedList, TOOLctlDataRef, TOOLctlSecondRef})
        if (fldval* v = from->getFieldVal(c, false); v && !v->isNull()) {
            if (fldval* target = to->getFieldVal(c, true)) {
                target->assign(*v);
                target->makeOwnCopy();
            }
        } else if (fldval* target = to->getFieldVal(c, true)) {
            target->setEmptyChar(0);
        }
    // Texts go through their text form, so that names resolve in this class.
    for (int c : {TOOLctlCalculation, TOOLctlTooltip, TOOLctlText}) {
        TOOLtokens t = source.controlTokens(sourceLine, c);
        TOOLtokens again;
        // A text that this class cannot tokenise becomes empty instead of being stored with the
        // source's tokens. The encoding is handed on, so a calculation is read as a calculation
        // again.
        if (!t.empty() && !tokenize(source.detokenize(t), t.encoding, again))
            again = TOOLtokens{};
        if (c == TOOLctlText)
            setTextCalc(line, again, true);
        else
            setControlTokens(line, c, again);
    }
    if (withMethod)
        copyItemFrom(line, source, sourceLine);
}

int32_t toolfmt::identOf(int line) { return lineInRange(line) ? getLineLong(line) : 0; }

// One number serves two purposes: up to 999 it is a line number, above that an identifier to be
// searched for. So 3 is the third line if there is one, and 1005 is the line carrying that
// identifier. The answer is 0 when a line number is out of range.
int toolfmt::lineOfId(int32_t number)
{
    if (number > 999)
        return int(findFieldLine(number));
    return lineInRange(number) ? number : 0;
}

int32_t toolfmt::fullIdOfLine(int line)
{
    if (!lineInRange(line))
        return 0;
    // The level comes from the upper half of the origin and goes into the top byte, the identifier
    // into the lower 24 bits: origin 0x00020000 with identifier 1005 (0x3ED) gives 0x020003ED. The
    // shift is done unsigned because a level of 128 or more sets the top bit and makes the result
    // negative.
    int32_t level = (getLineOrigin(line) >> 16) & 0x7FFF;
    return int32_t((uint32_t(level & 0xFF) << 24) | (uint32_t(identOf(line)) & 0xFFFFFF));
}

int toolfmt::lineOfFullId(int32_t fullId)
{
    // Full identifiers can be negative, so the lower bound is tested as well before the number is
    // taken for a line number.
    if (fullId >= 0 && fullId <= 999)
        return lineInRange(fullId) ? fullId : 0;
    // Each line's full identifier is worked out again and compared, so the level must match as
    // well as the identifier: an inherited line and a line of another level with the same
    // identifier stay apart.
    for (int line = 1; line <= lineCount(); ++line)
        if (fullIdOfLine(line) == fullId)
            return line;
    return 0;
}

// The one way to a control's record. For writing, the list column and the lines slot are marked
// changed as soon as the record is found, so the caller can set columns straight away. For
// reading, neither mark is made. Null for a line out of range or without a record.
crb* toolfmt::controlRecord(int line, bool forWriting)
{
    if (!lineInRange(line))
        return nullptr;
    qlist* list = lineListAt(line, forWriting);
    if (!list)
        return nullptr;
    fldval* v = list->getColValRef(line, TOOLlineControl, forWriting);
    if (forWriting) {
        crb* record = v ? v->getCrb(false) : nullptr;
        if (record) {
            list->markChanged(TOOLlineControl);
            markSlotChanged(FMTslotLines);
        }
        return record;
    }
    // A value that already holds an unpacked record is answered directly, so a reader sees what
    // was just written to it.
    if (v && v->storage() == fvsCrb)
        if (crb* record = v->getCrb(false))
            return record;
    // A packed record is read through a cache, so that reading never changes the class.
    readCache_.reset(crb::crbFromPackedValue(v));
    // The cache holds one record and owns it. The pointer is good only until the next packed
    // control is read through this object, so callers take what they need, or make a copy, before
    // they read another one.
    return readCache_.get();
}

bool toolfmt::isControlLine(int line)
{
    if (!lineInRange(line))
        return line != 0;
    return kind(line) != TOOLkindSeparator;
}

// Builds the stem of a new line's name as the base class's stem, an underscore and the name of the
// control's kind. For a number outside the lines, kind answers the number itself, which is then
// taken as the kind.
void toolfmt::lineNameStem(int lineRef, strxxx& out)
{
    str255 stem;
    APPFMT::lineNameStem(lineRef, stem);
    fldvalbuf constant;
    // Kinds are numbered one below their constants, so kind k is named by the constant k + 1.
    // controlKindProperty adds and subtracts the same one.
    constant.setConstOrLong(TOOLconstFirstKind, TOOLconstLastKind, kind(lineRef) + 1);
    str255 kindName;
    constant.getChar(kindName);
    APPFMTmakeIdentifier(kindName);
    str255 prefix;
    RESloadString(TOOLtextKindPrefix, prefix);
    prefix.convcase(false);
    // The prefix that the kind names share is dropped to keep the names short. The length is
    // compared first, so a kind name shorter than the prefix stays whole.
    if (!prefix.isEmpty() && kindName.length() >= prefix.length() &&
        kindName.comparePrefix(prefix, prefix.length(), false) == 0)
        kindName.deleet(1, prefix.length());
    out = stem;
    out.concat('_', STRtagInternal);
    out.concat(kindName);
}

// ---- class settings ----

TOOLtokens toolfmt::title() { return readTokens(classRow(false), TOOLcolTitle); }
void toolfmt::setTitle(const TOOLtokens& tokens) { writeTokens(classRow(true), TOOLcolTitle, tokens); }

// Only a stored 1 counts as movable, and so does it for resizable; other non-zero values read as
// false. The setters write nothing but 0 and 1.
bool toolfmt::movable() { return classRow(false) && classRow(false)->getLong(TOOLcolMovable) == 1; }
void toolfmt::setMovable(bool on)
{
    if (crb* row = classRow(true))
        row->setLong(TOOLcolMovable, on ? 1 : 0);
}
bool toolfmt::resizable() { return classRow(false) && classRow(false)->getLong(TOOLcolResizable) == 1; }
void toolfmt::setResizable(bool on)
{
    if (crb* row = classRow(true))
        row->setLong(TOOLcolResizable, on ? 1 : 0);
}
int toolfmt::dockPosition()
{
    return classRow(false) ? int(int16_t(classRow(false)->getLong(TOOLcolDockPosition))) : 0;
}
void toolfmt::setDockPosition(int position)
{
    if (crb* row = classRow(true))
        row->setLong(TOOLcolDockPosition, int16_t(position));
}
// The column stores the opposite, inactive, so a column still at zero means active. A class
// without a record is active too.
bool toolfmt::active() { return !classRow(false) || classRow(false)->getLong(TOOLcolInactive) == 0; }
void toolfmt::setActive(bool on)
{
    if (crb* row = classRow(true))
        row->setLong(TOOLcolInactive, on ? 0 : 1);
}
int32_t toolfmt::levelMask() { return classRow(false) ? classRow(false)->getLong(TOOLcolLevelMask) : 0; }
void toolfmt::setLevelMask(int32_t mask)
{
    if (crb* row = classRow(true))
        row->setLong(TOOLcolLevelMask, mask);
}

void toolfmt::getHelp(int line, fldval& out)
{
    out.setEmptyChar(0);
    crb* record = line == 0 ? classRow(false) : controlRecord(line, false);
    if (fldval* v = record ? record->getFieldVal(line == 0 ? int(TOOLcolHelp) : int(TOOLctlHelp), false) : nullptr;
        v && !v->isNull()) {
        out.assign(*v);
        // The value may belong to the record in the read cache, so the result needs its own copy
        // to outlast the next read.
        out.makeOwnCopy();
    }
}

void toolfmt::setHelp(int line, fldval& value)
{
    crb* record = line == 0 ? classRow(true) : controlRecord(line, true);
    if (fldval* v = record ? record->getFieldVal(line == 0 ? int(TOOLcolHelp) : int(TOOLctlHelp), true) : nullptr) {
        v->assign(value);
        v->makeOwnCopy();
    }
}

// ---- control columns ----

int toolfmt::kind(int line)
{
    // A number outside the lines is answered as it is, so callers that need a real control check
    // the line first. A line inside the range but without a record answers 0.
    if (!lineInRange(line))
        return line;
    crb* record = controlRecord(line, false);
    return record ? int(record->getLong(TOOLctlKind)) : 0;
}

void toolfmt::setKind(int line, int value) { setControlLong(line, TOOLctlKind, value); }

int32_t toolfmt::controlLong(int line, int column)
{
    crb* record = controlRecord(line, false);
    return record ? record->getLong(column) : 0;
}

void toolfmt::setControlLong(int line, int column, int32_t value)
{
    if (crb* record = controlRecord(line, true))
        record->setLong(column, value);
}

TOOLtokens toolfmt::controlTokens(int line, int column) { return readTokens(controlRecord(line, false), column); }

void toolfmt::setControlTokens(int line, int column, const TOOLtokens& tokens)
{
    writeTokens(controlRecord(line, true), column, tokens);
}

void toolfmt::setTextCalc(int line, const TOOLtokens& tokens, bool nameFromText)
{
    if (!lineInRange(line))
        return;
    setControlTokens(line, TOOLctlText, tokens);
    // A name is made only when the caller wants one and the tokens are of encoding 0 or 16. The
    // text itself is stored by now in either case.
    if (!nameFromText || tokens.empty() || (tokens.encoding != 0 && tokens.encoding != 16))
        return;
    str255 name;
    getLineName(line, name);
    // A name already given is never replaced, so changing the text of a named control does not
    // rename it.
    if (!name.isEmpty())
        return;
    // The name is what stands before the first "[", less its last character (the blank that
    // usually parts the word from the calculation).
    std::string text = detokenize(tokens);
    size_t bracket = text.find('[');
    // In "Total [x]" the bracket is at 6, so the first 5 characters remain: "Total". "[x]" has its
    // bracket at 0 and leaves nothing, in which case the line stays unnamed. "Print" has no
    // bracket and is taken whole.
    std::string stem = bracket == std::string::npos ? text : text.substr(0, bracket > 0 ? bracket - 1 : 0);
    if (stem.size() > size_t(maxName))
        stem.resize(size_t(maxName));
    if (stem.empty())
        return;
    str255 newName;
    newName.set(stem.data(), int(stem.size()), STRtagInternal);
    setLineText(line, newName);
}

// The stored number is read as 16 bits, and anything below 1 gives the default. A column never set
// (0) therefore means the default, and so does 40000, which reads as -25536.
int toolfmt::listLines(int line)
{
    int32_t n = int16_t(controlLong(line, TOOLctlListLines));
    return n < 1 ? TOOLdefaultListLines : n;
}

// The flags are stored inverted, so a column at zero means that they are all on. Every bit above
// the lowest four reads as one; compare only the low four.
int32_t toolfmt::labelFlags(int line) { return ~controlLong(line, TOOLctlFlags); }

// Setting 5 stores 10 (the inverse of 5 within four bits); labelFlags then reads -11, whose low
// four bits are 5 again.
void toolfmt::setLabelFlags(int line, int32_t flags) { setControlLong(line, TOOLctlFlags, ~flags & 0xF); }

bool toolfmt::controlRef(int line, int column, FVALREF& out)
{
    crb* record = controlRecord(line, false);
    RECREF ctx = context();
    return record && CRBgetFieldRef(*record, column, &ctx, out);
}

void toolfmt::setControlRef(int line, int column, const FVALREF& ref)
{
    RECREF ctx = context();
    if (crb* record = controlRecord(line, true))
        CRBsetFieldRef(*record, column, &ctx, ref);
}

void toolfmt::getContent(int line, std::string& out)
{
    crb* record = controlRecord(line, false);
    fldval* v = record ? record->getFieldVal(TOOLctlContent, false) : nullptr;
    out = v ? textOf(*v) : std::string();
}

void toolfmt::setContent(int line, const std::string& text)
{
    crb* record = controlRecord(line, true);
    if (fldval* v = record ? record->getFieldVal(TOOLctlContent, true) : nullptr)
        setText(*v, text);
}

// ---- level texts ----

std::string toolfmt::levelText(int32_t mask)
{
    // A set bit i leaves level i out. Mask 0 gives "12345678", and 0x0C (bits 2 and 3) gives
    // "145678". Bits other than 1 to 8 do not show in the text.
    std::string digits;
    for (int i = 1; i <= 8; ++i)
        if (!(mask & (1 << i)))
            digits += char('0' + i);
    return digits;
}

int32_t toolfmt::levelMaskOf(const std::string& digits, int32_t previous)
{
    // Only bits 1 to 8 are rebuilt; the others come from the previous mask. "145678" with previous
    // mask 0x200 gives 0x20C. Order, repeated digits and characters other than 1 to 8 make no
    // difference.
    int32_t mask = previous & ~0x1FE;
    for (int i = 1; i <= 8; ++i)
        if (digits.find(char('0' + i)) == std::string::npos)
            mask |= 1 << i;
    return mask;
}

// ---- descriptions ----

std::unique_ptr<toolctrldesc> toolfmt::buildControlDesc(int line, bool designForm)
{
    if (line < 1 || line > lineCount())
        return nullptr;
    auto d = std::make_unique<toolctrldesc>();
    d->fullId = fullIdOfLine(line);
    d->kind = kind(line);
    TOOLtokens text = controlTokens(line, TOOLctlText);
    // The design form shows the text as it was typed, the other form its calculated value. Both
    // treat the tokens as encoding 0, whatever encoding is stored with them.
    if (designForm) {
        d->text = detokenize(TOOLtokens{0, text.data});
    } else {
        text.encoding = 0;
        d->text = evaluate(text);
    }
    if (d->text.size() > size_t(maxText))
        d->text.resize(size_t(maxText));
    // The tooltip and the calculation are handed over as tokens, unlike the text: they are neither
    // evaluated nor cut here.
    d->tooltip = controlTokens(line, TOOLctlTooltip);
    // Any non-zero value means checked, but active and the font option need exactly 1.
    // controlColumnProperty reads these columns by the same rule, and the two must agree.
    d->checked = controlLong(line, TOOLctlChecked) != 0;
    d->active = controlLong(line, TOOLctlActive) == 1;
    d->fontOption = controlLong(line, TOOLctlFontOption) == 1;
    d->icon = controlLong(line, TOOLctlIcon);
    d->levelMask = controlLong(line, TOOLctlLevelMask);
    controlRef(line, TOOLctlSecondRef, d->secondRef);
    controlRef(line, TOOLctlDataRef, d->dataRef);
    d->calculation = controlTokens(line, TOOLctlCalculation);
    d->width = int16_t(controlLong(line, TOOLctlWidth));
    d->listLines = int16_t(listLines(line));
    getContent(line, d->content);
    fldvalbuf help;
    getHelp(line, help);
    d->help = textOf(help);
    if (d->help.size() > size_t(maxHelp))
        d->help.resize(size_t(maxHelp));
    d->flags = labelFlags(line);
    // The column can be set on a line of another kind, so the kind is tested as well and only a
    // separator ever carries the flag.
    d->noLine = d->kind == TOOLkindSeparator && controlLong(line, TOOLctlNoLine) != 0;
    return d;
}

// ---- references ----

int toolfmt::remapReferences(void* linkTable, bool flag)
{
    auto* table = static_cast<klinktab*>(linkTable);
    // Without a table or a record there are no tokens to walk, but the base class still gets its
    // turn.
    if (!table || !hasRecord())
        return INSTFMT::remapReferences(linkTable, flag);
    RECREF ctx = context();
    // A collecting table only reads; every other pass stores what it rewrote (a renumbering of
    // the variables as much as the relinking of file classes at opening).
    const int mode = table->mode();
    // In a collecting pass the same tokens and references are walked, but nothing is stored, so
    // the class is not marked as changed by being looked at. The flag overrides this and stores in
    // every mode.
    const bool keep = flag || (mode != LINKcollectFileClasses && mode != LINKcollectNumbers && mode != LINKfindTaskVars);
    // Runs one token string through the table and stores it only when the call succeeded,
    // something changed, the outcome is not empty and this pass keeps results. In every other case
    // the old tokens stay. Only the data is replaced; the encoding is kept.
    auto remap = [&](TOOLtokens t, auto store) {
        if (t.empty())
            return;
        bool changed = false;
        std::string out;
        if (CLIPremapReferences(ctx, t.encoding, reinterpret_cast<const uint8_t*>(t.data.data()),
                                int32_t(t.data.size()), *table, changed, out) ||
            !changed || out.empty() || !keep)
            return;
        t.data = out;
        store(t);
    };
    remap(title(), [&](const TOOLtokens& t) { setTitle(t); });
    for (int line = 1; line <= lineCount(); ++line) {
        int k = kind(line);
        if (k == TOOLkindSeparator)
            continue;
        // The control's text is tokenised like its tooltip, so it is rewritten too.
        for (int column : {TOOLctlText, TOOLctlTooltip})
            remap(controlTokens(line, column), [&](const TOOLtokens& t) { setControlTokens(line, column, t); });
        // This test and the one for the references compare kinds as ranges, so they depend on the
        // order in which the kinds are numbered. A new kind in between would be included without
        // further notice.
        if (k >= TOOLkindMenu && k <= TOOLkindComboBox)
            remap(controlTokens(line, TOOLctlCalculation),
                  [&](const TOOLtokens& t) { setControlTokens(line, TOOLctlCalculation, t); });
        for (int column : {TOOLctlDataRef, TOOLctlSecondRef}) {
            // The data reference is followed for the kinds from the list to the combo box, the
            // second reference for the combo box alone. What other kinds hold in these columns is
            // left as it is.
            if (k < TOOLkindList || k > TOOLkindComboBox || (column == TOOLctlSecondRef && k != TOOLkindComboBox))
                continue;
            FVALREF ref;
            if (!controlRef(line, column, ref))
                continue;
            bool changed = false;
            CLIPremapStoredRef(ctx, ref, *table, changed);
            // The reference was rewritten in a local copy, so it takes effect only when it is
            // stored here.
            if (changed && keep)
                setControlRef(line, column, ref);
        }
    }
    // The base class does its own part last, and its result is the one answered. Failures in the
    // control texts above do not show in it.
    return INSTFMT::remapReferences(linkTable, flag);
}

// ---- notation ----

bool toolfmt::classProperty(void* item, int id, int operation, int subOperation, void* parameters, fldval& result)
{
    // The base class is asked first, and whatever it answers never gets here. A property id that
    // it already handles cannot be given another meaning below.
    if (INSTFMT::classProperty(item, id, operation, subOperation, parameters, result))
        return true;
    auto* params = static_cast<notationparams*>(parameters);
    fldvalbuf given;
    fldval* value = assignedValue(operation, item, params, given);
    if (operation == opAssign && !value)
        return false;
    auto describe = [&](int text) { return describeInto(text, result); };
    // Tells others of a finished assignment: first the general class broadcast, then the toolbar
    // hook if one is installed. A class without a library has no number to be announced under, so
    // nothing is sent.
    auto announce = [&] {
        if (library())
            APPFMTbroadcastClassChange(library(), classNumber());
        if (const auto& assigned = MNUserviceTable().toolbarClassAssigned; assigned && library())
            assigned(library(), classNumber());
    };
    switch (operation) {
    case opCanAssign:
        switch (id) {
        case TOOLpropMovable:
        case TOOLpropResizable:
        case TOOLpropDockPosition:
        case TOOLpropTitle:
        case TOOLpropActive:
        case TOOLpropLevels:
        case TOOLpropHelp: result.setBool(fvbYes, 0); return true;
        default: return false;
        }
    case opText:
        if (id == TOOLpropTitle)
            return describe(TOOLtextTitle);
        if (id == TOOLpropActive)
            return describe(TOOLtextActive);
        if (id == TOOLpropLevels)
            return describe(TOOLtextClassLevels);
        return false;
    case opGet:
        switch (id) {
        case TOOLpropMovable: result.setBool(movable() ? fvbYes : fvbNo, 0); return true;
        case TOOLpropResizable: result.setBool(resizable() ? fvbYes : fvbNo, 0); return true;
        case TOOLpropDockPosition: result.setLong(dockPosition()); return true;
        case TOOLpropTitle: setText(result, detokenize(title())); return true;
        case TOOLpropActive: result.setBool(active() ? fvbYes : fvbNo, 0); return true;
        case TOOLpropLevels: setText(result, levelText(levelMask())); return true;
        case TOOLpropHelp: getHelp(0, result); return true;
        default: return false;
        }
    case opAssign:
        switch (id) {
        case TOOLpropMovable: setMovable(truthy(*value)); break;
        case TOOLpropResizable: setResizable(truthy(*value)); break;
        case TOOLpropDockPosition: {
            // Positions outside 0 to 5 would open nowhere: they are refused, not stored.
            int32_t position = longOf(*value);
            if (position < 0 || position > 5) {
                // Answering true with a result of no means that the property is known but the
                // value was refused. False is kept for properties and operations that are not
                // handled here. The refusal returns before announce, as nothing changed.
                result.setBool(fvbNo, 0);
                return true;
            }
            setDockPosition(position);
            break;
        }
        case TOOLpropTitle: {
            TOOLtokens t;
            // The title is tokenised before anything is stored, so a text that does not parse
            // leaves the old title in place.
            if (!tokenize(textOf(*value), 0, t)) {
                result.setBool(fvbNo, 0);
                return true;
            }
            setTitle(t);
            break;
        }
        case TOOLpropActive: setActive(truthy(*value)); break;
        // The current mask goes in as the previous one, so bits that do not stand for levels
        // outlast the assignment.
        case TOOLpropLevels: setLevelMask(levelMaskOf(textOf(*value), levelMask())); break;
        case TOOLpropHelp: setHelp(0, *value); break;
        default: return false;
        }
        // Reached only after a value has been stored: refusals and unknown properties have
        // returned by now.
        announce();
        result.setBool(fvbYes, 0);
        return true;
    default: return false;
    }
}

bool toolfmt::lineProperty(void* item, int lineRef, int id, int operation, int subOperation, void* parameters,
                           fldval& result)
{
    auto* params = static_cast<notationparams*>(parameters);
    (void)subOperation;
    int line = lineOfId(lineRef);
    // How the line was named is kept apart from the line itself: the identifier, copy, content and
    // event properties answer some or all of their requests only when it was named by its line
    // number.
    bool byLineNumber = lineRef >= 1 && lineRef <= 999;
    return controlProperty(item, line, byLineNumber, id, operation, params, result);
}

// One property request of a control, and what its handlers share.
struct toolfmt::controlRequest {
    // The request holds references and pointers into the caller's values and lasts only for one
    // call of controlProperty. The value is null unless the operation is an assignment.
    toolfmt& format;
    int line;
    bool byLineNumber;
    int id;
    int operation;
    notationparams* params;
    fldval& result;
    fldval* value;
    // Always returns true, meaning that the request was handled; the yes or no itself goes into
    // the result. Handlers return false when they do not handle the operation.
    bool yes(bool on)
    {
        result.setBool(on ? fvbYes : fvbNo, 0);
        return true;
    }
    bool describe(int text) { return describeInto(text, result); }
    // An assignment made: the class's change is told.
    bool assigned()
    {
        // An assignment of the content is stored like the others but not announced, so listeners
        // do not hear of it.
        if (format.library() && id != TOOLpropContent) {
            APPFMTbroadcastClassChange(format.library(), format.classNumber());
            if (const auto& changed = MNUserviceTable().toolbarClassAssigned)
                changed(format.library(), format.classNumber());
        }
        return yes(true);
    }
    // A number read and assigned through the given accessors (can-assign: true).
    template <class Read, class Write>
    bool numberProperty(Read read, Write write)
    {
        switch (operation) {
        case opCanAssign: return yes(true);
        case opGet: result.setLong(read()); return true;
        case opAssign: write(longOf(*value)); return assigned();
        default: return false;
        }
    }
};

// The plain integer and boolean columns: -1 when the property is none of them.
int toolfmt::controlColumnProperty(controlRequest& r)
{
    // The table says where each property is stored and whether it reads as a yes or no. A further
    // plain column needs a row here, and a rule in the assignment below if its values must be
    // limited.
    struct Column {
        int id, column;
        bool boolean;
    };
    static const Column columns[] = {
        {TOOLpropIcon, TOOLctlIcon, false},
        {TOOLpropWidth, TOOLctlWidth, false},
        {TOOLpropChecked, TOOLctlChecked, true},
        {TOOLpropActive, TOOLctlActive, true},
        {TOOLpropFontOption, TOOLctlFontOption, true},
    };
    for (const Column& c : columns) {
        if (c.id != r.id)
            continue;
        switch (r.operation) {
        case opCanAssign: return r.yes(true);
        case opGet:
            if (c.boolean)
                return r.yes(c.column == TOOLctlChecked ? controlLong(r.line, c.column) != 0
                                                        : controlLong(r.line, c.column) == 1);
            r.result.setLong(c.column == TOOLctlWidth ? int16_t(controlLong(r.line, c.column))
                                                      : controlLong(r.line, c.column));
            return true;
        case opAssign: {
            // Values are brought into the form that the readers expect. Assigning 5 stores 1 for
            // active but 0 for the font option, which accepts exactly 1; a width of 70000 is cut
            // to 16 bits and stored as 4464.
            int32_t v = longOf(*r.value);
            if (c.column == TOOLctlFontOption)
                v = v == 1 ? 1 : 0;
            else if (c.boolean)
                v = v != 0 ? 1 : 0;
            else if (c.column == TOOLctlWidth)
                v = int16_t(v);
            setControlLong(r.line, c.column, v);
            return r.assigned();
        }
        default: return false;
        }
    }
    return -1;
}

// The tokenised columns, text (0) or calculation (1) encodings: -1 when the property is none of them.
int toolfmt::controlTokenProperty(controlRequest& r)
{
    // Two properties share the calculation column: the menu name is stored there as text (encoding
    // 0), the list calculation as a calculation (encoding 1). Assigning one replaces the other.
    struct Tokenised {
        int id, column, encoding, description;
        bool takesCalc;
    };
    static const Tokenised tokenised[] = {
        {TOOLpropTooltip, TOOLctlTooltip, 0, 0, false},
        {TOOLpropMenuName, TOOLctlCalculation, 0, TOOLtextMenuName, false},
        {TOOLpropListCalc, TOOLctlCalculation, 1, 0, true},
        {TOOLpropText, TOOLctlText, 0, 0, false},
    };
    for (const Tokenised& t : tokenised) {
        if (t.id != r.id)
            continue;
        switch (r.operation) {
        case opCanAssign: return r.yes(true);
        case opTakesCalc: return r.yes(t.takesCalc);
        case opText:
            if (!t.description)
                return false;
            return r.describe(t.description);
        case opGet:
            setText(r.result, r.line ? detokenize(controlTokens(r.line, t.column)) : std::string());
            return true;
        case opAssign: {
            TOOLtokens tokens;
            // Text that does not tokenise is refused with a no, and the column keeps its old
            // tokens.
            if (!tokenize(textOf(*r.value), t.encoding, tokens))
                return r.yes(false);
            // The text takes its own way so that a control without a name gets one from it.
            if (t.column == TOOLctlText)
                setTextCalc(r.line, tokens, true);
            else
                setControlTokens(r.line, t.column, tokens);
            return r.assigned();
        }
        default: return false;
        }
    }
    return -1;
}

bool toolfmt::controlNameProperty(controlRequest& r)
{
    if (r.operation == opCanAssign)
        return r.yes(true);
    if (r.operation == opGet) {
        str255 name;
        if (r.line)
            getLineName(r.line, name);
        r.result.setChar(name, 0);
        return true;
    }
    if (r.operation == opAssign) {
        str255 name;
        r.value->getChar(name);
        setLineText(r.line, name);
        return r.assigned();
    }
    return false;
}

bool toolfmt::controlIsControlProperty(controlRequest& r)
{
    if (r.operation == opGet)
        return r.yes(true);
    return false;
}

bool toolfmt::controlIdentProperty(controlRequest& r)
{
    if (r.operation == opGet && r.byLineNumber) {
        r.result.setLong(identOf(r.line));
        return true;
    }
    return false;
}

bool toolfmt::controlCopyProperty(controlRequest& r)
{
    // The copy is carried out by a get with the source control as its parameter, so this read
    // changes the class. It needs a real target line, named by its line number.
    if (r.operation != opGet || !r.byLineNumber || !r.params || !r.line)
        return false;
    fldvalbuf ref;
    r.params->get(1, ref);
    auto* source = dynamic_cast<classfielditem*>(ref.getItemRef(false, true));
    bool copied = false;
    // The parameter must be an item of a toolbar class, and its line is looked up afresh. Anything
    // else gives 0, and the request is answered with no.
    int sourceLine = source && source->classKind() == TOOLclassKind ? NOTrevalidateItem(source) : 0;
    if (sourceLine > 0) {
        CLASSREF cls = source->ref();
        int error = 0;
        // The source class is opened as a format of its own for the length of the copy. Its error
        // and the line range are checked before any of it is used.
        toolfmt from(cls.library, cls.number, &error);
        if (!error && from.lineInRange(sourceLine)) {
            copyLine(r.line, from, sourceLine, true);
            copied = true;
        }
    }
    return r.yes(copied);
}

bool toolfmt::controlRefProperty(controlRequest& r)
{
    // Both reference properties share this handler and differ only in the column chosen here.
    int column = r.id == TOOLpropDataRef ? TOOLctlDataRef : TOOLctlSecondRef;
    if (r.operation == opCanAssign)
        return r.yes(true);
    if (r.operation == opGet) {
        FVALREF ref;
        str255 name;
        if (r.line && controlRef(r.line, column, ref))
            if (const auto& getName = CALCresolverOps().getRefName)
                getName(ref, false, false, name);
        r.result.setChar(name, 0);
        return true;
    }
    if (r.operation == opAssign) {
        FVALREF ref;
        // The reference is taken from the parameter as a name, not from its value, so an
        // assignment without parameters is refused even though a value was found for it.
        if (!r.params || r.params->getNameRef(1, ref) != 0)
            return r.yes(false);
        setControlRef(r.line, column, ref);
        return r.assigned();
    }
    return false;
}

bool toolfmt::controlKindProperty(controlRequest& r)
{
    switch (r.operation) {
    case opCanAssign: return r.yes(true);
    case opText: return r.describe(TOOLtextKind);
    case opConstants: return NOTconstantNameList(r.result, TOOLconstFirstKind, TOOLconstLastKind);
    case opGet: r.result.setConstOrLong(TOOLconstFirstKind, TOOLconstLastKind, kind(r.line) + 1); return true;
    case opAssign: {
        // A kind the toolbar window cannot build is refused, not stored.
        int32_t k = longOf(*r.value) - 1;
        // The constant given was lowered by one to the stored kind. Checking the two ends is
        // enough only as long as the kinds between them are numbered without gaps.
        if (k < TOOLkindSeparator || k > TOOLkindPattern)
            return r.yes(false);
        setKind(r.line, k);
        return r.assigned();
    }
    default: return false;
    }
}

bool toolfmt::controlListLinesProperty(controlRequest& r)
{
    // Below 1 the default is stored; larger numbers are cut to 16 bits, the width in which
    // listLines reads them back.
    return r.numberProperty(
        [&] { return int32_t(listLines(r.line)); },
        [&](int32_t n) { setControlLong(r.line, TOOLctlListLines, n < 1 ? TOOLdefaultListLines : int16_t(n)); });
}

bool toolfmt::controlLevelsProperty(controlRequest& r)
{
    if (r.operation == opCanAssign)
        return r.yes(true);
    if (r.operation == opText)
        return r.describe(TOOLtextControlLevels);
    if (r.operation == opGet) {
        setText(r.result, levelText(controlLong(r.line, TOOLctlLevelMask)));
        return true;
    }
    if (r.operation == opAssign) {
        setControlLong(r.line, TOOLctlLevelMask, levelMaskOf(textOf(*r.value), controlLong(r.line, TOOLctlLevelMask)));
        return r.assigned();
    }
    return false;
}

bool toolfmt::controlContentProperty(controlRequest& r)
{
    if (r.operation == opCanAssign)
        return r.yes(true);
    // Whether the content can be assigned was answered above for any reference, but reading and
    // assigning it need a line number.
    if (!r.byLineNumber)
        return false;
    if (r.operation == opGet) {
        std::string text;
        getContent(r.line, text);
        setText(r.result, text);
        return true;
    }
    if (r.operation == opAssign) {
        setContent(r.line, textOf(*r.value));
        return r.assigned();
    }
    return false;
}

bool toolfmt::controlHelpProperty(controlRequest& r)
{
    if (r.operation == opCanAssign)
        return r.yes(true);
    if (r.operation == opGet) {
        if (r.line)
            getHelp(r.line, r.result);
        else
            r.result.setEmptyChar(0);
        return true;
    }
    if (r.operation == opAssign) {
        setHelp(r.line, *r.value);
        return r.assigned();
    }
    return false;
}

bool toolfmt::controlEventsProperty(controlRequest& r)
{
    if (r.operation != opList || !r.byLineNumber || !r.line)
        return false;
    // The list has two columns, but only the first, the event code, is filled. A separator or a
    // menu gives a list without rows, which is still an answer and differs from the false given
    // for a missing line.
    const LSTcolumnDesc columns[] = {{fftInteger, 0, 0, 0}, {20, 0, 0, 0}};
    qlist* list = qlist::newFromDef(columns);
    if (!list)
        return false;
    for (int e : eventsOfKind(kind(r.line))) {
        int32_t row = 0;
        fldvalbuf code;
        code.setLong(e);
        if (list->addRow(&row) == 0)
            list->putColVal(row, 1, code);
    }
    r.result.setList(list, true, false);
    return true;
}

bool toolfmt::controlLineValueProperty(controlRequest& r)
{
    if (r.operation == opCanAssign) {
        // Whether the line's value can be assigned depends on the value it has now, so that is
        // fetched first.
        fldvalbuf v;
        getLineValue(r.line, v);
        return r.yes(APPFMTcanAssignLineValue(false, v));
    }
    if (r.operation == opGet) {
        getLineValue(r.line, r.result);
        APPFMTnormaliseLineValue(false, r.result);
        return true;
    }
    if (r.operation == opAssign) {
        setLineValue(r.line, *r.value);
        return r.assigned();
    }
    return false;
}

bool toolfmt::controlFlagsProperty(controlRequest& r)
{
    return r.numberProperty([&] { return labelFlags(r.line); }, [&](int32_t n) { setLabelFlags(r.line, n); });
}

bool toolfmt::controlNoLineProperty(controlRequest& r)
{
    // Only a separator can be given this setting: the can-assign answer and the assignment both
    // test the kind. A read answers the stored column for every kind.
    bool separator = r.line && kind(r.line) == TOOLkindSeparator;
    if (r.operation == opCanAssign)
        return r.yes(separator);
    if (r.operation == opGet)
        return r.yes(controlLong(r.line, TOOLctlNoLine) != 0);
    if (r.operation == opAssign) {
        if (!separator)
            return r.yes(false);
        setControlLong(r.line, TOOLctlNoLine, truthy(*r.value) ? 1 : 0);
        return r.assigned();
    }
    return false;
}

bool toolfmt::controlProperty(void* item, int line, bool byLineNumber, int id, int operation, notationparams* params,
                              fldval& result)
{
    // The buffer is declared before the request because the request's value may point into it.
    fldvalbuf given;
    controlRequest r{*this,     line,   byLineNumber, id,
                     operation, params, result,       assignedValue(operation, item, params, given)};
    // Assignments that find no line answer false; reads answer 0.
    if (operation == opAssign && (!line || !r.value))
        return r.yes(false);
    // The table-driven handlers answer -1 for a property that is not theirs, 0 for an operation
    // they do not handle and 1 when done. Only -1 lets the search go on.
    if (int answer = controlColumnProperty(r); answer >= 0)
        return answer != 0;
    if (int answer = controlTokenProperty(r); answer >= 0)
        return answer != 0;
    static const struct {
        int id;
        bool (toolfmt::*handler)(controlRequest&);
    } handlers[] = {
        {TOOLpropName, &toolfmt::controlNameProperty},
        {TOOLpropIsControl, &toolfmt::controlIsControlProperty},
        {TOOLpropIdent, &toolfmt::controlIdentProperty},
        {TOOLpropCopyControl, &toolfmt::controlCopyProperty},
        {TOOLpropSecondRef, &toolfmt::controlRefProperty},
        {TOOLpropDataRef, &toolfmt::controlRefProperty},
        {TOOLpropKind, &toolfmt::controlKindProperty},
        {TOOLpropListLines, &toolfmt::controlListLinesProperty},
        {TOOLpropLevels, &toolfmt::controlLevelsProperty},
        {TOOLpropContent, &toolfmt::controlContentProperty},
        {TOOLpropHelp, &toolfmt::controlHelpProperty},
        {TOOLpropEvents, &toolfmt::controlEventsProperty},
        {TOOLpropLineValue, &toolfmt::controlLineValueProperty},
        {TOOLpropFlags, &toolfmt::controlFlagsProperty},
        {TOOLpropNoLine, &toolfmt::controlNoLineProperty},
    };
    // The first entry with the id decides, and its false is final. A property found nowhere
    // answers false as well.
    for (const auto& h : handlers)
        if (h.id == id)
            return (this->*h.handler)(r);
    return false;
}

// Makes the format of a toolbar class in one of three ways: around a given record, which stays the
// caller's and takes precedence over the number; from the library by number; or, with neither, as
// a new class. For another kind the answer is null and the error is left untouched. The caller
// owns what is returned.
APPFMT* TOOLFMTnewFormat(int kind, tqappfile* library, int32_t number, crb* record, int& error)
{
    if (kind != TOOLclassKind)
        return nullptr;
    error = 0;
    toolfmt* made = record   ? new toolfmt(record, false, library, &error)
                    : number ? new toolfmt(library, number, &error)
                             : new toolfmt(static_cast<const crb*>(nullptr), library, &error);
    // A constructor that fails still leaves a complete object behind and only sets the code, so
    // the object has to be deleted here.
    if (error) {
        delete made;
        return nullptr;
    }
    return made;
}
