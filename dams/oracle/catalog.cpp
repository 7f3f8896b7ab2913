// Catalog queries of the OCI modules: the server's tables, views, a table's columns and its
// indexes, as queries of the module's own run through the same prepare, execute and fetch steps
// as the host's statements. Which query runs depends on the dialect, on whether all owners' or
// the user's objects are described, and for columns on the server release.
#include <cstdio>
#include <cstring>

#include "dams/oracle/ocidam.h"

namespace oci {

namespace {

// Reported by convertColumnList as the length of LONG and large object columns, in place of the
// length in the dictionary.
constexpr int32_t longColumnLength = 10000000;
// The last offset at which the word "Release" is looked for. It takes 7 characters, so a match
// ends by offset 999 and fits in a row of versionWidth.
constexpr size_t releaseSearchEnd = 992;
constexpr int32_t versionWidth = 1000;

// Runs a catalog query on the host's own cursor, so its rows are fetched like those of any
// statement. The caller reopens the cursor first. A prepare that finds no statement is turned into
// a plain failure here.
int32_t runQuery(DAMcursor& c, const std::string& sql)
{
    // The record carries the length as 16 bits, so it is capped: a text of 40000 characters would
    // be passed as 32767 instead of wrapping to a negative number.
    DAMprepareRecord r{sql.c_str(), int16_t(std::min<size_t>(sql.size(), 32767)), 0, nullptr};
    int32_t status = DAMprepare(c, &r);
    if (status == statusNoStatement)
        status = statusFailed;
    if (status == statusOk)
        status = DAMexecute(c, nullptr);
    return status;
}

// Splits at the first dot: "SALES.ORDERS" gives owner SALES and table ORDERS, and "A.B.C" gives A
// and "B.C". Without a dot the owner is the connection's user, in whatever case it was stored.
void splitOwnerTable(const DAMconnection& conn, const std::string& name, std::string& owner, std::string& table)
{
    size_t dot = name.find('.');
    if (dot == std::string::npos) {
        owner = conn.userName;
        table = name;
    } else {
        owner = name.substr(0, dot);
        table = name.substr(dot + 1);
    }
}

// The release class of the server: 2 from release 7.3 on, else 1.
int releaseClass(DAMcursor& c)
{
    // The version is read on a separate statement. If that fails or returns nothing, the first
    // class is assumed and the error is cleared, so that the host is not told of a failure in a
    // query it never asked for.
    std::vector<std::string> rows;
    if (!callQueryTexts(c, "select * from v$version", rows, versionWidth) || rows.empty()) {
        clearError(c);
        return 1;
    }
    const std::string& text = rows[0];
    for (size_t p = 0; p + 7 <= text.size() && p <= releaseSearchEnd; ++p) {
        if (text.compare(p, 7, "Release") != 0)
            continue;
        // The word and a space take 8 characters, so the major digit is at p + 8 and the minor one
        // at p + 10. "Release 7.3" gives '7' and '3', hence 2, while "Release 7.2" gives 1 and
        // "Release 8.1" gives 2. A text that stops short yields 0, which ends in the first class.
        char major = p + 8 < text.size() ? text[p + 8] : 0;
        char minor = p + 10 < text.size() ? text[p + 10] : 0;
        if (major == '7')
            return minor > '2' ? 2 : 1;
        // A two-digit release (10 and up) begins with 1: the first class.
        return major > '7' ? 2 : 1;
    }
    return 1;
}

// Builds the column list with a key mark for each column. Subquery x holds the columns with their
// comments, subquery y pairs column names with marks, and the two are joined on the name. The mark
// is YY for a primary key of one column, YN for a column with a one-column index that is not such
// a key, and NN for the rest.
std::string keyedColumnsQuery(const std::string& t, const std::string& o, bool all)
{
    const std::string p = all ? "all_" : "user_";
    // Adds an owner test for the all_ views and nothing for the user_ ones, since user_tab_columns
    // has no owner column. Each test text starts with the quote that closes the table name before
    // it, and the text after the call closes whichever literal came last, so the quotes balance in
    // both cases.
    auto owner = [&](const char* test) { return all ? std::string(test) + o : std::string(); };
    // The quoted numbers fix the order of the result. Alias "8", the column's position in the
    // table, exists only for the sorting at the end and is not returned.
    std::string q = "select \"1\", \"2\", \"3\", \"4\", \"5\", \"6\", \"7\" from ";
    q += "(select a.column_name \"1\", a.data_type \"2\", a.data_length \"3\", a.data_scale \"4\", a.nullable \"5\", "
         "b.comments \"7\", a.column_id \"8\" ";
    q += "from " + p + "tab_columns a, " + p + "col_comments b where a.table_name='" + t + owner("' and a.owner='") +
         "' and (b.column_name=a.column_name and b.table_name='" + t + owner("' and b.owner='");
    q += "')) x, (select column_name, 'YY' \"6\" from " + p + "cons_columns c, ";
    q += p + "constraints d where c.constraint_name not in ";
    // A constraint that has a column in position 2 spans several columns and is excluded: a key on
    // (a) marks a with YY, but a key on (a, b) marks neither that way.
    q += "(select e.constraint_name from " + p + "cons_columns e, " + p + "constraints f ";
    q += "where e.table_name='" + t + owner("' and e.owner='") + "' and f.constraint_name=e.constraint_name ";
    q += "and f.constraint_type='P' and e.position=2) and c.table_name='" + t + owner("' and c.owner='") +
         "' and d.constraint_name=c.constraint_name and d.constraint_type='P' union ";
    // The second part of the union uses the same position test on indexes, then takes out the
    // columns that the first part has already marked.
    q += "select column_name, 'YN' from " + p + "ind_columns where table_name='" + t + owner("' and table_owner='") +
         "'and index_name not in (select index_name from user_ind_columns ";
    q += "where column_position=2) and column_name not in (select i.column_name ";
    q += "from " + p + "cons_columns i, " + p + "constraints j ";
    q += "where i.constraint_name not in (select g.constraint_name ";
    q += "from " + p + "cons_columns g, " + p + "constraints h where g.table_name='" + t + owner("' and g.owner='") +
         "' and h.constraint_name=g.constraint_name ";
    q += "and h.constraint_type='P' and g.position=2) ";
    q += "and i.table_name='" + t + owner("' and i.owner='") + "' and j.constraint_name=i.constraint_name ";
    q += "and j.constraint_type='P') union ";
    // The third part gives NN to the columns found in no one-column index. Without it, the join
    // with x would drop those columns from the list.
    q += "select column_name, 'NN' from " + p + "tab_columns where table_name='" + t + owner("' and owner='") +
         "' and column_name not in (select column_name from " + p + "ind_columns ";
    q += "where table_name='" + t + "' and index_name not in (select index_name from " + p + "ind_columns ";
    q += "where column_position=2)) and table_name='" + t + "') y where x.\"1\" = y.column_name order by x.\"8\"";
    return q;
}

// How a dictionary type is reported: text is the number that replaces its name, character says
// that its length is passed on, and isLong replaces that length with longColumnLength.
struct typeTextEntry {
    const char* name;
    int32_t text;
    bool character, isLong;
};
// Entries are matched as prefixes and the longest match wins, so their order does not matter. A
// type that matches none of them is reported as textCharacter.
constexpr typeTextEntry typeTexts[] = {
    {"VARCHAR2", textCharacter, true, false}, {"CHAR", textCharacter, true, false},
    {"VARCHAR", textCharacter, true, false},  {"CHARZ", textCharacter, true, false},
    {"MLSLABEL", textCharacter, true, false}, {"ROWID", textCharacter, true, false},
    {"NUMBER", textNumber, false, false},     {"FLOAT", textFloat, false, false},
    {"DATE", textDate, false, false},         {"RAW", textRaw, true, false},
    {"LONG RAW", textLongRaw, true, false},   {"LONG", textLong, true, true},
    {"CLOB", textCharacter, true, true},      {"NCLOB", textCharacter, true, true},
    {"BLOB", textRaw, true, true},            {"BFILE", textRaw, true, true},
};

// The text of a cell (at most 255 characters) whatever its kind.
std::string cellText(DAMcursor& c, size_t column, int32_t row)
{
    DAMcolumn& col = c.selectColumns[column];
    // A null cell reads as an empty text, so callers cannot tell it from an empty value.
    if (col.indicators && col.indicators[row] == -1)
        return std::string();
    const uint8_t* p = static_cast<const uint8_t*>(col.data) + size_t(row) * size_t(col.elementSize);
    if (col.transferType == DAMxferDouble) {
        // The cell is copied out because its address need not be aligned for a double.
        double v;
        std::memcpy(&v, p, 8);
        char t[32];
        std::snprintf(t, sizeof t, "%.15g", v);
        return t;
    }
    const columnInfo& info = c.columnInfos[column];
    // Without returned lengths the size of the value is unknown, and the cell reads as empty.
    size_t n = info.returnedLengths.empty() ? 0 : info.returnedLengths[size_t(row)];
    return std::string(reinterpret_cast<const char*>(p), std::min<size_t>(n, 255));
}

// Overwrites a fetched cell in place. The text is cut to the cell, so 8 characters in a cell of 5
// keep the first 5, and no terminator is written, which leaves the length entry to tell where it
// ends. The indicator is cleared, so a cell that was null becomes an empty text.
void putText(DAMcolumn& col, int32_t row, const std::string& text)
{
    uint8_t* p = static_cast<uint8_t*>(col.data) + size_t(row) * size_t(col.elementSize);
    size_t n = std::min<size_t>(text.size(), size_t(col.elementSize));
    std::memcpy(p, text.data(), n);
    if (col.lengths)
        col.lengths[row] = int32_t(n);
    if (col.indicators)
        col.indicators[row] = 0;
}

// Writes four bytes in the machine's own byte order whatever elementSize says, so the cell must
// have room for them. As in putText, a null cell stops being null.
void putNumber(DAMcolumn& col, int32_t row, int32_t number)
{
    uint8_t* p = static_cast<uint8_t*>(col.data) + size_t(row) * size_t(col.elementSize);
    std::memcpy(p, &number, 4);
    if (col.lengths)
        col.lengths[row] = 4;
    if (col.indicators)
        col.indicators[row] = 0;
}

}  // namespace

// The tables or the views of the login, as the cursor's result.
static int32_t tableList(DAMcursor& c, bool views)
{
    DAMconnection& conn = *c.connection;
    c.returnsRows = 1;
    c.isBlock = 0;
    if (reopenCursor(c) != statusOk)
        return statusFailed;
    c.isCatalog = 1;
    std::string sql;
    // The dialect decides first, and describeTables matters only when neither special dialect
    // applies. With describeAll the names come back as OWNER.NAME, the form that splitOwnerTable
    // takes apart when such a name is passed to DAMgetColumns or DAMgetIndexes.
    if (conn.dbVersion == dialectOracle5) {
        sql = views ? "select tname from tab where tabtype = 'VIEW' order by tname"
                    : "select tname from tab where tabtype='TABLE' order by tname";
    } else if (conn.dbVersion == dialectGateway) {
        // The flag tells how the gateway spells its table types: in full as 'TABLE' and 'VIEW', or
        // as the single letters 'T' and 'V'.
        bool sim = (conn.dbFlags & gatewaySimFlag) != 0;
        sql = std::string("select table_name from accessible_tables where table_type = ") +
              (views ? (sim ? "'VIEW'" : "'V'") : (sim ? "'TABLE'" : "'T'")) + " order by table_name";
    } else if (c.describeTables == describeAll) {
        sql = views ? "select owner || '.' || view_name from all_views order by view_name"
                    : "select owner || '.' || table_name from all_tables order by table_name";
    } else {
        sql = views ? "select view_name from user_views order by view_name"
                    : "select table_name from user_tables order by table_name";
    }
    return runQuery(c, sql);
}

int32_t DAMgetTables(DAMcursor& c) { return tableList(c, false); }

int32_t DAMgetViews(DAMcursor& c) { return tableList(c, true); }

// Lists indexed columns as column name, index name and position. Option 0 asks for unique indexes,
// 1 for non-unique ones and 2 for both. A missing table name or an option outside that range is
// refused before the cursor is touched.
int32_t DAMgetIndexes(DAMcursor& c, const DAMindexesRecord* r)
{
    if (!r || !r->table || !*r->table || !r->option || *r->option < 0 || *r->option > 2)
        return statusFailed;
    DAMconnection& conn = *c.connection;
    const int32_t kind = *r->option;
    c.returnsRows = 1;
    c.isBlock = 0;
    std::string name = upperText(r->table);
    if (reopenCursor(c) != statusOk)
        return statusFailed;
    // The mark is set before the query runs and put back to kindHost if it fails, so that the
    // cursor is not taken for an index list it does not hold.
    c.statementKind = kindIndexList;
    std::string owner, t;
    // Only the describeAll query uses the split owner and table. The others compare the whole
    // name, so an owner prefix would be taken as part of the table name.
    splitOwnerTable(conn, name, owner, t);
    std::string sql;
    if (conn.dbVersion == dialectOracle5) {
        sql = "select colnames,iname,seq from indexes where tname='" + name +
              (kind == 0 ? "' and indextype='UNIQUE'" : kind == 1 ? "' and indextype='NONUNIQUE'" : "'");
    } else if (conn.dbVersion == dialectGateway) {
        bool sim = (conn.dbFlags & gatewaySimFlag) != 0;
        // The gateway query supplies constants for the column name and the position, which keeps
        // the result at the same three columns as the other dialects.
        sql = "select ' ', index_name, '1' from all_indexes where table_name='" + name;
        if (kind == 0)
            sql += sim ? "' and uniqueness='UNIQUE'" : "' and uniqueness='U'";
        else if (kind == 1)
            sql += sim ? "' and uniqueness='NONUNIQUE'" : "' and uniqueness='D'";
        else
            sql += "'";
    } else if (c.describeTables != describeAll) {
        sql = "select user_ind_columns.column_name, user_ind_columns.index_name, "
              "user_ind_columns.column_position from user_ind_columns "
              "where user_ind_columns.index_name IN "
              "(select user_indexes.index_name from user_indexes "
              "where user_indexes.table_name='" +
              name +
              (kind == 0   ? "' and user_indexes.uniqueness='UNIQUE')"
               : kind == 1 ? "' and user_indexes.uniqueness='NONUNIQUE')"
                           : "')");
    } else {
        // The test is on the owner of the table, which can differ from the owner of the index.
        sql = "select all_ind_columns.column_name, all_ind_columns.index_name, "
              "all_ind_columns.column_position from all_ind_columns "
              "where all_ind_columns.index_name IN "
              "(select all_indexes.index_name from all_indexes "
              "where all_indexes.table_name='" +
              upperText(t) + "' and all_indexes.table_owner='" + upperText(owner) +
              (kind == 0   ? "' and all_indexes.uniqueness='UNIQUE')"
               : kind == 1 ? "' and all_indexes.uniqueness='NONUNIQUE')"
                           : "')");
    }
    int32_t status = runQuery(c, sql);
    if (status != statusOk)
        c.statementKind = kindHost;
    return status;
}

// Works in steps on one cursor: find the server's release class, prove with a count that the table
// can be read, then run the column query for the dialect. The cursor is reopened before each query
// it runs, and any failure on the way ends the call.
int32_t DAMgetColumns(DAMcursor& c, const char* table)
{
    if (!table || !*table)
        return statusFailed;
    DAMconnection& conn = *c.connection;
    c.returnsRows = 1;
    c.isBlock = 0;
    if (reopenCursor(c) != statusOk)
        return statusFailed;
    int cls = releaseClass(c);
    if (reopenCursor(c) != statusOk)
        return statusFailed;
    // The table must be readable.
    if (runQuery(c, std::string("select count(*) from ") + table) != statusOk)
        return statusFailed;
    // The count ran on this same cursor, so it is made ready again before the real query.
    c.returnsRows = 1;
    if (reopenCursor(c) != statusOk)
        return statusFailed;
    c.statementKind = kindColumnList;
    std::string owner, t;
    splitOwnerTable(conn, upperText(table), owner, t);
    // Only describeAll on an ordinary dialect separates the owner: "sales.orders" then gives
    // ORDERS here and SALES below. In the other cases the name is used whole, dot included.
    const std::string T = upperText(conn.dbVersion == dialectOracle5 || conn.dbVersion == dialectGateway ||
                                            c.describeTables != describeAll
                                        ? std::string(table)
                                        : t);
    const std::string O = upperText(owner);
    std::string sql;
    if (conn.dbVersion == dialectOracle5) {
        // Every variant starts with name, type, length, scale and null flag in this order, because
        // the code below and convertColumnList address them by index 0 to 4. What follows those
        // five varies.
        sql = "select cname,coltype,width,scale,nulls,remarks from col where tname='" + T + "' order by colno";
    } else if (conn.dbVersion == dialectGateway) {
        sql = "select column_name, data_type, data_length, data_scale, nullable, ' ', ' ' from accessible_columns"
              " where table_name = '" +
              T + "'  order by column_id";
    } else if (cls == 2) {
        sql = keyedColumnsQuery(T, O, c.describeTables == describeAll);
    } else if (c.describeTables != describeAll) {
        sql = "select user_tab_columns.column_name, user_tab_columns.data_type, user_tab_columns.data_length,"
              " user_tab_columns.data_scale, user_tab_columns.nullable, '', user_col_comments.comments from "
              "user_tab_columns, user_col_comments where user_tab_columns.table_name='" +
              T + "' and (user_col_comments.column_name=user_tab_columns.column_name and user_col_comments.table_name='" +
              T + "') order by user_tab_columns.column_id";
    } else {
        sql = "select all_tab_columns.column_name,all_tab_columns.data_type, all_tab_columns.data_length,"
              "all_tab_columns.data_scale, all_tab_columns.nullable, all_col_comments.comments from all_tab_columns, "
              "all_col_comments where (all_tab_columns.table_name = '" +
              T + "' and all_tab_columns.owner = '" + O +
              "' and all_tab_columns.owner=all_tab_columns.owner ) and (all_col_comments.column_name="
              "all_tab_columns.column_name and all_col_comments.table_name='" +
              T + "' and all_col_comments.owner = '" + O + "' ) order by all_tab_columns.column_id";
    }
    int32_t status = runQuery(c, sql);
    // The transfer types are changed to what convertColumnList leaves in the cells: numbers in
    // columns 1 and 4, characters in 2 and 3. The memory layout is not touched here.
    if (status == statusOk && c.selectColumns.size() >= 5) {
        // The host reads the type and the null flag as text numbers, the length and scale as text.
        c.selectColumns[1].transferType = DAMxferTextNumber;
        c.selectColumns[4].transferType = DAMxferTextNumber;
        for (size_t k : {size_t(2), size_t(3)}) {
            c.selectColumns[k].transferType = DAMxferChars;
            c.selectColumns[k].hostType = hostChar;
        }
    }
    return status;
}

// Rewrites a fetched batch of the column list in place, turning type names and null flags into
// numbers and blanking lengths and scales that do not apply. It may run only once for each batch,
// since a second pass would read the numbers it wrote as type names.
void convertColumnList(DAMcursor& c)
{
    if (c.selectColumns.size() < 5)
        return;
    for (int32_t row = 0; row < c.rowsInBatch; ++row) {
        std::string type = upperText(cellText(c, 1, row));
        std::string length, scale;
        // The number columns were fetched as doubles: their text first, before any rewrite.
        DAMcolumn& lengthCol = c.selectColumns[2];
        DAMcolumn& scaleCol = c.selectColumns[3];
        // Decides by moduleWord, the type the column was fetched as, because DAMgetColumns has
        // already set transferType to characters. Going by transferType, cellText would return the
        // raw bytes of the double. A value of 22.0 becomes "22".
        auto numberText = [&](DAMcolumn& col, size_t k) {
            if (col.indicators && col.indicators[row] == -1)
                return std::string();
            if (uint16_t(col.moduleWord) == ociTypeFloat) {
                const uint8_t* p = static_cast<const uint8_t*>(col.data) + size_t(row) * size_t(col.elementSize);
                double v;
                std::memcpy(&v, p, 8);
                char t[32];
                std::snprintf(t, sizeof t, "%.0f", v);
                return std::string(t);
            }
            return cellText(c, k, row);
        };
        length = numberText(lengthCol, 2);
        scale = numberText(scaleCol, 3);
        // The last of the reads: every cell needed is copied out before the first put below
        // overwrites one.
        std::string nullable = cellText(c, 4, row);
        const typeTextEntry* found = nullptr;
        // "LONG RAW" matches both LONG and LONG RAW, and the longer name wins. In the same way
        // "VARCHAR2" is not taken for VARCHAR.
        for (const typeTextEntry& e : typeTexts)
            if (type.compare(0, std::strlen(e.name), e.name) == 0 && (!found || std::strlen(e.name) > std::strlen(found->name)))
                found = &e;
        putNumber(c.selectColumns[1], row, found ? found->text : textCharacter);
        bool character = !found || found->character;
        bool number = found && (found->text == textNumber || found->text == textFloat);
        if (found && found->isLong)
            length = std::to_string(longColumnLength);
        // A NUMBER with length 22 and scale 2 keeps only the scale "2", a VARCHAR2 of 30 keeps
        // only the length "30", and a DATE ends with both empty.
        putText(lengthCol, row, character ? length : std::string());
        putText(scaleCol, row, number ? scale : std::string());
        // Only a flag that begins with Y counts as nullable; an empty or null flag is reported as
        // textNotNull.
        putNumber(c.selectColumns[4], row, !nullable.empty() && nullable[0] == 'Y' ? textNullable : textNotNull);
    }
}

}  // namespace oci
