// Web service XML: the reader's refusals (document types, entities, depth, size), envelopes read
// against a service, fault and response envelopes, and the WSDL document read back.
#include <gtest/gtest.h>

#include "server/soapxml.h"

namespace {

// Operation and parameter order matters here: the parse test expects index 0 for add and 1 for
// echo, with the values of add listed a before b. The WSDL test ties code 26 to xsd:int.
SRVwsservice calculator()
{
    SRVwsservice s;
    s.library = "lib";
    s.name = "calc";
    s.operations = {{"add", {{"a", 26}, {"b", 26}}, 26}, {"echo", {{"text", 21}}, 21}};
    return s;
}

// Body and header are pasted in unescaped, so callers pass finished markup. The prefix t is bound
// to urn:lib:calc, and the tests of the services shop and tree use it as it stands, so their calls
// arrive under that namespace and are still expected to parse.
std::string envelope(const std::string& body, const std::string& header = {})
{
    return "<?xml version=\"1.0\"?>\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:t=\"urn:lib:calc\">" +
           (header.empty() ? std::string() : "<s:Header>" + header + "</s:Header>") + "<s:Body>" + body +
           "</s:Body></s:Envelope>";
}

// Gives back the reader's message, empty when the document was accepted. The tree is dropped, so
// this suits tests that ask only whether a document is refused.
std::string readError(const std::string& doc, const SRVxmlLimits& limits = {})
{
    SRVxmlnode root;
    return SRVxmlRead(doc.data(), doc.size(), root, limits);
}

TEST(SoapXml, ReadsNamespacesReferencesAndCdata)
{
    SRVxmlnode root;
    std::string doc = "\xEF\xBB\xBF<!-- c --><a:r xmlns:a=\"urn:a\" xmlns=\"urn:d\" k='v&amp;w'>"
                      "<x>1 &lt; 2 &#65;&#x42;<![CDATA[<raw>]]></x><a:y/><?pi x?></a:r>\n";
    ASSERT_EQ(SRVxmlRead(doc.data(), doc.size(), root), "");
    EXPECT_EQ(root.ns, "urn:a");
    EXPECT_EQ(root.name, "r");
    // The two namespace declarations count as attributes too, which puts k at index 2.
    ASSERT_EQ(root.attributes.size(), 3u);
    EXPECT_EQ(root.attributes[2].second, "v&w");
    // Only x and a:y become children; the processing instruction adds none.
    ASSERT_EQ(root.children.size(), 2u);
    EXPECT_EQ(root.children[0].ns, "urn:d");
    // The text is joined from plain characters, references and CDATA: &#65; is A, &#x42; is 66 and
    // so B, and the CDATA part keeps its angle brackets as text.
    EXPECT_EQ(root.children[0].text, "1 < 2 AB<raw>");
    EXPECT_EQ(root.children[1].ns, "urn:a");
}

TEST(SoapXml, InnerDeclarationsShadowOuterOnesOnlyWithinTheirElement)
{
    SRVxmlnode root;
    // A declaration already holds for the element that carries it, so p:a itself is in urn:2. The
    // empty xmlns cancels the default, leaving c with no namespace, and after p:a closes both
    // outer bindings hold again for p:e and f.
    std::string doc = "<p:r xmlns:p=\"urn:1\" xmlns=\"urn:d\"><p:a xmlns:p=\"urn:2\" xmlns=\"\"><p:b/><c/></p:a>"
                      "<p:e/><f/></p:r>";
    ASSERT_EQ(SRVxmlRead(doc.data(), doc.size(), root), "");
    ASSERT_EQ(root.children.size(), 3u);
    const SRVxmlnode& a = root.children[0];
    EXPECT_EQ(a.ns, "urn:2");
    ASSERT_EQ(a.children.size(), 2u);
    EXPECT_EQ(a.children[0].ns, "urn:2");
    EXPECT_EQ(a.children[1].ns, "");
    EXPECT_EQ(root.children[1].ns, "urn:1");
    EXPECT_EQ(root.children[2].ns, "urn:d");
    // A prefix bound only inside a sibling is unbound again after it.
    std::string unbound = "<r><a xmlns:q=\"urn:q\"><q:b/></a><q:c/></r>";
    // This fills root anew, so the reference a must not be used from here on. The later count of
    // 20000 children also relies on a read discarding what root held before.
    EXPECT_NE(SRVxmlRead(unbound.data(), unbound.size(), root), "");
    // Thousands of declarations on the root and thousands of elements under it: each element's
    // namespace is found without walking every declaration in scope.
    std::string many = "<r";
    // Walking the declarations for each element would take 20000 times 20000, or 400 million,
    // steps. No time is measured, so a slower lookup shows only as a longer run. The default
    // limits have to admit these counts.
    for (int i = 0; i < 20000; ++i)
        many += " xmlns:a" + std::to_string(i) + "=\"u\"";
    many += ">";
    for (int i = 0; i < 20000; ++i)
        many += "<x/>";
    many += "</r>";
    ASSERT_EQ(SRVxmlRead(many.data(), many.size(), root), "");
    EXPECT_EQ(root.children.size(), 20000u);
    // Only prefixed declarations were made, so an element without a prefix stays in no namespace.
    EXPECT_EQ(root.children.back().ns, "");
}

TEST(SoapXml, RefusesWhatPlainXmlDoesNotNeed)
{
    // An external entity naming a local file: refused at the declaration, its bytes read nowhere.
    const std::string xxe = "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY f SYSTEM \"file:///etc/passwd\">]><r>&f;</r>";
    EXPECT_NE(readError(xxe), "");
    SRVsoapcall call;
    std::string fault = SRVsoapParse(xxe.data(), xxe.size(), calculator(), call);
    EXPECT_EQ(fault.substr(0, 2), "c:");
    // A Unix password file has an entry starting with this text, so finding it in the message
    // would mean the entity had been expanded.
    EXPECT_EQ(fault.find("root:"), std::string::npos);

    // The two numeric cases sit at the edges of what is allowed: D800 is the first of the
    // surrogates, and 110000 is one past the last code point, 10FFFF.
    const char* bad[] = {
        "<r>&f;</r>",             // an entity nobody declared
        "<r>&#0;</r>",            // no character 0
        "<r>&#xD800;</r>",        // a lone surrogate
        "<r>&#x110000;</r>",      // beyond Unicode
        "<r><a></r></a>",         // crossed tags
        "<r>",                    // never ends
        "<p:r/>",                 // an unbound prefix
        "<r a=\"<\"/>",           // "<" in an attribute
        "<r/><r/>",               // two roots
        "",                       // nothing
        "<r><!ENTITY x \"y\"></r>",
    };
    for (const char* doc : bad)
        EXPECT_NE(readError(doc), "") << doc;

    SRVxmlLimits limits;
    limits.maxDepth = 8;
    std::string deep;
    for (int i = 0; i < 9; ++i)
        deep += "<a>";
    for (int i = 0; i < 9; ++i)
        deep += "</a>";
    EXPECT_NE(readError(deep, limits), "");
    // Nine levels make 27 + 36 = 63 characters. Skipping 3 and keeping 56 drops the first opening
    // and the last closing tag, leaving eight levels: a depth equal to the limit is accepted.
    EXPECT_EQ(readError(deep.substr(3, deep.size() - 7), limits), "");
    limits.maxBytes = 10;
    // The content alone is 10 bytes and would fit; with its tags the document has 17, so markup
    // counts towards the limit.
    EXPECT_NE(readError("<r>0123456789</r>", limits), "");
    // Starting again from the defaults leaves the element limit as the only tight one. The three
    // children would fit, so the refusal shows that the root is counted as well.
    limits = SRVxmlLimits{};
    limits.maxElements = 3;
    EXPECT_NE(readError("<r><a/><b/><c/></r>", limits), "");
    // Attributes count across the document, one element holding them all or not.
    limits = SRVxmlLimits{};
    limits.maxAttributes = 3;
    // One attribute on r and two on b reach the limit of 3 exactly and pass; the f in the next
    // document is the fourth.
    EXPECT_EQ(readError("<r a='1'><b c='2' d='3'/></r>", limits), "");
    EXPECT_NE(readError("<r a='1'><b c='2' d='3'/><e f='4'/></r>", limits), "");
    EXPECT_NE(readError("<r a='' b='' c='' d=''/>", limits), "");
}

std::vector<std::string> texts(const SRVsoapcall& call)
{
    std::vector<std::string> out;
    for (const SRVwsvalue& v : call.values)
        out.push_back(v.text);
    return out;
}

TEST(SoapXml, ReadsACallAgainstTheService)
{
    SRVwsservice s = calculator();
    SRVsoapcall call;
    // The body gives b before a, yet the values are expected as 2, 5, the order in which the
    // service declares them. The blanks around the connection ID are trimmed.
    std::string doc = envelope("<t:add><t:b>5</t:b><t:a>2</t:a></t:add>", "<t:ConnectionID> ABC </t:ConnectionID>");
    ASSERT_EQ(SRVsoapParse(doc.data(), doc.size(), s, call), "");
    EXPECT_EQ(call.operation, 0);
    EXPECT_EQ(texts(call), (std::vector<std::string>{"2", "5"}));
    EXPECT_EQ(call.connectionId, "ABC");

    doc = envelope("<t:echo/>");
    ASSERT_EQ(SRVsoapParse(doc.data(), doc.size(), s, call), "");
    EXPECT_EQ(call.operation, 1);
    // A parameter left out of the call still gets a value, an empty one, so values can be indexed
    // by parameter position. The 2 and 5 of the previous parse must be gone from the reused call.
    EXPECT_EQ(texts(call), (std::vector<std::string>{""}));

    struct Case {
        std::string doc;
        const char* what;
    };
    const Case faults[] = {
        {envelope("<t:divide/>"), "an operation the service lacks"},
        {envelope(""), "an empty body"},
        {"<Envelope><Body><add/></Body></Envelope>", "no SOAP namespace"},
        {"not xml", "not XML"},
    };
    for (const Case& c : faults)
        EXPECT_EQ(SRVsoapParse(c.doc.data(), c.doc.size(), s, call).substr(0, 2), "c:") << c.what;
}

TEST(SoapXml, FaultAndResponseEnvelopesAreWellFormedAndEscaped)
{
    // The sample mixes markup characters, the sequence ]]>, a control character XML 1.0 forbids,
    // and the lone byte E9, which is not valid UTF-8 and should come back as C3 A9.
    std::string fault = SRVsoapFault(false, "a < b & \"c\" ]]> \x01 caf\xe9");
    SRVxmlnode root;
    ASSERT_EQ(SRVxmlRead(fault.data(), fault.size(), root), "");
    EXPECT_EQ(fault.substr(0, 38), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    EXPECT_NE(fault.find("\r\n"), std::string::npos);
    const SRVxmlnode* f = root.child("Body")->child("Fault");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->child("faultcode")->text, "soap:Client");
    // Text that is not UTF-8 arrives as its characters; control characters are left out.
    EXPECT_EQ(f->child("faultstring")->text, "a < b & \"c\" ]]>  caf\xc3\xa9 (reported from Zarvo server)");
    // Searched in the raw string, because the reader has already turned the references back into
    // characters in the tree.
    EXPECT_NE(fault.find("a &lt; b &amp;"), std::string::npos);
    EXPECT_NE(SRVsoapFault(true, "x").find("<faultcode>soap:Server</faultcode>"), std::string::npos);

    SRVwsservice s = calculator();
    std::string reply = SRVsoapBuildResponse(s, s.operations[0], "7 <", "TOKEN");
    // Reading into root again replaces the tree that f points into, so f is finished with before
    // this.
    ASSERT_EQ(SRVxmlRead(reply.data(), reply.size(), root), "");
    const SRVxmlnode* r = root.child("Body")->child("addResponse");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ns, "urn:lib:calc");
    EXPECT_EQ(r->child("return")->text, "7 <");
    EXPECT_EQ(root.child("Header")->child("ConnectionID")->text, "TOKEN");
}

TEST(SoapXml, WsdlDescribesEveryOperationDocumentLiteral)
{
    std::string wsdl = SRVwsdlBuild(calculator(), "http://127.0.0.1:5000/lib/calc");
    SRVxmlnode root;
    ASSERT_EQ(SRVxmlRead(wsdl.data(), wsdl.size(), root), "");
    EXPECT_EQ(root.name, "definitions");
    EXPECT_EQ(root.ns, "http://schemas.xmlsoap.org/wsdl/");
    const SRVxmlnode* schema = root.child("types")->child("schema");
    ASSERT_NE(schema, nullptr);
    std::vector<std::string> elements;
    for (const SRVxmlnode& e : schema->children)
        elements.push_back(e.attributes[0].second);
    // The schema lists a request element and then its response, in the order of the service's
    // operations. The names are taken from attribute 0, so the builder has to write name first
    // and, for the check below, type second.
    EXPECT_EQ(elements, (std::vector<std::string>{"add", "addResponse", "echo", "echoResponse"}));
    const SRVxmlnode& add = schema->children[0];
    const SRVxmlnode* seq = add.child("complexType")->child("sequence");
    ASSERT_EQ(seq->children.size(), 2u);
    EXPECT_EQ(seq->children[0].attributes[1].second, "xsd:int");
    EXPECT_NE(wsdl.find("style=\"document\""), std::string::npos);
    EXPECT_NE(wsdl.find("<soap:address location=\"http://127.0.0.1:5000/lib/calc\"/>"), std::string::npos);
}

}  // namespace

namespace {

// A service whose operation takes a list of customers and gives back one customer as a row; a
// customer holds a list of its orders.
SRVwsservice customers()
{
    SRVwsservice s;
    s.library = "lib";
    s.name = "shop";
    // A list column names its row type in the third field. Customer refers to Order before Order
    // is listed, so the link is by name and not by position.
    s.types = {{"Customer", {{"ID", 26}, {"NAME", 21}, {"ORDERS", SRVwsList, "Order"}}}, {"Order", {{"AMOUNT", 25}}}};
    SRVwsoperation best{"best", {{"pRows", SRVwsList, "Customer"}, {"pLimit", 26}}, SRVwsRow, "Customer"};
    s.operations = {best};
    return s;
}

}  // namespace

TEST(SoapXml, ListAndRowValuesTravelAsRowsOfTheirTypesColumns)
{
    SRVwsservice s = customers();
    std::string doc = envelope("<t:best><t:pRows>"
                               "<t:row><t:NAME>Ann</t:NAME><t:ID>1</t:ID></t:row>"
                               "<t:ignored/>"
                               "<t:row><t:ID>2</t:ID><t:ORDERS><t:row><t:AMOUNT>9.5</t:AMOUNT></t:row></t:ORDERS></t:row>"
                               "</t:pRows><t:pLimit>3</t:pLimit></t:best>");
    SRVsoapcall call;
    ASSERT_EQ(SRVsoapParse(doc.data(), doc.size(), s, call), "");
    ASSERT_EQ(call.values.size(), 2u);
    const SRVwsvalue& rows = call.values[0];
    ASSERT_EQ(rows.rows.size(), 2u);
    // Cells come in the type's column order, whatever order the envelope wrote them in.
    EXPECT_EQ(rows.rows[0][0].text, "1");
    EXPECT_EQ(rows.rows[0][1].text, "Ann");
    // The first row wrote only two cells, but the column it left out still has its place, as an
    // empty list at index 2. The second row lacks NAME, and its ORDERS is likewise found at index
    // 2.
    EXPECT_TRUE(rows.rows[0][2].rows.empty());
    ASSERT_EQ(rows.rows[1][2].rows.size(), 1u);
    EXPECT_EQ(rows.rows[1][2].rows[0][0].text, "9.5");
    EXPECT_EQ(call.values[1].text, "3");

    SRVwsvalue result;
    // One row of three cells, given in the order ID, NAME, ORDERS; the default value in the last
    // place stands for an empty list.
    result.rows = {{SRVwsvalue("7"), SRVwsvalue("B & <C>"), SRVwsvalue()}};
    std::string reply = SRVsoapBuildResponse(s, s.operations[0], result);
    SRVxmlnode root;
    ASSERT_EQ(SRVxmlRead(reply.data(), reply.size(), root), "") << reply;
    // A single row result puts its columns directly under return, with no row element between. The
    // empty list still writes its ORDERS element, just without children.
    const SRVxmlnode* r = root.child("Body")->child("bestResponse")->child("return");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->child("ID")->text, "7");
    EXPECT_EQ(r->child("NAME")->text, "B & <C>");
    ASSERT_NE(r->child("ORDERS"), nullptr);
    EXPECT_TRUE(r->child("ORDERS")->children.empty());
    EXPECT_EQ(r->child("ID")->ns, "urn:lib:shop");
}

TEST(SoapXml, WsdlDescribesComplexTypesAndListsOfThem)
{
    std::string wsdl = SRVwsdlBuild(customers(), "http://127.0.0.1:5000/lib/shop");
    SRVxmlnode root;
    ASSERT_EQ(SRVxmlRead(wsdl.data(), wsdl.size(), root), "") << wsdl;
    const SRVxmlnode* schema = root.child("types")->child("schema");
    ASSERT_NE(schema, nullptr);
    std::vector<std::string> complex;
    // The schema also holds the operations' elements, so only the named types directly under it
    // are collected; each type is followed by its list form.
    for (const SRVxmlnode& e : schema->children)
        if (e.name == "complexType")
            complex.push_back(e.attributes[0].second);
    EXPECT_EQ(complex, (std::vector<std::string>{"Customer", "Customer-list", "Order", "Order-list"}));
    EXPECT_NE(wsdl.find("<xsd:element name=\"ORDERS\" type=\"tns:Order-list\" minOccurs=\"0\"/>"), std::string::npos);
    EXPECT_NE(wsdl.find("<xsd:element name=\"row\" type=\"tns:Customer\" minOccurs=\"0\" maxOccurs=\"unbounded\"/>"),
              std::string::npos);
    EXPECT_NE(wsdl.find("<xsd:element name=\"pRows\" type=\"tns:Customer-list\" minOccurs=\"0\"/>"), std::string::npos);
    EXPECT_NE(wsdl.find("<xsd:element name=\"return\" type=\"tns:Customer\" minOccurs=\"0\"/>"), std::string::npos);
}

TEST(SoapXml, ATypeThatNamesItselfEndsAtTheNestingLimit)
{
    SRVwsservice s;
    s.library = "lib";
    s.name = "tree";
    s.types = {{"Node", {{"KIDS", SRVwsList, "Node"}}}};
    s.operations = {{"walk", {{"pTree", SRVwsRow, "Node"}}, 21}};
    std::string inner;
    // Deeper than a value nests, but not deeper than the reader takes.
    for (int i = 0; i < 25; ++i)
        inner = "<KIDS><row>" + inner + "</row></KIDS>";
    std::string doc = envelope("<t:walk><t:pTree>" + inner + "</t:pTree></t:walk>");
    SRVsoapcall call;
    ASSERT_EQ(SRVsoapParse(doc.data(), doc.size(), s, call), "");
    int depth = 0;
    // Follows the first cell of the first row downwards, counting the values that hold a row with
    // cells. The test for an empty first row has to come before the step, which takes cell 0 of
    // that row.
    for (const SRVwsvalue* v = &call.values[0]; !v->rows.empty() && !v->rows[0].empty(); v = &v->rows[0][0])
        ++depth;
    EXPECT_LE(depth, SRVwsMaxNesting + 1);
}
