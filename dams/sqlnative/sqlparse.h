// The SQL parser of the built-in SQL module: statement text to the statement tree the host's
// engine reads (sql/sqltree.h).
//
// It reads one statement: SELECT (DISTINCT, names given to its items, FROM with aliases, WHERE,
// GROUP BY a column, a column's number or a name given, HAVING (where a name given stands for
// its item), ORDER BY a column, a name given, a column's number or an expression, FOR
// UPDATE), INSERT with VALUES or a SELECT, UPDATE (searched, or WHERE CURRENT OF a cursor), DELETE,
// CREATE TABLE (NULL, NOT NULL, PRIMARY KEY and UNIQUE, of a column or of a list of them), CREATE
// [UNIQUE] INDEX, DROP TABLE, DROP INDEX, ALTER TABLE ... ADD and CALL of a host function. Keywords are read without regard to case; names keep theirs, and a
// name in double quotes is never a keyword. String literals keep their quotes, as written; a text
// holding a NUL byte is refused, since the tree's texts end at one. Every "?" is a bind slot that carries its place among
// the statement's bind slots (from 1) in its number field.
//
// Nothing is thrown; a text that is not one statement gives an error with its place.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SQLPresult {
    std::vector<uint8_t> tree;  // the finished block
    uint8_t kind = 0;           // its statement kind
    int bindCount = 0;
    std::string error;          // empty on success
    int errorAt = 0;            // byte offset of the fault in the text
};

// Parses a whole text; false (with the error filled) when it is not one statement.
bool SQLPparse(const std::string& text, SQLPresult& out);
