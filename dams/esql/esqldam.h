// dams/esql/esqldam: the ESQL data access module's records and the functions its files share.
//
// The module reaches its server through the ESQL runtime (esqlrt.h, a layer of our own over
// libpq). It keeps a connection per logon and a cursor per host session; the cursors of one logon
// share its connection and are linked in a list. entry.cpp holds the message switch, logon,
// logoff, transactions and the state record; statements.cpp prepare, execute, the result
// description and fetch; catalog.cpp the catalog queries, type names, information rows and
// keyword commands. Nothing is thrown out of sqlmain.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dams/esql/esqlrt.h"
#include "sql/damproto.h"

namespace esql {

inline constexpr int32_t statusOk = 0;
inline constexpr int32_t statusFailed = -1;
inline constexpr int32_t statusNoMemory = -3;
inline constexpr int32_t statusNoMoreRows = -5;
inline constexpr int32_t statusNotHere = -7;
inline constexpr int32_t versionAnswer = 4;
inline constexpr int32_t piecesStatus = -619;
inline constexpr int32_t noMoreRowsCode = 100;

enum : uint8_t { modeGeneric = 0, modeAutomatic = 1, modeServer = 2 };
enum : uint8_t { variantLogged = 0, variantStandard = 1 };
inline constexpr int32_t defaultTextThreshold = 32767;
inline constexpr int32_t standardTextMax = 32511;
inline constexpr int32_t longColumnSize = 32767;
inline constexpr int32_t statementIdSize = 51;
inline constexpr int32_t sessionNameMax = 47;
inline constexpr int32_t statusTextSize = 256;
inline constexpr int16_t floatingScale = 24;

enum : int16_t { hostChar = 21, hostBool = 22, hostDate = 23, hostNumber = 25, hostInteger = 26, hostBinary = 28 };
enum : int32_t {
    textNullable = 8756, textNotNull = 8757, textCharacter = 8760, textNumber = 8762, textDate = 8764,
    textSerial = 8766, textLongBinary = 8767, textBinary = 8768, textDatetime = 8769, textOther = 8772,
    textPosition = 8774, textLength = 8775, textInteger = 8776, textFloat = 8777
};

// The catalog whose layout the current result has.
enum : int { catalogColumns = 0, catalogIndexes = 1, catalogTables = 2, catalogViews = 3 };

struct DAMcursor;

struct DAMconnection {
    uint8_t loggedOn = 0;
    DAMcursor* firstCursor = nullptr;
    void* clientContext = nullptr;
    uint8_t transactionMode = modeAutomatic;
    uint8_t commitPending = 0;
    uint8_t rollbackPending = 0;
    uint8_t serverVariant = variantLogged;
    int32_t textThreshold = defaultTextThreshold;
};

struct DAMcursor {
    DAMconnection* connection = nullptr;
    DAMcursor* next = nullptr;
    DAMcursor* previous = nullptr;
    uint8_t cursorOpen = 0;
    char statementId[statementIdSize] = {};
    uint8_t prepared = 0;
    uint8_t declared = 0;
    std::vector<int16_t> savedServerTypes;
    uint8_t catalogMode[4] = {};
    int32_t rowsProcessed = 0;
    int32_t fetchCount = 0;
    int32_t lastStatus = 0;
    char statusText[statusTextSize] = "Ok";
    uint8_t resultsPending = 0;
    uint8_t hasResultSet = 0;
    int16_t partPosition = 0;
    std::string indexName;
    int32_t outputBufferSize = 0;
    std::vector<uint8_t> outputBuffer;
    esqlDescriptor* descriptorArea = nullptr;
    DAMrowSet* selectList = nullptr;
    std::vector<DAMcolumn> selectColumns;
    // The fetched row's values too long for the host's buffers, by column, kept until the host
    // asks for them in pieces (a host that gives no writer procedure with the fetch).
    std::vector<std::string> keptLongValues;
    // The runtime cursor's name: the statement id after "st_".
    const char* cursorId() const { return statementId + 3; }
};

extern DAMhostTypeMapFn rebindProcedure;

// ---- entry.cpp
void recordStatus(DAMcursor& c);
int32_t commitWork(DAMcursor& c);
int32_t rollbackWork(DAMcursor& c);
void settlePending(DAMcursor& c, int32_t* status);
void automaticStep(DAMcursor& c, int32_t status);
bool anyCatalog(const DAMcursor& c);

// ---- statements.cpp
int32_t prepare(DAMcursor& c, const char* text);
int32_t execute(DAMcursor& c, const DAMrowSet* binds);
int32_t fetch(DAMcursor& c, const DAMfetchRecord* r);
int32_t handLongValue(DAMcursor& c, const DAMlongDataProcRecord* r);
int32_t fetchServerRow(DAMcursor& c, int16_t direction);
int32_t describe(DAMcursor& c, DAMhostDescribeRowFn proc);
int32_t describeResults(DAMcursor& c, DAMresultsRecord* r);
int32_t prepareBind(DAMcursor& c, const DAMtypeMapRecord* r);
void closeCursor(DAMcursor& c);
void freeSelectList(DAMcursor& c);
// Host column k of the current select list, its data buffer and the descriptor entry's data.
void setHostText(DAMcolumn& col, const char* text, size_t length);
void setHostInt(DAMcolumn& col, int32_t value, int16_t transfer);

// ---- catalog.cpp
int32_t tables(DAMcursor& c, bool views);
int32_t columns(DAMcursor& c, char* table);
int32_t indexes(DAMcursor& c, const DAMindexesRecord* r);
// The host columns of a catalog layout, in place of the ordinary ones.
void catalogLayout(DAMcursor& c);
int32_t fetchCatalogRow(DAMcursor& c, int16_t direction);
int32_t describeCatalog(DAMcursor& c, DAMhostDescribeRowFn proc);
int32_t typeName(const DAMcursor* c, const DAMtypeNameRecord* r);
int32_t infoRow(DAMcursor& c, DAMinfoRowRecord* r);
int32_t command(DAMcursor& c, DAMinfoRowRecord* r);
std::string versionText();

}  // namespace esql
