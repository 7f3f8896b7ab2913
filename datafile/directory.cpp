// The directory questions of a data file: see directory.h.
//
// The answers come from the rows as they are stored (through the tables' record buffers), not
// from file class objects, so that asking never opens a file class.
#include "datafile/directory.h"
#include "datafile/errnums.h"

#include <cstring>

#include "core/byteorder.h"
#include "core/texts.h"
#include "datafile/datafile.h"
#include "datafile/fileclass.h"
#include "datafile/index.h"
#include "datafile/records.h"
#include "datafile/transaction.h"
#include "rows/keydesc.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

constexpr int32_t classNameIndex = 16388;
constexpr int32_t indexesOfClass = 16386;
constexpr int textSequence = 12601;
constexpr int textConnection = 12602;

// A process-wide guard of name enumerations: a lookup that answers the number it was given is
// taken once per enumeration, so that a broken order cannot run for ever.
bool repeatSeen = false;

// The entry the name enumeration answered last. The next one is found by stepping on from it, not
// from the key of the class's row: a damaged row (a name that is not the one its entry holds)
// would otherwise send the enumeration back to an entry it has passed, for ever.
struct lastAnswer {
    const dmdatafile* file = nullptr;
    int32_t number = 0;
    int32_t keyLength = 0;
    unsigned char key[DMindexMaxKey + 1] = {};
    dmblockaddr address;
};
thread_local lastAnswer answered;  // enumerations of threads of their own do not meet

void keepAnswer(const dmdatafile& f, int32_t number, const dmindex& ix, const DMindexHit& hit)
{
    answered.file = &f;
    answered.number = number;
    answered.keyLength = ix.keyLength;
    std::memcpy(answered.key, hit.key, static_cast<size_t>(ix.keyLength));
    answered.address = hit.address;
}

// Reads the row of a number of one of the tables into the table's buffer: 0 or the find's result.
int readRow(dmtrans& t, dmdatafile& f, dmfileclass* table, dmbuffer* rows, int32_t number)
{
    if (!table || !rows)
        return DMerrNoRecord;
    dmblockaddr row;
    if (int r = DMfindRowByNumber(f, t, *table, number, row))
        return r;
    int e = DMreadRecord(t, *rows, row, false);
    return e == 23 ? DMerrNoRecord : e;
}

void readDescriptor(dmbuffer& rows, unsigned char d[DMdescriptorSize])
{
    std::memset(d, 0, DMdescriptorSize);
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    if (fldval* v = rows.getFieldVal(5, false))
        v->getRaw(bytes, length);
    if (bytes && length > 0)
        std::memcpy(d, bytes, static_cast<size_t>(length < DMdescriptorSize ? length : DMdescriptorSize));
}

bool systemFlag(dmbuffer& rows) { return DMreadSystemFlag(rows); }

// Adds the block counts of the file class's indexes (from their rows) to blocks.
void addIndexBlocks(dmtrans& t, dmdatafile& f, int32_t number, uint32_t records, int32_t& blocks)
{
    dmindex* byClass = f.indexTable ? DMfindIndexObject(*f.indexTable, indexesOfClass) : nullptr;
    if (!byClass || !byClass->usable() || !f.indexTableBuffer)
        return;
    unsigned char key[DMindexMaxKey + 1] = {1};
    BYTEputLongBE(static_cast<uint32_t>(number), key + 1);
    DMindexHit hit;
    int r = DMindexSeek(*byClass, t, key, 1, false, hit);
    for (int n = 0; r == 0 && byClass->key.compare(hit.key, key, 1) == 0 && n < 100000; ++n) {
        if (DMreadRecord(t, *f.indexTableBuffer, hit.address, false) == 0) {
            unsigned char* d = nullptr;
            int32_t length = 0;
            if (fldval* v = f.indexTableBuffer->getFieldVal(4, false))
                v->getRaw(d, length);
            auto count = d && length >= 16 ? static_cast<int32_t>(BYTEgetLongBE(d + 12)) : 0;
            if (count < 0 && records > 0)
                blocks = -1;
            else if (count >= 0 && blocks >= 0)
                blocks += count;
        }
        r = DMindexStep(*byClass, t, true, hit);
    }
}

}  // namespace

bool DIRnextFileClass(dmtrans& t, dmdatafile& f, int32_t& number)
{
    int32_t given = number;
    number = 0;
    if (given == 0)
        repeatSeen = false;
    dmindex* ix = f.classTable ? DMfindIndexObject(*f.classTable, classNameIndex) : nullptr;
    if (!ix || !ix->usable() || !f.classTableBuffer)
        return false;
    DMindexHit hit;
    int r;
    if (given == 0) {
        r = DMindexFirst(*ix, t, false, hit);
    } else {
        if (readRow(t, f, f.classTable, f.classTableBuffer, given) != 0)
            return false;
        DMindexEntry* e = f.classTableBuffer->findIndexEntry(classNameIndex);
        if (e)
            DMbufferStoredKeys(*f.classTableBuffer, e);
        if (!e || !e->valid)
            return false;
        std::memcpy(hit.key, e->key, ix->keyLength);
        hit.address = f.classTableBuffer->address;
        if (answered.file == &f && answered.number == given && answered.keyLength == ix->keyLength) {
            std::memcpy(hit.key, answered.key, ix->keyLength);
            hit.address = answered.address;
        }
        r = DMindexStep(*ix, t, true, hit);  // a step always moves on from the key it is given
    }
    if (r != 0)
        return false;
    auto found = static_cast<int32_t>(BYTEgetLongBE(hit.key + ix->keyLength - 4));
    if (found == 0)
        return false;  // no class has number 0: a damaged entry, which would start the walk over
    if (found == given) {
        if (repeatSeen)
            return false;
        repeatSeen = true;
    }
    number = found;
    keepAnswer(f, found, *ix, hit);
    return true;
}

int DIRfileClassInfo(dmtrans& t, dmdatafile& f, int32_t number, DIRclassInfo& out)
{
    out = DIRclassInfo{};
    if (int r = readRow(t, f, f.classTable, f.classTableBuffer, number))
        return r;
    dmbuffer& rows = *f.classTableBuffer;
    if (fldval* v = rows.getFieldVal(2, false))
        v->getChar(out.name);
    if (fldval* v = rows.getFieldVal(6, false))
        out.columns = RECDEFcolumnCount(v->getRowDef(false, false));
    out.system = systemFlag(rows);
    unsigned char d[DMdescriptorSize];
    readDescriptor(rows, d);
    out.records = BYTEgetLongBE(d);
    out.longestSize = BYTEgetLongBE(d + 20);
    uint32_t bytes = BYTEgetLongBE(d + 12);
    out.averageSize = out.records ? bytes / out.records : out.longestSize;
    if (out.longestSize < out.averageSize)
        out.longestSize = out.averageSize;
    out.uniqueLocks = d[32] != 0;
    out.blocks = static_cast<int32_t>(BYTEgetLongBE(d + 8));
    if (DMdecodeAddress(f.mode1, d + 34).segment != 0)
        out.blocks++;
    addIndexBlocks(t, f, number, out.records, out.blocks);
    return 0;
}

bool DIRfileClassFlag(dmtrans& t, dmdatafile& f, int32_t number)
{
    // A file class object read at the file's generation knows its row's flag (set only when a
    // table is made): asked for each statement, it is not read again.
    for (dmfileclass* c = f.classes; c; c = c->next)
        if (c->number == number && c->row.isSet() && c->generation == f.generation)
            return c->system != 0;
    return readRow(t, f, f.classTable, f.classTableBuffer, number) == 0 && systemFlag(*f.classTableBuffer);
}

dmfileclass* DIRfileClassObject(dmtrans& t, dmdatafile& f, int32_t number)
{
    return DMclassByNumber(f, t, number, true);
}

void DIRfileClassName(dmtrans& t, dmdatafile& f, int32_t number, strxxx& out)
{
    out.setLength(0);
    if (readRow(t, f, f.classTable, f.classTableBuffer, number) == 0)
        if (fldval* v = f.classTableBuffer->getFieldVal(2, false))
            v->getChar(out);
}

bool DIRfindFileClass(dmtrans& t, dmdatafile& f, const strxxx& name, int32_t& number)
{
    number = 0;
    dmblockaddr row;
    if (DMfindRowByName(f, t, name, false, row) != 0 || DMreadRecord(t, *f.classTableBuffer, row, false) != 0)
        return false;
    number = static_cast<int32_t>(f.classTableBuffer->sequence);
    return true;
}

int DIRindexText(dmtrans& t, dmdatafile& f, int32_t index, strxxx& out)
{
    out.setLength(0);
    if (int r = readRow(t, f, f.indexTable, f.indexTableBuffer, index))
        return r;
    dmbuffer& indexRow = *f.indexTableBuffer;
    int32_t owner = indexRow.getLong(2);
    DMkeyDesc key;
    key.order = &f.localisation;
    unsigned char* stored = nullptr;
    int32_t length = 0;
    if (fldval* v = indexRow.getFieldVal(5, false))
        v->getRaw(stored, length);
    key.readStored(stored, length);
    // The owner's definition and connections (none when its row is missing).
    recdef* definition = nullptr;
    int32_t connected[DMmaxConnections] = {};
    if (readRow(t, f, f.classTable, f.classTableBuffer, owner) == 0) {
        dmbuffer& rows = *f.classTableBuffer;
        int error = 0;
        fldval* v = rows.getFieldVal(6, false);
        recdef* d = v ? v->getRowDef(false, false) : nullptr;
        definition = d ? RECDEFinitFrom(*d, error) : nullptr;
        unsigned char desc[DMdescriptorSize];
        readDescriptor(rows, desc);
        for (int k = 0; k < DMmaxConnections; ++k)
            connected[k] = static_cast<int32_t>(BYTEgetLongBE(desc + 174 + 4 * k));
    } else {
        f.classTableBuffer->forgetRecord(&t);
    }
    str255 text;
    for (int k = 0; k < key.count; ++k) {
        int column = key.parts[k].column;
        str255 part;
        if (column == -1) {
            if (k == 0 || k != key.count - 1)
                RESloadString(textSequence, part);
        } else if (column <= -2 && column >= -13) {
            int32_t other = connected[-column - 2];
            if (other != 0) {
                RESloadString(textConnection, part);
                str255 name;
                DIRfileClassName(t, f, other, name);
                part.concat(name);
            }
        } else if (column >= 1 && definition) {
            RECDEFgetColumnName(*definition, column, part);
        }
        if (part.length() == 0)
            continue;
        if (text.length() > 0)
            text.concat(",", 1, STRtagNeutral);
        text.concat(part);
    }
    if (key.count > 0) {
        out.set("(", STRtagNeutral);
        out.concat(text);
        out.concat(")", 1, STRtagNeutral);
    }
    RECDEFdelete(definition);
    return 0;
}
