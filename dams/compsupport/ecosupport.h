// dams/compsupport/ecosupport: the component support library: a component's side of the host's
// callback tables, for every component library of the system (the object data access module,
// the JavaBeans component, the web client components).
//
// A component library never links the program. Everything it needs of the host it reaches
// through the callback tables whose addresses come in every call record; ECOsetupCallbacks keeps
// them (every component procedure calls it first). EXTfldval and EXTqlist wrap a host value and
// a host list: every operation is one call through a fixed slot of the value or list table.
// The descriptive answers of the component protocol (library, objects, properties, methods,
// version), the parameter chain of a call, and a registry that ties a host object instance to
// the component's own object are here too. Nothing throws; a slot the host left empty makes its
// operation answer 0, false or an empty text.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "dams/compsupport/ecotext.h"
#include "external/compapi.h"

// The host's own records, opaque here.
struct ECOhostList;   // lsthandle
struct ECOhostBlock;  // handle: a movable memory block
struct ECOhostFile;

// The host's date and time record, field for field.
struct ECOdate {
    int16_t year = 0;
    uint8_t month = 0, day = 0, hour = 0, minute = 0, second = 0, hundredths = 0;
    uint8_t hasDate = 0, hasTime = 0, hasSeconds = 0, hasHundredths = 0;
};
static_assert(sizeof(ECOdate) == 12, "the host's date stamp");
namespace eco {
// The record under the host's name (in eco, as the host's own headers declare one of that name).
using datestamptype = ::ECOdate;
// The context record of a method, in which names are evaluated; the host keeps its contents.
struct locptype;
}  // namespace eco

// The tables, numbered in the record's order.
enum ECOtable : int {
    ECOtabGeneral, ECOtabGdi, ECOtabWnd, ECOtabValue, ECOtabList, ECOtabPicture, ECOtabCrb, ECOtabPrint, ECOtabFile,
    ECOtabSql, ECOtabWindowExt, ECOtabCount
};

// Keeps the window (when not 0) and the module (when given), and the table addresses; on the
// first call only, reads the host's separators into the number texts.
void ECOsetupCallbacks(intptr_t window, EXTCompInfo* info, const void* module = nullptr);
// A slot of a table, or null.
ECOslot ECOslotOf(int table, int n);
bool ECOhaveCallbacks();
// Only for tests: forget the tables and the first-call set-up.
void ECOresetCallbacks();
intptr_t ECOlastWindow();

class EXTqlist;

// A host value, made by the component (owned) or borrowed.
class EXTfldval {
public:
    EXTfldval();                         // a new empty value, owned
    explicit EXTfldval(void* hostValue); // borrowed; null makes a new owned one
    // The value a name evaluates to in the call's context (a new owned empty value when none).
    EXTfldval(const eco::strxxx& name, bool flag, eco::locptype* context);
    ~EXTfldval();
    EXTfldval(const EXTfldval&) = delete;
    EXTfldval& operator=(const EXTfldval&) = delete;

    void* value() const { return value_; }
    // Gives up ownership (the value goes to a call record).
    void* release();
    void setReadOnly(bool on) { readOnly_ = on; }
    bool isReadOnly() const { return readOnly_; }
    // Replaces the wrapped value by another (freeing an owned one); the wrapper does not own it.
    void setFldVal(void* hostValue);

    bool isEmpty() const;
    bool isNull() const;
    void getChar(eco::strxxx& out, bool flag = false) const;
    void getChar(int32_t maximum, char* buffer, int32_t& length, bool flag = false) const;
    std::string getChar(int maximum = 1 << 26) const;
    void setChar(const eco::strxxx& text, int32_t maximum = 255);
    void setChar(const char* bytes, int32_t length);
    void setChar(const std::string& text, int maximum = 1 << 26);
    double getNum(int32_t* places = nullptr, bool* ok = nullptr) const;
    void setNum(double number, int32_t places);
    int32_t getLong() const;
    void setLong(int32_t n);
    bool getDate(ECOdate& date, int32_t subtype = 255) const;
    void setDate(const ECOdate& date, int32_t subtype);
    bool getBool() const;  // true when the host answers 2
    void setBool(bool b);
    // A new list wrapper over a copy of the held list (null when there is none).
    EXTqlist* getList(bool copy) const;
    // The held list copied into the list of a handle; false when the value holds none.
    bool getList(void* listHandle) const;
    void setList(EXTqlist* list, bool owns);
    // From the host's list itself (the pointer of a handle's held list).
    void setList(void* hostList);
    int32_t getBinary(int32_t maximum, void* buffer, int32_t& length) const;
    std::string getBinary() const;
    int32_t getBinLen() const;
    int32_t dataSize() const { return getBinLen(); }
    void setData(int32_t type, const void* data, int32_t length, int32_t subtype);
    bool conv(int32_t type, int32_t subtype);
    void concat(const char* bytes, int32_t length);
    void concat(EXTfldval& other);
    void concat(const eco::strxxx& text);
    void getType(int32_t& type, int32_t* subtype) const;
    int32_t getType() const;
    int32_t type() const { return getType(); }
    ECOhostBlock* getHandle(bool copy) const;
    bool setHandle(int32_t type, ECOhostBlock* block, bool owns, int32_t subtype);
    const eco::strxxx* getCharPtr() const;
    bool setObjInst(void* instance, bool owns);
    bool setObjRef(void* instance);
    // Compiles a calculation text in a context into the value; 0 when it compiled.
    int32_t setCalculation(void* context, int32_t flag, const eco::strxxx& text);
    // Evaluates the calculation or field reference the value holds into out; false when nothing
    // came back.
    bool evaluate(void* context, EXTfldval& out, bool owns = true) const;
    bool assign(EXTfldval& other);
    void setEmpty(int32_t type, int32_t subtype);
    void setNull(int32_t type, int32_t subtype);
    int32_t getConstant(int32_t first, int32_t last) const;
    int32_t getConstValue(int32_t first, int32_t last, bool* ok = nullptr) const;
    void setConstant(int32_t id);
    void setConstOrLong(int32_t first, int32_t last, int32_t n);

private:
    void* value_ = nullptr;
    bool owns_ = false;
    bool readOnly_ = false;
};

// A host list.
class EXTqlist {
public:
    explicit EXTqlist(int32_t listType);           // a new list of a list type
    explicit EXTqlist(ECOhostList* handle);        // wraps a host list handle (deleted with the wrapper)
    explicit EXTqlist(const std::vector<int32_t>& columnTypes);  // a new list with columns of these types
    EXTqlist(std::initializer_list<int32_t> columnTypes);
    // A new list without columns for another side to define: the kind is that side's, not the host's.
    EXTqlist(int32_t kind, bool);
    EXTqlist(const int32_t* columnTypes, int columns);
    explicit EXTqlist(const EXTfldval& value);     // a copy of a value's list
    ~EXTqlist();
    EXTqlist(const EXTqlist&) = delete;
    EXTqlist& operator=(const EXTqlist&) = delete;

    ECOhostList* handle() const { return handle_; }
    bool valid() const { return handle_ != nullptr; }
    // The host's list (for EXTfldval::setList).
    void* getListHandle() const;
    void* heldList() const { return getListHandle(); }
    void clear(int32_t listType);
    void clearRows();
    int32_t packSize() const;
    bool packInto(ECOhostBlock* block) const;
    bool getColVal(int32_t row, int32_t column, int32_t type, int32_t subtype, EXTfldval& out) const;
    bool getColVal(int32_t row, int32_t column, EXTfldval& out) const;  // as character
    // A reference to a cell's value: the wrapper borrows it, read-only without canModify.
    bool getColValRef(int32_t row, int32_t column, EXTfldval& out, bool canModify) const;
    void putColVal(int32_t row, int32_t column, EXTfldval& value);
    void getColType(int32_t column, int32_t& type, int32_t& subtype) const;
    void getColTypeLen(int32_t column, int32_t& type, int32_t& subtype, int32_t& length) const;
    void getColName(int32_t column, eco::strxxx& out) const;
    // Inserts a row (0: at the end): its number, or -1 without a list.
    int32_t insertRow(int32_t row = 0);
    int32_t insertRow(int32_t row, const std::string* text, int32_t flags);
    int32_t addRow() { return insertRow(0); }
    bool loadRow(int32_t row);
    bool setCurRow(int32_t row);
    int32_t colCnt() const;
    int32_t rowCnt() const;
    int32_t rowCount() const { return rowCnt(); }
    int32_t rowMax() const;
    int32_t getCurRow() const;
    void freeList();
    // Defines column n (from 1; the next column when n is one past the count).
    bool defineCol(int32_t column, int32_t type, int32_t subtype, int32_t length, int32_t flags,
                   const eco::strxxx* name);
    int32_t getColAttr(int32_t column) const;
    int32_t getColFlags(int32_t column) const;
    // Cells by kind.
    void put(int32_t row, int32_t column, int32_t n);
    void put(int32_t row, int32_t column, const std::string& text);
    void put(int32_t row, int32_t column, EXTqlist& nested);
    void putLong(int32_t row, int column, int32_t n) { put(row, column, n); }
    void putText(int32_t row, int column, const std::string& text) { put(row, column, text); }
    int32_t getLong(int32_t row, int column) const;
    std::string getText(int32_t row, int column) const;
    // The list into a value (a copy).
    void into(EXTfldval& value) const;

private:
    ECOhostList* handle_ = nullptr;
};

// ---- describing answers (their answer is the procedure's) -----------------------------------------
using ECOmodule = const void*;
struct ECOproperty {
    int32_t id, stringId, type, flags, extFlags, firstConstant, lastConstant;
};
struct ECOmethodEventParam {
    int32_t stringId, type, flags, extFlags;
};
using ECOparam = ECOmethodEventParam;
struct ECOmethodEvent {
    int32_t id, stringId, returnType, paramCount;
    const ECOmethodEventParam* params;
    int32_t flags, extFlags;
};
struct ECOobject {
    int32_t id, nameStringId, flags, descriptionStringId;
};

// The text of a string of the component's own string table (its resource bundle); empty for a
// missing one or a null module.
std::string RESloadString(ECOmodule module, int32_t id);
void RESloadString(ECOmodule module, int32_t id, eco::strxxx& out);
int32_t RESloadString(ECOmodule module, int32_t id, char* buffer, int32_t size);
// The module of the component's own bundle (any non-null handle names it).
ECOmodule ECOownModule();

int32_t ECOreturnCompInfo(ECOmodule module, EXTCompInfo* info, int32_t stringId, int32_t count);
// The component's name text, its id kept in the record; the answer is the flags.
int32_t ECOreturnCompID(ECOmodule module, EXTCompInfo* info, int32_t stringId, int32_t flags);
// The constants first to last: a list of id and text.
bool ECOreturnConstants(ECOmodule module, EXTCompInfo* info, int32_t first, int32_t last);
// Bitmap resource n of the component's bundle (16-bit width and height, then one 0x00RRGGBB pixel a
// point, rows top to bottom) as a new host bitmap that the host takes; false without it.
bool ECOreturnIcon(ECOmodule module, EXTCompInfo* info, int32_t bitmapId);
bool ECOsetCustomTabName(ECOmodule module, EXTCompInfo* info, int32_t stringId);
bool ECOreturnObjects(ECOmodule module, EXTCompInfo* info, const ECOobject* table, int32_t count);
bool ECOreturnProperties(ECOmodule module, EXTCompInfo* info, const ECOproperty* table, int32_t count);
bool ECOreturnMethodEvents(ECOmodule module, EXTCompInfo* info, const ECOmethodEvent* table, int32_t count);
int32_t ECOreturnVersion(ECOmodule module);

// ---- the parameter chain ------------------------------------------------------------------------
EXTParamInfo* ECOfindParamNum(EXTCompInfo* info, int n);
void ECOsetParamChanged(EXTCompInfo* info, int n);
void ECOsetParamListFlag(EXTCompInfo* info, int n);
int32_t ECOcountParams(EXTCompInfo* info);
// Appends an entry the component owns; it takes over the wrapper's value (or has none).
void ECOaddParam(EXTCompInfo* info, EXTfldval* value, int32_t id = 0, int16_t word16 = 0, int32_t word32 = 0,
                 uint8_t number = ECOparamReturned, int32_t extra = 0);
// Removes the entries the component added, freeing their values through the value table.
void ECOfreeParams(EXTCompInfo* info);
// The entry of parameter 0 flagged as changed with list-keeping assignment: lists handed back.
enum : uint8_t { ECOparamListKeeping = 0x20 };

// ---- the object registry ------------------------------------------------------------------------
void ECOinsertObject(intptr_t key, void* hostInstance, void* data);
// Key 0 matches any key.
void* ECOfindObject(intptr_t key, void* hostInstance);
void* ECOremoveObject(intptr_t key, void* hostInstance);
struct ECOregisteredObject {
    intptr_t key;
    void* hostInstance;
    void* data;
};
// What the registry holds now, newest first within a key.
std::vector<ECOregisteredObject> ECOregisteredObjects();

// The default handling of a message: window messages to the host's default procedure, connect and
// disconnect 1 (disconnect frees the case tables), free-parameters 1; anything else 0.
int32_t WNDdefWindowProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info);

// ---- host services ------------------------------------------------------------------------------
// The host setting n as text; false when there is none.
bool ECOgetHostSetting(EXTCompInfo* info, int32_t n, eco::strxxx& out);
// A new host instance of the object the record names; null on failure.
void* ECOnewObjectInstance(EXTCompInfo* info, int32_t objectId);
// The variable behind a parameter entry.
struct ECOparamRef {
    int16_t type = 0;
    int16_t subtypeOrRow = 0;
    int32_t length = 0;
    char name[256] = {};
};
bool ECOgetParamRef(EXTParamInfo* entry, ECOparamRef& out);
// Sets the cursor; the previous cursor type.
uint32_t ECOsetCursor(uint32_t cursorType);
void* ECOgetTextModule();

ECOhostBlock* HANglobalAlloc(int32_t size, bool zero);
bool HANglobalReAlloc(ECOhostBlock** block, int32_t size);
void HANglobalFree(ECOhostBlock* block);

// The SQL table.
struct SQLbindEntryEco;
int32_t ECOsqlParseBinds(void* record, EXTfldval& text, const char* placeholder, EXTfldval& out, void* binds);
void ECOsqlFreeBinds(void* binds, bool owned);
int32_t ECOsqlReadBinds(void* record, void* binds);
void ECOsqlTypeText(int32_t type, int32_t subtype, int32_t length, eco::strxxx& out);
bool ECOsqlConvertChars(int32_t from, int32_t to, void* data, int32_t length);
bool ECOsqlRegisterSession(void* session, const eco::strxxx& name, const eco::strxxx& host,
                           const eco::strxxx& user, const eco::strxxx& database);
void ECOsqlDeregisterSession(const eco::strxxx& name);

// ---- window, drawing and general services ------------------------------------------------------------
std::string ECOprogramFolder();  // with its closing "/"; empty when the host gave none
intptr_t ECOsendMessage(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam);
bool ECOclientRect(intptr_t window, int32_t rect[4]);
// The host's embedding site over a window's client area (an X window id), in which another
// toolkit shows a window of its own; 0 when the host's display has none.
uint32_t ECOembedSite(intptr_t window);
void ECOsetWindowSize(intptr_t window, int32_t width, int32_t height);
void ECOtrace(const std::string& text);
void ECOsetError(int32_t number, const std::string& text);
void ECOmessage(const std::string& text);
// Sends a component event of the window's field with the record's parameters.
uint8_t ECOdeliverEvent(intptr_t window, EXTCompInfo* info, int32_t eventId, int32_t flag);
// A host bitmap of width by height pixels from rows of 0xAARRGGBB pixels, top row first (alpha
// ignored); 0 when the host cannot make one.
intptr_t ECOmakeBitmap(const int32_t* pixels, int32_t width, int32_t height);
void ECOdeleteBitmap(intptr_t bitmap);
// The host's file chooser: the chosen file's full name, or empty when cancelled.
std::string ECOchooseFile();
// The RGB colour of a colour that may name a system colour; unchanged without the host's service.
uint32_t ECOrealColour(uint32_t colour);
// Paints a line of text at the top left of the window's client area, in the window's first font
// at the given size and the given colour (inside the window's paint message).
void ECOpaintText(intptr_t window, const std::string& text, int points, uint32_t colour);
