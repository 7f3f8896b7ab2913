// The configuration file: see config.h.
#include "core/config.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "core/errors.h"
#include "core/file.h"
#include "core/locale.h"
#include "core/memory.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "os/display.h"
#include "os/durable.h"
#include "os/pathmap.h"

namespace {

constexpr const char* moduleTag = "CFG";

constexpr int keyColumn = 1, valueColumn = 2;

struct Config {
    void* list = nullptr;
    str255 fileName{STRtagOs};
    bool entryRefused = false;  // a value the list would not store since the load
};

Config& config()
{
    static Config c;
    return c;
}

const SVClists& lists() { return SVCserviceTable().lists; }

void* newConfigList()
{
    if (!lists().create)
        return nullptr;
    // The value column is binary: it keeps each value's own type.
    return lists().create({SVCcolumn{26, 0, 0}, SVCcolumn{28, 0, 0}});
}

void freeList(void*& list)
{
    if (list && lists().destroy)
        lists().destroy(list);
    list = nullptr;
}

int32_t keyOf(int group, int id) { return int32_t(uint32_t(uint16_t(group)) << 16 | uint16_t(id)); }

// The row of the key, 0 when there is none.
int32_t findRow(int group, int id)
{
    void* list = config().list;
    if (!list || !lists().rowCount || !lists().getLong)
        return 0;
    int32_t key = keyOf(group, id);
    int32_t n = lists().rowCount(list);
    for (int32_t row = 1; row <= n; ++row)
        if (lists().getLong(list, row, keyColumn) == key)
            return row;
    return 0;
}

// The row of the key, added at the end when new; 0 when there is no list.
int32_t rowForWrite(int group, int id)
{
    void* list = config().list;
    if (!list || !lists().addRow || !lists().putLong)
        return 0;
    if (int32_t row = findRow(group, id))
        return row;
    int32_t row = 0;
    if (int error = lists().addRow(list, row))
        ERRreport(moduleTag, __LINE__, true, error);
    if (lists().putLong(list, row, keyColumn, keyOf(group, id)))
        config().entryRefused = true;
    return row;
}

// Notes a value the list would not store: the next save says so.
void stored(int error)
{
    if (error)
        config().entryRefused = true;
}

// Copies the value of a cell of one list to a cell of another as the configuration keeps values:
// a binary value as its bytes, one whose text is the decimal form of its integer as that integer,
// anything else as its text. 0 or the list's error.
int copyValue(void* from, int32_t fromRow, void* to, int32_t toRow)
{
    std::string bytes;
    if (lists().getBytes && lists().putBytes && lists().getBytes(from, fromRow, valueColumn, bytes))
        return lists().putBytes(to, toRow, valueColumn, bytes);
    str255 text;
    if (lists().getText)
        lists().getText(from, fromRow, valueColumn, text);
    int32_t value = lists().getLong(from, fromRow, valueColumn);
    str15 decimal;
    stri(value, decimal);
    if (!lists().putText || text.compare(decimal) == 0)
        return lists().putLong(to, toRow, valueColumn, value);
    return lists().putText(to, toRow, valueColumn, text);
}

// The entries of a list read from a file, in a list of the configuration's own making: a stored
// list may be of a kind or a row length that cannot take the entries added later, which would
// then be lost at the next save. The first of two rows with the same key is the one kept, as it
// is the one a read finds. Null when memory runs out.
void* ownListOf(void* read)
{
    void* own = newConfigList();
    if (!own || !lists().addRow || !lists().putLong)
        return own;
    int32_t n = lists().rowCount(read);
    for (int32_t from = 1; from <= n; ++from) {
        int32_t key = lists().getLong(read, from, keyColumn);
        bool seen = false;
        for (int32_t row = lists().rowCount(own); row >= 1 && !seen; --row)
            seen = lists().getLong(own, row, keyColumn) == key;
        if (seen)
            continue;
        int32_t row = 0;
        if (lists().addRow(own, row) || lists().putLong(own, row, keyColumn, key) || copyValue(read, from, own, row)) {
            freeList(own);
            return nullptr;
        }
    }
    return own;
}

// Whether two lists hold the same entries in the same rows, each read as an integer, as text and
// as bytes.
bool sameEntries(void* a, void* b)
{
    int32_t n = lists().rowCount(a);
    if (lists().rowCount(b) != n)
        return false;
    for (int32_t row = 1; row <= n; ++row) {
        if (lists().getLong(a, row, keyColumn) != lists().getLong(b, row, keyColumn) ||
            lists().getLong(a, row, valueColumn) != lists().getLong(b, row, valueColumn))
            return false;
        str255 textA, textB;
        if (lists().getText) {
            lists().getText(a, row, valueColumn, textA);
            lists().getText(b, row, valueColumn, textB);
        }
        std::string bytesA, bytesB;
        bool binaryA = lists().getBytes && lists().getBytes(a, row, valueColumn, bytesA);
        bool binaryB = lists().getBytes && lists().getBytes(b, row, valueColumn, bytesB);
        if (textA.compare(textB) != 0 || binaryA != binaryB || bytesA != bytesB)
            return false;
    }
    return true;
}

std::string systemPath(const strxxx& name)
{
    str255 n(name);
    n.convertCharset(STRtagOs);
    return os::resolvePath(std::string(reinterpret_cast<const char*>(n.chars()), size_t(n.length())));
}

int osError() { return FILEmapOsError(FILEosErrorOf(errno), false); }

// Writes the bytes to a new file beside path and renames it over path.
int replaceWhole(const std::string& path, const unsigned char* bytes, int32_t length)
{
    std::string temp = path + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return FILEmapOsError(FILEosErrorOf(errno), true);
    int error = ::fchmod(fd, 0644) == 0 ? 0 : osError();
    for (int32_t done = 0; !error && done < length;) {
        ssize_t n = ::write(fd, bytes + done, size_t(length - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            error = n < 0 ? osError() : FILEerrAccess;
        else
            done += int32_t(n);
    }
    if (!error && ::fsync(fd) != 0)
        error = osError();
    if (::close(fd) != 0 && !error)
        error = osError();
    if (!error && ::rename(temp.c_str(), path.c_str()) != 0)
        error = osError();
    if (error)
        ::unlink(temp.c_str());
    else if (int e = os::syncFolderOf(path))
        error = FILEmapOsError(FILEosErrorOf(e), true);
    return error;
}

int writeList(void* list, const strxxx& name)
{
    if (!lists().packedSize || !lists().pack)
        return CFGerrNotLoaded;
    int32_t size = lists().packedSize(list);
    handle block;
    if (size < 0 || !block.setSize(size))
        return CFGerrNoBlock;
    lists().pack(list, block.data());
    // The bytes are read back before they replace the file: a form that would not give back every
    // entry as it is in memory is never written.
    if (lists().fromPacked && lists().rowCount) {
        int status = 0;
        void* check = lists().fromPacked(block.data(), size, status);
        bool same = check && status == 0 && sameEntries(list, check);
        freeList(check);
        if (!same)
            return status == ERRnoMemory ? ERRnoMemory : CFGerrNotKept;
    }
    return replaceWhole(systemPath(name), block.data(), size);
}

// Opens the file read-write, else read-only.
int openExisting(qfile& file, const strxxx& name)
{
    int error = file.open(name, false, false);
    if (error)
        error = file.open(name, true, false);
    return error;
}

int readList(qfile& file, void*& list)
{
    int32_t size = file.size();
    handle block;
    if (!block.setSize(size))
        return CFGerrNoBlock;
    if (int error = file.read(block.data(), 0, size))
        return error;
    if (!lists().fromPacked)
        return CFGerrNotAList;
    int status = 0;
    list = lists().fromPacked(block.data(), size, status);
    if (!list || status) {
        freeList(list);
        return status == ERRnoMemory ? ERRnoMemory : CFGerrNotAList;
    }
    return 0;
}

}  // namespace

int CFGload()
{
    Config& c = config();
    freeList(c.list);
    c.fileName.set("", STRtagOs);
    c.entryRefused = false;
    str255 name;
    RESloadString(54, name);
    FILEprogramRelative(name);
    qfile file;
    int error = openExisting(file, name);
    if (!error && file.size() > 0) {
        void* list = nullptr;
        error = readList(file, list);
        file.close();
        if (error)
            return error;
        c.list = ownListOf(list);
        freeList(list);
        if (!c.list)
            return ERRnoMemory;
    } else {
        file.close();
        // A file that is there but cannot be opened is never replaced by an empty one.
        if (error && FILEexists(name))
            return CFGerrNoFile;
        void* list = newConfigList();
        if (!list || writeList(list, name)) {
            freeList(list);
            return CFGerrNoFile;
        }
        c.list = list;
    }
    c.fileName = name;
    return 0;
}

int CFGsave()
{
    Config& c = config();
    if (c.fileName.isEmpty() || !c.list)
        return CFGerrNotLoaded;
    int error = writeList(c.list, c.fileName);
    return error ? error : c.entryRefused ? CFGerrNotKept : 0;
}

int CFGclose()
{
    Config& c = config();
    int error = c.list ? CFGsave() : 0;
    if (error)
        ERRreportNoLocation(false, error);
    freeList(c.list);
    c.fileName.set("", STRtagOs);
    c.entryRefused = false;
    return error;
}

bool CFGisLoaded() { return config().list != nullptr; }

void CFGfileName(strxxx& out) { out = config().fileName; }

int32_t CFGget(int group, int id, int32_t& out, int32_t def)
{
    int32_t row = findRow(group, id);
    out = row ? lists().getLong(config().list, row, valueColumn) : def;
    return out;
}

void CFGgetText(int group, int id, strxxx& out, const strxxx& def)
{
    int32_t row = findRow(group, id);
    if (row && lists().getText)
        lists().getText(config().list, row, valueColumn, out);
    else
        out = def;
}

void CFGgetRect(int group, CFGrect& r)
{
    int32_t horizontal = 0, vertical = 0;
    CFGget(group, 0, horizontal, 0);
    CFGget(group, 1, vertical, 0);
    r.left = int16_t(uint32_t(horizontal) >> 16);
    r.right = int16_t(horizontal & 0xFFFF);
    r.top = int16_t(uint32_t(vertical) >> 16);
    r.bottom = int16_t(vertical & 0xFFFF);
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    os::Rect work = os::displayWorkArea();
    int32_t workRight = work.right - 1, workBottom = work.bottom - 1;
    auto shift = [&](int32_t dx, int32_t dy) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    };
    if (r.right < work.left || r.left > workRight || r.bottom < work.top || r.top > workBottom) {
        shift(work.left - r.left, work.top - r.top);
        return;
    }
    if (r.right > workRight)
        shift(workRight - r.right, 0);
    if (r.bottom > workBottom)
        shift(0, workBottom - r.bottom);
    if (r.left < work.left)
        shift(work.left - r.left, 0);
    if (r.top < work.top)
        shift(0, work.top - r.top);
}

bool CFGgetShortList(int group, int id, int32_t* numbers, int n)
{
    str255 text;
    CFGgetText(group, id, text, str15("", STRtagOs));
    if (text.isEmpty())
        return false;
    const unsigned char* p = text.chars();
    int length = text.length(), at = 0;
    for (int i = 0; i < n; ++i) {
        numbers[i] = 0;
        if (at > length)
            continue;
        int end = at;
        while (end < length && p[end] != ',')
            ++end;
        str15 piece(end - at > 15 ? 15 : end - at, p + at, text.tag());
        vali(piece, numbers[i]);
        at = end + 1;
    }
    return true;
}

bool CFGgetBytes(int group, int id, std::string& out)
{
    out.clear();
    int32_t row = findRow(group, id);
    return row && lists().getBytes && lists().getBytes(config().list, row, valueColumn, out);
}

void CFGsetBytes(int group, int id, const std::string& bytes)
{
    if (int32_t row = rowForWrite(group, id))
        if (lists().putBytes)
            stored(lists().putBytes(config().list, row, valueColumn, bytes));
}

void CFGsetValue(int group, int id, int32_t value)
{
    if (int32_t row = rowForWrite(group, id))
        stored(lists().putLong(config().list, row, valueColumn, value));
}

void CFGsetText(int group, int id, const strxxx& text)
{
    if (int32_t row = rowForWrite(group, id))
        if (lists().putText)
            stored(lists().putText(config().list, row, valueColumn, text));
}

void CFGsetRect(int group, const CFGrect& r)
{
    CFGsetValue(group, 0, int32_t(uint32_t(r.left) << 16 | uint16_t(r.right)));
    CFGsetValue(group, 1, int32_t(uint32_t(r.top) << 16 | uint16_t(r.bottom)));
}

void CFGsetShortList(int group, int id, const int32_t* numbers, int n)
{
    str255 text(STRtagOs);
    for (int i = 0; i < n; ++i) {
        str15 number;
        stri(numbers[i], number);
        if (i)
            text.concat(',', STRtagOs);
        text.concat(number);
    }
    CFGsetText(group, id, text);
}

void CFGrecentRemove(const CFGrecentList& r, int n)
{
    const int count = r.endCommand - r.firstCommand;
    if (n < 0 || n >= count)
        return;
    const str255 none("", STRtagOs);
    for (int i = n; i < count; ++i) {
        str255 path, name;
        if (i + 1 < count) {
            CFGgetText(r.group, r.firstPathKey + i + 1, path, none);
            CFGgetText(r.group, r.firstNameKey + i + 1, name, none);
        }
        CFGsetText(r.group, r.firstPathKey + i, path);
        CFGsetText(r.group, r.firstNameKey + i, name);
    }
    CFGsave();
}

int CFGrecentAdd(const strxxx& name, const strxxx& path, int group, int firstPathKey, int firstNameKey,
                 int firstCommand, int endCommand)
{
    int count = endCommand - firstCommand;
    if (count <= 0 || path.isEmpty())
        return 0;
    const str15 none(STRtagOs);
    int moved = count - 1;  // the last entry falls off unless the path is already listed
    for (int i = 0; i < count; ++i) {
        str255 listed;
        CFGgetText(group, firstPathKey + i, listed, none);
        if (!listed.isEmpty() && LOCcompareTexts(listed, path) == 0) {
            moved = i;
            break;
        }
    }
    for (int i = moved; i > 0; --i) {
        str255 text;
        CFGgetText(group, firstPathKey + i - 1, text, none);
        CFGsetText(group, firstPathKey + i, text);
        CFGgetText(group, firstNameKey + i - 1, text, none);
        CFGsetText(group, firstNameKey + i, text);
    }
    CFGsetText(group, firstPathKey, path);
    CFGsetText(group, firstNameKey, name);
    int error = CFGsave();
    SVCtell(SVCserviceTable().library.recentListChanged, group);
    return error;
}
