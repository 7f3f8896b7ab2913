// The method line reader: see linereader.h.
#include "exec/linereader.h"

#include <cstring>
#include <memory>

#include "calc/constants.h"
#include "calc/evaluator.h"
#include "calc/fieldref.h"
#include "calc/paramlists.h"
#include "calc/services.h"
#include "calc/valueref.h"
#include "core/byteorder.h"
#include "core/errors.h"
#include "core/strings.h"
#include "datafile/dataman.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/methodline.h"
#include "rows/crb.h"
#include "rows/packedrow.h"
#include "values/fldval.h"

namespace {

// The thread's shared record buffer and what it holds.
struct SharedState {
    // Made on the first call of sharedBuffer and kept for the thread's later readers, none of
    // which may delete it.
    std::unique_ptr<crb> buffer;
    // Compared by address only and not owned. A reader has to withdraw itself here before it is
    // rebound or destroyed, or a later reader at the same address would be taken for the one whose
    // row is loaded.
    seqnrec* current = nullptr;
    int64_t options = -1;  // the current line's option word, or -1 when not cached
    uint32_t loads = 0;
};
thread_local SharedState shared;

crb* sharedBuffer()
{
    if (!shared.buffer) {
        int error = 0;
        shared.buffer.reset(new (std::nothrow) crb(error));
        if (!shared.buffer || error)
            ERRoutOfMemory("SEQNREC", __LINE__);
    }
    return shared.buffer.get();
}

// Compares byte by byte with only a to z folded to upper case, so "Click" equals "CLICK" while
// bytes outside that range must be identical. Lengths are compared first, which keeps the loop
// inside both texts.
bool sameText(const uint8_t* a, int32_t n, const strxxx& b)
{
    if (n != b.length())
        return false;
    for (int32_t i = 0; i < n; ++i) {
        uint8_t x = a[i], y = b.chars()[i];
        if (x >= 'a' && x <= 'z')
            x = uint8_t(x - 32);
        if (y >= 'a' && y <= 'z')
            y = uint8_t(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

// Walks an event list: true when an item matches (by code, or by name when byName).
bool eventItemsMatch(const uint8_t* p, int32_t n, int32_t code, const strxxx* name)
{
    // An item is either a 0 byte and a two-byte big-endian code, or a length byte and that many
    // name bytes; a length byte of 255 says that the real length follows in two bytes. So 0, 0, 99
    // is code 99, and 2, 'O', 'K' is the name OK. The shortest item takes two bytes, hence the
    // loop's bound.
    int32_t i = 0;
    while (n - i >= 2) {
        uint8_t b = p[i];
        if (b == 0) {
            if (n - i < 3)
                return false;
            if (int32_t(BYTEgetShortBE(p + i + 1)) == code)
                return true;
            i += 3;
            continue;
        }
        int32_t len = b, start = i + 1;
        if (b == 255) {
            if (n - i < 3)
                return false;
            len = BYTEgetShortBE(p + i + 1);
            start = i + 3;
        }
        // A name that claims more bytes than are left ends the walk without a match. The
        // comparison subtracts from n, so nothing is read past the list.
        if (len > n - start)
            return false;
        // With a null name the names are stepped over and only codes can match; codes are compared
        // in either case.
        if (name && sameText(p + start, len, *name))
            return true;
        i = start + len;
    }
    return false;
}

}  // namespace

uint32_t SEQsharedLoads() { return shared.loads; }

seqnrec::seqnrec(const handle& block, int32_t position)
{
    int32_t total;
    parseAt(block, position, total);
}

seqnrec::~seqnrec()
{
    forgetCurrent();
    if (ownsBuffer_)
        delete buffer_;
}

// Does nothing when another reader's row is loaded, so that clearing or destroying an idle reader
// doesn't force the active one to load its row again.
void seqnrec::forgetCurrent()
{
    if (shared.current == this) {
        shared.current = nullptr;
        shared.options = -1;
    }
}

bool seqnrec::attach(const handle& block, int32_t position)
{
    int32_t total;
    return parseAt(block, position, total);
}

bool seqnrec::parseAt(const handle& block, int32_t position, int32_t& total)
{
    // Unbinding comes first, so every failure below leaves an empty reader and not one still bound
    // to its former line.
    clear();
    total = 0;
    if (position < 1 || position >= block.size() || !block.data())
        return false;
    uint16_t command;
    int32_t offset, length;
    if (!SEQreadHeader(block.data() + position, block.size() - position, command, offset, length, total))
        return false;
    command_ = command;
    length_ = length;
    // The handle's address is kept, not its bytes, so the handle itself must outlive the binding.
    block_ = &block;
    // SEQreadHeader counts from the line's start, while offset_ counts from the block's: a line at
    // 40 whose row begins 4 bytes in gives 44.
    offset_ = position + offset;
    return true;
}

void seqnrec::attachData(uint16_t command, const handle& block, int32_t offset, int32_t length)
{
    clear();
    // The sum is made in 64 bits so that a large offset and length can't wrap round and pass the
    // test. A refused range leaves the reader empty.
    if (offset < 0 || length < 0 || int64_t(offset) + length > block.size())
        return;
    command_ = command;
    length_ = length;
    block_ = &block;
    offset_ = offset;
}

void seqnrec::attachBound(uint16_t command, const handle& block, int32_t offset, int32_t length,
                          const SEQboundLine* bound)
{
    // attachData clears bound_, so the bound columns can be set only after it, and only when it
    // accepted the range; block_ is null otherwise.
    attachData(command, block, offset, length);
    if (block_)
        bound_ = bound;
}

void seqnrec::clear()
{
    // Needed even when the same reader is bound again at once: ensureLoaded compares only the
    // reader's address and would go on serving the former row.
    forgetCurrent();
    command_ = 0;
    length_ = 0;
    block_ = nullptr;
    offset_ = 0;
    bound_ = nullptr;
}

// Reads the line through a temporary reader without bound columns, so the accessors used here go
// to the row itself. A column that can't be kept in the bound form retains state 0, and the
// accessors then read it from the row.
SEQboundLine SEQbindLine(const handle& block, int32_t position)
{
    SEQboundLine b;
    seqnrec line(block, position);
    if (!line.data() || line.dataLength() <= 0) {
        // No row: every column reads as absent.
        b.paramState = 1;
        b.optionState = 1;
        return b;
    }
    int kind;
    const uint8_t* d;
    int32_t n;
    line.readParam(0, kind, d, n);
    const uint8_t* start = block.data();
    if (!d) {
        // Only data lying inside the block can be kept, as an offset from the block's start (not
        // the row's). When it lies elsewhere paramState stays 0 and readParam fetches it anew each
        // time.
        b.paramState = 1;
    } else if (d >= start && d + n <= start + block.size()) {
        b.paramState = 2;
        b.paramKind = int16_t(kind);
        b.paramOffset = int32_t(d - start);
        b.paramLength = n;
    }
    b.optionState = 1;
    b.options = line.optionWord();
    int code;
    // Just the two-byte form, a kind and a number, fits the bound columns. A longer reference, or
    // none at all, leaves refState 0 and is read from the row by refColumn.
    if (line.columnEntry(3, code, d, n) && code == PRcodeFieldRef && n == 2) {
        b.refState = 1;
        b.refKind = d[0];
        b.refNumber = d[1];
    }
    return b;
}

// Worked out from the handle on each call, so no pointer into the block is stored in the reader.
const uint8_t* seqnrec::data() const { return block_ && block_->data() ? block_->data() + offset_ : nullptr; }

int32_t seqnrec::encodedSize() const { return SEQencodedSize(command_, length_); }

void seqnrec::writeAt(handle& block, int32_t offset) const
{
    SEQwriteLine(block.data() + offset, command_, data(), length_);
}

// Every accessor that needs the row goes through here. Two readers used in turn on one thread
// reload the shared buffer at each change between them; a reader used alone loads it once. A
// buffer of the reader's own is returned as it is, so whoever supplies it must have pointed it at
// the row.
crb* seqnrec::ensureLoaded()
{
    if (!buffer_)
        buffer_ = sharedBuffer();
    if (!ownsBuffer_ && shared.current != this) {
        buffer_->setRowSource(block_, offset_, length_, false);
        shared.current = this;
        // The word noted belongs to the previous row; without this reset hasOption would answer
        // from another line's options.
        shared.options = -1;
        ++shared.loads;
    }
    return buffer_;
}

// Gives false, with data null, both for a line without a row and for an absent column, so callers
// may use data only after true.
bool seqnrec::columnEntry(int c, int& code, const uint8_t*& data, int32_t& length)
{
    code = 0;
    data = nullptr;
    length = 0;
    if (length_ <= 0)
        return false;
    const unsigned char* d = nullptr;
    if (!ensureLoaded()->locateEntry(c, code, d, length) || !d)
        return false;
    data = d;
    return true;
}

// Reads the row even when the line has bound columns; SEQbindLine fills those from this value.
uint32_t seqnrec::optionWord() { return length_ > 0 ? uint32_t(ensureLoaded()->readLong(2)) : 0; }

bool seqnrec::hasOption(int n)
{
    if (length_ <= 0)
        return false;
    // A cached line is answered here without touching the shared buffer, which leaves another
    // reader's loaded row in place.
    if (bound_ && bound_->optionState)
        return (bound_->options >> ((n - 1) & 31)) & 1;
    int64_t word;
    if (shared.current == this && shared.options >= 0) {
        word = shared.options;
    } else {
        // The row must be loaded before the word is noted, because ensureLoaded resets
        // shared.options when it changes the current reader.
        word = uint32_t(ensureLoaded()->readLong(2));
        // Negative means "not noted", so a word with its top bit set (option 32) isn't kept and is
        // read again on each call.
        shared.options = int32_t(word) < 0 ? -1 : word;
        word = uint32_t(word);
    }
    // Option n is bit n-1: a word of 5 has options 1 and 3 set and option 2 clear.
    return (uint32_t(word) >> ((n - 1) & 31)) & 1;
}

void seqnrec::refColumn(int c, const RECREF& ctx, FVALREF& out)
{
    // A bound kind of 0 leaves out as the bare context, the same result as a reference that can't
    // be read from the row below.
    if (c == 3 && bound_ && bound_->refState) {
        out.reset(ctx);
        if (bound_->refKind != 0) {
            out.kind = bound_->refKind;
            out.number = bound_->refNumber;
        }
        return;
    }
    if (length_ <= 0 || !CRBreadFieldRef(*ensureLoaded(), c, const_cast<RECREF*>(&ctx), out))
        out.reset(ctx);
}

void seqnrec::readRefA(const RECREF& ctx, FVALREF& out) { refColumn(3, ctx, out); }
void seqnrec::readRefB(const RECREF& ctx, FVALREF& out) { refColumn(4, ctx, out); }

void seqnrec::readParam(int k, int& kind, const uint8_t*& data, int32_t& length)
{
    kind = SEQkindText;
    data = nullptr;
    length = 0;
    if (length_ <= 0 || k < 0)
        return;
    // State 1 returns the absent values set above; state 2 adds the kept offset to the block's
    // current data. Neither loads the row.
    if (k == 0 && bound_ && bound_->paramState) {
        if (bound_->paramState == 2) {
            kind = bound_->paramKind;
            data = block_->data() + bound_->paramOffset;
            length = bound_->paramLength;
        }
        return;
    }
    int form;
    const unsigned char* d;
    // Parameter 0 sits in column 1 and the others start at column 7, after the options, references
    // and numbers: parameter 2 is column 8.
    ensureLoaded()->readCharData(k == 0 ? 1 : k + 6, form, d, length);
    kind = form;
    data = d;
    if (!data)
        length = 0;
}

void seqnrec::getParamRef(const RECREF& ctx, FVALREF& out)
{
    readRefA(ctx, out);
    if (out.isNull()) {
        out.reset(ctx);
        return;
    }
    FVALREF resolved;
    // When resolving fails, out keeps the reference as the line states it; it is not emptied.
    if (DMresolveFieldRef(DMcurrentTrans(), out, resolved, true))
        out = resolved;
}

void seqnrec::getParamRefB(const RECREF& ctx, FVALREF& out)
{
    readRefB(ctx, out);
    if (out.isNull()) {
        out.reset(ctx);
        return;
    }
    FVALREF resolved;
    if (DMresolveFieldRef(DMcurrentTrans(), out, resolved, true))
        out = resolved;
}

// Splits a field reference entry into its first byte, the kind, and the rest, the tokens: a
// three-byte entry gives a length of 2. A null data tells the caller that the column holds no such
// reference.
void seqnrec::numberTokens(int c, int& kind, const uint8_t*& data, int32_t& length)
{
    kind = 0;
    data = nullptr;
    length = 0;
    int code;
    const uint8_t* d;
    int32_t n;
    if (!columnEntry(c, code, d, n) || code != PRcodeFieldRef || n < 2)
        return;
    kind = d[0];
    data = d + 1;
    length = n - 1;
}

int32_t seqnrec::numberColumn(int c, const RECREF& ctx)
{
    if (length_ <= 0)
        return 0;
    int kind;
    const uint8_t* tokens;
    int32_t n;
    numberTokens(c, kind, tokens, n);
    // No field reference here, so the column is read as a plain integer, without any evaluation.
    if (!tokens)
        return ensureLoaded()->readLong(c);
    fldval v;
    // The kind byte is already split off, so n is 1 for a two-byte entry: bytes 120 and 3 name
    // variable 3 of kind 120, which is fetched directly. Every other form goes to the evaluator,
    // and an error there gives 0, which the caller can't tell from a real 0.
    if (n == 1 && kind >= 100) {
        // The short form of a field reference: its kind and variable number.
        FVALREF ref(kind, int16_t(tokens[0]));
        ref.context = ctx;
        DMgetFieldVal(ref, 0, 0, v);
    } else if (DMevalCalc(ctx, kind, tokens, n, CALCasProduced, 255, v)) {
        return 0;
    }
    return v.getLong();
}

int32_t seqnrec::getParamLong(const RECREF& ctx) { return numberColumn(5, ctx); }
int32_t seqnrec::getParamLongB(const RECREF& ctx) { return numberColumn(6, ctx); }
void seqnrec::getNumberTokens(int& kind, const uint8_t*& data, int32_t& length) { numberTokens(5, kind, data, length); }
void seqnrec::getNumberTokensB(int& kind, const uint8_t*& data, int32_t& length)
{
    numberTokens(6, kind, data, length);
}

void seqnrec::getParamBytes(int& kind, uint8_t* out, int32_t& length)
{
    const uint8_t* d;
    readParam(0, kind, d, length);
    // The caller's array must have room for 256 bytes. The length handed back is the cut one, so a
    // longer parameter can't be recognised from it.
    if (length > 256)
        length = 256;
    if (length > 0)
        std::memcpy(out, d, size_t(length));
}

int seqnrec::evalParam(int k, const RECREF& ctx, fldval& out)
{
    int kind;
    const uint8_t* d;
    int32_t n;
    readParam(k, kind, d, n);
    // An absent parameter is no error: it succeeds with the empty character value.
    if (!d || n <= 0) {
        out.setEmptyChar(0);
        return 0;
    }
    return DMevalCalc(ctx, kind, d, n, CALCasProduced, 255, out);
}

int seqnrec::getParamText(const RECREF& ctx, strxxx& out)
{
    fldval v;
    int e = evalParam(0, ctx, v);
    // Emptied before the error is looked at, so a failed evaluation leaves no old text behind; the
    // text's own tag is kept.
    out.set("", 0, out.tag());
    if (!e)
        v.getChar(out);
    return e;
}

int seqnrec::calculateInto(int k, const RECREF& ctx, const FVALREF& target, int flags)
{
    int kind;
    const uint8_t* d;
    int32_t n;
    readParam(k, kind, d, n);
    // An absent parameter still assigns: the target receives the empty value instead of keeping
    // its old one. The flags decide only which of the two assignments is used, and its result
    // isn't passed on.
    if (!d || n <= 0) {
        fldval empty;
        empty.setEmptyChar(0);
        if (flags)
            DMputFieldValFlagged(target, empty);
        else
            DMputFieldVal(target, empty);
        return 0;
    }
    CALCparam p;
    p.context = &ctx;
    p.kind = int16_t(kind);
    p.data = d;
    p.length = n;
    // The result is on its way out: an object it owns moves into the target.
    return CALCevaluateAndAssign(DMcurrentTrans(), p, target, flags | CALCassignTakesValue);
}

bool seqnrec::paramIsTrue(const RECREF& ctx)
{
    fldval v;
    // A calculation that fails counts as false, and the caller isn't told of the error.
    if (evalParam(0, ctx, v))
        return false;
    if (v.type() == fftInteger)
        return v.getLong() != 0;
    return v.getNum() != 0;
}

int32_t seqnrec::getParamNumber(const RECREF& ctx)
{
    if (descriptionMode)
        return placeholderNumber;
    int kind;
    const uint8_t* d;
    int32_t n;
    readParam(0, kind, d, n);
    if (kind != SEQkindExternal || !d || n <= 0)
        return 0;
    fldval v;
    // The kind 8 tested above only selects this case; the tokens are evaluated under kind 128.
    if (DMevalCalc(ctx, 128, d, n, CALCasProduced, 255, v))
        return 0;
    return v.getLong();
}

bool seqnrec::getParamTokens(const uint8_t*& data, int32_t& length, bool* isKind63)
{
    int kind;
    readParam(0, kind, data, length);
    bool nameKind = (kind >= 3 && kind <= 11) || (kind >= 60 && kind <= 65);
    // Of the name kinds this leaves 4 to 9, 11 and 62 to 65. On refusal data and length are
    // emptied again, because readParam has already filled them, and isKind63 is left untouched.
    if (!data || length < 1 || !nameKind || kind == 3 || kind == 10 || kind == 60 || kind == 61 || data[0] <= 1) {
        data = nullptr;
        length = 0;
        return false;
    }
    if (isKind63)
        *isKind63 = kind == 63;
    return true;
}

bool seqnrec::eventListHas(int32_t code, const strxxx& name)
{
    int kind;
    const uint8_t* d;
    int32_t n;
    readParam(0, kind, d, n);
    if (kind != SEQkindEvents || !d)
        return false;
    // The first pass accepts either the code or the name. Only when it fails, and only for code 99
    // with a name, is the name looked up among constants 900 to 1049.
    if (eventItemsMatch(d, n, code, &name))
        return true;
    if (code != 99 || name.length() == 0)
        return false;
    str255 constName;
    for (int id = 900; id <= 1049; ++id) {
        CALCgetConstName(id, constName);
        // The first constant with this name decides: its value is sought as a code, with no name
        // compared, and later constants aren't tried.
        if (constName.length() && sameText(constName.chars(), constName.length(), name))
            return eventItemsMatch(d, n, CALCconstValue(id), nullptr);
    }
    return false;
}

void seqnrec::detokenizeParam(int k, const RECREF& ctx, bool nameMode, handle& out)
{
    // Emptied first, so an absent parameter gives empty text and not what the handle held before.
    out.setSize(0);
    int kind;
    const uint8_t* d;
    int32_t n;
    readParam(k, kind, d, n);
    if (!d || n <= 0)
        return;
    bool nameKind = (kind >= 3 && kind <= 11) || (kind >= 60 && kind <= 65);
    if (nameMode && nameKind) {
        DMdetokenize(ctx, 128, d, n, out);
        return;
    }
    TOKdetokenizeParameter(ctx, kind, d, n, out);
}

int seqnrec::appendParamText(const RECREF& ctx, std::string& out)
{
    int kind;
    const uint8_t* d;
    int32_t n;
    readParam(0, kind, d, n);
    if (!d || n <= 0)
        return 0;
    fldval v;
    // The value is worked out apart from out, so an error leaves the text gathered so far
    // unchanged.
    if (int e = DMevalCalc(ctx, kind, d, n, CALCasProduced, 255, v))
        return e;
    CALCvalueText(v, out);
    return 0;
}

bool SEQnameHead(int kind, const uint8_t* data, int32_t length, int& headKind, const uint8_t*& head,
                 int32_t& headLength)
{
    headKind = SEQkindText;
    head = nullptr;
    headLength = 0;
    if (!SEQisNameKind(kind) || !data || length < 1)
        return false;
    int itemKind = 0;
    // The item found must lie wholly within the parameter before head is pointed at it. Head
    // points into the caller's data without a copy and is valid only as long as that is; its
    // length may be 0, which SEQparamToText tests for itself.
    int32_t offset = 0, size = 0;
    // A kind-63 head carries an option byte after its header that its length does not count.
    if (!TOKgetItem(1, data, length, kind == 63, false, itemKind, offset, size) || offset < 0 ||
        int64_t(offset) + size > length)
        return false;
    headKind = itemKind;
    head = data + offset;
    headLength = size;
    return true;
}

int SEQparamToText(seqnrec& line, bool evaluate, const RECREF& ctx, int32_t& first, int32_t& second, std::string& out,
                   const uint8_t** tokens, int32_t* tokenLength)
{
    out.clear();
    first = second = 0;
    if (tokens)
        *tokens = nullptr;
    if (tokenLength)
        *tokenLength = 0;
    int kind;
    const uint8_t* d;
    int32_t n;
    line.readParam(0, kind, d, n);
    if (!d || n <= 0)
        return 0;
    if (SEQisNameKind(kind)) {
        int headKind;
        const uint8_t* head;
        int32_t headLength;
        if (!SEQnameHead(kind, d, n, headKind, head, headLength))
            return 0;
        // From here on the head stands in for the whole parameter, so the tests and the evaluation
        // below use the kind of its first item.
        kind = headKind;
        d = head;
        n = headLength;
        // The tokens are handed back before any evaluation, so they can be set even when the
        // function then returns an error with empty text.
        if (n > 0 && d[0] > 1) {
            if (tokens)
                *tokens = d;
            if (tokenLength)
                *tokenLength = n;
        }
        if (n <= 0)
            return 0;
    }
    handle shown;
    // An items list is shown as text even when evaluation was asked for. The stretch covers the
    // whole text: first stays 0 and second is its length, so five bytes give 0 and 5.
    if (kind == SEQkindItems || !evaluate) {
        TOKdetokenizeParameter(ctx, kind, d, n, shown);
        out.assign(reinterpret_cast<const char*>(shown.data()), size_t(shown.length() > 0 ? shown.length() : 0));
        second = int32_t(out.size());
        return 0;
    }
    fldval v;
    if (int e = DMevalCalc(ctx, kind, d, n, CALCasProduced, 255, v))
        return e;
    CALCvalueText(v, out);
    second = int32_t(out.size());
    return 0;
}
