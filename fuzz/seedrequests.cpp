// Seeds of the targets that run whole requests: SQL statements over the engine's tables and the
// engine's files of them, HTTP requests served by the dispatcher, and print files printed again.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/file.h"
#include "datafile/datafile.h"
#include "datafile/filemanager.h"
#include "datafile/transaction.h"
#include "fuzz/datafiles.h"
#include "fuzz/harness.h"
#include "fuzz/seeds.h"
#include "fuzz/sqltables.h"
#include "print/destination.h"
#include "print/document.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/printobjects.h"
#include "print/prinums.h"
#include "rows/qlist.h"
#include "server/dispatch.h"
#include "server/formrequests.h"
#include "server/remoteform.h"
#include "values/fldval.h"

// Statement lines as the engine's tests write them, over the tables emp and dept.
void sqlEngineSeeds(const std::string& folder)
{
    writer put(folder, "sqlengine");
    // A script holds one statement to a line, and many that change data end with a SELECT that
    // reads the result back. Some go against a rule on purpose of the case: the second row for
    // table t repeats a = 1 under a unique index, and one script selects from the table it has
    // just dropped.
    const bytes scripts[] = {
        "SELECT id, name, salary FROM emp ORDER BY id",
        "SELECT name FROM emp WHERE salary > 150 ORDER BY name",
        "SELECT id FROM emp WHERE dept IN ('dev', 'ops') AND name LIKE '%o%' OR salary BETWEEN 150 AND 250",
        "SELECT id FROM emp WHERE NOT (id = 1 OR salary IS NULL) AND upper(name) = 'BOB'",
        "SELECT id, salary * 2 + 1, -id FROM emp WHERE salary IS NOT NULL ORDER BY id",
        "SELECT COUNT(*), SUM(salary), MIN(salary), MAX(salary), AVG(salary) FROM emp",
        "SELECT dept, COUNT(*), SUM(salary) FROM emp GROUP BY dept HAVING COUNT(*) > 1 ORDER BY dept DESC",
        "SELECT COUNT(DISTINCT dept), MAX(name) FROM emp",
        "SELECT DISTINCT dept FROM emp ORDER BY dept",
        "SELECT e.name, d.title FROM emp e, dept d WHERE e.dept = d.code ORDER BY e.name",
        "SELECT d.title, COUNT(*) FROM emp e, dept d WHERE e.dept = d.code GROUP BY d.title ORDER BY d.title",
        "SELECT id FROM emp WHERE id > ? AND name <> ? OR dept = ?",
        "INSERT INTO emp VALUES (6, 'Flo', 'dev', 250)\nSELECT * FROM emp WHERE id = 6",
        "INSERT INTO emp (id, name) VALUES (?, ?)\nSELECT id, name, dept FROM emp ORDER BY id DESC",
        "INSERT INTO dept SELECT dept, name FROM emp\nSELECT * FROM dept",
        "UPDATE emp SET salary = salary + 1 WHERE salary > 150\nSELECT SUM(salary) FROM emp",
        "UPDATE emp SET name = 'Zed', dept = ? WHERE id = 2",
        "DELETE FROM emp WHERE dept = 'dev'\nSELECT COUNT(*) FROM emp",
        "DELETE FROM dept\nINSERT INTO dept VALUES ('ops', 'Operations')",
        "CREATE TABLE t (a INTEGER, b CHAR(10) NOT NULL, c NUMBER)\nINSERT INTO t VALUES (1, 'x', 2.5)\n"
        "CREATE UNIQUE INDEX ta ON t (a)\nINSERT INTO t VALUES (1, 'y', 3)\nSELECT * FROM t",
        "ALTER TABLE dept ADD COLUMN size INTEGER\nUPDATE dept SET size = 3\nSELECT * FROM dept",
        "DROP INDEX empdept\nSELECT id FROM emp WHERE dept = 'sales'",
        "DROP TABLE dept\nSELECT * FROM dept",
        "SELECT id FROM emp FOR UPDATE",
        "!SELECT id FROM emp WHERE id = ?",
    };
    for (const bytes& s : scripts)
        put(s);
}

// Files of the tables emp and dept as the engine makes them: small, with indexes of several
// leaves, with many records deleted again (free space and thinned leaves), and in two segments
// (the records added after the second segment was made lie in it).
void sqlDataFileSeeds(const std::string& folder)
{
    writer put(folder, "sqldatafile");
    const std::string path = FUZZfolder() + "/SEED.DF1";
    // Makes the tables afresh at the same path each time. Both segment files are removed first, so
    // that nothing of the file before, such as its second segment, is mixed into the next.
    auto make = [&](int morePeople, const char* change) {
        std::filesystem::remove(path);
        std::filesystem::remove(FUZZfolder() + "/SEED.DF2");
        FUZZcheck(FUZZmakeSqlTables(path, morePeople));
        if (change) {
            // The change runs between attach and detach, so the file is let go before its bytes
            // are read. FUZZsqlExecute gives a null pointer on success.
            FUZZcheck(FUZZsqlAttach(path));
            FUZZcheck(FUZZsqlExecute(change, nullptr) == nullptr);
            FUZZsqlDetach();
        }
    };
    for (int morePeople : {0, 61, 251}) {
        make(morePeople, nullptr);
        // The two bytes in front are 0 for a file in one segment. The two-segment seed at the end
        // puts the length of its first file there.
        put(u16(0) + fileBytes(path));
    }
    // Takes out the ids 41 to 199 and leaves records on both sides of the gap.
    make(251, "DELETE FROM emp WHERE id > 40 AND id < 200");
    put(u16(0) + fileBytes(path));

    make(61, nullptr);
    str255 name(path.c_str(), STRtagOs);
    dmdatafile* f = nullptr;
    dmresolver* dm = FUZZdataManager();
    // A segment is added through the data manager, not by SQL, so the file is opened here as an
    // object.
    FUZZcheck(DMopenDataFileObject(dm, f, name, FILEfolder(), false, false, 0, nullptr) == 0 && f);
    {
        // The transaction has a block of its own, so that t is gone before the file it worked on
        // is removed from the open files.
        dmtrans t(DMfileManagerGet(), dm, nullptr, nullptr);
        TRANSbegin(t);
        int added = 0;
        FUZZcheck(DMaddSegment(*f, t, 16, added) == 0);
        TRANSend(t, true, false, false);
    }
    // The file object is given up before SQL attaches the same path again.
    DMremoveOpenFile(f, false);
    FUZZcheck(FUZZsqlAttach(path));
    // Two hundred more rows, with ids 2000 to 2199, go in once the second segment exists.
    for (int id = 2000; id < 2200; ++id) {
        const std::string insert = "INSERT INTO emp VALUES (" + std::to_string(id) + ", 'Later', 'ops', 5)";
        FUZZcheck(FUZZsqlExecute(insert, nullptr) == nullptr);
    }
    FUZZsqlDetach();
    // Both files are read only after the detach.
    const bytes first = fileBytes(path), second = fileBytes(FUZZfolder() + "/SEED.DF2");
    // The prefix counts blocks of 512 bytes, so a first file with a broken block could not be
    // split off again at the right place.
    FUZZcheck(first.size() % 512 == 0 && !second.empty());
    // A first file of 40960 bytes gives 80, written 50 00; a reader finds the second file right
    // after those 80 blocks. Two bytes can count up to 65535 blocks.
    put(u16(static_cast<unsigned>(first.size() / 512)) + first + second);
}

// Requests a browser or a web service client sends: page calls by GET and POST, a posted call of
// each operation of the service, and a description fetched.
void httpDispatchSeeds(const std::string& folder)
{
    writer put(folder, "httpdispatch");
    // The Content-Length is taken from the body, so it stays right when a body is edited. Header
    // lines given in extra must end with their own CRLF, because Content-Length follows directly.
    auto post = [](const bytes& path, const bytes& type, const bytes& body, const bytes& extra = "") {
        return "POST " + path + " HTTP/1.1\r\nContent-Type: " + type + "\r\n" + extra +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    auto envelope = [](const bytes& call) {
        return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + call +
               "</s:Body></s:Envelope>";
    };
    // The query holds both kinds of form encoding: + for a space and %41 for the letter A.
    put("GET /ultra?ZarvoLibrary=pages&ZarvoClass=Page&a=1+2&b=%41 HTTP/1.1\r\nHost: x\r\n\r\n");
    put("GET /ultra?ZarvoLibrary=pages&ZarvoClass=Form&RSrval=&RSparm1=AAAA HTTP/1.1\r\n\r\n");
    put("GET /ultra?ConnectionID=0123456789ABCDEF0123456789ABCDEF&b=2 HTTP/1.1\r\n\r\n");
    put(post("/ultra", "application/x-www-form-urlencoded", "ZarvoLibrary=pages&ZarvoClass=Page&x=1"));
    // The same kind of form as above, sent in chunks and so without a Content-Length. The sizes
    // are hexadecimal: 1e is 30, the length of "ZarvoLibrary=pages&ZarvoClass=", and 4 is that of
    // "Page". The break falls between a key and its value, so they belong together only after the
    // chunks are joined. The size 0 ends the body. Editing a chunk means counting it again.
    put("POST /ultra HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n"
        "1e\r\nZarvoLibrary=pages&ZarvoClass=\r\n4\r\nPage\r\n0\r\n\r\n");
    // SOAPAction is sent here as a quoted empty string; the ratio call below leaves the header
    // out, and the echo call gives it a value.
    put(post("/pages/calc", "text/xml", envelope("<sum xmlns=\"urn:pages:calc\"><pA>2</pA><pB>40</pB></sum>"),
             "SOAPAction: \"\"\r\n"));
    put(post("/pages/calc", "text/xml", envelope("<ratio xmlns=\"urn:pages:calc\"><pA>1.5</pA><pB>0</pB></ratio>")));
    // The text has an ampersand written as an XML entity, next to a date and a truth value.
    put(post("/pages/calc", "text/xml",
             envelope("<echo xmlns=\"urn:pages:calc\"><pT>a &amp; b</pT><pD>2026-12-21</pD><pF>true</pF></echo>"),
             "SOAPAction: \"ZARVO=S\"\r\n"));
    put("GET /pages/calc.wsdl HTTP/1.1\r\n\r\n");
    // Differs from the fetch above in the capital letters of the suffix, the HTTP version and the
    // service name.
    put("GET /pages/nothing.WSDL HTTP/1.0\r\n\r\n");
}

namespace {

// A cell of a request row: a whole number, a text, or a list of rows.
struct cell {
    // Tells which member holds the value: n for integer, s for both text and binary, rows for
    // list. The other members keep their defaults.
    enum { integer, text, binary, list } kind = integer;
    std::int32_t n = 0;
    std::string s;
    std::vector<std::vector<cell>> rows;
    // This constructor and the next are left implicit so that a row can be written as a plain
    // braced list of numbers and texts. A literal 0 is an exact match for the integer one and is
    // not taken as a null text.
    cell(std::int32_t v) : n(v) {}
    cell(const char* v) : kind(text), s(v) {}
    // For data with zero bytes in it, which the const char* constructor would cut at the first
    // zero.
    static cell bytesOf(const std::string& b)
    {
        cell c(0);
        c.kind = binary;
        c.s = b;
        return c;
    }
    // A nested list as a cell, used for the name and parameters of a method call.
    static cell of(std::vector<std::vector<cell>> r)
    {
        cell c(0);
        c.kind = list;
        c.rows = std::move(r);
        return c;
    }
};
using row = std::vector<cell>;

// Turns the rows into a reply list and calls itself for a cell that is a list. The list is
// released to the caller, who must delete it; packedRequest holds it in a unique_ptr. A row may be
// shorter than the list is wide, as {4} is, and then only its first columns are set.
qlist* requestList(const std::vector<row>& rows)
{
    qlist* list = FORMnewReplyList().release();
    for (const row& r : rows) {
        std::int32_t at = 0;
        // addRow puts the number of the new row into at, which putColVal then needs.
        list->addRow(&at);
        for (std::size_t c = 0; c < r.size(); ++c) {
            fldvalbuf v;
            switch (r[c].kind) {
            case cell::integer: v.setLong(r[c].n); break;
            // The length is passed along, so the text does not depend on a closing zero.
            case cell::text: v.setCharData(STRtagOs, r[c].s.data(), std::int32_t(r[c].s.size()), 0); break;
            case cell::binary: v.setData(fftBinary, r[c].s.data(), std::int32_t(r[c].s.size()), 0); break;
            case cell::list: v.setList(requestList(r[c].rows), true, false); break;
            }
            // Columns count from 1 and cells from 0, hence the added 1.
            list->putColVal(at, int(c + 1), v);
        }
    }
    return list;
}

// Asks for the packed size first and then packs into a string of that size. Both calls must get
// the same flag, or the size need not fit what is written.
bytes packedRequest(const std::vector<row>& rows)
{
    std::unique_ptr<qlist> list(requestList(rows));
    bytes out(std::size_t(list->packedSize(false)), '\0');
    list->packInto(reinterpret_cast<unsigned char*>(out.data()), false);
    return out;
}

}  // namespace

// Requests of a connected web client, as its tests send them: the target puts the connect's
// task, serial and token into row 1. The first byte picks the type (remoterequest.cpp's table).
void remoteRequestSeeds(const std::string& folder)
{
    writer put(folder, "remoterequest");
    constexpr std::int32_t form = 256;  // the form the connect opens
    // Row 1 of each request. The zeros and "token" only hold places until the target fills in the
    // real values.
    const row task = {RTrowTask, 0, 0, form, RTformRowVersion, 0, "token"};
    // A seed is the type, the flags and the packed rows. Flags are 0 except in the last seed,
    // where 1 leaves row 1 as written.
    auto seed = [&](int type, const std::vector<row>& rows, int flags = 0) {
        put(byte(type) + byte(flags) + packedRequest(rows));
    };
    // The order counts: the numbers 0 for event to 9 for reconnect go into the seeds, so a name
    // put in the middle would shift the types after it.
    enum { event, method, methodError, download, openForm, openSubform, closeSubform, debug, disconnect, reconnect };
    seed(event, {task, {RTrowClick, form, 3, 77, 0}});
    seed(event, {task, {RTrowChange, form, 3, 0, 0}, {FORMrowVariable, form, 1, 42}});
    seed(event, {task, {FORMrowVariable, form, 2, "Ames"}, {FORMrowCurrentLine, form, 3, 2}});
    // The explicit length 2 keeps the zero byte in the string.
    seed(event, {task, {FORMrowSelection, form, "iLines", 1, cell::bytesOf(std::string("\1\0", 2))}});
    seed(event, {task, {FORMrowSelectLine, form, 3, 2}, {RTrowEvent, form, 3, "evClick", 1}});
    // The number is 131075, with 3 in its low 16 bits and 2 in the high ones.
    seed(event, {task, {FORMrowVariable, form, 3 + 2 * 65536, "chair"}, {RTrowClick, form, 4, 0, 0}});
    // In the nested list the first row names the method, and the rows {4} and {5} are its two
    // parameters.
    seed(method, {task, {RTrowMethodCall, form, 0, 8, cell::of({{0, "$total", 0, 0, 0}, {4}, {5}})}});
    seed(method, {task, {RTrowMethodCall, form, 0, 8, cell::of({{0, "hidden", 0, 0, 0}})}});
    seed(method, {task, {RTrowMethodCall, form, 0, 8, cell::of({{55, "$close", 0, 0, 0}})}});
    seed(methodError, {task, {RTrowMethodErrorSeen, form, 0, 8}});
    seed(download, {task, {RTrowControlAsked, 1, 11, "charts"}});
    seed(openForm, {task, {RTrowParameter, "ZarvoLibrary", "forms"}, {RTrowParameter, "ZarvoClass", "Other"}});
    seed(openSubform, {task, {RTrowParameter, "ZarvoClass", "Other"}, {RTrowSubform, form, 4, 0}});
    // As the seed before, but with the form in place of the 0 and two more columns.
    seed(openSubform, {task, {RTrowParameter, "ZarvoClass", "Other"}, {RTrowSubform, form, 4, form, 1, 1}});
    // form + 1 is 257, the number after the form the connect opens.
    seed(closeSubform, {task, {RTrowSubform, form, 4, form + 1}});
    seed(debug, {task, {1, 2, 3}});
    seed(disconnect, {task});
    seed(reconnect, {task, {RTrowVersion, "1.0"}});
    seed(event, {task, {RTrowClick, form, 3, 77, 0}}, 1);  // row 1 as it stands: a wrong token
}

namespace {

// Answers every message of a document with "go on".
class quietCallback final : public PRIdocCallback {
public:
    std::int32_t message(PRIdocument&, int, std::int32_t, void*) override { return 0; }
};

// A document of a text object on each of some pages, printed to the page file
// destination: the file's bytes.
bytes printedFile(int pageCount, bool characters)
{
    const std::string path = FUZZfolder() + "/seed.pri";
    // The old file goes first, so that a print that fails gives no bytes instead of those of the
    // print before.
    std::filesystem::remove(path);
    if (PRIgetJob() != 0)
        return bytes();
    // A copy of the thread's settings, so the changes below stay in this call.
    PRIsettings settings = PRIthreadSettings();
    settings.destination = PRDpageFile;
    settings.pageFile.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    if (characters)
        settings.flags1 |= PRIflagCharacters | PRIflagPaged;
    quietCallback callback;
    PRIdocRequest request;
    request.settings = &settings;
    request.callbackObject = &callback;
    // The document is opened only if the settings pass the check; otherwise the job is still
    // released below and the result is empty.
    if (PRDcheckSettings(settings) == 0 && PRIdocOpen(request, false) == 0) {
        PRIdocument& d = *request.document;
        PRIpagePos pos;
        PRIdocPageGeometry(d, pos);
        // Pages lie below each other in one run of coordinates, and h is the step from one to the
        // next. With h = 60000, the text on the third page (p = 2) has its top at 121000.
        const std::int32_t h = pos.region.bottom + 1;
        for (int p = 0; p < pageCount; ++p) {
            fldvalbuf value;
            // Every second page gets a longer text, so the pages differ in length as well as
            // number.
            const std::string text = "page " + std::to_string(p + 1) + (p % 2 ? " of a report" : "");
            value.setCharData(STRtagOs, text.data(), static_cast<std::int32_t>(text.size()), 0);
            PRIobject o;
            o.kind = PRIkindText;
            // The object only points to value, which lives until the end of this pass, after the
            // text is printed.
            o.value = &value;
            o.position.left = 1000;
            o.position.top = p * h + 1000;
            o.position.right = 40000;
            o.position.bottom = p * h + 5000;
            PRIdocPrintText(d, o);
        }
        // The last page is ended and the document closed before the file is read below.
        PRIdocEndPage(d, 0);
        PRIdocClose(&d, false);
    }
    PRIreleaseJob();
    std::ifstream in(path, std::ios::binary);
    return bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

// Print files as the page file destination writes them, one of them in the older "PRI1" form.
void printFileSeeds(const std::string& folder)
{
    // Comes before the first print. pageSetupSeeds makes no such call itself and runs after this
    // in main.
    FUZZstartRuntime();
    writer put(folder, "printfile");
    put(printedFile(1, false));
    put(printedFile(3, false));
    put(printedFile(2, true));
    bytes older = printedFile(2, false);
    if (older.size() > 4) {
        // Only the first four bytes are exchanged; the rest stays as it was printed. The short
        // seed after it is cut from the unchanged print and keeps its own first bytes.
        put("PRI1" + older.substr(4));
        put(older.substr(0, older.size() / 2));  // cut short
    }
}

// Page setup rows as a report class stores them: the global job's, one with settings and texts
// of its own, one whose printer list holds a second printer with a damaged stored form, and the
// row the first stored setting makes.
void pageSetupSeeds(const std::string& folder)
{
    writer put(folder, "pagesetup");
    if (PRIgetJob() != 0)
        return;
    // Packs a list in the same way as packedRequest, but leaves it with its owner, so one row can
    // be packed again after a change.
    auto pack = [](qlist& list) {
        bytes out(std::size_t(list.packedSize(false)), '\0');
        list.packInto(reinterpret_cast<unsigned char*>(out.data()), false);
        return out;
    };
    std::unique_ptr<PRIjob> job;
    // The settings are changed on a copy, so the global job stays as it was.
    if (PRIgetJobCopy(job) == 0) {
        // Inside this function row is a variable and hides the type of that name.
        std::unique_ptr<qlist> row(PRInewJobRow());
        PRIjobToRow(row.get(), *job);
        put(pack(*row));
        PRIsetJobValue(job.get(), PRIsetOrientation, 2);
        PRIsetJobValue(job.get(), PRIsetPaper, 5);
        PRIsetJobValue(job.get(), PRIsetCopies, 4);
        PRIsetJobValue(job.get(), PRIsetDuplex, 2);
        str255 first("Monthly", STRtagOs), second("Accounts", STRtagOs);
        PRIsetJobValue(job.get(), PRIsetText1, 0, &first);
        PRIsetJobValue(job.get(), PRIsetText2, 0, &second);
        // A new row is made for the changed job, so nothing of the first seed's row carries over.
        row.reset(PRInewJobRow());
        PRIjobToRow(row.get(), *job);
        put(pack(*row));
        fldval* cell = row->getColValRef(1, PRIcolPrinters, false);
        // The cell may be missing or hold something other than a list; this seed is then left out.
        // The list is edited in place, and packing the outer row again takes in the added printer.
        if (qlist* printers = cell && cell->type() == fftList ? cell->getList(false, true, false) : nullptr) {
            std::int32_t r = 0;
            printers->addRow(&r);
            fldvalbuf tag, stored;
            tag.setLong(77);
            // The length 12 is given because of the zeros inside: two bytes, the five letters,
            // four zeros and the last byte.
            stored.setData(fftBinary, "\1\x05Other\0\0\0\0\x20", 12, 0);
            printers->putColVal(r, PRIcolPrinterTag, tag);
            printers->putColVal(r, PRIcolPrinterStored, stored);
            put(pack(*row));
        }
        PRIfreeJob(std::move(job));
    }
    fldvalbuf stored, copies;
    copies.setLong(2);
    // This seed does not need the job copy, so it is written even when the copy could not be made.
    if (PRIwriteStoredSetting(stored, PRIsetCopies, copies))
        if (qlist* row = stored.getList(false, true, false))
            put(pack(*row));
    // Gives back the job taken at the top, once all rows are written.
    PRIreleaseJob();
}
