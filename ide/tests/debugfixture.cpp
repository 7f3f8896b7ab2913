// The fixture of the debugger's tests: see debugfixture.h.
#include "ide/tests/debugfixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "core/file.h"
#include "core/queue.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/methodcache.h"
#include "ide/debugger/debugwatch.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/testfolder.h"
#include "libbuild/libsource.h"
#include "library/instfmt.h"
#include "library/openlibs.h"
#include "values/fldval.h"

namespace {

const char* codeClass = R"(class Code
kind code
classvar cN integer
classvar cM integer
classvar cL list
method outer
  Calculate cN as cN + 1
  Do method inner
  Calculate cN as cN + 1
method inner
  ;; a line that does nothing
  Calculate cN as cN + 10
  Calculate cN as cN + 10
method top
  Do method outer
  Calculate cN as cN + 100
method count
  Calculate cN as 5
  Calculate cN as 3
  Calculate cN as 8
  Calculate cN as 8
  Calculate cM as cN
method setTo
parameter pV integer
  Calculate cN as pV
method setBoth
parameter pV integer
  Calculate cN as pV
  Calculate cM as pV
method fails
  Calculate cN as 1
  Signal error (50030, 'Account is closed')
  Calculate cN as 2
method marked
  Calculate cN as 1
  Breakpoint {Look here}
  Calculate cN as 2
method quiet
  Calculate cN as 1
  Breakpoint
  Calculate cN as 2
method traced
  Trace on
  Calculate cN as 1
  Calculate cN as 2
  Trace off
  Calculate cN as 3
method tracedNames
parameter pV integer
local lW integer
  Trace on
  Calculate lW as pV + cN
  Calculate cM as lW
  Trace off
method getN
  Quit method cN
method deep
parameter pD integer
  If pD > 0
    Do method deep (pD - 1)
  End If
  Calculate cN as cN + 1
method watchOn
  Watch variables First {cN}
method watchOffAll
  Watch variables Second
method watchOnAll
  Watch variables First
method breakCalc
  Set break calculation for cN {cN > 4}
)";

}  // namespace

std::string DBGtestText(const strxxx& s) { return textOf(s); }

void DebuggerTest::SetUpTestSuite() { DXMtestEnvironment(); }

// Each step needs the ones before it. A failed ASSERT leaves SetUp at once and the test body is
// skipped, but googletest still runs TearDown.
void DebuggerTest::SetUp()
{
    main = CTXcreateMain();
    ASSERT_EQ(DMstart(), 0);
    EVTcreateMainQueue();
    dir = idetest::makeTestFolder("ide-debug");
    file = dir + "/debug.lbs";
    // A derived fixture may fill sources before this runs. Its classes must include one named
    // Code, because the lookup below asserts it.
    if (sources.empty())
        sources = {{"Code.cls", codeClass}};
    std::vector<LSclass> classes;
    for (const auto& [name, text] : sources) {
        LSclass cls;
        LSerror error;
        ASSERT_TRUE(LSparseClass(name, text, cls, error)) << error.text();
        classes.push_back(cls);
    }
    LSerror error;
    // The classes are written to the file, and the library is then opened from that same path.
    ASSERT_EQ(LSbuildLibrary(classes, file, error), 0) << error.text();
    LIBopenArgs args;
    bool converted = false;
    ASSERT_EQ(lib.open(str255(file.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
    LIBappendOpenLibrary(&lib);
    int kind = 0;
    ASSERT_TRUE(lib.findClassByName(str255("Code", STRtagInternal), classNumber, kind, true, true));
    DBGstartup();
}

// Undoes SetUp largely in reverse: queued calls and cached methods go before the library that they
// come from is closed, and the main context, made first, goes last.
void DebuggerTest::TearDown()
{
    DBGshutdown();
    // A test may have barred the library from debugging and ended early, so the setting is put
    // back here.
    DBGsetNoDebug(&lib, false);
    main->clear();
    // Drops events still waiting, such as one that is ready only during a halt that never came.
    if (qeventqueue* q = EVTmainQueue())
        q->clear();
    MCACHEfreeAll();
    LIBremoveOpenLibrary(&lib);
    lib.close();
    ::unlink(file.c_str());
    ::rmdir(dir.c_str());
    DMstop();
    CTXdeleteMain();
}

// Gives -1 when the class cannot be read or has no such method. at() and queueMethod() pass the
// number on unchecked, so their names must exist in the class.
int16_t DebuggerTest::methodIndex(const char* name)
{
    int error = 0;
    INSTFMT format(&lib, classNumber, error);
    bool parens = false;
    if (error || !format.selectMethodByNameValue(0, str255(name, STRtagInternal), 0, &parens))
        return -1;
    return int16_t(format.method());
}

DBGposition DebuggerTest::at(const char* method, int32_t line)
{
    DBGposition p;
    p.library = &lib;
    p.classNumber = classNumber;
    p.item = 0;
    p.method = methodIndex(method);
    p.line = line;
    return p;
}

methodcall* DebuggerTest::queueMethod(const char* name, const std::vector<int>& parameters)
{
    methodcall* call = methodcall::initForClass(&lib, classNumber, 0, methodIndex(name));
    // Sized in full before any address is taken, so the pointers stay valid while the loop fills
    // the values.
    std::vector<fldval> values(parameters.size());
    std::vector<fldval*> pointers;
    for (size_t i = 0; i < parameters.size(); ++i) {
        values[i].setLong(parameters[i]);
        pointers.push_back(&values[i]);
    }
    if (!pointers.empty())
        call->assignParameters(int(pointers.size()), pointers.data());
    main->insertAfter(call, nullptr);
    return call;
}

int DebuggerTest::dispatch()
{
    int error = 0;
    str255 text;
    // With no call and no value given, this runs whatever is queued; value() passes both to get
    // one call's result.
    main->dispatchEvents(nullptr, nullptr, error, text);
    return error;
}

std::string DebuggerTest::where()
{
    // The method number is looked up in the class Code, so the text is meaningful only for a halt
    // in that class. A halt at outer's third line gives "outer/3".
    const DBGposition& p = DBGglobal().goPoint;
    if (p.isEmpty())
        return "";
    int error = 0;
    INSTFMT format(&lib, classNumber, error);
    str255 name;
    format.getMethodName(0, p.method, name);
    return textOf(name) + "/" + std::to_string(p.line);
}

double DebuggerTest::value(const char* method, const std::vector<int>& parameters)
{
    methodcall* call = queueMethod(method, parameters);
    fldval v;
    int error = 0;
    str255 text;
    main->dispatchEvents(call, &v, error, text);
    // EXPECT, not ASSERT, since ASSERT cannot be used in a function that returns a value; after a
    // failure the number is still returned.
    EXPECT_EQ(error, 0);
    EXPECT_FALSE(halted());
    return v.getNum();
}

FVALREF DebuggerTest::classVar(const char* name)
{
    RECREF ctx;
    ctx.initLibClass(&lib, classNumber);
    FVALREF ref;
    // An unknown name fails the test here, yet the reference is still returned to the caller.
    EXPECT_TRUE(DMresolveName(ctx, str255(name, STRtagInternal), ref, false)) << name;
    return ref;
}

void DebuggerTest::setClassVar(const char* name, int v)
{
    fldval value;
    value.setLong(v);
    DMputFieldVal(classVar(name), value);
}

double DebuggerTest::classValue(const char* name)
{
    fldval value;
    DMgetFieldVal(classVar(name), 0, 0, value);
    return value.getNum();
}

std::string DebuggerTest::status() { return textOf(DBGglobal().statusText); }
