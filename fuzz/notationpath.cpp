// Notation paths written in methods, run: the text tokenized as a calculation in the context of a
// method of a class of a library opened afresh for every input (a code class with methods and a
// superclass, a window, a report, a file and a task class), then evaluated, so that the path is
// walked through the library's classes, their methods, fields and properties, and its methods
// called ($showmethod opens the method editor at a line, $open a window). Whatever the path names,
// the answers are error numbers or values, and every window and editor it opened closes again.
//
// Input: the text of the calculation (internal character set).
#include <filesystem>
#include <string>
#include <vector>

#include "calc/evaluator.h"
#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "calc/valueref.h"
#include "core/strings.h"
#include "exec/methodcall.h"
#include "fuzz/harness.h"
#include "fuzz/screen.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

const std::vector<std::string>& sources()
{
    static const std::vector<std::string> s = {
        "class Base\nkind code\nmethod $construct\n  ;; base construct\nmethod shared\n  Quit method 1\n",
        "class Sub\nkind code\nsuperclass Base\nclassvar cN integer\nmethod shared\n  Quit method 2\n"
        "method own\n  ;; first\n  Calculate cN as 1\nmethod other\n  Do method own\n",
        "class wWin\nkind window\ntitle Things\ninstancevar iName character 20\n"
        "field 0 eName 10 10 20 100\ndata iName\nfield button bGo 40 10 24 80\ntext Go\n",
        "class rRep\nkind report\nfield divider dRecord 1 0 0 0\nproperty 558 kRecordSection\n"
        "field object tLine 2 100 12 3000\ntext Line [#1]\n",
        "class fThings\nkind file\ncolumn Name character 30\ncolumn Qty integer\n",
        "class tMain\nkind task\n",
    };
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FUZZstartDisplay();
    static const std::string pristine = [] {
        MSGsetAnswerer([](const MSGbox&) { return 6; });
        tqappfile* lib = FUZZsourceLibrary("notationpath", sources());
        str255 name;
        lib->getFileName(name);
        std::string path(reinterpret_cast<const char*>(name.chars()), size_t(name.length()));
        APPcloseLibrary(lib, false);
        return path;
    }();
    // A copy of the library for every input: a path may change or delete what it names.
    const std::string path = FUZZfolder() + "/PATH.LBS";
    std::filesystem::copy_file(pristine, path, std::filesystem::copy_options::overwrite_existing);
    tqappfile* lib = nullptr;
    LIBopenOptions options;
    FUZZcheck(APPopenLibrary(lib, str255(path.c_str(), STRtagOs), FILEfolder(), options) == 0 && lib);
    lib->accessLevel = 0;
    int32_t number = FUZZclassIn(*lib, "Sub");

    methodcall* call = methodcall::initForClass(lib, number, 0, 0);
    const RECREF& ctx = call->contextRecord;
    handle h;
    tokbuf buf{&h, 0};
    std::int32_t errorStart = -1, errorEnd = -1;
    if (TOKtokenizeItem(ctx, 1, data, std::int32_t(size), errorStart, errorEnd, buf) == 0) {
        CALCparam p{&ctx, 1, buf.data(), buf.length()};
        fldvalbuf v;
        CALCevaluate(nullptr, p, CALCasProduced, 0, v);
        std::string text;
        CALCvalueText(v, text);
        FUZZpumpWindows();
    }
    delete call;
    FUZZclearWindows();
    APPcloseAllLibraries(true, true);
    return 0;
}
