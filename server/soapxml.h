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
// 25 number, 28 binary, others as character).
struct SRVwsparam {
    std::string name;
    int type = 21;
};
struct SRVwsoperation {
    std::string name;
    std::vector<SRVwsparam> parameters;
    int returnType = 21;
    // How the call finds its task: 1 a new one closed after the call, 2 a new one that is kept
    // (its connection id goes back in the response header), 3 the one the request's connection
    // id names.
    int connection = 1;
};
// A problem found while the service was built from its classes: the text's number, the class,
// the method and what the text names (the method's name, or the parameter limit). The operation
// concerned is left out; the build goes on.
struct SRVwserror {
    int text = 0;
    std::int32_t classNumber = 0;
    std::string method;
    std::string detail;
};
struct SRVwsservice {
    std::string library;
    std::string name;
    std::vector<SRVwsoperation> operations;
    std::vector<SRVwserror> errors;
    std::int32_t taskClass = 0;  // the remote task class that runs the operations
    // The service's target namespace: "urn:" library ":" service.
    std::string targetNamespace() const { return "urn:" + library + ":" + name; }
};

// A call read from an envelope: the operation's index, its parameters' texts in the
// operation's order (missing ones empty), and the connection id of the "ConnectionID" header
// entry (empty when none).
struct SRVsoapcall {
    int operation = -1;
    std::vector<std::string> values;
    std::string connectionId;
};

// Reads a posted envelope against the service. Empty on success, else a fault message; a fault
// that is the client's begins with "c:".
std::string SRVsoapParse(const char* body, std::size_t length, const SRVwsservice& service, SRVsoapcall& call,
                         const SRVxmlLimits& limits = {});

// The response envelope of an operation with its result text (and a connection id header entry
// when one is given).
std::string SRVsoapBuildResponse(const SRVwsservice& service, const SRVwsoperation& operation,
                                 const std::string& result, const std::string& connectionId = {});

// A SOAP 1.1 fault envelope: faultcode soap:Server or soap:Client, faultstring the message (UTF-8)
// followed by " (reported from Zarvo server)".
std::string SRVsoapFault(bool serverFault, const std::string& message);

// The service's WSDL 1.1 document; location is the address of the service's endpoint.
std::string SRVwsdlBuild(const SRVwsservice& service, const std::string& location);
