// Web services: the service path, the service a library's remote task classes publish, posted
// envelopes answered through a stand-in operation, and the HTTP side on a loopback port (the
// WSDL, the 404 page, the fault with status 500).
#include <gtest/gtest.h>
#include <memory>

#include <sys/stat.h>

#include "core/config.h"
#include "core/unicode.h"

#include "exec/taskfmt.h"
#include "exec/tests/tasksupport.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/openlibs.h"
#include "library/webservices.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/errnums.h"
#include "server/frame.h"
#include "server/server.h"
#include "server/tests/shopfixture.h"
#include "server/tests/support.h"
#include "server/pool.h"
#include "server/websvc.h"
#include "server/workers.h"
#include "server/wslog.h"
#include "values/fldval.h"

namespace {

// Follows a web service request from its path to its answer in layers: routing, envelope reading
// and value conversion on descriptions built by hand, then services published by library classes,
// then whole exchanges over a loopback port. The services table, the SOAP component, the queue
// hook, the settings, the servers and the worker pool are shared by the process, so a test that
// changes one puts it back. An exchange can be answered on the test's own thread because the
// client pumps the server's messages while it waits. A server is keyed by the fixture's address
// and is shut down in the teardown, before the library goes.
TEST(WebServicePath, Routes)
{
    struct Case {
        const char* path;
        bool posted;
        int text;
        const char* library;
        const char* service;
    };
    // A path needs a leading slash and exactly two parts that are not empty. The extension counts
    // in either case and is taken off the service name, which is why "/lib/.WSDL" fails: nothing
    // is left of the name. Without the extension the same path is a call when posted and an error
    // when fetched.
    const Case cases[] = {
        {"/lib/svc.WSDL", false, 0, "lib", "svc"},
        {"/lib/svc.wsdl", false, 0, "lib", "svc"},
        {"/lib/svc", true, 0, "lib", "svc"},
        {"/lib/svc", false, SRVtextNotWsdl, "", ""},
        {"/lib/.WSDL", false, SRVtextBadServicePath, "", ""},
        {"/lib/a/b", true, SRVtextBadServicePath, "", ""},
        {"//svc", true, SRVtextBadServicePath, "", ""},
        {"/lib/", true, SRVtextBadServicePath, "", ""},
        {"lib/svc", true, SRVtextBadServicePath, "", ""},
        {"/lib", true, SRVtextBadServicePath, "", ""},
    };
    for (const Case& c : cases) {
        SRVwsroute r = SRVwsRoute(c.path, c.posted);
        EXPECT_EQ(r.text, c.text) << c.path;
        // A path that cannot be routed is the caller's mistake, so none of these cases may be
        // marked as the server's.
        EXPECT_FALSE(r.serverFault) << c.path;
        if (!c.text) {
            EXPECT_EQ(r.library, c.library);
            EXPECT_EQ(r.service, c.service);
        }
    }
}

// A service with one operation of two parameters and a result, described without any library
// behind it. Type 26 is the one the reader reports as xsd:int in its faults.
SRVwsservice calculator()
{
    SRVwsservice s;
    s.library = "lib";
    s.name = "calc";
    s.operations = {{"add", {{"a", 26}, {"b", 26}}, 26}};
    return s;
}

// The two texts go into the envelope unescaped, so they must not hold markup characters.
std::string addCall(const std::string& a, const std::string& b)
{
    return "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><add xmlns=\"urn:lib:calc\"><a>" +
           a + "</a><b>" + b + "</b></add></s:Body></s:Envelope>";
}

TEST(WebServiceAnswer, ResponsesAndFaults)
{
    SRVwsservice s = calculator();
    // Plays the operation: the values come in the order of the described parameters, and an answer
    // of false with the error text filled means failure. Only "0" as the second value fails; 2 and
    // 3 give 5.
    SRVwsinvoke adder = [](const SRVwsservice&, const SRVwsoperation&, const std::vector<SRVwsvalue>& v,
                           std::string&, SRVwsvalue& result, std::string& error) {
        if (v[1].text == "0") {
            error = "b must not be <0>";
            return false;
        }
        result = std::to_string(std::stoi(v[0].text) + std::stoi(v[1].text));
        return true;
    };
    // Starts as true so that the first check proves a successful answer sets the flag too, and
    // does not merely leave it alone.
    bool fault = true;
    std::string body = addCall("2", "3");
    std::string reply = SRVwsAnswer(s, body.data(), body.size(), adder, fault);
    EXPECT_FALSE(fault);
    EXPECT_NE(reply.find("<tns:return>5</tns:return>"), std::string::npos) << reply;

    // The operation's own failure is a server fault, its text escaped.
    body = addCall("2", "0");
    reply = SRVwsAnswer(s, body.data(), body.size(), adder, fault);
    EXPECT_TRUE(fault);
    EXPECT_NE(reply.find("<faultcode>soap:Server</faultcode>"), std::string::npos);
    EXPECT_NE(reply.find("b must not be &lt;0&gt; (reported from Zarvo server)"), std::string::npos);

    // What the reader refuses blames the client, without the "c:" marker.
    body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><divide/></s:Body></s:Envelope>";
    reply = SRVwsAnswer(s, body.data(), body.size(), adder, fault);
    EXPECT_TRUE(fault);
    EXPECT_NE(reply.find("<faultcode>soap:Client</faultcode>"), std::string::npos);
    EXPECT_EQ(reply.find("c:"), std::string::npos);
}

TEST(WebServiceAnswer, ParameterTextsMustBeValuesOfTheirTypes)
{
    SRVwsservice s;
    s.library = "lib";
    s.name = "types";
    s.operations = {{"one", {{"p", 0}}, 21}};
    struct Case {
        int type;
        const char* text;
        bool ok;
    };
    // For type 26 blanks around the number, a plus sign and an empty text pass, while 99999999999
    // is beyond 32 bits. Type 25 takes an exponent but neither "nan" nor "inf", which common
    // number parsers would let through. Type 22 wants lower-case words or digits. For type 23 the
    // day must exist: 2024 has a 29 February and 2026 has not. A time may end in Z, but an offset
    // such as +02:00 and the hour 24 are refused.
    const Case cases[] = {
        {26, "42", true},        {26, " -7 ", true},       {26, "+3", true},          {26, "", true},
        {26, "4x", false},       {26, "1.5", false},       {26, "99999999999", false}, {25, "10.50", true},
        {25, "-1e3", true},      {25, "ten", false},       {25, "nan", false},        {25, "inf", false},
        {22, "true", true},      {22, "0", true},          {22, "yes", false},        {22, "TRUE", false},
        {23, "2026-12-20", true}, {23, "2024-02-29T23:59:59.5Z", true},               {23, "2026-02-29", false},
        {23, "2026-13-01", false}, {23, "20 Dec 2026", false}, {23, "2026-12-20T10:00:00+02:00", false},
        {23, "2026-12-20T24:00", false}, {28, "aGVsbG8=", true}, {28, "a*b", false},  {21, "anything <at> all", true},
    };
    for (const Case& c : cases) {
        s.operations[0].parameters[0].type = c.type;
        // The text is escaped so that "anything <at> all" arrives as characters of the value and
        // not as an element inside it.
        std::string body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><one><p>" +
                           SRVxmlEscape(c.text) + "</p></one></s:Body></s:Envelope>";
        SRVsoapcall call;
        std::string fault = SRVwsParseTyped(body.data(), body.size(), s, call);
        EXPECT_EQ(fault.empty(), c.ok) << c.type << " " << c.text << ": " << fault;
        // Finding the text at position 0 makes this a prefix check; the type's name after "xsd:"
        // differs from case to case and is left open.
        if (!c.ok)
            EXPECT_EQ(fault.rfind("c:The value of p is not an xsd:", 0), 0u) << fault;
    }
}

// A text reaches the method as it was sent or not at all: a character the program cannot hold,
// written as itself or as a character reference, is a client fault that names it; the encoding
// an envelope declares is read (or refused when this server does not know it), and bytes that
// are not of their encoding are refused.
TEST(WebServiceAnswer, TextsTheProgramCannotHoldAndDeclaredEncodings)
{
    SRVwsservice s;
    s.library = "lib";
    s.name = "texts";
    s.types = {{"Line", {{"NAME", 21}}}};
    s.operations = {{"one", {{"p", 21}, {"pRows", SRVwsList, "Line"}}, 21}};
    // Both parameters are written every time, with pRows empty unless rows are given, so a call
    // that is read has two values. The head goes in front of the envelope untouched, whether it is
    // a declaration or nothing.
    auto envelope = [](const std::string& head, const std::string& p, const std::string& rows = "") {
        return head + "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><one><p>" + p +
               "</p><pRows>" + rows + "</pRows></one></s:Body></s:Envelope>";
    };
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    // The byte E9 is é in ISO-8859-1 and comes out as C3 A9; 80 is the euro sign in windows-1252
    // and comes out as E2 82 AC. U+4E2D is refused both as itself and as a reference, and 128512
    // is reported in hex as 1F600 with its row and column. A UTF-8 byte order mark in front of a
    // declaration of ISO-8859-1 is a contradiction, and the request is refused.
    const struct {
        std::string body;
        std::string fault;  // the start of the fault; empty when the call is read
        std::string value;  // p as the method gets it, in UTF-8
    } cases[] = {
        {envelope("", "caf\xC3\xA9 \xE2\x82\xAC"), "", "caf\xC3\xA9 \xE2\x82\xAC"},
        {envelope("<?xml version=\"1.0\" encoding=\"utf-8\"?>", "caf\xC3\xA9"), "", "caf\xC3\xA9"},
        {envelope(latin1, "caf\xE9 \xBF"), "", "caf\xC3\xA9 \xC2\xBF"},
        {envelope("<?xml version='1.0' encoding='windows-1252'?>", "\x80 5"), "", "\xE2\x82\xAC 5"},
        {envelope("", "tea \xE4\xB8\xAD"), "c:The value of p holds U+4E2D (\xE4\xB8\xAD), a character", ""},
        {envelope("", "tea &#x4E2D;"), "c:The value of p holds U+4E2D (\xE4\xB8\xAD), a character", ""},
        {envelope("", "", "<row><NAME>&#128512;</NAME></row>"), "c:The value of pRows row 1 NAME holds U+1F600", ""},
        {envelope("", "caf\xE9"), "c:The request is not readable XML: the document is not UTF-8", ""},
        {envelope("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", "caf\xC3\xA9"),
         "c:The request is not readable XML: the document declares US-ASCII", ""},
        {envelope("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", "x"),
         "c:The request is not readable XML: the document's encoding Shift_JIS is not one this server reads", ""},
        {"\xEF\xBB\xBF" + envelope(latin1, "x"), "c:The request is not readable XML: the document declares", ""},
    };
    for (const auto& c : cases) {
        // A new call for each case, so values read for an earlier envelope cannot satisfy the
        // checks of a later one.
        SRVsoapcall call;
        std::string fault = SRVwsParseTyped(c.body.data(), c.body.size(), s, call);
        if (c.fault.empty()) {
            EXPECT_EQ(fault, "") << c.body;
            ASSERT_EQ(call.values.size(), 2u);
            EXPECT_EQ(call.values[0].text, c.value);
        } else {
            EXPECT_EQ(fault.rfind(c.fault, 0), 0u) << fault;
        }
    }
    // UTF-16 with its byte order mark is read too.
    std::string utf8 = envelope("", "caf\xC3\xA9"), utf16 = "\xFF\xFE";
    CHRconvToUtf16 units(utf8.data(), int32_t(utf8.size()), false, false);
    // The length counts units of 16 bits, hence twice as many bytes.
    utf16.append(reinterpret_cast<const char*>(units.dataPtr()), size_t(units.len()) * 2);
    SRVsoapcall call;
    EXPECT_EQ(SRVwsParseTyped(utf16.data(), utf16.size(), s, call), "");
    ASSERT_FALSE(call.values.empty());
    EXPECT_EQ(call.values[0].text, "caf\xC3\xA9");
}

TEST(WebServiceAnswer, EveryCellOfAListMustBeAValueOfItsColumnsType)
{
    SRVwsservice s;
    s.library = "lib";
    s.name = "shop";
    s.types = {{"Customer", {{"ID", 26}, {"SEEN", 23}}}};
    s.operations = {{"load", {{"pRows", SRVwsList, "Customer"}, {"pOne", SRVwsRow, "Customer"}}, 26}};
    // Gives back only the fault text, empty when the envelope was read; the values themselves are
    // dropped. The parameter pRows holds row elements, while pOne, a single row, holds the columns
    // directly.
    auto call = [&](const std::string& rows, const std::string& one) {
        std::string body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><load><pRows>" +
                           rows + "</pRows><pOne>" + one + "</pOne></load></s:Body></s:Envelope>";
        SRVsoapcall c;
        return SRVwsParseTyped(body.data(), body.size(), s, c);
    };
    // An empty cell and a missing one both pass: the second row has an empty ID and no SEEN at
    // all.
    EXPECT_EQ(call("<row><ID>1</ID><SEEN>2026-12-20</SEEN></row><row><ID/></row>", "<ID>3</ID>"), "");
    // Rows are counted from 1 in the fault, so the "x" lies in row 2. A single row, as in pOne
    // below, is named without a number.
    EXPECT_EQ(call("<row><ID>1</ID></row><row><ID>x</ID></row>", ""),
              "c:The value of pRows row 2 ID is not an xsd:int");
    EXPECT_EQ(call("", "<SEEN>yesterday</SEEN>"), "c:The value of pOne SEEN is not an xsd:dateTime");
}

// The lists a method gets hold the rows and nested lists the envelope carried, and a list it
// answers goes back as the same rows; a cell that is not a value of its column stays empty.
TEST(WebServiceAnswer, ListParametersBecomeListsAndComeBackAsRows)
{
    SRVwsservice s;
    s.library = "lib";
    s.name = "shop";
    // The type names itself in its third column, so a part can hold a list of parts to any depth.
    s.types = {{"Part", {{"NAME", 21}, {"QTY", 26}, {"PARTS", SRVwsList, "Part"}}}};
    const SRVwsoperation op{"load", {{"pRows", SRVwsList, "Part"}, {"pN", 26}}, SRVwsList, "Part"};
    std::vector<SRVwsvalue> values(2);
    // These values are built directly and skip the envelope reader, which would have refused "x"
    // as a quantity. That is how the conversion can be given a text that does not fit its column.
    values[0].rows = {{"bolt", "3", {}}, {"nut", "x", {}}};
    // Cell 2 of the first row is its nested list; it gets a single part of its own, which has to
    // survive both conversions.
    values[0].rows[0][2].rows = {{"cap", "1", {}}};
    values[1] = SRVwsvalue("+7");
    // The conversion writes one value for each parameter of the operation, so the array needs as
    // many places as there are parameters, here two.
    std::unique_ptr<fldval[]> got(new fldval[2]);
    SRVwsParameterValues(s, op, values, got.get());
    EXPECT_EQ(got[1].getLong(), 7);
    ASSERT_EQ(got[0].type(), fftList);
    const SRVwsvalue back = SRVwsResultValue(s, op, got[0]);
    ASSERT_EQ(back.rows.size(), 2u);
    EXPECT_EQ(back.rows[0][0].text, "bolt");
    EXPECT_EQ(back.rows[0][1].text, "3");
    ASSERT_EQ(back.rows[0][2].rows.size(), 1u);
    EXPECT_EQ(back.rows[0][2].rows[0][0].text, "cap");
    EXPECT_TRUE(back.rows[1][2].rows.empty());
    EXPECT_EQ(back.rows[1][0].text, "nut");
    EXPECT_NE(back.rows[1][1].text, "x");
}

// A result goes back only as a value of the type the description gives it: a whole number beyond
// 32 bits, a fraction or a text is no xsd:int, and it fails the call instead of changing on the way.
TEST(WebServiceAnswer, AnIntResultThatIsNoXsdIntIsRefused)
{
    SRVwsservice s;
    s.types = {{"Line", {{"QTY", 26}}}};
    const SRVwsoperation one{"next", {}, 26, ""}, rows{"lines", {}, SRVwsList, "Line"};
    // The numbers are doubles, which hold whole numbers just outside 32 bits exactly. 2147483647
    // passes and one more is refused; -2147483648 passes and one less is refused. A text is judged
    // by what it reads as, so "12" goes back and "twelve" does not.
    const struct {
        double number;
        const char* text;  // a text answer instead of the number when set
        const char* shown;
        bool refused;
    } cases[] = {
        {2147483647, nullptr, "2147483647", false},
        {-2147483648.0, nullptr, "-2147483648", false},
        {2147483648.0, nullptr, "", true},
        {-2147483649.0, nullptr, "", true},
        {2.5, nullptr, "", true},
        {0, "12", "12", false},
        {0, "twelve", "", true},
    };
    for (const auto& c : cases) {
        fldvalbuf answer;
        if (c.text)
            answer.setChar(str255(c.text, STRtagInternal), 0);
        else
            answer.setNum(c.number, 255);
        std::string error;
        const SRVwsvalue v = SRVwsResultValue(s, one, answer, &error);
        // The error text alone tells the outcome: it stays empty when the value could be given
        // back.
        EXPECT_EQ(!error.empty(), c.refused) << c.number << " " << error;
        if (c.refused)
            EXPECT_NE(error.find("is not an xsd:int"), std::string::npos) << error;
        else
            EXPECT_EQ(v.text, c.shown);
    }
    // In a list, the cell is named.
    int error = 0;
    recdef* def = RECDEFinit(error);
    RECDEFsetColumnName(*def, 1, str255("QTY", STRtagInternal));
    fftdesc number;
    number.type = fftNumber;
    RECDEFsetColumnType(*def, 1, number);
    auto* list = new qlist(def, true, false, error);
    // 4294967296 is 2 to the power of 32, so its low 32 bits are all zero. Cut down to an int it
    // would turn into a harmless looking 0, which the check has to prevent. The valid 1 in front
    // makes the bad cell lie in row 2.
    for (double q : {1.0, 4294967296.0}) {
        int32_t row = 0;
        ASSERT_EQ(list->addRow(&row), 0);
        fldvalbuf cell;
        cell.setNum(q, 255);
        list->putColVal(row, 1, cell);
    }
    fldvalbuf answer;
    answer.setList(list, true, false);
    std::string why;
    SRVwsResultValue(s, rows, answer, &why);
    EXPECT_EQ(why, "The result row 2 QTY 4294967296 is not an xsd:int");
}

TEST(WebServiceAnswer, TheSoapComponentsTextsAreFaults)
{
    SRVwsservice s = calculator();
    // Succeeds whatever it is given, so a fault in the cases below can only come from the
    // component or from the choice of operation.
    SRVwsinvoke adder = [](const SRVwsservice&, const SRVwsoperation&, const std::vector<SRVwsvalue>&, std::string&,
                           SRVwsvalue& result, std::string&) {
        result = "5";
        return true;
    };
    struct Case {
        const char* what;
        std::string parseAnswer, buildAnswer;
        int operation;
        const char* code;
        std::string text;
    } cases[] = {
        {"\"c:\" blames the client", "c:bad <call>", "", 0, "soap:Client", "bad &lt;call&gt;"},
        {"another text blames the server", "no memory", "", 0, "soap:Server", "no memory"},
        {"the response's failure", "", "c:cannot write", 0, "soap:Client", "cannot write"},
        {"an operation the service does not have", "", "", 7, "soap:Server", SRVTtext(SRVtextSoapFailed)},
    };
    for (const Case& c : cases) {
        SRVsoapcomponent fake;
        // The component's answer is a fault text, empty for success. It names the operation by its
        // place in the service's list; the calculator has only place 0, so 7 lies outside and must
        // be caught before it is used.
        fake.parse = [&](const char*, std::size_t, const SRVwsservice&, SRVsoapcall& call) {
            call.operation = c.operation;
            call.values = {"2", "3"};
            return c.parseAnswer;
        };
        fake.buildResponse = [&](const SRVwsservice&, const SRVwsoperation&, const SRVwsvalue&, const std::string&,
                                 std::string& response) {
            // A response is written even when the step then reports a failure. The reply must be
            // the fault in that case, not this half-made response.
            response = "<ok/>";
            return c.buildAnswer;
        };
        SRVsetSoapComponent(fake);
        bool fault = false;
        // The request "x" is not XML, so a reply that gets past reading shows that the component
        // set above was the one asked.
        std::string reply = SRVwsAnswer(s, "x", 1, adder, fault);
        EXPECT_TRUE(fault) << c.what;
        EXPECT_NE(reply.find(std::string("<faultcode>") + c.code + "</faultcode>"), std::string::npos) << c.what;
        EXPECT_NE(reply.find(c.text + " (reported from Zarvo server)"), std::string::npos) << c.what << reply;
    }
    // Without a component: a client fault with text 17258.
    SRVsetSoapComponent({});
    bool fault = false;
    std::string reply = SRVwsAnswer(s, "x", 1, adder, fault);
    EXPECT_NE(reply.find(SRVTtext(SRVtextNoSoapComponent)), std::string::npos);
    EXPECT_NE(reply.find("soap:Client"), std::string::npos);
    // The component is shared by the process; without this the tests that follow would find no
    // reader.
    SRVsetSoapComponent(SRVbuiltinSoapComponent());
}

TEST(WebServiceAnswer, HttpForm)
{
    // The 4 is the length of the body in bytes, and it has to come back in the length header.
    std::string ok = SRVwebServiceHttpReply(reinterpret_cast<const uint8_t*>("<x/>"), 4, false);
    EXPECT_EQ(ok.rfind("HTTP/1.1 200 OK\r\n", 0), 0u);
    // The body follows directly after the empty line, with nothing in between, since a client
    // counts the announced length from there.
    EXPECT_NE(ok.find("Content-Type: text/xml;charset=utf-8\r\nContent-length: 4\r\n\r\n<x/>"), std::string::npos);
    EXPECT_NE(ok.find("Connection: close\r\n"), std::string::npos);
    std::string bad = SRVwebServiceHttpReply(reinterpret_cast<const uint8_t*>("<x/>"), 4, true);
    EXPECT_EQ(bad.rfind("HTTP/1.1 500 ", 0), 0u);
}

// A library with a remote task class that publishes service "calc".
class WebServices : public SRVTshopTest {
protected:
    void SetUp() override
    {
        // The base class comes first because it provides the library in which the class is
        // created.
        SRVTshopTest::SetUp();
        ASSERT_EQ(shop->createClass(text("Calc"), INSTkindRemoteTask, calc), 0);
        taskfmt f(shop, calc);
        fldvalbuf value, out;
        value.setChar(text("calc"), 0);
        ASSERT_TRUE(f.property(TASKpropServiceName, 9, &value, false, false, out));
        // Published "$" methods are operations; an unpublished one, one without "$" and a built-in
        // member's name are not.
        addMethod(f, "$plus", 1);
        // The number is the publication kind, and the service shows it as the operation's
        // connection. Kind 1 gets a new task that closes after the call, kind 2 keeps its task,
        // and kind 3 runs in a kept one. With 0 a method is not published.
        addMethod(f, "$add", 1);
        addMethod(f, "$secret", 0);
        addMethod(f, "plain", 1);
        addMethod(f, "$echo", 2);
        addMethod(f, "$again", 3);
        addMethod(f, "$bye", 3);
        f.saveClass(true);
    }
    void TearDown() override
    {
        // Servers are stopped before the base class takes its part down, the reverse of the
        // set-up, so that no request is served meanwhile.
        SRVshutdownAll();
        SRVTshopTest::TearDown();
    }
    static void addMethod(taskfmt& f, const char* name, int publication)
    {
        // A negative number means that no method could be allocated. A failed check here leaves
        // only this helper; the set-up that called it goes on with the failure recorded.
        int m = f.allocateMethod(0);
        ASSERT_GE(m, 0);
        f.setPosition(0, m);
        ASSERT_EQ(f.setMethodName(text(name)), 0);
        f.setPublicationKind(0, m, publication, true);
    }
    uint16_t startServer()
    {
        EXPECT_EQ(SRVcreateServer(this, text("test"), 1), 0);
        srvserver* server = SRVfindServer(this);
        // Port 0 lets the system choose a free port, so the tests do not collide with other
        // programs. The port actually taken is then read back as text.
        EXPECT_EQ(SRVstartListening(*server, text("0"), SRVmaxSlots), 0);
        str255 port;
        SRVportText(this, port);
        return uint16_t(std::stoi(textOf(port)));
    }
    std::string exchange(uint16_t port, const std::string& request)
    {
        // One connection for one request: the read goes on until the server closes, which marks
        // the end of the reply.
        srvtclient c(port);
        c.send(request);
        return c.readAll();
    }
    int32_t calc = 0;
};

TEST_F(WebServices, TheServiceIsWhatTheClassPublishes)
{
    SRVwsservice s;
    ASSERT_EQ(SRVwsFindService("SHOP", "calc", s), 0);
    EXPECT_EQ(s.library, "SHOP");
    EXPECT_EQ(s.taskClass, calc);
    std::vector<std::string> names;
    for (const SRVwsoperation& op : s.operations)
        names.push_back(op.name);
    // Operations keep the order of the methods and lose the "$". Of the seven methods "$add",
    // "$secret" and "plain" are left out, for the three reasons given in the set-up.
    EXPECT_EQ(names, (std::vector<std::string>{"plus", "echo", "again", "bye"}));
    EXPECT_EQ(s.operations[1].connection, 2);
    EXPECT_EQ(s.operations[2].connection, 3);
    // An unknown service and an unknown library have different texts. An empty service name counts
    // as unknown, even though the library is open.
    EXPECT_EQ(SRVwsFindService("SHOP", "other", s), SRVtextNoService);
    EXPECT_EQ(SRVwsFindService("NOWHERE", "calc", s), SRVtextNoServiceLibrary);
    EXPECT_EQ(SRVwsFindService("SHOP", "", s), SRVtextNoService);
}

TEST_F(WebServices, SuperclassesPublishToo)
{
    // Base publishes "$plus" again (the subclass's own is taken) and "$ping".
    int32_t base = 0;
    ASSERT_EQ(shop->createClass(text("Base"), INSTkindRemoteTask, base), 0);
    {
        taskfmt f(shop, base);
        addMethod(f, "$ping", 1);
        addMethod(f, "$plus", 2);
        f.saveClass(true);
    }
    fldvalbuf super;
    super.setChar(text("Base"), 0);
    // The superclass is set by writing the class's column after both classes were saved; the
    // service is worked out on the next lookup.
    ASSERT_EQ(shop->writeClassColumn(calc, LIBcolSuperclass, super), 0);
    SRVwsservice s;
    ASSERT_EQ(SRVwsFindService("SHOP", "calc", s), 0);
    std::vector<std::string> names;
    for (const SRVwsoperation& op : s.operations)
        names.push_back(op.name);
    // The class's own operations come first, then those of the superclass that are new, so "ping"
    // is last although its class declares it first.
    EXPECT_EQ(names, (std::vector<std::string>{"plus", "echo", "again", "bye", "ping"}));
    // The two "$plus" methods were published with kinds 1 and 2; a 1 here proves that the
    // subclass's method was the one taken.
    EXPECT_EQ(s.operations[0].connection, 1);
    // The superclass's "$plus" is not published; the service says why.
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(s.errors[0].text, WSerrNameTaken);
    EXPECT_EQ(s.errors[0].classNumber, base);
    EXPECT_EQ(s.errors[0].method, "$plus");
}

TEST_F(WebServices, AnOperationTakesAtMost32Parameters)
{
    // "$wide" has 33 parameters, "$fits" 32, "$byref" a field reference.
    auto withParameters = [this](const char* name, int count, int type) {
        // Opens the class that the set-up already saved and adds one more method, so the earlier
        // operations stay in the list.
        taskfmt f(shop, calc);
        addMethod(f, name, 1);
        int error = 0;
        recdef* def = RECDEFinit(error);
        ASSERT_NE(def, nullptr);
        for (int c = 1; c <= count; ++c) {
            RECDEFsetColumnName(*def, c, text("p" + std::to_string(c)));
            fftdesc t{};
            // Only the last parameter gets the given type and the ones before it are integers.
            // "$byref" therefore has an integer p1 and a reference p2, and p2 is what the error
            // names below.
            t.type = decltype(t.type)(c == count ? type : fftInteger);
            RECDEFsetColumnType(*def, c, t);
            RECDEFsetColumnParam(*def, c, c, 0);
        }
        RECDEFfindLastParamColumn(*def);
        INSTcode code;
        code.variables = def;
        ASSERT_EQ(f.setLineData(code, true), 0);
        f.saveClass(true);
    };
    withParameters("$wide", 33, fftInteger);
    withParameters("$fits", 32, fftInteger);
    withParameters("$byref", 2, fftReference);
    SRVwsservice s;
    ASSERT_EQ(SRVwsFindService("SHOP", "calc", s), 0);
    std::vector<std::string> names;
    for (const SRVwsoperation& op : s.operations)
        names.push_back(op.name);
    // The limit includes 32: "$fits" is published with all its parameters and "$wide", with one
    // more, is left out entirely instead of being shortened.
    EXPECT_EQ(names, (std::vector<std::string>{"plus", "echo", "again", "bye", "fits"}));
    EXPECT_EQ(s.operations[4].parameters.size(), 32u);
    // The errors name the method, and what their texts insert or name.
    ASSERT_EQ(s.errors.size(), 2u);
    EXPECT_EQ(s.errors[0].text, WSerrTooManyParameters);
    EXPECT_EQ(s.errors[0].method, "$wide");
    EXPECT_NE(s.errors[0].message.find("32"), std::string::npos);
    EXPECT_EQ(s.errors[1].text, WSerrReferenceParameter);
    EXPECT_EQ(s.errors[1].detail, "p2");
}

TEST_F(WebServices, AClassWhoseSuperclassLiesInAnotherLibraryPublishesNothing)
{
    tqappfile* other = nullptr;
    LIBopenOptions options;
    options.create = true;
    ASSERT_EQ(APPopenLibrary(other, text(dir + "/OTHER.LBS"), FILEfolder(), options), 0);
    int32_t base = 0;
    ASSERT_EQ(other->createClass(text("Base"), INSTkindRemoteTask, base), 0);
    fldvalbuf super;
    // The library's name in front of the dot makes this a class of another library.
    super.setChar(text("OTHER.Base"), 0);
    ASSERT_EQ(shop->writeClassColumn(calc, LIBcolSuperclass, super), 0);
    libfile* owner = nullptr;
    int32_t found = 0;
    // Checked first so that the empty result below is known to come from where the superclass lies
    // and not from a name that could not be resolved.
    EXPECT_TRUE(shop->getSuperclass(calc, owner, found, nullptr));
    SRVwsservice s;
    // The lookup itself succeeds: the service exists, and the reason why it has no operations is
    // in its errors. The class's own methods, valid by themselves, are dropped as well.
    EXPECT_EQ(SRVwsFindService("SHOP", "calc", s), 0);
    EXPECT_TRUE(s.operations.empty());
    ASSERT_EQ(s.errors.size(), 1u);
    EXPECT_EQ(s.errors[0].text, WSerrForeignSuperclass);
    // The fixture knows only its own library, so the second one is closed by the test that opened
    // it.
    APPcloseLibrary(other, false);
}

TEST_F(WebServices, OverHttp)
{
    // Faults are logged (level 1); the description is not a call.
    srvtsettings settings;
    ASSERT_TRUE(settings.open("overhttp"));
    // The level and the log are set up before the server starts, so they are in force for the
    // first request.
    CFGsetValue(0, SRVcfgWsLogLevel, 1);
    ASSERT_EQ(SRVopenWebServiceLog(dir + "/state"), 0);
    uint16_t port = startServer();
    std::string wsdl = exchange(port, "GET /SHOP/calc.wsdl HTTP/1.1\r\nHost: x\r\n\r\n");
    EXPECT_EQ(wsdl.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << wsdl;
    EXPECT_NE(wsdl.find("Content-Type: text/xml;charset=utf-8\r\n"), std::string::npos);
    EXPECT_NE(wsdl.find("<operation name=\"plus\">"), std::string::npos);
    EXPECT_NE(wsdl.find("location=\"http://127.0.0.1:" + std::to_string(port) + "/SHOP/calc\""), std::string::npos);

    // Without the extension a fetch is not a request for the description. The answer is an
    // ordinary page for a browser, not a SOAP fault, even though the request carries a SOAPAction
    // header.
    std::string page = exchange(port, "GET /SHOP/calc HTTP/1.1\r\nSOAPAction: \"\"\r\n\r\n");
    EXPECT_EQ(page.rfind("HTTP/1.1 404 ", 0), 0u) << page;
    EXPECT_NE(page.find("text/html"), std::string::npos);
    EXPECT_NE(page.find(SRVTtext(SRVtextNotWsdl)), std::string::npos);

    // A POST to a library that is not open: a server fault with status 500.
    std::string body = addCall("1", "2");
    std::string post = "POST /CLOSED/calc HTTP/1.1\r\nContent-Type: text/xml; charset=utf-8\r\nSOAPAction: \"x\"\r\n"
                       "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string fault = exchange(port, post);
    EXPECT_EQ(fault.rfind("HTTP/1.1 500 ", 0), 0u) << fault;
    EXPECT_NE(fault.find("<faultcode>soap:Server</faultcode>"), std::string::npos) << fault;
    EXPECT_NE(fault.find(SRVTtext(SRVtextNoServiceLibrary) + " (reported from Zarvo server)"), std::string::npos);
    std::vector<SRVwslogrecord> logged = SRVreadWebServiceLog();
    // Three requests were made, but only the posted one is in the log: the description and the 404
    // page are not calls.
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_TRUE(logged[0].fault);
    EXPECT_EQ(logged[0].library, "CLOSED");
    EXPECT_EQ(logged[0].request, body);
    EXPECT_EQ(logged[0].clientIp, "127.0.0.1");
    SRVcloseWebServiceLog();
    CFGsetValue(0, SRVcfgWsLogLevel, 0);
}

}  // namespace

namespace {

TEST_F(WebServices, APostRunsTheOperationInANewTaskThatCloses)
{
    // The operation's method is played by the test (it has no parameter variables, so the
    // envelope's values are not passed): it answers 42, or fails for "$echo".
    LIBservices saved = LIBserviceTable();
    LIBservices s = saved;
    // The old function is copied out of the table and captured by value. Looking it up in the
    // table at call time would find the replacement itself and recurse without end.
    auto previous = s.runInstanceMethod;
    s.runInstanceMethod = [previous](instlevel& level, INSTcall& call) {
        // The real function runs first for every method, so the usual work around a call still
        // happens; only its outcome is replaced for the two names below.
        bool handled = previous(level, call);
        // The result is optional for a caller, so it is tested before 42 is written to it.
        if (call.name && textOf(*call.name) == "$plus" && call.result) {
            call.result->setLong(42);
            return true;
        }
        if (call.name && textOf(*call.name) == "$echo")
            return false;
        return handled;
    };
    LIBsetServices(s);
    uint16_t port = startServer();
    std::string body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
                       "<plus xmlns=\"urn:SHOP:calc\"><a>40</a><b>2</b></plus></s:Body></s:Envelope>";
    std::string post = "POST /SHOP/calc HTTP/1.1\r\nContent-Type: text/xml\r\nSOAPAction: \"urn:SHOP:calc#plus\"\r\n"
                       "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    std::string reply = exchange(port, post);
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("<tns:return>42</tns:return>"), std::string::npos) << reply;

    body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><echo/></s:Body></s:Envelope>";
    post = "POST /SHOP/calc HTTP/1.1\r\nContent-Type: text/xml\r\nSOAPAction: \"\"\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
    reply = exchange(port, post);
    // Put back as soon as the exchanges are over, before the replies are checked.
    LIBsetServices(saved);
    EXPECT_EQ(reply.rfind("HTTP/1.1 500 ", 0), 0u) << reply;
    EXPECT_NE(reply.find(SRVTtext(SRVtextWsMethodFailed) + " (reported from Zarvo server)"), std::string::npos) << reply;
    // Both calls, the failed one included, must have closed the task they were given.
    EXPECT_EQ(TASKregisteredCount(), 0);
    // The walk starts from null and ends when there is no next task; only default tasks may be
    // left.
    for (taskinst* t = nullptr; TASKnextTask(t);)
        EXPECT_TRUE(t->isDefault());
}

}  // namespace

namespace {

// Frames a web server module relays: a description in reply type 31, a fault in type 29.
TEST_F(WebServices, InRelayedFrames)
{
    uint16_t port = startServer();
    auto replyOf = [](const std::string& bytes, uint16_t& type) {
        // The type lies in bytes 16 and 17, high byte first. The casts to an unsigned byte keep
        // values from 128 up from being sign-extended. A reply shorter than the header gives type
        // 0 and an empty body, so the checks fail instead of reading past the end.
        type = bytes.size() >= SRVreplyHeader ? uint16_t(uint8_t(bytes[16]) << 8 | uint8_t(bytes[17])) : 0;
        return bytes.size() >= SRVreplyHeader ? bytes.substr(SRVreplyHeader) : std::string();
    };
    std::string request;
    SRVframeWriteRequest(request, SRVmessWebServiceGet, 0, "/SHOP/calc.WSDL", nullptr, 0);
    uint16_t type = 0;
    std::string wsdl = replyOf(exchange(port, request), type);
    EXPECT_EQ(type, SRVmessRWebServiceGet);
    // The body begins with the XML itself: a framed reply carries no HTTP header, since the
    // relaying module writes its own.
    EXPECT_EQ(wsdl.rfind("<?xml", 0), 0u) << wsdl;
    EXPECT_NE(wsdl.find("<operation name=\"plus\">"), std::string::npos);

    std::string body = addCall("1", "2");
    // Emptied so that the second frame stands alone in the text that is sent.
    request.clear();
    SRVframeWriteRequest(request, SRVmessWebServicePost, 0, "/NOWHERE/calc", body.data(), body.size());
    std::string fault = replyOf(exchange(port, request), type);
    // The reply type does here what status 500 does over HTTP: it tells the module that the body
    // is a fault.
    EXPECT_EQ(type, SRVmessRWebServicePostFault);
    EXPECT_NE(fault.find("<faultcode>soap:Server</faultcode>"), std::string::npos) << fault;
}

}  // namespace

namespace {

// Builds a complete POST for an operation without parameters. The second argument is the
// connection id; when it is empty the whole SOAP header is left out, which gives a call that names
// no task.
std::string post(const std::string& operation, const std::string& header = {})
{
    std::string body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:t=\"urn:SHOP:calc\">" +
                       (header.empty() ? std::string() : "<s:Header><t:ConnectionID>" + header + "</t:ConnectionID></s:Header>") +
                       "<s:Body><t:" + operation + "/></s:Body></s:Envelope>";
    return "POST /SHOP/calc HTTP/1.1\r\nContent-Type: text/xml\r\nSOAPAction: \"\"\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A kind 2 operation keeps its task and gives its connection id; a kind 3 operation runs in the
// task that id names, and only there.
remotetaskinst* closing = nullptr;

TEST_F(WebServices, KeptTasksAreNamedByTheirConnectionId)
{
    LIBservices saved = LIBserviceTable();
    LIBservices s = saved;
    auto previous = s.runInstanceMethod;
    s.runInstanceMethod = [previous](instlevel& level, INSTcall& call) {
        bool handled = previous(level, call);
        if (call.name && call.result && (textOf(*call.name) == "$echo" || textOf(*call.name) == "$again")) {
            // The answer holds the method's name, so a reply shows which method ran and not merely
            // that one did.
            call.result->setChar(text("ran " + textOf(*call.name)), 0);
            return true;
        }
        // "$bye" asks for its own task to close while it runs.
        if (call.name && call.result && textOf(*call.name) == "$bye" && closing) {
            // The task cannot go away under the method that is running in it. The request is only
            // noted here, and the method can still set its result afterwards.
            closing->requestClose(true, true);
            call.result->setChar(text("bye"), 0);
            return true;
        }
        return handled;
    };
    LIBsetServices(s);
    uint16_t port = startServer();
    std::string first = exchange(port, post("echo"));
    size_t at = first.find("<tns:ConnectionID");
    ASSERT_NE(at, std::string::npos) << first;
    // The id starts behind the end of the opening tag, wherever that is, so attributes on the
    // element do no harm; it runs up to the next tag.
    at = first.find('>', at) + 1;
    std::string token = first.substr(at, first.find('<', at) - at);
    EXPECT_EQ(token.size(), 32u);
    EXPECT_EQ(TASKregisteredCount(), 1);

    std::string again = exchange(port, post("again", token));
    EXPECT_EQ(again.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << again;
    EXPECT_NE(again.find("<tns:return>ran $again</tns:return>"), std::string::npos) << again;
    // Still one: the call ran in the kept task and made no task of its own.
    EXPECT_EQ(TASKregisteredCount(), 1);

    // While a request runs in the task, a call or a page request naming it finds no task.
    remotetaskinst* kept = TASKfindByConnectionId(text(token));
    ASSERT_NE(kept, nullptr);
    // Set by hand to play a request in progress, which the single thread of this test could not
    // otherwise produce at the right moment.
    kept->busy = 1;
    std::string busy = exchange(port, post("again", token));
    EXPECT_NE(busy.find(SRVTtext(SRVtextWsNoTask)), std::string::npos) << busy;
    std::string page = exchange(port, "GET /ultra?ConnectionID=" + token + " HTTP/1.1\r\n\r\n");
    EXPECT_NE(page.find("503 " + SRVTtext(RTtextNoTask)), std::string::npos) << page;
    // Without this the kept task would stay out of reach for the "bye" call below.
    kept->busy = 0;
    EXPECT_EQ(TASKregisteredCount(), 1);

    // A close the operation asks for is carried out when its call ends.
    closing = kept;
    std::string bye = exchange(port, post("bye", token));
    closing = nullptr;
    EXPECT_NE(bye.find("<tns:return>bye</tns:return>"), std::string::npos) << bye;
    EXPECT_EQ(TASKregisteredCount(), 0);
    // The id of a closed task is refused like an unknown one, and no new task is made in its
    // place.
    std::string after = exchange(port, post("again", token));
    EXPECT_NE(after.find(SRVTtext(SRVtextWsNoTask)), std::string::npos) << after;
    EXPECT_EQ(TASKregisteredCount(), 0);

    // An id of the right length that no task has, and then no id at all, end with the same text.
    std::string wrong = exchange(port, post("again", std::string(32, '0')));
    EXPECT_EQ(wrong.rfind("HTTP/1.1 500 ", 0), 0u) << wrong;
    EXPECT_NE(wrong.find(SRVTtext(SRVtextWsNoTask)), std::string::npos);
    std::string none = exchange(port, post("again"));
    EXPECT_NE(none.find(SRVTtext(SRVtextWsNoTask)), std::string::npos);
    LIBsetServices(saved);
}

}  // namespace

namespace {

// The log keeps what its level asks for, at most its maximum, the oldest going first; the file
// is its owner's alone.
TEST_F(WebServices, TheLogKeepsTheLastCallsUpToItsMaximum)
{
    srvtsettings settings;
    ASSERT_TRUE(settings.open("wslog"));
    std::string folder = dir + "/state";
    ASSERT_EQ(SRVopenWebServiceLog(folder), 0);
    struct stat st {};
    ASSERT_EQ(::stat(SRVwebServiceLogPath().c_str(), &st), 0);
    // The mask leaves only the permission bits of the mode; 0600 is reading and writing for the
    // owner.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    CFGsetValue(0, SRVcfgWsLogLevel, 0);
    // The argument says whether the call ended in a fault. Level 0 logs nothing, level 1 only
    // faults, and level 2 the successful calls as well.
    EXPECT_FALSE(SRVwsLogWanted(true));
    CFGsetValue(0, SRVcfgWsLogLevel, 1);
    EXPECT_TRUE(SRVwsLogWanted(true));
    EXPECT_FALSE(SRVwsLogWanted(false));
    CFGsetValue(0, SRVcfgWsLogLevel, 2);
    EXPECT_TRUE(SRVwsLogWanted(false));

    CFGsetValue(0, SRVcfgWsLogMax, 3);
    // Four calls against a maximum of 3 push out "request 1", so the records run from 2 to 4 and
    // the fault, call 2, is now the first. The address is in host order: 0A000001 is 10.0.0.1.
    for (int call = 1; call <= 4; ++call)
        ASSERT_EQ(SRVlogWebServiceCall(call == 2, "/SHOP/calc", "request " + std::to_string(call),
                                       "response " + std::to_string(call), 0x0A000001),
                  0);
    std::vector<SRVwslogrecord> records = SRVreadWebServiceLog();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].request, "request 2");
    EXPECT_TRUE(records[0].fault);
    EXPECT_EQ(records[2].response, "response 4");
    EXPECT_EQ(records[2].library, "SHOP");
    EXPECT_EQ(records[2].service, "calc");
    EXPECT_EQ(records[2].clientIp, "10.0.0.1");
    // A smaller maximum deletes the oldest at once; below 1 it is 100.
    ASSERT_EQ(SRVsetWebServiceLogMax(1), 0);
    records = SRVreadWebServiceLog();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].request, "request 4");
    // Zero stands for 100 and not for "keep nothing", so the next call is added to the one record
    // left, which makes two.
    ASSERT_EQ(SRVsetWebServiceLogMax(0), 0);
    ASSERT_EQ(SRVlogWebServiceCall(false, "/SHOP/calc", "a", "b", 0), 0);
    EXPECT_EQ(SRVreadWebServiceLog().size(), 2u);
    // An address of 0 is shown as an empty text, not as 0.0.0.0.
    EXPECT_EQ(SRVreadWebServiceLog().back().clientIp, "");
    // Cuts the log down to the given count at once, without waiting for the next call.
    ASSERT_EQ(SRVtrimWebServiceLog(1), 0);
    EXPECT_EQ(SRVreadWebServiceLog().size(), 1u);
    // With redaction on, a call's bodies keep their shape but not the values they carried.
    CFGsetValue(0, SRVcfgWsLogRedact, 1);
    ASSERT_EQ(SRVlogWebServiceCall(false, "/SHOP/login",
                                   "<soap:Body xmlns:soap=\"urn:s\"><login><pw>hunter2</pw></login></soap:Body>",
                                   "<r a='secret'>ok</r>", 0),
              0);
    // Switched off before the log is read, so the stars found below must be in the stored record
    // and are not put in on reading.
    CFGsetValue(0, SRVcfgWsLogRedact, 0);
    EXPECT_EQ(SRVreadWebServiceLog().back().request,
              "<soap:Body xmlns:soap=\"urn:s\"><login><pw>*</pw></login></soap:Body>");
    EXPECT_EQ(SRVreadWebServiceLog().back().response, "<r a='*'>*</r>");
    // Brings the log to a known count, so the check after reopening can tell kept records from
    // lost or doubled ones.
    ASSERT_EQ(SRVtrimWebServiceLog(1), 0);
    // Closed and opened again, the records are still there.
    SRVcloseWebServiceLog();
    ASSERT_EQ(SRVopenWebServiceLog(folder), 0);
    EXPECT_EQ(SRVreadWebServiceLog().size(), 1u);
    SRVcloseWebServiceLog();
    CFGsetValue(0, SRVcfgWsLogLevel, 0);
}

// Redaction keeps markup and names and takes out every value, whatever form it comes in.
TEST(WebServiceLogRedaction, OnlyTheShapeOfABodyStays)
{
    // Blanks between tags stay, and an empty element gets no star. A ">" inside quotes does not
    // end its tag, and markup inside CDATA is a value like any other. An unquoted value runs to
    // the next blank. After "c=" blanks are skipped, so in the fifth case "d" is taken as the
    // value of c and starred. A quote that is never closed hides everything up to the end.
    struct redacted {
        const char* body;
        const char* kept;
    } cases[] = {
        {"<?xml version=\"1.0\"?>\r\n<a>\r\n  <b c=\"1\" d = 'two'>x &amp; y</b>\r\n</a>",
         "<?xml version=\"1.0\"?>\r\n<a>\r\n  <b c=\"*\" d = '*'>*</b>\r\n</a>"},
        {"<a><![CDATA[<secret>]]><!-- note --></a>", "<a><![CDATA[*]]><!--*--></a>"},
        {"<a b=\"x>y\">v</a>", "<a b=\"*\">*</a>"},
        {"<a b=secret c = \"d\">v</a>", "<a b=* c = \"*\">*</a>"},
        {"<a b=x\"y\" c= d=\"e\">", "<a b=* c= *=\"*\">"},
        {"plain words", "*"},
        {"<a><b/>tail", "<a><b/>*"},
        {"<a b=\"unterminated", "<a b=\"*"},
        {"<empty></empty>", "<empty></empty>"},
        {"", ""},
    };
    for (const redacted& c : cases)
        EXPECT_EQ(SRVredactXml(c.body), c.kept) << c.body;
}

}  // namespace

namespace {

// Operations whose methods are written in the language, run as the program runs them: on the
// main context, and on a worker of the server thread pool.
class WebServiceMethods : public SRVTsourceTest {
protected:
    void SetUp() override
    {
        SRVTsourceTest::SetUp();
        // The settings are loaded before the library is built, and the teardown closes them last.
        ASSERT_TRUE(settings.open("wsmethods"));
        // Calc publishes two operations, of which $ratio signals an error for a zero divisor. Page
        // fails while it is constructed, before it can answer. Keeper answers, but its $canclose
        // refuses, so its task stays after the request.
        build("sums", {{"Calc.cls", "class Calc\nkind 32\nservice calc\nmethod $sum\npublish 1\nparameter pA integer\n"
                                    "parameter pB integer\n  Quit method pA + pB\n"
                                    "method $ratio\npublish 1\nparameter pA integer\nparameter pB integer\n"
                                    "  If pB = 0\n    Signal error 50001, 'No ratio to 0'\n  End If\n"
                                    "  Quit method pA / pB\n"},
                        {"Page.cls", "class Page\nkind 32\nmethod $construct\nparameter pQuery list\n"
                                     "  Signal error 50002, 'The page is closed'\n"},
                        {"Keeper.cls", "class Keeper\nkind 32\nmethod $construct\nparameter pQuery list\n"
                                       "  Quit method '200 kept'\nmethod $canclose\n  Quit method kFalse\n"}});
    }
    void TearDown() override
    {
        // The workers go first, as they may still be using the servers and the library. This runs
        // after tests that started no pool, too.
        POOLdestroy();
        SRVshutdownAll();
        SRVTsourceTest::TearDown();
        settings.close();
    }
    uint16_t listen()
    {
        EXPECT_EQ(SRVcreateServer(this, text("sums"), 1), 0);
        EXPECT_EQ(SRVstartListening(*SRVfindServer(this), text("0"), SRVmaxSlots), 0);
        str255 port;
        SRVportText(this, port);
        return uint16_t(std::stoi(textOf(port)));
    }
    // Each call opens its own connection and returns the whole reply, headers included. The
    // default call adds 2 and 40.
    std::string post(uint16_t port, const std::string& call = "<sum xmlns=\"urn:sums:calc\"><pA>2</pA><pB>40</pB></sum>")
    {
        std::string body = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>" + call +
                           "</s:Body></s:Envelope>";
        srvtclient c(port);
        c.send("POST /sums/calc HTTP/1.1\r\nContent-Type: text/xml\r\nSOAPAction: \"\"\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\n\r\n" + body);
        return c.readAll();
    }
    srvtsettings settings;
};

TEST_F(WebServiceMethods, TheOperationGetsItsParametersOnTheMainContextAndOnAWorker)
{
    uint16_t port = listen();
    // The hook takes each request the server would have queued and dispatches it at once, which
    // makes the method run on the main context.
    SRVsetQueueHook([](srvrequest& r) { RTdispatch(r); });
    std::string reply = post(port);
    EXPECT_NE(reply.find("<tns:return>42</tns:return>"), std::string::npos) << reply;
    // The hook has to be off before the pool starts; otherwise it would go on taking the requests
    // meant for the workers.
    SRVsetQueueHook(nullptr);

    // The number of workers is set before the start, so the pool begins with two.
    CFGsetValue(WRKcfgGroup, WRKcfgCount, 2);
    ASSERT_EQ(POOLstart(), 0);
    reply = post(port);
    EXPECT_NE(reply.find("<tns:return>42</tns:return>"), std::string::npos) << reply;
}

TEST_F(WebServiceMethods, AnOperationWhoseMethodFailsIsAServerFaultOnEitherContext)
{
    uint16_t port = listen();
    const std::string failing = "<ratio xmlns=\"urn:sums:calc\"><pA>2</pA><pB>0</pB></ratio>";
    // Both signs are wanted: the status for the HTTP side and the fault code for the SOAP side.
    auto isServerFault = [](const std::string& reply) {
        return reply.rfind("HTTP/1.1 500 ", 0) == 0 && reply.find("<faultcode>soap:Server</faultcode>") != std::string::npos;
    };
    SRVsetQueueHook([](srvrequest& r) { RTdispatch(r); });
    std::string reply = post(port, failing);
    EXPECT_TRUE(isServerFault(reply)) << reply;
    // The text looked for is the server's general one for a failed method, not the 'No ratio to 0'
    // that the method signalled.
    EXPECT_NE(reply.find(SRVTtext(SRVtextWsMethodFailed)), std::string::npos) << reply;
    // The same server must answer normally right after a failure: 8 divided by 2 gives 4, so
    // nothing of the error is left over.
    reply = post(port, "<ratio xmlns=\"urn:sums:calc\"><pA>8</pA><pB>2</pB></ratio>");
    EXPECT_NE(reply.find("<tns:return>4</tns:return>"), std::string::npos) << reply;
    SRVsetQueueHook(nullptr);

    CFGsetValue(WRKcfgGroup, WRKcfgCount, 2);
    ASSERT_EQ(POOLstart(), 0);
    reply = post(port, failing);
    EXPECT_TRUE(isServerFault(reply)) << reply;
}

TEST_F(WebServiceMethods, APageWhoseConstructionFailsAnswersWithTheErrorText)
{
    uint16_t port = listen();
    SRVsetQueueHook([](srvrequest& r) { RTdispatch(r); });
    srvtclient c(port);
    c.send("GET /ultra?ZarvoLibrary=sums&ZarvoClass=Page&a=1 HTTP/1.1\r\n\r\n");
    std::string reply = c.readAll();
    SRVsetQueueHook(nullptr);
    // The HTTP status is 200 even though the page failed. The 503 is the beginning of the body, in
    // front of the text the constructor signalled.
    EXPECT_EQ(reply.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("\r\n\r\n503 The page is closed"), std::string::npos) << reply;
    // A task whose construction failed must not stay registered.
    EXPECT_EQ(TASKregisteredCount(), 0);
}

TEST_F(WebServiceMethods, APageTaskThatRefusesToCloseStaysForItsConnectionId)
{
    uint16_t port = listen();
    SRVsetQueueHook([](srvrequest& r) { RTdispatch(r); });
    srvtclient c(port);
    // The constructor answers, but $canclose says no when the request is over, so the task has to
    // be kept and its id given to the client.
    c.send("GET /ultra?ZarvoLibrary=sums&ZarvoClass=Keeper&RSrval= HTTP/1.1\r\n\r\n");
    std::string reply = c.readAll();
    size_t at = reply.find("ConnectionID=");
    ASSERT_NE(at, std::string::npos) << reply;
    EXPECT_EQ(TASKregisteredCount(), 1);
    // The first connection was read to its end, so the second request needs a new client.
    srvtclient d(port);
    // The name with its equals sign is 13 characters long, and the id behind it has 32.
    d.send("GET /ultra?ConnectionID=" + reply.substr(at + 13, 32) + "&b=2 HTTP/1.1\r\n\r\n");
    reply = d.readAll();
    SRVsetQueueHook(nullptr);
    EXPECT_EQ(reply.find(SRVTtext(RTtextNoTask)), std::string::npos) << reply;
    // One task, not two: the second request ran in the kept task, which refused to close again.
    EXPECT_EQ(TASKregisteredCount(), 1);
}

}  // namespace
