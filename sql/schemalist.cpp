// The schema list of a table instance: see schemalist.h.
#include "sql/schemalist.h"

#include <string>

#include "core/registry.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "sql/sqlclasses.h"
#include "values/fldval.h"

namespace {

// colNumber is also the least number of columns that fromValue accepts in a list, so it has to
// remain the highest of these.
enum : int { colClass = 1, colServer = 2, colLibrary = 3, colNumber = 4 };

// When no record definition can be made, the result is a list without columns rather than null, so
// list_ can be dereferenced without a test.
qlist* newSchemaList()
{
    int e = 0;
    recdef* def = RECDEFinit(e);
    if (!def)
        return new qlist();
    const fftdesc text{fftChar, 255, RECDEFmaxLength};
    const fftdesc number{fftInteger, 0, 0};
    RECDEFsetColumnType(*def, colClass, text);
    RECDEFsetColumnType(*def, colServer, text);
    RECDEFsetColumnType(*def, colLibrary, number);
    RECDEFsetColumnType(*def, colNumber, number);
    return new qlist(def, true, false, e);
}

void cellText(qlist& list, int32_t row, int column, strxxx& out)
{
    out.set("", STRtagInternal);
    fldvalbuf v;
    list.getColVal(row, column, fftChar, 0, v);
    v.getChar(out);
}

void putText(qlist& list, int32_t row, int column, const strxxx& text)
{
    fldvalbuf v;
    v.setChar(text, 0);
    list.putColVal(row, column, v);
}

}  // namespace

sctablist::sctablist() : list_(newSchemaList()) {}
sctablist::~sctablist() = default;

// The rows are copied into a list of its own, so a later change to either object does not show in
// the other.
sctablist::sctablist(const sctablist& other) : list_(newSchemaList()) { list_->copyFrom(*other.list_); }

int32_t sctablist::count() const { return list_->rowCount(); }

std::unique_ptr<sctablist> sctablist::fromQuery(queryfmt& query)
{
    auto made = std::make_unique<sctablist>();
    query.setCurrentLine(0);
    while (query.SCTABnextLine()) {
        str255 schema;
        query.schemaName(schema);
        made->add(query.library(), schema);
    }
    return made;
}

std::unique_ptr<sctablist> sctablist::fromSchema(tqappfile* library, int32_t number)
{
    auto made = std::make_unique<sctablist>();
    // The library is checked against the register before it is dereferenced. An unregistered one
    // gives an empty list, not a null pointer.
    if (libfile::isRegistered(library)) {
        str255 name;
        library->getClassName(number, name);
        made->add(library, name);
    }
    return made;
}

std::unique_ptr<sctablist> sctablist::fromValue(const fldval& value, tqappfile* library, const strxxx& schemaName)
{
    auto made = std::make_unique<sctablist>();
    fldvalbuf v;
    v.assign(value);
    if (v.type() == fftList) {
        // A null list, or one with fewer than four columns, is ignored and leaves the result
        // empty. The column types are not compared.
        if (qlist* list = v.getList(false, true, false); list && list->colCnt() >= colNumber)
            made->list_->copyFrom(*list);
        return made;
    }
    made->add(library, schemaName);
    // The count shows whether add accepted the name. If it did, the value's text replaces the
    // server name that add read from the schema class, even when that text is empty.
    if (made->count() >= 1) {
        str255 server;
        v.getChar(server);
        made->setServerName(1, server);
    }
    return made;
}

void sctablist::add(tqappfile* library, const strxxx& schemaName)
{
    tqappfile* ignored = nullptr;
    int32_t number = 0;
    // find serves only as the test for duplicates here; the library and number it returns are
    // dropped.
    if (schemaName.isEmpty() || find(schemaName, ignored, number))
        return;
    CLASSREF ref;
    int kind = 0;
    if (!CLASSREF::findByName(ref, schemaName, library, false, &kind) || kind != SQLkindSchema)
        return;
    int error = 0;
    sctabfmt schema(ref.library, ref.number, error);
    str255 server;
    // A schema class that cannot be opened still gets its row, with an empty server name.
    if (!error)
        schema.serverTableName(server);
    int32_t row = 0;
    if (list_->addRow(&row) != 0)
        return;
    putText(*list_, row, colClass, schemaName);
    putText(*list_, row, colServer, server);
    fldvalbuf n;
    // The id and number stored are those of the resolved reference, not of the library passed in.
    // An id can be looked up again later, and find then notices when the library has gone.
    n.setLong(int32_t(REGidOf(ref.library)));
    list_->putColVal(row, colLibrary, n);
    n.setLong(ref.number);
    list_->putColVal(row, colNumber, n);
}

// A row can be returned with a null library: the name matched, but the id no longer leads to a
// registered library. Callers therefore need to test the library as well as the row number.
int32_t sctablist::find(const strxxx& name, tqappfile*& library, int32_t& number)
{
    library = nullptr;
    number = 0;
    for (int32_t row = 1; row <= count(); ++row) {
        str255 cls;
        cellText(*list_, row, colClass, cls);
        if (cls.compare(name) != 0)
            continue;
        fldvalbuf v;
        list_->getColVal(row, colLibrary, fftInteger, 0, v);
        void* lib = REGfromId(uint32_t(v.getLong()));
        library = libfile::isRegistered(lib) ? static_cast<tqappfile*>(lib) : nullptr;
        list_->getColVal(row, colNumber, fftInteger, 0, v);
        number = v.getLong();
        return row;
    }
    return 0;
}

bool sctablist::serverName(int32_t n, strxxx& out)
{
    out.set("", STRtagInternal);
    if (n == 0)
        n = 1;
    // On an empty list even row 0, which has become 1 by now, is outside the rows and gives false.
    if (n < 0 || n > count())
        return false;
    cellText(*list_, n, colServer, out);
    return true;
}

bool sctablist::className(int32_t n, strxxx& out)
{
    out.set("", STRtagInternal);
    if (n == 0)
        n = 1;
    if (n < 0 || n > count())
        return false;
    cellText(*list_, n, colClass, out);
    return true;
}

void sctablist::setServerName(int32_t n, const strxxx& name)
{
    // Row 0 does not mean row 1 here, unlike in serverName and className; a number outside the
    // rows changes nothing.
    if (n >= 1 && n <= count())
        putText(*list_, n, colServer, name);
}

void sctablist::toValue(fldval& out) const
{
    // The value gets a list of its own, so changes made through it do not reach this object's
    // rows.
    auto* copy = newSchemaList();
    copy->copyFrom(*list_);
    out.setList(copy, true, false);
}

void sctablist::joinServerNames(fldval& out)
{
    std::string joined;
    for (int32_t row = 1; row <= count(); ++row) {
        str255 name;
        cellText(*list_, row, colServer, name);
        // The comma depends on the row and not on the name, so an empty name keeps its place: "a",
        // "" and "c" give "a,,c", which splitServerNames puts back on the same three rows.
        if (row > 1)
            joined += ',';
        joined.append(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
    }
    out.setCharData(STRtagInternal, joined.data(), int32_t(joined.size()), 0);
}

bool sctablist::splitServerNames(const fldval& value)
{
    fldvalbuf v;
    v.assign(value);
    const unsigned char* data = nullptr;
    int32_t length = 0;
    int encoding = 0;
    std::string rest;
    // A character value is read through its pointer because the joined names of several rows can
    // be longer than a str255 holds.
    if (v.type() == fftChar) {
        v.getCharPtr(data, length, encoding);
        if (data && length > 0)
            rest.assign(reinterpret_cast<const char*>(data), size_t(length));
    } else {
        str255 t;
        v.getChar(t);
        rest.assign(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
    }
    for (int32_t row = 1; row <= count(); ++row) {
        // Without a comma, substr takes all that is left and rest becomes empty. "a,b" over three
        // rows gives "a", then "b", then an empty name.
        const size_t comma = rest.find(',');
        const std::string piece = rest.substr(0, comma);
        rest = comma == std::string::npos ? std::string() : rest.substr(comma + 1);
        str255 name;
        // A piece longer than 255 bytes is cut to what a str255 can hold.
        name.set(piece.data(), int(std::min<size_t>(piece.size(), 255)), STRtagInternal);
        putText(*list_, row, colServer, name);
    }
    return true;
}
