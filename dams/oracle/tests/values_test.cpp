// LONG and LOB values, catalog queries, type names, information rows and keyword commands of the
// OCI modules against the tests' server, and the SQL text scanner on its own.
#include <gtest/gtest.h>

#include <cstring>

#include "dams/oracle/ocidam.h"
#include "dams/oracle/tests/support.h"

namespace {

using damhost::row;

// What message 32 hands the host: the pieces and their last flags.
struct pieces {
    // One entry for each call of the callback, in arrival order; finals grows in step with it, so
    // the same index in both describes the same piece.
    std::vector<int32_t> lengths;
    std::vector<int32_t> finals;
    std::string bytes;
};
// The place takePiece writes to, because the callback gets only the piece itself. readPieces sets
// it around one send, so reads must not overlap, and a piece delivered outside a read would meet a
// null pointer.
pieces* collecting = nullptr;
int16_t takePiece(const void* p, int32_t length, int32_t final)
{
    collecting->lengths.push_back(length);
    collecting->finals.push_back(final);
    // Appended by count rather than as a C string, so a piece needs no terminator and the pieces
    // join up without a gap.
    collecting->bytes.append(static_cast<const char*>(p), size_t(length));
    return 0;
}

// Reads one column of the row just fetched, so a fetch must have succeeded first. The column
// number counts from zero, as it also indexes set->columns. The send's answer goes to status
// unchecked; the callers expect -5 after a value was read through to its last piece.
pieces readPieces(damhost::host& h, damhost::host::session* s, DAMrowSet* set, int column, int32_t* status)
{
    pieces out;
    collecting = &out;
    DAMlongDataProcRecord r{int16_t(column), 0, takePiece, &set->columns[column]};
    *status = h.send(s, eDAMmsgGetLongDataByProc, &r);
    collecting = nullptr;
    return out;
}

// Letters repeat every 26 bytes, and neither piece size is a multiple of 26. The second piece of a
// LONG starts at offset 65535, which is 15 past a multiple of 26, so with 'p'; a lost, repeated or
// swapped piece therefore shows in the comparison.
std::string pattern(size_t n)
{
    std::string s(n, 'a');
    for (size_t i = 0; i < n; ++i)
        s[i] = char('a' + i % 26);
    return s;
}

TEST(OciValues, ALongValueArrivesInPiecesOfAtMost65535Bytes)
{
    OCI_NEED_SERVER(pg);
    for (const char* module : ociModules) {
        SCOPED_TRACE(module);
        ocitest::session t(module, *pg);
        ASSERT_EQ(t.logon, 0) << t.error();
        // The status is ignored, since on a first run there is no table to drop; the drop clears
        // what an aborted earlier run left behind.
        t.run("DROP TABLE notes");
        ASSERT_EQ(t.run("CREATE TABLE notes (id NUMBER, body LONG)"), 0) << t.error();
        std::string body = pattern(100000);
        // The row is written through the test server instead of the module, so only the module's
        // reading is on trial. The schema name is quoted to keep its upper case, and the body
        // holds letters only, so it can stand between quotes as it is.
        ASSERT_EQ(pg->query("INSERT INTO \"ZVTEST\".notes VALUES (1, '" + body + "')"), "");
        ASSERT_EQ(t.run("SELECT id, body FROM notes"), 0) << t.error();
        DAMrowSet* set = t.host->results(t.s);
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->rowsPerBatch, 1) << "a LONG column forces one row per fetch";
        ASSERT_EQ(t.host->fetch(t.s), 0) << t.error();
        // After the fetch, the column reports the length of the first piece, 65535, and not the
        // 100000 bytes of the whole value.
        EXPECT_EQ(set->columns[1].longLengths[0], 65535);
        int32_t status = 0;
        pieces p = readPieces(*t.host, t.s, set, 1, &status);
        EXPECT_EQ(status, -5);
        // 100000 bytes make one full piece of 65535 and a rest of 34465; only the rest carries the
        // final flag.
        EXPECT_EQ(p.lengths, (std::vector<int32_t>{65535, 100000 - 65535}));
        EXPECT_EQ(p.finals, (std::vector<int32_t>{0, 1}));
        EXPECT_TRUE(p.bytes == body);
        t.run("DROP TABLE notes");
    }
}

TEST(OciValues, AClobIsReadInPiecesOf32767AndWrittenThroughTheReturnedLocator)
{
    OCI_NEED_SERVER(pg);
    ocitest::session t(ZV_OCIDAM, *pg);
    ASSERT_EQ(t.logon, 0) << t.error();
    t.run("DROP TABLE docs");
    ASSERT_EQ(t.run("CREATE TABLE docs (id NUMBER, doc CLOB)"), 0) << t.error();
    std::string doc = pattern(40000);
    damhost::parameters p;
    // The values are bound in the order of the [][] markers: 7 for id, then the text for doc.
    p.integer(7).text(doc);
    ASSERT_EQ(t.run("INSERT INTO docs VALUES ([][], [][])", p.set()), 0) << t.error();
    DAMinfoRowRecord info{};
    // Holds the length of the keyword on the way in, and GETSQLSENT has 10 characters.
    int32_t length = 10;
    info.length = &length;
    info.keyword = "GETSQLSENT";
    ASSERT_EQ(t.host->send(t.s, eDAMmsgGetInfoRow, &info), 0);
    EXPECT_NE(std::string(info.answer).find("RETURNING DOC INTO :out1"), std::string::npos) << info.answer;
    // The stored length is asked of the test server, so a write and a read that went wrong in the
    // same way could not hide each other.
    EXPECT_EQ(pg->query("SELECT length(doc) FROM \"ZVTEST\".docs WHERE id = 7"), "40000");

    ASSERT_EQ(t.run("SELECT doc FROM docs WHERE id = 7"), 0) << t.error();
    DAMrowSet* set = t.host->results(t.s);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(t.host->fetch(t.s), 0) << t.error();
    int32_t status = 0;
    pieces got = readPieces(*t.host, t.s, set, 0, &status);
    EXPECT_EQ(status, -5);
    EXPECT_EQ(got.lengths, (std::vector<int32_t>{32767, 7233}));
    EXPECT_TRUE(got.bytes == doc);
    t.run("DROP TABLE docs");
}

// The refused statement lists only id. What decides is that the table has a LONG column and the
// insert carries a column list; the same table accepts an insert without one.
TEST(OciValues, AnInsertThatNamesALongColumnIsRefused)
{
    OCI_NEED_SERVER(pg);
    ocitest::session t(ZV_OCIDAM, *pg);
    ASSERT_EQ(t.logon, 0) << t.error();
    t.run("DROP TABLE memo");
    ASSERT_EQ(t.run("CREATE TABLE memo (id NUMBER, notes LONG)"), 0) << t.error();
    EXPECT_EQ(t.run("INSERT INTO memo (id) VALUES (1)"), -1);
    DAMstatusRecord& st = t.host->status(t.s);
    EXPECT_STREQ(st.errorText, "Unable to insert to LONG type using ocidam dam.");
    EXPECT_EQ(t.run("INSERT INTO memo VALUES (1, 'x')"), 0) << "without a column list it is prepared";
    t.run("DROP TABLE memo");
}

TEST(OciCatalog, ListsTablesColumnsAndIndexesFromThePostgresCatalog)
{
    OCI_NEED_SERVER(pg);
    for (const char* module : ociModules) {
        SCOPED_TRACE(module);
        ocitest::session t(module, *pg);
        ASSERT_EQ(t.logon, 0) << t.error();
        t.run("DROP TABLE parts");
        ASSERT_EQ(t.run("CREATE TABLE parts (id NUMBER(8) NOT NULL, name VARCHAR2(30), born DATE)"), 0) << t.error();
        ASSERT_EQ(t.run("CREATE UNIQUE INDEX parts_id ON parts (id)"), 0) << t.error();
        ASSERT_EQ(t.host->send(t.s, eDAMmsgGetTables, 0), 0) << t.error();
        auto tables = t.host->rows(t.s);
        EXPECT_NE(std::find(tables.begin(), tables.end(), row{"PARTS"}), tables.end());
        // The name is given in lower case here although the table listing answers PARTS, so the
        // lookup must not depend on case.
        ASSERT_EQ(t.host->send(t.s, eDAMmsgGetColumns, "parts"), 0) << t.error();
        auto columns = t.host->rows(t.s);
        ASSERT_EQ(columns.size(), 3u);
        // Name, type text number, length (character types), scale (numbers), null flag.
        EXPECT_EQ(columns[0][0], "ID");
        EXPECT_EQ(columns[0][1], "#8762");
        EXPECT_EQ(columns[0][3], "0");
        // The flag differs between id, declared NOT NULL (#8757), and name, which may be null
        // (#8756).
        EXPECT_EQ(columns[0][4], "#8757");
        EXPECT_EQ(columns[1][1], "#8760");
        EXPECT_EQ(columns[1][2], "30");
        EXPECT_EQ(columns[1][4], "#8756");
        EXPECT_EQ(columns[2][1], "#8769");
        int32_t unique = 0;
        DAMindexesRecord ir{"parts", &unique};
        ASSERT_EQ(t.host->send(t.s, eDAMmsgGetIndexes, &ir), 0) << t.error();
        EXPECT_EQ(t.host->rows(t.s), (std::vector<row>{{"ID", "PARTS_ID", "1"}}));
        // A table that does not exist fails at the send itself; it does not give an empty row set.
        EXPECT_EQ(t.host->send(t.s, eDAMmsgGetColumns, "no_table"), -1) << "the count query fails first";
        EXPECT_EQ(t.host->status(t.s).nativeError, -942);
        t.run("DROP TABLE parts");
    }
}

// Sessions are opened without a logon, so this test runs without a PostgreSQL server. The order of
// the cases matters: a version command stays in force for the cases after it, which is why type 21
// at length 2000 is VARCHAR2(2000) in the first case and CLOB in the last.
TEST(OciKeywords, TypeNamesFollowTheDialect)
{
    damhost::host h(ZV_OCIDAM);
    auto* s = h.open("k");
    ASSERT_NE(s, nullptr);
    struct c {
        int16_t type, subtype;
        int32_t length;
        const char* command;
        const char* text;
    } cases[] = {
        {21, 0, 2000, nullptr, "VARCHAR2(2000)"}, {25, 24, 8, nullptr, "FLOAT"},
        {25, 2, 8, nullptr, "NUMBER(16,2)"},     {25, 2 | 32, 8, nullptr, "NUMBER(10,2)"},
        {26, 32, 1, nullptr, "NUMBER(3,0)"},     {28, 0, 10, nullptr, "BLOB"},
        {21, 0, 255, "<dbversion> oracle6", "VARCHAR(255)"}, {21, 0, 2000, "<DBVERSION> ORACLE5", "CLOB"},
    };
    for (const c& k : cases) {
        if (k.command)
            ASSERT_EQ(h.command(s, k.command), 0) << k.command;
        EXPECT_EQ(h.typeName(s, k.type, k.subtype, k.length), k.text);
    }
    damhost::host h7(ZV_OCIDAM7);
    auto* s7 = h7.open("k");
    EXPECT_EQ(h7.typeName(s7, 21, 0, 2001), "LONG");
    EXPECT_EQ(h7.typeName(s7, 28, 0, 10), "LONG RAW");
}

TEST(OciKeywords, CommandsAndInformationRows)
{
    damhost::host h(ZV_OCIDAM);
    auto* s = h.open("k");
    std::string reply;
    EXPECT_EQ(h.command(s, "<DBVERSION> ORACLE8", &reply), -1);
    EXPECT_EQ(reply, "Unsupported Oracle version");
    // reply still holds the previous message when this command is sent, so the empty text expected
    // next proves that it was overwritten.
    EXPECT_EQ(h.command(s, "DBVERSION ORACLE7", &reply), -1) << "without the angle brackets";
    EXPECT_EQ(reply, "");
    EXPECT_EQ(h.command(s, "<DEFAULTDATE> H24", &reply), -1);
    EXPECT_EQ(reply, "Hour value invalid must be between 0 and 23");
    EXPECT_EQ(h.status(s).nativeError, -30000);
    EXPECT_EQ(h.command(s, "<NULLASEMPTY> maybe", &reply), -1);
    EXPECT_EQ(reply, "Invalid parameter");
    EXPECT_EQ(h.command(s, "<NOSUCH>", &reply), -1);
    EXPECT_EQ(reply, "Unsupported keyword for Oracle");
    // Sends one information keyword and takes the answer by the length the module writes back,
    // since the same variable carries the keyword's length in and the answer's length out. For
    // failing keywords only the returned status is meaningful.
    auto info = [&](const char* keyword, std::string* out) {
        auto r = std::make_unique<DAMinfoRowRecord>();
        int32_t length = int32_t(std::strlen(keyword));
        r->length = &length;
        r->keyword = keyword;
        int32_t e = h.send(s, eDAMmsgGetInfoRow, r.get());
        out->assign(r->answer, size_t(length));
        return e;
    };
    std::string text;
    EXPECT_EQ(info("version,", &text), 0);
    EXPECT_EQ(text, "Oracle8 DAM - Nov 11 2005 14:24:31 ");
    EXPECT_EQ(info("WARNTEXT", &text), 0);
    EXPECT_EQ(text, "");
    EXPECT_EQ(info("GETTRANSACTIONMODE", &text), 0);
    EXPECT_EQ(text, "AUTOMATIC");
    EXPECT_EQ(info("NOSUCHKEYWORD", &text), -1);
    EXPECT_EQ(info("A_KEYWORD_LONGER_THAN_24_CHARACTERS", &text), -1);
}

// Each case scans the first token of its text. Offsets are inclusive: in "SELECT(" the keyword
// covers 0 to 5. The previous token matters too: "(12)" is a subscript because a host variable
// part came before it. A doubled quote ends a string token, so 'it''s' gives 0 to 3 first.
TEST(OciScanner, CutsTextIntoTheTokensTheStatementWalkReadsBy)
{
    using namespace oci;
    struct c {
        const char* text;
        uint16_t lastToken;
        uint16_t code;
        uint16_t start, end;
    } cases[] = {
        {"SELECTX", tokEnd, tokIdentifier, 0, 6},   {"GROUP_A", tokEnd, tokIdentifier, 0, 6},
        {"SELECT(", tokEnd, kwSelect, 0, 5},         {":#A + 1", tokEnd, tokHostVar, 0, 2},
        {":1A", tokEnd, tokBadHostVar, 0, 2},        {":12, x", tokEnd, tokColonDigits, 0, 2},
        {"(12)", tokHostVarPart, tokSubscript, 0, 3}, {"(1X)", tokHostVarPart, tokBadHostVar, 0, 0},
        {"/* open", tokEnd, tokOpenComment, 0, 7},   {"--", tokEnd, tokComment, 0, 1},
        {"'it''s'", tokEnd, tokString, 0, 3},        {":A.B", tokEnd, tokHostVarPart, 0, 1},
    };
    for (const c& k : cases) {
        DAMsqlScanner s;
        initialise(s);
        ASSERT_EQ(loadKeywords(s), 0);
        ASSERT_EQ(setText(s, k.text), 0);
        // Set after setText, so that the case's own value is the one the scanner sees when
        // nextToken runs.
        s.lastToken = k.lastToken;
        uint16_t start = 0, end = 0;
        uint16_t code = nextToken(s, start, end, true);
        EXPECT_EQ(code, k.code) << k.text;
        // For an open comment and a bad host variable only the code is compared; the offsets in
        // those rows of the table are not checked.
        if (code != tokOpenComment && code != tokBadHostVar) {
            EXPECT_EQ(start, k.start) << k.text;
            EXPECT_EQ(end, k.end) << k.text;
        }
        release(s);
    }
    DAMsqlScanner s;
    initialise(s);
    loadKeywords(s);
    setText(s, "select 'abc' from t");
    EXPECT_STREQ(s.text, "SELECT 'abc' FROM T") << "letters outside quotes only";
    // loadKeywords has already filled this slot, and setKeyword reports that instead of replacing
    // the word.
    EXPECT_EQ(setKeyword(s, kwSelect, "X"), scanSlotTaken);
    release(s);
}

}  // namespace
