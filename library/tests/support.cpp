// Test support for the library layer: see support.h.
#include "library/tests/support.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "app/startup.h"
#include "app/testenvironment.h"
#include "core/config.h"
#include "core/errors.h"
#include "core/textmodule.h"
#include "library/openlibs.h"
#include "library/services.h"

// Makes a string tagged `STRtagOs`, the form the tests use for file names and paths. The length is
// passed along, so the bytes are not searched for an end.
str255 osText(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagOs);
    return t;
}

str255 text(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

// Copies the bytes by length and without converting them, so encoded texts that contain zero bytes
// come through whole.
std::string textOf(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
}

// Paths and names lie under two separate runs of keys, and entry i has its parts at the first key
// of each run plus i.
std::string recentEntry(int group, int firstPathKey, int firstNameKey, int i)
{
    str255 path, name;
    CFGgetText(group, firstPathKey + i, path, str15("-", STRtagOs));
    CFGgetText(group, firstNameKey + i, name, str15("-", STRtagOs));
    return textOf(path) + "=" + textOf(name);
}

void LibraryTest::SetUp()
{
    const char* base = std::getenv("ZV_TEST_TMP");
    std::string root = base ? base : "/tmp";
    ::mkdir(root.c_str(), 0777);
    // `mkdtemp` replaces the six X in place, so it needs a string it may write to.
    std::string templ = root + "/lib-XXXXXX";
    dir = ::mkdtemp(templ.data());
    LIBservices s;
    s.askNoYes = [this](const strxxx& q) {
        questions.push_back(textOf(q));
        // Answers are used from the front, one for each question, and No is given when none is
        // left. A test that expects Yes has to fill `answers` beforehand.
        if (answers.empty())
            return false;
        bool a = answers.front();
        answers.erase(answers.begin());
        return a;
    };
    s.isDesignTask = [this] { return designTaskOn; };
    s.appEvent = [this](int code) { events.push_back(code); };
    s.ideNotify = [this](const char* event, libfile&) { notices.push_back(event); };
    LIBsetServices(std::move(s));
}

void LibraryTest::TearDown()
{
    // The libraries are closed while the fakes can still be called. The service table is emptied
    // next, as its functions hold `this`, and the folder goes last. With `ec` a failed removal
    // does not throw.
    APPcloseAllLibraries(true, true);
    LIBsetServices({});
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

void LibraryTest::makeLibrary(const std::string& name)
{
    // A local library object creates the file and closes it again, so the library is not among
    // those the program has open and a test can open it in its own way.
    tqappfile library;
    LIBopenArgs args;
    args.create = true;
    bool converted = false;
    ASSERT_EQ(library.open(osText(path(name)), FILEfolder(), args, converted), 0);
    library.close();
}

int LibraryTest::openLibrary(tqappfile& library, const std::string& name, bool readOnly)
{
    LIBopenArgs args;
    args.readOnly = readOnly;
    bool converted = false;
    return library.open(osText(path(name)), FILEfolder(), args, converted);
}

namespace {

// The variable exists for its initialiser, which registers the environment before `main` runs the
// tests. GoogleTest owns the environment and deletes it.
const auto* registered = ::testing::AddGlobalTestEnvironment(new APPtestEnvironment<fatalError>);

}  // namespace
