// fldval: the one value type. Every variable, column, list cell, calculation
// result, property and parameter holds one.
//
// A value is a type (`ffttype`), a subtype whose meaning depends on the type,
// and its data in one of the storage kinds below. Scalars live inline; short
// text lives in a `fldvalbuf`'s text cache or a 255-character string; longer
// data in a `handle` block with 20 bytes of slack that is reused while it is
// large enough; lists, record definitions, record buffers, notation items and
// objects are held by pointer (their operations are registered, services.h).
//
// Ownership: the owns flag says whether the value must free what its pointer
// or handle refers to (storage 6 and up). `assign` shares storage and owns
// nothing; `take` ends with this value owning (or holding nothing) and never
// leaves two owners; `makeOwnCopy` turns shared storage into an owned deep
// copy. An owned pointer is freed exactly once: by freeData, by a setter that
// replaces it, or by the owner that received it through take.
//
// A `fldvalbuf` adds a text cache and a date format of its own. Its cached
// text is valid only until the next setter; every setter clears it.
//
// Setters take subtype 255 as the default of the type. Booleans are 0 (no
// value), 1 (NO) and 2 (YES). Numbers are doubles with their decimal places in
// the subtype (24 = floating). Values are not locked: one execution context
// uses a value at a time.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/datestamp.h"
#include "core/strings.h"

class handle;
class qlist;
class recdef;
class crb;
class notationitem;
class objinst;
class objref;
struct FVALREF;
struct FVALsnapshot;

// Type codes. 24 (sequence) is handled as 26 and 38 as 37 wherever values are
// compared, stored as keys or written in binary form. 32 only holds a reference
// object; no conversion or comparison handles it.
enum ffttype : std::int32_t {
    fftEmpty = 20,
    fftChar = 21,
    fftBool = 22,
    fftDate = 23,
    fftSequence = 24,
    fftNumber = 25,
    fftInteger = 26,
    fftPicture = 27,
    fftBinary = 28,
    fftList = 29,
    fftRowDef = 30,
    fftCrb = 31,
    fftItemRef = 33,
    fftFieldRef = 34,
    fftReference = 32,  // a reference object (storage 8): the value of a reference column
    fftConstant = 35,
    fftObject = 37,
    fftObjRef = 38,
};

// The type a value of type t counts as where values are compared, stored as keys or written in
// binary form.
inline std::int32_t FVALbaseType(std::int32_t t)
{
    return t == fftSequence ? fftInteger : t == fftObjRef ? fftObject : t;
}

// Storage kinds: where a value's data is.
enum : std::int32_t {
    fvsNone = 0,     // no data: the empty value of its type
    fvsNull = 1,     // NULL of its type
    fvsInline = 2,   // the scalar in the inline area
    fvsCache = 3,    // text in the text cache of a fldvalbuf
    fvsColumn = 4,   // a character column of a record buffer (never owned)
    fvsHandle = 6,   // bytes in a handle block (used length = data length)
    fvsString = 7,   // a strxxx of capacity 255
    fvsRef = 8,      // a FVALREF
    fvsList = 9,     // a qlist
    fvsRowDef = 10,  // a record definition
    fvsCrb = 11,     // a record buffer
    fvsItem = 12,    // a notation item
    fvsObject = 13,  // an object instance (released, not deleted)
    fvsPacked = 14,  // a 16-bit length and up to 256 bytes (packed field references)
    fvsObjRef = 15,  // an object reference
};

// Booleans.
enum : std::int16_t { fvbNoValue = 0, fvbNo = 1, fvbYes = 2 };

constexpr int FVALdefaultSubtype = 255;
constexpr int FVALfloating = 24;  // number subtype: no fixed decimal places

class fldvalbuf;

class fldval {
public:
    fldval();
    ~fldval();
    fldval(const fldval&) = delete;  // use assign or take
    fldval& operator=(const fldval&) = delete;

    // ---- what it is -----------------------------------------------------------
    std::int32_t type() const { return type_; }
    int subtype() const { return subtype_; }
    std::int32_t storage() const { return storage_; }
    bool owns() const { return owns_ != 0; }
    bool hasTextCache() const { return hasCache_ != 0; }
    bool isNull() const { return storage_ == fvsNull; }
    // An integer (subtype 0) or a number held inline with nothing cached beside it: its scalar and
    // subtype, read without converting or copying the value. False for any other value.
    bool plainInteger(std::int32_t& v) const;
    bool plainNumber(double& v, int& subtype) const;
    // The value as a fldvalbuf, or null when it has no text cache.
    fldvalbuf* asBuf();
    const fldvalbuf* asBuf() const;

    // ---- construction and reset -------------------------------------------------
    // Type 20, subtype 255, storage 0. A value whose type field holds -1 is left alone.
    void setUndefined();
    // Storage 0 (empty) or 1 (NULL) of a type; type 127 means character with
    // subtype 0; the subtype is stored as given.
    void setEmpty(std::int32_t type, int subtype);
    void setNull(std::int32_t type, int subtype);
    // setNull when bit 1 (value 2) of flags is set, else setEmpty.
    void setEmptyOrNull(std::int32_t type, int subtype, int flags);
    void setEmptyData(std::int32_t type, int subtype);

    // ---- scalars (storage 2) ----------------------------------------------------
    void setLong(std::int32_t value);
    void setNum(double value, int subtype);  // 255 gives 24; else the low 5 bits
    void setBool(std::int16_t value, int subtype);
    void setDate(const datestamptype& stamp, int subtype);  // 255 gives 4
    void setConst(std::int16_t id);
    // The constant from first to last whose value is number, else the integer.
    void setConstOrLong(int firstId, int lastId, std::int32_t number);
    bool setConstByName(const strxxx& name);

    // ---- bytes and text ---------------------------------------------------------
    // The generic copying setter. Null data reserves length bytes for the
    // caller to fill. Encoding 1.
    void setData(std::int32_t type, const void* data, std::int32_t length, int subtype);
    void setChar(const strxxx& text, int subtype);
    void setCharData(int encoding, const void* data, std::int32_t length, int subtype);
    void setEmptyChar(int subtype);
    // Character, storage 7, referring to the caller's string (not owned).
    void setCharStrRef(strxxx* text, int subtype);
    void setCharRef(int encoding, handle* block, bool owns, int subtype);
    // Takes a handle block (storage 6). Holding that very block already only
    // changes the owns flag.
    void setDataRef(std::int32_t type, handle* block, bool owns, int subtype);
    // A character column of a record buffer (storage 4, never owned).
    void setColumnRef(std::int32_t type, int subtype, crb* buffer, int column);
    // The record buffer a column reference (storage 4) refers to; null for any other storage.
    const crb* columnRefBuffer() const
    {
        return storage_ == fvsColumn ? static_cast<const crb*>(in_.held.ptr) : nullptr;
    }
    // In a fldvalbuf: the text becomes the valid cached text; a character value
    // takes it as its data (storage 3). Without a cache nothing happens.
    void setCachedText(const strxxx& text);

    // ---- held objects -----------------------------------------------------------
    // Holding that very pointer already only changes the owns flag; a null
    // pointer gives storage 0.
    void setList(qlist* list, bool owns, bool asRow);
    void setRowDef(recdef* definition, bool owns);
    void setCrb(crb* buffer, bool owns);
    void setItemRef(notationitem* item, bool owns);
    void setObject(objinst* object, bool owns);
    void setObjRef(objref* reference, bool owns);
    // Without copy the held object (the value keeps it); with copy a deep copy
    // the caller owns. Packed bytes are built into the object first; a value
    // with neither gets a new empty object unless onlyIfData is set.
    qlist* getList(bool copy, bool onlyIfData, bool define);
    recdef* getRowDef(bool copy, bool onlyIfData);
    crb* getCrb(bool copy);
    notationitem* getItemRef(bool clone, bool onlyIfData);
    objinst* getObject(bool copy);
    objref* getObjRef(bool copy);
    // The instance behind an object or object-reference value, or null.
    objinst* getObjectInst();
    bool moveListInstance(fldval& other);

    // ---- field references (type 34) and reference objects (type 32), fieldref.cpp ----------
    // A field reference names a variable or column. It is held inline (kind and number of one
    // byte each) or as a packed item: the byte 2 followed by the reference's calculation tokens.
    // Value references make and read both forms (FVALsetFieldRef and FVALgetFieldRef,
    // calc/fieldref.h). The inline form; kind 0 gives the empty type-34 value.
    void setFieldRefInline(int kind, int number);
    // False when the value is not an inline field reference.
    bool getFieldRefInline(int& kind, int& number) const;
    // The packed item form: an item kind byte and its data. An inline field reference or an item
    // reference is first turned into its packed form in place (the value becomes type 34; the
    // tokens come from value references, services.h); an empty reference, or a value of another
    // type, gives kind 16 and no data. False, with kind 16, when the reference's tokens could not
    // be written.
    bool getRefItem(int& itemKind, const unsigned char*& data, std::int32_t& length);
    void setRefItem(int itemKind, const void* data, std::int32_t length);
    // A reference object (storage 8, type 32): the form of a reference column's value. Holding
    // that very object already only changes the owns flag; null gives storage 0.
    void setRefObject(FVALREF* ref, bool owns);
    FVALREF* getRefObject() const;

    // ---- storage ------------------------------------------------------------------
    void assign(const fldval& source);  // shares the storage and owns nothing
    // assign's plain case, inline: a scalar held inline into a value without a text cache that
    // holds nothing outside itself. False, nothing done, for any other pair.
    bool assignInline(const fldval& source)
    {
        if (hasCache_ || storage_ >= fvsColumn || source.storage_ > fvsInline || this == &source)
            return false;
        copyFieldsFrom(source);
        return true;
    }
    void take(fldval& source);  // ends owning
    void makeOwnCopy();
    void freeData();    // releases owned storage; storage 0
    void makeInline();  // brings a scalar into the inline area
    // The data as a handle block: the value's own, or with copy a new one the
    // caller owns (made with ZVnew, freed with ZVdelete). getHandle also makes
    // the subtype 0.
    handle* makeHandle(bool copy);
    handle* getHandle(bool copy);
    // The raw data bytes. Lists, record definitions, items and objects are
    // turned into their stored form first (the value then holds it).
    void getRaw(unsigned char*& data, std::int32_t& length);
    std::int32_t getDataSize();
    // Copies at most maximum raw bytes; length gets the full length.
    void getBinary(std::int32_t maximum, void* buffer, std::int32_t& length);
    void setCharLen(std::int32_t length);
    bool isEmpty();
    int getEncoding() const { return type_ == fftChar ? encoding_ : 1; }
    bool isLongText();

    // ---- text cache and date format ----------------------------------------------
    void clearTextCache();  // both flags
    void clearTextValid();  // only the text
    // A string holding the value's text (see cacheText in fldval.cpp).
    strxxx* cacheText();
    void setDateFormat(const strxxx& format);
    void clearDateFormat();
    // The value's own compiled format, else the default one for the subtype.
    void getDateFormat(strxxx& out, int subtype) const;

    // ---- reading as other types (convert.cpp) --------------------------------------
    void getChar(strxxx& out, bool emptyIfZero = false);
    std::int32_t getLong();
    std::int32_t getLongConv(bool& ok);
    double getNum(int& places, bool& ok);
    double getNum();
    void getDate(datestamptype& stamp, int subtype, bool& ok);
    std::int16_t getBool(bool& ok);
    std::int16_t getBool();
    // The constant id the value names within first..last (last 0: any).
    int getConst(int firstId, int lastId, bool& ok);
    int getConstRange2(int first1, int last1, int first2, int last2, bool& ok);
    // The numeric value of that constant.
    std::int32_t getConstValue(int firstId, int lastId, bool& ok);
    std::int32_t getConstValue2(int first1, int last1, int first2, int last2, bool& ok);
    // The text bytes without copying (the value may become character data).
    void getCharPtr(const unsigned char*& data, std::int32_t& length, int& encoding);
    // The value made character in the encoding; its bytes, or a copy of them
    // in a new handle block the caller owns.
    void getCharData(int encoding, const unsigned char*& data, std::int32_t& length);
    handle* getCharDataHandle(int encoding);
    // The text as a zero-terminated handle block (the value's own, or with copy
    // a new one the caller owns).
    handle* getCharHandle(bool copy, int& encoding);
    void getCharBytes(std::int32_t maximum, void* buffer, std::int32_t& length);

    // ---- conversion in place ---------------------------------------------------------
    // False when a text could not be read as the target type.
    bool conv(std::int32_t type, int subtype);
    bool convToChar(int subtype, bool emptyIfZero);
    bool convToNumber(int subtype);
    bool convToInteger(int subtype);
    bool convToDate(int subtype);
    bool convToBool(int subtype);
    void convCharset(int encoding, bool emptyIfZero = false);
    void literalToNumber();

    // ---- comparison -------------------------------------------------------------------
    int compare(fldval& other);
    // Character-set-aware comparison of the texts; option 1 ignores case.
    int compareChars(fldval& other, int option);
    int compareCharStr(const strxxx& text, int option);

    // ---- text operations (textops.cpp) --------------------------------------------------
    void concat(const void* data, std::int32_t length, int encoding);
    void concatVal(fldval& other);
    void concatStr(const strxxx& text);
    void concatChars(const void* data, std::int32_t length, int encoding);
    void appendStyle(std::uint16_t style);
    void appendStyle(std::uint16_t style, const strxxx& text);
    void appendStyle(std::uint16_t style, fldval& other);
    void concatBinary(const void* data, std::int32_t length);
    void concatBinaryVal(fldval& other);
    int posBytes(const void* data, std::int32_t length, int encoding);
    int posChar(unsigned char ch, int encoding);
    int posStr(const strxxx& text);
    int posVal(fldval& other);
    bool boundTest(fldval& other, int direction);
    bool equalsKeywordText();
    static bool isUtf8(const void* data, std::int32_t length);
    void setMid(std::int32_t start, std::int32_t length);
    void deleteRange(std::int32_t start, std::int32_t length);
    void insertText(std::int32_t start, const strxxx& text);
    bool replaceFirst(const strxxx& find, const strxxx& replacement, bool ignoreCase);
    void replaceAll(fldval& find, fldval& replacement, bool deferred);
    void setCharFromUtf8(const void* data, std::int32_t length);
    void toUtf8();
    void getTextAutoUtf8(strxxx& out);

    // ---- column encodings, snapshots, viewer text (columncode.cpp) --------------------
    // Writes the data in the column code's form (with an optional presence
    // byte first); without a buffer only the length is reported. keep converts
    // a private copy, leaving this value untouched.
    void encodeColumn(int code, bool withPresence, std::int32_t maximum, unsigned char* buffer, std::int32_t& length,
                      bool keep);
    void decodeColumn(int code, int subtype, bool withPresence, const unsigned char* data, std::int32_t length);
    void setFromSnapshot(const FVALsnapshot& snapshot);
    void getViewerText(std::int32_t maximum, strxxx& out, bool& shortened, std::int32_t& fullLength);

protected:
    friend class fldvalbuf;
    friend struct FVALsnapshot;

    union Inline {
        unsigned char bytes[16];
        std::int16_t boolean;
        std::int32_t integer;
        double number;
        datestamptype date;
        struct {
            void* ptr;
            std::int16_t column;
        } held;
    };

    void clearCacheFlags();
    Inline& startInline(std::int32_t type, int subtype);
    void copyFieldsFrom(const fldval& s)
    {
        type_ = s.type_;
        subtype_ = s.subtype_;
        storage_ = s.storage_;
        encoding_ = s.encoding_;
        in_ = s.in_;
        hnd_ = s.hnd_;
        owns_ = s.owns_;
    }
    bool sameStorage(const fldval& other) const;
    bool dataOverlaps(const void* data, std::int32_t length) const;
    void* heldPtr() const { return in_.held.ptr; }
    void setHeld(std::int32_t type, int subtype, std::int32_t storage, void* object, bool owns);
    void* getHeld(std::int32_t storage, std::int32_t type, bool copy, bool onlyIfData);
    void holdStoredForm();
    // setData's two ways to hold bytes: storage the value owns already, or new storage.
    bool reuseStorage(std::int32_t type, const void* data, std::int32_t length);
    void newStorage(std::int32_t type, const void* data, std::int32_t length);
    void copyTextForm(const fldval& source);
    void textBytes(const unsigned char*& data, std::int32_t& length);
    // The set of the text bytes: the value's own, internal when it has none.
    int textTag() const { return encoding_ ? encoding_ : STRtagInternal; }
    // The text bytes cut to out's capacity, with their set.
    void textInto(strxxx& out);
    // A value of the type only takes a subtype other than 255; an empty one becomes the type
    // (emptySubtype for 255). False, nothing changed, for any other value.
    bool keepKind(std::int32_t type, int subtype, int emptySubtype);
    double numberOf(int& places, bool& ok);

    std::int32_t type_;
    std::uint16_t subtype_;
    std::int32_t storage_;
    std::uint8_t encoding_;
    std::uint8_t hasCache_;
    Inline in_;
    handle* hnd_;
    std::uint8_t owns_;
};

// A value with a text cache and a date format of its own: the calculation
// stack's entry.
class fldvalbuf : public fldval {
public:
    fldvalbuf();
    fldvalbuf(const fldvalbuf&) = delete;
    fldvalbuf& operator=(const fldvalbuf&) = delete;

    bool textValid() const { return textValid_ != 0; }
    bool dateFormatValid() const { return dateValid_ != 0; }
    const str255& cachedText() const { return text_; }
    const str80& dateFormat() const { return dateFmt_; }
    // A copy of a character value (subtype other than 255) whose text of at most 255 bytes is held
    // in a string or a handle block, with nothing cached beside it, as this value's own cached
    // text (storage 3): the type, subtype and character set kept. False, nothing changed, for any
    // other value.
    bool copyShortText(const fldval& source);
    // assign's case of a character value held as another buffer's own text (storage 3, no date
    // format of its own), done in one step. False, nothing done, for any other value.
    bool copyOwnText(const fldvalbuf& source);
    // The bytes of a character value held as this buffer's own text (storage 3), in place; false
    // for any other value.
    bool ownText(const unsigned char*& data, std::int32_t& length) const
    {
        if (type_ != fftChar || storage_ != fvsCache)
            return false;
        data = text_.chars();
        length = text_.length();
        return true;
    }
    // The order of two character values each held as its buffer's own text, as compare gives it,
    // when their bytes alone settle it (one character set, or an empty side): -1, 0 or 1. False,
    // order unset, for anything else.
    bool compareOwnTexts(const fldvalbuf& other, int& order) const
    {
        const unsigned char *a, *b;
        std::int32_t na, nb;
        if (!ownText(a, na) || !other.ownText(b, nb) || (encoding_ != other.encoding_ && na > 0 && nb > 0))
            return false;
        int c = std::memcmp(a, b, static_cast<std::size_t>(na < nb ? na : nb));
        order = c != 0 ? (c < 0 ? -1 : 1) : (na < nb ? -1 : na > nb ? 1 : 0);
        return true;
    }
    // Bytes after the own text of a character value held as this buffer's own text, when the
    // whole fits 255 bytes: the value becomes that text in the internal set with subtype 0, as
    // setting the joined text would make it. False, nothing changed, for anything else.
    bool appendOwnText(const void* data, std::int32_t length);
    // The own text of a character value held as this buffer's own text, to be changed in place
    // (its length kept): the value becomes internal text of subtype 0, as setting the changed
    // text would make it. Null, nothing changed, for any other value.
    unsigned char* changeOwnText(std::int32_t& length);

private:
    friend class fldval;
    std::uint8_t textValid_;
    std::uint8_t dateValid_;
    str255 text_;
    str80 dateFmt_;
};

inline bool fldval::plainInteger(std::int32_t& v) const
{
    if (type_ != fftInteger || storage_ != fvsInline || subtype_ != 0 ||
        (hasCache_ && (asBuf()->textValid() || asBuf()->dateFormatValid())))
        return false;
    v = in_.integer;
    return true;
}

inline bool fldval::plainNumber(double& v, int& subtype) const
{
    if (type_ != fftNumber || storage_ != fvsInline || subtype_ > 31 ||
        (hasCache_ && (asBuf()->textValid() || asBuf()->dateFormatValid())))
        return false;
    v = in_.number;
    subtype = subtype_;
    return true;
}

inline fldvalbuf* fldval::asBuf() { return hasCache_ ? static_cast<fldvalbuf*>(this) : nullptr; }
inline const fldvalbuf* fldval::asBuf() const { return hasCache_ ? static_cast<const fldvalbuf*>(this) : nullptr; }

// Reading text as other types.
// The number parser of the locale; an empty text gives 0.0 and true; on
// failure 0.0, 0 places and false.
bool FVALparseNumber(const strxxx& text, double& value, int& places);
// Empty: 0 and true; the NO word's first letter or "0": 1; the YES word's or
// "1": 2; anything else 0 and false.
bool FVALtextToBool(const strxxx& text, std::int16_t& value);
