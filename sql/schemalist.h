// sctablist: the schema classes a table instance works on, with the server table name each
// stands for in SQL text. One row per schema class, in the order they were added, no two rows
// with one class name:
//   1 the schema class name as it was given, 2 the server table name, 3 the library (its
//   registry id, never an address), 4 the class number.
// A table instance over a schema class has one row; over a query class, one row per schema
// class its lines name.
#pragma once

#include <cstdint>
#include <memory>

#include "core/strings.h"

class fldval;
class qlist;
class tqappfile;
class queryfmt;

class sctablist {
public:
    sctablist();
    ~sctablist();
    sctablist(const sctablist& other);
    sctablist& operator=(const sctablist&) = delete;

    static std::unique_ptr<sctablist> fromQuery(queryfmt& query);
    static std::unique_ptr<sctablist> fromSchema(tqappfile* library, int32_t number);
    // A list value is taken as the schema list (a copy); otherwise the name, when it names a
    // schema class of the library, gives one row whose server name is the value's text.
    static std::unique_ptr<sctablist> fromValue(const fldval& value, tqappfile* library, const strxxx& schemaName);

    // Adds the schema class of that name (nothing when a row has the name, or the name does not
    // resolve to a schema class).
    void add(tqappfile* library, const strxxx& schemaName);
    // The row with that class name (0: none), its library and class number.
    int32_t find(const strxxx& name, tqappfile*& library, int32_t& number);
    // Column 2 or 1 of row n (0: row 1); false with an empty text outside the rows.
    bool serverName(int32_t n, strxxx& out);
    bool className(int32_t n, strxxx& out);
    int32_t count() const;
    void toValue(fldval& out) const;
    // The server table names joined by "," (no spaces).
    void joinServerNames(fldval& out);
    // The pieces of a comma-separated text as the rows' server names, in order: rows beyond the
    // last piece get empty names, pieces beyond the last row are dropped.
    bool splitServerNames(const fldval& value);
    void setServerName(int32_t n, const strxxx& name);

    qlist& list() { return *list_; }

private:
    std::unique_ptr<qlist> list_;
};
