// Web-service interfaces: what the design environment is handed (copies of the operation, type
// and error lists, the names of all interfaces), the two description values and the operations
// it calls by name. See webservices.h.
#include <algorithm>
#include <memory>

#include "core/errors.h"
#include "core/locale.h"
#include "core/registry.h"
#include "library/instfmt.h"
#include "library/libbase.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/webservicework.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int32_t longText = 100000000;

// Column names (notation names 26000 + id, or message texts).
enum : int {
    nameName = 26001,
    nameDescription = 26002,
    nameType = 26004,
    nameSubtype = 26005,
    nameMethod = 26018,
    nameLibrary = 26021,
    nameIdent = 26025,
    nameInstance = 26028,
    nameSchema = 26137,
    nameColumn = 26138,
    nameStatus = 26363,
    nameFieldKind = 26441,
    nameLine = 26550,
    nameColSubtype = 26600,
    nameColLength = 26601,
    nameService = 27161,
};

qlist* newList(const LSTcolumnDesc* columns)
{
    qlist* list = qlist::newFromDef(columns);
    if (!list)
        ERRoutOfMemory("WEBSVC", __LINE__);
    return list;
}

void putText(qlist& list, int32_t row, int column, const std::string& text)
{
    fldvalbuf v;
    v.setCharData(STRtagInternal, text.data(), int32_t(text.size()), 0);
    list.putColVal(row, column, v);
}

void putLong(qlist& list, int32_t row, int column, int32_t n)
{
    fldvalbuf v;
    v.setLong(n);
    list.putColVal(row, column, v);
}

void putList(qlist& list, int32_t row, int column, qlist* inner)
{
    fldvalbuf v;
    v.setList(inner, true, false);
    list.putColVal(row, column, v);
}

int32_t newRow(qlist& list)
{
    int32_t row = 0;
    if (list.addRow(&row))
        ERRoutOfMemory("WEBSVC", __LINE__);
    return row;
}

qlist* parameterList(const std::vector<WSparameter>& rows)
{
    static const LSTcolumnDesc columns[] = {
        {fftChar, 0, longText, nameName},       {fftChar, 0, longText, nameType},
        {fftChar, 0, longText, nameSubtype},    {fftChar, 0, longText, nameDescription},
        {fftInteger, 0, 0, nameIdent},          {fftInteger, 0, 0, nameFieldKind},
        {fftInteger, 0, 0, nameColSubtype},     {fftInteger, 0, 0, nameColLength},
        {fftEmpty, 0, 0, 0},
    };
    qlist* list = newList(columns);
    for (const WSparameter& p : rows) {
        int32_t r = newRow(*list);
        putText(*list, r, 1, p.name);
        putText(*list, r, 2, p.typeText);
        putText(*list, r, 3, p.subtypeText);
        putText(*list, r, 4, p.description);
        putLong(*list, r, 5, p.schema);
        putLong(*list, r, 6, p.typeCode);
        putLong(*list, r, 7, p.subtype);
        putLong(*list, r, 8, p.length);
    }
    return list;
}

qlist* operationList(const std::vector<WSoperation>& operations)
{
    static const LSTcolumnDesc columns[] = {
        {fftChar, 0, longText, nameName},   {fftInteger, 0, 0, nameIdent},
        {fftInteger, 0, 0, nameType},       {fftList, 0, 0, WStextParameters},
        {fftChar, 0, longText, nameDescription}, {fftInteger, 0, 0, nameInstance},
        {fftEmpty, 0, 0, 0},
    };
    qlist* list = newList(columns);
    for (const WSoperation& op : operations) {
        int32_t r = newRow(*list);
        putText(*list, r, 1, op.name);
        putLong(*list, r, 2, op.taskClass);
        putLong(*list, r, 3, op.kind);
        putList(*list, r, 4, parameterList(op.parameters));
        putText(*list, r, 5, op.description);
        putLong(*list, r, 6, op.definingClass);
    }
    return list;
}

bool byName(const std::string& a, const std::string& b) { return WSinternal(a).compare(WSinternal(b), true) < 0; }

webservice* interfaceOf(WSlisthead& head, const std::string& name) { return WSfindInterface(head, name); }

// The class name of an error row as shown: qualified with its library when that is another one.
std::string shownClass(const WSlisthead& head, const WSerror& e, bool& open)
{
    auto* library = static_cast<libfile*>(REGfromId(e.library, LIBtag));
    open = library && APPlibIsOpen(library);
    if (!open)
        return std::to_string(e.classNumber);
    auto* file = dynamic_cast<tqappfile*>(library);
    str255 name;
    if (file)
        file->getClassName(e.classNumber, name);
    std::string out = WSplain(name);
    if (library != static_cast<libfile*>(head.library))
        out = WSplain(library->internalName) + char(LOCchars.nameSeparator) + out;
    return out;
}

}  // namespace

qlist* WSgetOperationList(WSlisthead& head, const std::string& name)
{
    webservice* ws = interfaceOf(head, name);
    if (!ws)
        return nullptr;
    if (ws->operationsChanged) {
        std::stable_sort(ws->operations.begin(), ws->operations.end(),
                         [](const WSoperation& a, const WSoperation& b) { return byName(a.name, b.name); });
        ws->operationsChanged = false;
    }
    return operationList(ws->operations);
}

qlist* WSlistInterfaces(const WSlisthead& head)
{
    static const LSTcolumnDesc columns[] = {{fftChar, 0, 255, nameService}, {fftEmpty, 0, 0, 0}};
    std::vector<std::string> names;
    for (webservice* ws = head.first; ws; ws = ws->next)
        names.push_back(ws->name);
    std::stable_sort(names.begin(), names.end(), byName);
    qlist* list = newList(columns);
    for (const std::string& n : names)
        putText(*list, newRow(*list), 1, n);
    return list;
}

qlist* WSerrorList(const WSlisthead& head, const webservice& ws)
{
    static const LSTcolumnDesc columns[] = {
        {fftChar, 0, longText, nameStatus}, {fftChar, 0, longText, nameIdent}, {fftChar, 0, longText, nameMethod},
        {fftChar, 0, longText, WStextErrorParameter}, {fftChar, 0, longText, nameSchema},
        {fftChar, 0, longText, nameColumn}, {fftInteger, 0, 0, nameLibrary}, {fftInteger, 0, 0, nameInstance},
        {fftInteger, 0, 0, nameLine}, {fftEmpty, 0, 0, 0},
    };
    qlist* list = newList(columns);
    for (const WSerror& e : ws.errors) {
        int32_t r = newRow(*list);
        bool open = false;
        std::string cls = shownClass(head, e, open);
        putText(*list, r, 1, open ? e.message : WStext(WStextClosedLibrary));
        putText(*list, r, 2, cls);
        putText(*list, r, 3, e.method);
        putText(*list, r, 4, e.parameter);
        putText(*list, r, 5, e.line ? std::to_string(e.line) : std::string());
        putText(*list, r, 6, e.extra);
        putLong(*list, r, 7, int32_t(e.library));
        putLong(*list, r, 8, e.definingClass);
        putLong(*list, r, 9, e.row);
    }
    return list;
}

qlist* WStypeList(const webservice& ws)
{
    static const LSTcolumnDesc columns[] = {
        {fftChar, 0, longText, nameName}, {fftInteger, 0, 0, nameIdent}, {fftList, 0, 0, WStextColumns},
        {fftList, 0, 0, WStextUsers},     {fftInteger, 0, 0, nameInstance}, {fftEmpty, 0, 0, 0},
    };
    static const LSTcolumnDesc userColumns[] = {{fftInteger, 0, 0, nameIdent}, {fftEmpty, 0, 0, 0}};
    qlist* list = newList(columns);
    for (const WStype& t : ws.types) {
        int32_t r = newRow(*list);
        putText(*list, r, 1, t.name);
        putLong(*list, r, 2, t.number);
        putList(*list, r, 3, parameterList(t.columns));
        qlist* users = newList(userColumns);
        for (int32_t u : t.users)
            putLong(*users, newRow(*users), 1, u);
        putList(*list, r, 4, users);
        putLong(*list, r, 5, t.flags);
    }
    return list;
}

qlist* WSgetSecondList(WSlisthead& head, const std::string& name)
{
    webservice* ws = interfaceOf(head, name);
    if (!ws)
        return nullptr;
    if (!ws->secondSorted) {
        std::stable_sort(ws->types.begin(), ws->types.end(),
                         [](const WStype& a, const WStype& b) { return byName(a.name, b.name); });
        ws->secondSorted = true;
    }
    return WStypeList(*ws);
}

qlist* WSgetThirdList(WSlisthead& head, const std::string& name)
{
    webservice* ws = interfaceOf(head, name);
    return ws ? WSerrorList(head, *ws) : nullptr;
}

bool WSgetStoredValue(WSlisthead& head, const std::string& name, int which, fldval& out)
{
    webservice* ws = interfaceOf(head, name);
    if (!ws || (which != 1 && which != 2))
        return false;
    uint32_t serial = ws->serial;
    if (ws->needsRefresh[which - 1]) {
        // The hook's method sets the value through WSsetStoredValue; it may also change the list,
        // so the interface is looked up again afterwards.
        fldvalbuf answer;
        bool answered = false;
        WStellHook(which == 1 ? WShookDescription1 : WShookDescription2, head.library, name, &answer, answered);
        if (!WSisValid(ws, serial))
            return false;
        if (answered && ws->needsRefresh[which - 1]) {
            str255 text;
            answer.getChar(text);
            ws->description[which - 1] = WSplain(text);
            ws->needsRefresh[which - 1] = false;
        }
    }
    const std::string& value = ws->description[which - 1];
    out.setData(fftBinary, value.data(), int32_t(value.size()), 0);
    return true;
}

bool WSsetStoredValue(WSlisthead& head, const std::string& name, int which, const fldval& value)
{
    webservice* ws = interfaceOf(head, name);
    if (!ws || (which != 1 && which != 2))
        return false;
    fldvalbuf copy;
    copy.assign(value);
    if (copy.type() == fftBinary) {
        int32_t n = copy.getDataSize();
        std::string bytes(size_t(n > 0 ? n : 0), '\0');
        int32_t got = 0;
        if (n > 0)
            copy.getBinary(n, reinterpret_cast<unsigned char*>(bytes.data()), got);
        bytes.resize(size_t(got > 0 ? got : 0));
        ws->description[which - 1] = bytes;
    } else {
        const unsigned char* data = nullptr;
        int32_t n = 0;
        copy.getCharData(STRtagInternal, data, n);
        ws->description[which - 1] = std::string(reinterpret_cast<const char*>(data), size_t(n > 0 ? n : 0));
    }
    ws->needsRefresh[which - 1] = false;
    return true;
}

bool WSsetOperation(WSlisthead& head, const std::string& name, int32_t row, const fldval& kind,
                    const fldval& description)
{
    webservice* ws = interfaceOf(head, name);
    if (!ws || row < 1 || size_t(row) > ws->operations.size())
        return false;
    WSoperation& op = ws->operations[size_t(row - 1)];
    fldvalbuf k, d;
    k.assign(kind);
    d.assign(description);
    op.kind = k.getLong();
    str255 text;
    d.getChar(text);
    op.description = WSplain(text);
    ws->needsRefresh[0] = ws->needsRefresh[1] = true;
    return true;
}

bool WSsetChangedFlags(WSlisthead& head, const std::string& name)
{
    webservice* ws = interfaceOf(head, name);
    if (!ws)
        return false;
    ws->operationsChanged = true;
    ws->errorsChanged = true;
    return true;
}

webservice* WSapplyLibraryName(const std::string& name, const std::string& libraryName)
{
    libfile* l = APPlibFindByName(WSinternal(libraryName), false, nullptr);
    auto* library = l ? dynamic_cast<tqappfile*>(l) : nullptr;
    return library ? WSgetInterface(WSlistOf(*library), name) : nullptr;
}

int WSfindTaskMethod(tqappfile& library, int32_t number, const std::string& method)
{
    int error = 0;
    INSTFMT format(&library, number, error);
    if (error)
        return -1;
    for (int m = 0; m < format.getMethodCount(0); ++m) {
        str255 n;
        format.getMethodName(0, m, n);
        if (n.compare(WSinternal(method), true) == 0)
            return m;
    }
    return -1;
}

bool WSerrorSource(const webservice& ws, int32_t row, tqappfile*& library, int32_t& classNumber, std::string& method,
                   int32_t& line)
{
    for (const WSerror& e : ws.errors) {
        if (e.row != row)
            continue;
        auto* l = static_cast<libfile*>(REGfromId(e.library, LIBtag));
        library = l && APPlibIsOpen(l) ? dynamic_cast<tqappfile*>(l) : nullptr;
        classNumber = e.definingClass ? e.definingClass : e.classNumber;
        method = e.method;
        line = e.line;
        return library != nullptr;
    }
    return false;
}
