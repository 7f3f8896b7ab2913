// Catalog queries, type names, information rows and keyword commands of the ESQL module: the
// system catalog queries and the result layouts they hand to the host.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dams/esql/esqldam.h"
#include "dams/esql/ifxcatalog.h"

namespace esql {

namespace {

constexpr int32_t nameLength = 24;
constexpr int32_t infoMax = 24;
constexpr int32_t commandMax = 256;
// A position beyond the columns of any index query row (9 or 17), so that the first fetch starts
// by reading a server row.
constexpr int16_t partsStart = 99;

// Changes the caller's own buffer and touches ASCII letters only; a null pointer is accepted.
void lowerInPlace(char* text)
{
    for (char* p = text; p && *p; ++p)
        if (*p >= 'A' && *p <= 'Z')
            *p = char(*p - 'A' + 'a');
}

// Prepares the query, marks the cursor with its catalog mode and executes it. The mode flag is
// what catalogLayout, fetchCatalogRow and describeCatalog later choose their layout by. With
// setFlagOnFailure the flag is set even when prepare fails, while the failing status is still
// returned.
int32_t runCatalog(DAMcursor& c, const std::string& sql, int flag, bool setFlagOnFailure = false)
{
    int32_t status = prepare(c, sql.c_str());
    if (status == statusOk || setFlagOnFailure)
        c.catalogMode[flag] = 1;
    if (status != statusOk)
        return status;
    // The part position of an earlier index query must not carry over, or the first fetch would
    // read parts from a row not yet fetched.
    if (flag == catalogIndexes)
        c.partPosition = partsStart;
    return execute(c, nullptr);
}

// The caller must make sure that selectColumns already holds an entry i; the index is not checked
// here.
void setColumn(DAMcursor& c, int i, int16_t hostType, int16_t transfer, int32_t length)
{
    DAMcolumn& col = c.selectColumns[size_t(i)];
    col.hostType = hostType;
    col.transferType = transfer;
    col.elementSize = length;
}

// The server row's column k as text (the output buffer as the fetch filled it).
std::string serverText(DAMcursor& c, int k)
{
    esqlDescriptorEntry& e = c.descriptorArea->entries[k];
    // An indicator of -1 means SQL null, which comes back as empty text; serverNull tells the two
    // apart.
    if (e.indicator && *e.indicator == -1)
        return std::string();
    if (e.type == esqlDouble) {
        double v;
        // Copying the bytes avoids reading a double through a pointer that may not be aligned for
        // one.
        std::memcpy(&v, e.data, 8);
        char t[32];
        std::snprintf(t, sizeof t, "%.0f", v);
        return t;
    }
    // The data is read up to its zero byte, and the blanks that pad fixed-length character columns
    // are then removed.
    std::string t = e.data ? std::string(e.data) : std::string();
    while (!t.empty() && t.back() == ' ')
        t.pop_back();
    return t;
}

bool serverNull(DAMcursor& c, int k)
{
    esqlDescriptorEntry& e = c.descriptorArea->entries[k];
    return e.indicator && *e.indicator == -1;
}

// Marks the first array element only, since a catalog fetch hands over one row at a time. Hosts
// that bound no indicators or lengths are passed over.
void setNull(DAMcolumn& col)
{
    if (col.indicators)
        col.indicators[0] = -1;
    if (col.lengths)
        col.lengths[0] = 0;
}

// Skips blanks, then reads up to a blank, comma or angle bracket and leaves i on that delimiter.
// From i = 1 in "<QUIET>" it returns QUIET with i = 6, on the closing bracket, which command then
// checks.
std::string word(const std::string& text, size_t& i)
{
    while (i < text.size() && text[i] == ' ')
        ++i;
    std::string w;
    while (i < text.size() && text[i] != ' ' && text[i] != ',' && text[i] != '<' && text[i] != '>')
        w += text[i++];
    return w;
}

std::string upper(std::string s)
{
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z')
            ch = char(ch - 'a' + 'A');
    return s;
}

// Cuts the text to the answer size less its zero byte and reports the length of what was stored,
// not of the full text.
void reply(DAMinfoRowRecord* r, const std::string& text)
{
    std::snprintf(r->answer, DAM_INFO_ANSWER_SIZE, "%s", text.c_str());
    *r->length = int32_t(std::strlen(r->answer));
}

}  // namespace

int32_t tables(DAMcursor& c, bool views)
{
    return runCatalog(c,
                      views ? "select tabname from systables where tabtype='V' order by tabname"
                            : "select tabname from systables where tabtype='T' order by tabname",
                      views ? catalogViews : catalogTables);
}

int32_t columns(DAMcursor& c, char* table)
{
    if (!table)
        return statusFailed;
    // The host's own text is lowered here, unlike in indexes, which works on a copy.
    lowerInPlace(table);
    // The name is cut to 128 characters, which keeps the whole statement within this buffer.
    char sql[512];
    std::snprintf(sql, sizeof sql,
                  "select colname, coltype, collength, colno from syscolumns where tabid=(select tabid from systables "
                  "where tabname='%s') order by colno",
                  std::string(table).substr(0, 128).c_str());
    // The columns flag is wanted even if prepare fails, hence the last argument.
    return runCatalog(c, sql, catalogColumns, true);
}

// Builds one query that returns a row for each index: its name and then the names of its key
// columns, one per part. fetchCatalogRow later splits such a row into one host row for each part.
int32_t indexes(DAMcursor& c, const DAMindexesRecord* r)
{
    if (!r || !r->table)
        return statusFailed;
    std::string table = r->table;
    for (char& ch : table)
        if (ch >= 'A' && ch <= 'Z')
            ch = char(ch - 'A' + 'a');
    // The standard variant is asked for 8 parts per index and others for 16, giving server rows of
    // 9 or 17 columns.
    const bool standard = c.connection->serverVariant == variantStandard;
    std::string sql = "select x.idxname, a.colname, b.colname, c.colname, d.colname, e.colname, f.colname, g.colname, "
                      "h.colname ";
    if (!standard)
        sql += ", i.colname, j.colname, k.colname, l.colname, m.colname, n.colname, o.colname, p.colname ";
    // The outer joins keep an index that has fewer parts than the query asks for: an unused part
    // matches no column and comes back null, which fetchCatalogRow takes as the end of the parts.
    sql += "from  sysindexes x, outer syscolumns a, outer syscolumns b, outer syscolumns c, outer syscolumns d, outer "
           "syscolumns e, outer syscolumns f, outer syscolumns g, outer syscolumns h ";
    if (!standard)
        sql += ",outer syscolumns i, outer syscolumns j, outer syscolumns k, outer syscolumns l, outer syscolumns m, "
               "outer syscolumns n, outer syscolumns o, outer syscolumns p ";
    sql += "where x.tabid=(select tabid from systables where tabname='" + table.substr(0, 128);
    sql += "') and (a.tabid=x.tabid and a.colno=x.part1) and (b.tabid=x.tabid and b.colno=x.part2) and (c.tabid=x.tabid "
           "and c.colno=x.part3) and (d.tabid=x.tabid and d.colno=x.part4) and (e.tabid=x.tabid and e.colno=x.part5)";
    sql += "and (f.tabid=x.tabid and f.colno=x.part6) and (g.tabid=x.tabid and g.colno=x.part7) and (h.tabid=x.tabid "
           "and h.colno=x.part8) ";
    if (!standard) {
        const char* aliases = "ijklmnop";
        for (int k = 0; k < 8; ++k) {
            char part[96];
            // The aliases continue where h and part8 stopped: k = 0 joins i to part9 and k = 7
            // joins p to part16.
            std::snprintf(part, sizeof part, "and (%c.tabid=x.tabid and %c.colno=x.part%d) ", aliases[k], aliases[k], k + 9);
            sql += part;
        }
    }
    // Option 0 asks for unique indexes and 1 for the others; another value, or no option, lists
    // both kinds.
    int32_t kind = r->option ? *r->option : 2;
    if (kind == 0)
        sql += " and idxtype = 'U'";
    else if (kind == 1)
        sql += " and idxtype <> 'U'";
    sql += " order by idxname";
    return runCatalog(c, sql, catalogIndexes);
}

// Sets the host types of the result columns for the active catalog mode. The order and number of
// columns must agree with describeCatalog and with what fetchCatalogRow writes. Tables and views
// share the last branch, a single name column.
void catalogLayout(DAMcursor& c)
{
    if (c.catalogMode[catalogColumns]) {
        // The name takes the length the server described, or 129 bytes when there is no
        // description yet.
        int32_t nameSize = c.descriptorArea && c.descriptorArea->count > 0 ? c.descriptorArea->entries[0].length : 129;
        setColumn(c, 0, hostChar, DAMxferChars, nameSize);
        setColumn(c, 1, hostChar, DAMxferTextNumber, 4);
        setColumn(c, 2, hostInteger, DAMxferInt32, 4);
        setColumn(c, 3, hostInteger, DAMxferInt32, 4);
        setColumn(c, 4, hostChar, DAMxferTextNumber, 4);
        setColumn(c, 5, hostChar, DAMxferChars, 1);
        setColumn(c, 6, hostChar, DAMxferChars, 1);
    } else if (c.catalogMode[catalogIndexes]) {
        setColumn(c, 0, hostChar, DAMxferChars, nameLength);
        setColumn(c, 1, hostChar, DAMxferChars, nameLength);
        setColumn(c, 2, hostInteger, DAMxferInt8, 1);
    } else if (!c.selectColumns.empty()) {
        setColumn(c, 0, hostChar, DAMxferChars, c.descriptorArea->entries[0].length);
    }
}

// Fetches one host row. Tables, views and columns take one server row each, but an index row is
// spread over several calls, with partPosition and indexName in the cursor carrying the state
// between them.
int32_t fetchCatalogRow(DAMcursor& c, int16_t direction)
{
    if (c.catalogMode[catalogIndexes]) {
        // Positions count the server row's columns from 1: the index name, then its parts.
        const int columns = c.descriptorArea->count;
        // For an index on two columns, the start value 99 forces a server fetch; position 1 yields
        // the name, position 2 the first part and position 3 the second. The next call finds
        // position 4 null, jumps back to 99 and fetches the next index.
        for (;;) {
            // The range is tested before the entry is read, because the start value lies outside
            // the descriptor.
            if (c.partPosition >= 1 && c.partPosition <= columns && serverNull(c, c.partPosition - 1))
                c.partPosition = partsStart;
            // This also ends an index that uses all its parts: with 17 columns the position
            // reaches 18 without ever meeting a null.
            if (c.partPosition > columns) {
                if (int32_t e = fetchServerRow(c, direction))
                    return e;
                c.partPosition = 1;
            }
            if (c.partPosition == 1) {
                // The name is kept in the cursor because the calls for the later parts fetch no
                // new server row.
                c.indexName = serverText(c, 0);
                c.partPosition = 2;
                // Going round again applies the null test to the first part too, so an index
                // without a part name gives no host row.
                continue;
            }
            int p = c.partPosition;
            std::string column = serverText(c, p - 1);
            setHostText(c.selectColumns[0], column.c_str(), column.size());
            setHostText(c.selectColumns[1], c.indexName.c_str(), c.indexName.size());
            // Server column 2 holds the first part, so the position reported to the host is one
            // less than the server column.
            setHostInt(c.selectColumns[2], p - 1, DAMxferInt8);
            c.partPosition = int16_t(p + 1);
            // Later parts come without a server fetch, so the count of held rows is set here for
            // each one.
            if (c.selectList)
                c.selectList->rowsHeld = 1;
            return statusOk;
        }
    }
    if (int32_t e = fetchServerRow(c, direction))
        return e;
    if (c.catalogMode[catalogColumns]) {
        std::string name = serverText(c, 0);
        int coltype = std::atoi(serverText(c, 1).c_str());
        int length = std::atoi(serverText(c, 2).c_str());
        // A NOT NULL column has typeNotNull added to its type number, and the remainder is the
        // type itself: typeNotNull + 2 is an integer column that refuses nulls.
        bool notNull = coltype >= ifxcat::typeNotNull;
        int t = coltype % ifxcat::typeNotNull;
        // Type numbers without a case below are reported as textOther.
        int32_t text = textOther;
        switch (t) {
        case 0: text = textCharacter; break;
        case 1:
        case 2: text = textInteger; break;
        case 3:
        case 4: text = textFloat; break;
        case 5:
        case 8: text = textNumber; break;
        case 6: text = textSerial; break;
        case 7: text = textDate; break;
        case 10: text = textDatetime; break;
        case 11: text = textBinary; break;
        case 12:
        case 13:
        case 14: text = textCharacter; break;
        default: break;
        }
        setHostText(c.selectColumns[0], name.c_str(), name.size());
        setHostInt(c.selectColumns[1], text, DAMxferTextNumber);
        // The length is given for character-like and unlisted types and is null for numbers and
        // dates. For type 13, a varchar, Informix packs the reserved space into the high byte and
        // the maximum size into the low one: 2580 is 10 * 256 + 20, a varchar of 20.
        if (t == 0 || t == 9 || t > 14)
            setHostInt(c.selectColumns[2], length, DAMxferInt32);
        else if (t == 13)
            setHostInt(c.selectColumns[2], length & 0xFF, DAMxferInt32);
        else if (t == 14)
            setHostInt(c.selectColumns[2], 25, DAMxferInt32);
        else
            setNull(c.selectColumns[2]);
        // Integer types have 0 decimal places. For types 5 and 8 the length packs precision and
        // scale: 2050 is 8 * 256 + 2, so 2 places are reported.
        if (t == 1 || t == 2 || t == 6)
            setHostInt(c.selectColumns[3], 0, DAMxferInt32);
        else if (t == 5 || t == 8)
            setHostInt(c.selectColumns[3], length & 0xFF, DAMxferInt32);
        else
            setNull(c.selectColumns[3]);
        setHostInt(c.selectColumns[4], notNull ? textNotNull : textNullable, DAMxferTextNumber);
        // The query selects nothing for Indexed and Remarks, so both are null in each row.
        setNull(c.selectColumns[5]);
        setNull(c.selectColumns[6]);
        return statusOk;
    }
    std::string name = serverText(c, 0);
    setHostText(c.selectColumns[0], name.c_str(), name.size());
    return statusOk;
}

// Describes the host's view of the result, not the server's columns: 7 for a column list, 3 for
// indexes and 1 for tables or views. Tables are the default when none of the other flags is set.
int32_t describeCatalog(DAMcursor& c, DAMhostDescribeRowFn proc)
{
    struct column {
        const char* name;
        int32_t text, length;
    };
    static const column columnsLayout[] = {
        {"Column name", textCharacter, 24}, {"Data type", textCharacter, 24}, {"Column length", textLength, 0},
        {"Decimal places", textLength, 0},  {"NULL/NOT NULL", textCharacter, 0}, {"Indexed", textCharacter, 0},
        {"Remarks", textCharacter, 0},
    };
    static const column indexLayout[] = {
        {"Column name", textCharacter, 24}, {"Index name", textCharacter, 24}, {"Position", textPosition, 0}};
    static const column tableLayout[] = {{"Table name", textCharacter, 24}};
    static const column viewLayout[] = {{"View name", textCharacter, 24}};
    const column* layout = tableLayout;
    int count = 1;
    if (c.catalogMode[catalogColumns]) {
        layout = columnsLayout;
        count = 7;
    } else if (c.catalogMode[catalogIndexes]) {
        layout = indexLayout;
        count = 3;
    } else if (c.catalogMode[catalogViews]) {
        layout = viewLayout;
    }
    for (int i = 0; i < count; ++i) {
        // The record is a local rebuilt for each column, so the callback must copy the fields it
        // wants to keep. Columns are numbered from 1, and a nonzero answer stops the description
        // and becomes the result.
        DAMdescribeRecord r{layout[i].name, layout[i].text, uint32_t(layout[i].length), 0, -1};
        if (int16_t answer = proc(i + 1, &r))
            return answer;
    }
    return statusOk;
}

// Writes the Informix type that a host type would be created as. An incomplete request is answered
// with statusOk and leaves the buffer alone.
int32_t typeName(const DAMcursor* c, const DAMtypeNameRecord* r)
{
    if (!r || !r->type || !r->buffer)
        return statusOk;
    // The host may ask before it has a session, in which case the default threshold applies.
    const int32_t threshold = c ? c->connection->textThreshold : defaultTextThreshold;
    const int s = r->type->subtype;
    const int32_t n = r->type->length;
    char text[64] = {};
    switch (r->type->type) {
    case 0:
    case 5:
    case 8:
    case 13:
    case 21:
        // The threshold is tested first, so it wins even below 256. With a threshold of 1000,
        // length 255 gives varchar(255), 256 gives char(256) and 1000 gives text.
        if (n >= threshold)
            std::snprintf(text, sizeof text, "text");
        else
            std::snprintf(text, sizeof text, n < 256 ? "varchar(%d)" : "char(%d)", n);
        break;
    case 1:
    case 4:
    case 9:
    case 10:
    case 12:
        // The subtype carries the decimal places, with 24 for floating: 2 gives decimal(15,2).
        if (s == 24)
            std::snprintf(text, sizeof text, "float");
        else if (s == 0)
            std::snprintf(text, sizeof text, "integer");
        else
            std::snprintf(text, sizeof text, "decimal(15,%d)", s);
        break;
    case 2:
    case 22: std::snprintf(text, sizeof text, "smallint"); break;
    case 3:
    case 6:
    case 7:
    case 17: std::snprintf(text, sizeof text, "datetime year to fraction"); break;
    case 23:
        // Just the low three bits count here, so subtype 14 is treated as 6 and gives hour to
        // minute.
        if ((s & 7) <= 2)
            std::snprintf(text, sizeof text, "date");
        else if ((s & 7) == 6)
            std::snprintf(text, sizeof text, "datetime hour to minute");
        else
            std::snprintf(text, sizeof text, "datetime year to fraction");
        break;
    case 24: std::snprintf(text, sizeof text, "serial"); break;
    case 25:
        // The low five bits hold the places: 34 & 31 is 2, giving decimal(15,2). Zero places stays
        // decimal(15,0) here rather than becoming integer.
        if ((s & 31) == 24)
            std::snprintf(text, sizeof text, "float");
        else
            std::snprintf(text, sizeof text, "decimal(15,%d)", s & 31);
        break;
    case 26: std::snprintf(text, sizeof text, (s & 32) ? "smallint" : "int"); break;
    default: std::snprintf(text, sizeof text, "byte"); break;
    }
    std::snprintf(r->buffer, 256, "%s", text);
    return statusOk;
}

// Answers a keyword query. The length field works both ways: the size of the keyword text on
// entry, the size of the answer on return. An unknown or empty keyword fails with an empty answer.
int32_t infoRow(DAMcursor&, DAMinfoRowRecord* r)
{
    if (!r || !r->length || !r->keyword || *r->length > infoMax)
        return statusFailed;
    // The text is taken by length, so it needs no zero byte, and it must be copied before the
    // length is cleared; a negative length counts as empty.
    std::string text(r->keyword, size_t(std::max(*r->length, 0)));
    *r->length = 0;
    r->answer[0] = 0;
    size_t end = text.find_first_of(" ,");
    // Only the keyword is raised to capitals; the rest keeps its case because names of environment
    // variables can depend on it.
    std::string keyword = upper(text.substr(0, end));
    std::string rest = end == std::string::npos ? std::string() : text.substr(end + 1);
    const esqlStatus* s = esqlStatusRecord();
    if (keyword == "VERSION")
        reply(r, versionText());
    else if (keyword == "VENDORAPI")
        reply(r, "Informix-Net 5.02");
    else if (keyword.size() == 8 && keyword.compare(0, 7, "SQLERRD") == 0 && keyword[7] >= '0' && keyword[7] <= '5')
        reply(r, std::to_string(s->counts[keyword[7] - '0']));
    else if (keyword.size() == 8 && keyword.compare(0, 7, "SQLWARN") == 0 && keyword[7] >= '0' && keyword[7] <= '7') {
        // A warning flag that is not set is a zero byte and is answered as empty text.
        char flag = s->warnings[keyword[7] - '0'];
        reply(r, flag ? std::string(1, flag) : std::string());
    } else if (keyword == "GETENV") {
        const char* v = esqlGetEnv(rest.c_str());
        // A variable that is not set also gives an empty answer with statusOk.
        reply(r, v ? v : "");
    } else
        return statusFailed;
    return statusOk;
}

// Carries out a command of the form "<KEYWORD> argument" on the connection, so its effect reaches
// every cursor that shares it. The length field is used as in infoRow.
int32_t command(DAMcursor& c, DAMinfoRowRecord* r)
{
    if (!r || !r->length || !r->keyword || *r->length > commandMax)
        return statusFailed;
    std::string text(r->keyword, size_t(std::max(*r->length, 0)));
    *r->length = 0;
    r->answer[0] = 0;
    size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    if (i >= text.size() || text[i] != '<')
        return statusFailed;
    ++i;
    std::string keyword = upper(word(text, i));
    // The bracket must follow the keyword directly: "< QUIET>" is accepted, since word skips
    // leading blanks, but "<QUIET >" is refused.
    if (i >= text.size() || text[i] != '>')
        return statusFailed;
    ++i;
    DAMconnection& conn = *c.connection;
    if (keyword == "DBVERSION") {
        std::string v = upper(word(text, i));
        if (v == "INFORMIX" || v == "INFORMIX-ONLINE")
            conn.serverVariant = variantLogged;
        else if (v == "INFORMIX-SE")
            conn.serverVariant = variantStandard;
        else if (v == "INFORMIX-ONLINE-ANSI") {
            conn.serverVariant = variantLogged;
            // The mode is assigned directly, without the commit or begin that setTransactionMode
            // would issue. A later logon then begins no work of its own.
            conn.transactionMode = modeServer;
        } else {
            reply(r, "Incorrect server variant");
            return statusFailed;
        }
        // The threshold is lowered to the standard engine's limit but not raised again when the
        // variant changes back.
        if (conn.serverVariant == variantStandard && conn.textThreshold > standardTextMax)
            conn.textThreshold = standardTextMax;
        return statusOk;
    }
    if (keyword == "VERBOSE" || keyword == "QUIET")
        return statusOk;
    if (keyword == "SETMINTEXTSIZE") {
        const char* p = text.c_str() + i;
        while (*p == ' ')
            ++p;
        bool negative = false;
        if (*p == '-' || *p == '+')
            negative = *p++ == '-';
        while (*p == ' ')
            ++p;
        // Checked before strtol, which would return 0 for text without digits, and 0 is an
        // accepted size.
        if (!std::isdigit(static_cast<unsigned char>(*p)))
            return statusFailed;
        // The sign may stand apart from the digits, as in "- 5", so it is applied by hand.
        long v = std::strtol(p, nullptr, 10) * (negative ? -1 : 1);
        const int32_t maximum = conn.serverVariant == variantStandard ? standardTextMax : defaultTextThreshold;
        if (v < 0 || v > maximum)
            return statusFailed;
        conn.textThreshold = int32_t(v);
        return statusOk;
    }
    if (keyword == "PUTENV") {
        // The setting is a single word, so it ends at the first blank, comma or angle bracket.
        std::string setting = word(text, i);
        esqlPutEnv(setting.c_str());
        return statusOk;
    }
    reply(r, "Unsupported keyword for Informix");
    return statusFailed;
}

}  // namespace esql
