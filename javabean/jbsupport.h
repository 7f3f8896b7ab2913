// javabean/jbsupport: the component's side of the host's callback tables.
//
// Every call of the component procedure carries the host's tables; ECOsetupCallbacks keeps them
// so that the rest of the component (and the natives that Java threads call) can reach host
// values, lists, windows and services. Texts cross in the OS character set as the host's
// short-string layout (capacity, tag, length, characters). Nothing here throws: a slot the host
// left empty makes its operation answer 0, false or an empty text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "external/compapi.h"

// The host's short string, byte for byte: capacity, character-set tag, length, characters.
struct ECOstr {
    uint8_t capacity = 255;
    uint8_t tag = 2;  // the OS character set
    uint8_t length = 0;
    char chars[256] = {};
    ECOstr() = default;
    explicit ECOstr(const std::string& s);
    std::string text() const { return std::string(chars, length); }
};

// Takes the host's tables out of a call record (the window is kept for nothing).
void ECOsetupCallbacks(intptr_t window, EXTCompInfo* info);
// True once a record has given the tables.
bool ECOhaveCallbacks();
ECOslot ECOslotOf(int table, int slot);
enum : int { ECOgeneral, ECOwnd, ECOvalue, ECOlist, ECOfile, ECOwindowExt, ECOgdi, ECOprint, ECOtableCount };
// Only for tests: forget the tables.
void ECOresetCallbacks();

// The default handling of a message the component leaves alone: window messages go to the host's
// default window procedure, 0xD0000 frees the entries the component added, others answer 0.
int32_t WNDdefWindowProc(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info);

// A host value, made by the component (owned, deleted with the wrapper) or borrowed from a record.
class EXTfldval {
public:
    EXTfldval();                           // a new empty host value, owned
    explicit EXTfldval(void* hostValue);   // borrowed
    ~EXTfldval();
    EXTfldval(const EXTfldval&) = delete;
    EXTfldval& operator=(const EXTfldval&) = delete;

    void* value() const { return value_; }
    // Hands the host value over (to a call record); the wrapper no longer deletes it.
    void* release();
    int32_t getLong() const;
    void setLong(int32_t n);
    std::string getChar(int maximum = 255) const;
    void setChar(const std::string& text, int maximum = 255);
    double getNum() const;
    void setNum(double number, int32_t places);
    int32_t getType() const;
    int32_t dataSize() const;
    std::string getBinary() const;
    void setData(int32_t type, const void* data, int32_t length, int32_t subtype);
    // The value's list copied into handle's list; false when it holds none.
    bool getList(void* listHandle) const;
    void setList(void* hostList);

private:
    void* value_ = nullptr;
    bool owned_ = false;
};

// A host list made through the list table.
class EXTqlist {
public:
    explicit EXTqlist(const std::vector<int32_t>& columnTypes);  // empty types: a list with no columns
    EXTqlist(int32_t listType, bool);                            // a list of the given kind for Java
    ~EXTqlist();
    EXTqlist(const EXTqlist&) = delete;
    EXTqlist& operator=(const EXTqlist&) = delete;

    void* handle() const { return handle_; }
    void* heldList() const;
    bool valid() const { return handle_ != nullptr; }
    int32_t addRow();
    int32_t insertRow(int32_t row, const std::string* text, int32_t flags);
    int32_t rowCount() const;
    void put(int32_t row, int32_t column, int32_t n);
    void put(int32_t row, int32_t column, const std::string& text);
    void put(int32_t row, int32_t column, EXTqlist& nested);

private:
    void* handle_ = nullptr;
};

// Parameter n (from 1) of a record, or null.
EXTParamInfo* ECOfindParamNum(EXTCompInfo* info, int n);
// Appends an entry owned by the component holding value (which passes to the entry).
void ECOaddParam(EXTCompInfo* info, int32_t memberId, int32_t type, int number, void* value);
// Returned values: number 0 unless given.
void ECOreturnLong(EXTCompInfo* info, int32_t n, int number = ECOparamReturned);
void ECOreturnText(EXTCompInfo* info, const std::string& text);
void ECOreturnList(EXTCompInfo* info, EXTqlist& list, int number = ECOparamReturned);
void ECOreturnValue(EXTCompInfo* info, EXTfldval& value, int number = ECOparamReturned);
// Frees the entries the component added, and their values when they still hold them.
void ECOfreeOwnParams(EXTCompInfo* info);

// Host services.
std::string ECOprogramFolder();  // with its closing "/"; empty when the host gave none
intptr_t ECOsendMessage(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam);
bool ECOclientRect(intptr_t window, int32_t rect[4]);
void ECOsetWindowSize(intptr_t window, int32_t width, int32_t height);
uint32_t ECOsetCursorType(uint32_t type);
void ECOtrace(const std::string& text);
void ECOsetError(int32_t number, const std::string& text);
void ECOmessage(const std::string& text);
uint8_t ECOdeliverEvent(intptr_t window, EXTCompInfo* info, int32_t eventId, int32_t flag);
// A host bitmap of width by height pixels from rows of 0xAARRGGBB pixels, top row first (alpha
// ignored); 0 when the host cannot make one.
intptr_t ECOmakeBitmap(const int32_t* pixels, int32_t width, int32_t height);
void ECOdeleteBitmap(intptr_t bitmap);
// The component's two pictures, drawn in code: 1 the library's picture, 2 a bean's default icon.
// A new host bitmap each time (the caller owns it), 0 when the host cannot make one.
intptr_t ECOloadBitmap(int id);
// The host's file chooser: the chosen file's full name, or empty when cancelled.
std::string ECOchooseFile();
// The RGB colour of a colour that may name a system colour; unchanged without the host's service.
uint32_t ECOrealColour(uint32_t colour);
// Paints a line of text at the top left of the window's client area, in the window's first font
// at the given size and the given colour (inside the window's paint message).
void ECOpaintText(intptr_t window, const std::string& text, int points, uint32_t colour);

// The component's own texts (its string table), "" for a missing number.
std::string JBtext(int id);
// A text with its "$" replaced by what.
std::string JBtextWith(int id, const std::string& what);
