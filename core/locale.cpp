// The locale: see locale.h.
#include "core/locale.h"

#include <algorithm>
#include <cstring>

#include "core/charmap.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/numbers.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "core/winlocale.h"

namespace {

// Keeps one locale object, made on first use, and serves national texts, separator characters and
// the sort order from it. A load walks the records of the data file, collects their names and
// takes over the contents of the selected one; until that succeeds, items come from numbered
// texts. The separators live in the global LOCchars, which the number functions and other code
// read directly. The sort order starts from the settings store, may be replaced by a load, and
// drives both comparison and the conversion of a data file's indexes.
constexpr const char* moduleTag = "LOCALE";

// Text numbers.
constexpr int txtFileName = 29500;      // program-relative name of the localisation data file
constexpr int txtFallbackName = 29501;  // the one name in use when the file cannot be read
constexpr int txtLoadFailed = 29502;    // "$" file name, "$" error
constexpr int txtSelectionClass = 29503;
constexpr int txtLocalisationClass = 29504;
constexpr int txtAskConvert = 25513;
constexpr int txtWorkingConvert = 25915;
constexpr int txtTakingDown = 25916;
constexpr int txtCopyingTable = 25917;
constexpr int txtRebuilding = 25918;
constexpr int txtFirstOrderLine = 760;  // national ordering lines: 760, 761, ...

constexpr int errNoSelectionClass = 29505;
constexpr int errNoLocalisationClass = 29506;
constexpr int errNoSuchLocalisation = 29507;
constexpr int errNotOneChar = 29508;
constexpr int errBadItem = 29509;
constexpr int errBadOrder = 25510;
constexpr int errNotLoaded = 25511;
constexpr int errUnknownName = 25512;
constexpr int errTableDiffers = 25514;

const LOCservices& services() { return SVCserviceTable().locale; }

}  // namespace

// Each node owns the next, so the head owns the whole list. Plain pointers to nodes, such as those
// LOCnextName hands out, are good only until clearNames runs.
struct LOCname {
    std::string text;  // upper case, internal set
    std::unique_ptr<LOCname> next;
};

namespace {

// Holds the names, the items and the table together. tail, current and pending point into the list
// owned by head and must be reset whenever it is emptied. While loaded is true, current is not
// null and file stays open for select.
class tqlocale {
public:
    tqlocale() { buildDefaultTable(); }
    ~tqlocale() { close(); }

    bool load();
    void close();
    void getItem(int n, strxxx& out, int tag, bool strip) const;
    int select(const strxxx& name);
    void setOrder(const uint8_t order[256]);
    void clearNames();
    void addName(const std::string& name, bool current);

    std::unique_ptr<LOCname> head;
    LOCname* tail = nullptr;
    LOCname* current = nullptr;
    LOCname* pending = nullptr;
    std::string items[LOCitemCount];
    LOCnationalTable table;
    bool loaded = false;
    std::unique_ptr<LOCdataFile> file;

private:
    void buildDefaultTable();
    int readFile();
    int loadRecord(const std::vector<std::string>& columns);
    void reportLoadFailure(int error);
};

std::unique_ptr<tqlocale>& instance()
{
    static std::unique_ptr<tqlocale> loc;
    return loc;
}

// The constructor runs before instance() is filled, so code reached from it, NATbuildOrder
// included, must not call loc(): that would start a second creation.
tqlocale& loc()
{
    if (!instance())
        LOCcreate();
    return *instance();
}

// ---- helpers ---------------------------------------------------------------------------------

std::string toInternal(const strxxx& s)
{
    // Works on a copy, so the caller's string keeps its own text and character set.
    str255 t;
    t = s;
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), static_cast<size_t>(t.length()));
}

std::string upperInternal(std::string s)
{
    if (!s.empty())
        CHRSETupperText(s.data(), static_cast<int32_t>(s.size()), STRtagInternal);
    return s;
}

void loadText(int id, strxxx& out, int tag) { RESloadStringConv(id, out, tag); }

// Shows a text in the OK box of the window layer, when there is one.
void showMessage(const strxxx& text)
{
    if (SVCwindowServices().showMessage)
        SVCwindowServices().showMessage(text);
}

// Puts value into text: at its "$" when it has one, else after it.
void fillMarker(strxxx& text, const strxxx& value)
{
    // A text without a marker, or one where the insertion fails, still gets the value at its end,
    // so the information is not lost.
    if (text.pos('$', STRtagNeutral) == 0 || !text.insertstr(value))
        text.concat(value);
}

char windowsDecimal()
{
    char c = '.';
    LOCwindowsDecimal(c);
    return c;
}

char windowsThousands()
{
    char c = ',';
    LOCwindowsThousands(c);
    return c;
}

// The Windows names of days and months, read once per load: index 13..50 as the columns.
struct windowsNames {
    bool read = false;
    str80 shortDays[7], days[7], shortMonths[12], months[12];

    const str80& of(int column)
    {
        // Windows is asked at the first name needed, so a record that supplies its own names costs
        // no call. Column 41 is months[41 - 39], the third month.
        if (!read) {
            LOCwindowsDateNames(shortDays, days, shortMonths, months);
            read = true;
        }
        if (column <= 19)
            return shortDays[column - 13];
        if (column <= 26)
            return days[column - 20];
        if (column <= 38)
            return shortMonths[column - 27];
        return months[column - 39];
    }
};

// ---- tqlocale --------------------------------------------------------------------------------

void tqlocale::buildDefaultTable()
{
    uint8_t order[256];
    NATbuildOrder(order);
    table.load(order);
}

void tqlocale::setOrder(const uint8_t order[256]) { table.load(order); }

void tqlocale::clearNames()
{
    // Unlink iteratively so a long list cannot exhaust the stack.
    while (head)
        head = std::move(head->next);
    // These point at nodes just freed, and addName would append through a stale tail.
    tail = current = pending = nullptr;
}

void tqlocale::addName(const std::string& name, bool makeCurrent)
{
    auto node = std::make_unique<LOCname>();
    node->text = name;
    // Taken before the move empties node; tail and current need the plain pointer afterwards.
    // Appending at the tail keeps the names in file order.
    LOCname* raw = node.get();
    if (tail)
        tail->next = std::move(node);
    else
        head = std::move(node);
    tail = raw;
    if (makeCurrent)
        current = raw;
}

// Checks one record completely before changing the locale. Texts go to loadedItems and the order
// to a local array, so a bad column returns an error with the items, table and LOCchars as they
// were.
int tqlocale::loadRecord(const std::vector<std::string>& c)
{
    // c[k] is column k + 1.
    std::string loadedItems[LOCitemCount];
    uint8_t order[256];
    windowsNames names;
    const std::string& hex = c[1];
    // Two hex digits for each of the 256 order bytes.
    if (hex.size() != 512)
        return errBadOrder;
    for (int i = 0; i < 256; ++i) {
        int hi = HEXdigit(static_cast<unsigned char>(hex[2 * i]));
        int lo = HEXdigit(static_cast<unsigned char>(hex[2 * i + 1]));
        if (hi < 0 || lo < 0)
            return errBadOrder;
        // The digits "4A" give 4 << 4 | 10, which is 74.
        order[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    loadedItems[2] = hex;
    for (int col = 3; col <= 57; ++col) {
        std::string v = c[static_cast<size_t>(col - 1)];
        if (col == 3 || col == 4) {
            if (v.size() > 1)
                return errNotOneChar;
            // Empty or "0" asks for the Windows separator. With the length test above, items 3 and
            // 4 hold exactly one character from here on, which the [0] accesses below rely on.
            if (v.empty() || v == "0")
                v = std::string(1, col == 3 ? windowsDecimal() : windowsThousands());
        } else if (col == 5 || col == 6 || col == 56 || col == 57) {
            // No Windows value stands in for these columns, so an empty one is an error too.
            if (v.size() != 1)
                return errNotOneChar;
        } else if (col == 51 || col == 52) {
            // Unlike the names of days and months, an empty AM or PM text is kept as empty; just
            // "0" takes the Windows word.
            if (v == "0") {
                str255 w;
                col == 51 ? LOCwindowsAm(w) : LOCwindowsPm(w);
                v = toInternal(w);
            }
        } else if (col >= 13 && col <= 50) {
            if (v.empty() || v == "0" || v == " ")
                v = toInternal(names.of(col));
        }
        loadedItems[col] = v;
    }
    // From here nothing can fail. Item 1 is left out because getItem takes the name from current.
    for (int i = 2; i <= 57; ++i)
        items[i] = loadedItems[i];
    setOrder(order);
    LOCchars.decimal = static_cast<unsigned char>(items[3][0]);
    LOCchars.thousands = static_cast<unsigned char>(items[4][0]);
    LOCchars.parameter = static_cast<unsigned char>(items[5][0]);
    LOCchars.nameSeparator = '.';
    LOCchars.importDecimal = static_cast<unsigned char>(items[56][0]);
    LOCchars.exportDelimiter = static_cast<unsigned char>(items[57][0]);
    LOCchars.embeddedWord = items[55];
    return 0;
}

// Opens the data file, reads the selected name and walks the localisations. It expects an empty
// name list, which load() sees to, and leaves the file open on success. On an error the file may
// be open and the list half filled; load() cleans up both.
int tqlocale::readFile()
{
    auto& svc = services();
    if (!svc.dataFile)
        return FILEerrNotFound;
    file = svc.dataFile();
    if (!file)
        return ERRnoMemory;
    str255 name;
    loadText(txtFileName, name, STRtagOs);
    FILEprogramRelative(name);
    std::string osName(reinterpret_cast<const char*>(name.chars()), static_cast<size_t>(name.length()));
    int err = file->open(osName, true);
    // A second try without any folder; its result replaces the first error, so that is the one
    // reported.
    if (err)
        err = file->open(osName, false);
    if (err)
        return err;
    str255 className;
    loadText(txtSelectionClass, className, STRtagInternal);
    if (!file->bindClass(1, toInternal(className)))
        return errNoSelectionClass;
    loadText(txtLocalisationClass, className, STRtagInternal);
    if (!file->bindClass(2, toInternal(className)))
        return errNoLocalisationClass;
    std::string wanted;
    if ((err = file->readSelection(wanted)) != 0)
        return err;
    // Names are compared in upper case on both sides, so the case of letters in the file does not
    // matter.
    wanted = upperInternal(wanted);
    std::vector<std::string> columns;
    for (bool first = true;; first = false) {
        // Emptied for each record, so a column the reader leaves alone cannot keep the previous
        // record's text. The resize after the call restores the 57 entries that loadRecord
        // indexes.
        columns.assign(57, std::string());
        if (file->nextLocalisation(first, columns) != 0)
            break;  // the end, or a read error: either ends the walk
        columns.resize(57);
        std::string name1 = upperInternal(columns[0]);
        // The first match wins. A later record of the same name is still listed but is not loaded,
        // and the walk goes on so that LOCnextName can offer the remaining names.
        bool isWanted = !current && name1 == wanted;
        addName(name1, isWanted);
        if (isWanted && (err = loadRecord(columns)) != 0)
            return err;
    }
    // A walk cut short by a read error still counts as loaded if the wanted record came before it.
    return current ? 0 : errNoSuchLocalisation;
}

void tqlocale::reportLoadFailure(int error)
{
    str255 message, name, detail;
    loadText(txtLoadFailed, message, STRtagOs);
    loadText(txtFileName, name, STRtagOs);
    // Drops the start of the file name, up to and including the "~", before it is shown.
    int tilde = name.pos('~', STRtagNeutral);
    if (tilde > 0)
        name.deleet(1, tilde);
    ERRgetText(error, nullptr, detail);
    // The order matters: the file name takes the first "$" of the message, which leaves the second
    // for the error text.
    fillMarker(message, name);
    fillMarker(message, detail);
    showMessage(message);
}

// Starts from a closed, empty state, so it can be called again. On failure the table and LOCchars
// keep their earlier values, because loadRecord changes them just when it succeeds.
bool tqlocale::load()
{
    close();
    clearNames();
    int err = readFile();
    if (err == 0) {
        loaded = true;
        return true;
    }
    if (file) {
        file->close();
        file.reset();
    }
    reportLoadFailure(err);
    // Drops names collected before the failure, so that the fallback name is alone in the list and
    // current.
    clearNames();
    str255 fallback;
    loadText(txtFallbackName, fallback, STRtagInternal);
    addName(toInternal(fallback), true);
    return false;
}

void tqlocale::close()
{
    if (file) {
        file->close();
        file.reset();
    }
    // Sends getItem back to the numbered texts. The names, the table and LOCchars stay as they
    // are.
    loaded = false;
}

void tqlocale::getItem(int n, strxxx& out, int tag, bool strip) const
{
    // Done first so that the error returns below leave out empty.
    out.set("", tag);
    if (loaded) {
        if (n < 1 || n > 57) {
            ERRreport(moduleTag, __LINE__, false, errBadItem);
            return;
        }
        // current needs no test here: loaded is set only after readFile found the wanted record.
        const std::string& v = n == 1 ? current->text : items[n];
        out.set(v.data(), static_cast<int>(v.size()), STRtagInternal);
        out.convertCharset(tag);
    } else if (n >= 27 && n <= 38) {
        str255 months;
        loadText(702, months, tag);
        // Text 702 holds the twelve short month names in a row, three characters each. Item 27
        // starts at 3 * 27 - 80 = 1 and item 38 at 34.
        out.mid(months, 3 * n - 80, 3);
    } else {
        // Each row maps a run of items to consecutive texts: item 22 lies in 20 to 26 and gives
        // text 733 + 22 - 20 = 735. Items 27 to 38 are missing because the branch above handles
        // them.
        static const struct {
            int from, to, text;
        } fallbacks[] = {
            {7, 8, 700},   {9, 10, 709},  {11, 12, 782}, {13, 19, 380},
            {20, 26, 733}, {39, 50, 721}, {51, 52, 718}, {53, 54, 780},
        };
        const auto* f = std::find_if(std::begin(fallbacks), std::end(fallbacks),
                                     [n](const auto& e) { return n >= e.from && n <= e.to; });
        if (f == std::end(fallbacks)) {
            ERRreport(moduleTag, __LINE__, false, errBadItem);
            return;
        }
        loadText(f->text + n - f->from, out, tag);
    }
    if (strip && (n == 7 || n == 8)) {
        int amp = out.pos('&', STRtagNeutral);
        if (amp > 0)
            out.deleet(amp, 1);
        out.upper();
    }
}

// Records a choice for a later load. The items, table and current name in use do not change here.
int tqlocale::select(const strxxx& name)
{
    if (!loaded)
        return errNotLoaded;
    std::string wanted = upperInternal(toInternal(name));
    LOCname* node = head.get();
    while (node && node->text != wanted)
        node = node->next.get();
    if (!node)
        return errUnknownName;
    if (node == current) {
        pending = nullptr;
        return 0;
    }
    int err = file ? file->writeSelection(node->text) : errNotLoaded;
    // Set only after the file took the name, so a failed write leaves the earlier pending choice
    // standing.
    if (err == 0)
        pending = node;
    return err;
}

void setInternal(strxxx& out, const std::string& text)
{
    out.set(text.data(), static_cast<int>(text.size()), STRtagInternal);
}

}  // namespace

// ---- public functions -----------------------------------------------------------------------

void LOCcreate()
{
    // The new object is built completely before it replaces, and so destroys, an existing one.
    instance() = std::make_unique<tqlocale>();
    // Numbers are written and read with the locale's decimal point and thousands separator too.
    NUMlocale numbers;
    // Both functions read LOCchars at each call, so separators changed by a later load need no new
    // registration.
    numbers.decimalChar = [] { return static_cast<char>(LOCchars.decimal); };
    numbers.thousandsSeparator = [] { return static_cast<char>(LOCchars.thousands); };
    NUMsetLocale(std::move(numbers));
}

// A later call through loc() creates a fresh locale that is not loaded.
void LOCdestroy() { instance().reset(); }

bool LOCload() { return loc().load(); }
void LOCclose() { loc().close(); }
bool LOCisLoaded() { return loc().loaded; }

void LOCgetItem(int n, strxxx& out, int tag, bool strip) { loc().getItem(n, out, tag, strip); }

void LOCcurrentName(strxxx& out)
{
    const LOCname* c = loc().current;
    setInternal(out, c ? c->text : std::string());
}

void LOCpendingName(strxxx& out)
{
    const LOCname* p = loc().pending;
    setInternal(out, p ? p->text : std::string());
}

int LOCnextName(const LOCname*& node, strxxx& out)
{
    // When the list is exhausted node is null again, and another call would start over at the
    // first name, so a caller must stop at the answer 1.
    node = node ? node->next.get() : loc().head.get();
    if (!node) {
        setInternal(out, std::string());
        return 1;
    }
    setInternal(out, node->text);
    return 0;
}

int LOCselect(const strxxx& name) { return loc().select(name); }

const uint8_t* LOCtable() { return loc().table.bytes(); }

void LOCsetTable(const uint8_t table[LOCtableSize]) { loc().table.copyFrom(table); }

void LOCsetOrder(const uint8_t order[256]) { loc().setOrder(order); }

bool LOCsameTable(datafile* file)
{
    const auto& tableOf = services().indexes.tableOf;
    if (!tableOf)
        return false;
    // Zeroed so that the comparison reads defined bytes even if tableOf fills nothing in. All 512
    // bytes count, ranks as well as order.
    uint8_t other[LOCtableSize] = {};
    tableOf(file, other);
    return std::memcmp(other, loc().table.bytes(), LOCtableSize) == 0;
}

int LOCcompareBytes(const void* a, int32_t la, const void* b, int32_t lb) { return loc().table.compare(a, la, b, lb); }

int LOCcompareTexts(const strxxx& a, const strxxx& b)
{
    // The ranks are indexed by internal codes, so both texts must be converted before their bytes
    // are compared.
    std::string ia = toInternal(a), ib = toInternal(b);
    return LOCcompareBytes(ia.data(), static_cast<int32_t>(ia.size()), ib.data(), static_cast<int32_t>(ib.size()));
}

namespace {

void working(int textNumber, const std::string& indexName)
{
    auto& svc = services();
    if (!svc.workingUpdate)
        return;
    str255 text, name;
    loadText(textNumber, text, STRtagInternal);
    if (!indexName.empty()) {
        setInternal(name, indexName);
        fillMarker(text, name);
    }
    svc.workingUpdate(text);
}

// Replaces the file's national table between taking down and rebuilding its indexes, because
// entries sorted by the old order cannot be searched by the new one. The first error ends the work
// and is handed back.
int convertIndexes(datafile* file)
{
    const LOCindexWork& w = services().indexes;
    // Checked before anything is touched, so no index is taken down when the means to rebuild it
    // are absent.
    if (!w.indexCount || !w.indexName || !w.takeDown || !w.copyTable || !w.rebuild)
        return errTableDiffers;
    int count = w.indexCount(file);
    for (int i = 0; i < count; ++i) {
        working(txtTakingDown, w.indexName(file, i));
        if (int err = w.takeDown(file, i))
            return err;
    }
    working(txtCopyingTable, std::string());
    if (int err = w.copyTable(file, loc().table.bytes()))
        return err;
    // Reads the table back, so that the indexes are not rebuilt unless the file really holds the
    // current one.
    if (!LOCsameTable(file))
        return errTableDiffers;
    for (int i = 0; i < count; ++i) {
        working(txtRebuilding, w.indexName(file, i));
        if (int err = w.rebuild(file, i))
            return err;
    }
    return 0;
}

}  // namespace

bool LOCconvertDataFile(datafile* file, bool ask)
{
    // A file already in the current order needs neither question nor work.
    if (LOCsameTable(file))
        return true;
    auto& svc = services();
    str255 text;
    if (ask) {
        loadText(txtAskConvert, text, STRtagOs);
        // Without a question box the answer counts as no, and the file is left alone.
        if (!svc.askNoYes || !svc.askNoYes(text))
            return false;
    }
    loadText(txtWorkingConvert, text, STRtagOs);
    bool opened = svc.workingOpen && svc.workingOpen(text);
    int err = convertIndexes(file);
    // Closed before a possible error message is shown, and only if it was opened.
    if (opened && svc.workingClose)
        svc.workingClose();
    if (err) {
        ERRgetText(err, nullptr, text);
        showMessage(text);
        return false;
    }
    return true;
}

void LOCdescribe(std::vector<std::string>& lines)
{
    tqlocale& l = loc();
    lines.clear();
    for (int n = 1; n <= 57; ++n) {
        std::string line;
        if (n == 1) {
            line = (l.current ? l.current->text : std::string()) + (l.loaded ? ":1" : ":0");
        } else if (n == 2) {
            // A blank stands in for the order, which follows as 16 rows after the items.
            line = " ";
        } else if ((n >= 3 && n <= 6) || n == 56 || n == 57) {
            // The characters in force, loaded or fallen back.
            static const unsigned char LOCcharacters::*const chars[] = {
                &LOCcharacters::decimal,       &LOCcharacters::thousands,     &LOCcharacters::parameter,
                &LOCcharacters::nameSeparator, &LOCcharacters::importDecimal, &LOCcharacters::exportDelimiter};
            // Maps items 3 to 6 to entries 0 to 3, and items 56 and 57 to entries 4 and 5. These
            // come from LOCchars because getItem has no fallback for them.
            line = std::string(1, static_cast<char>(LOCchars.*chars[n <= 6 ? n - 3 : n - 52]));
        } else if (n == 55) {
            line = LOCchars.embeddedWord;
        } else {
            str255 item;
            l.getItem(n, item, STRtagInternal, false);
            line.assign(reinterpret_cast<const char*>(item.chars()), static_cast<size_t>(item.length()));
        }
        lines.push_back(line);
    }
    static const char digits[] = "0123456789ABCDEF";
    for (int row = 0; row < 16; ++row) {
        std::string line;
        for (int i = 0; i < 16; ++i) {
            // Only the first 256 bytes are listed, as the ranks follow from them. Row 2 covers
            // bytes 32 to 47.
            uint8_t b = l.table.bytes()[row * 16 + i];
            line += digits[b >> 4];
            line += digits[b & 15];
            line += ' ';
        }
        lines.push_back(line);
    }
}

LOCcharacters LOCchars;

// Must run before LOCload, since it would overwrite the separators a load has set. A text that is
// too short leaves the remaining characters at their present values, but the prefix is always
// replaced.
void LOCloadChars()
{
    str255 t;
    loadText(712, t, STRtagInternal);
    const unsigned char* c = t.chars();
    int n = t.length();
    if (n >= 1)
        LOCchars.decimal = c[0];
    if (n >= 2)
        LOCchars.thousands = c[1];
    if (n >= 3)
        LOCchars.parameter = c[2];
    if (n >= 4)
        LOCchars.nameSeparator = c[3];
    // Built before text 660 is loaded, because c points into t, which is used again there.
    LOCchars.prefix =
        n > 4 ? std::string(reinterpret_cast<const char*>(c) + 4, static_cast<size_t>(n - 4)) : std::string();
    loadText(660, t, STRtagInternal);
    for (int i = 0; i < 2 && i < t.length(); ++i)
        LOCchars.datePunctuation[i] = t.chars()[i];
}

const LOCnationalTable& LOCcurrentTable() { return loc().table; }

void LOCnationalTable::clear() { std::memset(t_, 0, sizeof t_); }

void LOCnationalTable::copyFrom(const uint8_t table[LOCtableSize]) { std::memcpy(t_, table, sizeof t_); }

void LOCnationalTable::load(const uint8_t order[256])
{
    std::memcpy(t_, order, 256);
    // Codes that are not among the first 255 order bytes keep this rank and so sort last, equal to
    // one another.
    std::memset(t_ + 256, 255, 256);
    // Runs downwards so that a code standing twice ends with its lowest rank. With 66 at offset 1
    // and 65 at offset 2, "B" gets rank 1 and "A" rank 2, so "B" sorts first.
    for (int i = 254; i >= 0; --i)
        t_[256 + t_[i]] = static_cast<uint8_t>(i);
}

// Compares ranks, not codes, so different bytes of equal rank count as equal. When the common part
// is equal the shorter text comes first: "AB" against "ABC" gives -1. In a cleared table all ranks
// are 0 and just the lengths decide.
int LOCnationalTable::compare(const void* a, int32_t la, const void* b, int32_t lb) const
{
    const uint8_t* ranks = t_ + 256;
    const auto* pa = static_cast<const uint8_t*>(a);
    const auto* pb = static_cast<const uint8_t*>(b);
    int32_t n = std::min(la, lb);
    for (int32_t i = 0; i < n; ++i) {
        uint8_t ra = ranks[pa[i]], rb = ranks[pb[i]];
        if (ra != rb)
            return ra > rb ? 1 : -1;
    }
    return la < lb ? -1 : (la > lb ? 1 : 0);
}

// ---- national ordering of the settings store -------------------------------------------------

namespace {

// Moves the characters of one ordering line together, in the line's order, to where the
// earliest of them stood.
void applyOrderLine(std::string& text, const std::string& line)
{
    size_t at = std::string::npos;
    std::string placed;
    for (char ch : line) {
        size_t p = text.find(ch);
        if (p == std::string::npos)
            continue;  // absent, or already placed by this line
        // Taken out at once, so a character repeated in the line is not found again. What is
        // erased here is put back below, so text keeps its length: "ABCDE" with the line "BD"
        // becomes "ABDCE".
        text.erase(p, 1);
        placed += ch;
        if (at == std::string::npos)
            at = p;
    }
    // The erasures may have left text shorter than at, hence the limit.
    if (at != std::string::npos)
        text.insert(std::min(at, text.size()), placed);
}

std::string settingName(int n) { return "NATORD" + std::to_string(n); }

std::string textLine(int id)
{
    str80 t;
    loadText(id, t, STRtagOs);
    return std::string(reinterpret_cast<const char*>(t.chars()), static_cast<size_t>(t.length()));
}

}  // namespace

// Starts from the codes 1 to 255 in the OS character set and lets each ordering line regroup some
// of them. The result is converted to the internal set at the end, since the lines are OS text
// too.
void NATbuildOrder(uint8_t out[256])
{
    auto& svc = services();
    std::string text;
    for (int c = 1; c <= 255; ++c)
        text.push_back(static_cast<char>(c));

    std::string value;
    bool exists = svc.readSetting && svc.readSetting(settingName(1), 254, value);
    // When the store has no first line, the numbered texts are written to it, up to the first
    // empty one, so that the ordering can be found there afterwards.
    if (!exists && svc.writeSetting) {
        for (int n = 1;; ++n) {
            std::string line = textLine(txtFirstOrderLine + n - 1);
            if (line.empty())
                break;
            svc.writeSetting(settingName(n), line);
        }
    }
    bool fromTexts = false;
    for (int n = 1;; ++n) {
        std::string line;
        if (!fromTexts) {
            bool read = svc.readSetting && svc.readSetting(settingName(n), 79, line);
            // Only a missing first line switches to the texts, and then for the whole ordering. A
            // missing later line stays empty and ends the loop, so the two sources are not mixed.
            if (!read && n == 1)
                fromTexts = true;
            if (line.size() > 79)
                line.resize(79);
        }
        if (fromTexts)
            line = textLine(txtFirstOrderLine + n - 1);
        if (line.empty())
            break;
        applyOrderLine(text, line);
    }

    unsigned char* converted = nullptr;
    int32_t n = 0;
    CHRSETscratch scratch;
    CHRSETscratchInit(scratch);
    bool ok = CHRSETconvert(STRtagOs, text.data(), 255, STRtagInternal, converted, n, scratch, false);
    out[0] = 0;
    // If the conversion fails or changes the length, the unconverted codes are used, so that out
    // is always filled. The copy comes before the scratch is freed, as converted may point into
    // it.
    std::memcpy(out + 1, ok && n == 255 ? converted : reinterpret_cast<const unsigned char*>(text.data()), 255);
    CHRSETscratchFree(scratch);
}
