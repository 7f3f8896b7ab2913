// The value type: construction, setters, held objects and storage operations.
//
// Storage moves between kinds only through the operations here. Kinds 0 to 5
// own nothing; the owns flag counts only for kinds 6 to 15. Running out of
// memory while allocating storage is fatal error 1109.
#include "values/fldval.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/errors.h"
#include "core/memory.h"
#include "values/dates.h"
#include "values/services.h"

namespace {

// Keeps a value's storage kind, held pointer and owns flag in step; a value may borrow storage as
// well as own it. Bytes enter through setData, which picks the text cache, storage already owned
// or new storage, and objects enter through setHeld. Reading can change the form: getRaw, getHeld,
// makeHandle and cacheText may replace the storage with the form asked for. assign shares the
// source's storage, take moves it where it can, and makeOwnCopy turns a borrower into an owner.
constexpr const char* moduleTag = "FLDVAL";

// A copy of a held object failed with an error of its own.
[[noreturn]] void copyFailed(int line, int error)
{
    // An error number up to 99 is reported as ERRnoMemory, a larger one as itself.
    ERRreport(moduleTag, line, true, error > 99 ? error : ERRnoMemory);
    std::abort();
}

// A new owned handle block of capacity n holding length bytes (copied when data is given).
handle* newHandle(std::int32_t capacity, const void* data, std::int32_t length)
{
    handle* h = ZVnew<handle>();
    if (capacity > 0 && !h->setSize(capacity)) {
        ZVdelete(h);
        ERRoutOfMemory(moduleTag, __LINE__);
    }
    // Without data the length covers bytes not yet written; holdStoredForm relies on this and
    // fills the block itself.
    if (length > 0) {
        if (data)
            std::memmove(h->data(), data, static_cast<std::size_t>(length));
        h->setLength(length);
    }
    return h;
}

handle* copyHandle(const handle* source)
{
    // A null source gives a new handle with nothing copied into it, not null.
    handle* h = ZVnew<handle>();
    if (source && !h->copyFrom(*source)) {
        ZVdelete(h);
        ERRoutOfMemory(moduleTag, __LINE__);
    }
    return h;
}

// Bytes of the inline area that a scalar of this type uses.
std::int32_t inlineSize(std::int32_t type)
{
    // getRaw reports these sizes as the raw length, and makeInline reads that many bytes from a
    // handle. A field reference gives 0 even when it is held inline, so its raw length is 0 until
    // it is packed.
    switch (type) {
    case fftBool: return 2;
    case fftDate: return 12;
    case fftNumber: return 8;
    case fftSequence:
    case fftInteger:
    case fftConstant: return 4;
    default: return 0;
    }
}

bool isScalarType(std::int32_t type) { return inlineSize(type) > 0; }

}  // namespace

// ---- construction ------------------------------------------------------------------

fldval::fldval()
    : type_(fftEmpty), subtype_(255), storage_(fvsNone), encoding_(0), hasCache_(0), in_{}, hnd_(nullptr), owns_(0)
{}

// Kinds below fvsHandle own nothing, so scalars, cached texts and column references need no
// freeing.
fldval::~fldval()
{
    if (type_ != 255 && storage_ >= fvsHandle)
        freeData();
}

// setCharData tests hasCache_ and then uses asBuf without a check, so the flag must be set for
// buffers and for nothing else.
fldvalbuf::fldvalbuf() : textValid_(0), dateValid_(0), text_(1), dateFmt_(1) { hasCache_ = 1; }

// Has to run when the data changes: a text left valid would be handed out by cacheText in place of
// the new value's.
void fldval::clearCacheFlags()
{
    if (fldvalbuf* b = asBuf()) {
        b->textValid_ = 0;
        b->dateValid_ = 0;
    }
}

void fldval::clearTextCache() { clearCacheFlags(); }

void fldval::clearTextValid()
{
    if (fldvalbuf* b = asBuf())
        b->textValid_ = 0;
}

void fldval::setUndefined()
{
    // A value of type -1 stays as it is, its storage included.
    if (type_ == -1)
        return;
    freeData();
    type_ = fftEmpty;
    subtype_ = 255;
    storage_ = fvsNone;
    clearCacheFlags();
}

void fldval::setEmpty(std::int32_t type, int subtype)
{
    freeData();
    clearCacheFlags();
    // Type 127 is stored as an empty text of subtype 0, whatever subtype was passed.
    if (type == 127) {
        type = fftChar;
        subtype = 0;
    }
    type_ = type;
    subtype_ = static_cast<std::uint16_t>(subtype);
    storage_ = fvsNone;
    if (type == fftChar)
        encoding_ = 0;
}

void fldval::setNull(std::int32_t type, int subtype)
{
    setEmpty(type, subtype);
    // setEmpty has released the old storage, so only the kind changes; a NULL keeps its type and
    // subtype.
    storage_ = fvsNull;
}

void fldval::setEmptyOrNull(std::int32_t type, int subtype, int flags)
{
    // Only the bit of value 2 decides: flags 3 gives NULL, flags 1 an empty value.
    if (flags & 2)
        setNull(type, subtype);
    else
        setEmpty(type, subtype);
}

void fldval::setEmptyData(std::int32_t type, int subtype) { setData(type, nullptr, 0, subtype); }

// ---- scalars ---------------------------------------------------------------------------

// Clears the value to an inline scalar of the type; the caller fills in the inline area.
fldval::Inline& fldval::startInline(std::int32_t type, int subtype)
{
    freeData();
    clearCacheFlags();
    type_ = type;
    subtype_ = static_cast<std::uint16_t>(subtype);
    storage_ = fvsInline;
    // The whole area is zeroed because a boolean fills only 2 bytes and the rest would keep the
    // former value's.
    std::memset(&in_, 0, sizeof in_);
    return in_;
}

void fldval::setLong(std::int32_t value) { startInline(fftInteger, 0).integer = value; }

void fldval::setNum(double value, int subtype)
{
    // Subtype 255 becomes floating; of others only the low five bits are kept, so 34 is stored as
    // 34 & 31 = 2.
    startInline(fftNumber, subtype == 255 ? FVALfloating : (subtype & 31)).number = value;
}

void fldval::setBool(std::int16_t value, int subtype)
{
    startInline(fftBool, subtype == 255 ? 0 : subtype).boolean = value;
}

void fldval::setDate(const datestamptype& stamp, int subtype)
{
    // Subtype 255 becomes 4 for a date, not 0 as for a boolean.
    startInline(fftDate, subtype == 255 ? 4 : subtype).date = stamp;
}

void fldval::setConst(std::int16_t id)
{
    startInline(fftConstant, 0).integer = id;  // sign-extended
}

// ---- bytes and text ---------------------------------------------------------------------

bool fldval::dataOverlaps(const void* data, std::int32_t length) const
{
    if (!data || length <= 0)
        return false;
    auto p = static_cast<const unsigned char*>(data);
    // Two ranges overlap when each starts before the other ends: 10 bytes at 350 meet a 256-byte
    // block at 100, because 350 < 356 and 360 > 100.
    auto inside = [&](const void* begin, std::size_t n) {
        auto b = static_cast<const unsigned char*>(begin);
        return b && p < b + n && p + length > b;
    };
    // The cache is tested before the owns flag because it is part of the value itself and can be
    // overwritten whatever the flag says.
    if (const fldvalbuf* b = asBuf(); b && inside(b->text_.chars(), 256))
        return true;
    // Storage the value does not own is never freed by it, so bytes there stay put; and a value
    // whose storage was taken keeps a pointer that may already be freed, which must not be read.
    if (!owns_)
        return false;
    switch (storage_) {
    // The block's capacity counts here, not its length, so bytes beyond the current end are
    // recognised too.
    case fvsHandle: return hnd_ && inside(hnd_->data(), static_cast<std::size_t>(hnd_->size()) + 4);
    case fvsString: return inside(static_cast<strxxx*>(heldPtr())->chars(), 256);
    case fvsPacked: return inside(heldPtr(), sizeof(qbinbuf));
    // getRaw hands out a held record buffer's own packed row, which lies in a block of the buffer's
    // whose extent the value does not know: any bytes are taken for its own.
    case fvsCrb: return heldPtr() != nullptr;
    default: return false;
    }
}

// Puts the bytes into storage the value owns already where they fit: its handle, its short text
// for a text, its packed block for a field reference. False when there is none that fits.
bool fldval::reuseStorage(std::int32_t type, const void* data, std::int32_t length)
{
    if (storage_ == fvsHandle && owns_ && hnd_) {
        // The 20 spare bytes let a slightly longer value use the same block later: 100 bytes ask
        // for 120. A block that is large enough keeps its size.
        if (!hnd_->hasData() || hnd_->size() < length)
            if (!hnd_->setSize(length + 20))
                ERRoutOfMemory(moduleTag, __LINE__);
        // setData has already ruled out bytes from this very block, which setSize may just have
        // moved.
        if (data && length > 0)
            std::memmove(hnd_->data(), data, static_cast<std::size_t>(length));
        hnd_->setLength(length);
        // This path does not go through setData's clearing further down, so the old value's cached
        // text is invalidated here.
        clearCacheFlags();
        return true;
    }
    // Only an owned string may be overwritten; one borrowed through setCharStrRef belongs to the
    // caller.
    if (storage_ == fvsString && type == fftChar && owns_ && length < 255) {
        auto s = static_cast<strxxx*>(heldPtr());
        if (data)
            s->set(data, length, 1);
        else
            s->setLength(length);
        s->setTag(1);
        clearCacheFlags();
        return true;
    }
    if (storage_ == fvsPacked && type == fftFieldRef && owns_ && length <= 256) {
        static_cast<qbinbuf*>(heldPtr())->set(data, length);
        static_cast<qbinbuf*>(heldPtr())->length = static_cast<std::int16_t>(length);
        clearCacheFlags();
        return true;
    }
    return false;
}

// Puts the bytes into new storage of the value's own (none for no bytes): a short text in a
// string, a field reference of up to 256 bytes in a packed block, anything else in a handle.
void fldval::newStorage(std::int32_t type, const void* data, std::int32_t length)
{
    // setData has called freeData before, so owns_ is 0 and stays 0, there being nothing to free.
    if (length == 0) {
        storage_ = fvsNone;
        return;
    }
    // The length picks the kind: a 255-byte text goes into a string, a 256-byte one into a handle
    // of capacity 276, while a field reference of 256 bytes still goes into the packed block.
    if (type == fftChar && length < 256) {
        auto s = ZVnew<str255>(1);
        if (data)
            s->set(data, length, 1);
        else
            s->setLength(length);
        in_.held.ptr = s;
        storage_ = fvsString;
    } else if (type == fftFieldRef && length <= 256) {
        auto b = ZVnew<qbinbuf>();
        b->set(data, length);
        b->length = static_cast<std::int16_t>(length);
        in_.held.ptr = b;
        storage_ = fvsPacked;
    } else {
        hnd_ = newHandle(length + 20, data, length);
        storage_ = fvsHandle;
    }
    owns_ = 1;
}

// Tries the buffer's text cache first, then storage already owned, then new storage. A negative
// length counts as 0. For a text or a block, null data with a length sets the length without
// filling in the bytes.
void fldval::setData(std::int32_t type, const void* data, std::int32_t length, int subtype)
{
    if (length < 0)
        length = 0;
    if (dataOverlaps(data, length)) {
        // The bytes are this value's own and may move or be freed below.
        std::vector<unsigned char> copy(static_cast<const unsigned char*>(data),
                                        static_cast<const unsigned char*>(data) + length);
        if (storage_ == fvsCrb)
            freeData();  // it would be released anyway; held, it would make any bytes look like its own
        // The copy lies outside the value's storage, so the second call passes the overlap test
        // and the recursion ends there.
        setData(type, copy.data(), length, subtype);
        return;
    }
    // The type may change before the old storage goes, because freeData decides by storage_ alone.
    type_ = type;
    // A default only: setChar, setCharData and setEmptyChar write their own encoding after the
    // call.
    encoding_ = 1;
    subtype_ = static_cast<std::uint16_t>(subtype == 255 ? 0 : subtype);
    if (type == fftFieldRef && storage_ != fvsPacked && storage_ != fvsHandle) {
        freeData();
        clearCacheFlags();
    }
    // In a buffer a short text goes into the cache even when the value owns a handle, which is
    // then freed. With fvsCache the cache is the data itself, not a copy of it.
    if (type == fftChar && length < 256) {
        if (fldvalbuf* b = asBuf()) {
            freeData();
            if (data)
                b->text_.set(data, length, 1);
            else
                b->text_.setLength(length);
            b->text_.setTag(1);
            storage_ = fvsCache;
            b->textValid_ = 1;
            b->dateValid_ = 0;
            return;
        }
    }
    if (reuseStorage(type, data, length))
        return;
    freeData();
    clearCacheFlags();
    newStorage(type, data, length);
}

void fldval::setChar(const strxxx& text, int subtype)
{
    // The tag is read first because the text may be this value's own string, which setData can
    // retag or free.
    int tag = text.tag();
    setData(fftChar, text.chars(), text.length(), subtype);
    encoding_ = static_cast<std::uint8_t>(tag);
}

// Copies a short text out of another value's string or handle into the cache, so nothing is
// allocated or shared. A source with a valid cached text or date format is refused, and so is one
// in another storage kind; the caller then has to copy another way.
bool fldvalbuf::copyShortText(const fldval& source)
{
    if (source.type_ != fftChar || source.subtype_ == 255 || this == &source)
        return false;
    if (const fldvalbuf* b = source.asBuf())
        if (b->textValid_ || b->dateValid_)
            return false;
    const unsigned char* data;
    std::int32_t n;
    if (source.storage_ == fvsString) {
        auto* text = static_cast<const strxxx*>(source.heldPtr());
        data = text->chars();
        n = text->length();
    } else if (source.storage_ == fvsHandle) {
        // A handle without a block counts as an empty text, and a negative length as 0.
        data = source.hnd_ && source.hnd_->hasData() ? source.hnd_->data() : nullptr;
        n = data ? std::max<std::int32_t>(source.hnd_->length(), 0) : 0;
        if (n > 255)
            return false;
    } else
        return false;
    // The refusals all lie above this point, so a false answer leaves the old value whole.
    if (storage_ >= fvsHandle)
        freeData();
    // At most 255 bytes from another value's storage: copied straight into the cache.
    if (n > 0)
        std::memcpy(text_.chars(), data, static_cast<std::size_t>(n));
    text_.setLength(n);
    text_.setTag(1);
    type_ = fftChar;
    subtype_ = source.subtype_;
    encoding_ = source.encoding_;
    storage_ = fvsCache;
    owns_ = 0;
    textValid_ = 1;
    dateValid_ = 0;
    return true;
}

// Does the same for a source whose data is its own cache. A source with a valid date format is
// refused, since the format is not copied and would be lost.
bool fldvalbuf::copyOwnText(const fldvalbuf& source)
{
    if (source.type_ != fftChar || source.storage_ != fvsCache || source.dateValid_ || this == &source)
        return false;
    if (storage_ >= fvsHandle)
        freeData();
    copyFieldsFrom(source);
    // A cache is part of its buffer, so whatever flag came with the fields, there is no storage to
    // own.
    owns_ = 0;
    // Two buffers' own texts, at most 255 bytes each: copied straight.
    const std::int32_t n = source.text_.length();
    if (n > 0)
        std::memcpy(text_.chars(), source.text_.chars(), static_cast<std::size_t>(n));
    text_.setLength(n);
    text_.setTag(source.text_.tag());
    textValid_ = source.textValid_;
    dateValid_ = 0;
    return true;
}

bool fldvalbuf::appendOwnText(const void* data, std::int32_t length)
{
    // The result must stay within 255 bytes: 250 and 5 fit, while 250 and 6 are refused and leave
    // the text unchanged.
    if (type_ != fftChar || storage_ != fvsCache || length < 0 || text_.length() + length > 255)
        return false;
    if (length > 0)
        std::memmove(text_.chars() + text_.length(), data, static_cast<std::size_t>(length));
    text_.setLength(text_.length() + length);
    text_.setTag(1);
    // An append of no bytes resets the subtype and encoding as well.
    subtype_ = 0;
    encoding_ = 1;
    textValid_ = 1;
    dateValid_ = 0;
    return true;
}

// Hands out the cache for changing in place, so tag, subtype, encoding and flags are set
// beforehand as for a newly stored text. Null means that the text is not in the cache. The bytes
// may be changed, but a different length has to be set separately, for instance with setCharLen.
unsigned char* fldvalbuf::changeOwnText(std::int32_t& length)
{
    if (type_ != fftChar || storage_ != fvsCache)
        return nullptr;
    text_.setTag(1);
    subtype_ = 0;
    encoding_ = 1;
    textValid_ = 1;
    dateValid_ = 0;
    length = text_.length();
    return text_.chars();
}

void fldval::setCharData(int encoding, const void* data, std::int32_t length, int subtype)
{
    // A short text into a buffer that holds nothing of its own (a fetched column's value, most
    // often): straight into its text cache, as setData would put it. memmove: the bytes may be
    // the cache's own.
    if (hasCache_ && storage_ < fvsHandle && data && length >= 0 && length < 256) {
        fldvalbuf* b = asBuf();
        std::memmove(b->text_.chars(), data, static_cast<std::size_t>(length));
        b->text_.setLength(length);
        b->text_.setTag(1);
        // freeData is not called on this path, so the borrowed record buffer pointer is dropped
        // here.
        if (storage_ == fvsColumn)
            in_.held.ptr = nullptr;
        type_ = fftChar;
        subtype_ = static_cast<std::uint16_t>(subtype == 255 ? 0 : subtype);
        storage_ = fvsCache;
        owns_ = 0;
        b->textValid_ = 1;
        b->dateValid_ = 0;
        encoding_ = static_cast<std::uint8_t>(encoding);
        return;
    }
    setData(fftChar, data, length, subtype);
    encoding_ = static_cast<std::uint8_t>(encoding);
}

void fldval::setEmptyChar(int subtype)
{
    setData(fftChar, nullptr, 0, subtype);
    // setData leaves encoding 1, so 0 is written after it.
    encoding_ = 0;
}

void fldval::setCharStrRef(strxxx* text, int subtype)
{
    // The string is borrowed, not copied, and must outlive the value unless makeOwnCopy follows.
    // If it is the one already held, the value only gives up ownership, because freeData would
    // delete an owned string just before its pointer is stored again.
    if (storage_ == fvsString && heldPtr() == text) {
        owns_ = 0;
    } else {
        freeData();
        in_.held.ptr = text;
        owns_ = 0;
    }
    clearCacheFlags();
    type_ = fftChar;
    subtype_ = static_cast<std::uint16_t>(subtype == 255 ? 0 : subtype);
    storage_ = text ? fvsString : fvsNone;
    encoding_ = static_cast<std::uint8_t>(text ? text->tag() : 0);
}

void fldval::setCharRef(int encoding, handle* block, bool owns, int subtype)
{
    setDataRef(fftChar, block, owns, subtype);
    encoding_ = static_cast<std::uint8_t>(encoding);
}

void fldval::setDataRef(std::int32_t type, handle* block, bool owns, int subtype)
{
    // For the block already held only the ownership changes; freeing first could delete the very
    // block being set. Type and subtype stay as they were in this case.
    if (storage_ == fvsHandle && hnd_ == block) {
        owns_ = owns ? 1 : 0;
        return;
    }
    freeData();
    clearCacheFlags();
    type_ = type;
    subtype_ = static_cast<std::uint16_t>(subtype == 255 ? 0 : subtype);
    storage_ = fvsHandle;
    hnd_ = block;
    owns_ = owns ? 1 : 0;
    encoding_ = 1;
}

// Records only the buffer and the column number. textBytes asks the buffer for the bytes at each
// use, so the buffer must outlive the value or makeOwnCopy must have run. freeData has left owns_
// at 0.
void fldval::setColumnRef(std::int32_t type, int subtype, crb* buffer, int column)
{
    freeData();
    clearCacheFlags();
    type_ = type;
    subtype_ = static_cast<std::uint16_t>(subtype == 255 ? 0 : subtype);
    storage_ = fvsColumn;
    in_.held.ptr = buffer;
    in_.held.column = static_cast<std::int16_t>(column);
    encoding_ = 1;
}

void fldval::setCachedText(const strxxx& text)
{
    fldvalbuf* b = asBuf();
    if (!b)
        return;
    // For a character value the text becomes the data; for another type it is kept beside the
    // data, whose storage stays unchanged.
    if (type_ == fftChar) {
        freeData();
        storage_ = fvsCache;
        encoding_ = static_cast<std::uint8_t>(text.tag());
    }
    b->text_ = text;
    b->textValid_ = 1;
}

// ---- held objects ------------------------------------------------------------------------

void fldval::setHeld(std::int32_t type, int subtype, std::int32_t storage, void* object, bool owns)
{
    // Setting the object already held only changes who owns it, as releasing it first could leave
    // a dead pointer.
    if (storage_ == storage && object && heldPtr() == object) {
        owns_ = owns ? 1 : 0;
        return;
    }
    freeData();
    clearCacheFlags();
    type_ = type;
    subtype_ = static_cast<std::uint16_t>(subtype);
    // A null object makes the value empty but keeps the new type, and owns_ is then 0 whatever the
    // caller asked for.
    storage_ = object ? storage : fvsNone;
    in_.held.ptr = object;
    owns_ = object && owns ? 1 : 0;
}

void fldval::setList(qlist* list, bool owns, bool asRow) { setHeld(fftList, asRow ? 1 : 0, fvsList, list, owns); }
void fldval::setRowDef(recdef* d, bool owns) { setHeld(fftRowDef, 0, fvsRowDef, d, owns); }
void fldval::setCrb(crb* buffer, bool owns) { setHeld(fftCrb, 0, fvsCrb, buffer, owns); }
void fldval::setItemRef(notationitem* item, bool owns) { setHeld(fftItemRef, 0, fvsItem, item, owns); }
void fldval::setObject(objinst* object, bool owns) { setHeld(fftObject, 0, fvsObject, object, owns); }
void fldval::setObjRef(objref* reference, bool owns) { setHeld(fftObjRef, 0, fvsObjRef, reference, owns); }

// The held object of a kind, building it from packed bytes or empty when needed.
void* fldval::getHeld(std::int32_t storage, std::int32_t type, bool copy, bool onlyIfData)
{
    FVALholderOps* ops = FVALholderOpsOf(storage);
    if (storage_ == storage) {
        // The value keeps its object here, so the caller's pointer lasts only until the value's
        // storage changes.
        if (!copy)
            return heldPtr();
        if (!ops)
            return nullptr;
        int error = 0;
        void* c = ops->copy(heldPtr(), error);
        if (!c)
            copyFailed(__LINE__, error);
        return c;
    }
    if (!ops)
        return nullptr;
    void* object = nullptr;
    // Only binary data or data of the wanted type is decoded. Other content is replaced by an
    // empty object below, unless onlyIfData is set, which answers null and leaves the value alone.
    bool packed = (type_ == fftBinary || type_ == type) && storage_ >= fvsCache && storage_ <= fvsString;
    int subtype = type_ == fftList ? subtype_ : 0;
    if (packed) {
        unsigned char* data;
        std::int32_t n;
        getRaw(data, n);
        if (n > 0) {
            int error = 0;
            object = ops->fromStored(data, n, error);
            // An error up to 99 is not fatal: the bytes then count as no object.
            if (!object && error > 99)
                copyFailed(__LINE__, error);
        }
    }
    if (!object) {
        if (onlyIfData)
            return nullptr;
        object = ops->makeEmpty();
        if (!object)
            return nullptr;
    }
    // The stored bytes have been decoded by now, so setHeld may release them. With copy, the value
    // at first only borrows the new object, and makeOwnCopy then gives it a second one, so each
    // side frees its own.
    setHeld(type, subtype, storage, object, !copy);
    if (copy)
        makeOwnCopy();  // the caller keeps the object, the value its own copy
    return object;
}

qlist* fldval::getList(bool copy, bool onlyIfData, bool define)
{
    // Noted before getHeld, which can turn other storage into a held list; a list that was there
    // already is not defined again.
    bool held = storage_ == fvsList;
    auto list = static_cast<qlist*>(getHeld(fvsList, fftList, copy, onlyIfData));
    // A row value's list is a row from the start, whoever first asks for it.
    if (list && !held && (define || subtype_ == 1))
        if (FVALlistOps* ops = FVALlistOpsGet())
            ops->define(list, subtype_ == 1);
    return list;
}

recdef* fldval::getRowDef(bool copy, bool onlyIfData)
{
    return static_cast<recdef*>(getHeld(fvsRowDef, fftRowDef, copy, onlyIfData));
}

crb* fldval::getCrb(bool copy) { return static_cast<crb*>(getHeld(fvsCrb, fftCrb, copy, false)); }

notationitem* fldval::getItemRef(bool clone, bool onlyIfData)
{
    return static_cast<notationitem*>(getHeld(fvsItem, fftItemRef, clone, onlyIfData));
}

objinst* fldval::getObject(bool copy)
{
    // Objects are never made empty: a value without one gives null.
    return static_cast<objinst*>(getHeld(fvsObject, fftObject, copy, true));
}

objref* fldval::getObjRef(bool copy) { return static_cast<objref*>(getHeld(fvsObjRef, fftObjRef, copy, true)); }

// Gives the instance behind an object reference or the held object itself. It neither decodes nor
// creates anything, so a value of packed bytes gives null.
objinst* fldval::getObjectInst()
{
    if (storage_ == fvsObjRef) {
        FVALobjRefOps* ops = FVALobjRefOpsGet();
        return ops ? ops->instanceOf(static_cast<objref*>(heldPtr())) : nullptr;
    }
    if (storage_ == fvsObject)
        return static_cast<objinst*>(heldPtr());
    return nullptr;
}

bool fldval::moveListInstance(fldval& other)
{
    FVALlistOps* ops = FVALlistOpsGet();
    // Both values must already hold list objects; packed list bytes are not decoded for this.
    if (!ops || storage_ != fvsList || other.storage_ != fvsList)
        return false;
    return ops->moveInstance(static_cast<qlist*>(heldPtr()), static_cast<qlist*>(other.heldPtr()));
}

// ---- storage -----------------------------------------------------------------------------------

bool fldval::sameStorage(const fldval& other) const
{
    // Two references to different columns of one buffer would compare equal here, so callers deal
    // with column references before asking.
    if (storage_ != other.storage_)
        return false;
    if (storage_ == fvsHandle)
        return hnd_ == other.hnd_;
    return heldPtr() == other.heldPtr();
}

// Makes a shallow copy: storage beyond the inline kind is shared and not owned, so the source must
// outlive this value unless makeOwnCopy follows. Text in a source's cache is the exception and is
// copied.
void fldval::assign(const fldval& source)
{
    if (this == &source)
        return;
    // The two may share storage that this value owns, and freeData would destroy what is about to
    // be assigned.
    if (storage_ >= fvsHandle && sameStorage(source))
        return;
    freeData();
    fldvalbuf* me = asBuf();
    const fldvalbuf* src = source.asBuf();
    if (!me) {
        // A plain value has no cache, so text from the source's cache gets storage of its own in
        // both branches, which return early to keep their ownership.
        if (source.storage_ == fvsCache && source.type_ != fftChar) {
            copyTextForm(source);
            return;
        }
        if (source.storage_ == fvsCache) {
            setData(source.type_, src->text_.chars(), src->text_.length(), source.subtype_);
            encoding_ = source.encoding_;
            return;
        }
        copyFieldsFrom(source);
    } else if (src) {
        copyFieldsFrom(source);
        me->textValid_ = src->textValid_;
        me->dateValid_ = src->dateValid_;
        // Only what the source's caches hold: a text or format no flag makes valid is never read.
        if (src->storage_ == fvsCache || src->textValid_)
            me->text_ = src->text_;
        if (src->dateValid_)
            me->dateFmt_ = src->dateFmt_;
    } else {
        copyFieldsFrom(source);
        clearCacheFlags();
    }
    // Whatever flag came with the fields, the source's side stays responsible: two owners would
    // free the storage twice.
    if (storage_ > fvsInline)
        owns_ = 0;
}

// Leaves this value independent of the source: owned storage is moved and borrowed storage is
// copied. After a move the source still points to the storage without owning it, so it can be read
// only as long as this value keeps it.
void fldval::take(fldval& source)
{
    if (this == &source)
        return;
    fldvalbuf* me = asBuf();
    const fldvalbuf* src = source.asBuf();
    // These kinds hold no storage, so a field copy is enough; a cached text or date format comes
    // along only if its flag is valid.
    if (source.storage_ <= fvsInline) {
        freeData();
        copyFieldsFrom(source);
        if (me) {
            bool text = src && src->textValid_;
            bool date = src && src->dateValid_;
            if (text)
                me->text_ = src->text_;
            if (date)
                me->dateFmt_ = src->dateFmt_;
            me->textValid_ = text;
            me->dateValid_ = date;
        }
        return;
    }
    if (source.storage_ == fvsCache && source.type_ != fftChar) {
        copyTextForm(source);
        return;
    }
    // A cache is part of the source buffer and a column's bytes belong to the record buffer, so
    // neither can be moved and setData copies them.
    if (source.storage_ == fvsCache || source.storage_ == fvsColumn) {
        const unsigned char* data;
        std::int32_t n;
        source.textBytes(data, n);
        int encoding = source.encoding_;
        setData(source.type_, data, n, source.subtype_);
        encoding_ = static_cast<std::uint8_t>(encoding);
        return;
    }
    // With shared storage, calling freeData first could destroy what is to be taken. This value
    // stays the owner, takes ownership over from the source, or makes a copy when neither has it.
    if (sameStorage(source)) {
        if (owns_)
            return;
        if (source.owns_) {
            owns_ = 1;
            source.owns_ = 0;
            return;
        }
        makeOwnCopy();
        return;
    }
    freeData();
    copyFieldsFrom(source);
    if (me && src) {
        me->textValid_ = src->textValid_;
        me->dateValid_ = src->dateValid_;
        me->text_ = src->text_;
        me->dateFmt_ = src->dateFmt_;
    } else {
        clearCacheFlags();
    }
    // The flag came with the fields, and just one of the two may keep it. If the source only
    // borrowed, there is nothing to move and a copy is made.
    if (owns_)
        source.owns_ = 0;
    else
        makeOwnCopy();
}

// A value of another type whose data became its text (cacheText) is copied
// as text: as raw bytes in a block, a number or date would read back as
// garbage. Here too the text is the data, in the cache or a string of its own.
void fldval::copyTextForm(const fldval& source)
{
    // Callers come here only with a source in fvsCache, a kind only buffers have, so asBuf is not
    // checked.
    const str255& text = source.asBuf()->text_;
    freeData();
    if (fldvalbuf* b = asBuf()) {
        b->text_ = text;
        b->textValid_ = 1;
        b->dateValid_ = 0;
        storage_ = fvsCache;
    } else {
        auto s = ZVnew<str255>(text);
        in_.held.ptr = s;
        storage_ = fvsString;
        owns_ = 1;
    }
    // The type stays that of the number or date although the data is text; makeInline later reads
    // the scalar back from it.
    type_ = source.type_;
    subtype_ = source.subtype_;
    encoding_ = source.encoding_;
}

void fldval::makeOwnCopy()
{
    // Below, a borrowed pointer is replaced by a copy, and the former object is left untouched to
    // its owner.
    if (owns_)
        return;
    switch (storage_) {
    // setData moves the bytes out of column storage and sets the ownership itself, so this case
    // returns instead of reaching the end.
    case fvsColumn: {
        const unsigned char* data;
        std::int32_t n;
        textBytes(data, n);
        setData(type_, data, n, subtype_);
        encoding_ = 1;
        return;
    }
    case fvsHandle: hnd_ = copyHandle(hnd_); break;
    case fvsString: {
        auto old = static_cast<strxxx*>(heldPtr());
        auto s = ZVnew<str255>(encoding_);
        s->set(old->chars(), old->length(), encoding_);
        in_.held.ptr = s;
        break;
    }
    case fvsPacked: {
        auto b = ZVnew<qbinbuf>();
        *b = *static_cast<qbinbuf*>(heldPtr());
        in_.held.ptr = b;
        break;
    }
    case fvsObjRef: {
        FVALobjRefOps* ops = FVALobjRefOpsGet();
        auto r = static_cast<objref*>(heldPtr());
        int error = 0;
        // A reference that leads to no instance is not copied: the value becomes empty but keeps
        // its type. A failed copy ends the same way, while for the kinds below it is fatal.
        void* c = r && ops && ops->instanceOf(r) ? ops->copy(r, error) : nullptr;
        if (!c) {
            storage_ = fvsNone;
            in_.held.ptr = nullptr;
            return;
        }
        in_.held.ptr = c;
        break;
    }
    case fvsRef:
    case fvsList:
    case fvsRowDef:
    case fvsCrb:
    case fvsItem:
    case fvsObject: {
        FVALholderOps* ops = FVALholderOpsOf(storage_);
        if (!heldPtr())
            break;
        if (!ops) {
            // Nothing can copy it: the value lets go rather than share it.
            storage_ = fvsNone;
            in_.held.ptr = nullptr;
            return;
        }
        int error = 0;
        void* c = ops->copy(heldPtr(), error);
        if (!c)
            copyFailed(__LINE__, error);
        in_.held.ptr = c;
        break;
    }
    default: return;  // kinds 0 to 3 and 5 hold nothing to copy
    }
    owns_ = 1;
}

void fldval::freeData()
{
    if (storage_ >= fvsHandle && owns_) {
        switch (storage_) {
        case fvsHandle: ZVdelete(hnd_); break;
        case fvsString: ZVdelete(static_cast<str255*>(heldPtr())); break;
        case fvsPacked: ZVdelete(static_cast<qbinbuf*>(heldPtr())); break;
        default:
            if (heldPtr())
                if (FVALholderOps* ops = FVALholderOpsOf(storage_))
                    ops->release(heldPtr());
            break;
        }
    }
    // Pointers are cleared even when they were only borrowed. Kinds below fvsColumn keep their
    // inline bytes. Type, subtype, encoding and cache flags are left for the caller to set.
    if (storage_ == fvsHandle)
        hnd_ = nullptr;
    if (storage_ >= fvsColumn)
        in_.held.ptr = nullptr;
    owns_ = 0;
    storage_ = fvsNone;
}

void fldval::makeInline()
{
    // Other types and values already inline are left alone. An empty or NULL scalar has nothing to
    // read and becomes an inline zero.
    if (storage_ == fvsInline || !isScalarType(type_))
        return;
    Inline scalar{};
    std::int32_t n = inlineSize(type_);
    if (storage_ == fvsHandle && hnd_) {
        // A handle holds the scalar's raw bytes. A short block leaves the rest zero: 2 bytes for
        // an integer fill 2 of its 4.
        std::int32_t have = std::min(n, std::max<std::int32_t>(hnd_->length(), 0));
        if (have > 0)
            std::memcpy(scalar.bytes, hnd_->data(), static_cast<std::size_t>(have));
    } else if (n > 0 && (storage_ == fvsCache || storage_ == fvsString || storage_ == fvsColumn)) {
        // The value's data is its text (cacheText): read the scalar back from it.
        fldval text;
        const unsigned char* data;
        std::int32_t length;
        textBytes(data, length);
        // A temporary character value holds the text so that its own getters do the conversion.
        text.setCharData(encoding_, data, length, 0);
        bool ok;
        switch (type_) {
        case fftBool: scalar.boolean = text.getBool(ok); break;
        case fftDate: text.getDate(scalar.date, subtype_, ok); break;
        case fftNumber: {
            int places;
            scalar.number = text.getNum(places, ok);
            break;
        }
        default: scalar.integer = text.getLongConv(ok); break;
        }
    }
    // The bytes read above may lie in the old storage, so it is released only now.
    freeData();
    in_ = scalar;
    storage_ = fvsInline;
}

// The text bytes of storage 3, 4, 6 and 7, without converting anything.
void fldval::textBytes(const unsigned char*& data, std::int32_t& length)
{
    // The pointer answered leads into the storage itself and lasts only until that changes. A
    // column without the record buffer service gives no bytes.
    data = nullptr;
    length = 0;
    switch (storage_) {
    case fvsCache:
        data = asBuf()->text_.chars();
        length = asBuf()->text_.length();
        break;
    case fvsColumn:
        if (FVALcrbOps* ops = FVALcrbOpsGet())
            ops->columnBytes(static_cast<crb*>(heldPtr()), in_.held.column, data, length);
        break;
    case fvsHandle:
        if (hnd_ && hnd_->hasData()) {
            data = hnd_->data();
            length = std::max<std::int32_t>(hnd_->length(), 0);
        }
        break;
    case fvsString:
        data = static_cast<strxxx*>(heldPtr())->chars();
        length = static_cast<strxxx*>(heldPtr())->length();
        break;
    case fvsPacked:
        data = static_cast<qbinbuf*>(heldPtr())->data;
        length = static_cast<qbinbuf*>(heldPtr())->length;
        break;
    default: break;
    }
}

// Turns a held list, record definition, item or object into its stored form
// in an owned handle; type and subtype stay.
void fldval::holdStoredForm()
{
    FVALholderOps* ops = FVALholderOpsOf(storage_);
    std::int32_t n = ops ? ops->storedSize(heldPtr()) : 0;
    // The stored form is written while the object still exists; freeData releases it afterwards.
    // Since the type stays, getHeld can rebuild the object from these bytes.
    handle* h = newHandle(n, nullptr, n);
    if (n > 0)
        ops->writeStored(heldPtr(), h->data());
    std::int32_t type = type_;
    int subtype = subtype_;
    freeData();
    clearCacheFlags();
    type_ = type;
    subtype_ = static_cast<std::uint16_t>(subtype);
    storage_ = fvsHandle;
    hnd_ = h;
    owns_ = 1;
}

void fldval::getRaw(unsigned char*& data, std::int32_t& length)
{
    data = nullptr;
    length = 0;
    switch (storage_) {
    case fvsInline:
        data = in_.bytes;
        length = inlineSize(type_);
        break;
    case fvsCache:
    case fvsColumn:
    case fvsHandle:
    case fvsString:
    case fvsPacked: {
        const unsigned char* d;
        textBytes(d, length);
        data = const_cast<unsigned char*>(d);
        break;
    }
    case fvsList:
    case fvsRowDef:
    case fvsItem:
    case fvsObject:
        // Asking for the bytes changes the value: it now holds a handle, and a pointer got earlier
        // from getList or getObject no longer leads to its data.
        holdStoredForm();
        data = hnd_->data();
        length = hnd_->length();
        break;
    case fvsCrb:
        // A record buffer stays held; the pointer leads to its own packed row.
        if (FVALcrbOps* ops = FVALcrbOpsGet()) {
            length = ops->storedSize(heldPtr());
            data = const_cast<unsigned char*>(ops->packedImage(static_cast<crb*>(heldPtr())));
        }
        break;
    default: break;
    }
    if (!data)
        length = 0;
}

std::int32_t fldval::getDataSize()
{
    // Unlike getRaw, this leaves a held object as it is and asks its service for the size.
    switch (storage_) {
    case fvsInline: return inlineSize(type_);
    case fvsCache:
    case fvsColumn:
    case fvsHandle:
    case fvsString:
    case fvsPacked: {
        const unsigned char* d;
        std::int32_t n;
        textBytes(d, n);
        return n;
    }
    case fvsList:
    case fvsRowDef:
    case fvsCrb:
    case fvsItem:
    case fvsObject: {
        FVALholderOps* ops = FVALholderOpsOf(storage_);
        return ops && heldPtr() ? ops->storedSize(heldPtr()) : 0;
    }
    case fvsObjRef: return 8;
    default: return 0;
    }
}

void fldval::getBinary(std::int32_t maximum, void* buffer, std::int32_t& length)
{
    unsigned char* data;
    getRaw(data, length);
    // length reports the full size even when less is copied: 300 bytes with a maximum of 100 copy
    // 100 and answer 300. A negative maximum copies nothing.
    std::int32_t n = std::min(std::max(maximum, 0), length);
    if (n > 0 && buffer)
        std::memmove(buffer, data, static_cast<std::size_t>(n));
}

handle* fldval::makeHandle(bool copy)
{
    if (storage_ != fvsHandle) {
        unsigned char* data;
        std::int32_t n;
        getRaw(data, n);
        // Tested again because getRaw has already turned a list, row definition, item or object
        // into a handle.
        if (storage_ != fvsHandle) {
            // Copied before freeData, as data may point into the storage about to be released.
            handle* h = newHandle(n, data, n);
            std::int32_t type = type_;
            int subtype = subtype_;
            int encoding = encoding_;
            freeData();
            type_ = type;
            subtype_ = static_cast<std::uint16_t>(subtype);
            encoding_ = static_cast<std::uint8_t>(encoding);
            storage_ = fvsHandle;
            hnd_ = h;
            owns_ = 1;
        }
    }
    // With copy the caller owns the handle; otherwise it stays the value's and must not be freed
    // by the caller.
    return copy ? copyHandle(hnd_) : hnd_;
}

handle* fldval::getHandle(bool copy)
{
    // Noted before makeHandle changes the storage: the subtype is reset only when a conversion
    // took place.
    bool moved = storage_ != fvsHandle;
    handle* h = makeHandle(copy);
    if (moved)
        subtype_ = 0;
    return h;
}

void fldval::setCharLen(std::int32_t length)
{
    if (type_ != fftChar)
        return;
    length = std::max<std::int32_t>(length, 0);
    switch (storage_) {
    case fvsCache: asBuf()->text_.setLength(length); break;
    case fvsString: static_cast<strxxx*>(heldPtr())->setLength(length); break;
    // A block can grow only up to its capacity: a length of 500 in a block of 120 becomes 120.
    case fvsHandle:
        if (hnd_ && hnd_->hasData())
            hnd_->setLength(std::min(length, hnd_->size()));
        break;
    case fvsColumn: {
        const unsigned char* data;
        std::int32_t n;
        textBytes(data, n);
        // The bytes belong to the record buffer, so the value takes a copy of the part it keeps.
        // This can shorten the text but not lengthen it.
        setData(fftChar, data, std::min(n, length), subtype_);
        break;
    }
    default: break;
    }
}

bool fldval::isEmpty()
{
    switch (storage_) {
    case fvsNone:
    case fvsNull:
    case 5: return true;
    case fvsInline:
        // A zero number and a false boolean are values, not empty ones. A date is empty when it
        // has none of its parts, and a reference when kind and number are both 0.
        switch (type_) {
        case fftBool:
        case fftNumber:
        case fftInteger:
        case fftSequence: return false;
        case fftDate: return !in_.date.hasDate && !in_.date.hasTime && !in_.date.hasSeconds && !in_.date.hasHundredths;
        case fftFieldRef: return in_.bytes[0] == 0 && in_.bytes[1] == 0;
        case fftConstant: return in_.integer == 0;
        default: return true;
        }
    case fvsCache:
    case fvsColumn:
    case fvsHandle:
    case fvsString:
    case fvsPacked: return getDataSize() == 0;
    case fvsList:
    case fvsObject: return heldPtr() == nullptr;
    // A reference that leads to no instance counts as empty, although the reference itself is
    // there.
    case fvsObjRef: return getObjectInst() == nullptr;
    default: {
        FVALholderOps* ops = FVALholderOpsOf(storage_);
        return !heldPtr() || !ops || ops->isEmpty(heldPtr());
    }
    }
}

// 255 bytes is the most a text cache takes, so 256 is the first long length.
bool fldval::isLongText() { return type_ == fftChar && getDataSize() > 255; }

// ---- text cache and date format -------------------------------------------------------------

strxxx* fldval::cacheText()
{
    // Answers a short text that the value keeps, so a repeated call need not convert again. Cases
    // that need no conversion come first: a valid cached text, then a character value already in
    // the cache or in a string.
    fldvalbuf* b = asBuf();
    if (b && b->textValid_) {
        if (storage_ == fvsCache)
            b->text_.setTag(encoding_);
        return &b->text_;
    }
    if (type_ == fftChar && storage_ == fvsCache) {
        b->text_.setTag(encoding_);
        return &b->text_;
    }
    if (type_ == fftChar && storage_ == fvsString) {
        auto s = static_cast<strxxx*>(heldPtr());
        // encoding_ decides, because setData tags its strings 1 and setChar then corrects only
        // encoding_.
        s->setTag(encoding_);
        return s;
    }
    // More bytes than a cache holds: the value keeps them all, and the text handed out is a
    // shortened copy for display (in the cache, not taken for the value's text; without a cache, in
    // a string of the thread's, valid until its next such call).
    const bool bytesType = type_ == fftChar || type_ == fftBinary || type_ == fftPicture;
    if (b && bytesType && getDataSize() > 255) {
        getChar(b->text_);
        return &b->text_;
    }
    if (b) {
        // The text is built in a local string because the data must be read before freeData
        // releases it. A number or date then has this text as its data, with type_ unchanged.
        str255 text;
        getChar(text);
        freeData();
        b->text_ = text;
        b->textValid_ = 1;
        storage_ = fvsCache;
        encoding_ = static_cast<std::uint8_t>(b->text_.tag());
        return &b->text_;
    }
    convToChar(255, false);
    if (storage_ != fvsString && getDataSize() > 255) {
        static thread_local str255 shown;
        textInto(shown);
        return &shown;
    }
    if (storage_ != fvsString) {
        // The string is complete before freeData releases what it was read from. The value owns
        // it, so the pointer answered lasts until the value's storage changes.
        auto s = ZVnew<str255>(textTag());
        textInto(*s);
        int encoding = s->tag();
        freeData();
        in_.held.ptr = s;
        storage_ = fvsString;
        owns_ = 1;
        encoding_ = static_cast<std::uint8_t>(encoding);
    }
    return static_cast<strxxx*>(heldPtr());
}

void fldval::setDateFormat(const strxxx& format)
{
    // A plain value has no place for a format and ignores the call. startInline and setData clear
    // the flag, so the format has to be set after the value.
    fldvalbuf* b = asBuf();
    if (!b)
        return;
    if (format.isEmpty()) {
        b->dateValid_ = 0;
        return;
    }
    b->dateFmt_ = format;
    // Compiled in the buffer's copy, so the caller's text stays as it was and getDateFormat hands
    // out the compiled form.
    DATEcompileFormat(b->dateFmt_, false);
    b->dateValid_ = 1;
}

void fldval::clearDateFormat()
{
    if (fldvalbuf* b = asBuf())
        b->dateValid_ = 0;
}

void fldval::getDateFormat(strxxx& out, int subtype) const
{
    // The subtype counts only when the value has no valid format of its own.
    if (const fldvalbuf* b = asBuf(); b && b->dateValid_)
        out = b->dateFmt_;
    else
        DATEdefaultFormat(subtype, out);
}
