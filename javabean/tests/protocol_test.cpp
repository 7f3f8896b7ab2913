// The component through the program's own loader: its answers, its catalogue in the settings, its
// folder list and commands, and what it does when there is no Java machine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "external/compstore.h"
#include "javabean/tests/jbtest.h"
#include "os/dynlib.h"
#include "platform/filedialog.h"

namespace {

// Runs the component in the state where no Java machine can be loaded and checks what it still
// answers. A test usually writes settings and touches jar files first, then calls start(), which
// reads them and returns the library names on offer. After that, send() and command() put single
// messages to the component and return the reply for checking. Settings written after start()
// count only from the next start(), so the order matters. The fixture's environment variable holds
// for the whole process and is therefore set and removed around each test.
class Protocol : public BeanTest {
protected:
    void SetUp() override
    {
        BeanTest::SetUp();
        // No machine for these tests, whatever the machine they run on has.
        ::setenv("ZARVOJVM", (dir + "/no/libjvm.so").c_str(), 1);
    }
    // The variable would otherwise outlive the test and keep later tests in the same process from
    // finding a machine.
    void TearDown() override
    {
        ::unsetenv("ZARVOJVM");
        BeanTest::TearDown();
    }
    // Builds one numbered catalogue setting: four fields, each in single quotes, joined by commas.
    // Nothing is escaped, so an argument must not hold a single quote itself.
    std::string entry(const std::string& lib, const std::string& bean, const std::string& jar,
                      const std::string& cls)
    {
        return "'" + lib + "','" + bean + "','" + jar + "','" + cls + "'";
    }
    std::string jars() { return dir + "/zarvo-missing/xcomp/java/jars"; }
};

TEST_F(Protocol, TheVersionIsAnsweredBeforeConnectAndTheTraceSwitchChangesNothing)
{
    int error = 0;
    os::Library* lib = os::loadLibrary(std::string(ZV_TEST_COMPONENTS) + "/javabean.so", error);
    // ASSERT leaves the test at once, since the following lines would otherwise use a null
    // pointer.
    ASSERT_NE(lib, nullptr);
    auto proc = reinterpret_cast<EXTcompProc>(os::findSymbol(lib, "JavaBeansProc"));
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(proc(0, eECOmessGetVersion, 0, 0, nullptr), 65538);
    EXPECT_EQ(proc(0, 9216, 1, 0, nullptr), 0);
    // The handle taken by hand is given back before start() brings the component up through the
    // host.
    os::freeLibrary(lib);

    start();
    for (intptr_t wParam : {0, 1, 7})
        EXPECT_EQ(send(eECOmessSetTraceMode, 1, 0, wParam).answer, 1);
    EXPECT_EQ(send(eECOmessGetVersion, 1, 0).answer, 65538);
}

TEST_F(Protocol, AFirstRunWritesTheDefaultsAndOffersOnlyTheFileItself)
{
    EXPECT_EQ(start(), std::vector<std::string>{"JavaBean"});
    EXPECT_EQ(setting("EnumAtStartup"), "0");
    EXPECT_EQ(setting("JarPaths"), dir + "/xcomp/java/jars");
    EXPECT_NE(fileLibrary()->flags & ECOflagMultiLibrary, 0);

    JBreply first = send(eECOmessGetLibInfo, 0, 0);
    EXPECT_EQ(first.answer, 1);
    EXPECT_EQ(first.libraryId, 1);
    EXPECT_EQ(first.text, "JavaBean");
    // Each request passes the id the previous one returned. 0 gives library 1, and asking after 1
    // answers 0, which ends the walk.
    EXPECT_EQ(send(eECOmessGetLibInfo, 1, 0).answer, 0);
    EXPECT_EQ(send(eECOmessGetConstPrefix, 1, 0).text, "kJAVA");
    EXPECT_EQ(send(eECOmessGetPropTabName, 1, 0).text, "JavaBean");
    // The file's own picture, which the host took when it described the file.
    EXPECT_NE(fileLibrary()->fileBitmap, 0u);
}

TEST_F(Protocol, TheCatalogueIsReadFromTheSettingsUpToTheFirstGap)
{
    const std::string folder = dir + "/xcomp/java/jars";
    setSetting("EnumAtStartup", "0");
    setSetting("JarPaths", folder);
    setSetting("1", entry("JavaBean:gauges", "Gauge", touch(folder + "/gauges.jar"), "testbeans.Gauge"));
    setSetting("2", entry("JavaBean:dials", "Dial", touch(folder + "/dials.jar"), "testbeans.Dial"));
    // There is no setting 3, so reading stops after 2. This entry stays out although its jar
    // exists.
    setSetting("4", entry("JavaBean:lost", "Lost", touch(folder + "/lost.jar"), "testbeans.Lost"));
    EXPECT_EQ(start(), (std::vector<std::string>{"JavaBean", "JavaBean:gauges", "JavaBean:dials"}));
    // Every jar is followed by a semicolon, the last one included.
    EXPECT_EQ(std::string(std::getenv("ZJBEANS")), folder + "/gauges.jar;" + folder + "/dials.jar;");

    JBreply gauges = send(eECOmessGetLibInfo, 1, 0);
    EXPECT_EQ(gauges.answer, 1);
    EXPECT_EQ(gauges.libraryId, 4096);
    // The text is two strings with a NUL between them, the jar's path and then the library's name.
    // The NUL is built as a one-character string because appending the literal "\0" would add
    // nothing.
    EXPECT_EQ(gauges.text, folder + "/gauges.jar" + std::string(1, '\0') + "JavaBean:gauges");
    EXPECT_EQ(send(eECOmessGetLibInfo, 4096, 0).libraryId, 4097);
    EXPECT_EQ(send(eECOmessGetLibInfo, 4097, 0).answer, 0);

    JBreply bean = send(eECOmessGetCompId, 4096, 0, 1);
    EXPECT_EQ(bean.answer, 129);
    EXPECT_EQ(bean.componentId, 1);
    EXPECT_EQ(bean.text, "Gauge");
    // The index is past the only bean, yet the answer is still 129. The end shows only in the
    // component id 0 and the missing value.
    JBreply past = send(eECOmessGetCompId, 4096, 0, 2);
    EXPECT_EQ(past.answer, 129);
    EXPECT_EQ(past.componentId, 0);
    EXPECT_FALSE(past.hasValue);
    EXPECT_EQ(send(eECOmessGetCompId, 999, 0, 1).componentId, 0);
}

TEST_F(Protocol, EntriesWhoseJarIsGoneAreSkipped)
{
    const std::string folder = dir + "/xcomp/java/jars";
    setSetting("EnumAtStartup", "0");
    setSetting("JarPaths", folder);
    // The path is never touched, so no such file exists. Unlike a missing number, a missing jar
    // drops just its own entry and reading goes on with 2 and 3.
    setSetting("1", entry("JavaBean:gone", "Gone", folder + "/gone.jar", "testbeans.Gone"));
    setSetting("2", entry("JavaBean:here", "Here", touch(folder + "/here.jar"), "testbeans.Here"));
    // Entries with fewer fields still count when their third field names a file.
    setSetting("3", "'JavaBean:short','Short','" + touch(folder + "/short.jar"));
    EXPECT_EQ(start(), (std::vector<std::string>{"JavaBean", "JavaBean:here", "JavaBean:short"}));
    EXPECT_EQ(std::string(std::getenv("ZJBEANS")), folder + "/here.jar;" + folder + "/short.jar;");
}

TEST_F(Protocol, OneJarNameInTwoFoldersIsOneLibraryWithTheLastPath)
{
    const std::string a = dir + "/xcomp/java/jars", b = dir + "/more";
    setSetting("EnumAtStartup", "0");
    setSetting("JarPaths", a + ";" + b);
    setSetting("1", entry("JavaBean:beans", "Gauge", touch(a + "/beans.jar"), "testbeans.Gauge"));
    setSetting("2", entry("JavaBean:beans", "Dial", touch(b + "/beans.jar"), "testbeans.Dial"));
    EXPECT_EQ(start(), (std::vector<std::string>{"JavaBean", "JavaBean:beans"}));
    JBreply lib = send(eECOmessGetLibInfo, 1, 0);
    // Both entries name a beans.jar, so their beans are counted under one library: 2 here, where a
    // library with a single entry answers 1.
    EXPECT_EQ(lib.answer, 2);
    EXPECT_EQ(lib.text.substr(0, lib.text.find('\0')), b + "/beans.jar");
}

TEST_F(Protocol, AFolderListFromAnotherInstallationFallsBackToThisOnesJarFolder)
{
    setSetting("EnumAtStartup", "0");
    setSetting("JarPaths", "/opt/beans;/elsewhere/zarvo/xcomp/java/jars");
    setSetting("1", entry("JavaBean:old", "Old", touch("/tmp/../" + dir + "/old/old.jar"), "testbeans.Old"));
    start();
    // The stored list named a jar folder under another root and not this one's, so the whole list
    // is replaced, /opt/beans included.
    EXPECT_EQ(setting("JarPaths"), dir + "/xcomp/java/jars");
    EXPECT_EQ(command("GETPATHS", "", true).rows, (std::vector<std::vector<std::string>>{{dir + "/xcomp/java/jars"}}));
    // The reset saved the catalogue as it was then: empty.
    EXPECT_EQ(setting("1"), "");
    EXPECT_EQ(send(eECOmessGetLibInfo, 1, 0).answer, 0);

    // A folder list of this installation is kept, in whatever letter case.
    setSetting("JarPaths", "/opt/beans;" + dir + "/XCOMP/java/jars");
    start();
    EXPECT_EQ(setting("JarPaths"), "/opt/beans;" + dir + "/XCOMP/java/jars");
}

TEST_F(Protocol, TheFolderListIsEditedByCommandsAndTidied)
{
    setSetting("EnumAtStartup", "0");
    // None of these is this installation's jar folder, but none is another's xcomp/java/jars
    // either, so the list is kept. The empty parts between semicolons vanish.
    setSetting("JarPaths", ";;/a;;/b;/c;;");
    start();
    struct {
        const char* command;
        const char* folder;
        bool answers;
        int32_t answer;
    } cases[] = {
        {"addpath", "/a;/d", false, 0}, {"ADDPATH", "", false, 0},   {"ADDPATH", "/B", true, 1},
        {"ADDPATH", "/d", true, 1},     {"DELETEPATH", "/x", true, 0}, {"DELETEPATH", "/a", true, 1},
        {"DELETEPATH", "/a;/b", false, 0}, {"NOSUCH", "/z", false, 0},
    };
    // The message itself answers 1 in every case, even for an unknown command, so only the
    // returned value tells the outcomes apart. A folder holding a semicolon or an empty one gets
    // no value. "/B" gets 1 but adds nothing, because "/b" is already there.
    for (const auto& c : cases) {
        JBreply r = command(c.command, c.folder);
        EXPECT_EQ(r.answer, 1) << c.command << " " << c.folder;
        EXPECT_EQ(r.hasValue, c.answers) << c.command << " " << c.folder;
        if (c.answers) {
            EXPECT_EQ(r.number, c.answer) << c.command << " " << c.folder;
        }
    }
    EXPECT_EQ(command("GETPATHS", "", true).rows, (std::vector<std::vector<std::string>>{{"/b"}, {"/c"}, {"/d"}}));
    // A second parameter that is no list is left alone, but flagged as changed all the same.
    EXPECT_EQ(command("GETPATHS", "text").answer, 1);
    EXPECT_TRUE(lastChanged);
    EXPECT_EQ(command("STARTVM").number, 0);
    EXPECT_EQ(send(eECOmessLibraryCommand, 1, 0).answer, 1);
}

TEST_F(Protocol, AFolderIsRequestedThroughTheHostsFileChooser)
{
    start();
    std::string chosen;
    // The lambda holds chosen by reference, so assigning it later turns the same answerer from
    // cancelling into picking a file.
    DLGsetAnswerer([&](DLGfileDialogSpec& spec) {
        if (chosen.empty())
            return false;
        spec.fileName = chosen;
        return true;
    });
    EXPECT_FALSE(command("REQUESTPATH").hasValue);  // cancelled
    chosen = "/opt/beans/dials.jar";
    JBreply r = command("REQUESTPATH");
    EXPECT_EQ(r.answer, 1);
    EXPECT_EQ(r.text, "/opt/beans");
    // The answerer refers to a local variable and must not stay installed once the test returns.
    DLGsetAnswerer({});
}

TEST_F(Protocol, ALongFolderIsNotAddedPastTheListsLimit)
{
    start();
    const std::string before = dir + "/xcomp/java/jars";
    // Sized so that the joined list is exactly 1023 characters. If before has 40, folder gets 982,
    // and 40 + 1 for the semicolon + 982 = 1023. One more "x" makes 1024 and is refused. The
    // subtraction is unsigned, so before may have at most 1021 characters.
    std::string folder = "/" + std::string(1022 - before.size() - 1, 'f');
    EXPECT_EQ(command("ADDPATH", folder + "x").number, 0);
    EXPECT_EQ(command("ADDPATH", folder).number, 1);
    EXPECT_EQ(command("GETPATHS", "", true).rows.size(), 2u);
    EXPECT_EQ(command("ADDPATH", "/g").number, 0);  // full
    // Deleting the long folder frees its room, so the "/g" just refused now fits.
    EXPECT_EQ(command("DELETEPATH", folder).number, 1);
    EXPECT_EQ(command("ADDPATH", "/g").number, 1);
    EXPECT_EQ(command("GETPATHS", "", true).rows, (std::vector<std::vector<std::string>>{{before}, {"/g"}}));
}

TEST_F(Protocol, WithoutAMachineBeansAreUnavailableAndNothingBreaks)
{
    const std::string folder = dir + "/xcomp/java/jars";
    setSetting("EnumAtStartup", "0");
    setSetting("JarPaths", folder);
    setSetting("1", entry("JavaBean:gauges", "Gauge", touch(folder + "/gauges.jar"), "testbeans.Gauge"));
    start();
    EXPECT_EQ(send(eECOmessGetIcon, 4096, 1).answer, 1);  // the default picture
    EXPECT_EQ(send(eECOmessGetIcon, 4096, 7).answer, 0);  // no such bean
    EXPECT_EQ(send(eECOmessConstruct, 4096, 1, 0, 0, {}, 0).answer, 0);
    JBreply props = send(eECOmessGetProperties, 4096, 1);
    EXPECT_EQ(props.answer, 1);
    EXPECT_TRUE(props.rows.empty());  // never described: not even $showallmethods
    EXPECT_EQ(send(eECOmessGetProperty, 4096, 1).answer, 0);
    EXPECT_EQ(send(eECOmessMethodCall, 4096, 1).answer, 0);
    EXPECT_EQ(send(eECOmessRefreshMethodFlags, 4096, 1, 0, 4097).answer, 0);
    EXPECT_EQ(send(eECOmessGetDefaultCode, 4096, 1).answer, 0);
    JBreply enumerated = command("ENUMBEANS");
    EXPECT_EQ(enumerated.number, 1);
    EXPECT_EQ(enumerated.values, 1);  // the count, but no added-libraries list
    EXPECT_TRUE(trace().empty());
    for (intptr_t wParam : {0, 2})
        EXPECT_EQ(send(9216, 1, 0, wParam, 0).answer, 0);
    // An event for a window that is no component field is refused by the host's event service.
    EXTCompInfo record{};
    // The record's address travels as an integer parameter. The record is all zero and so names no
    // real field.
    EXPECT_EQ(send(9216, 1, 0, 1, reinterpret_cast<intptr_t>(&record)).answer, 0);
    EXPECT_EQ(send(9216, 1, 0, 1, 0).answer, 0);
}

TEST_F(Protocol, TheJavaObjectsListComesFromItsFileUpToAStarLine)
{
    start();
    EXPECT_TRUE(send(eECOmessGetObjects, 1, 0).rows.empty());
    std::filesystem::create_directories(dir + "/xcomp");
    {
        // The enclosing block closes the stream, so the text is in the file before the next
        // request reads it. Binary mode keeps the mixed line ends as written.
        std::ofstream f(dir + "/xcomp/javaobjs.txt", std::ios::binary);
        f << "Timer=A clock that ticks\r\n\r\nBare\nAdder=Adds=numbers\r\n*\r\nAfter=never read\r\n";
    }
    std::vector<std::vector<std::string>> rows = send(eECOmessGetObjects, 1, 0).rows;
    // Ids count up from 5 over the lines kept, so the blank line uses none. A line is split at its
    // first "=", which leaves "Adds=numbers" whole. Without "=", the text becomes the description
    // and the name stays empty.
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"5", "A clock that ticks", "0", "Timer"},
                                                            {"6", "Bare", "0", ""},
                                                            {"7", "Adds=numbers", "0", "Adder"}}));
    {
        std::ofstream f(dir + "/xcomp/javaobjs.txt", std::ios::binary);
        f << "One=1\nTwo=2";
    }
    // The file is read again for each request, with no new start(). A last line without a line end
    // counts, and the star line is not required.
    EXPECT_EQ(send(eECOmessGetObjects, 1, 0).rows.size(), 2u);
}

}  // namespace
