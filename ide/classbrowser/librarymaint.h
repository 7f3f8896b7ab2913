// ide/classbrowser/librarymaint: the class browser's work on a whole library: rebuilding it
// (its class table's indexes made again, then every class written back through its format) and
// rewriting its classes (every stored notation reference of every class encoded again from its
// text). Both ask first, show a working message with a Cancel button and stop between classes
// when it is pressed; the classes handled before stay handled.
#pragma once

#include <cstdint>
#include <vector>

class tclassbrowser;
class tqappfile;

// What a library walk did: how many classes it wrote, the first error met (0: none) and whether
// the user stopped it.
struct CBRlibraryWalk {
    int32_t written = 0;
    int error = 0;
    bool cancelled = false;
};

// Before a library's classes are rebuilt under its running instances: message 15022 (OK), then
// every instance of the library's classes closes and the deferred window objects go.
void CBRclosingLibrary(tqappfile* library);

// The classes of a browser's current list, shown rows first, then hidden ones (the list is filled
// first when it is not); the library's settings row is left out.
std::vector<int32_t> CBRlistClassNumbers(tclassbrowser* browser);

// Command 1156 on the browser's current library: exclusive use (else message 1277), question
// 15117 (Yes/No), the instances closed, the class table maintained, every class written back.
// Ends with text 15002 (OK) or the error's message. Answers what the walk did.
CBRlibraryWalk CBRrebuildLibrary(tclassbrowser* browser);

// Commands 1180 to 1182 on the browser's current library: question 15006 (No/Yes), the changed
// classes written back, then each class whose kind has a format gets its references encoded
// again and is written back. A class whose rewrite fails is left as it was stored.
CBRlibraryWalk CBRrewriteClasses(tclassbrowser* browser, int command);
