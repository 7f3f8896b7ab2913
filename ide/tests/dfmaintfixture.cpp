// The fixture of the data file maintenance tests. See dfmaintfixture.h.
#include "ide/tests/dfmaintfixture.h"

#include <cstdlib>
#include <fstream>

#include "app/startup.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/textmodule.h"
#include "core/texts.h"
#include "core/threadrec.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "datafile/threadctx.h"
#include "ide/tests/testfolder.h"
#include "libbuild/libsource.h"
#include "library/classref.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "rows/recdef.h"

namespace {

// The record is a function-local static, so it is built on the first call and outlives each test;
// the pointer that SetUp hands to the thread slots stays valid until TearDown clears them.
qthreadrec& threadRecord()
{
    static qthreadrec record{nullptr, nullptr};
    return record;
}

}  // namespace

str255 internalText(const std::string& s) { return str255(s.c_str(), STRtagInternal); }

// Converts a copy, so the caller's string keeps its own character set.
std::string textOf(const strxxx& s)
{
    str255 t(s);
    t.convertCharset(STRtagInternal);
    return std::string(reinterpret_cast<const char*>(t.chars()), size_t(t.length()));
}

std::string loadedText(int number)
{
    str255 t;
    RESloadStringConv(number, t, STRtagInternal);
    return textOf(t);
}

void DataMaintTest::SetUpTestSuite() { DXMtestEnvironment(); }

// The text module handle doubles as the mark that the work is done: with a handle set, a later
// suite returns at once and the layers are not registered twice.
void DXMtestEnvironment()
{
    if (REStextModuleHandle())
        return;
    int error = 0;
    REStextModule* module = RESopenModule(ZV_TEXT_MODULE, error);
    ASSERT_NE(module, nullptr) << "text module: error " << error;
    RESsetTextModule(module);
    // A fatal error becomes a C++ exception that carries its number, so a test can catch it and
    // check which error was raised.
    ERRsetFatalHandler([](int number) { throw DXMtestFatal{number}; });
    APPregisterLayers();
}

void DataMaintTest::SetUp()
{
    dir = idetest::makeTestFolder("ide-dfmaint");
    THRVsetSlots(nullptr, &threadRecord(), nullptr);
    ASSERT_EQ(DMstart(), 0);
    // Set only once DMstart has succeeded. GoogleTest runs TearDown even after a fatal failure in
    // SetUp, and this flag then keeps it from stopping a manager that never started.
    dataManager = true;
    // A derived fixture fills sources before it calls this SetUp; the default classes go in only
    // when it left the list empty.
    if (sources.empty())
        sources = {{"Items.cls", "class Items\nkind file\ncolumn Code character 10 indexed\ncolumn Qty integer\n"},
                   {"Notes.cls", "class Notes\nkind file\ncolumn Text character 40\n"}};
    openLibrary();
}

void DataMaintTest::TearDown()
{
    // Data files are closed while the library and the data manager still exist. The check lets a
    // test close one of its files itself.
    for (DMfileRef* f : files)
        if (DMisOpenFile(f))
            DMcloseDataFile(f);
    files.clear();
    if (library) {
        // Taken off the list of open libraries before it is closed and destroyed, so the list
        // never points at a dead object.
        LIBremoveOpenLibrary(library.get());
        library->close();
        library.reset();
    }
    if (dataManager) {
        DMstop();
        THRVsetSlots(nullptr, nullptr, nullptr);
        DMdestroy();
    }
    std::error_code ec;
    // With an error code the call does not throw, so a folder that cannot be removed does not fail
    // the test.
    std::filesystem::remove_all(dir, ec);
}

// Builds the sources into a library and opens it as the program does, its file classes announced
// to the data manager.
void DataMaintTest::openLibrary()
{
    std::filesystem::path src = dir / "src";
    std::filesystem::create_directories(src);
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before LSreadFolder reads the folder.
    for (const auto& [name, text] : sources)
        std::ofstream(src / name, std::ios::binary) << text;
    std::vector<LSclass> classes;
    LSerror error;
    std::filesystem::path file = dir / "shop.lbs";
    ASSERT_TRUE(LSreadFolder(src.string(), classes, error)) << error.text();
    ASSERT_EQ(LSbuildLibrary(classes, file.string(), error), 0) << error.text();
    library = std::make_unique<tqappfile>();
    LIBopenArgs args;
    bool converted = false;
    ASSERT_EQ(library->open(str255(file.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
    library->internalName.set("shop", STRtagInternal);
    ASSERT_EQ(LIBloadSettings(*library, true, 0), 0);
    ctx.init(library.get());
}

// Null when the library has no such class. The caller deletes the definition with RECDEFdelete, as
// makeFile does.
recdef* DataMaintTest::classDefinition(const std::string& name)
{
    int32_t number = 0;
    int kind = 0;
    if (!library->findClassByName(internalText(name), number, kind, true, true))
        return nullptr;
    return LIBgetRecordDefinition(library.get(), number);
}

int32_t DataMaintTest::addSlot(DMfileRef* file, const std::string& name, recdef& definition)
{
    int32_t slot = 0;
    EXPECT_EQ(DMdbNewSlot(file, internalText(name), definition, slot), 0) << name;
    return slot;
}

DMfileRef* DataMaintTest::makeFile(const std::string& name, const std::vector<std::string>& slots)
{
    str255 path((dir / name).c_str(), STRtagOs);
    if (DMcreateDataFile(path, FILEfolder(), false, false, nullptr) != 0)
        return nullptr;
    DMfileRef* ref = nullptr;
    if (DMopenDataFile(ref, path, FILEfolder(), false, false, 0) != 0)
        return nullptr;
    // Noted before the slots are added, so TearDown closes the file even when a class is missing
    // and the caller gets null.
    files.push_back(ref);
    for (const std::string& s : slots) {
        recdef* def = classDefinition(s);
        EXPECT_NE(def, nullptr) << s;
        if (!def)
            return nullptr;
        addSlot(ref, s, *def);
        RECDEFdelete(def);
    }
    return ref;
}

// Returns 0 when the file has no slot of that name.
int32_t DataMaintTest::slotOf(DMfileRef* file, const std::string& name)
{
    int32_t slot = 0;
    return DMdbSlotByName(file, internalText(name), slot) ? slot : 0;
}

// Sources and result are named after the library: "orders" is read from "src-orders" and written
// to "orders.lbs", apart from the "src" folder of the fixture's own library. The checks are EXPECT
// because ASSERT cannot be used in a function that returns a value.
tqappfile* DataMaintTest::buildAndOpenLibrary(const std::string& name,
                                              const std::vector<std::pair<std::string, std::string>>& files)
{
    const std::filesystem::path src = dir / ("src-" + name);
    std::filesystem::create_directories(src);
    for (const auto& [file, text] : files)
        std::ofstream(src / (file + ".cls"), std::ios::binary) << text;
    std::vector<LSclass> classes;
    LSerror error;
    const std::string path = (dir / (name + ".lbs")).string();
    EXPECT_TRUE(LSreadFolder(src.string(), classes, error)) << error.text();
    EXPECT_EQ(LSbuildLibrary(classes, path, error), 0) << error.text();
    tqappfile* made = nullptr;
    EXPECT_EQ(APPopenLibrary(made, str255(path.c_str(), STRtagOs), FILEfolder(), LIBopenOptions{}), 0);
    return made;
}
