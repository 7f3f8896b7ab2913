// The XML that web services speak: a reader for the SOAP 1.1 envelopes clients post, and the
// writers of response envelopes, fault envelopes and a service's WSDL 1.1 document
// (document/literal, one wrapper element per operation).
//
// The reader takes bytes from outside and so reads only plain XML: a document type declaration
// is refused (and with it every entity it could declare: an entity naming a local file never
// reaches the reader's output), the only references are the five predefined entities and
// character references, and nesting, element count and size are capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- the XML reader -----------------------------------------------------------------------------

struct SRVxmlLimits {
    std::size_t maxBytes = 8 * 1024 * 1024;
    int maxDepth = 64;
    std::size_t maxElements = 100000;
    // Attributes cost many times the bytes they take, so they have a budget of their own.
    std::size_t maxAttributes = 100000;
};

// An element: its namespace (resolved from its prefix), its local name, its attributes as
// written (qualified name, value), its child elements and the text directly inside it.
struct SRVxmlnode {
    std::string ns;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::vector<SRVxmlnode> children;
    std::string text;
    // The first child element with this local name (any namespace); null when none.
    const SRVxmlnode* child(const std::string& localName) const;
};

// Reads a whole document into root. Empty on success, else what is wrong with the document.
std::string SRVxmlRead(const char* bytes, std::size_t length, SRVxmlnode& root, const SRVxmlLimits& limits = {});

// Text escaped for element content or an attribute value: &, <, >, " and ' as references;
// control characters other than tab, line feed and carriage return (which XML 1.0 cannot
// carry) are left out.
std::string SRVxmlEscape(const std::string& text);

// ---- services -----------------------------------------------------------------------------------

inline constexpr const char* SRVsoapEnvelopeNs = "http://schemas.xmlsoap.org/soap/envelope/";

// A service as its WSDL and envelopes describe it. Operation names are the method names without
// their "$"; types are value type codes (21 character, 22 boolean, 23 date, 24 and 26 integer,
// 25 number, 28 binary, others as character), or 29 a list and 36 a row of the complex type
// typeName (a schema class of the library, or "library.class" of another one).
inline constexpr int SRVwsList = 29;
inline constexpr int SRVwsRow = 36;
struct SRVwsparam {
    std::string name;
    int type = 21;
    std::string typeName = {};
};
// A complex type: the columns of a schema class, in order.
struct SRVwstype {
    std::string name;
    std::vector<SRVwsparam> columns = {};
};
struct SRVwsoperation {
    std::string name;
    std::vector<SRVwsparam> parameters;
    int returnType = 21;
    std::string returnTypeName = {};
    // How the call finds its task: 1 a new one closed after the call, 2 a new one that is kept
    // (its connection id goes back in the response header), 3 the one the request's connection
    // id names.
    int connection = 1;
    std::int32_t taskClass = 0;  // the remote task class that runs it
};
// A problem found while the service was built from its classes: the text's number and the text,
// the class that defines the method, the method and what the text names (a parameter, a schema).
// The operation concerned is left out; the build goes on.
struct SRVwserror {
    int text = 0;
    std::int32_t classNumber = 0;
    std::string method;
    std::string detail;
    std::string message;
};
struct SRVwsservice {
    std::string library;
    std::string name;
    std::vector<SRVwsoperation> operations;
    std::vector<SRVwstype> types;
    std::vector<SRVwserror> errors;
    std::int32_t taskClass = 0;  // the remote task class of the first operation
    // The service's target namespace: "urn:" library ":" service.
    std::string targetNamespace() const { return "urn:" + library + ":" + name; }
    const SRVwstype* type(const std::string& typeName) const;
};

// A value as an envelope carries it: the text of a simple one; for a list its rows, for a row its
// one row, each the values of the type's columns in order.
struct SRVwsvalue {
    SRVwsvalue() = default;
    SRVwsvalue(std::string t) : text(std::move(t)) {}
    SRVwsvalue(const char* t) : text(t) {}
    std::string text;
    std::vector<std::vector<SRVwsvalue>> rows;
};
// A list or row value nests at most this deep (types that name themselves end here).
inline constexpr int SRVwsMaxNesting = 16;

// A call read from an envelope: the operation's index, its parameters' values in the
// operation's order (missing ones empty), and the connection id of the "ConnectionID" header
// entry (empty when none).
struct SRVsoapcall {
    int operation = -1;
    std::vector<SRVwsvalue> values;
    std::string connectionId;
};

// Reads a posted envelope against the service. Empty on success, else a fault message; a fault
// that is the client's begins with "c:".
std::string SRVsoapParse(const char* body, std::size_t length, const SRVwsservice& service, SRVsoapcall& call,
                         const SRVxmlLimits& limits = {});

// The response envelope of an operation with its result text (and a connection id header entry
// when one is given).
std::string SRVsoapBuildResponse(const SRVwsservice& service, const SRVwsoperation& operation,
                                 const SRVwsvalue& result, const std::string& connectionId = {});

// A SOAP 1.1 fault envelope: faultcode soap:Server or soap:Client, faultstring the message (UTF-8)
// followed by " (reported from Zarvo server)".
std::string SRVsoapFault(bool serverFault, const std::string& message);

// The service's WSDL 1.1 document; location is the address of the service's endpoint. A complex
// type T is a sequence of its columns; a list of T is the type "T-list", a sequence of "row"
// elements of type T.
std::string SRVwsdlBuild(const SRVwsservice& service, const std::string& location);
