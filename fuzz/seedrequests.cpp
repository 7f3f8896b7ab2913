// Seeds of the targets that run whole requests: SQL statements over the engine's tables, HTTP
// requests served by the dispatcher, and print files printed again.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "fuzz/harness.h"
#include "fuzz/seeds.h"
#include "print/destination.h"
#include "print/document.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/printobjects.h"
#include "values/fldval.h"

// Statement lines as the engine's tests write them, over the tables emp and dept.
void sqlEngineSeeds(const std::string& folder)
{
    writer put(folder, "sqlengine");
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

// Requests a browser or a web service client sends: page calls by GET and POST, a posted call of
// each operation of the service, and a description fetched.
void httpDispatchSeeds(const std::string& folder)
{
    writer put(folder, "httpdispatch");
    auto post = [](const bytes& path, const bytes& type, const bytes& body, const bytes& extra = "") {
        return "POST " + path + " HTTP/1.1\r\nContent-Type: " + type + "\r\n" + extra +
               "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    };
    auto envelope = [](const bytes& call) {
        return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + call +
               "</s:Body></s:Envelope>";
    };
    put("GET /ultra?ZarvoLibrary=pages&ZarvoClass=Page&a=1+2&b=%41 HTTP/1.1\r\nHost: x\r\n\r\n");
    put("GET /ultra?ZarvoLibrary=pages&ZarvoClass=Form&RSrval=&RSparm1=AAAA HTTP/1.1\r\n\r\n");
    put("GET /ultra?ConnectionID=0123456789ABCDEF0123456789ABCDEF&b=2 HTTP/1.1\r\n\r\n");
    put(post("/ultra", "application/x-www-form-urlencoded", "ZarvoLibrary=pages&ZarvoClass=Page&x=1"));
    put("POST /ultra HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n"
        "1e\r\nZarvoLibrary=pages&ZarvoClass=\r\n4\r\nPage\r\n0\r\n\r\n");
    put(post("/pages/calc", "text/xml", envelope("<sum xmlns=\"urn:pages:calc\"><pA>2</pA><pB>40</pB></sum>"),
             "SOAPAction: \"\"\r\n"));
    put(post("/pages/calc", "text/xml", envelope("<ratio xmlns=\"urn:pages:calc\"><pA>1.5</pA><pB>0</pB></ratio>")));
    put(post("/pages/calc", "text/xml",
             envelope("<echo xmlns=\"urn:pages:calc\"><pT>a &amp; b</pT><pD>2026-12-21</pD><pF>true</pF></echo>"),
             "SOAPAction: \"ZARVO=S\"\r\n"));
    put("GET /pages/calc.wsdl HTTP/1.1\r\n\r\n");
    put("GET /pages/nothing.WSDL HTTP/1.0\r\n\r\n");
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
    std::filesystem::remove(path);
    if (PRIgetJob() != 0)
        return bytes();
    PRIsettings settings = PRIthreadSettings();
    settings.destination = PRDpageFile;
    settings.pageFile.set(path.data(), static_cast<int>(path.size()), STRtagOs);
    if (characters)
        settings.flags1 |= PRIflagCharacters | PRIflagPaged;
    quietCallback callback;
    PRIdocRequest request;
    request.settings = &settings;
    request.callbackObject = &callback;
    if (PRDcheckSettings(settings) == 0 && PRIdocOpen(request, false) == 0) {
        PRIdocument& d = *request.document;
        PRIpagePos pos;
        PRIdocPageGeometry(d, pos);
        const std::int32_t h = pos.region.bottom + 1;
        for (int p = 0; p < pageCount; ++p) {
            fldvalbuf value;
            const std::string text = "page " + std::to_string(p + 1) + (p % 2 ? " of a report" : "");
            value.setCharData(STRtagOs, text.data(), static_cast<std::int32_t>(text.size()), 0);
            PRIobject o;
            o.kind = PRIkindText;
            o.value = &value;
            o.position.left = 1000;
            o.position.top = p * h + 1000;
            o.position.right = 40000;
            o.position.bottom = p * h + 5000;
            PRIdocPrintText(d, o);
        }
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
    FUZZstartRuntime();
    writer put(folder, "printfile");
    put(printedFile(1, false));
    put(printedFile(3, false));
    put(printedFile(2, true));
    bytes older = printedFile(2, false);
    if (older.size() > 4) {
        put("PRI1" + older.substr(4));
        put(older.substr(0, older.size() / 2));  // cut short
    }
}
