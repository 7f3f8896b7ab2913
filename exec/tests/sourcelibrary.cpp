// The class-source fixture: see sourcelibrary.h.
#include "exec/tests/sourcelibrary.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "app/startup.h"
#include "core/file.h"
#include "exec/methodcache.h"
#include "libbuild/libsource.h"
#include "library/instfmt.h"
#include "library/openlibs.h"
#include "values/fldval.h"

// Builds a library file from class sources in a fresh temporary folder, adds it to the open
// libraries and runs one class's methods by name through the main context. openLibrary must
// succeed before a run, since runForValue looks methods up through the lib and classNumber it
// leaves. The data file fixture adds a second folder, writes the data file's path into one source
// and hands over to openLibrary. Tear-down empties the queue and the method cache before it closes
// the library.
void SourceLibraryTest::openLibrary(const std::vector<std::pair<std::string, const char*>>& sources,
                                    const char* className)
{
    APPregisterLayers();
    const char* base = std::getenv("ZV_TEST_TMP");
    std::string root = base ? base : "/tmp";
    ::mkdir(root.c_str(), 0777);
    std::string templ = root + "/srclib-XXXXXX";
    dir = ::mkdtemp(templ.data());
    file = dir + "/source.lib";
    std::vector<LSclass> classes;
    for (const auto& [name, text] : sources) {
        LSclass cls;
        LSerror error;
        ASSERT_TRUE(LSparseClass(name, text, cls, error)) << error.text();
        classes.push_back(cls);
    }
    LSerror error;
    ASSERT_EQ(LSbuildLibrary(classes, file, error), 0) << error.text();
    LIBopenArgs args;
    bool converted = false;
    ASSERT_EQ(lib.open(str255(file.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
    LIBappendOpenLibrary(&lib);
    int kind = 0;
    ASSERT_TRUE(lib.findClassByName(str255(className, STRtagInternal), classNumber, kind, true, true));
}

void SourceLibraryTest::TearDown()
{
    // Calls and cached lines made from the library go while it is still open. ExecTest::TearDown
    // does both again, but only after lib is closed.
    main->clear();
    MCACHEfreeAll();
    LIBremoveOpenLibrary(&lib);
    lib.close();
    ::unlink(file.c_str());
    ::rmdir(dir.c_str());
    ExecTest::TearDown();
}

int SourceLibraryTest::runForValue(const char* method, fldval& value, const std::vector<int>& parameters)
{
    int error = 0;
    INSTFMT format(&lib, classNumber, error);
    bool parens = false;
    if (error || !format.selectMethodByNameValue(0, str255(method, STRtagInternal), 0, &parens))
        return -1;
    methodcall* call = methodcall::initForClass(&lib, classNumber, 0, int16_t(format.method()));
    // Sized once before the loop, so the addresses gathered in pointers stay valid while the
    // values are filled.
    std::vector<fldval> values(parameters.size());
    std::vector<fldval*> pointers;
    for (size_t i = 0; i < parameters.size(); ++i) {
        values[i].setLong(parameters[i]);
        pointers.push_back(&values[i]);
    }
    if (!pointers.empty())
        call->assignParameters(int(pointers.size()), pointers.data());
    main->pushHead(call);
    str255 text;
    main->dispatchEvents(call, &value, error, text);
    return error;
}

std::string SourceLibraryTest::run(const char* method, std::vector<int> parameters)
{
    fldval value;
    const int error = runForValue(method, value, parameters);
    if (error < 0)
        return "no method";
    if (error)
        return "error " + std::to_string(error);
    str255 shown;
    value.getChar(shown);
    return std::string(reinterpret_cast<const char*>(shown.chars()), size_t(shown.length()));
}

void DataFileLibraryTest::openOverDataFile(const char* folderStem, const char* fileName,
                                           std::vector<std::pair<std::string, const char*>> sources,
                                           const std::pair<std::string, const char*>& pathSource,
                                           const char* className)
{
    const char* base = std::getenv("ZV_TEST_TMP");
    std::string templ = std::string(base ? base : "/tmp") + "/" + folderStem + "-XXXXXX";
    folder = ::mkdtemp(templ.data());
    dataFile = folder + "/" + fileName;
    std::string text = pathSource.second;
    // Only the first @PATH@ is replaced. The source must hold one: replace throws when find gives
    // npos.
    text.replace(text.find("@PATH@"), 6, dataFile);
    // The pair holds a bare pointer into text, so text must stay alive and unchanged until
    // openLibrary has parsed the source.
    sources.emplace_back(pathSource.first, text.c_str());
    openLibrary(sources, className);
    lib.notifyFileClasses();
}

void DataFileLibraryTest::TearDown()
{
    // The base tear-down closes the library and stops the data manager, so the data file is
    // removed only after both.
    SourceLibraryTest::TearDown();
    std::remove(dataFile.c_str());
    ::rmdir(folder.c_str());
}
