// windows/testpage: testing a remote form class in a web browser. The program starts its web
// client server when none runs, writes an HTML page for the form from a template (or rewrites the
// page written before), and the browser's plug-in then connects to the server.
//
// The page: the text between "<title>" and "</title>" becomes the title prefix and the class
// name; the text between "// $$Start" and "// $$End" becomes the parameter lines (zunicodeserver,
// zwidth, zheight, zserver, zlibrary, zclass), each ended by CR LF; the rest stays as it was.
// Pages live in the page folder of the program folder, named after the class with blanks, "\",
// ":" and "/" written as "_" and ".htm" added.
#pragma once

#include <cstdint>
#include <string>

struct CLASSREF;

// The values the parameter block is written from.
struct WINtestPageValues {
    std::string titlePrefix;
    int32_t width = 0, height = 0;
    std::string server;   // the web client server's address
    std::string library;  // the library's file path
    std::string className;
};

// The substitutions: true when both delimiters of the parameter block were found (the title may
// have been replaced even when not).
bool WINSTwriteTestPage(const WINtestPageValues& values, std::string& page);
// The name of a class's page (without the folder).
std::string WINSTtestPageName(const std::string& className);

// The files of a test: the template, the page read and the page written. An existing page is
// read and written again in place; otherwise the template is read.
struct WINtestPageFiles {
    std::string templateFile, source, output;
};
WINtestPageFiles WINSTtestPageFiles(const std::string& pageFolder, const std::string& className,
                                    const std::string& givenPage);

// The in-program test request of a remote form class (column 58): 0 test in a browser; the plug-in
// component that would host the form in the program is not there, so a request is asked about
// unless the question was switched off: 0 the browser, -1 cancel.
int WINSTusePluginTest(const CLASSREF& cls);
// Starts the web client server for testing when none runs (bound to the loopback address);
// false when it could not start.
bool WINSTensureServer();
// The test of a remote form class: mode -2 asks WINSTusePluginTest, -1 cancels, 1 tests in the
// program, anything else writes the page. -1 for a cancel, 1 when the page was written, else 0.
int WINSTtestRemoteForm(const CLASSREF& cls, const std::string& pagePath, bool check, int mode);
