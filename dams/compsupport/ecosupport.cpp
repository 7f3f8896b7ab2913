// The component support library (see ecosupport.h): every operation is one call through a fixed
// slot of one of the host's callback tables.
#include "dams/compsupport/ecosupport.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/resbundle.h"

extern "C" {
// The component's own string table, embedded as its resource bundle.
extern const unsigned char zv_resource_bundle[] __attribute__((weak));
// Both symbols are weak: in a component linked without a bundle their addresses are null, which
// bundle() tests before it reads them.
extern const unsigned long zv_resource_bundle_size __attribute__((weak));
}

namespace {

// Slot numbers of the host's tables that this library calls.
enum : int {
    // The prefix names the table a number is valid for: gen, wnd, val, lst and sql go with
    // ECOtabGeneral, ECOtabWnd, ECOtabValue, ECOtabList and ECOtabSql.
    genNewBlock = 7, genResizeBlock = 8, genFreeBlock = 9, genNewObject = 15, genParamRef = 26,
    wndDefault = 0, wndSetCursor = 88,
    valNew = 0, valDelete = 1, valIsEmpty = 2, valIsNull = 3, valGetChar = 5, valGetChars = 6, valSetChar = 7,
    valSetCharData = 8, valGetNum = 10, valSetNum = 11, valGetLong = 12, valSetLong = 13, valGetDate = 14,
    valSetDate = 15, valGetBool = 16, valSetBool = 17, valGetList = 18, valSetList = 19, valGetBinary = 20,
    valDataSize = 21, valSetData = 22, valConv = 23, valConcatChars = 24, valConcatVal = 25, valConcatStr = 26,
    valGetType = 38, valOfWindowName = 39, valGetBlock = 40, valSetBlock = 41, valOfContextName = 44,
    valCharPtr = 45, valSetObject = 47, valCompile = 48, valEvaluate = 50, valAssign = 51, valSetEmpty = 54,
    valSetNull = 55, valGetConst = 56, valGetConstValue = 57, valSetConst = 58, valSetConstOrLong = 59,
    valSetObjRef = 62,
    lstNewHandle = 0, lstDeleteHandle = 1, lstHeld = 2, lstDefine = 3, lstFlush = 4, lstPack = 6, lstPackInto = 7,
    lstGetColVal = 8, lstGetColValRef = 9, lstPutColVal = 10, lstColumnType = 11, lstColumnName = 12,
    lstInsertRow = 13, lstTruncate = 16, lstSetCurRow = 18, lstColCnt = 24, lstRowCnt = 25, lstMaxRows = 26, lstCurRow = 27,
    lstAddCol = 31, lstFree = 34, lstLoadRow = 36, lstColumnTypeLength = 37, lstColumnFlags = 39,
    lstColumnAttribute = 40,
    sqlParse = 0, sqlFreeBinds = 1, sqlReadBinds = 2, sqlTypeText = 3, sqlConvert = 4, sqlLoggedOn = 6,
    sqlLoggedOff = 7
};
enum : int32_t { typeCharacter = 21, typeList = 29, typeInteger = 26, hostBoolTrue = 2, floatingPlaces = 255 };
enum : int32_t { listTypeStandard = 1, charSubtype = 0 };
// The host settings of the number texts.
enum : int32_t { settingDecimal = 3, settingThousand = 4, settingSix = 6, fieldReferenceKind = 45 };
constexpr int32_t versionStringId = 31020;

// The host's table pointers, null until ECOsetupCallbacks stores them. Each pointer is atomic by
// itself; the set as a whole is not switched in one step.
std::atomic<ECOslot*> tables[ECOtabCount];
// The window of the latest call that had one; looking up a variable by name without a context uses
// it.
std::atomic<intptr_t> lastWindow{0};
std::atomic<const void*> lastModule{nullptr};
// Guards the reading of the host's separators. ECOresetCallbacks does not rearm it, so they are
// read once in the life of the process.
std::once_flag firstCall;
char sixthSetting = 0;

// The signature written at the call is the only description of the host's function, so it must
// match exactly. The result is null when the table or slot is absent.
template <typename F>
F slot(int table, int n)
{
    return reinterpret_cast<F>(ECOslotOf(table, n));
}


// Opens the embedded bundle on first use and keeps the reader for the rest of the run. Null means
// that there is no bundle or that it did not open; the text and icon lookups then find nothing.
const RESbundleReader* bundle()
{
    static const RESbundleReader reader = [] {
        RESbundleReader r;
        // Tests the addresses, not the contents: a weak symbol that nothing defines has a null
        // address.
        if (&zv_resource_bundle && &zv_resource_bundle_size)
            r.open(zv_resource_bundle, size_t(zv_resource_bundle_size));
        return r;
    }();
    return reader.isOpen() ? &reader : nullptr;
}

// One node of the object registry: a key and its instances.
struct registryEntry {
    // The host's instance is what entries are searched by; data is the component's pointer for it.
    // The registry deletes its own entries and nodes but neither of these two pointers.
    void* instance;
    void* data;
    registryEntry* next;
};
// A key has one node, and a node has at least one entry: ECOinsertObject reuses a node it finds,
// and ECOremoveObject deletes a node with its last entry.
struct registryNode {
    intptr_t key;
    registryEntry* entries;
    registryNode* next;
};
registryNode* registryHead = nullptr;
// Held by every function that walks or changes the registry, for its whole length.
std::mutex registryLock;

void addReturned(EXTCompInfo* info, void* value)
{
    EXTfldval v(value);
    v.release();
    EXTfldval* holder = nullptr;
    (void)holder;
    auto* p = static_cast<EXTParamInfo*>(std::calloc(1, sizeof(EXTParamInfo)));
    if (!p) {
        if (auto del = slot<void (*)(void*)>(ECOtabValue, valDelete); del && value)
            del(value);
        return;
    }
    p->value = value;
    p->number = ECOparamReturned;
    p->flags = ECOparamComponentOwned;
    EXTParamInfo** at = &info->params;
    while (*at)
        at = &(*at)->next;
    *at = p;
}

// The list a descriptive answer fills: the caller's in parameter 0 when it is a list, else new.
EXTqlist* answerList(EXTCompInfo* info, bool& own)
{
    // Tells finishAnswer whether the list still has to be added as a parameter. It turns false
    // only when parameter 0 already holds a list; that list has its columns, so callers define
    // columns only while it is true.
    own = true;
    if (EXTParamInfo* p = ECOfindParamNum(info, 0); p && p->value) {
        EXTfldval v(p->value);
        if (v.getType() == typeList) {
            own = false;
            EXTqlist* list = v.getList(false);
            return list;
        }
    }
    return new EXTqlist(int32_t(listTypeStandard));
}

// Ends what answerList began. A new list is first put into a value and handed over as a parameter;
// the wrapper is deleted last, in both cases, because its destructor frees the list handle that
// setList still reads.
void finishAnswer(EXTCompInfo* info, EXTqlist* list, bool own)
{
    if (own) {
        EXTfldval v;
        v.setList(list, true);
        // ECOaddParam takes the host value out of v, so the end of this block does not delete it.
        ECOaddParam(info, &v);
    }
    delete list;
}

}  // namespace

// ---- binding ----------------------------------------------------------------------------------------

void ECOsetupCallbacks(intptr_t window, EXTCompInfo* info, const void* module)
{
    // A call without a window or module keeps the one remembered from an earlier call.
    if (window)
        lastWindow = window;
    if (module)
        lastModule = module;
    if (!info)
        return;
    // The tables must be stored before the separators are read below, since ECOgetHostSetting
    // itself works through the value slots.
    tables[ECOtabGeneral] = info->generalTable;
    tables[ECOtabGdi] = info->gdiTable;
    tables[ECOtabWnd] = info->wndTable;
    tables[ECOtabValue] = info->valueTable;
    tables[ECOtabList] = info->listTable;
    tables[ECOtabPicture] = info->pictureTable;
    tables[ECOtabCrb] = info->crbTable;
    tables[ECOtabPrint] = info->printTable;
    tables[ECOtabFile] = info->fileTable;
    tables[ECOtabSql] = info->sqlTable;
    tables[ECOtabWindowExt] = info->windowExtTable;
    // Runs for the first call that brings an info record. Later calls refresh the tables but not
    // the separators.
    std::call_once(firstCall, [info] {
        eco::str255 text;
        char decimal = 0, thousand = 0;
        if (ECOgetHostSetting(info, settingDecimal, text) && text.length() > 0)
            decimal = text.chars()[0];
        if (ECOgetHostSetting(info, settingThousand, text) && text.length() > 0)
            thousand = text.chars()[0];
        if (ECOgetHostSetting(info, settingSix, text) && text.length() > 0)
            sixthSetting = text.chars()[0];
        // A separator the host did not answer is passed as 0.
        eco::setSeparators(decimal, thousand);
    });
}

// The one way from a table and slot number to a host function. An unknown table, a number out of
// range, a table not yet set and an empty slot all give null, so callers need a single test.
ECOslot ECOslotOf(int table, int n)
{
    // Indexed by the table number, so the sizes must stand in the order of the ECOtab constants.
    static const int sizes[ECOtabCount] = {ECOtableGeneralSlots, ECOtableGdiSlots,   ECOtableWndSlots,
                                           ECOtableValueSlots,   ECOtableListSlots,  ECOtablePictureSlots,
                                           ECOtableCrbSlots,     ECOtablePrintSlots, ECOtableFileSlots,
                                           ECOtableSqlSlots,     ECOtableWindowExtSlots};
    // Valid slots run from 0 to size - 1; a slot number equal to the size would already read past
    // the table.
    if (table < 0 || table >= ECOtabCount || n < 0 || n >= sizes[table])
        return nullptr;
    // Read once into a local, so the test and the use below see the same pointer even if the
    // tables are reset in between.
    ECOslot* t = tables[table];
    return t ? t[n] : nullptr;
}

// The value table stands for all of them, because ECOsetupCallbacks stores them together.
bool ECOhaveCallbacks() { return tables[ECOtabValue].load() != nullptr; }

// After this every slot lookup gives null and the wrappers fall back to their empty answers, until
// the next ECOsetupCallbacks with an info record. The remembered window stays.
void ECOresetCallbacks()
{
    for (auto& t : tables)
        t = nullptr;
}

intptr_t ECOlastWindow() { return lastWindow; }

// ---- values -----------------------------------------------------------------------------------------

EXTfldval::EXTfldval() : owns_(true)
{
    // Without the slot no host value is made; the methods below test value_ before they pass it
    // on.
    if (auto make = slot<void* (*)()>(ECOtabValue, valNew))
        value_ = make();
}

// Wraps a value the host already has. For null it makes a new value instead and owns that one, so
// the object can be used either way.
EXTfldval::EXTfldval(void* hostValue) : value_(hostValue)
{
    if (!value_) {
        owns_ = true;
        if (auto make = slot<void* (*)()>(ECOtabValue, valNew))
            value_ = make();
    }
}

// Looks a variable up by name, in the given context or else in the window remembered last. The
// object owns what the host answers. A name that is not found gives a new value, so the caller
// cannot tell it from an empty variable by this object alone.
EXTfldval::EXTfldval(const eco::strxxx& name, bool, eco::locptype* context)
{
    void* found = nullptr;
    if (context) {
        if (auto f = slot<void* (*)(eco::locptype*, const eco::strxxx*, int32_t)>(ECOtabValue, valOfContextName))
            found = f(context, &name, name.length());
    } else if (auto f = slot<void* (*)(intptr_t, const eco::strxxx*, int32_t)>(ECOtabValue, valOfWindowName)) {
        found = f(lastWindow, &name, name.length());
    }
    if (found) {
        value_ = found;
        owns_ = true;
    } else {
        owns_ = true;
        if (auto make = slot<void* (*)()>(ECOtabValue, valNew))
            value_ = make();
    }
}

// Deletes only a value this object owns; a wrapped one stays with whoever made it.
EXTfldval::~EXTfldval()
{
    if (owns_ && value_)
        if (auto del = slot<void (*)(void*)>(ECOtabValue, valDelete))
            del(value_);
}

// Gives up ownership but keeps the pointer, so the value can still be read through this object
// while its new owner keeps it. ECOaddParam moves values into parameters this way.
void* EXTfldval::release()
{
    owns_ = false;
    return value_;
}

// Points the object at another host value without owning it. An owned old value is deleted first,
// unless it is the same pointer, which would leave the object with a deleted value.
void EXTfldval::setFldVal(void* hostValue)
{
    if (owns_ && value_ && value_ != hostValue)
        if (auto del = slot<void (*)(void*)>(ECOtabValue, valDelete))
            del(value_);
    value_ = hostValue;
    // A caller that wants ownership has to set it after this call, as evaluate does.
    owns_ = false;
}

// An object without a host value counts as empty. With a value but no slot the answer is false.
bool EXTfldval::isEmpty() const
{
    auto f = slot<uint8_t (*)(void*)>(ECOtabValue, valIsEmpty);
    return !value_ || (f && f(value_));
}

// Unlike isEmpty, an object without a host value is not null.
bool EXTfldval::isNull() const
{
    auto f = slot<uint8_t (*)(void*)>(ECOtabValue, valIsNull);
    return value_ && f && f(value_);
}

void EXTfldval::getChar(eco::strxxx& out, bool) const
{
    // Emptied before the call, so the caller does not read old text when the host cannot be asked.
    out.setLength(0);
    if (auto f = slot<uint8_t (*)(void*, eco::strxxx*)>(ECOtabValue, valGetChar); f && value_)
        f(value_, &out);
}

void EXTfldval::getChar(int32_t maximum, char* buffer, int32_t& length, bool flag) const
{
    length = 0;
    if (auto f = slot<int32_t (*)(void*, int32_t, char*, int32_t*, uint8_t)>(ECOtabValue, valGetChars);
        f && value_ && buffer)
        f(value_, maximum, buffer, &length, flag ? 1 : 0);
}

std::string EXTfldval::getChar(int maximum) const
{
    auto f = slot<int32_t (*)(void*, int32_t, char*, int32_t*, uint8_t)>(ECOtabValue, valGetChars);
    if (!f || !value_ || maximum <= 0)
        return {};
    // The slot reports only what it copied: ask in growing buffers.
    for (int32_t size = 256;; size *= 4) {
        // The last request is cut to the caller's maximum, so the answer cannot be longer than
        // that.
        int32_t room = std::min(size, int32_t(maximum));
        std::string text(size_t(room), '\0');
        int32_t n = 0;
        f(value_, room, text.data(), &n, 0);
        // A full buffer may hide more text, so it is asked again with four times the room. For 300
        // bytes the first try fills 256, the second offers 1024, gets 300 and ends the loop. A
        // full buffer at the maximum is accepted as cut text.
        if (n < room || room >= maximum) {
            // The host's count is held between 0 and the room given before it is used as a size.
            text.resize(size_t(n < 0 ? 0 : n > room ? room : n));
            return text;
        }
    }
}

void EXTfldval::setChar(const eco::strxxx& text, int32_t maximum)
{
    if (readOnly_)
        return;
    // Cut in a copy, because the caller's text is const and must keep its length.
    eco::str255 cut;
    cut.assign(text);
    cut.setLength(std::min<int32_t>(cut.length(), maximum));
    if (auto f = slot<void (*)(void*, const eco::strxxx*)>(ECOtabValue, valSetChar); f && value_)
        f(value_, &cut);
}

void EXTfldval::setChar(const char* bytes, int32_t length)
{
    if (readOnly_)
        return;
    // A null pointer is written as empty text, whatever length came with it.
    if (auto f = slot<void (*)(void*, const char*, int32_t)>(ECOtabValue, valSetCharData); f && value_)
        f(value_, bytes ? bytes : "", bytes ? length : 0);
}

void EXTfldval::setChar(const std::string& text, int maximum)
{
    // A negative maximum counts as 0, since converted to size_t it would become a huge limit.
    setChar(text.data(), int32_t(std::min(text.size(), size_t(std::max(maximum, 0)))));
}

// Both outputs are optional. When the host cannot be asked, the number is 0 and ok is false, which
// sets this apart from a real 0.
double EXTfldval::getNum(int32_t* places, bool* ok) const
{
    double d = 0;
    int32_t p = 0;
    uint8_t good = 0;
    if (auto f = slot<void (*)(void*, double*, int32_t*, uint8_t*)>(ECOtabValue, valGetNum); f && value_)
        f(value_, &d, &p, &good);
    if (places)
        *places = p;
    if (ok)
        *ok = good != 0;
    return d;
}

void EXTfldval::setNum(double number, int32_t places)
{
    if (readOnly_)
        return;
    if (auto f = slot<void (*)(void*, const double*, int32_t)>(ECOtabValue, valSetNum); f && value_)
        f(value_, &number, places);
}

int32_t EXTfldval::getLong() const
{
    auto f = slot<int32_t (*)(void*)>(ECOtabValue, valGetLong);
    return f && value_ ? f(value_) : 0;
}

void EXTfldval::setLong(int32_t n)
{
    if (readOnly_)
        return;
    if (auto f = slot<void (*)(void*, int32_t)>(ECOtabValue, valSetLong); f && value_)
        f(value_, n);
}

bool EXTfldval::getDate(ECOdate& date, int32_t subtype) const
{
    uint8_t ok = 0;
    // Reset first, so a failed read leaves a default date and not the caller's earlier one.
    date = ECOdate();
    if (auto f = slot<void (*)(void*, ECOdate*, int32_t, uint8_t*)>(ECOtabValue, valGetDate); f && value_)
        f(value_, &date, subtype, &ok);
    return ok != 0;
}

void EXTfldval::setDate(const ECOdate& date, int32_t subtype)
{
    if (readOnly_)
        return;
    if (auto f = slot<void (*)(void*, const ECOdate*, int32_t)>(ECOtabValue, valSetDate); f && value_)
        f(value_, &date, subtype);
}

bool EXTfldval::getBool() const
{
    auto f = slot<int16_t (*)(void*)>(ECOtabValue, valGetBool);
    // Only the host's 2 is true; its 1 and any other answer, such as 0, are false.
    return f && value_ && f(value_) == hostBoolTrue;
}

void EXTfldval::setBool(bool b)
{
    if (readOnly_)
        return;
    // The host's booleans: 2 true, 1 false.
    if (auto f = slot<void (*)(void*, int16_t)>(ECOtabValue, valSetBool); f && value_)
        f(value_, int16_t(b ? 2 : 1));
}

// Makes a new list object that the caller must delete; null when the value is not a list or no
// handle could be made.
EXTqlist* EXTfldval::getList(bool) const
{
    if (getType() != typeList)
        return nullptr;
    // The cast picks the constructor that takes a handle; given null, it makes a new one for the
    // host to fill.
    auto* list = new EXTqlist(static_cast<ECOhostList*>(nullptr));
    if (!list->valid() || !getList(static_cast<void*>(list->handle()))) {
        delete list;
        return nullptr;
    }
    return list;
}

// Fills a handle the caller already has. The type is checked here because the slot returns
// nothing: true means that the call was made on a list value.
bool EXTfldval::getList(void* listHandle) const
{
    auto f = slot<void (*)(void*, uint8_t, void*, uint8_t)>(ECOtabValue, valGetList);
    if (!f || !value_ || !listHandle || getType() != typeList)
        return false;
    f(value_, 1, listHandle, 0);
    return true;
}

void EXTfldval::setList(EXTqlist* list, bool)
{
    if (readOnly_)
        return;
    // Passes the list held in the handle, not the handle itself, which is what the slot expects.
    setList(list ? list->getListHandle() : nullptr);
}

void EXTfldval::setList(void* hostList)
{
    if (readOnly_)
        return;
    // A null list leaves the value as it was; it does not clear it.
    if (auto f = slot<uint8_t (*)(void*, void*, uint8_t, uint8_t)>(ECOtabValue, valSetList); f && value_ && hostList)
        f(value_, hostList, 0, 0);
}

// The length output is what was copied, while the return value is the full size. A return value
// above the maximum tells the caller that the data was cut.
int32_t EXTfldval::getBinary(int32_t maximum, void* buffer, int32_t& length) const
{
    length = 0;
    if (auto f = slot<void (*)(void*, int32_t, void*, int32_t*)>(ECOtabValue, valGetBinary); f && value_ && buffer)
        f(value_, maximum, buffer, &length);
    return getBinLen();
}

// Asks for the size first and then reads into a buffer of exactly that size.
std::string EXTfldval::getBinary() const
{
    int32_t size = getBinLen();
    if (size <= 0)
        return {};
    std::string out(size_t(size), '\0');
    int32_t n = 0;
    getBinary(size, out.data(), n);
    // Uses the count the host reports, held between 0 and the buffer's size.
    out.resize(size_t(std::min(std::max(n, 0), size)));
    return out;
}

int32_t EXTfldval::getBinLen() const
{
    auto f = slot<int32_t (*)(void*)>(ECOtabValue, valDataSize);
    return f && value_ ? f(value_) : 0;
}

void EXTfldval::setData(int32_t type, const void* data, int32_t length, int32_t subtype)
{
    // Set for values taken from a list by reference without leave to change them; the setters that
    // test it then do nothing.
    if (readOnly_)
        return;
    // A negative length is dropped without touching the value.
    if (auto f = slot<void (*)(void*, int32_t, const void*, int32_t, int32_t)>(ECOtabValue, valSetData);
        f && value_ && length >= 0)
        f(value_, type, data, length, subtype);
}

bool EXTfldval::conv(int32_t type, int32_t subtype)
{
    auto f = slot<uint8_t (*)(void*, int32_t, int32_t)>(ECOtabValue, valConv);
    // The tests run from left to right, so a read-only value is refused before the host is called.
    return !readOnly_ && f && value_ && f(value_, type, subtype);
}

void EXTfldval::concat(const char* bytes, int32_t length)
{
    if (auto f = slot<void (*)(void*, const char*, int32_t)>(ECOtabValue, valConcatChars); f && value_ && !readOnly_)
        f(value_, bytes, length);
}

void EXTfldval::concat(EXTfldval& other)
{
    if (auto f = slot<void (*)(void*, void*)>(ECOtabValue, valConcatVal); f && value_ && other.value_ && !readOnly_)
        f(value_, other.value_);
}

void EXTfldval::concat(const eco::strxxx& text)
{
    if (auto f = slot<void (*)(void*, const eco::strxxx*)>(ECOtabValue, valConcatStr); f && value_ && !readOnly_)
        f(value_, &text);
}

void EXTfldval::getType(int32_t& type, int32_t* subtype) const
{
    // Type 0 is the answer when the host cannot be asked, so comparing it with a real type such as
    // typeList fails.
    type = 0;
    int32_t s = 0;
    if (auto f = slot<void (*)(void*, int32_t*, int32_t*)>(ECOtabValue, valGetType); f && value_)
        f(value_, &type, &s);
    if (subtype)
        *subtype = s;
}

int32_t EXTfldval::getType() const
{
    int32_t type = 0;
    getType(type, nullptr);
    return type;
}

ECOhostBlock* EXTfldval::getHandle(bool copy) const
{
    auto f = slot<ECOhostBlock* (*)(void*, uint8_t)>(ECOtabValue, valGetBlock);
    return f && value_ ? f(value_, copy ? 1 : 0) : nullptr;
}

bool EXTfldval::setHandle(int32_t type, ECOhostBlock* block, bool owns, int32_t subtype)
{
    auto f = slot<uint8_t (*)(void*, int32_t, ECOhostBlock*, uint8_t, int32_t)>(ECOtabValue, valSetBlock);
    return !readOnly_ && f && value_ && f(value_, type, block, owns ? 1 : 0, subtype);
}

const eco::strxxx* EXTfldval::getCharPtr() const
{
    auto f = slot<const eco::strxxx* (*)(void*, uint8_t)>(ECOtabValue, valCharPtr);
    return f && value_ ? f(value_, 0) : nullptr;
}

bool EXTfldval::setObjInst(void* instance, bool owns)
{
    auto f = slot<uint8_t (*)(void*, void*, uint8_t)>(ECOtabValue, valSetObject);
    return !readOnly_ && f && value_ && f(value_, instance, owns ? 1 : 0);
}

bool EXTfldval::setObjRef(void* instance)
{
    auto f = slot<uint8_t (*)(void*, void*)>(ECOtabValue, valSetObjRef);
    return !readOnly_ && f && value_ && f(value_, instance);
}

// Has the host compile the text as a calculation into this value, for evaluate to run later. -1
// means that the host was not asked; other results are the host's own.
int32_t EXTfldval::setCalculation(void* context, int32_t flag, const eco::strxxx& text)
{
    auto f = slot<int32_t (*)(void*, void*, int32_t, const char*, int32_t, int32_t*, int32_t*)>(ECOtabValue, valCompile);
    if (!f || !value_)
        return -1;
    // The slot wants somewhere to write these two, but they are not passed on to the caller.
    int32_t position = 0, length = 0;
    return f(value_, context, flag, text.chars(), text.length(), &position, &length);
}

// Runs the calculation held here and puts the result into out. When there is no result, out keeps
// what it had.
bool EXTfldval::evaluate(void* context, EXTfldval& out, bool owns) const
{
    auto f = slot<void* (*)(void*, void*, uint8_t, const eco::strxxx*)>(ECOtabValue, valEvaluate);
    void* v = f && value_ ? f(value_, context, 1, nullptr) : nullptr;
    if (!v)
        return false;
    out.setFldVal(v);
    // Must follow setFldVal, which clears ownership. With owns set, out deletes the result at its
    // end.
    out.owns_ = owns;
    return true;
}

bool EXTfldval::assign(EXTfldval& other)
{
    auto f = slot<uint8_t (*)(void*, void*)>(ECOtabValue, valAssign);
    return !readOnly_ && f && value_ && other.value_ && f(value_, other.value_);
}

void EXTfldval::setEmpty(int32_t type, int32_t subtype)
{
    if (auto f = slot<void (*)(void*, int32_t, int32_t)>(ECOtabValue, valSetEmpty); f && value_ && !readOnly_)
        f(value_, type, subtype);
}

void EXTfldval::setNull(int32_t type, int32_t subtype)
{
    if (auto f = slot<void (*)(void*, int32_t, int32_t)>(ECOtabValue, valSetNull); f && value_ && !readOnly_)
        f(value_, type, subtype);
}

int32_t EXTfldval::getConstant(int32_t first, int32_t last) const
{
    auto f = slot<int32_t (*)(void*, int32_t, int32_t, eco::strxxx*)>(ECOtabValue, valGetConst);
    return f && value_ ? f(value_, first, last, nullptr) : 0;
}

int32_t EXTfldval::getConstValue(int32_t first, int32_t last, bool* ok) const
{
    auto f = slot<int32_t (*)(void*, int32_t, int32_t, uint8_t)>(ECOtabValue, valGetConstValue);
    // Tells only that the host could be asked, not what it answered.
    if (ok)
        *ok = f && value_;
    return f && value_ ? f(value_, first, last, 0) : 0;
}

void EXTfldval::setConstant(int32_t id)
{
    if (auto f = slot<void (*)(void*, int32_t)>(ECOtabValue, valSetConst); f && value_ && !readOnly_)
        f(value_, id);
}

void EXTfldval::setConstOrLong(int32_t first, int32_t last, int32_t n)
{
    if (auto f = slot<void (*)(void*, int32_t, int32_t, int32_t)>(ECOtabValue, valSetConstOrLong); f && value_ && !readOnly_)
        f(value_, first, last, n);
    else
        setLong(n);
}

// ---- lists ------------------------------------------------------------------------------------------

EXTqlist::EXTqlist(int32_t listType)
{
    if (auto make = slot<ECOhostList* (*)(void*)>(ECOtabList, lstNewHandle))
        handle_ = make(nullptr);
    // List type 0 skips this step and leaves the new handle as the host made it.
    if (handle_ && listType)
        if (auto define = slot<void (*)(ECOhostList*, int32_t)>(ECOtabList, lstDefine))
            define(handle_, listType);
}

// Takes the handle over: the destructor deletes it, so the caller must not delete it as well. Null
// asks the host for a new one.
EXTqlist::EXTqlist(ECOhostList* handle) : handle_(handle)
{
    if (!handle_)
        if (auto make = slot<ECOhostList* (*)(void*)>(ECOtabList, lstNewHandle))
            handle_ = make(nullptr);
}

EXTqlist::EXTqlist(const std::vector<int32_t>& columnTypes) : EXTqlist(columnTypes.data(), int(columnTypes.size())) {}

EXTqlist::EXTqlist(std::initializer_list<int32_t> columnTypes) : EXTqlist(columnTypes.begin(), int(columnTypes.size()))
{
}

EXTqlist::EXTqlist(int32_t, bool) : EXTqlist(static_cast<ECOhostList*>(nullptr)) {}

EXTqlist::EXTqlist(const int32_t* columnTypes, int columns)
{
    if (auto make = slot<ECOhostList* (*)(void*)>(ECOtabList, lstNewHandle))
        handle_ = make(nullptr);
    // Columns are added in array order and numbered from 1. Character columns get a length of
    // 100000000, the others 0. Without a handle the loop does not start.
    for (int c = 0; handle_ && c < columns; ++c)
        defineCol(c + 1, columnTypes[c], 0, columnTypes[c] == typeCharacter ? 100000000 : 0, 0, nullptr);
}

// Starts with a new handle and has the value fill it; a value that is not a list leaves the handle
// as new.
EXTqlist::EXTqlist(const EXTfldval& value) : EXTqlist(static_cast<ECOhostList*>(nullptr))
{
    if (handle_)
        value.getList(static_cast<void*>(handle_));
}

EXTqlist::~EXTqlist()
{
    if (!handle_)
        return;
    // The contents are freed first, while the handle that leads to them still exists.
    freeList();
    if (auto f = slot<void (*)(ECOhostList*)>(ECOtabList, lstDeleteHandle))
        f(handle_);
}

// Answers the host's list inside the handle. Values are set from this pointer, while the list
// slots called here take the handle.
void* EXTqlist::getListHandle() const
{
    auto f = slot<void* (*)(ECOhostList*)>(ECOtabList, lstHeld);
    return f && handle_ ? f(handle_) : nullptr;
}

void EXTqlist::clear(int32_t listType)
{
    if (auto f = slot<void (*)(ECOhostList*, int32_t)>(ECOtabList, lstDefine); f && handle_)
        f(handle_, listType);
}

void EXTqlist::clearRows()
{
    // Cutting the list before its first line removes every line and keeps the columns.
    if (auto f = slot<int16_t (*)(ECOhostList*, int32_t)>(ECOtabList, lstTruncate); f && handle_)
        f(handle_, 1);
}

// Finds the size by really packing the list into a temporary block and measuring that block. 0
// means that the block, the packing or the size slot failed.
int32_t EXTqlist::packSize() const
{
    ECOhostBlock* block = HANglobalAlloc(0, true);
    int32_t n = 0;
    if (block && packInto(block))
        if (auto size = slot<int32_t (*)(ECOhostBlock*)>(ECOtabGeneral, 10))
            n = size(block);
    // Reached on every path; HANglobalFree ignores a null block.
    HANglobalFree(block);
    return n;
}

bool EXTqlist::packInto(ECOhostBlock* block) const
{
    auto f = slot<int16_t (*)(ECOhostList*, ECOhostBlock*)>(ECOtabList, lstPackInto);
    // The host answers 0 for success here, the opposite of its yes-or-no slots.
    return f && handle_ && block && f(handle_, block) == 0;
}

bool EXTqlist::getColVal(int32_t row, int32_t column, int32_t type, int32_t subtype, EXTfldval& out) const
{
    auto f = slot<uint8_t (*)(ECOhostList*, int32_t, int32_t, int32_t, int32_t, void*)>(ECOtabList, lstGetColVal);
    // The target needs a host value of its own, because the host writes into it.
    return f && handle_ && out.value() && f(handle_, row, column, type, subtype, out.value());
}

bool EXTqlist::getColVal(int32_t row, int32_t column, EXTfldval& out) const
{
    return getColVal(row, column, 127, 255, out);
}

// Points out at the value the host returns for the cell instead of having the host fill a separate
// one. The object does not own it, and an owned earlier value of out is deleted.
bool EXTqlist::getColValRef(int32_t row, int32_t column, EXTfldval& out, bool canModify) const
{
    auto f = slot<uint8_t (*)(ECOhostList*, int32_t, int32_t, void**, uint8_t)>(ECOtabList, lstGetColValRef);
    void* v = nullptr;
    if (!f || !handle_ || !f(handle_, row, column, &v, canModify ? 1 : 0) || !v)
        return false;
    out.setFldVal(v);
    // Without leave to modify, the value's setters are blocked, so the cell cannot be changed
    // through them.
    out.setReadOnly(!canModify);
    return true;
}

void EXTqlist::putColVal(int32_t row, int32_t column, EXTfldval& value)
{
    if (auto f = slot<void (*)(ECOhostList*, int32_t, int32_t, void*)>(ECOtabList, lstPutColVal); f && handle_)
        f(handle_, row, column, value.value());
}

void EXTqlist::getColType(int32_t column, int32_t& type, int32_t& subtype) const
{
    // Zeroed first, so a list that cannot be asked reports type 0.
    type = subtype = 0;
    if (auto f = slot<void (*)(ECOhostList*, int32_t, int32_t*, int32_t*)>(ECOtabList, lstColumnType); f && handle_)
        f(handle_, column, &type, &subtype);
}

void EXTqlist::getColTypeLen(int32_t column, int32_t& type, int32_t& subtype, int32_t& length) const
{
    type = subtype = length = 0;
    if (auto f = slot<void (*)(ECOhostList*, int32_t, int32_t*, int32_t*, int32_t*)>(ECOtabList, lstColumnTypeLength);
        f && handle_)
        f(handle_, column, &type, &subtype, &length);
}

void EXTqlist::getColName(int32_t column, eco::strxxx& out) const
{
    out.setLength(0);
    if (auto f = slot<void (*)(ECOhostList*, int32_t, int32_t, eco::strxxx*)>(ECOtabList, lstColumnName); f && handle_)
        f(handle_, column, 0, &out);
}

int32_t EXTqlist::insertRow(int32_t row) { return insertRow(row, nullptr, 0); }

// Answers what the host returns for the insertion, or -1 when there is no slot or handle. A null
// text is passed on as null and not as an empty string.
int32_t EXTqlist::insertRow(int32_t row, const std::string* text, int32_t flags)
{
    auto f = slot<int32_t (*)(ECOhostList*, int32_t, const eco::strxxx*, int32_t)>(ECOtabList, lstInsertRow);
    if (!f || !handle_)
        return -1;
    if (row <= 0)
        row = rowCnt() + 1;
    eco::str255 s;
    if (text)
        s.assign(*text);
    return f(handle_, row, text ? &s : nullptr, flags);
}

bool EXTqlist::loadRow(int32_t row)
{
    auto f = slot<void* (*)(ECOhostList*, int32_t, uint8_t)>(ECOtabList, lstLoadRow);
    return f && handle_ && f(handle_, row, 0) != nullptr;
}

bool EXTqlist::setCurRow(int32_t row)
{
    auto f = slot<int16_t (*)(ECOhostList*, int32_t)>(ECOtabList, lstSetCurRow);
    // 0 is the host's success code here.
    return f && handle_ && f(handle_, row) == 0;
}

int32_t EXTqlist::colCnt() const
{
    auto f = slot<int32_t (*)(ECOhostList*)>(ECOtabList, lstColCnt);
    return f && handle_ ? f(handle_) : 0;
}

int32_t EXTqlist::rowCnt() const
{
    auto f = slot<int32_t (*)(ECOhostList*)>(ECOtabList, lstRowCnt);
    return f && handle_ ? f(handle_) : 0;
}

int32_t EXTqlist::rowMax() const
{
    auto f = slot<int32_t (*)(ECOhostList*)>(ECOtabList, lstMaxRows);
    return f && handle_ ? f(handle_) : 0;
}

int32_t EXTqlist::getCurRow() const
{
    auto f = slot<int32_t (*)(ECOhostList*)>(ECOtabList, lstCurRow);
    return f && handle_ ? f(handle_) : 0;
}

void EXTqlist::freeList()
{
    if (auto f = slot<void (*)(ECOhostList*)>(ECOtabList, lstFree); f && handle_)
        f(handle_);
}

// The slot has no place for a column number, so each call adds the column after the last one.
// Columns must therefore be defined in their final order.
bool EXTqlist::defineCol(int32_t column, int32_t type, int32_t subtype, int32_t length, int32_t flags,
                         const eco::strxxx* name)
{
    (void)column;
    auto f = slot<int16_t (*)(ECOhostList*, int32_t, int32_t, int32_t, const eco::strxxx*, int32_t, int32_t)>(ECOtabList,
                                                                                                         lstAddCol);
    // Any negative answer from the host is a failure.
    return f && handle_ && f(handle_, type, subtype, length, name, flags, 0) >= 0;
}

int32_t EXTqlist::getColAttr(int32_t column) const
{
    auto f = slot<int32_t (*)(ECOhostList*, int32_t)>(ECOtabList, lstColumnAttribute);
    // The answer without a slot or handle is 1, unlike the 0 of the counting methods.
    return f && handle_ ? f(handle_, column) : 1;
}

int32_t EXTqlist::getColFlags(int32_t column) const
{
    (void)column;
    // The host answers no column flags yet.
    return 0;
}

void EXTqlist::put(int32_t row, int32_t column, int32_t n)
{
    EXTfldval v;
    v.setLong(n);
    putColVal(row, column, v);
}

void EXTqlist::put(int32_t row, int32_t column, const std::string& text)
{
    EXTfldval v;
    v.setChar(text.data(), int32_t(text.size()));
    putColVal(row, column, v);
}

// Puts the list held by nested into the cell. The nested object keeps its handle and still has to
// be destroyed by its owner.
void EXTqlist::put(int32_t row, int32_t column, EXTqlist& nested)
{
    EXTfldval v;
    v.setList(nested.getListHandle());
    putColVal(row, column, v);
}

int32_t EXTqlist::getLong(int32_t row, int column) const
{
    EXTfldval v;
    // The type passed here asks for the cell as an integer, whatever type its column has.
    getColVal(row, column, typeInteger, 0, v);
    return v.getLong();
}

std::string EXTqlist::getText(int32_t row, int column) const
{
    EXTfldval v;
    getColVal(row, column, typeCharacter, 0, v);
    return v.getChar();
}

void EXTqlist::into(EXTfldval& value) const { value.setList(getListHandle()); }

// ---- describing -------------------------------------------------------------------------------------

ECOmodule ECOownModule() { return bundle(); }

// The module is only tested for null; the text comes from this component's own bundle. An unknown
// id gives empty text, so a caller cannot tell it from an entry that is empty.
std::string RESloadString(ECOmodule module, int32_t id)
{
    const RESbundleReader* b = bundle();
    std::string_view bytes;
    // A negative id is refused before the cast, which would turn it into a large valid-looking
    // number.
    if (!module || !b || id < 0 || !b->find(RESBtext, uint32_t(id), bytes))
        return {};
    return std::string(bytes);
}

void RESloadString(ECOmodule module, int32_t id, eco::strxxx& out) { out.assign(RESloadString(module, id)); }

int32_t RESloadString(ECOmodule module, int32_t id, char* buffer, int32_t size)
{
    std::string t = RESloadString(module, id);
    if (!buffer || size <= 0)
        return 0;
    // One byte is kept for the closing zero. With size 4, "hello" becomes "hel" and the answer is
    // 3.
    int32_t n = int32_t(std::min(t.size(), size_t(size - 1)));
    std::memcpy(buffer, t.data(), size_t(n));
    buffer[n] = 0;
    return n;
}

// Hands the text over as a new parameter and returns count unchanged, so the caller can answer the
// host with one expression.
int32_t ECOreturnCompInfo(ECOmodule module, EXTCompInfo* info, int32_t stringId, int32_t count)
{
    EXTfldval v;
    std::string text = RESloadString(module, stringId);
    v.setChar(text.data(), int32_t(text.size()));
    ECOaddParam(info, &v);
    return count;
}

int32_t ECOreturnCompID(ECOmodule module, EXTCompInfo* info, int32_t stringId, int32_t flags)
{
    // The string id also serves as the component's id.
    if (info)
        info->componentId = stringId;
    EXTfldval v;
    std::string text = RESloadString(module, stringId);
    v.setChar(text.data(), int32_t(text.size()));
    // With a null info nothing is added and v keeps its value, which its destructor then deletes.
    ECOaddParam(info, &v);
    return flags;
}

// Lists one line per id, both ends included, with the id and its text. An id without text still
// gets its line; a last below first gives no lines.
bool ECOreturnConstants(ECOmodule module, EXTCompInfo* info, int32_t first, int32_t last)
{
    bool own = true;
    EXTqlist* list = answerList(info, own);
    // A list from the caller already has its columns; adding them again would widen it.
    if (own)
        for (int32_t t : {typeInteger, typeCharacter})
            list->defineCol(list->colCnt() + 1, t, 0, t == typeCharacter ? 100000000 : 0, 0, nullptr);
    for (int32_t id = first; id <= last; ++id) {
        int32_t row = list->insertRow(0);
        list->put(row, 1, id);
        list->put(row, 2, RESloadString(module, id));
    }
    finishAnswer(info, list, own);
    return true;
}

// The icon is stored as width and height, two bytes each with the low byte first, followed by four
// bytes per pixel. The bytes 16, 0, 16, 0 mean 16 by 16, which needs 4 + 1024 = 1028 bytes in all.
bool ECOreturnIcon(ECOmodule, EXTCompInfo* info, int32_t bitmapId)
{
    const RESbundleReader* b = bundle();
    std::string_view bytes;
    if (!b || !b->find(RESBbitmap, uint32_t(bitmapId), bytes) || bytes.size() < 4)
        return false;
    const auto* at = reinterpret_cast<const uint8_t*>(bytes.data());
    const int32_t w = at[0] | (at[1] << 8), h = at[2] | (at[3] << 8);
    // Checked before any pixel is read. The product is taken in size_t, because two sides of up to
    // 65535 times four would overflow 32 bits.
    if (w <= 0 || h <= 0 || bytes.size() < 4 + size_t(w) * size_t(h) * 4)
        return false;
    std::vector<int32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* p = at + 4 + i * 4;
        // The bytes are blue, green and red, which gives the red-high order ECOmakeBitmap expects.
        // The fourth byte is left out.
        pixels[i] = int32_t(uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16));
    }
    const intptr_t bitmap = ECOmakeBitmap(pixels.data(), w, h);
    if (!bitmap)
        return false;
    EXTfldval v;
    // The bitmap's number goes out in the parameter, so the bitmap is not deleted here.
    v.setLong(int32_t(bitmap));
    ECOaddParam(info, &v);
    return true;
}

bool ECOsetCustomTabName(ECOmodule module, EXTCompInfo* info, int32_t stringId)
{
    std::string text = RESloadString(module, stringId);
    // Without a text no parameter is added, and the false result says so.
    if (text.empty())
        return false;
    EXTfldval v;
    v.setChar(text.data(), int32_t(text.size()));
    ECOaddParam(info, &v);
    return true;
}

bool ECOreturnObjects(ECOmodule module, EXTCompInfo* info, const ECOobject* table, int32_t count)
{
    bool own = true;
    EXTqlist* list = answerList(info, own);
    // The columns are id, name, flags and description; their types must stay in the order of the
    // put calls below.
    if (own)
        for (int32_t t : {typeInteger, typeCharacter, typeInteger, typeCharacter})
            list->defineCol(list->colCnt() + 1, t, 0, t == typeCharacter ? 100000000 : 0, 0, nullptr);
    int32_t previousDescription = -1;
    for (int32_t i = 0; i < count; ++i) {
        int32_t row = list->insertRow(0);
        list->put(row, 1, table[i].id);
        list->put(row, 2, RESloadString(module, table[i].nameStringId));
        list->put(row, 3, table[i].flags);
        if (table[i].descriptionStringId != previousDescription)
            list->put(row, 4, RESloadString(module, table[i].descriptionStringId));
        previousDescription = table[i].descriptionStringId;
    }
    finishAnswer(info, list, own);
    return true;
}

bool ECOreturnProperties(ECOmodule module, EXTCompInfo* info, const ECOproperty* table, int32_t count)
{
    bool own = true;
    EXTqlist* list = answerList(info, own);
    // Seven columns, matching the seven put calls below: only the second, the name, is text.
    if (own)
        for (int32_t t : {typeInteger, typeCharacter, typeInteger, typeInteger, typeInteger, typeInteger, typeInteger})
            list->defineCol(list->colCnt() + 1, t, 0, t == typeCharacter ? 100000000 : 0, 0, nullptr);
    for (int32_t i = 0; i < count; ++i) {
        const ECOproperty& p = table[i];
        int32_t row = list->insertRow(0);
        list->put(row, 1, p.id);
        list->put(row, 2, RESloadString(module, p.stringId));
        list->put(row, 3, p.type);
        list->put(row, 4, p.flags);
        list->put(row, 5, p.extFlags);
        list->put(row, 6, p.firstConstant);
        list->put(row, 7, p.lastConstant);
    }
    finishAnswer(info, list, own);
    return true;
}

// Describes methods or events, one line each. The sixth column holds a nested list with one line
// per parameter: name, type, flags and extended flags.
bool ECOreturnMethodEvents(ECOmodule module, EXTCompInfo* info, const ECOmethodEvent* table, int32_t count)
{
    bool own = true;
    EXTqlist* list = answerList(info, own);
    if (own)
        for (int32_t t : {typeInteger, typeCharacter, typeInteger, typeInteger, typeInteger, typeList})
            list->defineCol(list->colCnt() + 1, t, 0, t == typeCharacter ? 100000000 : 0, 0, nullptr);
    const int32_t paramTypes[4] = {typeCharacter, typeInteger, typeInteger, typeInteger};
    for (int32_t i = 0; i < count; ++i) {
        const ECOmethodEvent& m = table[i];
        int32_t row = list->insertRow(0);
        list->put(row, 1, m.id);
        list->put(row, 2, RESloadString(module, m.stringId));
        list->put(row, 3, m.returnType);
        list->put(row, 4, m.flags);
        list->put(row, 5, m.extFlags);
        // A new list for each member, so parameters do not carry over from the one before. A
        // member without parameters gets a list with the four columns and no lines.
        EXTqlist params(paramTypes, 4);
        for (int32_t k = 0; k < m.paramCount; ++k) {
            int32_t p = params.insertRow(0);
            params.put(p, 1, RESloadString(module, m.params[k].stringId));
            params.put(p, 2, m.params[k].type);
            params.put(p, 3, m.params[k].flags);
            params.put(p, 4, m.params[k].extFlags);
        }
        list->put(row, 6, params);
    }
    finishAnswer(info, list, own);
    return true;
}

// Reads the version from a text such as "VER 3 5" and packs it with the major number in the high
// 16 bits: 3 * 65536 + 5 = 196613. A missing or differently written text gives 0.
int32_t ECOreturnVersion(ECOmodule module)
{
    std::string t = RESloadString(module, versionStringId);
    // A match also proves that the text has at least three characters, which the scan below skips.
    if (t.compare(0, 3, "VER") != 0)
        return 0;
    int major = 0, minor = 0;
    if (std::sscanf(t.c_str() + 3, "%d %d", &major, &minor) != 2)
        return 0;
    return int32_t((uint32_t(major) << 16) | uint32_t(minor & 0xFFFF));
}

// ---- parameters -------------------------------------------------------------------------------------

EXTParamInfo* ECOfindParamNum(EXTCompInfo* info, int n)
{
    // A null info is treated like an empty parameter list; the first entry with the number is the
    // answer.
    for (EXTParamInfo* p = info ? info->params : nullptr; p; p = p->next)
        if (p->number == n)
            return p;
    return nullptr;
}

void ECOsetParamChanged(EXTCompInfo* info, int n)
{
    // Compares only the low 16 bits, so 65537 also matches parameter 1. Each matching entry is
    // marked, not just the first.
    for (EXTParamInfo* p = info ? info->params : nullptr; p; p = p->next)
        if (int16_t(p->number) == int16_t(n))
            p->flags |= ECOparamChanged;
}

void ECOsetParamListFlag(EXTCompInfo* info, int n)
{
    for (EXTParamInfo* p = info ? info->params : nullptr; p; p = p->next)
        if (p->number == n)
            p->flags |= ECOparamListKeeping;
}

// Counts the unbroken run from 1 upwards. With parameters 1, 2 and 4 the answer is 2; parameter 0
// is not counted.
int32_t ECOcountParams(EXTCompInfo* info)
{
    int32_t n = 0;
    while (ECOfindParamNum(info, n + 1))
        ++n;
    return n;
}

// Appends an entry and moves the value into it; ECOfreeParams later deletes both. When this
// returns early, the value still belongs to the caller's object.
void ECOaddParam(EXTCompInfo* info, EXTfldval* value, int32_t id, int16_t word16, int32_t word32, uint8_t number,
                 int32_t extra)
{
    if (!info)
        return;
    // Allocated with calloc, because ECOfreeParams gives entries back with free; the fields not
    // set below stay zero.
    auto* p = static_cast<EXTParamInfo*>(std::calloc(1, sizeof(EXTParamInfo)));
    if (!p)
        return;
    p->memberId = id;
    p->typeWord = int32_t(word16) | word32;
    p->value = value ? value->release() : nullptr;
    p->reserved = extra;
    p->number = number;
    // Without this flag ECOfreeParams would take the entry for the host's and leave it in the
    // list.
    p->flags = ECOparamComponentOwned;
    EXTParamInfo** at = &info->params;
    // Walks to the last next pointer, so the entries keep the order in which they were added.
    while (*at)
        at = &(*at)->next;
    *at = p;
}

// Removes the entries the component added and leaves the host's own in the chain, in their order.
void ECOfreeParams(EXTCompInfo* info)
{
    if (!info)
        return;
    auto del = slot<void (*)(void*)>(ECOtabValue, valDelete);
    // Points at the link that leads to the current entry, so the first entry is unlinked in the
    // same way as the others.
    EXTParamInfo** at = &info->params;
    while (*at) {
        EXTParamInfo* p = *at;
        if (p->flags & ECOparamComponentOwned) {
            *at = p->next;
            if (p->value && del)
                del(p->value);
            std::free(p);
        } else {
            // Only a kept entry moves the walk on; after a removal the link already leads to the
            // next one.
            at = &p->next;
        }
    }
}

// ---- the object registry ------------------------------------------------------------------------------

void ECOinsertObject(intptr_t key, void* hostInstance, void* data)
{
    std::lock_guard<std::mutex> guard(registryLock);
    registryNode* node = nullptr;
    for (registryNode* n = registryHead; n; n = n->next) {
        if (n->key == key || key == 0)
            for (registryEntry* e = n->entries; e; e = e->next)
                if (e->instance == hostInstance)
                    return;
        if (n->key == key && !node)
            node = n;
    }
    if (!node) {
        // New nodes go to the front, so the order of the registry is not the order of insertion.
        node = new registryNode{key, nullptr, registryHead};
        registryHead = node;
    }
    node->entries = new registryEntry{hostInstance, data, node->entries};
}

// Key 0 finds the instance under any key. Null means not found, and it is also the answer for an
// entry that was registered with null data.
void* ECOfindObject(intptr_t key, void* hostInstance)
{
    std::lock_guard<std::mutex> guard(registryLock);
    for (registryNode* n = registryHead; n; n = n->next)
        if (n->key == key || key == 0)
            for (registryEntry* e = n->entries; e; e = e->next)
                if (e->instance == hostInstance)
                    return e->data;
    return nullptr;
}

// Needs the exact key: 0 does not stand for all keys here, unlike in ECOfindObject. The data is
// returned so that the caller can dispose of it.
void* ECOremoveObject(intptr_t key, void* hostInstance)
{
    std::lock_guard<std::mutex> guard(registryLock);
    for (registryNode** n = &registryHead; *n; n = &(*n)->next) {
        if ((*n)->key != key)
            continue;
        for (registryEntry** e = &(*n)->entries; *e; e = &(*e)->next) {
            if ((*e)->instance != hostInstance)
                continue;
            registryEntry* gone = *e;
            void* data = gone->data;
            *e = gone->next;
            delete gone;
            // The last entry takes its node with it, so no key stays behind without instances.
            if (!(*n)->entries) {
                registryNode* empty = *n;
                *n = empty->next;
                delete empty;
            }
            return data;
        }
        // A key has a single node, so there is nowhere else to look.
        return nullptr;
    }
    return nullptr;
}

// Copies the registry under the lock, so the caller can walk the result without holding it. An
// object may have been removed by the time its copy is read.
std::vector<ECOregisteredObject> ECOregisteredObjects()
{
    std::lock_guard<std::mutex> guard(registryLock);
    std::vector<ECOregisteredObject> out;
    for (registryNode* n = registryHead; n; n = n->next)
        for (registryEntry* e = n->entries; e; e = e->next)
            out.push_back({n->key, e->instance, e->data});
    return out;
}

int32_t WNDdefWindowProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info)
{
    // Messages below 0x10000 are passed to the host's default procedure; the rest are answered
    // here.
    if (message < 0x10000) {
        using proc = intptr_t (*)(uint32_t, uint32_t, uintptr_t, intptr_t, EXTCompInfo*);
        auto f = slot<proc>(ECOtabWnd, wndDefault);
        return f ? int32_t(f(uint32_t(window), message, uintptr_t(wParam), lParam, info)) : 0;
    }
    switch (message) {
    case eECOmessConnect: return 1;
    // The component is going away, so the tables for changing letter case are freed.
    case eECOmessDisconnect: eco::freeCaseTables(); return 1;
    // Frees the parameters that earlier answers added with ECOaddParam.
    case eECOmessFreeParams: ECOfreeParams(info); return 1;
    default: return 0;
    }
}

// ---- host services ------------------------------------------------------------------------------------

bool ECOgetHostSetting(EXTCompInfo* info, int32_t n, eco::strxxx& out)
{
    out.setLength(0);
    // A field-reference value {45, setting high byte, low byte}, evaluated in the call's context.
    EXTfldval reference;
    // Setting 3 is written as 45, 0, 3, and a setting of 300 would be 45, 1, 44.
    const uint8_t bytes[3] = {uint8_t(fieldReferenceKind), uint8_t((n >> 8) & 0xFF), uint8_t(n & 0xFF)};
    reference.setData(typeCharacter, bytes, 3, 0);
    EXTfldval result;
    // The result is owned, so it is deleted on return. No info means no context, and an empty
    // result counts as no setting.
    if (!reference.evaluate(info ? info->context : nullptr, result, true) || result.isEmpty())
        return false;
    result.getChar(out);
    return out.length() > 0;
}

void* ECOnewObjectInstance(EXTCompInfo* info, int32_t objectId)
{
    auto f = slot<void* (*)(void*, void*, int32_t)>(ECOtabGeneral, genNewObject);
    if (!f || !info)
        return nullptr;
    // The id travels in a pointer-sized argument; it is a number, not an address to read from.
    return f(info->hostLibrary, reinterpret_cast<void*>(intptr_t(objectId)), 0);
}

bool ECOgetParamRef(EXTParamInfo* entry, ECOparamRef& out)
{
    // Reset first, so a false result does not leave an earlier reference in place.
    out = ECOparamRef();
    auto f = slot<uint8_t (*)(void*, void*)>(ECOtabGeneral, genParamRef);
    return f && entry && f(entry, &out);
}

uint32_t ECOsetCursor(uint32_t cursorType)
{
    auto f = slot<uint32_t (*)(uint32_t)>(ECOtabWnd, wndSetCursor);
    return f ? f(cursorType) : 0;
}

void* ECOgetTextModule() { return nullptr; }

// Null when the host has no such slot, so the result has to be tested before use.
ECOhostBlock* HANglobalAlloc(int32_t size, bool zero)
{
    auto f = slot<ECOhostBlock* (*)(int32_t, uint8_t)>(ECOtabGeneral, genNewBlock);
    return f ? f(size, zero ? 1 : 0) : nullptr;
}

bool HANglobalReAlloc(ECOhostBlock** block, int32_t size)
{
    auto f = slot<uint8_t (*)(ECOhostBlock**, int32_t)>(ECOtabGeneral, genResizeBlock);
    // Passes the address of the caller's pointer, so the host can put another block there; copies
    // of the old pointer should not be used afterwards.
    return f && block && f(block, size);
}

void HANglobalFree(ECOhostBlock* block)
{
    // A null block is ignored, so callers can free without testing.
    if (auto f = slot<uint8_t (*)(ECOhostBlock*)>(ECOtabGeneral, genFreeBlock); f && block)
        f(block);
}

int32_t ECOsqlParseBinds(void* record, EXTfldval& text, const char* placeholder, EXTfldval& out, void* binds)
{
    auto f = slot<int32_t (*)(void*, void*, const eco::strxxx*, void*, void*)>(ECOtabSql, sqlParse);
    if (!f)
        return -1;
    eco::str80 mark;
    // A null placeholder is passed as an empty mark.
    mark.assign(placeholder ? placeholder : "");
    return f(record, text.value(), &mark, out.value(), binds);
}

void ECOsqlFreeBinds(void* binds, bool owned)
{
    if (auto f = slot<void (*)(void*, uint8_t)>(ECOtabSql, sqlFreeBinds); f && binds)
        f(binds, owned ? 1 : 0);
}

int32_t ECOsqlReadBinds(void* record, void* binds)
{
    auto f = slot<int32_t (*)(void*, void*)>(ECOtabSql, sqlReadBinds);
    // -1 stands for a missing slot or no binds; other numbers come from the host.
    return f && binds ? f(record, binds) : -1;
}

void ECOsqlTypeText(int32_t type, int32_t subtype, int32_t length, eco::strxxx& out)
{
    out.setLength(0);
    if (auto f = slot<void (*)(int32_t, int32_t, int32_t, eco::strxxx*)>(ECOtabSql, sqlTypeText))
        f(type, subtype, length, &out);
}

bool ECOsqlConvertChars(int32_t from, int32_t to, void* data, int32_t length)
{
    auto f = slot<uint8_t (*)(int32_t, int32_t, const void*, int32_t, void*, int32_t)>(ECOtabSql, sqlConvert);
    // Converts in place: source and target are the same buffer with the same length, so the result
    // has no room to grow.
    return f && data && f(from, to, data, length, data, length);
}

// Announces a session under a name; ECOsqlDeregisterSession takes that name, not the session
// pointer, to end it.
bool ECOsqlRegisterSession(void* session, const eco::strxxx& name, const eco::strxxx& host, const eco::strxxx& user,
                           const eco::strxxx& database)
{
    auto f = slot<uint8_t (*)(void*, const eco::strxxx*, const eco::strxxx*, const eco::strxxx*, const eco::strxxx*)>(
        ECOtabSql, sqlLoggedOn);
    return f && f(session, &name, &host, &user, &database);
}

void ECOsqlDeregisterSession(const eco::strxxx& name)
{
    if (auto f = slot<void (*)(const eco::strxxx*)>(ECOtabSql, sqlLoggedOff))
        f(&name);
}
