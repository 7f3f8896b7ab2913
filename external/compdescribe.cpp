// Describing libraries and reading their tables: see compdescribe.h.
//
// Every message here goes with a call record of its own (ECIinit ... ECIfree). Texts that come
// back are in the OS character set; they are cut to the capacity of the place that keeps them.
// A returned value of the wrong type gives an empty text, an empty list or no bitmap.
#include "external/compdescribe.h"
#include "external/comppictures.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/texts.h"
#include "external/compproto.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "fields/tree.h"
#include "os/bitmap.h"
#include "platform/settings.h"
#include "rows/qlist.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

// Copies the characters into a string of its own, so the result stays valid after the value is
// released. ask relies on this, since it frees the call record before it returns.
std::string bytesOf(fldval& v)
{
    if (v.type() != fftChar)
        return std::string();
    const unsigned char* data = nullptr;
    int32_t length = 0;
    v.getCharData(STRtagOs, data, length);
    return data && length > 0 ? std::string(reinterpret_cast<const char*>(data), size_t(length)) : std::string();
}

// The maximum counts bytes in the OS character set, not characters, and longer text is cut without
// a message.
void setText(strxxx& out, const std::string& bytes, int maximum)
{
    out.set(bytes.data(), int(bytes.size() > size_t(maximum) ? size_t(maximum) : bytes.size()), STRtagOs);
}

// Sends one message with a fresh record; answers the answer and, when asked, the returned value's
// text or integer (false when there is none).
struct reply {
    int32_t answer = 0;
    bool hasValue = false;
    std::string text;
    // Stays 0 when the returned value is text, so a caller that expects a bitmap number then gets
    // none.
    int32_t number = 0;
    // Both ids are read back from the record after the call, because a component answers some
    // messages by writing them there.
    int32_t componentId = 0;
    int32_t libraryId = 0;
};

// One complete exchange: set up the record, send, copy out all that the caller may need, free the
// record. A negative libraryId keeps the id that ECIinit put in the record.
reply ask(extcomplib& lib, uint32_t message, int32_t componentId, intptr_t wParam = 0, intptr_t lParam = 0,
          int32_t libraryId = -1)
{
    EXTCompInfo info;
    ECIinit(info, &lib, nullptr, nullptr, componentId);
    if (libraryId >= 0)
        info.libraryId = libraryId;
    reply r;
    r.answer = EXTCOMPsendMessage(lib, 0, message, wParam, lParam, info);
    r.componentId = info.componentId;
    r.libraryId = info.libraryId;
    // The returned value belongs to the record, so it must be read before ECIfree.
    if (fldval* v = ECIreturnedValue(info)) {
        r.hasValue = true;
        r.text = bytesOf(*v);
        bool ok = false;
        r.number = v->type() == fftChar ? 0 : v->getLongConv(ok);
    }
    ECIfree(info);
    return r;
}

std::string cellText(qlist& list, int32_t row, int column)
{
    fldvalbuf v;
    list.getColVal(row, column, fftChar, 0, v);
    return bytesOf(v);
}

int32_t cellLong(qlist& list, int32_t row, int column)
{
    fldvalbuf v;
    list.getColVal(row, column, fftInteger, 0, v);
    return v.getLong();
}

// Converts to the OS character set because the callers join the result with text that came from a
// component in that set.
std::string loadText(int id)
{
    str255 t;
    RESloadString(id, t);
    t.convertCharset(STRtagOs);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

// Changes the case of the bytes from "from" up to but not including "to", counted from 0. A "to"
// past the end is clamped, so a failed find (npos) covers the whole text. At most 255 bytes are
// changed, the capacity of the str255 that does the work.
void caseOf(std::string& text, size_t from, size_t to, bool upper)
{
    if (to > text.size())
        to = text.size();
    if (from >= to)
        return;
    str255 piece(int(to - from > 255 ? 255 : to - from), text.data() + from, STRtagOs);
    piece.convcase(upper);
    text.replace(from, size_t(piece.length()), reinterpret_cast<const char*>(piece.chars()), size_t(piece.length()));
}

// Properties, methods and library methods: the name part (before the first colon) in lower case.
std::string memberText(const std::string& text, int kind)
{
    std::string out = text;
    // An event gets an upper-case first letter and the loaded prefix in front. The other kinds
    // keep what follows the colon as it is: "MyName:Group" becomes "myname:Group".
    if (kind == EXTtableEvents) {
        caseOf(out, 0, 1, true);
        return loadText(EXTtextEventPrefix) + out;
    }
    caseOf(out, 0, out.find(':'), false);
    return out;
}

void putItemText(extcomplib& lib, int32_t row, const std::string& text)
{
    fldvalbuf v;
    v.setCharData(STRtagOs, text.data(), int32_t(text.size()), FVALdefaultSubtype);
    lib.items->putColVal(row, EXTcolText, v);
}

int32_t appendRow(extcomplib& lib, qlist& from, int32_t row, int32_t number, const std::string* descriptor,
                  const std::string& text)
{
    fldvalbuf id;
    // The cell belongs to the component's returned list, which goes away with the call record, so
    // the id is made a copy of its own before it is stored. Without a cell the row is added with
    // an empty id.
    if (fldval* cell = from.getColValRef(row, 1, false)) {
        id.assign(*cell);
        id.makeOwnCopy();
    }
    int32_t at = EXTCOMPappendItem(lib, id, number, descriptor, nullptr);
    putItemText(lib, at, text);
    return at;
}

// Appends the four bytes in the machine's own order, so a reader of the block must take them back
// the same way.
void putU32(std::string& block, uint32_t value) { block.append(reinterpret_cast<const char*>(&value), 4); }

// The parameter block of a member from its list of parameters (text, type, flags).
std::string parameterBlock(qlist* params)
{
    // Byte 0 will hold the number of optional parameters and byte 1 the number of all. Each
    // parameter follows as a 4-byte value, two zero bytes, a length byte and the name. One
    // parameter whose prefixed name has 5 bytes makes a block of 2 + 4 + 2 + 1 + 5 = 14 bytes.
    std::string block(2, '\0');
    if (!params)
        return std::string();
    // The count has to fit the single byte at block[1], so parameters after the 255th are left
    // out.
    int32_t count = params->rowCount() > 255 ? 255 : params->rowCount();
    int optional = 0;
    for (int32_t p = 1; p <= count; ++p) {
        // The low byte comes from the type column and the upper bits from the flags column, whose
        // own low byte is dropped. Type 5 with flags 0x4002 gives 0x4005, which the next test
        // counts as optional.
        uint32_t value = uint32_t(cellLong(*params, p, 2) & 0xFF) | (uint32_t(cellLong(*params, p, 3)) & ~0xFFu);
        if (value & 0x4000)
            ++optional;
        std::string name = cellText(*params, p, 1);
        caseOf(name, 0, 1, true);
        name = loadText(EXTtextParamPrefix) + name;
        // The length is stored in one byte, so the name is cut after the prefix has been added.
        if (name.size() > 255)
            name.resize(255);
        putU32(block, value);
        block.append(2, '\0');
        block.push_back(char(uint8_t(name.size())));
        block += name;
    }
    // An empty list gives no block at all rather than two zero bytes, and EXTCOMPparseTable then
    // stores the row without a descriptor.
    if (count == 0)
        return std::string();
    block[0] = char(uint8_t(optional));
    block[1] = char(uint8_t(count));
    return block;
}

// With the trace switch on, two rows of one id are reported (the last such id found).
void reportDuplicateIds(extcomplib& lib, qlist& list, int kind)
{
    int32_t duplicate = 0;
    bool found = false;
    // Compares each pair of rows, so the work grows with the square of the row count;
    // EXTCOMPparseTable calls this only while tracing.
    for (int32_t a = 1; a <= list.rowCount(); ++a)
        for (int32_t b = a + 1; b <= list.rowCount(); ++b)
            if (cellLong(list, a, 1) == cellLong(list, b, 1)) {
                duplicate = cellLong(list, a, 1);
                found = true;
            }
    if (!found)
        return;
    str255 text, id, kindText, path;
    RESloadString(EXTtextDuplicateId, text);
    std::string n = std::to_string(duplicate), k = std::to_string(kind);
    id.set(n.data(), int(n.size()), STRtagNeutral);
    kindText.set(k.data(), int(k.size()), STRtagNeutral);
    EXTCOMPgetLibraryPath(lib, path, false, false);
    EXTCOMPreplaceMarker(text, '+', id);
    EXTCOMPreplaceMarker(text, '%', kindText);
    // The path goes in after both markers are replaced, so a '+' or '%' within it cannot be taken
    // for a marker.
    text.insertstr(path);
    EXTCOMPreport(text);
}

// A bitmap a component hands over; anything else it names (no object, another kind) is no bitmap,
// since the host deletes what it takes.
os::Handle bitmapOf(int32_t number)
{
    os::BitmapInfo info;
    return number && os::bitmapInfo(os::Handle(number), info) ? os::Handle(number) : 0;
}

// The name from the answer to library information; false for an empty or a taken name.
bool takeLibraryName(extcomplib& lib, const reply& info)
{
    lib.libraryId = info.libraryId;
    if (info.hasValue) {
        std::string text = info.text;
        size_t nul = text.find('\0');
        // For a library with a parent the text may hold two parts split by a NUL: the bytes before
        // it become the library path and the rest the name. "dir/x\0Tools" gives the path "dir/x"
        // and the name "Tools"; without a NUL the whole text is the name.
        if (lib.parent) {
            lib.parent->libraryId = info.libraryId;
            if (nul != std::string::npos) {
                str255 path;
                setText(path, text.substr(0, nul), 255);
                EXTCOMPsetLibraryPath(lib, path);
                text = text.substr(nul + 1);
            }
        }
        setText(lib.name, text, EXTmaxName);
    }
    int textId = 0;
    if (lib.name.isEmpty())
        textId = EXTtextEmptyName;
    else if (EXTCOMPfindLibrary(lib.name, true, false, false))
        textId = EXTtextNameExists;
    if (!textId)
        return true;
    str255 text;
    RESloadString(textId, text);
    EXTCOMPreplaceMarker(text, '+', lib.fileName);
    if (textId == EXTtextNameExists)
        text.insertstr(lib.name);
    EXTCOMPreport(text);
    return false;
}

// Asks an already loaded library for everything the host keeps about it. Answers 0 when done, -1
// when it has no components and no flag that allows this, and 1 when its name was refused, which
// has then been reported.
int describeFresh(extcomplib& lib)
{
    // A library with a parent shares the parent's file, so the id held by the parent tells the
    // procedure which of its libraries is meant.
    int32_t libraryId = lib.parent ? lib.parent->libraryId : lib.libraryId;
    reply r = ask(lib, eECOmessGetVersion, -1, 0, 0, libraryId);
    // An answer of 0 is stored as version 0x10000.
    lib.version = r.answer ? r.answer : 0x10000;
    reply info = ask(lib, eECOmessGetLibInfo, -1, 0, 0, libraryId);
    // The answer to library information is the number of components, later used as the upper limit
    // for the component queries.
    int32_t count = info.answer;
    if (count == 0 && !(lib.flags & (ECOflagNoComponentsOk | ECOflagObjects)))
        return -1;
    if (!takeLibraryName(lib, info))
        return 1;
    r = ask(lib, eECOmessGetPictFormat, -1);
    if (r.answer && !r.text.empty()) {
        lib.pictFormat = std::make_unique<str15>();
        setText(*lib.pictFormat, r.text, EXTmaxShortName);
        // Must come before the active test below: a library that names a picture format is then
        // read now, whatever its setting says.
        lib.flags |= ECOflagAlwaysActive;
        EXTCOMPregisterPictFormat(lib);
    }
    // The prefix is asked for only once per file; a library with a parent takes over the one the
    // parent holds.
    if (lib.parent)
        lib.prefix = lib.parent->prefix;
    else {
        r = ask(lib, eECOmessGetConstPrefix, -1);
        if (r.answer)
            setText(lib.prefix, r.text, EXTmaxShortName);
        if (lib.flags & ECOflagMultiLibrary)
            lib.fileBitmap = bitmapOf(ask(lib, eECOmessGetLibraryBitmap, -1).answer);
    }
    bool active = (lib.flags & ECOflagAlwaysActive) || EXTCOMPisActive(lib);
    // Set before the components are read, because EXTCOMPreadComponents looks at this flag to
    // decide whether to fetch icons.
    if (active)
        lib.flags |= ECOflagActive;
    EXTCOMPreadComponents(lib, true, count);
    if (active)
        EXTCOMPreadTables(lib, false);
    return 0;
}

int32_t entryCount(const extcomplib& lib)
{
    int32_t n = 0;
    for (extcompentry* e = lib.firstEntry; e; e = e->next)
        ++n;
    return n;
}

}  // namespace

// Replaces only the first occurrence and leaves the text alone when the character is absent.
// Positions count from 1: in "a+b" the marker is at 2, is deleted, and the value goes in at 2,
// between "a" and "b".
void EXTCOMPreplaceMarker(strxxx& text, char ch, const strxxx& value)
{
    int at = text.pos(ch, STRtagNeutral);
    if (!at)
        return;
    text.deleet(at, 1);
    text.insert(value, at);
}

// With cacheRow 0 the caller must have loaded the file already. With another row the entries and
// items are taken as present, and only an active library is loaded, to fill in its tables. That
// path answers 0 even when loading fails; the active flag then stays clear, so EXTCOMPactivate can
// still read the tables later.
int EXTCOMPdescribeLibrary(extcomplib& lib, int32_t cacheRow)
{
    if (cacheRow == 0)
        return describeFresh(lib);
    if (!((lib.flags & ECOflagAlwaysActive) || EXTCOMPisActive(lib)))
        return 0;
    if (!EXTCOMPloadLibrary(lib))
        return 0;
    lib.flags |= ECOflagActive;
    EXTCOMPreadComponents(lib, false, entryCount(lib));
    EXTCOMPreadTables(lib, false);
    // Gives back the load made above; the tables stay in the item list.
    EXTCOMPfreeLibrary(lib, false);
    return 0;
}

// Keeps item row i matched to the i-th component. A fresh run asks the library for its components
// by number from 1 and adds entry and row together; otherwise it walks the entries and rows that
// are already there and ends at the first one missing. EXTCOMPreadTables depends on this pairing.
void EXTCOMPreadComponents(extcomplib& lib, bool fresh, int32_t count)
{
    // Read once at the start, so a caller must set the flag before the call for it to count.
    bool active = (lib.flags & ECOflagActive) != 0;
    for (int32_t i = 1; i <= count; ++i) {
        extcompentry* e = nullptr;
        int32_t row = 0;
        if (fresh) {
            reply r = ask(lib, eECOmessGetCompId, 0, i);
            // A component it named already: the library has told all it has (a count beyond
            // its components would otherwise be asked for to the end).
            if (EXTCOMPgetComponent(lib, r.componentId, false, true))
                return;
            e = EXTCOMPgetComponent(lib, r.componentId, false, false);
            e->flags = uint8_t(r.answer & 0xFF);
            setText(e->name, r.text, EXTmaxName);
            fldvalbuf id;
            id.setLong(e->id);
            row = EXTCOMPappendItem(lib, id, EXTcomponentRowNumber, nullptr, nullptr);
            EXTCOMPsetItemDescriptor(lib, row, std::string(4, '\0'));
        } else {
            e = EXTCOMPgetComponent(lib, i - 1, true, true);
            row = i;
            if (!e || !lib.items || row > lib.items->rowCount())
                return;
        }
        EXTiconCell cell;
        // A fresh library has its icons fetched only when active. For rows that already exist the
        // library is asked just for icons not yet stored.
        bool wantIcon = fresh ? active : !EXTCOMPgetIcon(lib, row, cell);
        if (wantIcon) {
            reply r = ask(lib, eECOmessGetIcon, e->id, active ? 1 : 0);
            // The low byte of the answer says whether there is an icon; the bitmap's number itself
            // comes in the returned value.
            if ((r.answer & 0xFF) && r.hasValue)
                if (os::Handle bitmap = bitmapOf(r.number))
                    EXTCOMPsetIcon(lib, row, bitmap);
        }
        fldvalbuf id;
        id.setLong(e->id);
        lib.items->putColVal(row, EXTcolId, id);
        EXTCOMPsetItemNumber(lib, row, EXTcomponentRowNumber);
    }
}

// Sends its messages to a loaded library and appends each answer to the one item list, after the
// component rows. Pass readComponents as true when the entries exist but their icons may still be
// missing, as EXTCOMPactivate does.
void EXTCOMPreadTables(extcomplib& lib, bool readComponents)
{
    lib.flags |= ECOflagActive;
    if (readComponents)
        EXTCOMPreadComponents(lib, false, entryCount(lib));
    reply r = ask(lib, eECOmessGetGroupName, 0);
    if (r.answer && r.hasValue) {
        lib.groupName = std::make_unique<str31>();
        setText(*lib.groupName, r.text, EXTmaxGroupName);
        // The bitmap is asked for only when the library has given a group name.
        r = ask(lib, eECOmessGetGroupBitmap, 0);
        if (r.answer && r.hasValue)
            lib.groupBitmap = bitmapOf(r.number);
    }
    EXTCOMPreadTable(lib, 0, EXTtableConstants, lib.constFirst, lib.constLast, 0);
    if (lib.flags & ECOflagObjects) {
        EXTCOMPreadTable(lib, 0, EXTtableObjects, lib.objFirst, lib.objLast, 0);
        EXTCOMPreadTable(lib, 0, EXTtableStaticMethods, lib.staticFirst, lib.staticLast, 0);
    }
    // Component rows come first in the item list, in the order of the entry chain, so one counter
    // follows both. The id is taken from the row, or from the entry when there is no such row.
    int32_t row = 1;
    for (extcompentry* e = lib.firstEntry; e; e = e->next, ++row) {
        int32_t id = lib.items && row <= lib.items->rowCount() ? EXTCOMPgetItemLong(lib, row) : e->id;
        for (int kind = EXTtableProperties; kind <= EXTtableMethods; ++kind)
            EXTCOMPreadTable(lib, id, kind, e->first[kind], e->last[kind], 0);
    }
}

// Sets the range of item rows the table was stored in, both ends included, or 0 and 0 when nothing
// was added. With 12 rows before and 15 after, the range is 13 to 15.
void EXTCOMPreadTable(extcomplib& lib, int32_t id, int kind, int32_t& firstRow, int32_t& lastRow, intptr_t lParam)
{
    static const uint32_t messages[] = {eECOmessGetProperties, eECOmessGetEvents, eECOmessGetMethods,
                                        eECOmessGetConstants,  0,                 eECOmessGetObjects,
                                        eECOmessGetStaticMethods};
    // A kind outside the array, or one whose slot is 0, is sent as the message code itself.
    uint32_t message = kind >= 0 && kind <= 6 && messages[kind] ? messages[kind] : uint32_t(kind);
    int32_t before = lib.items->rowCount();
    EXTCompInfo info;
    ECIinit(info, &lib, nullptr, nullptr, id);
    int32_t answer = EXTCOMPsendMessage(lib, 0, message, 0, lParam, info);
    // The table is parsed before ECIfree, since the list lives in the record's returned value. A
    // value that comes with answer 0 is ignored.
    if (fldval* v = ECIreturnedValue(info))
        if (answer)
            EXTCOMPparseTable(lib, *v, kind);
    ECIfree(info);
    int32_t after = lib.items->rowCount();
    firstRow = after > before ? before + 1 : 0;
    lastRow = after > before ? after : 0;
}

// Turns each row of the component's list into one item row. Column 1 is the id and column 2 the
// text; the meaning of the later columns depends on the kind.
void EXTCOMPparseTable(extcomplib& lib, fldval& returned, int kind)
{
    if (returned.type() != fftList)
        return;
    qlist* list = returned.getList(false, true, false);
    if (!list)
        return;
    if (EXTCOMPtraceOn() && kind != EXTtableConstants)
        reportDuplicateIds(lib, *list, kind);
    for (int32_t row = 1; row <= list->rowCount(); ++row) {
        std::string text = cellText(*list, row, 2);
        // Joins the low byte of column 3 with the upper bits of column 4: 0x105 and 0x2300 give
        // 0x2305.
        int32_t number = (cellLong(*list, row, 3) & 0xFF) | (cellLong(*list, row, 4) & ~0xFF);
        switch (kind) {
        case EXTtableProperties: {
            // A property's descriptor is 12 bytes, the integers of columns 5 to 7 in that order.
            std::string block;
            for (int column = 5; column <= 7; ++column)
                putU32(block, uint32_t(cellLong(*list, row, column)));
            appendRow(lib, *list, row, number, &block, memberText(text, kind));
            break;
        }
        case EXTtableEvents:
        case EXTtableMethods:
        case EXTtableStaticMethods: {
            fldvalbuf params;
            list->getColVal(row, 6, fftList, 0, params);
            // A cell that is not a list counts as no parameters, so the row gets no descriptor.
            std::string block = parameterBlock(params.type() == fftList ? params.getList(false, true, false) : nullptr);
            appendRow(lib, *list, row, number, block.empty() ? nullptr : &block, memberText(text, kind));
            break;
        }
        case EXTtableConstants:
            appendRow(lib, *list, row, 0, nullptr, text);
            break;
        case EXTtableObjects: {
            // For objects column 4 holds text rather than flags, so the number is the whole of
            // column 3 and the joined number above is not used.
            std::string path = cellText(*list, row, 4);
            appendRow(lib, *list, row, cellLong(*list, row, 3), path.empty() ? nullptr : &path, text);
            break;
        }
        default: return;
        }
    }
}

// ---- activation -------------------------------------------------------------------------------------

void EXTCOMPactivate(extcomplib& lib)
{
    // Makes a repeated call harmless: the tables are neither appended a second time nor registered
    // again.
    if (lib.flags & ECOflagActive)
        return;
    EXTCOMPreadTables(lib, true);
    EXTCOMPregisterConstants(EXTCOMPstore(), &lib);
    EXTCOMPregisterEventParams(EXTCOMPstore(), &lib);
    // Sent last, so that whoever reacts to it finds the tables read and the constants and event
    // parameters registered.
    FLDbroadcast(EXTnotifyComponents, EXTnotifyComponentsCode, 0);
}

// On true the library is left loaded, and the load is not given back here. EXTCOMPactivate does
// not load the file itself, so the order of the two calls matters.
bool EXTCOMPuseLibrary(extcomplib& lib)
{
    if (!EXTCOMPloadLibrary(lib))
        return false;
    EXTCOMPactivate(lib);
    return true;
}

// The result does not tell whether activation worked; it tells whether the library has the SQL
// objects flag.
bool EXTCOMPensureActive(extcomplib& lib)
{
    if (!(lib.flags & ECOflagActive))
        EXTCOMPactivate(lib);
    return (lib.flags & ECOflagSqlObjects) != 0;
}

// Looks up the setting stored under the library's name, so describeFresh can ask only after the
// name has been taken. No name, no setting or a text that does not start with a non-zero number
// means inactive: "1" is active, "0" and "yes" are not.
bool EXTCOMPisActive(const extcomplib& lib)
{
    if (lib.name.isEmpty())
        return false;
    str80 name(lib.name);
    std::string value;
    INIgetString(INIcomponents, name.cstring(STRtagOs), value, 32, true);
    return !value.empty() && std::strtol(value.c_str(), nullptr, 10) != 0;
}

// Changes only the stored setting; the library's ECOflagActive and any tables already read stay as
// they are.
void EXTCOMPsetActive(const extcomplib& lib, bool on)
{
    str80 name(lib.name);
    INIputString(INIcomponents, name.cstring(STRtagOs), on ? "1" : "0", true);
}

// ---- libraries of a multi-library file --------------------------------------------------------------

bool EXTCOMPapplySubLibraryList(extcomplib& parent, qlist& changes)
{
    // Becomes true only when a library was really removed or added; a refused removal or a failed
    // addition leaves it alone.
    bool changed = false;
    for (int32_t row = 1; row <= changes.rowCount(); ++row) {
        int32_t libraryId = cellLong(changes, row, 1);
        if (!libraryId)
            continue;
        // A list with one column gives -1, which matches neither action, so its rows change
        // nothing.
        int32_t action = changes.colCnt() >= 2 ? cellLong(changes, row, 2) : -1;
        if (action == 0) {
            for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next) {
                if (lib->libraryId != libraryId || !lib->parent)
                    continue;
                // A library in use is kept and the user is told; the remaining rows are still
                // worked through.
                if (lib->useCount > 0) {
                    str255 text;
                    RESloadString(EXTtextLibraryInUse, text);
                    text.insertstr(lib->name);
                    MSGokIcon(text, false);
                } else {
                    EXTCOMPunlinkLibrary(lib);
                    EXTCOMPdestroyLibrary(lib);
                    changed = true;
                }
                // Leaving the loop here is required after a removal, because the loop step would
                // read the next pointer of a destroyed library.
                break;
            }
        } else if (action == 1) {
            // Must be set before the new library is described, since describeFresh sends the
            // parent's id with its first two messages. Without a third column the id is 0.
            parent.libraryId = changes.colCnt() >= 3 ? cellLong(changes, row, 3) : 0;
            auto* lib = new extcomplib;
            lib->fileName = parent.fileName;
            lib->folderIndex = parent.folderIndex;
            lib->parent = &parent;
            lib->items = EXTCOMPnewItemList();
            // The library joins the store only after it has loaded and described itself with
            // success; otherwise it is destroyed without ever having been in the chain.
            if (EXTCOMPloadLibrary(*lib) && EXTCOMPdescribeLibrary(*lib, 0) == 0) {
                EXTCOMPfreeLibrary(*lib, false);
                EXTCOMPappendLibrary(lib);
                changed = true;
            } else
                EXTCOMPdestroyLibrary(lib);
        }
    }
    return changed;
}
