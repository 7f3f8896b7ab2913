// A class of a real library runs its methods through an instance: construct with its
// parameters, a method that works on a local variable, a parameter and an instance variable and
// returns a value made from them, and the variables of the instance and of each call.
#include "exec/tests/support.h"

#include <sys/stat.h>

#include <cstdlib>
#include <optional>

#include "app/startup.h"
#include "calc/evaluator.h"
#include "calc/tokens.h"
#include "calc/vartable.h"
#include "core/eventmessage.h"
#include "core/rootapp.h"
#include "datafile/dmforwards.h"
#include "exec/assigncommands.h"
#include "exec/errnums.h"
#include "exec/instcalls.h"
#include "exec/instcommands.h"
#include "exec/linereader.h"
#include "exec/methodcall.h"
#include "library/instance.h"
#include "library/instancevars.h"
#include "library/instbinary.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "notation/instanceitem.h"
#include "notation/params.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

// Two commands of the test's own, standing in for the language's assignment and return
// commands: the first assigns its calculation to its reference, the second ends the method with
// its calculation as the return value.
constexpr uint16_t assignCommand = 1990;
constexpr uint16_t returnCommand = 1991;

int evaluate(seqnrec& line, RECREF& ctx, fldval& out)
{
    int kind;
    const uint8_t* data;
    int32_t length;
    line.readParam(0, kind, data, length);
    return DMevalCalc(ctx, kind, data, length, CALCasProduced, 255, out);
}

int assignLine(seqnrec& line, RECREF& ctx, qcontext&)
{
    fldval v;
    if (int e = evaluate(line, ctx, v))
        return e;
    FVALREF target;
    line.readRefA(ctx, target);
    DMputFieldVal(target, v);
    return EXECgoOn;
}

int returnLine(seqnrec& line, RECREF& ctx, qcontext&)
{
    fldval v;
    if (int e = evaluate(line, ctx, v))
        return e;
    if (methodcall* call = EXECcallOf(ctx); call && call->resultHolder) {
        call->resultHolder->assign(v);
        call->resultHolder->makeOwnCopy();
    }
    return EXECended;
}

// A calculation over variables: "#1" to "#9" in the text stand for the references given, in
// order (kind, number).
std::vector<uint8_t> calcOver(const std::string& text, const std::vector<std::pair<int, int>>& refs)
{
    std::vector<uint8_t> tokens = calcTokens(text);
    for (size_t i = 0; i + 1 < tokens.size(); ++i) {
        // A hash variable #n in its short form: 0x80 | 100, n.
        if (tokens[i] == (0x80 | REFkindHash) && tokens[i + 1] >= 1 && tokens[i + 1] <= refs.size()) {
            auto [kind, number] = refs[tokens[i + 1] - 1];
            tokens[i] = uint8_t(0x80 | kind);
            tokens[i + 1] = uint8_t(number);
            ++i;
        }
    }
    return tokens;
}

L assign(int kind, int number, const std::string& text, const std::vector<std::pair<int, int>>& refs)
{
    std::vector<uint8_t> raw{1};
    auto t = calcOver(text, refs);
    raw.insert(raw.end(), t.begin(), t.end());
    L line;
    line.command = assignCommand;
    line.refKind = kind;
    line.refNumber = number;
    line.raw = raw;
    return line;
}

L giveBack(const std::string& text, const std::vector<std::pair<int, int>>& refs)
{
    std::vector<uint8_t> raw{1};
    auto t = calcOver(text, refs);
    raw.insert(raw.end(), t.begin(), t.end());
    L line;
    line.command = returnCommand;
    line.raw = raw;
    return line;
}

struct V {
    const char* name;
    int parameter;  // 0: a local variable
};

recdef* integers(const std::vector<V>& columns)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    int n = 0;
    for (const V& v : columns) {
        ++n;
        RECDEFsetColumnName(*def, n, str255(v.name, STRtagInternal));
        RECDEFsetColumnType(*def, n, fftdesc{fftInteger, 0, 0});
        if (v.parameter)
            RECDEFsetColumnParam(*def, n, v.parameter, 2);
    }
    return def;
}

constexpr int local = REFkindLocal;
constexpr int instanceVar = REFkindInstanceVar;

class InstanceCall : public ExecTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        APPregisterLayers();  // the real library, instances and variables behind method calls
        CMDsetHandler(assignCommand, assignLine);
        CMDsetHandler(returnCommand, returnLine);
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string root = base ? base : "/tmp";
        ::mkdir(root.c_str(), 0777);
        std::string templ = root + "/inst-XXXXXX";
        dir = ::mkdtemp(templ.data());
        LIBopenArgs args;
        args.create = true;
        bool converted = false;
        ASSERT_EQ(lib.open(str255((dir + "/C.LBS").c_str(), STRtagOs), FILEfolder(), args, converted), 0);
        ASSERT_EQ(lib.createClass(str255("Counter", STRtagInternal), INSTkindObject, number), 0);
        recdef* vars = integers({{"total", 0}});
        ASSERT_EQ(INSTstoreClassVariableDef(&lib, number, instanceVar, *vars), 0);
        RECDEFdelete(vars);
        // $construct(start): total = start
        addMethod(0, "$construct", {{"start", 1}}, {assign(instanceVar, 1, "#1", {{local, 1}})});
        // $step(p): l = p * 2; p = p + 1; total = total + l + p; return total + l
        addMethod(1, "$step", {{"p", 1}, {"l", 0}},
                  {assign(local, 2, "#1*2", {{local, 1}}), assign(local, 1, "#1+1", {{local, 1}}),
                   assign(instanceVar, 1, "#1+#2+#3", {{instanceVar, 1}, {local, 2}, {local, 1}}),
                   giveBack("#1+#2", {{instanceVar, 1}, {local, 2}})});
    }
    void TearDown() override
    {
        CMDsetHandler(assignCommand, nullptr);
        CMDsetHandler(returnCommand, nullptr);
        INSTcloseAll();
        lib.close();
        ExecTest::TearDown();
    }
    void addMethod(int index, const char* name, const std::vector<V>& variables, const std::vector<L>& lines,
                   int32_t cls = 0, recdef* ownVariables = nullptr)
    {
        int error = 0;
        INSTFMT format(&lib, cls ? cls : number, error);
        ASSERT_EQ(error, 0);
        handle block = methodOf(lines);
        INSTcode code;
        code.bytes.assign(reinterpret_cast<const char*>(block.data()), size_t(block.size()));
        code.variables = ownVariables ? ownVariables : integers(variables);
        format.setPosition(0, index);
        ASSERT_EQ(format.setMethodName(str255(name, STRtagInternal)), 0);
        ASSERT_EQ(format.setLineData(code, true), 0);
    }
    static int32_t valueOf(const RECREF& ctx, int kind, int n)
    {
        FVALREF ref(kind, int16_t(n));
        ref.context = ctx;
        fldval v;
        DMgetFieldVal(ref, 0, 0, v);
        return v.getLong();
    }
    static int methodGroups()
    {
        int n = 0;
        for (vargroup* head : VARTtableOf(nullptr).buckets)
            for (vargroup* g = head; g; g = g->next)
                n += g->owner == DMmanager()->token(VARTmethodToken) ? 1 : 0;
        return n;
    }
    appinst* newCounter()
    {
        CLASSREF ref{&lib, number};
        return new appinst(&ref, nullptr, INSTkindObject, nullptr);
    }
    std::string dir;
    tqappfile lib;
    int32_t number = 0;
};

TEST_F(InstanceCall, ConstructTakesItsParametersAndAMethodWorksOnEveryKindOfVariable)
{
    appinst* counter = newCounter();
    fldval start;
    start.setLong(10);
    EXPECT_TRUE(counter->construct(nullptr, &start, 1, nullptr, false));
    EXPECT_EQ(valueOf(counter->levelContext, instanceVar, 1), 10);

    fldval p, result;
    p.setLong(5);
    str255 name("$step", STRtagInternal);
    EXPECT_TRUE(counter->callMethod(nullptr, 0, &name, 0, nullptr, &p, 1, &result));
    // l = 10, p = 6, total = 10 + 10 + 6; the answer total + l.
    EXPECT_EQ(result.getLong(), 36);
    EXPECT_EQ(valueOf(counter->levelContext, instanceVar, 1), 26);
    EXPECT_EQ(p.getLong(), 5) << "the parameter was a copy";
    EXPECT_EQ(methodGroups(), 0) << "the calls' variables went with them";

    EXPECT_TRUE(counter->callMethod(nullptr, 0, &name, 0, nullptr, &p, 1, &result));
    EXPECT_EQ(valueOf(counter->levelContext, instanceVar, 1), 26 + 10 + 6) << "instance variables keep their values";
    EXPECT_EQ(result.getLong(), 42 + 10);
}

TEST_F(InstanceCall, AMethodCalledByNameIsFoundAgainAfterItsClassChanges)
{
    appinst* counter = newCounter();
    counter->construct(nullptr, nullptr, INSTnoParameters, nullptr, false);
    str255 name("$step", STRtagInternal);
    fldval p, result;
    p.setLong(1);
    ASSERT_TRUE(counter->callMethod(nullptr, 0, &name, 0, nullptr, &p, 1, &result));
    EXPECT_EQ(result.getLong(), 2 + 4);
    // The name moves to another method, as when a developer renames them: the next call by that
    // name runs the method that has it now, though the same name was looked up just before.
    addMethod(1, "$old", {{"p", 1}, {"l", 0}}, {giveBack("#1", {{local, 1}})});
    addMethod(2, "$step", {{"p", 1}}, {giveBack("#1*100", {{local, 1}})});
    ASSERT_TRUE(counter->callMethod(nullptr, 0, &name, 0, nullptr, &p, 1, &result));
    EXPECT_EQ(result.getLong(), 100);
    addMethod(2, "$gone", {{"p", 1}}, {giveBack("#1", {{local, 1}})});
    result.setLong(-1);
    EXPECT_FALSE(counter->callMethod(nullptr, 0, &name, 0, nullptr, &p, 1, &result));
}

TEST_F(InstanceCall, EachInstanceHasItsOwnVariablesAndTheyGoWithIt)
{
    appinst* a = newCounter();
    appinst* b = newCounter();
    fldval one, two;
    one.setLong(1);
    two.setLong(2);
    a->construct(nullptr, &one, 1, nullptr, false);
    b->construct(nullptr, &two, 1, nullptr, false);
    EXPECT_EQ(valueOf(a->levelContext, instanceVar, 1), 1);
    EXPECT_EQ(valueOf(b->levelContext, instanceVar, 1), 2);
    VARTtable& main = VARTtableOf(nullptr);
    void* token = DMmanager()->token(VARTinstanceToken);
    ASSERT_NE(VARTfindGroupIn(main, token, intptr_t(a)), nullptr);
    void* gone = a;
    a->close(false);
    EXPECT_EQ(VARTfindGroupIn(main, token, intptr_t(gone)), nullptr);
    EXPECT_EQ(valueOf(b->levelContext, instanceVar, 1), 2);
}

// A construct whose parameter is a field reference changes the field its opener named with the
// values, and only with those values; without the names it works on a copy.
TEST_F(InstanceCall, AConstructFieldReferenceParameterWritesToTheNamedField)
{
    int32_t adder = 0;
    ASSERT_EQ(lib.createClass(str255("Adder", STRtagInternal), INSTkindObject, adder), 0);
    int error = 0;
    recdef* vars = RECDEFinit(error);
    RECDEFsetColumnName(*vars, 1, str255("count", STRtagInternal));
    RECDEFsetColumnType(*vars, 1, fftdesc{fftReference, 0, 0});
    RECDEFsetColumnParam(*vars, 1, 1, 2);
    // $construct(count fieldref): count = count + 1
    addMethod(0, "$construct", {}, {assign(local, 1, "#1+1", {{local, 1}})}, adder, vars);

    appinst* holder = newCounter();
    fldval seven;
    seven.setLong(7);
    ASSERT_TRUE(holder->construct(nullptr, &seven, 1, nullptr, false));
    FVALREF total(instanceVar, 1);
    total.context = holder->levelContext;

    CLASSREF ref{&lib, adder};
    auto runConstruct = [&](bool named, bool sameValues) {
        fldval passed, other;
        DMgetFieldVal(total, 0, 0, passed);
        passed.makeOwnCopy();
        auto* a = new appinst(&ref, nullptr, INSTkindObject, nullptr);
        std::optional<INSTconstructRefs> scope;
        if (named)
            scope.emplace(sameValues ? &passed : &other, 1, &total);
        EXPECT_TRUE(a->construct(nullptr, &passed, 1, nullptr, false));
        a->close(false);
    };
    runConstruct(false, true);
    EXPECT_EQ(valueOf(holder->levelContext, instanceVar, 1), 7) << "no names: the construct had a copy";
    runConstruct(true, false);
    EXPECT_EQ(valueOf(holder->levelContext, instanceVar, 1), 7) << "names given with other values";
    runConstruct(true, true);
    EXPECT_EQ(valueOf(holder->levelContext, instanceVar, 1), 8);
    runConstruct(true, true);
    EXPECT_EQ(valueOf(holder->levelContext, instanceVar, 1), 9);
    EXPECT_EQ(INSTconstructRefs::of(&seven, 1), nullptr) << "the scope ends with its holder";
}

TEST_F(InstanceCall, AMethodTheClassDoesNotHaveIsNotHandled)
{
    appinst* counter = newCounter();
    counter->construct(nullptr, nullptr, INSTnoParameters, nullptr, false);
    str255 name("$nothing", STRtagInternal);
    fldval result;
    result.setLong(-1);
    EXPECT_FALSE(counter->callMethod(nullptr, 0, &name, 0, nullptr, nullptr, INSTnoParameters, &result));
    EXPECT_EQ(result.getLong(), -1);
    EXPECT_FALSE(counter->hasMethod(0, INSTmethodDestruct, false));
    EXPECT_TRUE(counter->hasMethod(0, INSTmethodConstruct, true));
}

// A line whose methods were copied into one instance (its own class record) runs the copy there,
// whether called by name, asked for its event method or run as an event handler; the class and
// its other instances keep the class's method.
TEST_F(InstanceCall, ALineHeldByAnInstanceRunsTheMethodOfItsOwnRecord)
{
    int32_t cls = 0;
    ASSERT_EQ(lib.createClass(str255("Lines", STRtagInternal), 2, cls), 0);
    // Line 1's event method: the class's gives p + 1, the copy p * 3 through a local of its own.
    auto writeEvent = [&](INSTFMT& format, const std::vector<V>& variables, const std::vector<L>& lines) {
        handle block = methodOf(lines);
        INSTcode code;
        code.bytes.assign(reinterpret_cast<const char*>(block.data()), size_t(block.size()));
        code.variables = integers(variables);
        format.setPosition(1, 0);
        ASSERT_EQ(format.setMethodName(str255("$event", STRtagInternal)), 0);
        ASSERT_EQ(format.setLineData(code, true), 0);
    };
    {
        int error = 0;
        INSTFMT format(&lib, cls, error);
        ASSERT_EQ(error, 0);
        format.setLineLong(1, 1);
        format.setLineText(1, str255("Cut", STRtagInternal));
        writeEvent(format, {{"p", 1}}, {giveBack("#1+1", {{local, 1}})});
        format.saveClass(true);
    }
    CLASSREF ref{&lib, cls};
    appinst* held = new appinst(&ref, nullptr, 2, nullptr);
    appinst* plain = new appinst(&ref, nullptr, 2, nullptr);
    held->buildLineMap(true);
    {
        int error = 0;
        INSTFMT own(*held, error);
        ASSERT_EQ(error, 0);
        writeEvent(own, {{"p", 1}, {"twice", 0}},
                   {assign(local, 2, "#1*2", {{local, 1}}), giveBack("#1+#2", {{local, 1}, {local, 2}})});
    }
    ASSERT_TRUE(held->holdLineMethods(1));

    str255 name("$event", STRtagInternal);
    struct {
        appinst* instance;
        int32_t expected;
    } cases[] = {{held, 15}, {plain, 6}};
    for (auto& k : cases) {
        fldval p, result;
        p.setLong(5);
        EXPECT_TRUE(k.instance->callMethod(nullptr, 1, &name, 0, nullptr, &p, 1, &result));
        EXPECT_EQ(result.getLong(), k.expected) << "by name";
        result.setLong(0);
        EXPECT_TRUE(k.instance->callMethod(nullptr, 1, nullptr, INSTmethodEvent, nullptr, &p, 1, &result));
        EXPECT_EQ(result.getLong(), k.expected) << "by number";
        EXPECT_TRUE(k.instance->hasMethod(1, INSTmethodEvent, true));
    }

    // An event handler for the held line: its call runs the copy on the instance's own line.
    auto hits = held->findMethod(1, INSTmethodEvent, false);
    ASSERT_EQ(hits.size(), 1u);
    EVThandler handler;
    handler.instance = hits[0].level;
    handler.line = int16_t(hits[0].line);
    handler.methodId = int16_t(INSTmethodEvent);
    evtmessage message(0, nullptr, nullptr);
    qevent* made = EXECmakeHandlerCall(handler, message);
    auto* call = dynamic_cast<methodcall*>(made);
    ASSERT_NE(call, nullptr);
    EXPECT_EQ(call->storedId, 1) << "the line itself, not the id that named the copy";
    ASSERT_EQ(call->prepare(), 0);
    delete made;
}

TEST_F(InstanceCall, ACallKeepsItsInstanceByItsSerial)
{
    appinst* counter = newCounter();
    auto* call = new methodcall(counter, &lib, number, 0, 0, 1);
    EXPECT_EQ(call->getInstance(), counter);
    EXPECT_EQ(call->contextRecord.instance, counter);
    counter->close(false);
    EXPECT_EQ(call->getInstance(), nullptr) << "a closed instance is not the call's any more";
    delete call;
    EXPECT_EQ(EXECinstanceSerial(counter), 0u);
    EXPECT_FALSE(EXECinstanceIsLive(nullptr, 0));
}

}  // namespace

namespace {

// A command of the test's own that calls $again on the running instance: a method that calls
// itself without end.
int callsAgain = 0;

int callAgainLine(seqnrec&, RECREF& ctx, qcontext&)
{
    ++callsAgain;
    auto* level = static_cast<instlevel*>(ctx.instance);
    if (!level || !EXECinstanceIsLive(level, 0))
        return EXECgoOn;
    str255 name("$again", STRtagInternal);
    level->instance->callMethod(nullptr, 0, &name, 0, nullptr, nullptr, INSTnoParameters, nullptr);
    return EXECgoOn;
}

TEST_F(InstanceCall, CallsNestAtMostThirtyDeep)
{
    constexpr uint16_t againCommand = 1992;
    CMDsetHandler(againCommand, callAgainLine);
    L again;
    again.command = againCommand;
    addMethod(2, "$again", {}, {again});
    appinst* counter = newCounter();
    counter->construct(nullptr, nullptr, INSTnoParameters, nullptr, false);
    callsAgain = 0;
    str255 name("$again", STRtagInternal);
    EXPECT_TRUE(counter->callMethod(nullptr, 0, &name, 0, nullptr, nullptr, INSTnoParameters, nullptr));
    EXPECT_EQ(callsAgain, EXECmaxMethodNesting) << "the 31st call is refused with error 1065";
    CMDsetHandler(againCommand, nullptr);
}

TEST_F(InstanceCall, ClassVariablesAreSharedByTheInstancesOfTheClass)
{
    recdef* vars = integers({{"runs", 0}});
    ASSERT_EQ(INSTstoreClassVariableDef(&lib, number, REFkindClassVar, *vars), 0);
    RECDEFdelete(vars);
    // $count: runs = runs + 1; return runs
    constexpr int classVar = REFkindClassVar;
    addMethod(3, "$count", {}, {assign(classVar, 1, "#1+1", {{classVar, 1}}), giveBack("#1", {{classVar, 1}})});
    appinst* a = newCounter();
    appinst* b = newCounter();
    str255 name("$count", STRtagInternal);
    fldval result;
    EXPECT_TRUE(a->callMethod(nullptr, 0, &name, 0, nullptr, nullptr, INSTnoParameters, &result));
    EXPECT_EQ(result.getLong(), 1);
    EXPECT_TRUE(b->callMethod(nullptr, 0, &name, 0, nullptr, nullptr, INSTnoParameters, &result));
    EXPECT_EQ(result.getLong(), 2) << "b sees what a's call left";
    // The definitions as the data manager asks for them.
    recdef* def = INSTcontextDef(a->levelContext, REFkindClassVar, -1, 0);
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(def), 1);
    RECDEFdelete(def);
    def = INSTcontextDef(a->levelContext, REFkindLocal, 1, 0);  // $step's parameter and local
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(RECDEFcolumnCount(def), 2);
    RECDEFdelete(def);
    EXPECT_EQ(INSTcontextDef(a->levelContext, REFkindLocal, -1, 0), nullptr) << "no method named";
}

}  // namespace

namespace {

TEST_F(InstanceCall, ACopiedInstanceStartsWithTheValuesOfTheOriginal)
{
    appinst* original = newCounter();
    fldval start;
    start.setLong(17);
    original->construct(nullptr, &start, 1, nullptr, false);
    str255 name("copy", STRtagInternal);
    auto* copy = new appinst(*original, &name);
    EXPECT_EQ(valueOf(copy->levelContext, instanceVar, 1), 17);
    FVALREF ref(instanceVar, 1);
    ref.context = copy->levelContext;
    fldval v;
    v.setLong(3);
    DMputFieldVal(ref, v);
    EXPECT_EQ(valueOf(copy->levelContext, instanceVar, 1), 3);
    EXPECT_EQ(valueOf(original->levelContext, instanceVar, 1), 17) << "the copy has variables of its own";
}

}  // namespace

namespace {

TEST_F(InstanceCall, AnInheritedMethodRunsOnItsLevelWithThatLevelsVariables)
{
    int32_t sub = 0;
    ASSERT_EQ(lib.createClass(str255("Special", STRtagInternal), INSTkindObject, sub), 0);
    fldvalbuf superName;
    superName.setChar(str255("Counter", STRtagInternal), 0);
    ASSERT_EQ(lib.writeClassColumn(sub, LIBcolSuperclass, superName), 0);
    recdef* vars = integers({{"own", 0}});
    ASSERT_EQ(INSTstoreClassVariableDef(&lib, sub, instanceVar, *vars), 0);
    RECDEFdelete(vars);
    CLASSREF ref{&lib, sub};
    auto* special = new appinst(&ref, nullptr, INSTkindObject, nullptr);
    instlevel* counterLevel = special->next.get();
    ASSERT_NE(counterLevel, nullptr);
    EXPECT_EQ(counterLevel->levelContext.instance, counterLevel);
    EXPECT_EQ(counterLevel->levelContext.movedToParent, 1);

    fldval start, p, result;
    start.setLong(4);
    EXPECT_TRUE(special->construct(nullptr, &start, 1, nullptr, false)) << "the superclass's construct";
    EXPECT_EQ(valueOf(counterLevel->levelContext, instanceVar, 1), 4);
    p.setLong(1);
    str255 name("$step", STRtagInternal);
    EXPECT_TRUE(special->callMethod(nullptr, 0, &name, 0, nullptr, &p, 1, &result));
    EXPECT_EQ(result.getLong(), (4 + 2 + 2) + 2);
    EXPECT_EQ(valueOf(counterLevel->levelContext, instanceVar, 1), 8);
    EXPECT_EQ(valueOf(special->levelContext, instanceVar, 1), 0) << "the own level's variables are its own";
}

}  // namespace

namespace {

TEST_F(InstanceCall, TaskVariablesBelongToTheTaskOfTheInstance)
{
    int32_t app = 0;
    ASSERT_EQ(lib.createClass(str255("App", STRtagInternal), INSTkindTask, app), 0);
    recdef* vars = integers({{"hits", 0}});
    ASSERT_EQ(INSTstoreClassVariableDef(&lib, app, REFkindTaskVar, *vars), 0);
    RECDEFdelete(vars);
    constexpr int taskVar = REFkindTaskVar;
    addMethod(4, "$hit", {}, {assign(taskVar, 1, "#1+1", {{taskVar, 1}})});
    CLASSREF appRef{&lib, app};
    auto* task = new appinst(&appRef, nullptr, INSTkindTask, nullptr);
    ASSERT_EQ(task->task, task);
    CLASSREF counterRef{&lib, number};
    auto* a = new appinst(&counterRef, nullptr, INSTkindObject, task);
    auto* b = new appinst(&counterRef, nullptr, INSTkindObject, task);
    str255 name("$hit", STRtagInternal);
    EXPECT_TRUE(a->callMethod(nullptr, 0, &name, 0, nullptr, nullptr, INSTnoParameters, nullptr));
    EXPECT_TRUE(b->callMethod(nullptr, 0, &name, 0, nullptr, nullptr, INSTnoParameters, nullptr));
    EXPECT_EQ(valueOf(task->levelContext, taskVar, 1), 2) << "both instances count in their task's variable";
    VARTtable& main = VARTtableOf(nullptr);
    void* token = DMmanager()->token(VARTtaskToken);
    ASSERT_NE(VARTfindGroupIn(main, token, intptr_t(task)), nullptr);
    a->close(false);
    b->close(false);
    void* gone = task;
    task->close(false);
    EXPECT_EQ(VARTfindGroupIn(main, token, intptr_t(gone)), nullptr) << "the task's variables went with it";
}

}  // namespace

namespace {

int closeOwnInstance(seqnrec&, RECREF& ctx, qcontext&)
{
    auto* level = static_cast<instlevel*>(ctx.instance);
    if (level && EXECinstanceIsLive(level, 0))
        level->instance->close(false);
    return EXECgoOn;
}

TEST_F(InstanceCall, AMethodThatClosesItsInstanceEndsWithoutTouchingIt)
{
    constexpr uint16_t closeCommand = 1993;
    CMDsetHandler(closeCommand, closeOwnInstance);
    L closing;
    closing.command = closeCommand;
    // $close: close this instance; total = 99 (there is no instance any more); return 7
    addMethod(5, "$close", {}, {closing, assign(instanceVar, 1, "99", {}), giveBack("7", {})});
    appinst* counter = newCounter();
    INSTwatcher watch(counter);
    str255 name("$close", STRtagInternal);
    fldval result;
    EXPECT_TRUE(counter->callMethod(nullptr, 0, &name, 0, nullptr, nullptr, INSTnoParameters, &result));
    EXPECT_FALSE(watch.alive());
    EXPECT_EQ(result.getLong(), 7) << "the method went on to its end";
    CMDsetHandler(closeCommand, nullptr);
}

// ---- the stored form keeps the instance variables

TEST_F(InstanceCall, AStoredRowCarriesTheInstanceVariables)
{
    appinst* counter = newCounter();
    fldval start;
    start.setLong(31);
    ASSERT_TRUE(counter->construct(nullptr, &start, 1, nullptr, false));
    std::unique_ptr<crb> row(INSTtoRow(*counter, false));
    appinst* copy = newCounter();
    EXPECT_EQ(valueOf(copy->levelContext, instanceVar, 1), 0);
    INSTloadFromRow(*copy, *row);
    EXPECT_EQ(valueOf(copy->levelContext, instanceVar, 1), 31);
}

// ---- the commands that re-route a notation call

class Rerouting : public InstanceCall {
protected:
    void SetUp() override
    {
        InstanceCall::SetUp();
        INSTCMDcontribute();
        ASSERT_EQ(lib.createClass(str255("Sub", STRtagInternal), INSTkindObject, sub), 0);
        fldvalbuf super;
        super.setChar(str255("Counter", STRtagInternal), 0);
        ASSERT_EQ(lib.writeClassColumn(sub, LIBcolSuperclass, super), 0);
    }
    void addTo(int32_t cls, int index, const char* name, const std::vector<L>& lines)
    {
        int32_t saved = number;
        number = cls;
        addMethod(index, name, {}, lines);
        number = saved;
    }
    // Calls a method by name through the notation: a member-name item under the instance item.
    int32_t callByName(appinst* instance, const char* name, bool& empty)
    {
        fldvalbuf method;
        method.setChar(str255(name, STRtagInternal), 0);
        auto* named = new membernameitem(method);
        named->setParent(INSTnewItemRef(instance, nullptr, 0), false);
        std::unique_ptr<notationitem> owned(named);
        fldvalbuf result;
        named->invoke(0, 0, 0, instance->levelContext, 127, 255, nullptr, NOTnoParams, result, false);
        empty = result.type() == fftEmpty || result.isEmpty();
        return result.getLong();
    }
    int32_t sub = 0;
};

TEST_F(Rerouting, InheritedRunsTheSuperclassDefinition)
{
    L inherited;
    inherited.command = INSTCMDinherited;
    addMethod(2, "$go", {}, {giveBack("10", {})});
    addTo(sub, 0, "$go", {inherited});
    CLASSREF ref{&lib, sub};
    appinst* instance = new appinst(&ref, nullptr, INSTkindObject, nullptr);
    ASSERT_NE(instance->next, nullptr);
    bool empty = false;
    EXPECT_EQ(callByName(instance, "$go", empty), 10) << "the superclass's $go answered for the subclass's";

    // In the last class of the chain there is nothing to run: the result stays as it was.
    addMethod(3, "$last", {}, {inherited});
    appinst* base = newCounter();
    EXPECT_EQ(callByName(base, "$last", empty), 0);
    EXPECT_TRUE(empty);
}

TEST_F(Rerouting, BuiltInAnswersWhatTheClassMethodReplaced)
{
    // A class method named like id 324 replaces its built-in answer; inside it, 357 runs that.
    str255 idName;
    NOTgetItemName(INSTmethodCanClose, idName);
    std::string canClose(reinterpret_cast<const char*>(idName.chars()), size_t(idName.length()));
    L builtIn;
    builtIn.command = INSTCMDbuiltIn;
    addMethod(2, canClose.c_str(), {}, {giveBack("5", {})});
    appinst* counter = newCounter();
    ASSERT_TRUE(counter->construct(nullptr, nullptr, INSTnoParameters, nullptr, false));
    std::unique_ptr<notationitem> item(INSTnewItemRef(counter, nullptr, 0));
    fldvalbuf none;
    none.setLong(0);
    fldval* one[1] = {&none};
    fldvalbuf result;
    item->invoke(INSTmethodCanClose, 0, 0, counter->levelContext, 127, 255, one, -1, result, false);
    EXPECT_EQ(result.getLong(), 5) << "the class's method answers";

    addMethod(2, canClose.c_str(), {}, {builtIn});
    result.setLong(-1);
    item->invoke(INSTmethodCanClose, 0, 0, counter->levelContext, 127, 255, one, -1, result, false);
    EXPECT_EQ(result.getLong(), 1) << "the built-in answer: usable from here";

    // Outside a method started by a notation call the command does nothing.
    str255 name(canClose.c_str(), STRtagInternal);
    fldval direct;
    direct.setLong(-1);
    counter->callMethod(nullptr, 0, &name, 0, nullptr, nullptr, INSTnoParameters, &direct);
    EXPECT_EQ(direct.getLong(), -1);
}

// ---- calls of an instance's methods by name from a method line (command 496)

class NotationCalls : public Rerouting {
protected:
    void SetUp() override
    {
        Rerouting::SetUp();
        ASSIGNcontribute();
    }
    // A 496 line: a head naming the target and the method, the parameters as calculations, and
    // the return field #returnHash.
    static L notationCall(int target, const std::string& method, const std::vector<std::string>& params, int returnHash)
    {
        std::vector<uint8_t> head{uint8_t(target >> 8), uint8_t(target), 0, 0};
        head.insert(head.end(), method.begin(), method.end());
        handle h;
        tokbuf list;
        list.h = &h;
        TOKappendItem(44, head.data(), int32_t(head.size()), list);
        for (const std::string& p : params) {
            auto t = calcTokens(p);
            TOKappendItem(1, t.data(), int32_t(t.size()), list);
        }
        L line{.command = 496, .refKind = REFkindHash, .refNumber = returnHash};
        line.raw = {65};
        line.raw.insert(line.raw.end(), list.data(), list.data() + list.length());
        return line;
    }
    // Runs method index of the class on the instance level from the main context: the error.
    int runOn(instlevel* level, int32_t cls, int index)
    {
        main->insertAfter(new methodcall(level, &lib, cls, 0, 0, int16_t(index)), nullptr);
        return dispatch();
    }
};

TEST_F(NotationCalls, TargetsNameTheRunningInstanceAndItsParentLevel)
{
    setHash(1, -1);
    setHash(2, -1);
    // $run of the subclass calls $step of the running instance (found in the superclass) and of
    // the parent level; both run on the superclass's level, whose total they change.
    addTo(sub, 0, "$first", {giveBack("0", {})});
    addTo(sub, 1, "$run", {notationCall(77, "$step", {"5"}, 1), notationCall(79, "$step", {"1"}, 2)});
    CLASSREF ref{&lib, sub};
    appinst* instance = new appinst(&ref, nullptr, INSTkindObject, nullptr);
    ASSERT_NE(instance->next, nullptr);
    EXPECT_EQ(runOn(instance, sub, 1), 0);
    // 77: l = 10, p = 6, total = 0 + 10 + 6 = 16, answers 26; 79: l = 2, p = 2, total = 20, answers 22.
    EXPECT_EQ(hashValue(1), 26);
    EXPECT_EQ(hashValue(2), 22);
    EXPECT_EQ(valueOf(instance->next->levelContext, instanceVar, 1), 20);
}

TEST_F(NotationCalls, TargetErrors)
{
    addMethod(2, "$noParent", {}, {notationCall(79, "$step", {}, 1)});
    addMethod(3, "$missing", {}, {notationCall(77, "$nothing", {}, 1)});
    addMethod(4, "$plain", {}, {notationCall(77, "step", {}, 1)});
    addMethod(5, "$window", {}, {notationCall(66, "$step", {}, 1)});
    appinst* counter = newCounter();
    struct {
        int index, error;
    } cases[] = {
        {2, ASSIGNerrNoTarget},     // a class without a superclass has no parent level
        {3, ASSIGNerrCallFailed},   // the instance has no such method
        {4, ASSIGNerrNotNotation},  // a name without its "$"
        {5, ASSIGNerrNoTarget},     // no window holds the instance
    };
    for (auto c : cases)
        EXPECT_EQ(runOn(counter, number, c.index), c.error) << c.index;
}

TEST_F(NotationCalls, TheOwnClassFallsBackToTheSuperclassForAnIndexedMethod)
{
    setHash(1, -1);
    setHash(2, -1);
    // The own class (target 0) holds neither $step nor $answer; the method has an index, so the
    // superclass's run, on the instance's level of that class, their answers returned by reference.
    addMethod(2, "$answer", {}, {{.command = 41, .calc = "20+1"}});
    addTo(sub, 0, "$first", {giveBack("0", {})});
    addTo(sub, 1, "$run", {notationCall(0, "$step", {"5"}, 1), notationCall(0, "$answer", {}, 2)});
    CLASSREF ref{&lib, sub};
    appinst* instance = new appinst(&ref, nullptr, INSTkindObject, nullptr);
    EXPECT_EQ(runOn(instance, sub, 1), 0);
    EXPECT_EQ(valueOf(instance->next->levelContext, instanceVar, 1), 16);
    EXPECT_EQ(hashValue(2), 21);
    // Without a superclass that has it the call fails.
    addTo(sub, 2, "$bad", {notationCall(0, "$nothing", {}, 1)});
    EXPECT_EQ(runOn(instance, sub, 2), ASSIGNerrCallFailed);
}

TEST_F(NotationCalls, ACalledMethodRunsOnTheCallersInstance)
{
    // The line names the class through the method reference; the call is queued ahead of it.
    THRVclassRef named;
    EXECservices s = EXECserviceTable();
    s.library.methodReference = [&](seqnrec&, const RECREF&, RTmethodRecord& out) {
        out.classRef = named;
        out.methodId = 0;
        out.line = 0;
        return 0;
    };
    EXECsetServices(s);
    addMethod(2, "$callsSub", {}, {{.command = 76}});
    addTo(sub, 0, "$callsCounter", {{.command = 76}});
    CLASSREF subRef{&lib, sub};
    appinst* subInstance = new appinst(&subRef, nullptr, INSTkindObject, nullptr);
    appinst* counter = newCounter();
    struct {
        appinst* caller;
        int32_t callerClass;
        int index;
        int32_t namedClass;
        void* expected;
    } cases[] = {
        {subInstance, sub, 0, number, subInstance->next.get()},  // its superclass: the caller's level of it
        {counter, number, 2, sub, counter},                      // another class: the caller's instance
    };
    for (const auto& c : cases) {
        named = THRVclassRef{&lib, c.namedClass};
        auto* caller = new methodcall(c.caller, &lib, c.callerClass, 0, 0, int16_t(c.index));
        main->insertAfter(caller, nullptr);
        caller->running = 1;
        EXPECT_EQ(caller->run(*main, nullptr), 0);
        ASSERT_EQ(main->head()->kind, EVTkindMethodCall);
        auto* called = static_cast<methodcall*>(main->head());
        EXPECT_EQ(called->classRef.classNumber, c.namedClass);
        EXPECT_EQ(called->getInstance(), c.expected) << c.index;
        main->clear();
    }
}

TEST_F(NotationCalls, DamagedCallLinesOfAClassAreErrorsOrNothing)
{
    // The real resolution of class and method names meets cut and oversized heads.
    const std::vector<std::vector<uint8_t>> heads = {
        {65, 1, 44, 2, 0, 77},
        {65, 1, 44, 200, 0, 77, 0, 0, '$'},
        {65, 3, 44, 5, 0, 79, 0, 0, '$'},
        {4, 1, 16, 0},
        {4, 9, 16, 3, 'a', '/', 'b'},
        {4, 1, 16, 6, 'C', 'o', 'u', 'n', '/', '9'},
        {4, 2, 16, 1, '/', 1, 250, 1},
        {5, 2, 1, 250, 1},
    };
    appinst* counter = newCounter();
    for (const auto& raw : heads)
        for (uint16_t command : {496, 76, 497, 1834, 1846}) {
            L line{.command = command, .refKind = REFkindHash, .refNumber = 1};
            line.raw = raw;
            addMethod(2, "$bad", {}, {line});
            EXPECT_GE(runOn(counter, number, 2), 0) << command;
        }
}

}  // namespace
