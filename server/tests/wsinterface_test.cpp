// Web-service interfaces built from the remote task classes of libraries made from class sources
// (library/webservices.h, with the real layers):
// what is published, the errors of a build, the types of list and row parameters, and what the
// hook is told.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "exec/methodcache.h"
#include "exec/taskfmt.h"
#include "exec/tests/support.h"
#include "libbuild/libsource.h"
#include "library/classref.h"
#include "library/errnums.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "library/webservices.h"
#include "library/webservicework.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

// Takes the length from the string itself, so the bytes need no terminator and an empty value
// gives an empty result.
std::string plain(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// One call of the web services hook as the fixture records it: the kind and the text. The library
// and the result value passed to the hook are not kept, so tests can check what was announced and
// in which order, but not for which library.
struct hookEvent {
    int kind;
    std::string text;
};

// Fixture that runs the real layers and puts a recording hook into the service table. A test
// builds its libraries with open(), acts on them, then compares the interface found through
// WSlistOf with what it expects, and the events with what was announced. Saving or closing goes
// through the ordinary library calls, so these tests also cover the link from a saved class to its
// rebuilt interface.
class WebServiceInterfaces : public ExecTest {
protected:
    void SetUp() override
    {
        // The order matters: the layers are registered and the services member is filled before
        // the base SetUp runs, and the table is saved only after it. What TearDown puts back is
        // therefore the table as the base class left it.
        APPregisterLayers();
        services = EXECserviceTable();
        ExecTest::SetUp();
        saved = LIBserviceTable();
        // A second copy is changed, so the saved one stays as it was. Only the web services hook
        // is replaced. It captures this fixture and appends to its events, so it must be out of
        // the table before the fixture is destroyed.
        LIBservices s = LIBserviceTable();
        s.webServicesHook = [this](int kind, tqappfile*, const strxxx& text, fldval*) {
            events.push_back(hookEvent{kind, plain(text)});
            return true;
        };
        LIBsetServices(std::move(s));
        dir = std::string(ZV_TEST_TMP_DIR) + "/wsinterface";
        // Leftovers of an earlier run are removed first, so that a build does not meet an old
        // library file of the same name.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override
    {
        // Libraries are closed while the hook is still installed, before the table is restored and
        // the folder is deleted. The open check skips a library that the test closed itself; its
        // pointer is still in the vector.
        for (tqappfile* l : libraries)
            if (APPlibIsOpen(l))
                APPcloseLibrary(l, false);
        libraries.clear();
        LIBsetServices(saved);
        std::error_code ec;
        // This overload reports a failure through ec instead of throwing, so a file that cannot be
        // removed does not fail the test.
        std::filesystem::remove_all(dir, ec);
        ExecTest::TearDown();
    }

    // A library built from sources (file name, text) and opened.
    tqappfile* open(const std::string& name, const std::vector<std::pair<std::string, std::string>>& sources)
    {
        // Parses each source, builds one library file from the classes and opens it. The checks
        // are EXPECT because ASSERT returns without a value and so cannot be used in a function
        // that returns one. The file is dir/name.lib: two libraries of one test need different
        // names, and a test can work out the path to open the file again.
        std::vector<LSclass> classes;
        for (const auto& [file, text] : sources) {
            LSclass cls;
            LSerror error;
            EXPECT_TRUE(LSparseClass(file, text, cls, error)) << error.text();
            classes.push_back(cls);
        }
        std::string file = dir + "/" + name + ".lib";
        LSerror error;
        EXPECT_EQ(LSbuildLibrary(classes, file, error), 0) << error.text();
        tqappfile* library = nullptr;
        EXPECT_EQ(APPopenLibrary(library, str255(file.c_str(), STRtagOs), FILEfolder(), LIBopenOptions{}), 0);
        libraries.push_back(library);
        return library;
    }
    // A schema class made in the open library from its source: its number.
    int32_t storeSchema(tqappfile& library, const char* name, const std::string& source)
    {
        // The class is first created empty to obtain its number, then the parsed definition is
        // stored under that number. Unlike open(), this works on a library whose interfaces
        // already exist, so a test can watch them react to a new schema.
        LSclass cls;
        LSerror error;
        EXPECT_TRUE(LSparseClass(std::string(name) + ".cls", source, cls, error)) << error.text();
        int32_t number = 0;
        EXPECT_EQ(library.createClass(str255(name, STRtagInternal), LIBkindSchema, number), 0);
        EXPECT_TRUE(LSstoreSqlClass(library, number, cls, error)) << error.text();
        return number;
    }
    int32_t classNumber(tqappfile& library, const char* name)
    {
        // A name that is not found fails the test but still returns, normally with the initial 0.
        // The kind is required by the call and ignored here.
        int32_t number = 0;
        int kind = 0;
        EXPECT_TRUE(library.findClassByName(str255(name, STRtagInternal), number, kind, true, true));
        return number;
    }
    static std::vector<std::string> operationNames(const webservice& ws)
    {
        // Keeps the order of the operations, so comparing the result also checks the order in
        // which methods were taken in.
        std::vector<std::string> names;
        for (const WSoperation& op : ws.operations)
            names.push_back(op.name);
        return names;
    }
    static std::vector<int> errorNumbers(const webservice& ws)
    {
        std::vector<int> numbers;
        for (const WSerror& e : ws.errors)
            numbers.push_back(e.number);
        return numbers;
    }

    LIBservices saved;
    std::string dir;
    // Holds what open() returned, including libraries a test has closed since. A test that opens a
    // library by itself must add it here to have it closed in TearDown.
    std::vector<tqappfile*> libraries;
    // Grows from the first open() on. Tests that check the effect of one action clear it just
    // before that action.
    std::vector<hookEvent> events;
};

// Each method is one case: $plus and $kept have a dollar name and a publication kind, minus has
// neither, and $quiet has the name but no kind. The expected operations are thus $plus with kind 1
// and $kept with kind 2.
const char* calcSource = R"(class Calc
kind 32
service calc
method $plus
publish 1
parameter pA integer
parameter pB integer
  Quit method pA + pB
method minus
parameter pA integer
  Quit method -pA
method $quiet
  Quit method 1
method $kept
publish 2
  Quit method 2
)";

TEST_F(WebServiceInterfaces, OnlyDollarMethodsWithAPublicationKindArePublished)
{
    tqappfile* lib = open("calc", {{"Calc.cls", calcSource}});
    {
        // "minus" gets a publication kind the builder would not give it.
        int error = 0;
        // The format object lives in its own block, so it is gone before the interface is looked
        // up.
        INSTFMT format(lib, classNumber(*lib, "Calc"), error);
        ASSERT_EQ(error, 0);
        int32_t m = format.findMethodByName(0, str255("minus", STRtagInternal));
        ASSERT_GE(m, 0);
        format.setPublicationKind(0, int(m), 1, true);
        // Reading the kind back shows that minus really carries kind 1. If it is still missing
        // from the interface, the reason is its name and not a setting that was refused.
        ASSERT_EQ(format.getPublicationKind(0, int(m), true), 1);
        ASSERT_EQ(format.saveClass(true), 0);
    }
    WSlisthead& head = WSlistOf(*lib);
    webservice* ws = WSfindInterface(head, "calc");
    ASSERT_NE(ws, nullptr);
    // The lookup ignores case and returns the same object, not a copy.
    EXPECT_EQ(WSfindInterface(head, "CALC"), ws);
    EXPECT_EQ(operationNames(*ws), (std::vector<std::string>{"$plus", "$kept"}));
    EXPECT_TRUE(ws->errors.empty());
    const WSoperation& plus = ws->operations[0];
    EXPECT_EQ(plus.kind, 1);
    EXPECT_EQ(plus.taskClass, classNumber(*lib, "Calc"));
    // The two are equal because Calc defines the method itself. They differ when the method comes
    // from a superclass.
    EXPECT_EQ(plus.definingClass, plus.taskClass);
    // Row 1 is the return value; the parameters follow in order.
    ASSERT_EQ(plus.parameters.size(), 3u);
    EXPECT_EQ(plus.parameters[0].name, "return");
    EXPECT_EQ(plus.parameters[1].name, "pA");
    EXPECT_EQ(plus.parameters[2].name, "pB");
    EXPECT_EQ(plus.parameters[1].typeCode, 26);
    EXPECT_EQ(ws->operations[1].kind, 2);
    // The copy handed out is sorted by name.
    std::unique_ptr<qlist> sorted(WSgetOperationList(head, "calc"));
    ASSERT_NE(sorted, nullptr);
    ASSERT_EQ(sorted->rowCount(), 2);
    fldvalbuf first;
    // Row 1 holds $kept although $plus is the first operation in the interface itself, so sorting
    // the copy has not touched the original order.
    sorted->getColVal(1, 1, fftChar, 0, first);
    str255 name;
    first.getChar(name);
    EXPECT_EQ(plain(name), "$kept");
    // Counts interfaces and not operations: one row, although calc has two operations. The list
    // belongs to the caller, hence the unique_ptr.
    std::unique_ptr<qlist> names(WSlistInterfaces(head));
    EXPECT_EQ(names->rowCount(), 1);
}

// Methods of the class come first, then those of its superclass. Calc's $plus takes the name, so
// the $plus of Base becomes an error naming Base as the defining class, while $ping is free and is
// added after it.
TEST_F(WebServiceInterfaces, ASuperclassMethodOfATakenNameIsAnError)
{
    tqappfile* lib = open("chain", {{"Base.cls", R"(class Base
kind 32
method $plus
publish 1
  Quit method 0
method $ping
publish 1
  Quit method 1
)"},
                                    {"Calc.cls", R"(class Calc
kind 32
superclass Base
service calc
method $plus
publish 1
  Quit method 2
)"}});
    webservice* ws = WSfindInterface(WSlistOf(*lib), "calc");
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(operationNames(*ws), (std::vector<std::string>{"$plus", "$ping"}));
    EXPECT_EQ(ws->operations[0].definingClass, classNumber(*lib, "Calc"));
    EXPECT_EQ(ws->operations[1].definingClass, classNumber(*lib, "Base"));
    ASSERT_EQ(errorNumbers(*ws), (std::vector<int>{WSerrNameTaken}));
    EXPECT_EQ(ws->errors[0].method, "$plus");
    EXPECT_EQ(ws->errors[0].definingClass, classNumber(*lib, "Base"));
    EXPECT_NE(ws->errors[0].message.find("$plus"), std::string::npos);
    EXPECT_EQ(ws->errors[0].row, 1);
    // The superclass is used by the interface: storing it builds the interface again, and an
    // identical error is not added twice.
    WSrefreshClass(WSlistOf(*lib), classNumber(*lib, "Base"), true);
    // The interface is looked up again after the refresh, because a rebuild may have replaced the
    // object that ws pointed to.
    ws = WSfindInterface(WSlistOf(*lib), "calc");
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(errorNumbers(*ws), (std::vector<int>{WSerrNameTaken}));
}

TEST_F(WebServiceInterfaces, ASuperclassInAnotherLibraryPublishesNothing)
{
    tqappfile* other = open("other", {{"Base.cls", R"(class Base
kind 32
method $ping
publish 1
  Quit method 1
)"}});
    // The library is named by its internal name, which is what the part before the dot in a class
    // reference is matched with.
    std::string superclass = plain(other->internalName) + ".Base";
    tqappfile* lib = open("calc", {{"Calc.cls", "class Calc\nkind 32\nsuperclass " + superclass +
                                                    "\nservice calc\nmethod $plus\npublish 1\n  Quit method 2\n"}});
    libfile* owner = nullptr;
    int32_t found = 0;
    str255 stored;
    // First proves that the superclass resolves to the other library. Without this, a reference
    // that was simply not found could be mistaken for the foreign superclass case.
    ASSERT_TRUE(lib->getSuperclass(classNumber(*lib, "Calc"), owner, found, &stored)) << superclass << " " << plain(stored);
    ASSERT_EQ(owner, static_cast<libfile*>(other));
    webservice* ws = WSfindInterface(WSlistOf(*lib), "calc");
    ASSERT_NE(ws, nullptr);
    // Even Calc's own $plus is not published. The interface still exists, so that it can carry the
    // error.
    EXPECT_TRUE(ws->operations.empty());
    EXPECT_EQ(errorNumbers(*ws), (std::vector<int>{WSerrForeignSuperclass}));
}

// Builds the source of a published method with integer parameters p1 to p<count>, used to sit
// exactly on the parameter limit and one above it.
std::string methodWithParameters(const char* name, int count)
{
    std::string text = std::string("method ") + name + "\npublish 1\n";
    for (int i = 1; i <= count; ++i)
        text += "parameter p" + std::to_string(i) + " integer\n";
    return text + "  Quit method 1\n";
}

TEST_F(WebServiceInterfaces, MethodsThatCannotBeDescribedAreLeftOut)
{
    // $fits has 32 parameters and is accepted, $wide has 33 and is not. $byref takes a field
    // reference. $mixed returns an integer from one branch and a character value from the other.
    // The errors are expected in the order of these methods.
    std::string source = "class Calc\nkind 32\nservice calc\n" + methodWithParameters("$fits", 32) +
                         methodWithParameters("$wide", 33) +
                         "method $byref\npublish 1\nparameter pField fieldref\n  Quit method 1\n"
                         "method $mixed\npublish 1\nparameter pA integer\nparameter pB character 10\n"
                         "  If pA > 0\n    Quit method pA\n  End If\n  Quit method pB\n";
    tqappfile* lib = open("wide", {{"Calc.cls", source}});
    webservice* ws = WSfindInterface(WSlistOf(*lib), "calc");
    ASSERT_NE(ws, nullptr);
    ASSERT_EQ(operationNames(*ws), (std::vector<std::string>{"$fits"}));
    // The 32 parameters plus the return value in the first row make 33, so the limit does not
    // count the return row.
    EXPECT_EQ(ws->operations[0].parameters.size(), 33u);
    // Return lines that give values of two types leave the return type unknown.
    ASSERT_EQ(errorNumbers(*ws), (std::vector<int>{WSerrTooManyParameters, WSerrReferenceParameter, WSerrNoReturnType}));
    EXPECT_NE(ws->errors[0].message.find("32"), std::string::npos);
    EXPECT_EQ(ws->errors[0].method, "$wide");
    EXPECT_EQ(ws->errors[1].parameter, "pField");
    // The row says why the return type cannot be read.
    EXPECT_EQ(ws->errors[2].method, "$mixed");
    EXPECT_EQ(ws->errors[2].extra, WStext(INSTerrReturnTypesDiffer));
}

// The class keeps its $construct method, but that one has no publication kind. With $only gone
// nothing is left to publish, and the interface must disappear rather than stay empty.
TEST_F(WebServiceInterfaces, DeletingTheLastPublishedMethodRemovesTheInterface)
{
    tqappfile* lib = open("one", {{"Calc.cls", "class Calc\nkind 32\nservice calc\nmethod $only\npublish 1\n"
                                               "  Quit method 1\nmethod $construct\n  Quit method\n"}});
    WSlisthead& head = WSlistOf(*lib);
    webservice* ws = WSfindInterface(head, "calc");
    ASSERT_NE(ws, nullptr);
    // The serial is copied while the interface exists. After the save ws may point to freed
    // memory, so it is only handed to WSisValid together with this number and is not read.
    uint32_t serial = ws->serial;
    EXPECT_TRUE(WSisValid(ws, serial));
    events.clear();
    {
        int error = 0;
        INSTFMT format(lib, classNumber(*lib, "Calc"), error);
        ASSERT_EQ(error, 0);
        int32_t m = format.findMethodByName(0, str255("$only", STRtagInternal));
        ASSERT_GE(m, 0);
        // Only the class is changed and saved here. No web service function is called, so the
        // removal checked below has to follow from the save itself.
        format.clearMethod(0, int(m));
        format.trimMethods(0);
        ASSERT_EQ(format.saveClass(true), 0);
    }
    EXPECT_EQ(WSfindInterface(head, "calc"), nullptr);
    EXPECT_FALSE(WSisValid(ws, serial));
    bool told = false;
    for (const hookEvent& e : events)
        told = told || (e.kind == WShookDeleted && e.text == "calc");
    EXPECT_TRUE(told);
}

// Must start with exactly this class line: another test renames the class by replacing the 8
// characters from position 6. It also has to end with a line break, since that test appends a
// further column line.
const char* customerSource = R"(class Customer
kind schema
servertable CUSTOMER
column ID integer key
column NAME character 40
)";

TEST_F(WebServiceInterfaces, ListAndRowParametersTakeTheirTypesFromSchemas)
{
    tqappfile* lib = open("shop", {{"Customer.cls", customerSource}, {"Shop.cls", R"(class Shop
kind 32
service shop
method $tally
publish 1
parameter pRows list Customer
  Quit method pRows.$linecount
method $pick
publish 1
parameter pRow row Customer
parameter pAlso list Customer
  Quit method pRow
)"}});
    webservice* ws = WSfindInterface(WSlistOf(*lib), "shop");
    ASSERT_NE(ws, nullptr);
    ASSERT_EQ(operationNames(*ws), (std::vector<std::string>{"$tally", "$pick"}));
    EXPECT_TRUE(ws->errors.empty());
    // Index 1 is the first declared parameter, because index 0 is the return value.
    const WSparameter& rows = ws->operations[0].parameters[1];
    EXPECT_EQ(rows.typeCode, WScodeList);
    EXPECT_EQ(rows.subtypeText, "Customer");
    EXPECT_EQ(rows.schema, classNumber(*lib, "Customer"));
    EXPECT_EQ(ws->operations[1].parameters[1].typeCode, WScodeRow);
    // One type row for the schema, its columns as parameter rows, used by the defining class.
    ASSERT_EQ(ws->types.size(), 1u);
    const WStype& type = ws->types[0];
    EXPECT_EQ(type.name, "Customer");
    ASSERT_EQ(type.columns.size(), 2u);
    EXPECT_EQ(type.columns[0].name, "ID");
    EXPECT_EQ(type.columns[0].typeCode, 26);
    EXPECT_EQ(type.columns[1].name, "NAME");
    EXPECT_EQ(type.columns[1].typeCode, 21);
    // Customer is named by three parameters in two methods, yet Shop is listed once as its user.
    EXPECT_EQ(type.users, (std::vector<int32_t>{classNumber(*lib, "Shop")}));
    std::unique_ptr<qlist> list(WStypeList(*ws));
    EXPECT_EQ(list->rowCount(), 1);
}

TEST_F(WebServiceInterfaces, SchemasThatCannotBeResolvedAreErrors)
{
    // Each type is written after the name of a parameter. In order: no name at all, an empty
    // library part before the dot, an unknown library, an unknown class in the own library, and a
    // class that exists but is not a schema.
    struct {
        const char* type;
        int error;
    } cases[] = {
        {"list", WSerrNoSchemaName},          {"row .Customer", WSerrNoSchemaName},
        {"list nowhere.Customer", WSerrNoSchemaLibrary}, {"list Missing", WSerrNoSchemaClass},
        {"row Shop", WSerrNotSchema},
    };
    // $fine has a schema that resolves. It shows that the five failing methods are left out one by
    // one and do not take the rest of the interface with them.
    std::string source = "class Shop\nkind 32\nservice shop\nmethod $fine\npublish 1\nparameter pRows list Customer\n"
                         "  Quit method 1\n";
    int n = 0;
    // Case 1 becomes $m1, case 2 $m2 and so on, so errors[i] can be compared with cases[i] below.
    // That relies on one error per method, in source order.
    for (const auto& c : cases)
        source += "method $m" + std::to_string(++n) + "\npublish 1\nparameter pBad " + c.type + "\n  Quit method 1\n";
    tqappfile* lib = open("bad", {{"Customer.cls", customerSource}, {"Shop.cls", source}});
    webservice* ws = WSfindInterface(WSlistOf(*lib), "shop");
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(operationNames(*ws), (std::vector<std::string>{"$fine"}));
    // Asserted, not just expected, because the loop below indexes errors by the number of cases.
    ASSERT_EQ(ws->errors.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ws->errors[i].number, cases[i].error) << cases[i].type;
        EXPECT_EQ(ws->errors[i].parameter, "pBad") << cases[i].type;
    }
    // The names that did not resolve are what the interface depends on.
    EXPECT_NE(std::find(ws->dependencies.begin(), ws->dependencies.end(), "Missing"), ws->dependencies.end());
}

TEST_F(WebServiceInterfaces, ASchemaInAnotherLibraryIsNamedWithItsLibrary)
{
    tqappfile* data = open("data", {{"Customer.cls", customerSource}});
    std::string qualified = plain(data->internalName) + ".Customer";
    tqappfile* lib = open("shop", {{"Shop.cls", "class Shop\nkind 32\nservice shop\nmethod $tally\npublish 1\n"
                                                "parameter pRows list " + qualified + "\n  Quit method 1\n"}});
    webservice* ws = WSfindInterface(WSlistOf(*lib), "shop");
    ASSERT_NE(ws, nullptr);
    ASSERT_EQ(ws->operations.size(), 1u);
    // A schema of another library keeps its library in the name. One in the interface's own
    // library is listed by its bare class name.
    EXPECT_EQ(ws->operations[0].parameters[1].subtypeText, qualified);
    ASSERT_EQ(ws->types.size(), 1u);
    EXPECT_EQ(ws->types[0].name, qualified);
    EXPECT_EQ(ws->types[0].columns.size(), 2u);
    // When that library closes, the interface is built again and the schema is missing.
    std::string dataFile = dir + "/data.lib";
    // Closing is enough to trigger the rebuild; nothing is saved in the shop library. The error
    // becomes the missing library and not the missing class, since the part before the dot is the
    // one that no longer resolves.
    ASSERT_TRUE(APPcloseLibrary(data, false));
    ws = WSfindInterface(WSlistOf(*lib), "shop");
    ASSERT_NE(ws, nullptr);
    EXPECT_TRUE(ws->operations.empty());
    EXPECT_EQ(errorNumbers(*ws), (std::vector<int>{WSerrNoSchemaLibrary}));
    bool toldClosed = false;
    for (const hookEvent& e : events)
        toldClosed = toldClosed || e.kind == WShookClosed;
    EXPECT_TRUE(toldClosed);
    // Opened again, the interfaces that depend on it are rebuilt.
    ASSERT_EQ(APPopenLibrary(data, str255(dataFile.c_str(), STRtagOs), FILEfolder(), LIBopenOptions{}), 0);
    // The library was opened here without open(), so it has to be registered for TearDown by hand.
    libraries.push_back(data);
    ws = WSfindInterface(WSlistOf(*lib), "shop");
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->operations.size(), 1u);
    EXPECT_TRUE(ws->errors.empty());
}

TEST_F(WebServiceInterfaces, TheDescriptionPathStaysInsideItsFolder)
{
    tqappfile* lib = open("calc", {{"Calc.cls", calcSource}});
    std::string name = plain(lib->internalName);
    webservice* ws = WSfindInterface(WSlistOf(*lib), "calc");
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(ws->path, "webservices/" + name + "/calc.wsdl");
    // A service name with a parent folder step or a slash gives an empty path, so callers must
    // expect an empty string as the answer for a name that cannot be a file name.
    EXPECT_EQ(WSdescriptionPath(*lib, "../calc"), "");
    EXPECT_EQ(WSdescriptionPath(*lib, "a/b"), "");
}

TEST_F(WebServiceInterfaces, DescriptionValuesAreRefreshedThroughTheHook)
{
    tqappfile* lib = open("calc", {{"Calc.cls", calcSource}});
    WSlisthead& head = WSlistOf(*lib);
    LIBservices s = LIBserviceTable();
    int asked = 0;
    // Replaces the recording hook, so this test logs no further events. It is installed after the
    // library is open and answers only requests for the first description value that come with a
    // place for the result.
    s.webServicesHook = [&asked](int kind, tqappfile*, const strxxx&, fldval* result) {
        if (kind == WShookDescription1 && result) {
            ++asked;
            result->setChar(str255("<definitions/>", STRtagInternal), 0);
        }
        return true;
    };
    LIBsetServices(std::move(s));
    fldvalbuf value;
    ASSERT_TRUE(WSgetStoredValue(head, "calc", 1, value));
    EXPECT_EQ(value.type(), fftBinary);
    // The 14 bytes are the length of "<definitions/>". The hook sets character data, but the
    // stored value is handed out as binary.
    EXPECT_EQ(value.getDataSize(), 14);
    ASSERT_TRUE(WSgetStoredValue(head, "calc", 1, value));
    // The second read is answered from the stored value: the hook has still been asked once.
    EXPECT_EQ(asked, 1);
    // A rebuild flags it again.
    WSrefreshClass(head, classNumber(*lib, "Calc"), true);
    ASSERT_TRUE(WSgetStoredValue(head, "calc", 1, value));
    EXPECT_EQ(asked, 2);
    EXPECT_FALSE(WSgetStoredValue(head, "nothing", 1, value));
}

}  // namespace

namespace {

TEST_F(WebServiceInterfaces, ARemoteTaskClassMovedToAnotherServiceTakesItsOperations)
{
    tqappfile* lib = open("calc", {{"Calc.cls", calcSource}});
    WSlisthead& head = WSlistOf(*lib);
    ASSERT_NE(WSfindInterface(head, "calc"), nullptr);
    events.clear();
    {
        taskfmt format(lib, classNumber(*lib, "Calc"));
        fldvalbuf name, taken;
        name.setChar(str255("sums", STRtagInternal), 0);
        ASSERT_TRUE(format.property(TASKpropServiceName, 9, &name, false, false, taken));
        // The return value and the taken flag are separate answers, and both must be positive
        // before the save is worth testing.
        ASSERT_EQ(taken.getLong(), 1);
        ASSERT_EQ(format.saveClass(true), 0);
    }
    EXPECT_EQ(WSfindInterface(head, "calc"), nullptr);
    webservice* moved = WSfindInterface(head, "sums");
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(operationNames(*moved), (std::vector<std::string>{"$plus", "$kept"}));
    std::vector<std::pair<int, std::string>> told;
    // Other kinds of events are left out, so only the removal and the addition are compared, in
    // that order: the old interface goes before the new one is announced.
    for (const hookEvent& e : events)
        if (e.kind == WShookDeleted || e.kind == WShookAdded)
            told.emplace_back(e.kind, e.text);
    EXPECT_EQ(told, (std::vector<std::pair<int, std::string>>{{WShookDeleted, "calc"}, {WShookAdded, "sums"}}));
    // Moved back by the operation the design environment calls: the same two interfaces swap.
    events.clear();
    // Takes the class number, then the old and the new service name. No class is saved at this
    // point, so the swap comes from this call alone.
    WSmoveTaskClass(head, classNumber(*lib, "Calc"), "sums", "calc");
    EXPECT_NE(WSfindInterface(head, "calc"), nullptr);
}

}  // namespace

namespace {

TEST_F(WebServiceInterfaces, StoringASchemaRebuildsTheInterfacesThatUseOrMissIt)
{
    tqappfile* lib = open("shop", {{"Customer.cls", customerSource}, {"Shop.cls", R"(class Shop
kind 32
service shop
method $late
publish 1
parameter pRows list Supplier
  Quit method 1
method $tally
publish 1
parameter pRows list Customer
  Quit method 1
)"}});
    WSlisthead& head = WSlistOf(*lib);
    webservice* ws = WSfindInterface(head, "shop");
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(operationNames(*ws), (std::vector<std::string>{"$tally"}));
    EXPECT_EQ(ws->dependencies, (std::vector<std::string>{"Supplier"}));
    // The missing schema is made: the interface it was missing from is built again.
    storeSchema(*lib, "Supplier", "class Supplier\nkind schema\ncolumn CODE character 10 key\n");
    ws = WSfindInterface(head, "shop");
    ASSERT_NE(ws, nullptr);
    // $late comes first again, as in the class source. The operations are rebuilt from the class
    // and the newly resolved one is not just appended.
    EXPECT_EQ(operationNames(*ws), (std::vector<std::string>{"$late", "$tally"}));
    EXPECT_TRUE(ws->errors.empty());
    // A schema that is used changes: its type takes the new column.
    int32_t customer = classNumber(*lib, "Customer");
    // Position 6 is just after "class " and 8 is the length of "Customer", so the first line
    // becomes "class Wider". The added CITY line gives the schema a third column.
    int32_t wider = storeSchema(*lib, "Wider", std::string(customerSource).replace(6, 8, "Wider") +
                                                  "column CITY character 30 nulls\n");
    std::string record;
    // Wider's record is copied over Customer's and written back under Customer's number. The
    // interface refers to schemas by number, so this looks like a change to the schema it already
    // uses.
    ASSERT_EQ(CLASSREF::copyToHandle(CLASSREF{lib, wider}, record), 0);
    ASSERT_EQ(CLASSREF::replaceFromHandle(CLASSREF{lib, customer}, record), 0);
    ASSERT_EQ(lib->writeBackClass(customer, nullptr), 0);
    ws = WSfindInterface(head, "shop");
    ASSERT_NE(ws, nullptr);
    // Stays 0 if no type has Customer's number, so a type that went missing fails the check.
    // Otherwise ID, NAME and CITY give 3.
    size_t columns = 0;
    for (const WStype& t : ws->types)
        if (t.number == customer)
            columns = t.columns.size();
    EXPECT_EQ(columns, 3u);
}

}  // namespace

namespace {

TEST_F(WebServiceInterfaces, ListColumnsOfASchemaBecomeTypesTooOnceEach)
{
    // Buyer refers to Order by a list column and by a row column, and Node has a list of itself.
    // Following the columns without noticing a type already entered would list Order twice and
    // never finish with Node.
    tqappfile* lib = open("orders", {{"Order.cls", "class Order\nkind schema\ncolumn AMOUNT number\n"},
                                     {"Buyer.cls", "class Buyer\nkind schema\ncolumn NAME character 20\n"
                                                   "column ORDERS list Order\ncolumn FIRST row Order\n"},
                                     {"Node.cls", "class Node\nkind schema\ncolumn KIDS list Node\n"},
                                     {"Shop.cls", R"(class Shop
kind 32
service shop
method $spend
publish 1
parameter pBuyer row Buyer
  Quit method 1
method $walk
publish 1
parameter pTree row Node
  Quit method 1
)"}});
    webservice* ws = WSfindInterface(WSlistOf(*lib), "shop");
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(operationNames(*ws), (std::vector<std::string>{"$spend", "$walk"}));
    EXPECT_TRUE(ws->errors.empty());
    std::vector<std::string> types;
    for (const WStype& t : ws->types)
        types.push_back(t.name);
    // Order is reached twice from Buyer and Node names itself: one row each.
    EXPECT_EQ(types, (std::vector<std::string>{"Buyer", "Order", "Node"}));
    const WStype& buyer = ws->types[0];
    ASSERT_EQ(buyer.columns.size(), 3u);
    EXPECT_EQ(buyer.columns[1].typeCode, WScodeList);
    EXPECT_EQ(buyer.columns[1].schema, classNumber(*lib, "Order"));
    EXPECT_EQ(buyer.columns[2].typeCode, WScodeRow);
    // Order is named only by Buyer's columns, not by a parameter, yet Shop counts as its user. Use
    // is passed on to the schemas reached through columns.
    EXPECT_EQ(ws->types[1].users, (std::vector<int32_t>{classNumber(*lib, "Shop")}));
}

}  // namespace

namespace {

// Reads one cell as character data, so that list contents can be compared as text. Rows and
// columns count from 1.
std::string cellText(qlist& list, int32_t row, int column)
{
    fldvalbuf v;
    list.getColVal(row, column, fftChar, 0, v);
    str255 t;
    v.getChar(t);
    return plain(t);
}

TEST_F(WebServiceInterfaces, WhatTheDesignEnvironmentIsHandedAndChanges)
{
    tqappfile* lib = open("chain", {{"Base.cls", "class Base\nkind 32\nmethod $plus\npublish 1\n  Quit method 0\n"},
                                    {"Calc.cls", "class Calc\nkind 32\nsuperclass Base\nservice calc\nmethod $plus\n"
                                                 "publish 1\n  Quit method 2\n"}});
    WSlisthead& head = WSlistOf(*lib);
    webservice* ws = WSfindInterface(head, "calc");
    ASSERT_NE(ws, nullptr);
    // The error list shows the class by name.
    std::unique_ptr<qlist> errors(WSgetThirdList(head, "calc"));
    ASSERT_NE(errors, nullptr);
    ASSERT_EQ(errors->rowCount(), 1);
    // The list names the task class Calc, although the method at fault is defined in Base.
    // WSerrorSource below leads to Base, where the source to open is.
    EXPECT_EQ(cellText(*errors, 1, 2), "Calc");
    EXPECT_EQ(cellText(*errors, 1, 3), "$plus");
    tqappfile* source = nullptr;
    int32_t cls = 0, line = 0;
    std::string method;
    ASSERT_TRUE(WSerrorSource(*ws, 1, source, cls, method, line));
    EXPECT_EQ(source, lib);
    EXPECT_EQ(cls, classNumber(*lib, "Base"));
    EXPECT_EQ(method, "$plus");
    // The line is one more than the index the method search returns, and that search ignores case:
    // "$PLUS" finds $plus.
    EXPECT_EQ(WSfindTaskMethod(*lib, classNumber(*lib, "Base"), "$PLUS"), line - 1);
    // The operation of a row takes the kind and description given; the interface is found by its
    // library's name.
    fldvalbuf kind, description;
    kind.setLong(3);
    description.setChar(str255("Adds", STRtagInternal), 0);
    ASSERT_TRUE(WSsetOperation(head, "calc", 1, kind, description));
    EXPECT_EQ(ws->operations[0].kind, 3);
    EXPECT_EQ(ws->operations[0].description, "Adds");
    // There is no row 2: the $plus of Base was refused as a duplicate, which leaves one operation.
    EXPECT_FALSE(WSsetOperation(head, "calc", 2, kind, description));
    EXPECT_EQ(WSapplyLibraryName("calc", plain(lib->internalName)), ws);
    // The service name alone is not enough: calc exists, but an unknown library name still gives
    // null.
    EXPECT_EQ(WSapplyLibraryName("calc", "nowhere"), nullptr);
}

}  // namespace
