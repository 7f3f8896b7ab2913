// Host variables of the OCI modules: the host's own variables that a PL/SQL block names, read
// from the host before execution and written back after it, through the host's external-code
// callback (hostcallback.h).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dams/oracle/ocidam.h"

namespace oci {

namespace {

// kindOf folds the host's type numbers into these families. describeHostVar derives the bind type
// from the family, while addHostVar and copyOutHostVars derive the conversion, so a new family
// needs a case in three switches. kindListOnly is accepted without a bind type or a value;
// kindNone makes describeHostVar fail.
enum : int16_t { kindCharacter, kindNumber, kindBoolean, kindDate, kindLarge, kindListOnly, kindNone };

int16_t kindOf(int16_t externalType)
{
    switch (externalType) {
    case 0:
    case 5:
    case 8:
    case 13: return kindCharacter;
    case 1:
    case 4:
    case 9:
    case 10:
    case 12: return kindNumber;
    case 2: return kindBoolean;
    case 3:
    case 6:
    case 7:
    case 11:
    case 17: return kindDate;
    case 14:
    case 15:
    case 37: return kindLarge;
    case 16: return kindListOnly;
    default: return kindNone;
    }
}

constexpr int32_t largeLimit = 32760;
constexpr int32_t largeEmptySize = 1024;
constexpr int32_t booleanSize = 5;
constexpr int16_t externalList = 16;
constexpr int16_t externalPicture = 14;

// Without a callback the answer is 0, which callers read in two ways: success from
// DAMhostDefinition and DAMhostConvertText, failure from DAMhostAddRows and DAMhostTransferDone.
int16_t call(DAMcursor& c, int32_t code, intptr_t p1 = 0, intptr_t p2 = 0, intptr_t p3 = 0, intptr_t p4 = 0,
             intptr_t p5 = 0)
{
    return c.hostCallback ? c.hostCallback(code, p1, p2, p3, p4, p5) : 0;
}

// Writes a one-byte length and then the characters, without a terminator. Names are cut at 255
// because the length must fit the byte, so out needs the name's size plus one, at most 256.
// "$linecount" takes 11 bytes.
void counted(uint8_t* out, const std::string& name)
{
    size_t n = std::min<size_t>(name.size(), 255);
    out[0] = uint8_t(n);
    std::memcpy(out + 1, name.data(), n);
}

// Rows of one list during copyOutHostVars. nextRow, where the first element goes, stays fixed;
// rows rises as rows are added.
struct listRow {
    int16_t listRef;
    int32_t nextRow;
    int32_t rows;
};

}  // namespace

// Stripping is the default. The zeroed text buffer makes an unanswered read count as yes, and an
// answer that starts with '0' turns it off.
bool readStripSpaces(DAMhostCallbackFn callback)
{
    if (!callback)
        return true;
    uint8_t name[256];
    counted(name, "$root.$clib.$prefs");
    int16_t prefs = callback(DAMhostFindName, intptr_t(name), 0, 0, 0, 0);
    uint8_t attribute[256];
    counted(attribute, "$sqlstripspaces");
    char text[4] = {};
    DAMhostAttributeRecord record{attribute, text};
    callback(DAMhostAttributeText, prefs, DAMhostKindText, 2, intptr_t(&record), 0);
    return text[0] != '0';
}

// The describe call must come first, because its fieldRef goes into the definition request. An
// explicit size beats the declared length, and the type family may then replace either. A failure
// does not end the function early, so the out parameters are still set as far as the host
// answered.
int32_t describeHostVar(DAMcursor& c, const std::string& name, const std::string& sizeText, int16_t& externalType,
                        uint16_t& oracleType, int32_t& size, int16_t& fieldRef, bool& arrayAllowed)
{
    int32_t status = statusOk;
    size = sizeText.empty() ? 0 : std::atoi(sizeText.c_str());
    DAMhostDescribeRecord d{};
    counted(d.name, name);
    call(c, DAMhostDescribe, intptr_t(&d));
    externalType = d.externalType;
    fieldRef = d.fieldRef;
    DAMhostDefinitionRecord def{};
    def.mode = 1;
    def.fieldRef = d.fieldRef;
    counted(def.name, name);
    if (call(c, DAMhostDefinition, intptr_t(&def)) != 0)
        status = statusFailed;
    arrayAllowed = (def.flags & 1) == 0;
    // Size 0 also covers a size text that atoi cannot read. The declared length then steps in,
    // capped at 32760.
    if (size == 0)
        size = std::min<int32_t>(def.declaredLength, largeLimit);
    const int32_t limit = limitOf(*c.connection);
    switch (kindOf(externalType)) {
    case kindCharacter:
        if (size == 0)
            size = c.connection->dbVersion == dialectOracle7 ? 256 : 255;
        oracleType = size > limit ? ociTypeLongVarchar : ociTypeVarchar2;
        break;
    case kindNumber:
        oracleType = ociTypeFloat;
        size = 8;
        break;
    case kindBoolean:
        oracleType = ociTypeVarchar2;
        size = booleanSize;
        break;
    case kindDate:
        oracleType = ociTypeDate;
        size = dateBytes;
        break;
    case kindLarge:
        oracleType = ociTypeLongVarraw;
        // Without an explicit size, the current length of the host's value replaces the declared
        // one. A length of 0 becomes 1024; a length of 40000 becomes 32760 with a failed status.
        if (sizeText.empty()) {
            int32_t length = 0;
            call(c, DAMhostRead, fieldRef, DAMhostKindBinaryLength, 4, intptr_t(&length));
            size = length;
        }
        if (size == 0)
            size = largeEmptySize;
        if (size > largeLimit) {
            size = largeLimit;
            status = statusFailed;
        }
        break;
    // oracleType keeps whatever the caller put there.
    case kindListOnly: break;
    default: status = statusFailed; break;
    }
    return status;
}

// A name already in the list is left as it is and counts as success. The new record is linked in
// before its value is read, so when a read or conversion fails the cursor still owns it and
// freeHostVars releases it.
int32_t addHostVar(DAMcursor& c, const std::string& name, int32_t size, int16_t externalType, uint16_t oracleType,
                   int16_t fieldRef, int16_t listRef, int32_t arraySize)
{
    for (DAMhostVar* v = c.hostVars; v; v = v->next)
        if (name == v->name)
            return statusOk;
    if (int32_t(name.size()) >= hostVarNameLimit)
        return statusFailed;
    auto* v = new (std::nothrow) DAMhostVar;
    if (!v)
        return statusNoMemory;
    std::memcpy(v->name, name.data(), name.size());
    std::string bind = ":";
    // A leading '#' becomes 'z' and dots become underscores: "#a.b" is bound as ":za_b" and
    // "block.item" as ":block_item".
    bind += name[0] == '#' ? "z" + name.substr(1) : name;
    for (char& ch : bind)
        if (ch == '.')
            ch = '_';
    std::memcpy(v->bindName, bind.data(), std::min(bind.size(), sizeof v->bindName - 1));
    v->fieldRef = fieldRef;
    v->oracleType = oracleType;
    v->externalType = externalType;
    v->listRef = listRef;
    const int16_t kind = kindOf(externalType);
    // Text families get one more byte for the terminator, so a size of 20 gives a valueSize of 21.
    v->valueSize = size + (kind == kindCharacter || kind == kindBoolean ? 1 : 0);
    if (listRef) {
        if (arraySize < 0) {
            delete v;
            return statusFailed;
        }
        // Without an explicit array size, plsqlArraySize serves as a byte budget: 1000 with a
        // valueSize of 21 gives 47 elements. The result is at least 1, even when one value exceeds
        // the budget.
        v->elementCount = arraySize > 0 ? arraySize : std::max(1, c.plsqlArraySize / std::max(v->valueSize, 1));
        v->lengths.assign(size_t(v->elementCount), 0);
        v->returnCodes.assign(size_t(v->elementCount), 0);
        v->maxElements = uint32_t(v->elementCount);
        v->currentElements = uint32_t(v->elementCount);
    }
    // Makes room for the 4-byte length that precedes the data when the host fills the block below.
    // It comes after the element count, which therefore ignores these bytes.
    if (oracleType == ociTypeLongVarraw)
        v->valueSize += 4;
    // Elements lie valueSize + 1 bytes apart; copyOutHostVars steps through the buffer with the
    // same distance.
    v->values.assign(size_t(v->elementCount) * size_t(v->valueSize + 1), 0);
    v->indicators.assign(size_t(v->elementCount), 0);
    DAMhostVar** tail = &c.hostVars;
    while (*tail)
        tail = &(*tail)->next;
    *tail = v;

    if (call(c, DAMhostIsNull, fieldRef) != 0) {
        for (int16_t& i : v->indicators)
            i = -1;
        return statusOk;
    }
    // One host value is read, into the start of the buffer; for a list that is its first element.
    uint8_t* p = v->values.data();
    switch (kind) {
    case kindCharacter:
    case kindBoolean: {
        call(c, DAMhostRead, fieldRef, DAMhostKindText, v->valueSize - 1, intptr_t(p));
        int32_t n = int32_t(strnlen(reinterpret_cast<char*>(p), size_t(v->valueSize)));
        if (call(c, DAMhostConvertText, intptr_t(p), n, 2) != 0)
            return statusFailed;
        // With trailingSpaces off, a single value is padded to its full width: "abc" with a
        // valueSize of 11 gets 7 spaces, and the last byte stays zero as terminator.
        if (!listRef && !c.connection->trailingSpaces && n < v->valueSize - 1)
            std::memset(p + n, ' ', size_t(v->valueSize - 1 - n));
        break;
    }
    case kindNumber: call(c, DAMhostRead, fieldRef, DAMhostKindNumber, 8, intptr_t(p)); break;
    case kindDate: {
        int16_t slots[6] = {};
        call(c, DAMhostRead, fieldRef, DAMhostKindDateSlots, int32_t(sizeof slots), intptr_t(slots));
        int year = slots[0];
        // Oracle's 7-byte DATE: century and year are stored plus 100, hour, minute and second plus
        // 1. 1998-03-15 14:05:09 becomes 119, 198, 3, 15, 15, 6, 10.
        p[0] = uint8_t(year / 100 + 100);
        p[1] = uint8_t(year % 100 + 100);
        p[2] = uint8_t(slots[1] & 0xFF);
        p[3] = uint8_t(slots[2] & 0xFF);
        p[4] = uint8_t((slots[3] & 0xFF) + 1);
        p[5] = uint8_t((slots[4] & 0xFF) + 1);
        p[6] = uint8_t((slots[5] & 0xFF) + 1);
        break;
    }
    case kindLarge: {
        int32_t length = 0;
        call(c, DAMhostRead, fieldRef, DAMhostKindBinaryLength, 4, intptr_t(&length));
        if (length < 1)
            break;
        length = std::min(length, v->valueSize);
        DAMhostBlock block{p, v->valueSize, 0};
        call(c, DAMhostRead, fieldRef, DAMhostKindBinary, length, intptr_t(&block));
        if (call(c, DAMhostTransferDone) == 0)
            return statusFailed;
        // The block is locked again; the bytes move down over the 4-byte length.
        int32_t have = 0;
        std::memcpy(&have, p, 4);
        // The length comes from the block, so it is held between 0 and valueSize - 4 to keep the
        // move and the fill inside the element.
        have = std::min(std::max(have, 0), v->valueSize - 4);
        std::memmove(p, p + 4, size_t(have));
        std::memset(p + have, 0, size_t(v->valueSize - have));
        break;
    }
    default: break;
    }
    return statusOk;
}

// The first pass measures the lists before a row is added, so a full list fails the call while the
// host is still unchanged. The second pass writes variable by variable, and a failure there leaves
// the earlier values assigned.
int32_t copyOutHostVars(DAMcursor& c)
{
    const bool strip = readStripSpaces(c.hostCallback);
    std::vector<listRow> rows;
    for (DAMhostVar* v = c.hostVars; v; v = v->next) {
        if (!v->listRef)
            continue;
        bool known = false;
        // Several variables can be columns of one list, which is measured once.
        for (const listRow& r : rows)
            known = known || r.listRef == v->listRef;
        if (known)
            continue;
        uint8_t count[32], maximum[32];
        counted(count, "$linecount");
        counted(maximum, "$linemax");
        double lineCount = 0, lineMax = 0;
        call(c, DAMhostNumericProperty, v->listRef, intptr_t(count), intptr_t(&lineCount));
        call(c, DAMhostNumericProperty, v->listRef, intptr_t(maximum), intptr_t(&lineMax));
        if (lineCount >= lineMax)
            return statusFailed;
        rows.push_back({v->listRef, int32_t(lineCount) + 1, int32_t(lineCount)});
    }
    for (DAMhostVar* v = c.hostVars; v; v = v->next) {
        listRow* list = nullptr;
        for (listRow& r : rows)
            if (r.listRef == v->listRef)
                list = &r;
        // Each variable of a list starts at the same row, so element e of all its columns lands in
        // the same row. With 3 rows present, the first elements go to row 4.
        int32_t row = list ? list->nextRow : 0;
        for (int32_t e = 0; e < (v->listRef ? int32_t(v->currentElements) : 1); ++e, ++row) {
            uint8_t* p = v->values.data() + size_t(e) * size_t(v->valueSize + 1);
            if (v->indicators[size_t(e)] == -1) {
                if (!v->listRef)
                    call(c, DAMhostMakeNull, v->fieldRef);
                continue;
            }
            // The first column to reach a new row adds it; later columns find rows already raised
            // and reuse it.
            if (list && row > list->rows) {
                if (call(c, DAMhostAddRows, 1, v->listRef, row) == 0)
                    return statusFailed;
                list->rows = row;
            }
            int32_t kind = DAMhostKindNumber;
            // text, date, blockBytes and block live outside the switch because value may point
            // into them until the assignment below it.
            std::string text;
            DAMhostDateRecord date{};
            std::vector<uint8_t> blockBytes;
            DAMhostBlock block{};
            intptr_t value = intptr_t(p);
            switch (kindOf(v->externalType)) {
            case kindCharacter:
            case kindBoolean: {
                int32_t keep = v->valueSize - 1;
                if (c.executed && !v->listRef)
                    keep = v->valueSize;
                text.assign(reinterpret_cast<char*>(p), strnlen(reinterpret_cast<char*>(p), size_t(keep)));
                if (strip)
                    while (!text.empty() && text.back() == ' ')
                        text.pop_back();
                // The conversion works in place, so it gets a writable, terminated copy. Reading
                // back to the first zero lets the result be shorter.
                std::vector<char> converted(text.begin(), text.end());
                converted.push_back(0);
                if (call(c, DAMhostConvertText, intptr_t(converted.data()), int32_t(text.size()), 1) != 0)
                    return statusFailed;
                text.assign(converted.data());
                kind = DAMhostKindText;
                value = intptr_t(text.c_str());
                break;
            }
            case kindNumber: kind = DAMhostKindNumber; break;
            case kindDate:
                date.year = int16_t((p[0] - 100) * 100 + (p[1] - 100));
                date.month = p[2];
                date.day = p[3];
                date.hour = int16_t(p[4] - 1);
                date.minute = int16_t(p[5] - 1);
                date.second = int16_t(p[6] - 1);
                date.hasDate = date.hasTime = date.hasSeconds = 1;
                kind = DAMhostKindDateRecord;
                value = intptr_t(&date);
                break;
            case kindLarge: {
                kind = v->externalType == externalPicture ? DAMhostKindPicture : DAMhostKindBinary;
                // The host takes a block that starts with a 4-byte length. The length given is the
                // whole valueSize, so a valueSize of 1028 makes a block of 1032 bytes.
                blockBytes.assign(size_t(v->valueSize) + 4, 0);
                int32_t n = v->valueSize;
                std::memcpy(blockBytes.data(), &n, 4);
                std::memcpy(blockBytes.data() + 4, p, size_t(v->valueSize));
                block = DAMhostBlock{blockBytes.data(), int32_t(blockBytes.size()), 0};
                value = intptr_t(&block);
                break;
            }
            default: continue;
            }
            if (v->listRef)
                call(c, DAMhostAssignCell, v->listRef, row, v->fieldRef, kind, value);
            else
                call(c, DAMhostAssign, v->fieldRef, kind, value);
            if (kindOf(v->externalType) == kindLarge && call(c, DAMhostTransferDone) == 0)
                return statusFailed;
        }
    }
    return statusOk;
}

// Each record is unlinked before its references are released and it is deleted. A listRef of 0
// means no list, whereas 0 is a usable fieldRef, hence the different tests.
void freeHostVars(DAMcursor& c)
{
    while (DAMhostVar* v = c.hostVars) {
        c.hostVars = v->next;
        if (v->listRef > 0)
            call(c, DAMhostRelease, v->listRef);
        if (v->fieldRef >= 0)
            call(c, DAMhostRelease, v->fieldRef);
        delete v;
    }
}

}  // namespace oci
