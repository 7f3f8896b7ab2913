// The library builder: class sources read, a library built from them and opened again through
// the library layer with every class, variable and method line the sources hold; errors name
// their file, line and word and leave nothing behind; the tool as a process over the examples;
// the language reference's checks of its examples.
#include "libbuild/libsource.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/startup.h"
#include "calc/evaluator.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/locale.h"
#include "core/textmodule.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "exec/lineedit.h"
#include "exec/methodblock.h"
#include "exec/methodcall.h"
#include "libbuild/langref.h"
#include "library/classref.h"
#include "library/datafiles.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/linktable.h"
#include "library/searchfmt.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "values/dates.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

namespace fs = std::filesystem;

// Copies by the stored length, since the characters are counted and need not end in a zero byte.
std::string textOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// Gives each test the program's layers, started afresh, and a folder of its own: sources go into
// root/src, built libraries directly into root. Tests that count or search the files in root rely
// on that separation.
class LibrarySources : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, so no test has to check the module or
    // the data manager itself.
    void SetUp() override
    {
        int error = 0;
        module = RESopenModule(ZV_TEXT_MODULE, error);
        ASSERT_NE(module, nullptr);
        RESsetTextModule(module);
        LOCloadChars();
        APPregisterLayers();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        const char* t = std::getenv("ZV_TEST_TMP");
        // The process id keeps test processes that run at the same time apart. Tests within one
        // process share the path, which is why it is emptied first.
        root = fs::path(t ? t : "/tmp") / ("libsource-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "src");
    }
    // Undoes SetUp in reverse. The current text module is cleared before the module is closed, so
    // that nothing still points to it.
    void TearDown() override
    {
        DMstop();
        CTXdeleteMain();
        RESsetTextModule(nullptr);
        RESclose(module);
        fs::remove_all(root);
    }
    void write(const std::string& name, const std::string& text)
    {
        // Binary mode keeps line ends and odd bytes as the test wrote them. The unnamed stream
        // closes at the end of the statement, so the file is complete before a build reads it, and
        // a file of the same name is replaced.
        std::ofstream(root / "src" / name, std::ios::binary) << text;
    }
    // Reads and builds the sources; the error's text when either fails.
    std::string build(const fs::path& target)
    {
        std::vector<LSclass> classes;
        LSerror error;
        // The two calls report success differently, true for the reader and 0 for the builder.
        // When reading fails the builder is not called. Success gives an empty string, which the
        // tests compare with "".
        if (!LSreadFolder((root / "src").string(), classes, error) ||
            LSbuildLibrary(classes, target.string(), error) != 0)
            return error.text();
        return std::string();
    }
    // Opens a built library: 0, or the open's error.
    static int open(tqappfile& lib, const fs::path& target)
    {
        LIBopenArgs args;
        bool converted = false;
        // The target is passed as a full path, so the folder argument is left at its default.
        return lib.open(str255(target.c_str(), STRtagOs), FILEfolder(), args, converted);
    }
    REStextModule* module = nullptr;
    fs::path root;
};

// Puts one of each variable kind, a comment line, a block, a continued line and a parameter into
// one class. Directives begin in the first column and method lines are indented. The "&" joins
// "cCount + &" and "lStep" into one calculation.
const char* const counterSource = R"(# A task class with variables and two methods.
class Counter
kind task
description Counts things
startup
taskvar tCount integer
instancevar iSeen number
classvar cCount integer
method $construct
local lStep integer
  ; start at zero
  Calculate cCount as 0
  Calculate lStep as 2
  If lStep > 1
    Calculate cCount as cCount + &
       lStep
  End If
method $add
parameter pBy integer
  Calculate iSeen as cCount + pBy
  Quit method iSeen
)";

// Shared by several tests that count on its order: Title is column 1 and Amount is column 2.
const char* const itemsSource = R"(class Items
kind file
column Title character 40
column Amount number
)";

// A method as read back from a built library: its name, its lines as text and the names of its
// parameters and local variables.
struct methodSeen {
    std::string name;
    std::vector<std::string> lines;
    std::vector<std::string> variables;
};

// Reads the class's own methods, group 0, back into text. For each one the stored code is loaded
// into a block, and its lines are turned into text with a method call that carries the method's
// own variables. Methods count from 0, lines and columns from 1.
std::vector<methodSeen> methodsOf(tqappfile& lib, int32_t number)
{
    std::vector<methodSeen> out;
    int error = 0;
    INSTFMT format(&lib, number, error);
    EXPECT_EQ(error, 0);
    methodcall* call = methodcall::initForClass(&lib, number, 0, 0);
    for (int m = 0; m < format.getMethodCount(0); ++m) {
        methodSeen seen;
        str255 name;
        format.getMethodName(0, m, name);
        seen.name = textOf(name);
        // The position chooses the method that readCode reads, so it has to be set first on every
        // pass.
        format.setPosition(0, m);
        INSTcode code;
        format.readCode(code, true);
        seqnrecbuf b;
        // The block is sized before the bytes are copied into it, and indexed after that, because
        // lineCount and getEditLine below work on the indexed lines.
        b.block.setSize(int32_t(code.bytes.size()));
        std::copy(code.bytes.begin(), code.bytes.end(), b.block.data());
        b.indexLines();
        // A separate call for each method: the names of parameters and local variables come from
        // its context record, and another method's variables would give wrong names.
        methodcall* own = methodcall::initForClass(&lib, number, 0, int16_t(m));
        if (code.variables) {
            int e = 0;
            own->setVariables(RECDEFinitFrom(*code.variables, e));
        }
        for (int n = 1; n <= b.lineCount(); ++n) {
            seqnrec2 line;
            b.getEditLine(n, line);
            std::string text;
            line.lineToText(CLASSREF{&lib, number}, own->contextRecord, text, nullptr, false);
            seen.lines.push_back(text);
        }
        delete own;
        // A method without parameters or local variables has no variable definition, so the test
        // on code.variables comes before the count.
        for (int c = 1; code.variables && c <= RECDEFcolumnCount(code.variables); ++c) {
            str255 v;
            RECDEFgetColumnName(*code.variables, c, v);
            seen.variables.push_back(textOf(v));
        }
        out.push_back(seen);
    }
    delete call;
    return out;
}

// The names of one kind of class variable in stored order. A class without a definition for that
// kind gives an empty list, and the definition obtained here is given back before returning.
std::vector<std::string> variableNames(tqappfile& lib, int32_t number, int32_t kind)
{
    std::vector<std::string> out;
    recdef* def = INSTclassVariableDef(&lib, number, kind);
    for (int c = 1; def && c <= RECDEFcolumnCount(def); ++c) {
        str255 v;
        RECDEFgetColumnName(*def, c, v);
        out.push_back(textOf(v));
    }
    RECDEFdelete(def);
    return out;
}

// Builds two classes, opens the result through the library layer and compares everything with the
// sources: kinds, description, start-up class, variables, columns and method text.
TEST_F(LibrarySources, TheLibraryHoldsEveryClassVariableAndLine)
{
    write("Counter.cls", counterSource);
    write("Items.cls", itemsSource);
    fs::path target = root / "built.lbs";
    ASSERT_EQ(build(target), "");
    ASSERT_TRUE(fs::exists(target));
    // The folder must hold no leftover of the build: a file with ".building" in its name would
    // mean that the finished library was not moved into place or its working copy not removed.
    for (const auto& e : fs::directory_iterator(root))
        EXPECT_EQ(e.path().filename().string().find(".building"), std::string::npos) << e.path();

    tqappfile lib;
    ASSERT_EQ(open(lib, target), 0);
    int32_t counter = 0, items = 0;
    int kind = 0;
    // ASSERT rather than EXPECT, since the class numbers found here are used by every check that
    // follows.
    ASSERT_TRUE(lib.findClassByName(str255("Counter", STRtagInternal), counter, kind, true, true));
    EXPECT_EQ(kind, 6);
    ASSERT_TRUE(lib.findClassByName(str255("Items", STRtagInternal), items, kind, true, true));
    EXPECT_EQ(kind, 1);
    str255 text;
    lib.getClassDescription(counter, text);
    EXPECT_EQ(textOf(text), "Counts things");
    fldval startup;
    // The start-up class is kept in the library, not in the class: the "startup" line of Counter
    // must show up as that name in this library column.
    lib.readLibraryColumn(36, startup);
    std::string startupName;
    CALCvalueText(startup, startupName);
    EXPECT_EQ(startupName, "Counter");

    EXPECT_EQ(variableNames(lib, counter, REFkindTaskVar), std::vector<std::string>{"tCount"});
    EXPECT_EQ(variableNames(lib, counter, REFkindInstanceVar), std::vector<std::string>{"iSeen"});
    EXPECT_EQ(variableNames(lib, counter, REFkindClassVar), std::vector<std::string>{"cCount"});
    // A record definition goes by the file class number, which is asked for separately from the
    // class number that findClassByName gives.
    recdef* columns = LIBgetRecordDefinition(&lib, lib.getFileClassNumber(items));
    ASSERT_NE(columns, nullptr);
    ASSERT_EQ(RECDEFcolumnCount(columns), 2);
    str255 column;
    RECDEFgetColumnName(*columns, 2, column);
    EXPECT_EQ(textOf(column), "Amount");
    RECDEFdelete(columns);

    std::vector<methodSeen> methods = methodsOf(lib, counter);
    ASSERT_EQ(methods.size(), 2u);
    EXPECT_EQ(methods[0].name, "$construct");
    // The text is regenerated from stored code, so it differs from the source in layout:
    // indentation is gone, "lStep > 1" comes back as "lStep>1", and the continued line is one
    // line.
    EXPECT_EQ(methods[0].lines,
              (std::vector<std::string>{"; start at zero", "Calculate cCount as 0", "Calculate lStep as 2",
                                        "If lStep>1", "Calculate cCount as cCount+lStep", "End If"}));
    EXPECT_EQ(methods[0].variables, std::vector<std::string>{"lStep"});
    EXPECT_EQ(methods[1].name, "$add");
    EXPECT_EQ(methods[1].lines, (std::vector<std::string>{"Calculate iSeen as cCount+pBy", "Quit method iSeen"}));
    // A parameter is listed among the method's variables just as the local variable of $construct
    // is.
    EXPECT_EQ(methods[1].variables, std::vector<std::string>{"pBy"});
    lib.close();
}

// The start-up task class's passwords become the library's, in upper case, each level's entry
// carrying its level; a library without them has none.
TEST_F(LibrarySources, PasswordsAreStoredInUpperCaseWithTheirLevels)
{
    // The source writes "Master" and "clerk" in mixed and lower case, so the checks below can tell
    // the stored form from the written one.
    write("Main.cls", "class Main\nkind task\nstartup\npassword 0 Master\npassword 3 clerk\n");
    fs::path target = root / "locked.lbs";
    ASSERT_EQ(build(target), "");
    tqappfile lib;
    ASSERT_EQ(open(lib, target), 0);
    EXPECT_TRUE(lib.hasPasswords());
    EXPECT_TRUE(lib.passwordMatches(0, str255("MASTER", STRtagInternal)));
    // The comparison itself keeps case: the password is stored as "MASTER", so the text from the
    // source no longer matches.
    EXPECT_FALSE(lib.passwordMatches(0, str255("Master", STRtagInternal)));
    EXPECT_TRUE(lib.passwordMatches(3, str255("CLERK", STRtagInternal)));
    // The right password asked for at the wrong level must fail, since level 1 was given none.
    EXPECT_FALSE(lib.passwordMatches(1, str255("CLERK", STRtagInternal)));
    EXPECT_EQ(lib.getPasswordLevel(3), 3);
    lib.close();

    fs::remove_all(root / "src");
    fs::create_directories(root / "src");
    write("Main.cls", "class Main\nkind task\nstartup\n");
    // The trailing underscore keeps this path from hiding the fixture's open, which is called with
    // it below.
    fs::path open_ = root / "open.lbs";
    ASSERT_EQ(build(open_), "");
    tqappfile plain;
    ASSERT_EQ(open(plain, open_), 0);
    EXPECT_FALSE(plain.hasPasswords());
    plain.close();
}

// A new menu line comes with an empty event method: the line's own $event takes its place, so a
// call by the id of $event finds the method that has lines; a line without one keeps the empty one.
TEST_F(LibrarySources, AMenuLinesEventMethodReplacesItsEmptyOne)
{
    write("mEdit.cls", "class mEdit\nkind menu\ntitle Edit\nline Cut\ntext Cut\nmethod $event\n  OK message {cut}\n"
                       "method $describe\n  Quit method 1\nline Paste\ntext Paste\n");
    fs::path target = root / "menu.lbs";
    ASSERT_EQ(build(target), "");
    tqappfile lib;
    ASSERT_EQ(open(lib, target), 0);
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(lib.findClassByName(str255("mEdit", STRtagInternal), number, kind, true, true));
    int error = 0;
    INSTFMT format(&lib, number, error);
    ASSERT_EQ(error, 0);
    struct expectation {
        int line;
        std::vector<std::string> names;
        bool eventEmpty;
    } lines[] = {{1, {"$event", "$describe"}, false}, {2, {"$event"}, true}};
    for (const expectation& x : lines) {
        std::vector<std::string> names;
        // The methods of a menu line are found under the line's number, where the class's own
        // methods are under 0.
        for (int m = 0; m < format.getMethodCount(x.line); ++m) {
            str255 name;
            format.getMethodName(x.line, m, name);
            names.push_back(textOf(name));
        }
        EXPECT_EQ(names, x.names) << "line " << x.line;
        bool parens = false;
        ASSERT_TRUE(format.selectMethodByIds(x.line, 300, 0, &parens)) << "line " << x.line;
        EXPECT_EQ(format.isMethodEmpty(x.line, format.method(), false), x.eventEmpty) << "line " << x.line;
    }
    lib.close();
}

// Covers two uses of a file class: the columns it gives to method lines of another class, by bare
// name and as Items.Code, and the indexes its definition carries.
TEST_F(LibrarySources, MethodsNameFileClassColumnsAndColumnsCanBeIndexed)
{
    write("Items.cls", "class Items\nkind file\ncolumn Title character 40 indexed\ncolumn Amount number\n"
                       "column Code integer indexed\n");
    write("Tally.cls", "class Tally\nkind code\nmethod $sum\nlocal lTotal number\n"
                       "  Calculate lTotal as Amount + Items.Code\n  Calculate Title as 'x'\n");
    fs::path target = root / "columns.lbs";
    ASSERT_EQ(build(target), "");

    tqappfile lib;
    ASSERT_EQ(open(lib, target), 0);
    int32_t items = 0, tally = 0;
    int kind = 0;
    ASSERT_TRUE(lib.findClassByName(str255("Items", STRtagInternal), items, kind, true, true));
    ASSERT_TRUE(lib.findClassByName(str255("Tally", STRtagInternal), tally, kind, true, true));
    recdef* columns = LIBgetRecordDefinition(&lib, lib.getFileClassNumber(items));
    ASSERT_NE(columns, nullptr);
    // 0 means that a column has no index. Title and Code were written with "indexed", Amount
    // between them was not, so a shifted index would be noticed.
    EXPECT_NE(RECDEFfindIndexForColumn(*columns, 1), 0);
    EXPECT_EQ(RECDEFfindIndexForColumn(*columns, 2), 0);
    EXPECT_NE(RECDEFfindIndexForColumn(*columns, 3), 0);
    RECDEFdelete(columns);
    lib.close();
    // The building library left the open libraries, and its groups the variable tables.
    EXPECT_EQ(APPlibFirst(true), nullptr);
    // The owner only says in which library the group is looked for. The library was opened by the
    // library layer alone, not as the program opens one, so no group for Items may be found.
    RECREF ctx;
    ctx.owner = &lib;
    EXPECT_EQ(VARTfindGroup(nullptr, ctx, items), nullptr);
}

// Four indexed columns give the combinations of the two options: Card is unique, Email is both,
// Town is caseless and Joined has neither. Email writes "caseless unique", so the options are also
// accepted in that order.
TEST_F(LibrarySources, AColumnsIndexCanBeUniqueAndCaseless)
{
    write("Members.cls", "class Members\nkind file\ncolumn Card character 8 indexed unique\n"
                         "column Email character 60 indexed caseless unique\ncolumn Town character 30 indexed caseless\n"
                         "column Joined date indexed\n");
    fs::path target = root / "members.lbs";
    ASSERT_EQ(build(target), "");
    tqappfile lib;
    ASSERT_EQ(open(lib, target), 0);
    int32_t members = 0;
    int kind = 0;
    ASSERT_TRUE(lib.findClassByName(str255("Members", STRtagInternal), members, kind, true, true));
    recdef* columns = LIBgetRecordDefinition(&lib, lib.getFileClassNumber(members));
    ASSERT_NE(columns, nullptr);
    struct Want {
        int column;
        int option;  // 1: unique
        int first;   // 1: without regard to case
    };
    // Each entry is column, unique, caseless: {2, 1, 1} says that Email's index must be unique and
    // ignore case.
    for (const Want& w : {Want{1, 1, 0}, Want{2, 1, 1}, Want{3, 0, 1}, Want{4, 0, 0}}) {
        int i = RECDEFfindIndexForColumn(*columns, w.column);
        ASSERT_NE(i, 0) << "column " << w.column;
        RECDEFkeyPart part;
        // Starts at a value that no index is expected to have, so a call that left it untouched
        // would fail the check.
        int option = -1;
        RECDEFgetKey(*columns, i, part, option);
        EXPECT_EQ(option, w.option) << "column " << w.column;
        EXPECT_EQ(part.first, w.first) << "column " << w.column;
    }
    RECDEFdelete(columns);
    lib.close();
}

// Checks the connection as it is stored, by name, and then that a second one to the same class is
// refused.
TEST_F(LibrarySources, AFileClassConnectsToTheFileClassesItNames)
{
    write("Customers.cls", "class Customers\nkind file\ncolumn Code character 8 indexed\n");
    write("Invoices.cls", "class Invoices\nkind file\nconnect Customers\ncolumn Num integer indexed\n");
    fs::path target = root / "connected.lbs";
    ASSERT_EQ(build(target), "");
    tqappfile lib;
    ASSERT_EQ(open(lib, target), 0);
    int32_t invoices = 0;
    int kind = 0;
    ASSERT_TRUE(lib.findClassByName(str255("Invoices", STRtagInternal), invoices, kind, true, true));
    recdef* def = LIBgetRecordDefinition(&lib, lib.getFileClassNumber(invoices));
    ASSERT_NE(def, nullptr);
    // The index carries the position from one call to the next. The first call gives Customers,
    // the second finds nothing more, so exactly one connection was stored.
    int index = 0;
    str255 name;
    ASSERT_TRUE(RECDEFnextConnection(*def, index, name));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())), "Customers");
    EXPECT_FALSE(RECDEFnextConnection(*def, index, name));
    RECDEFdelete(def);
    lib.close();
    // Twice is refused.
    write("Invoices.cls", "class Invoices\nkind file\nconnect Customers\nconnect customers\ncolumn Num integer\n");
    EXPECT_NE(build(root / "twice.lbs").find("Invoices.cls:4: the file class connects to \"customers\" twice"),
              std::string::npos);
}

// Follows a file class's group through its life: it appears when the library is opened as the
// program opens it, takes up the current data file, lets it go, and disappears with the library.
TEST_F(LibrarySources, AnOpenLibrarysFileClassesAreNamedGroupsThatReadTheCurrentDataFile)
{
    write("Items.cls", "class Items\nkind file\ncolumn Title character 40 indexed\ncolumn Amount number\n");
    fs::path target = root / "groups.lbs";
    ASSERT_EQ(build(target), "");
    tqappfile* lib = nullptr;
    LIBopenOptions options;
    // APPopenLibrary, not the fixture's open: it enters the library among the open ones, and the
    // group looked up below comes from that.
    ASSERT_EQ(APPopenLibrary(lib, str255(target.c_str(), STRtagOs), FILEfolder(), options), 0);
    int32_t items = 0;
    int kind = 0;
    ASSERT_TRUE(lib->findClassByName(str255("Items", STRtagInternal), items, kind, true, true));
    RECREF ctx;
    ctx.owner = lib;
    vargroup* group = VARTfindGroup(nullptr, ctx, items);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(textOf(group->name), "Items");
    // No data file is open yet, so the group has none to read.
    EXPECT_EQ(group->dataFile, nullptr);
    FVALREF column;
    // The bare name resolves to a reference made of the file class and the column number, here
    // Items and 2 for Amount.
    ASSERT_TRUE(DMresolveName(ctx, str255("Amount", STRtagInternal), column, false));
    EXPECT_EQ(column.getKind(), items);
    EXPECT_EQ(column.getNumber(), 2);

    // The data file that becomes current is the one the group reads; it lets go when it closes.
    DMfileRef* file = nullptr;
    APPdataFileArgs args;
    // The data file does not exist in the new folder, so it has to be created by the open.
    args.create = true;
    ASSERT_EQ(APPopenDataFile(file, str255((root / "items.df1").c_str(), STRtagOs), FILEfolder(), args), 0);
    EXPECT_EQ(group->dataFile, file->file);
    // After closing, the group must hold no pointer to the file that has gone.
    APPcloseDataFile(nullptr, false);
    EXPECT_EQ(group->dataFile, nullptr);
    APPcloseAllLibraries(true, true);
    EXPECT_EQ(VARTfindGroup(nullptr, ctx, items), nullptr);
}

// Builds one faulty class per case over an existing file. Each case checks three things: the exact
// place in the message, the text of the message, and that the old file is untouched with nothing
// left beside it.
TEST_F(LibrarySources, ErrorsNameTheirFileAndLineAndWriteNothing)
{
    // Column 0 stands for errors that concern a whole line; for those the message must carry no
    // column.
    struct Case {
        const char* what;
        std::string source;
        int line;
        int column;           // 0: none shown
        const char* message;  // the start of the message
    };
    const std::string method = "class A\nkind code\nclassvar cN number\nmethod $m\n";  // lines 1 to 4
    const Case cases[] = {
        {"no class line", "kind code\n", 1, 0, "a class file begins"},
        {"unknown kind", "class A\nkind gadget\n", 2, 0, "unknown kind"},
        {"no kind", "class A\n", 1, 0, "the class has no kind"},
        {"unknown type", "class A\nkind code\nclassvar x colour\n", 3, 0, "unknown type"},
        {"bad length", "class A\nkind code\nclassvar x character -3\n", 3, 0, "bad length"},
        {"an index on a variable", "class A\nkind code\nclassvar x integer indexed\n", 3, 0, "bad length"},
        {"a word after the index", "class A\nkind file\ncolumn c integer indexed now\n", 3, 0, "unexpected \"now\""},
        {"an index option twice", "class A\nkind file\ncolumn c integer indexed unique unique\n", 3, 0,
         "unexpected \"unique\""},
        {"an index option without the index", "class A\nkind file\ncolumn c character 5 unique\n", 3, 0,
         "unexpected \"unique\""},
        {"a unique sequence", "class A\nkind file\ncolumn c sequence indexed unique\n", 3, 0,
         "a sequence column's index takes no options"},
        {"a connection of a code class", "class A\nkind code\nconnect B\n", 3, 0, "only a file class connects"},
        {"a connection to nothing", "class A\nkind file\ncolumn c integer\nconnect Nowhere\n", 4, 0,
         "\"Nowhere\" is not another file class"},
        {"a connection to itself", "class A\nkind file\ncolumn c integer\nconnect a\n", 4, 0,
         "\"a\" is not another file class"},
        {"schema column places out of range", "class A\nkind schema\ncolumn PRICE number 15dp key\n", 3, 0,
         "bad decimal places \"15dp\""},
        {"schema places after a text", "class A\nkind schema\ncolumn NAME character 2dp\n", 3, 0,
         "bad length \"2dp\""},
        {"twice", "class A\nkind code\nclassvar x integer\nclassvar X number\n", 4, 0, "\"X\" is declared twice"},
        {"method names differing in case", "class A\nkind code\nmethod $m\nmethod $M\n", 4, 0,
         "method \"$M\" is defined twice"},
        {"a method too many (told at the class, before the rest is read)",
         [] {
             std::string s = "class A\nkind code\n";
             for (int i = 0; i < 600; ++i)
                 s += "method m" + std::to_string(i) + "\n";
             return s + "method m\nwhat is this\n";
         }(),
         1, 0, "too many methods"},
        {"column of a code class", "class A\nkind code\ncolumn c integer\n", 3, 0, "only a file class"},
        {"local outside a method", "class A\nkind code\nlocal l integer\n", 3, 0, "local belongs to a method"},
        {"line outside a method", "class A\nkind code\n  Calculate #1 as 1\n", 3, 0, "a method line outside"},
        {"unknown directive", "class A\nkind code\nmethods x\n", 3, 0, "unknown directive"},
        {"superclass unknown", "class A\nkind code\nsuperclass Nowhere\n", 1, 0, "no class \"Nowhere\""},
        // Method lines: the word at fault, by its column (the indentation counts).
        {"a line that names no command", "class A\nkind code\nmethod $m\n  Calculate #1 as 1\n  Frobnicate now\n", 5,
         3, "\"Frobnicate\" names no command"},
        {"a command's name misspelt", "class A\nkind code\nmethod $m\n  Set mian file Items\n", 4, 3,
         "\"Set mian\" names no command"},
        {"an unknown name after a continuation and an empty line",
         "class A\nkind code\nmethod $m\n  Calculate #1 as 1 + &\n   2\n\n  Calculate nothing as 1\n", 7, 13,
         "\"nothing\" is not a variable"},
        {"a calculation ending on an operator", method + "  Calculate cN as 1 +\n", 5, 21,
         "The calculation does not parse at \"+\": An operator or an operand is missing"},
        {"a calculation on a continued line", method + "  Calculate cN as 1 + &\n     * 2\n", 6, 6,
         "The calculation does not parse at \"*\""},
        {"a quote not closed", method + "  Calculate cN as 'abc\n", 5, 20,
         "The calculation does not parse at \"abc\": The text ends inside a quoted string"},
        {"a function with too many arguments", method + "  Calculate cN as len('a', 'b')\n", 5, 26,
         "The calculation does not parse at \",\""},
        {"an option no command has", method + "  Search list (Option 9)\n", 5, 16,
         "\"Option 9\" is not an option of this command"},
        {"text after a command", method + "  Quit program now\n", 5, 16, "\"now\" is not expected here"},
        // What the compiled method names must be there.
        {"If without End If", method + "  Calculate cN as 1\n  If cN > 0\n    Quit method\n", 6, 3,
         "An If block is not closed"},
        {"End For without For", method + "  Calculate cN as 1\n  End For\n", 6, 3,
         "End For does not match an open For"},
        {"a loop end inside another block",
         method + "  For cN from 1 to 3 step 1\n    If cN = 2\n  End For\n    End If\n", 7, 3,
         "End For does not match an open For"},
        {"a file class nobody made", method + "  Set main file {Nope}\n", 5, 18,
         "\"Nope\" is not a file class"},
        {"a method the class does not have", method + "  Call method $nosuch\n", 5, 15,
         "\"$nosuch\" is neither a method of A nor a class"},
        {"a method another class does not have", method + "  Call method A.$other\n", 5, 17,
         "The class A has no method $other"},
        {"an event no constant has", method + "  On evClick, evNoSuch\n    Quit method\n", 5, 15,
         "\"evNoSuch\" is not an event"},
        {"a password without its level", "class A\nkind task\nstartup\npassword Secret\n", 4, 0,
         "a password needs its level"},
        {"a password level above 8", "class A\nkind task\nstartup\npassword 9 Secret\n", 4, 0,
         "a password needs its level"},
        {"a password too long", "class A\nkind task\nstartup\npassword 1 abcdefghijklmnop\n", 4, 0,
         "a password is 1 to 15 characters"},
        {"a level given twice", "class A\nkind task\nstartup\npassword 1 one\npassword 1 two\n", 5, 0,
         "level 1 has a password already"},
        {"a password outside the start-up task", "class A\nkind task\npassword 0 Secret\n", 3, 0,
         "passwords belong to the start-up task class"},
    };
    fs::path target = root / "old.lbs";
    for (const Case& c : cases) {
        // The folder is emptied for each case, since a class left from the previous one could
        // change which error is found first.
        fs::remove_all(root / "src");
        fs::create_directories(root / "src");
        write("A.cls", c.source);
        // Stands for a library built earlier. Its content is compared after the failed build.
        std::ofstream(target) << "old";
        std::string error = build(target);
        // Builds the expected beginning, such as "A.cls:5:21: " with a column or "A.cls:1: "
        // without one, after the path of the folder.
        std::string where = (root / "src" / "A.cls").string() + ":" + std::to_string(c.line) + ":" +
                            (c.column ? std::to_string(c.column) + ":" : std::string()) + " ";
        // The comparison includes the closing space, so a column that appears where none is
        // expected fails too: "A.cls:3:1:" does not begin with "A.cls:3: ".
        EXPECT_EQ(error.substr(0, where.size()), where) << c.what << ": " << error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        std::ifstream kept(target);
        std::string old;
        kept >> old;
        EXPECT_EQ(old, "old") << c.what;  // the old file stays as it was
        // Counts what is in root besides the sources. The one file allowed is old.lbs, so a
        // temporary file would make it two.
        size_t files = 0;
        for (const auto& e : fs::directory_iterator(root))
            files += e.path().filename() != "src";
        EXPECT_EQ(files, 1u) << c.what;  // no temporary file is left
    }
    // Two classes of one name, and a folder without classes.
    fs::remove_all(root / "src");
    fs::create_directories(root / "src");
    EXPECT_NE(build(target).find("no class files"), std::string::npos);
    // The two names differ in case only and come from different files, so the clash must be found
    // across files and without regard to case.
    write("A.cls", "class Same\nkind code\n");
    write("B.cls", "class same\nkind code\n");
    EXPECT_NE(build(target).find("also defined"), std::string::npos);
}

// The counterpart of the error cases: names that cannot be checked while building must not stop
// the build. $nosuch and $nothing do not exist, but they are reached through $cinst, and [lName]
// is known when the line runs.
TEST_F(LibrarySources, NamesKnownOnlyWhenALineRunsAreLeftToTheRun)
{
    // A method of a class read later, file classes and methods named as written, and names that
    // are computed or reached through notation all build.
    write("A.cls", R"(class A
kind code
method $m
local lName character
local lN number
  Call method B.$later
  Call method B/$later
  Call method $m
  Call method [lName]
  Set main file {Items}
  Set main file {[lName]}
  Do $cinst.$nosuch()
  Calculate lN as $cinst.$nothing
  For lN from 1 to 2 step 1
    If lN = 1
      Break to end of loop
    Else
      Calculate lN as lN
    End If
  End For
)");
    // Supplies the method that A calls, both as B.$later and as B/$later.
    write("B.cls", "class B\nkind code\nmethod $later\n  Quit method 1\n");
    // Makes the plain name in "Set main file {Items}" a real file class, as that one is checked
    // while building.
    write("Items.cls", itemsSource);
    EXPECT_EQ(build(root / "ok.lbs"), "");
    EXPECT_TRUE(fs::exists(root / "ok.lbs"));
}

// The folder grows from step to step: A.cls stays throughout, first alone, then with a window that
// has a component field, then with a class of kind 33 in place of that window.
TEST_F(LibrarySources, EventsSentByNameMayBeNamedWhereAComponentOrARemoteFormSendsThem)
{
    // Event constants and numbers build anywhere; a name no constant has only where events
    // sent by name can come from.
    write("A.cls", "class A\nkind code\nmethod $m\n  On evClick, 43, evKey\n    Quit method\n");
    // The numeric event 43 stands between two constants, so both forms are accepted in one list.
    EXPECT_EQ(build(root / "plain.lbs"), "");
    write("W.cls", "class W\nkind window\nmethod $control\n  On evTurned\n    Quit method\n"
                   "field component cDial 10 10 40 100\n");
    EXPECT_EQ(build(root / "component.lbs"), "");
    // Without this the component in W.cls could be the reason that evSwiped is accepted, and the
    // next check would prove nothing about kind 33.
    fs::remove(root / "src" / "W.cls");
    write("F.cls", "class F\nkind 33\nmethod $event\n  On evSwiped\n    Quit method\n");
    EXPECT_EQ(build(root / "remote.lbs"), "");
}

// The input is a small text of its own: a "## " line opens a section, then come command numbers, a
// tab and an example line, and a line that begins with a tab continues the example. The function
// compiles every example and writes the reference text.
TEST_F(LibrarySources, TheLanguageReferenceChecksItsExamples)
{
    // A good file: the form, the example and a command the file does not name at the end.
    std::string md, error;
    ASSERT_TRUE(LANGbuildReference("## Loops\n169 172\tFor lCount from 1 to 3 step 1\n\tEnd For\n", root.string(), md,
                                   error))
        << error;
    EXPECT_NE(md.find("`For <loop variable> from <first> to <last> step <step>`"), std::string::npos);
    // The tab of the input has become four spaces, which makes the example a code block in the
    // output.
    EXPECT_NE(md.find("    For lCount from 1 to 3 step 1\n    End For\n"), std::string::npos);
    // End For shares the example given for 169 and 172, so its own entry refers the reader to the
    // one that shows it.
    EXPECT_NE(md.find("The example of `For` shows it."), std::string::npos);
    // Calculate has no example in the input, so it must be listed after this heading.
    ASSERT_NE(md.find("### Other commands"), std::string::npos);
    EXPECT_GT(md.find("#### Calculate"), md.find("### Other commands"));
    EXPECT_NE(md.find("| `len(text)` |"), std::string::npos);
    EXPECT_NE(md.find("| `$searchrows` |"), std::string::npos);

    struct Case {
        const char* examples;
        const char* error;
    };
    // Most of these are faults of the examples file itself: an example that does not compile, a
    // command that its example never uses, a number listed twice or without a name, and a line out
    // of place.
    const Case cases[] = {
        {"## A\n1\tCalculate lNothing as 1\n", "the example of command 1 does not compile: line 1: \"lNothing\""},
        {"## A\n22\tIf lValue > 1\n", "the example of command 22 does not compile: line 1: An If block is not closed"},
        {"## A\n1 22\tCalculate lValue as 1\n", "the example of If (22) holds no line of it"},
        {"## A\n1\tCalculate lValue as 1\n1\tCalculate lValue as 2\n", "command 1 stands in two places"},
        {"## A\n999\tCalculate lValue as 1\n", "command 999 has no name a line can use"},
        {"1\tCalculate lValue as 1\n", "a section (\"## title\") must come first"},
        {"## A\n\tCalculate lValue as 1\n", "a continued example without its command"},
    };
    for (const Case& c : cases) {
        // The same md and error are used for every case, so each call has to put its own message
        // into error.
        EXPECT_FALSE(LANGbuildReference(c.examples, root.string(), md, error)) << c.examples;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.examples << ": " << error;
    }
}

// Sources with odd bytes or extreme shapes must end in an ordinary error message and leave no
// library behind. Which message it is does not matter here.
TEST_F(LibrarySources, HostileBytesAreErrors)
{
    std::string nul = "class A\nkind code\nmethod $m\n  Calculate #1 as 1";
    // The zero byte is appended on its own, because a string built from a plain literal would end
    // at it.
    nul += '\0';
    nul += "\n";
    // Twenty thousand open brackets without a closing one: a calculation nested this deep must be
    // refused in the normal way.
    std::string open(20000, '(');
    // The third source is blank lines only and so has no class line. The last gives its length, 6
    // bytes, so that the string takes exactly the bytes written.
    const std::string sources[] = {nul, "class A\nkind code\nmethod $m\n  Calculate #1 as " + open + "\n",
                                   std::string(5000, '\n'), std::string("\x01\x02\xff\n\x7f\n", 6)};
    for (const std::string& s : sources) {
        fs::remove_all(root / "src");
        fs::create_directories(root / "src");
        write("A.cls", s);
        EXPECT_NE(build(root / "x.lbs"), "");
        EXPECT_FALSE(fs::exists(root / "x.lbs"));
    }
}

// Paths in method lines show as text that builds the same lines again: a member of the instance
// that is no notation name, a variable followed by a property (as written, its group shown only
// when the text named it), computed names, one whose calculation begins with a quoted name.
// A computed name holding the byte that marks its calculations cannot be stored and is refused.
TEST_F(LibrarySources, PathsInMethodsShowAsTextThatBuildsTheSameLines)
{
    // Each pair is the line as written and the line as shown. The two are equal here, down to the
    // space after the bracket before `odd-name`, so a change in how either side treats spacing
    // shows at once.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"Calculate lN as $cinst.$ivars.$count()", "Calculate lN as $cinst.$ivars.$count()"},
        {"Calculate lN as iList.$linecount", "Calculate lN as iList.$linecount"},
        {"Calculate lN as lList.$linecount+1", "Calculate lN as lList.$linecount+1"},
        {"Calculate lN as $instvars.iList.$linecount", "Calculate lN as $instvars.iList.$linecount"},
        {"Calculate lN as $cinst.N[lN+1].$name", "Calculate lN as $cinst.N[lN+1].$name"},
        {"Calculate lN as $cinst.N[ `odd-name`.a.b]", "Calculate lN as $cinst.N[ `odd-name`.a.b]"},
        {"Calculate lN as $cinst.N[`lN+1].$name", "Calculate lN as $cinst.N[`lN+1].$name"},
        {"Calculate lN as $cinst.$m(lN,'x')(2)", "Calculate lN as $cinst.$m(lN,'x')(2)"},
    };
    auto source = [](const std::vector<std::string>& text) {
        std::string s = "class Things\nkind object\ninstancevar iList list\nmethod $count\nlocal lN integer\n"
                        "local lList list\n";
        for (const std::string& line : text)
            s += "  " + line + "\n";
        return s;
    };
    // Builds the lines, opens the library and returns the method's lines as text. A class with any
    // other number of methods gives an empty list, which then fails the caller's comparison.
    auto shown = [&](const std::vector<std::string>& text, const std::string& name) {
        fs::remove_all(root / "src");
        fs::create_directories(root / "src");
        write("Things.cls", source(text));
        // Each call builds under its own name, so the second build cannot read the first one's
        // library by mistake.
        fs::path target = root / name;
        EXPECT_EQ(build(target), "");
        tqappfile lib;
        EXPECT_EQ(open(lib, target), 0);
        int32_t things = 0;
        int kind = 0;
        EXPECT_TRUE(lib.findClassByName(str255("Things", STRtagInternal), things, kind, true, true));
        std::vector<methodSeen> methods = methodsOf(lib, things);
        lib.close();
        return methods.size() == 1 ? methods[0].lines : std::vector<std::string>{};
    };
    std::vector<std::string> written, expected;
    for (const auto& [w, e] : lines) {
        written.push_back(w);
        expected.push_back(e);
    }
    std::vector<std::string> first = shown(written, "first.lbs");
    EXPECT_EQ(first, expected);
    // The shown text is used as source for a second build and must come out unchanged, so showing
    // and reading a path undo each other.
    EXPECT_EQ(shown(first, "second.lbs"), expected);

    fs::remove_all(root / "src");
    fs::create_directories(root / "src");
    write("Things.cls", source({std::string("Calculate lN as $cinst.N\x01[1]")}));
    std::string error = build(root / "refused.lbs");
    EXPECT_NE(error.find("Things.cls:7:"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(root / "refused.lbs"));
}

// Runs the builder as a process of its own and returns its exit code, or -1 when it could not be
// started or did not exit normally. Each argument is quoted so that spaces stay inside it.
int runTool(const std::vector<std::string>& args, std::string& err)
{
    std::string command = std::string(ZV_LIBRARY_BUILDER);
    for (const std::string& a : args)
        command += " '" + a + "'";
    // The error output is joined to the standard output, because popen gives the caller one stream
    // to read.
    command += " 2>&1";
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return -1;
    char buffer[512];
    err.clear();
    // Reads until nothing more comes, so the output is complete before pclose waits for the
    // process and collects its status.
    while (size_t n = fread(buffer, 1, sizeof buffer, p))
        err.append(buffer, n);
    int status = ::pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The tool's exit codes are part of what is checked: 0 for a built library, 2 for a call without
// arguments and 1 for a source with an error.
TEST_F(LibrarySources, TheToolBuildsTheExamples)
{
    std::string out;
    for (const auto& e : fs::directory_iterator(ZV_EXAMPLES)) {
        // The guide's steps are built and run by the test "guide", step by step.
        if (!e.is_directory() || e.path().filename() == "guide")
            continue;
        fs::path target = root / (e.path().filename().string() + ".lbs");
        // The output is shown with a failure, so a broken example names its own error in the test
        // log.
        EXPECT_EQ(runTool({e.path().string(), target.string()}, out), 0) << e.path() << ": " << out;
        EXPECT_TRUE(fs::exists(target)) << e.path();
    }
    EXPECT_EQ(runTool({}, out), 2);
    EXPECT_NE(out.find("usage"), std::string::npos);
    write("A.cls", "class A\nkind code\nmethod $m\n  Nonsense here\n");
    // The message printed by the tool must have the same form as the builder's own: file, line,
    // column, text.
    EXPECT_EQ(runTool({(root / "src").string(), (root / "bad.lbs").string()}, out), 1);
    EXPECT_NE(out.find("A.cls:4:3: \"Nonsense\" names no command"), std::string::npos) << out;
    EXPECT_FALSE(fs::exists(root / "bad.lbs"));
}

}  // namespace

// A window class with a field of every kind the text form names, a report class and a remote
// form: built, then read back field by field and property by property through the class format.
TEST_F(LibrarySources, WindowClassesRoundTripThroughTheClassFormat)
{
    std::string window = R"(class wOrders
kind window
title Orders [#D]
property 401 40
property 404 500
instancevar iName character 30
method $construct
  Calculate iName as 'new'
)";
    // Pairs the word in the source with the kind number expected in the stored field. Two entries
    // use the number itself, as the text form allows both.
    struct kindCase {
        const char* word;
        int kind;
    } kinds[] = {{"0", 0},           {"checkbox", 1},   {"radio", 2},      {"button", 3},    {"6", 6},
                 {"popupmenu", 7},   {"popuplist", 9},  {"subwindow", 13}, {"component", 14}, {"scrollbox", 17},
                 {"tabstrip", 18},   {"groupbox", 24},  {"object", 64},    {"twopoint", 70}};
    int n = 0;
    for (auto k : kinds) {
        ++n;
        // The geometry follows from the field's position, so that mixed-up fields are noticed: f5
        // gets top 50, left 5, height 20 and width 105.
        window += "field " + std::string(k.word) + " f" + std::to_string(n) + " " + std::to_string(10 * n) +
                  " 5 20 " + std::to_string(100 + n) + "\n";
        // The entry field shows a variable, has a text, sets properties and has a method.
        if (k.kind == 6)
            window += "data iName\ntext Name: [iName]\nproperty 446 0\nproperty 511 7\nmethod $event\n"
                      "  Calculate iName as 'seen'\n";
    }
    write("wOrders.cls", window);
    // The report has its divider as the second field, which the check of isDivider below relies
    // on.
    write("rOrders.cls", "class rOrders\nkind report\nproperty 524 12\nfield 0 rTotal 4 100 12 2000\n"
                         "field divider rBreak 10 0 0 0\n");
    write("fOrders.cls", "class fOrders\nkind 33\nfield button bOk 10 10 24 80\ntext OK\n");

    fs::path target = root / "windows.lbs";
    ASSERT_EQ(build(target), "");
    tqappfile lib;
    ASSERT_EQ(open(lib, target), 0);
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(lib.findClassByName(str255("wOrders", STRtagInternal), number, kind, true, true));
    EXPECT_EQ(kind, 2);
    {
        // The inner blocks end each format's life before the next class is opened and before the
        // library is closed.
        wrfmt f(&lib, number, false);
        str255 out;
        f.getTitleText(out);
        // The calculation in brackets must come back as written, not as its value.
        EXPECT_EQ(textOf(out), "Orders [#D]");
        fldvalbuf result;
        ASSERT_TRUE(f.classAttribute(401, 0, 0, nullptr, result));
        EXPECT_EQ(result.getLong(), 40);
        ASSERT_TRUE(f.classAttribute(404, 0, 0, nullptr, result));
        EXPECT_EQ(result.getLong(), 500);
        ASSERT_EQ(WRFMTfieldCount(f), int(std::size(kinds)));
        // Starts the count again in the same order as when the source was written, so n gives both
        // the name and the geometry expected.
        n = 0;
        for (auto k : kinds) {
            ++n;
            // By name through both lists (the name lookup of the format serves the first list).
            bool found = false;
            // Field 0 stands before the first field, so WRFMTnextField moves to the first one. The
            // loop stops with the field that was found still current, and the checks after it read
            // that field.
            for (WRFMTsetCurrentField(f, 0); !found && WRFMTnextField(f);) {
                str255 name;
                WRFMTcurrentFieldName(f, name);
                found = textOf(name) == "f" + std::to_string(n);
            }
            ASSERT_TRUE(found) << k.word;
            EXPECT_EQ(f.fieldKind(), k.kind) << k.word;
            EXPECT_EQ(f.fieldLong(WRfldTop), 10 * n) << k.word;
            EXPECT_EQ(f.fieldLong(WRfldLeft), 5) << k.word;
            EXPECT_EQ(f.fieldLong(WRfldWidth), 100 + n) << k.word;
            // Kinds from 64 up, here object and twopoint, are kept in the second list, whose field
            // numbers lie above WRsecondBase; the others must stay below.
            EXPECT_EQ(f.currentField() > WRsecondBase, k.kind >= 64) << k.word;
        }
        // f5 is the entry field, the fifth kind in the table, and the one field that was given
        // data, text, properties and a method.
        ASSERT_TRUE(WRFMTselectFieldByName(f, str255("f5", STRtagInternal)));
        f.getFieldDataName(out);
        EXPECT_EQ(textOf(out), "iName");
        f.getFieldText(out);
        EXPECT_EQ(textOf(out), "Name: [iName]");
        // The number of lines comes from "property 511 7", so here a property is checked through
        // the format's own function rather than by its number.
        EXPECT_EQ(f.getFieldLines(), 7);
        ASSERT_TRUE(f.fieldAttribute(5, 446, 0, 0, nullptr, result));
        EXPECT_EQ(result.getLong(), 0);
        // The field's method is stored with the field's line.
        int e = 0;
        // The field's number is the group in which its methods are kept, so the first method of
        // group 5 belongs to f5.
        INSTFMT methods(&lib, number, e);
        str255 name;
        methods.getMethodName(5, 0, name);
        EXPECT_EQ(textOf(name), "$event");
    }
    ASSERT_TRUE(lib.findClassByName(str255("rOrders", STRtagInternal), number, kind, true, true));
    {
        // The last argument says whether the class is a report, and it must agree with the class
        // that is opened.
        wrfmt r(&lib, number, true);
        ASSERT_EQ(WRFMTfieldCount(r), 2);
        WRFMTsetCurrentField(r, 2);
        EXPECT_TRUE(r.isDivider());
        fldvalbuf result;
        ASSERT_TRUE(r.classAttribute(524, 0, 0, nullptr, result));
        EXPECT_EQ(result.getLong(), 12);
    }
    ASSERT_TRUE(lib.findClassByName(str255("fOrders", STRtagInternal), number, kind, true, true));
    EXPECT_EQ(kind, 33);
    // The class format every layer asks for is the window format for each of the three kinds.
    for (const char* name : {"wOrders", "rOrders", "fOrders"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(lib.findClassByName(str255(name, STRtagInternal), number, kind, true, true));
        int error = 0;
        // The factory returns a format that the caller owns, and the unique_ptr deletes it at the
        // end of each pass, before the library is closed.
        std::unique_ptr<APPFMT> format(APPFMTnewFormatForClass(&lib, number, error));
        ASSERT_EQ(error, 0);
        auto* window = dynamic_cast<wrfmt*>(format.get());
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->isReport(), kind == 3);
        // Kind 33 gets the remote form's own format, which must still be a wrfmt; the window and
        // the report must not get it.
        EXPECT_EQ(dynamic_cast<WRFMTremote*>(format.get()) != nullptr, kind == 33);
    }
    lib.close();
}

// A class written with names (field kinds, property names, constants, measures) stores what the
// same class written with numbers does.
TEST_F(LibrarySources, NamesStoreWhatNumbersDo)
{
    // This class and the next say the same thing line by line, here with names, there with
    // numbers: $width is 404, headedlist is 30 and $gridcolumns is 758.
    write("wNames.cls", "class wNames\nkind window\nproperty $backcolor kGray\nproperty $width 300\n"
                        "field kFieldEntry e1 10 10 20 100\nproperty $textalign kRightJst\n"
                        "field headedlist h1 40 10 100 200\nproperty $gridcolumns 2\nproperty $columntitles A,B\n");
    write("wNumbers.cls", "class wNumbers\nkind window\nproperty 464 -2147483611\nproperty 404 300\n"
                          "field 0 e1 10 10 20 100\nproperty 468 1\nfield 30 h1 40 10 100 200\nproperty 758 2\n"
                          "property 366 A,B\n");
    // The measures carry units on purpose: 1.5in for the left and 2.54cm for the width, while top
    // and height are plain numbers.
    write("rNames.cls", "class rNames\nkind report\nfield divider d1 1 0 0 0\nproperty $sectionkind kTotals\n"
                        "field entry f1 2 1.5in 12 2.54cm\n");
    fs::path target = root / "names.lbs";
    ASSERT_EQ(build(target), "");
    tqappfile lib;
    ASSERT_EQ(open(lib, target), 0);
    // Reads one property as number and text together, such as "24/kTotals", so two classes agree
    // only if both forms do. Field 0 asks the class itself.
    auto read = [&](const char* cls, bool report, int field, int id) {
        int32_t number = 0;
        int kind = 0;
        EXPECT_TRUE(lib.findClassByName(str255(cls, STRtagInternal), number, kind, true, true)) << cls;
        wrfmt f(&lib, number, report);
        fldvalbuf result;
        bool answered = field ? f.fieldAttribute(field, id, 0, 0, nullptr, result) : f.classAttribute(id, 0, 0, nullptr, result);
        EXPECT_TRUE(answered) << cls << " " << field << " " << id;
        str255 text;
        result.getChar(text);
        return std::to_string(result.getLong()) + "/" + textOf(text);
    };
    // Covers the class (0), the entry field (1) and the headed list (2). Property 441 is written
    // in neither source and has to agree as well.
    for (auto [field, id] : {std::pair{0, 464}, {0, 404}, {1, 468}, {1, 441}, {2, 758}, {2, 366}, {2, 441}})
        EXPECT_EQ(read("wNames", false, field, id), read("wNumbers", false, field, id)) << field << " " << id;
    EXPECT_EQ(read("rNames", true, 1, 558), "24/kTotals");
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(lib.findClassByName(str255("rNames", STRtagInternal), number, kind, true, true));
    wrfmt r(&lib, number, true);
    WRFMTsetCurrentField(r, 2);
    // Lengths are stored in thousandths of an inch: 1.5in gives 1500, and 2.54cm is one inch and
    // gives 1000.
    EXPECT_EQ(r.fieldLong(WRfldLeft), 1500);
    EXPECT_EQ(r.fieldLong(WRfldWidth), 1000);
    lib.close();
}

// Faults in windows, reports and menus, each built alone. The expected text is file, line and the
// start of the message in one piece, so the message must follow the line number directly, without
// a column.
TEST_F(LibrarySources, WindowClassErrorsNameTheirLine)
{
    struct {
        std::string source;
        // The line at fault, counted from the class line as 1. It is not always the last: a
        // field's own error stands on the field's line, and a property's on the property's.
        int line;
        const char* message;
    } cases[] = {
        {"class w\nkind window\nfield gadget f1 0 0 10 10\n", 3, "unknown field kind"},
        {"class w\nkind window\nfield 6 f1 0 0 10\n", 3, "a field needs"},
        {"class w\nkind window\nfield 6 f1 0 0 10 10\nfield 6 F1 0 0 10 10\n", 4, "field \"F1\" is defined twice"},
        {"class w\nkind window\ndata iName\n", 3, "data belongs to a field"},
        {"class w\nkind code\nfield 6 f1 0 0 10 10\n", 3, "field belongs to a window"},
        {"class w\nkind window\nfield 80 f1 0 0 10 10\n", 3, "a window class takes no divider field"},
        {"class w\nkind report\nfield button b 1 0 12 100\n", 3, "a report class takes no button field"},
        {"class w\nkind window\nproperty $colour 1\n", 3, "no property is named \"$colour\" (nearest known: $colours"},
        {"class w\nkind window\nproperty colour 1\n", 3, "a property is named by its notation name"},
        {"class w\nkind window\nproperty $backcolor kNoSuch\n", 3, "no constant is named \"kNoSuch\""},
        {"class w\nkind window\nfield headedlist h 0 0 10 10\nproperty $colcount 2\n", 4,
         "a headedlist field takes no property $colcount (nearest it takes: $gridcolumns)"},
        {"class w\nkind window\nproperty $sectionkind kTotals\n", 3, "the class takes no property $sectionkind"},
        {"class w\nkind report\nfield entry f 1 2ft 12 100\n", 3, "a report field's left and width"},
        {"class w\nkind window\nfield entry f 1 1in 12 100\n", 3, "a field needs its kind"},
        {"class w\nkind window\nfield 6 f1 0 0 10 10\nproperty 403 -5\n", 4, "property 403 cannot be set"},
        {"class w\nkind window\nfield 6 f1 0 0 10 10\nproperty $height -5\n", 4, "property $height cannot be set to \"-5\""},
        {"class w\nkind window\nproperty 405 2\n", 3, "property 405 cannot be set"},
        {"class w\nkind window\nfield 6 f1 0 0 10 10\ntext [1+\n", 4, "the field's text does not read"},
        {"class w\nkind window\nfield 6 f1 0 0 10 10\nproperty 446 0\ndata iNone\n", 5,
         "\"iNone\" names no column or variable"},
        {"class w\nkind menu\nline New\nproperty 571 1\ntext [1+\n", 5, "the line's text does not read"},
        {"class w\nkind menu\nline New\ntext &New\nkey Shift+N\n", 5, "the key \"Shift+N\" cannot be a menu line's shortcut"},
    };
    for (auto& c : cases) {
        fs::remove_all(root / "src");
        fs::create_directories(root / "src");
        write("w.cls", c.source);
        fs::path target = root / "bad.lbs";
        // A library left from an earlier case would make the last check fail for the wrong reason.
        fs::remove(target);
        std::string error = build(target);
        EXPECT_NE(error.find("w.cls:" + std::to_string(c.line) + ": " + c.message), std::string::npos)
            << c.source << " -> " << error;
        EXPECT_FALSE(fs::exists(target));
    }
}

// Fields name what the class's designer can name: the class's variables wherever they are
// declared, its superclass's, its task's, file class columns and the columns of lists among them.
TEST_F(LibrarySources, FieldDataNamesResolveInTheClassItsSuperclassAndItsTask)
{
    // The task class holds the variables that the other classes name through "taskclass Main";
    // tQty is also used as a column of the list tLines.
    write("Main.cls", "class Main\nkind task\ntaskvar tLines list\ntaskvar tName character 20\n"
                      "taskvar tQty integer\n");
    write("Items.cls", itemsSource);
    // Gives rLines a superclass with a variable of its own, which the field fBase then names.
    write("rBase.cls", "class rBase\nkind report\nclassvar cBase integer\n");
    write("rLines.cls", R"(class rLines
kind report
superclass rBase
taskclass Main
field 0 fName 2 100 12 1500
data tName
field 0 fQty 2 1700 12 500
data tLines.tQty
field 0 fBase 2 2300 12 500
data cBase
field 0 fTitle 2 2900 12 500
data Items.Title
field 0 fLate 2 3500 12 500
data iLate
field object tText 2 4100 12 2000
text [tName]: [tLines.tQty] of [cBase]
instancevar iLate integer
)");
    // A subclass without a task class of its own has its superclass's.
    write("rMore.cls", "class rMore\nkind report\nsuperclass rLines\nfield 0 fMore 5 100 12 500\ndata tLines.tQty\n");
    write("wOrder.cls", "class wOrder\nkind window\ntaskclass Main\ntitle Order of [tName]\n"
                        "field 6 eName 10 10 20 100\ndata tName\n");
    write("mOrder.cls", "class mOrder\nkind menu\ntaskclass Main\ntitle [tName]\nline Show\n"
                        "text Show [tQty]\n");
    fs::path target = root / "names.lbs";
    ASSERT_EQ(build(target), "");
    // Opened as the program opens it: file class columns are names of its open groups.
    tqappfile* lib = nullptr;
    LIBopenOptions options;
    // Opened this way, the library's file classes become groups, and a reference to a file class
    // column can be shown by name.
    ASSERT_EQ(APPopenLibrary(lib, str255(target.c_str(), STRtagOs), FILEfolder(), options), 0);
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(lib->findClassByName(str255("rLines", STRtagInternal), number, kind, true, true));
    {
        wrfmt r(lib, number, true);
        // A column shows by its own name where no other column has it.
        const std::pair<const char*, const char*> names[] = {
            {"fName", "tName"}, {"fQty", "tLines.tQty"}, {"fBase", "cBase"}, {"fTitle", "Title"}, {"fLate", "iLate"}};
        str255 out;
        // fTitle was written as Items.Title and comes back as Title, since no other column has
        // that name, while tLines.tQty keeps its list because tQty is also a task variable.
        for (const auto& [field, data] : names) {
            ASSERT_TRUE(WRFMTselectFieldByName(r, str255(field, STRtagInternal))) << field;
            r.getFieldDataName(out);
            EXPECT_EQ(textOf(out), data) << field;
        }
        bool found = false;
        // The text field is an object field and so sits in the second list. It is found by walking
        // all fields, not by WRFMTselectFieldByName.
        for (WRFMTsetCurrentField(r, 0); !found && WRFMTnextField(r);) {
            WRFMTcurrentFieldName(r, out);
            found = textOf(out) == "tText";
        }
        ASSERT_TRUE(found);
        r.getFieldText(out);
        EXPECT_EQ(textOf(out), "[tName]: [tLines.tQty] of [cBase]");
    }
    ASSERT_TRUE(lib->findClassByName(str255("wOrder", STRtagInternal), number, kind, true, true));
    {
        wrfmt w(lib, number, false);
        str255 out;
        w.getTitleText(out);
        EXPECT_EQ(textOf(out), "Order of [tName]");
        ASSERT_TRUE(WRFMTselectFieldByName(w, str255("eName", STRtagInternal)));
        w.getFieldDataName(out);
        EXPECT_EQ(textOf(out), "tName");
    }
    APPcloseAllLibraries(true, true);

    // Without the link a task's variable names nothing, and so does another task's.
    write("Other.cls", "class Other\nkind task\ntaskvar tOther integer\n");
    // First no task class, then one that lacks tName. The extra line moves the faulty data line
    // from 4 to 5, which the expected text below takes into account.
    for (const char* task : {"", "taskclass Other\n"}) {
        SCOPED_TRACE(task);
        write("rLines.cls", "class rLines\nkind report\n" + std::string(task) +
                                "field 0 fName 2 100 12 1500\ndata tName\n");
        std::string error = build(target);
        EXPECT_NE(error.find("rLines.cls:" + std::string(*task ? "5" : "4") + ": \"tName\" names no column or variable"),
                  std::string::npos)
            << error;
    }
}

namespace {

// What a compiled search class hands its query builder: comparisons as "c<code>:<field number>",
// calculations as "calc".
struct QueryRecorder : SRCHqueryBuilder {
    // The calls in the order they came, for comparison with the expected sequence.
    std::vector<std::string> ops;
    int release() override { return 0; }
    // Answers 0, so that compiling goes on. The value bytes are ignored: what is recorded is the
    // operation and the field number.
    int call(int op, const FVALREF* ref, const uint8_t*, int32_t, int) override
    {
        // The calculation is tested first, so it is recorded as "calc" whether or not a field
        // comes with it. An operation without a field is recorded as its bare number.
        ops.push_back(op == SRCHopCalculation ? "calc"
                      : ref                   ? "c" + std::to_string(op) + ":" + std::to_string(ref->number)
                                              : std::to_string(op));
        return 0;
    }
    void setFlag(int) override {}
};

}  // namespace

// Takes one search class through its whole use: built from text, read line by line, changed
// through properties, compiled, saved, read again and relinked. The steps depend on each other, as
// later checks expect the changes made by earlier ones.
TEST_F(LibrarySources, ASearchClassIsBuiltFromItsLinesAndCompiles)
{
    write("Items.cls", itemsSource);
    write("Find.cls", "class Find\nkind search\n"
                      "line compare 10 Title 'lamp'\n"
                      "line compare 13 Amount 5\n"
                      "line comment cheap lamps only\n"
                      "line or 3\n"
                      "line calculation Amount * 2 > 100\n"
                      "line compare 16 Items.Title\n");
    fs::path target = root / "search.lbs";
    ASSERT_EQ(build(target), "");

    tqappfile lib;
    ASSERT_EQ(open(lib, target), 0);
    int32_t find = 0, items = 0;
    int kind = 0;
    ASSERT_TRUE(lib.findClassByName(str255("Find", STRtagInternal), find, kind, true, true));
    ASSERT_TRUE(lib.findClassByName(str255("Items", STRtagInternal), items, kind, true, true));
    // Open as a program opens it, so that its file classes' columns have names.
    LIBappendOpenLibrary(&lib);
    // Appending the library is not enough for the columns to be named; its file classes have to be
    // announced as well, before any line is shown as text.
    lib.notifyFileClasses();
    {
        int e = 0;
        searchfmt f(&lib, find, e);
        ASSERT_EQ(e, 0);
        // A new class's options row.
        EXPECT_EQ(f.option(SRCHFMToptSetUp), 1);
        EXPECT_EQ(f.option(SRCHFMToptFlag4), 1);
        EXPECT_EQ(f.option(SRCHFMToptNumber), SRCHFMTdefaultNumber);
        ASSERT_EQ(f.lines.lineCount(false), 6);
        srchline line;
        // readLine reads the line chosen by setLine, so the two belong together. Lines count from
        // 1.
        f.lines.setLine(1);
        ASSERT_EQ(f.lines.readLine(line), 0);
        // For a comparison the line's kind is its operator, here the 10 from the source.
        EXPECT_EQ(line.kind, 10);
        EXPECT_EQ(line.field.getKind(), lib.getFileClassNumber(items));
        EXPECT_EQ(line.field.getNumber(), 1);
        f.lines.setLine(3);
        ASSERT_EQ(f.lines.readLine(line), 0);
        // The value comes with a length, which is used in place of a closing zero byte.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(line.value), size_t(line.valueLength)), "cheap lamps only");
        EXPECT_EQ(f.lines.connectorLevel(4), 3);

        // The line kinds as the notation gives them, and a kind assigned through it.
        fldval v;
        const std::pair<int, int> kinds[] = {{1, 256}, {2, 259}, {3, 253}, {4, 255}, {5, 252}, {6, 262}};
        // For the comparisons the constant is the operator plus 246: 10 gives 256, 13 gives 259
        // and 16 gives 262. The 258 assigned below therefore stores operator 12.
        for (auto [row, constant] : kinds) {
            ASSERT_TRUE(f.lineProperty(nullptr, row, 570, 0, 0, nullptr, v)) << row;
            EXPECT_EQ(v.getLong(), constant) << row;
        }
        v.setLong(258);  // operator 12 in place of 13: the field and value stay
        ASSERT_TRUE(f.lineProperty(nullptr, 2, 570, 9, 0, nullptr, v));
        f.lines.setLine(2);
        ASSERT_EQ(f.lines.readLine(line), 0);
        EXPECT_EQ(line.kind, 12);
        EXPECT_EQ(line.field.getNumber(), 2);
        // The value as text, and a new value given as text.
        auto textOf = [](fldval& value) {
            str255 out;
            value.getChar(out);
            return std::string(reinterpret_cast<const char*>(out.chars()), size_t(out.length()));
        };
        ASSERT_TRUE(f.lineProperty(nullptr, 1, 444, 0, 0, nullptr, v));
        // The quotes belong to the text: the value is kept as a calculation, so a constant string
        // is shown as it would be written in one.
        EXPECT_EQ(textOf(v), "'lamp'");
        ASSERT_TRUE(f.lineProperty(nullptr, 5, 436, 0, 0, nullptr, v));
        EXPECT_EQ(textOf(v), "Amount*2>100");
        v.setChar(str255("Amount+1", STRtagInternal), 0);
        // The new value is assigned through property 436 and read back through 444, which shows
        // that both reach the same stored calculation.
        ASSERT_TRUE(f.lineProperty(nullptr, 2, 436, 9, 0, nullptr, v));
        ASSERT_TRUE(f.lineProperty(nullptr, 2, 444, 0, 0, nullptr, v));
        EXPECT_EQ(textOf(v), "Amount+1");
        v.setChar(str255("Amount +", STRtagInternal), 0);
        EXPECT_FALSE(f.lineProperty(nullptr, 2, 436, 9, 0, nullptr, v));  // does not parse: kept
        ASSERT_TRUE(f.lineProperty(nullptr, 2, 444, 0, 0, nullptr, v));
        // The refused text must have changed nothing, so the value from the last good assignment
        // is still there.
        EXPECT_EQ(textOf(v), "Amount+1");
        v.setLong(251);  // a bare comparison without an operator is no kind a line can be given
        EXPECT_FALSE(f.lineProperty(nullptr, 2, 570, 9, 0, nullptr, v));
        // The level is assignable on connectors only; the line number is read only.
        ASSERT_TRUE(f.lineProperty(nullptr, 4, 768, 10, 0, nullptr, v));
        EXPECT_EQ(v.getLong(), 1);
        ASSERT_TRUE(f.lineProperty(nullptr, 1, 768, 10, 0, nullptr, v));
        EXPECT_EQ(v.getLong(), 0);
        ASSERT_TRUE(f.lineProperty(nullptr, 1, 1, 10, 0, nullptr, v));
        EXPECT_EQ(v.getLong(), 0);
        EXPECT_FALSE(f.lineProperty(nullptr, 7, 570, 0, 0, nullptr, v));  // no line 7

        // Compiled: the group before the connector (the comparisons on two fields joined by
        // "and"), the connector at the outermost level, then the group after it: its
        // comparison with a code from 20 to 29 in brackets of its own, then the calculation.
        QueryRecorder q;
        ASSERT_EQ(f.lines.compile(q, 0), 0);
        const std::string title = "c11:1", amount = "c14:2", empty = "c22:1";
        EXPECT_EQ(q.ops, (std::vector<std::string>{"47", "43", title, "40", amount, "45", "41", "43", "43", empty,
                                                    "45", "40", "calc", "45", "48"}));
        // Saved inside the block, so the format is gone before the next one reads the class from
        // the library.
        ASSERT_EQ(f.saveClass(true), 0);
    }
    {
        // What was assigned was written back with the class.
        int e = 0;
        searchfmt f(&lib, find, e);
        ASSERT_EQ(e, 0);
        fldval v;
        ASSERT_TRUE(f.lineProperty(nullptr, 2, 570, 0, 0, nullptr, v));
        EXPECT_EQ(v.getLong(), 258);

        // Relinking the file classes rewrites the fields' references.
        FMTlinkTable table;
        // The table maps the number of Items to the next one. No such class is needed, as only the
        // rewritten number is checked.
        table.setMode(LINKmapFileClasses);
        int32_t from = lib.getFileClassNumber(items);
        table.add(from, from + 1);
        ASSERT_EQ(f.remapReferences(&table, false), 0);
        EXPECT_EQ(f.lines.lines[0].field.kind, from + 1);
    }
    // The library is a local object, so it is taken off the list of open libraries before it is
    // closed and goes out of scope.
    LIBremoveOpenLibrary(&lib);
    lib.close();
}

TEST_F(LibrarySources, SearchLinesThatCannotBeMadeAreErrors)
{
    write("Items.cls", itemsSource);
    const std::pair<const char*, const char*> cases[] = {
        {"line compare 9 Title 1", "Find.cls:3: a comparison needs an operator from 10 to 23"},
        {"line compare 10 Nowhere 1", "Find.cls:3: no field \"Nowhere\" here"},
        {"line compare 10 Title", "Find.cls:3: the comparison needs a value"},
        {"line compare 16 Title 1", "Find.cls:3: the comparison takes no value"},
        {"line calculation Amount +", "Find.cls:3: the calculation does not parse"},
        {"line or high", "Find.cls:3: a connector's level is a number from 0 to 99"},
        {"line between 1 2", "Find.cls:3: a search line is and, or, comment, calculation or compare"},
    };
    for (const auto& [text, message] : cases) {
        // Overwrites the same file each time, while Items.cls stays for the fields that the lines
        // name.
        write("Find.cls", std::string("class Find\nkind search\n") + text + "\n");
        std::string got = build(root / "bad.lbs");
        EXPECT_NE(got.find(message), std::string::npos) << text << ": " << got;
        EXPECT_FALSE(fs::exists(root / "bad.lbs"));
    }
    // Here the line itself is good and the kind of the class is wrong, which must be refused too.
    write("Find.cls", "class Find\nkind task\nline and\n");
    EXPECT_NE(build(root / "bad.lbs").find("only a search class has lines"), std::string::npos);
}

TEST_F(LibrarySources, DateTypesReadTheirOwnTwoDigitYearsBackOnTheirCentury)
{
    // The year each date type gives "29/02/24" (the text a date of 2024 shows) and "01/03/85".
    struct {
        const char* word;
        int year24, year85;
    } cases[] = {{"date", 2024, 1985}, {"date1900", 1924, 1985}, {"date2000", 2024, 2085}};
    // The format has to be compiled before DATEparse can use it, and it serves all three types.
    str80 format("D/M/y", STRtagInternal);
    DATEcompileFormat(format, false);
    for (auto& c : cases) {
        int32_t type = 0;
        int16_t subtype = 0;
        ASSERT_TRUE(LStypeOfName(c.word, type, subtype)) << c.word;
        EXPECT_EQ(type, fftDate) << c.word;
        datestamptype s;
        // The 29th of February is a date in both 1924 and 2024, so the text is valid whichever
        // century the subtype picks.
        ASSERT_TRUE(DATEparse(str80("29/02/24", STRtagInternal), subtype, format, s)) << c.word;
        EXPECT_EQ(s.year, c.year24) << c.word;
        ASSERT_TRUE(DATEparse(str80("01/03/85", STRtagInternal), subtype, format, s)) << c.word;
        // The plain type splits the years, 24 to 2024 and 85 to 1985. date1900 puts both into the
        // 1900s, and date2000 puts both into the 2000s.
        EXPECT_EQ(s.year, c.year85) << c.word;
    }
    int32_t type = 0;
    int16_t subtype = 0;
    ASSERT_TRUE(LStypeOfName("time", type, subtype));
    EXPECT_EQ(type, fftDate);
    // The kind is held in the low three bits of the subtype, so the rest is masked off before
    // comparing.
    EXPECT_EQ(subtype & 7, DATEkindTime);
}

// A component field's own properties (by the component's numbers, written negative) go into the
// field record's component data row: a big-endian directory of ids and a value for each, in
// order, a constant as its value and a property written twice with its last value.
TEST_F(LibrarySources, AComponentFieldKeepsItsComponentsOwnProperties)
{
    // Mixes the component's own properties with ordinary ones and writes -2 twice, first 20 and
    // then 30. The second field has no property of its own, for the check that nothing is stored
    // then.
    write("wSlide.cls", "class wSlide\nkind 33\nfield component cSlider 10 10 24 180\nproperty -6 kFalse\n"
                        "property 861 slider\nproperty 862 Slider\nproperty -2 20\nproperty -1 3\nproperty -2 30\nmethod $event\n  Quit method\n"
                        "field component cPlain 40 10 24 180\nproperty 861 slider\n");
    fs::path target = root / "slide.lbs";
    ASSERT_EQ(build(target), "");
    tqappfile lib;
    ASSERT_EQ(open(lib, target), 0);
    int32_t number = 0;
    int kind = 0;
    ASSERT_TRUE(lib.findClassByName(str255("wSlide", STRtagInternal), number, kind, true, true));
    wrfmt f(&lib, number, false);
    WRFMTsetCurrentField(f, 1);
    // Property 861 is an ordinary property of the field and is stored with it, not in the
    // component's data row.
    EXPECT_EQ(f.fieldColumnBytes(WRfldComponentLibrary), "slider");
    crb* record = WRFMTcurrentFieldRecord(f);
    ASSERT_NE(record, nullptr);
    crb* row = record->heldRow(49, false);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->getLong(1), 1);  // a plain component field
    // The directory stands in column 101, and the values follow from column 102 in the order of
    // its entries.
    fldval* directory = row->getFieldVal(101, false);
    ASSERT_NE(directory, nullptr);
    unsigned char* bytes = nullptr;
    int32_t length = 0;
    directory->getRaw(bytes, length);
    const unsigned char expected[] = {0, 0, 0, 3, 0, 0, 0, 6, 0, 0, 0, 2, 0, 0, 0, 1};
    // The length is asserted first, because the next line reads that many bytes from both sides.
    ASSERT_EQ(length, int32_t(sizeof expected));
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + length), std::vector<unsigned char>(expected, expected + length));
    // kFalse of property -6 is stored as 0. The next two are -2 with its last value, 30, in the
    // place where it was first written, and -1 with 3.
    EXPECT_EQ(row->getLong(102), 0);
    EXPECT_EQ(row->getLong(103), 30);
    EXPECT_EQ(row->getLong(104), 3);
    // A field given none keeps no directory.
    WRFMTsetCurrentField(f, 2);
    crb* other = WRFMTcurrentFieldRecord(f);
    ASSERT_NE(other, nullptr);
    crb* none = other->heldRow(49, false);
    // Having no row, a row too short to reach column 101, and an empty column 101 all count as
    // having no directory. The order keeps getFieldVal from being asked for a column that is not
    // there.
    EXPECT_TRUE(!none || none->colCount() < 101 || !none->getFieldVal(101, false));
    lib.close();

    // Errors: a component's own property on another kind of field, a name the component's library
    // cannot answer (no webcomponents folder beside this test), a name on a field of another kind.
    struct {
        // The text that follows the class and kind lines, so each case begins with its field.
        std::string field;
        const char* message;
    } cases[] = {
        {"field entry e 10 10 24 100\nproperty -6 0\n", "property -6 is a component's own: only a component field takes it"},
        {"field component c 10 10 24 100\nproperty 861 slider\nproperty $vertical kFalse\n",
         "the component library \"slider\" is not in the webcomponents folder beside the builder"},
        {"field component c 10 10 24 100\nproperty 861 ../slider\nproperty $vertical 0\n",
         "the component library \"../slider\" is not in the webcomponents folder"},
        {"field entry e 10 10 24 100\nproperty $vertical 0\n", "no property is named \"$vertical\""},
    };
    for (auto& c : cases) {
        fs::remove_all(root / "src");
        fs::create_directories(root / "src");
        write("w.cls", "class w\nkind window\n" + c.field);
        // Removed before the build, so that the last check speaks about this case alone.
        fs::remove(root / "bad.lbs");
        const std::string error = build(root / "bad.lbs");
        EXPECT_NE(error.find(c.message), std::string::npos) << c.field << " -> " << error;
        EXPECT_FALSE(fs::exists(root / "bad.lbs"));
    }
}
