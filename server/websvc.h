// Web services on the server port: a library's remote task classes publish their "$" methods as
// the operations of the service their class names. A GET of "/library/service.WSDL" returns the
// service's WSDL document; a POST of a SOAP envelope to "/library/service" calls an operation in
// a remote task (by the method's publication kind: a new one closed after the call, a new one
// kept for later calls, or the kept one the envelope's connection id names) and answers with the
// response envelope, or a fault envelope with status 500.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "server/soapxml.h"

class fldval;
class strxxx;
class tqappfile;
struct srvrequest;

// Texts of web service requests.
enum : int {
    SRVtextBadServicePath = 17246,    // not "/library/service"
    SRVtextNoServiceLibrary = 17247,  // no open library of that name
    SRVtextNoService = 17248,         // the library publishes no service of that name
    SRVtextNotWsdl = 17251,           // a GET without ".WSDL"
    SRVtextServerFault = 17252,       // the reason phrase of a fault's status
    SRVtextNoSoapComponent = 17258,   // there is no SOAP component
    SRVtextSoapFailed = 17259,        // the envelope could not be answered
    SRVtextWsNoTask = 8934,           // no task for the connection id
    SRVtextWsMethodFailed = 8936,     // the operation's method failed
    SRVtextWsOtherService = 8939,     // the connection id names a task of another service
};

// Where a web service request goes. 0, or the text of what is wrong with the path; serverFault
// tells which side a fault blames.
struct SRVwsroute {
    std::string library;
    std::string service;
    int text = 0;
    bool serverFault = false;
};
// Splits the path: "/" library "/" service, where a GET must end with ".WSDL" (any case), which
// is removed.
SRVwsroute SRVwsRoute(const std::string& path, bool posted);

// The service of that name as the open library's web-service interface of that name describes
// it (library/webservices.h): its operations (without their "$"), the complex types of their list
// and row parameters and the errors of its build. 0, or SRVtextNoServiceLibrary or
// SRVtextNoService. Called holding the global lock.
// The web-service name a remote task class's class format gives (empty when none).
void SRVwsTaskServiceName(tqappfile& library, std::int32_t number, strxxx& out);
int SRVwsFindService(const std::string& library, const std::string& service, SRVwsservice& out);
// The same for a library in hand.
int SRVwsServiceOf(tqappfile& library, const std::string& service, SRVwsservice& out);

// The HTTP form of a web service reply: "200 OK", or for a fault status 500 with text 17252; the
// standard headers; "Content-Type: text/xml;charset=utf-8"; the length; the bytes.
std::string SRVwebServiceHttpReply(const std::uint8_t* bytes, std::size_t length, bool fault);

// Runs an operation: the method (named with its "$") in the task its connection kind names,
// given the parameter values and the request's connection id (for kind 2 it becomes the kept
// task's); its result as text, or as rows for a list or row. False with the error text when it
// failed.
using SRVwsinvoke = std::function<bool(const SRVwsservice& service, const SRVwsoperation& operation,
                                       const std::vector<SRVwsvalue>& values, std::string& connectionId,
                                       SRVwsvalue& result, std::string& error)>;

// The values an operation's method gets, one in out for each of values: a text read as its
// parameter's type (one that is not a value of it goes in as the text), a list or row made a
// list of its complex type's columns.
void SRVwsParameterValues(const SRVwsservice& service, const SRVwsoperation& operation,
                          const std::vector<SRVwsvalue>& values, fldval* out);
// What the method answered, as the response carries it: the text of the operation's return type,
// or the rows of its list or row type (columns found by name). A value that its declared type
// cannot carry (a fraction or a number beyond 32 bits for xsd:int) gives error what is wrong.
SRVwsvalue SRVwsResultValue(const SRVwsservice& service, const SRVwsoperation& operation, fldval& answer,
                            std::string* error = nullptr);

// The SOAP component: what reads a posted envelope ("$parse": the operation, its parameters and
// the connection id into call; a text on failure) and writes the response ("$buildresp": the
// envelope into response; a text on failure). A failure text that begins with "c:" blames the
// client. The server's own reader and writer (soapxml.h) serve until another component is set;
// without one (both members empty) every call is a client fault with text 17258.
struct SRVsoapcomponent {
    std::function<std::string(const char* body, std::size_t length, const SRVwsservice& service, SRVsoapcall& call)>
        parse;
    std::function<std::string(const SRVwsservice& service, const SRVwsoperation& operation, const SRVwsvalue& result,
                              const std::string& connectionId, std::string& response)>
        buildResponse;
};
void SRVsetSoapComponent(SRVsoapcomponent component);
// The server's own reader: SRVsoapParse, and then every parameter's text must be a value of the
// parameter's type in its XML Schema form (xsd:int, xsd:double, xsd:boolean, xsd:dateTime or
// xsd:date, xsd:base64Binary), and so must every cell of a list or row; a client fault names the
// first that is not. An empty value is a missing one.
std::string SRVwsParseTyped(const char* body, std::size_t length, const SRVwsservice& service, SRVsoapcall& call);
// The server's own component.
SRVsoapcomponent SRVbuiltinSoapComponent();

// Answers a posted envelope for the service through the SOAP component: the response envelope,
// or a fault envelope (fault set). invoke runs the operation.
std::string SRVwsAnswer(const SRVwsservice& service, const char* body, std::size_t length, const SRVwsinvoke& invoke,
                        bool& fault);

// The handler of message type 27 (a posted call): routes the request's path, finds the service,
// runs the operation in a new remote task and replies with type 28, or 29 for a fault.
void SRVwebServicePost(srvrequest& request);
