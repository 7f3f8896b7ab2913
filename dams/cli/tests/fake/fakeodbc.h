// A recording stand-in of the ODBC 3 call interface, for what no PostgreSQL server shows: the
// SQL types the module binds, the server's own long types (CLOB, BLOB), a version 8 server, and
// whether a call reached the driver at all. Each call is written to a log as one line; a test
// scripts the result columns and rows a statement gives.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fakeodbc {

struct column {
    std::string name;
    short sqlType;
    unsigned long size;
    short digits = 0;
};

struct script {
    std::string dbmsVersion = "08.01.0000";
    std::vector<column> columns;                          // of every statement executed
    std::vector<std::vector<std::optional<std::string>>> rows;  // values as text or bytes; none is null
    long rowCount = 0;
    bool connectFails = false;
    bool failAttribute = false;  // SQLSetStmtAttr and SQLSetConnectAttr refuse
    bool serverTypes = true;     // SQLGetTypeInfo finds the server's own long types
};

// The script the next calls follow, and the log of every call since the last reset.
script& current();
std::vector<std::string>& log();
void reset();
// The log lines that start with a call's name.
std::vector<std::string> calls(const std::string& name);

}  // namespace fakeodbc
