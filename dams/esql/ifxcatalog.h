// dams/esql/ifxcatalog: the schema of views with which the ESQL runtime layer and the object
// interface layer answer their clients' catalog questions (systables, syscolumns, sysindexes,
// sysconstraints, ...) from PostgreSQL's catalog. Names keep PostgreSQL's case, which is the
// lower case these clients expect; only the relations visible on the session's search path are
// listed, as one database's catalog lists its own.
#pragma once

#include <string>
#include <vector>

namespace ifxcat {

inline constexpr const char* catalogSchema = "zv_ifx_catalog";
inline constexpr int catalogVersion = 2;
const std::vector<std::string>& catalogStatements();

// Server type codes of the catalog (coltype) and of described results.
enum : int {
    typeChar = 0, typeSmallint = 1, typeInteger = 2, typeFloat = 3, typeSmallfloat = 4, typeDecimal = 5,
    typeSerial = 6, typeDate = 7, typeMoney = 8, typeDatetime = 10, typeByte = 11, typeText = 12, typeVarchar = 13,
    typeInterval = 14, typeBoolean = 45, typeNotNull = 256
};
// The qualifier of a datetime year to fraction(3), as its catalog length holds it.
inline constexpr int datetimeQualifier = 4365;

}  // namespace ifxcat
