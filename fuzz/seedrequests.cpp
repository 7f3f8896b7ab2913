// Seeds of the targets that run whole requests: SQL statements over the engine's tables, and
// HTTP requests served by the dispatcher.
#include "fuzz/seeds.h"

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
