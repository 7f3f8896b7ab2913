// Reading a value as another type, converting it in place, and comparing values.
//
// Readers never change a value's type; scalar readers may bring the data
// inline. A text that cannot be read as the target gives a neutral result
// (0, 0.0, an empty stamp, no value) with ok false.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/charmap.h"
#include "core/errors.h"
#include "core/locale.h"
#include "core/memory.h"
#include "core/numbers.h"
#include "values/dates.h"
#include "values/fldval.h"
#include "values/services.h"
#include "values/settings.h"

namespace {

constexpr const char* moduleTag = "CONVERT";

// A whole decimal integer: an optional "-" and digits only, within 32 bits.
bool wholeInteger(const unsigned char* p, std::int32_t n, std::int32_t& value)
{
    if (n <= 0)
        return false;
    bool negative = p[0] == '-';
    std::int32_t i = negative ? 1 : 0;
    if (i == n)
        return false;
    std::int64_t v = 0;
    for (; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9')
            return false;
        v = v * 10 + (p[i] - '0');
        if (v > 2147483648LL)
            return false;
    }
    v = negative ? -v : v;
    if (v > 2147483647LL || v < -2147483648LL)
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

// Rounded to the nearest integer, clamped to 32 bits as values read them.
std::int32_t clampToLong(double d)
{
    if (std::isnan(d))
        return 0;
    if (d > 2147483647.0)
        return 2147483647;
    if (d < -2147483648.0)
        return -2147483647;
    double r = std::round(d);
    if (r > 2147483647.0)
        return 2147483647;
    return static_cast<std::int32_t>(r);
}

void yesNoWord(bool yes, strxxx& out) { LOCgetItem(yes ? 7 : 8, out, STRtagInternal, true); }

bool isIntegerType(std::int32_t t) { return t == fftInteger || t == fftSequence; }

// A value's text for comparison: the bytes of a character value, else its text.
struct textOf {
    str255 buf;
    const unsigned char* p = nullptr;
    std::int32_t n = 0;
    int tag = 1;
};

}  // namespace

// ---- parsing helpers ----------------------------------------------------------------------

bool FVALparseNumber(const strxxx& text, double& value, int& places)
{
    value = 0;
    places = 0;
    if (text.isEmpty())
        return true;
    if (!NUMfromText(text, value, places)) {
        value = 0;
        places = 0;
        return false;
    }
    return true;
}

bool FVALtextToBool(const strxxx& source, std::int16_t& value)
{
    value = fvbNoValue;
    str255 text(source);
    if (!text.convertCharset(STRtagInternal))
        return false;
    if (text.isEmpty())
        return true;
    unsigned char first = CHRSETupperChar(text.chars()[0], STRtagInternal);
    str80 no, yes;
    yesNoWord(false, no);
    yesNoWord(true, yes);
    if ((!no.isEmpty() && first == no.chars()[0]) || (text.length() == 1 && first == '0')) {
        value = fvbNo;
        return true;
    }
    if ((!yes.isEmpty() && first == yes.chars()[0]) || (text.length() == 1 && first == '1')) {
        value = fvbYes;
        return true;
    }
    return false;
}

// ---- constants ---------------------------------------------------------------------------------

void fldval::setConstOrLong(int firstId, int lastId, std::int32_t number)
{
    const FVALconstants& c = FVALconstantServices();
    int id = 0;
    if (c.findByValue && c.findByValue(firstId, lastId, number, id))
        setConst(static_cast<std::int16_t>(id));
    else
        setLong(number);
}

bool fldval::setConstByName(const strxxx& name)
{
    const FVALconstants& c = FVALconstantServices();
    int id = 0;
    if (!c.findByName || !c.findByName(name, id))
        return false;
    setConst(static_cast<std::int16_t>(id));
    return true;
}

// ---- readers -----------------------------------------------------------------------------------

void fldval::textInto(strxxx& out)
{
    const unsigned char* data;
    std::int32_t n;
    textBytes(data, n);
    out.set(data, std::min(n, out.capacity()), textTag());
}

void fldval::getChar(strxxx& out, bool emptyIfZero)
{
    if (const fldvalbuf* b = asBuf(); b && b->textValid_) {
        out = b->text_;
        if (storage_ == fvsCache)
            out.setTag(encoding_);
        return;
    }
    out.set("", STRtagInternal);
    // An empty integer or number reads as 0 (a list cell holding 0 reads back empty), and so
    // shows 0 like any other 0; any other empty value, and every NULL, has no text.
    if (storage_ == fvsNull || (storage_ == fvsNone && !isIntegerType(type_) && type_ != fftNumber))
        return;
    switch (type_) {
    case fftChar: textInto(out); return;
    case fftBool: {
        std::int16_t v = getBool();
        if (v == fvbYes || v == fvbNo)
            yesNoWord(v == fvbYes, out);
        return;
    }
    case fftDate: {
        datestamptype stamp;
        bool ok;
        getDate(stamp, subtype_, ok);
        str80 format;
        getDateFormat(format, subtype_);
        str255 text;
        DATEformat(stamp, format, text);
        out = text;
        return;
    }
    case fftNumber: {
        int places;
        bool ok;
        double d = getNum(places, ok);
        if (d == 0.0 && emptyIfZero)
            return;
        if (storage_ == fvsNone)
            places = subtype_ & 31;  // an empty number shows 0 with its column's places
        str255 text;
        NUMtoText(d, places, text, FVALdigitsSetting());
        out = text;
        return;
    }
    case fftSequence:
    case fftInteger: {
        std::int32_t v = getLong();
        if (v == 0 && emptyIfZero)
            return;
        int places = subtype_ & 31;
        str255 text;
        if (places == 0)
            stri(v, text);
        else
            NUMtoText(v, places, text, FVALdigitsSetting());
        out = text;
        return;
    }
    case fftItemRef: {
        FVALitemOps* ops = FVALitemOpsGet();
        bool bound = storage_ == fvsItem && ops && ops->isBound(static_cast<notationitem*>(heldPtr()));
        out.set(bound ? "1" : "0", STRtagNeutral);
        return;
    }
    case fftConstant: {
        makeInline();
        const FVALconstants& c = FVALconstantServices();
        str255 name;
        if (c.name && c.name(in_.integer, name))
            out = name;
        return;
    }
    default: return;
    }
}

std::int32_t fldval::getLong()
{
    if (isIntegerType(type_)) {
        if (storage_ == fvsNone || storage_ == fvsNull)
            return 0;
        makeInline();
        return in_.integer;
    }
    bool ok;
    return getLongConv(ok);
}

std::int32_t fldval::getLongConv(bool& ok)
{
    ok = true;
    switch (type_) {
    case fftChar: {
        const unsigned char* data;
        std::int32_t n;
        textBytes(data, n);
        std::int32_t v;
        if (n == 0)
            return 0;
        if (wholeInteger(data, n, v))
            return v;
        str255 text;
        textInto(text);
        double d;
        int places;
        if (n > 0 && NUMfromText(text, d, places))
            return clampToLong(d);
        ok = false;
        return 0;
    }
    case fftBool: return getBool() == fvbYes ? 1 : 0;
    case fftDate: {
        int places;
        return clampToLong(getNum(places, ok));
    }
    case fftNumber: {
        if (storage_ == fvsNone || storage_ == fvsNull)
            return 0;
        makeInline();
        return clampToLong(in_.number);
    }
    case fftSequence:
    case fftInteger: return getLong();
    case fftItemRef: {
        FVALitemOps* ops = FVALitemOpsGet();
        return storage_ == fvsItem && ops && ops->isBound(static_cast<notationitem*>(heldPtr())) ? 1 : 0;
    }
    case fftConstant: {
        if (storage_ == fvsNone || storage_ == fvsNull)
            return 0;
        makeInline();
        std::int32_t v = 0;
        const FVALconstants& c = FVALconstantServices();
        if (!c.value || !c.value(in_.integer, v))
            v = 0;
        return v;
    }
    default: return storage_ == fvsHandle && hnd_ && hnd_->length() > 0 ? 1 : 0;
    }
}

double fldval::getNum(int& places, bool& ok)
{
    places = 0;
    ok = true;
    switch (type_) {
    case fftChar: {
        str255 text;
        textInto(text);
        double d;
        ok = FVALparseNumber(text, d, places);
        return d;
    }
    case fftBool: return getBool() == fvbYes ? 1.0 : 0.0;
    case fftDate: {
        datestamptype stamp;
        bool dateOk;
        getDate(stamp, subtype_, dateOk);
        str80 format;
        getDateFormat(format, subtype_);
        return DATEtoNumber(stamp, format);
    }
    case fftNumber:
        // An empty number keeps its places: a total of zeros of a 2dp column is 0.00.
        places = subtype_ & 31;
        if (storage_ == fvsNone || storage_ == fvsNull)
            return 0.0;
        makeInline();
        return in_.number;
    case fftSequence:
    case fftInteger: return getLong();
    default: return getLongConv(ok);
    }
}

double fldval::getNum()
{
    int places;
    bool ok;
    return getNum(places, ok);
}

void fldval::getDate(datestamptype& stamp, int subtype, bool& ok)
{
    std::memset(&stamp, 0, sizeof stamp);
    ok = true;
    str80 format;
    switch (type_) {
    case fftChar: {
        str255 text;
        textInto(text);
        getDateFormat(format, subtype);
        ok = DATEparse(text, subtype, format, stamp);
        return;
    }
    case fftDate:
        if (storage_ == fvsNone || storage_ == fvsNull)
            return;
        makeInline();
        stamp = in_.date;
        return;
    default: {
        int places;
        double d = getNum(places, ok);
        getDateFormat(format, subtype);
        DATEfromNumber(d, format, stamp);
        return;
    }
    }
}

std::int16_t fldval::getBool(bool& ok)
{
    ok = true;
    switch (type_) {
    case fftChar: {
        str255 text;
        textInto(text);
        std::int16_t v;
        ok = FVALtextToBool(text, v);
        return v;
    }
    case fftBool:
        if (storage_ == fvsNone || storage_ == fvsNull)
            return fvbNoValue;
        makeInline();
        return in_.boolean;
    case fftNumber: {
        int places;
        double d = getNum(places, ok);
        return NUMsign(d, places) == 0 ? fvbNo : fvbYes;
    }
    default: return getLongConv(ok) == 0 ? fvbNo : fvbYes;
    }
}

std::int16_t fldval::getBool()
{
    bool ok;
    return getBool(ok);
}

int fldval::getConst(int firstId, int lastId, bool& ok)
{
    ok = false;
    const FVALconstants& c = FVALconstantServices();
    auto inRange = [&](int id) { return lastId == 0 || (id >= firstId && id <= lastId); };
    if (type_ == fftChar) {
        str255 name;
        getChar(name);
        int id = 0;
        if (c.findByName && c.findByName(name, id) && inRange(id)) {
            ok = true;
            return id;
        }
        return 0;
    }
    if (type_ == fftConstant) {
        if (storage_ == fvsNone || storage_ == fvsNull)
            return 0;
        makeInline();
        ok = inRange(in_.integer);
        return in_.integer;
    }
    bool longOk;
    std::int32_t v = getLongConv(longOk);
    int id = 0;
    if (c.findByValue && c.findByValue(firstId, lastId, v, id)) {
        ok = true;
        return id;
    }
    return 0;
}

int fldval::getConstRange2(int first1, int last1, int first2, int last2, bool& ok)
{
    int id = getConst(first1, last1, ok);
    if (!ok)
        id = getConst(first2, last2, ok);
    return id;
}

std::int32_t fldval::getConstValue(int firstId, int lastId, bool& ok)
{
    int id = getConst(firstId, lastId, ok);
    std::int32_t v = 0;
    const FVALconstants& c = FVALconstantServices();
    if (ok && !(c.value && c.value(id, v)))
        ok = false;
    return ok ? v : 0;
}

std::int32_t fldval::getConstValue2(int first1, int last1, int first2, int last2, bool& ok)
{
    std::int32_t v = getConstValue(first1, last1, ok);
    if (!ok)
        v = getConstValue(first2, last2, ok);
    return v;
}

void fldval::getCharPtr(const unsigned char*& data, std::int32_t& length, int& encoding)
{
    if (type_ != fftChar) {
        if (hasCache_) {
            strxxx* s = cacheText();
            data = s->chars();
            length = s->length();
            encoding = s->tag();
            return;
        }
        convToChar(255, false);
    }
    textBytes(data, length);
    encoding = textTag();
}

void fldval::getCharData(int encoding, const unsigned char*& data, std::int32_t& length)
{
    convCharset(encoding);
    int e;
    getCharPtr(data, length, e);
}

handle* fldval::getCharDataHandle(int encoding)
{
    const unsigned char* data;
    std::int32_t n;
    getCharData(encoding, data, n);
    handle* h = ZVnew<handle>();
    if (n > 0) {
        if (!h->setSize(n))
            ERRoutOfMemory(moduleTag, __LINE__);
        std::memcpy(h->data(), data, static_cast<std::size_t>(n));
        h->setLength(n);
    }
    return h;
}

handle* fldval::getCharHandle(bool copy, int& encoding)
{
    if (!(type_ == fftChar && storage_ == fvsHandle && hnd_)) {
        const unsigned char* data;
        std::int32_t n;
        int e;
        getCharPtr(data, n, e);
        handle* h = ZVnew<handle>();
        if (!h->setSize(n + 4))
            ERRoutOfMemory(moduleTag, __LINE__);
        if (n > 0)
            std::memcpy(h->data(), data, static_cast<std::size_t>(n));
        h->data()[n] = 0;
        h->setLength(n);
        freeData();
        clearCacheFlags();
        type_ = fftChar;
        subtype_ = 0;
        encoding_ = static_cast<std::uint8_t>(e);
        storage_ = fvsHandle;
        hnd_ = h;
        owns_ = 1;
    } else if (hnd_->hasData()) {
        hnd_->data()[std::max<std::int32_t>(hnd_->length(), 0)] = 0;  // the block keeps 4 spare bytes
    }
    encoding = textTag();
    return copy ? makeHandle(true) : hnd_;
}

void fldval::getCharBytes(std::int32_t maximum, void* buffer, std::int32_t& length)
{
    const unsigned char* data;
    int e;
    getCharPtr(data, length, e);
    std::int32_t n = std::min(std::max(maximum, 0), length);
    if (n > 0 && buffer)
        std::memmove(buffer, data, static_cast<std::size_t>(n));
}

// ---- conversion ------------------------------------------------------------------------------

bool fldval::convToChar(int subtype, bool emptyIfZero)
{
    int newSub = subtype == 255 ? (type_ == fftChar ? subtype_ : 0) : subtype;
    if (storage_ == fvsNull || type_ == fftEmpty) {
        if (storage_ == fvsNull) {
            type_ = fftChar;
            subtype_ = static_cast<std::uint16_t>(subtype == 255 ? 0 : subtype);
        } else {
            setEmpty(fftChar, newSub);
        }
        return true;
    }
    if (type_ == fftChar) {
        subtype_ = static_cast<std::uint16_t>(newSub);
        return true;
    }
    if (type_ == fftBinary) {
        type_ = fftChar;
        subtype_ = 0;
        encoding_ = 1;
        return true;
    }
    if (fldvalbuf* b = asBuf(); b && b->textValid_) {
        freeData();
        storage_ = fvsCache;
        type_ = fftChar;
        subtype_ = static_cast<std::uint16_t>(newSub);
        encoding_ = b->text_.tag();
        return true;
    }
    str255 text;
    getChar(text, emptyIfZero);
    setChar(text, newSub);
    return true;
}

bool fldval::keepKind(std::int32_t type, int subtype, int emptySubtype)
{
    if (type_ == fftEmpty)
        setEmpty(type, subtype == 255 ? emptySubtype : subtype);
    else if (type_ != type)
        return false;
    else if (subtype != 255)
        subtype_ = static_cast<std::uint16_t>(subtype);
    return true;
}

bool fldval::convToBool(int subtype)
{
    if (keepKind(fftBool, subtype, 0))
        return true;
    bool ok;
    std::int16_t v = getBool(ok);
    setBool(v, subtype);
    return ok;
}

bool fldval::convToDate(int subtype)
{
    if (keepKind(fftDate, subtype, 4))
        return true;
    datestamptype stamp;
    bool ok;
    getDate(stamp, subtype == 255 ? 4 : subtype, ok);
    setDate(stamp, subtype);
    return ok;
}

bool fldval::convToInteger(int subtype)
{
    int newSub = subtype == 255 ? 0 : subtype;
    if (type_ == fftEmpty) {
        setEmpty(fftInteger, newSub);
        return true;
    }
    if (isIntegerType(type_)) {
        if (subtype != 255)
            subtype_ = static_cast<std::uint16_t>(subtype);
        return true;
    }
    bool ok;
    std::int32_t v = getLongConv(ok);
    setLong(v);
    subtype_ = static_cast<std::uint16_t>(newSub);
    return true;
}

bool fldval::convToNumber(int subtype)
{
    if (type_ == fftEmpty) {
        setEmpty(fftInteger, subtype == 255 ? 0 : subtype);
        return true;
    }
    if (type_ == fftNumber || isIntegerType(type_)) {
        if (subtype != 255)
            subtype_ = static_cast<std::uint16_t>(type_ == fftNumber ? (subtype & 31) : subtype);
        return true;
    }
    if (type_ == fftBool || type_ == fftConstant) {
        bool ok;
        std::int32_t v = getLongConv(ok);
        setLong(v);
        return true;
    }
    if (type_ == fftChar && (subtype == 255 || subtype == 0)) {
        const unsigned char* data;
        std::int32_t n;
        textBytes(data, n);
        std::int32_t v = 0;
        if (n == 0 || wholeInteger(data, n, v)) {
            setLong(v);
            return true;
        }
        str255 text;
        textInto(text);
        double d;
        int places;
        bool ok = FVALparseNumber(text, d, places);
        setNum(d, subtype == 255 ? places : subtype);
        return ok;
    }
    int places;
    bool ok;
    double d = getNum(places, ok);
    setNum(d, subtype == 255 ? places : subtype);
    return ok;
}

bool fldval::conv(std::int32_t type, int subtype)
{
    if (storage_ == fvsNull) {
        type_ = type == 127 ? fftChar : type;
        subtype_ = static_cast<std::uint16_t>(subtype == 255 ? 0 : subtype);
        return true;
    }
    switch (type) {
    case fftEmpty:
    case fftBinary: return true;
    case fftChar:
    case 127: return convToChar(subtype, false);
    case fftBool: return convToBool(subtype);
    case fftDate: return convToDate(subtype);
    case fftSequence:
    case fftInteger: return convToInteger(subtype);
    case fftNumber: return convToNumber(subtype);
    case fftPicture:
    case fftObject:
        if (type_ == fftEmpty)
            setEmpty(type, subtype == 255 ? 0 : subtype);
        else if (type_ != type && type_ != fftBinary)
            setEmpty(type, subtype == 255 ? 0 : subtype);
        return true;
    case fftList: {
        int row = subtype == 255 ? (type_ == fftList ? subtype_ : 0) : subtype;
        FVALlistOps* lists = FVALlistOpsGet();
        FVALitemOps* items = FVALitemOpsGet();
        if (storage_ == fvsItem && lists && items && items->id(static_cast<notationitem*>(heldPtr())) == 57) {
            std::int32_t line = 0;
            qlist* list = items->listOf(static_cast<notationitem*>(heldPtr()), line);
            if (list) {
                int error = 0;
                void* copy = lists->copy(list, error);
                if (!copy)
                    ERRreport(moduleTag, __LINE__, true, error > 99 ? error : ERRnoMemory);
                setList(static_cast<qlist*>(copy), true, row == 1);
                lists->setCurrentRow(static_cast<qlist*>(copy), line);
                // A row holds the item's line alone.
                if (row == 1)
                    lists->define(static_cast<qlist*>(copy), true);
                return true;
            }
        }
        if (type_ == fftList || type_ == fftBinary) {
            if (!lists)
                return true;
            if (qlist* list = getList(false, false, false)) {
                subtype_ = static_cast<std::uint16_t>(row);
                lists->define(list, row == 1);
            }
            return true;
        }
        setEmpty(fftList, row);
        return true;
    }
    default:
        if (type_ != type)
            setEmpty(type, subtype == 255 ? 0 : subtype);
        return true;
    }
}

void fldval::convCharset(int encoding, bool emptyIfZero)
{
    bool binary = type_ == fftBinary;
    convToChar(255, emptyIfZero);
    if (binary) {
        encoding_ = static_cast<std::uint8_t>(encoding);
        return;
    }
    if (encoding_ == encoding)
        return;
    const unsigned char* data;
    std::int32_t n;
    if (storage_ > fvsCache)
        makeOwnCopy();
    textBytes(data, n);
    if (n == 0 || encoding_ == 0) {
        encoding_ = static_cast<std::uint8_t>(encoding);
        return;
    }
    CHRSETscratch scratch;
    CHRSETscratchInit(scratch);
    unsigned char* out;
    std::int32_t outLength;
    bool writable = storage_ == fvsCache || storage_ == fvsHandle || storage_ == fvsString;
    if (CHRSETconvert(encoding_, data, n, encoding, out, outLength, scratch, writable)) {
        if (out == data)
            setCharLen(outLength);
        else
            setData(fftChar, out, outLength, subtype_);
        encoding_ = static_cast<std::uint8_t>(encoding);
    }
    CHRSETscratchFree(scratch);
}

void fldval::literalToNumber()
{
    fldvalbuf* b = asBuf();
    if (!b)
        return;
    int tag = storage_ == fvsCache ? encoding_ : b->text_.tag();
    str255 text(b->text_);
    b->textValid_ = 0;
    if (tag < 1 || tag > 3) {
        conv(fftNumber, FVALfloating);
        return;
    }
    std::int32_t v;
    if (text.isEmpty()) {
        setLong(0);
    } else if (text.length() > 1 && wholeInteger(text.chars(), text.length(), v)) {
        setLong(v);
    } else if (text.length() == 1 && text.chars()[0] >= '0' && text.chars()[0] <= '9') {
        setLong(text.chars()[0] - '0');
    } else {
        double d;
        int places;
        FVALparseNumber(text, d, places);
        setNum(d, FVALfloating);
    }
    b->textValid_ = 0;
}

// ---- comparison -------------------------------------------------------------------------------

namespace {

void textFor(fldval& v, textOf& t)
{
    if (v.type() == fftChar) {
        int e;
        if (v.storage() == fvsNone || v.storage() == fvsNull) {
            t.n = 0;
            t.tag = v.getEncoding() ? v.getEncoding() : 1;
            return;
        }
        v.getCharPtr(t.p, t.n, e);
        t.tag = e;
        return;
    }
    v.getChar(t.buf);
    t.p = t.buf.chars();
    t.n = t.buf.length();
    t.tag = t.buf.tag();
}

int compareTexts(const textOf& a, const textOf& b)
{
    if (a.n > 0 && b.n > 0 && a.tag != b.tag && a.tag >= 1 && b.tag >= 1)
        return CHRSETcompare(a.tag, a.p, a.n, b.tag, b.p, b.n, false);
    std::int32_t n = std::min(a.n, b.n);
    int c = n > 0 ? std::memcmp(a.p, b.p, static_cast<std::size_t>(n)) : 0;
    if (c != 0)
        return c < 0 ? -1 : 1;
    return a.n < b.n ? -1 : a.n > b.n ? 1 : 0;
}

}  // namespace

int fldval::compare(fldval& other)
{
    std::int32_t ta = FVALbaseType(type_), tb = FVALbaseType(other.type_);
    if (ta == fftInteger && tb == fftInteger) {
        std::int32_t a = getLong(), b = other.getLong();
        return a < b ? -1 : a > b ? 1 : 0;
    }
    const fldvalbuf* ba = asBuf();
    const fldvalbuf* bb = other.asBuf();
    if (ba && ba->textValid_)
        ta = fftChar;
    if (bb && bb->textValid_)
        tb = fftChar;
    auto numeric = [](std::int32_t t) { return t == fftInteger || t == fftNumber; };
    if ((ta == fftChar && !numeric(tb)) || (tb == fftChar && !numeric(ta))) {
        textOf a, b;
        if (ba && ba->textValid_) {
            a.p = ba->text_.chars();
            a.n = ba->text_.length();
            a.tag = storage_ == fvsCache ? encoding_ : ba->text_.tag();
        } else {
            textFor(*this, a);
        }
        if (bb && bb->textValid_) {
            b.p = bb->text_.chars();
            b.n = bb->text_.length();
            b.tag = other.storage_ == fvsCache ? other.encoding_ : bb->text_.tag();
        } else {
            textFor(other, b);
        }
        return compareTexts(a, b);
    }
    if (ta == fftDate && tb == fftDate) {
        // Both dates are measured in the units of the joined components.
        str80 fa, fb;
        getDateFormat(fa, subtype_);
        other.getDateFormat(fb, other.subtype_);
        unsigned char mask = static_cast<unsigned char>(DATEformatMask(fa) | DATEformatMask(fb));
        if (DATEisCompiled(fa))
            fa.chars()[fa.length() - 2] = mask;
        if (DATEisCompiled(fb))
            fb.chars()[fb.length() - 2] = mask;
        if (fldvalbuf* b = asBuf()) {
            b->dateFmt_ = fa;
            b->dateValid_ = 1;
        }
        if (fldvalbuf* b = other.asBuf()) {
            b->dateFmt_ = fb;
            b->dateValid_ = 1;
        }
        datestamptype sa, sb;
        bool ok;
        getDate(sa, subtype_, ok);
        other.getDate(sb, other.subtype_, ok);
        double d = DATEtoNumber(sa, fa) - DATEtoNumber(sb, fa);
        return NUMsign(d, 0);
    }
    if (ta == fftItemRef && tb == fftItemRef) {
        notationitem* a = getItemRef(false, true);
        notationitem* b = other.getItemRef(false, true);
        if (!a && !b)
            return 0;
        if (!a || !b)
            return 1;
        FVALitemOps* ops = FVALitemOpsGet();
        return ops ? ops->compare(a, b) : 0;
    }
    int pa, pb;
    bool ok;
    double a = getNum(pa, ok);
    double b = other.getNum(pb, ok);
    return NUMsign(a - b, std::max(pa, pb));
}

int fldval::compareChars(fldval& other, int option)
{
    if (type_ == fftChar && other.type_ == fftChar) {
        // Texts already: their bytes as they stand, without a copy.
        const unsigned char *pa, *pb;
        std::int32_t na, nb;
        // The two storages of most texts (a string, a handle) read in line.
        auto bytesOf = [](fldval& v, const unsigned char*& data, std::int32_t& length) {
            if (v.storage_ == fvsString) {
                const strxxx* t = static_cast<const strxxx*>(v.heldPtr());
                data = t->chars();
                length = t->length();
            } else if (v.storage_ == fvsHandle) {
                data = v.hnd_ ? v.hnd_->data() : nullptr;
                length = data ? std::max<std::int32_t>(v.hnd_->length(), 0) : 0;
            } else {
                v.textBytes(data, length);
            }
        };
        bytesOf(*this, pa, na);
        bytesOf(other, pb, nb);
        const int ta = textTag(), tb = other.textTag();
        // Both in one set (or b neutral) and case counting: byte order, as the set comparison
        // gives it, without its call. Texts mostly differ early.
        if (!(option & 1) && (ta == tb || tb == STRtagNeutral)) {
            const std::int32_t n = std::min(na, nb);
            for (std::int32_t i = 0; i < n; ++i)
                if (pa[i] != pb[i])
                    return pa[i] < pb[i] ? -1 : 1;
            return na == nb ? 0 : (na < nb ? -1 : 1);
        }
        return CHRSETcompare(ta, pa, na, tb, pb, nb, (option & 1) != 0);
    }
    textOf a, b;
    textFor(*this, a);
    textFor(other, b);
    return CHRSETcompare(a.tag, a.p, a.n, b.tag, b.p, b.n, (option & 1) != 0);
}

int fldval::compareCharStr(const strxxx& text, int option)
{
    textOf a;
    textFor(*this, a);
    return CHRSETcompare(a.tag, a.p, a.n, text.tag(), text.chars(), text.length(), (option & 1) != 0);
}
