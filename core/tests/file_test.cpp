// The OS file object: opening and finding files, data transfer, sharing, read-only files,
// temporary files, byte-range locks across descriptors and processes, names, error messages,
// ports (over a pseudo-terminal) and remote segments (over a fake client).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <vector>
#include <sstream>
#include <string>

#include "core/errors.h"
#include "core/file.h"
#include "core/remotefile.h"
#include "core/services.h"
#include "core/tests/kernelservices.h"
#include "core/threadrec.h"
#include "core/ticks.h"

namespace {

// Uses the stored length, so the result does not depend on a terminating zero.
std::string text(const strxxx& s)
{
    return std::string(reinterpret_cast<const char*>(s.chars()), static_cast<size_t>(s.length()));
}

str255 os(const std::string& s)
{
    str255 t;
    t.set(s.data(), static_cast<int>(s.size()), STRtagOs);
    return t;
}

// Reads through the standard library and not through qfile, so a test sees what really reached the
// disk. A file that cannot be opened gives an empty string, the same as an empty file.
std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The stream is a temporary, so the file is written out and closed by the end of the statement. An
// existing file is replaced.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

bool exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Gives each test a folder of its own and puts back the state of the process that tests change:
// the current folder, ZARVO, TMPDIR, the services and the network flag. The tests may share one
// process, so anything left behind would reach the next one.
class File : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string root = base ? base : "/tmp";
        ::mkdir(root.c_str(), 0777);
        // mkdtemp writes the unique part over the six X characters in place, so it needs a string
        // it may change.
        std::string templ = root + "/file-XXXXXX";
        dir = ::mkdtemp(templ.data());
        char cwd[4096];
        oldCwd = ::getcwd(cwd, sizeof cwd);
        const char* z = std::getenv("ZARVO");
        // Whether the variable was set is kept apart from its value, so TearDown can remove a
        // variable that was not there instead of leaving it empty.
        hadZarvo = z != nullptr;
        oldZarvo = z ? z : "";
        const char* t = std::getenv("TMPDIR");
        hadTmp = t != nullptr;
        oldTmp = t ? t : "";
        ::unsetenv("ZARVO");
    }
    void TearDown() override
    {
        // The services that tests install capture their local variables, which no longer exist at
        // this point, so they are dropped before anything else is done.
        setKernelServices(&SVCservices::files, {});
        SVCsetServices({});
        FILEsetProgramOnNetwork(false);
        // Tests change into their own folder, so the process leaves it before it is removed.
        if (::chdir(oldCwd.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << oldCwd;
        hadZarvo ? ::setenv("ZARVO", oldZarvo.c_str(), 1) : ::unsetenv("ZARVO");
        hadTmp ? ::setenv("TMPDIR", oldTmp.c_str(), 1) : ::unsetenv("TMPDIR");
        // Write permission is given back first, because rm cannot empty a folder that it may not
        // write to.
        std::system(("chmod -R u+w '" + dir + "'; rm -rf '" + dir + "'").c_str());
    }
    std::string path(const std::string& name) const { return dir + "/" + name; }
    // Byte n is 'a' + n % 26, so the expected contents follow from the offset: 95 % 26 is 17,
    // which makes offsets 95 to 99 read rstuv. Returns the full path of the file.
    std::string name100()
    {
        std::string bytes;
        for (int i = 0; i < 100; ++i)
            bytes += static_cast<char>('a' + i % 26);
        writeFile(path("hundred.bin"), bytes);
        return path("hundred.bin");
    }

    std::string dir, oldCwd, oldZarvo, oldTmp;
    bool hadZarvo = false, hadTmp = false;
};

TEST_F(File, NameWithoutFolderIsFoundThroughZarvoFolders)
{
    ::mkdir(path("one").c_str(), 0777);
    ::mkdir(path("two").c_str(), 0777);
    ::mkdir(path("three").c_str(), 0777);
    // The name exists in two of the listed folders, so finding the one in two proves that the list
    // is followed in order. Folder one has no such file and shows that the search moves on.
    writeFile(path("two/DATA.TXT"), "two");
    writeFile(path("three/DATA.TXT"), "three");
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    ::setenv("ZARVO", (path("one") + ";" + path("two") + "\\;" + path("three")).c_str(), 1);

    qfile f;
    // The arguments after the name are read-only and exclusive, in that order.
    ASSERT_EQ(f.open(os("data.txt"), true, false), 0);  // and without regard to case
    str255 full;
    f.getName(full, true);
    // The list entry ended in a backslash, yet the full name has a plain slash and the file's own
    // capitals.
    EXPECT_EQ(text(full), path("two/DATA.TXT"));
    char buf[3];
    EXPECT_EQ(f.read(buf, 0, 3), 0);
    f.close();

    // The current folder comes first.
    writeFile(path("data.txt"), "here");
    ASSERT_EQ(f.open(os("DATA.TXT"), true, false), 0);
    f.getName(full, true);
    EXPECT_EQ(text(full), path("data.txt"));
    f.close();

    // A name with a folder is never searched for.
    EXPECT_EQ(f.open(os("nowhere\\DATA.TXT"), true, false), 1201);
    EXPECT_EQ(f.openResolvingLink(os("missing.txt"), FILEfolder(), true, false), 1201);
    // The no-folder token searches; a folder does not.
    std::remove(path("data.txt").c_str());
    EXPECT_EQ(f.openResolvingLink(os("data.txt"), FILEfolder::noFolderToken(), true, false), 0);
    f.close();
    // ZARVO still leads to two files of this name, but a folder was given, so only that folder is
    // looked in.
    EXPECT_EQ(f.openResolvingLink(os("data.txt"), FILEfolder((path("one") + "/").c_str()), true, false), 1201);
    EXPECT_FALSE(f.isOpen());
}

TEST_F(File, ReadsAndWritesAtPositions)
{
    std::string name = name100();
    qfile f;
    ASSERT_EQ(f.open(os(name), false, false), 0);
    EXPECT_EQ(f.size(), 100);
    char buf[16] = {};
    EXPECT_EQ(f.read(buf, 95, 10), 1207);  // only 5 bytes are left
    int32_t count = -1;
    // The same request that read refuses with 1207 succeeds here, and count tells how much of it
    // was there.
    EXPECT_EQ(f.readAvailable(buf, 95, 10, count), 0);
    EXPECT_EQ(count, 5);
    EXPECT_EQ(std::string(buf, 5), "rstuv");
    EXPECT_EQ(f.read(buf, 0, 0), 0);

    EXPECT_EQ(f.write("XY", 10, 2), 0);
    EXPECT_EQ(f.position(), 12);
    EXPECT_EQ(f.write("Z", -1, 1), 0);  // at the current position
    // Offsets 9 and 13 still hold j and n. The first write put X and Y at 10 and 11 and left the
    // position at 12, where the write at -1 put Z.
    EXPECT_EQ(f.read(buf, 9, 5), 0);
    EXPECT_EQ(std::string(buf, 5), "jXYZn");
    EXPECT_EQ(f.write("end", 120, 3), 0);  // beyond the end: the gap is filled
    EXPECT_EQ(f.size(), 123);

    // Cutting the file also moves the position, which would otherwise be left at 123, beyond the
    // new end.
    EXPECT_EQ(f.setSize(50), 0);
    EXPECT_EQ(f.size(), 50);
    EXPECT_EQ(f.position(), 50);
    // A size of -1 is accepted and leaves the file at 50 bytes, which is also the current
    // position.
    EXPECT_EQ(f.setSize(-1), 0);
    EXPECT_EQ(f.size(), 50);
    EXPECT_EQ(f.clear(), 0);
    EXPECT_EQ(f.size(), 0);
    EXPECT_EQ(f.flush(), 0);
    f.close();
    EXPECT_EQ(readAll(name), "");
}

// A sync the system refuses is an error, never a quiet success (a commit relies on it).
TEST_F(File, AFailedSyncIsReported)
{
    qfile f;
    // The null device can be opened for writing but does not support fsync, so this produces a
    // refused sync without a failing disk.
    ASSERT_EQ(f.open(os("/dev/null"), false, false), 0);
    EXPECT_NE(f.flush(), 0);
    f.close();
    EXPECT_EQ(f.flush(), 0) << "a closed file has nothing to sync";
}

TEST_F(File, ClosedObjectRefusesWork)
{
    // The object has never been opened. Transfers, seeks and size changes answer 1202, while the
    // queries give plain values: 0, false or an empty name.
    qfile f;
    char buf[4];
    int32_t count = 7;
    EXPECT_EQ(f.read(buf, 0, 4), 1202);
    EXPECT_EQ(f.readAvailable(buf, 0, 4, count), 1202);
    EXPECT_EQ(f.write(buf, 0, 4), 1202);
    EXPECT_EQ(f.seek(0), 1202);
    EXPECT_EQ(f.setSize(0), 1202);
    EXPECT_EQ(f.clear(), 1202);
    EXPECT_EQ(f.position(), 0);
    EXPECT_EQ(f.size(), 0);
    EXPECT_FALSE(f.lock(0, 1));
    str255 n;
    f.getName(n, true);
    EXPECT_EQ(text(n), "");
    f.close();  // harmless
    f.close();
}

TEST_F(File, WriteOnReadOnlyObjectIsRefusedAndChangesNothing)
{
    std::string name = name100();
    qfile f;
    ASSERT_EQ(f.open(os(name), true, false), 0);
    EXPECT_EQ(f.write("XXXX", 0, 4), 1203);
    // Writing no bytes succeeds even on a read-only object, so a zero length has to be recognised
    // before the refusal.
    EXPECT_EQ(f.write("XXXX", 0, 0), 0);
    EXPECT_EQ(f.setSize(10), 1203);
    EXPECT_EQ(f.clear(), 1203);
    f.close();
    EXPECT_EQ(readAll(name).substr(0, 4), "abcd");
    EXPECT_EQ(readAll(name).size(), 100u);
}

TEST_F(File, ReadOnlyAttributeFile)
{
    std::string name = name100();
    ::chmod(name.c_str(), 0444);
    qfile f;
    EXPECT_EQ(f.open(os(name), false, false), 1205);
    EXPECT_FALSE(f.isOpen());
    EXPECT_EQ(f.openResolvingLink(os("hundred.bin"), FILEfolder((dir + "/").c_str()), false, false), 1205);
    ASSERT_EQ(f.open(os(name), true, false), 0);
    f.close();
    EXPECT_EQ(f.create(os(name), FILEfolder(), false), 1203);
    // Unix itself decides a removal by the folder's permissions and not the file's, so the refusal
    // of a read-only file is a rule that FILEdelete adds. Opening, creating and deleting each
    // report the attribute with their own number: 1205, 1203 and 1216.
    EXPECT_EQ(FILEdelete(os(name), FILEfolder()), 1216);
    EXPECT_EQ(readAll(name).size(), 100u);
    ::chmod(name.c_str(), 0644);
    EXPECT_EQ(FILEdelete(os(name), FILEfolder()), 0);
    EXPECT_EQ(FILEdelete(os(name), FILEfolder()), 1201);
}

TEST_F(File, ExclusiveOpenExcludesOtherOpens)
{
    std::string name = name100();
    qfile a, b;
    ASSERT_EQ(a.open(os(name), false, true), 0);
    EXPECT_EQ(b.open(os(name), true, false), 1204);
    EXPECT_EQ(b.open(os(name), false, true), 1204);
    EXPECT_EQ(FILEdelete(os(name), FILEfolder()), 1216);  // open files stay
    a.close();
    ASSERT_EQ(b.open(os(name), true, false), 0);
    // A shared read-only open is enough to keep the file from being deleted.
    EXPECT_EQ(FILEdelete(os(name), FILEfolder()), 1216);
    EXPECT_EQ(a.open(os(name), false, true), 1204);  // an exclusive open waits for no one
    ASSERT_EQ(a.open(os(name), false, false), 0);    // shared opens get along
    a.close();
    b.close();

    // Another process sees the exclusive use too.
    ASSERT_EQ(a.open(os(name), false, true), 0);
    // The child is a copy of this process, including the open object a, but it opens the name anew
    // through c, as an unrelated program would.
    pid_t child = ::fork();
    if (child == 0) {
        qfile c;
        // _exit ends the child at once, so it neither continues with the remaining tests nor runs
        // the exit handlers copied from the parent. The answer travels back as the exit status.
        _exit(c.open(os(name), true, false) == 1204 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that was killed by a signal counts as a failure, just like one that got the wrong
    // answer.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    a.close();
}

TEST_F(File, CreateTruncatesAndHoldsTheFileOpen)
{
    writeFile(path("old.txt"), "old contents");
    qfile f;
    // The name matches old.txt in spite of the capitals, so that file is emptied and no second one
    // is made beside it.
    ASSERT_EQ(f.create(os("OLD.TXT"), FILEfolder((dir + "\\").c_str()), false), 0);
    EXPECT_EQ(f.size(), 0);
    // create leaves the object open for writing at the start of the file, so -1, the current
    // position, is offset 0 here.
    EXPECT_EQ(f.write("new", -1, 3), 0);
    str255 n;
    f.getName(n, true);
    EXPECT_EQ(text(n), path("old.txt"));  // the existing file, in its own case
    f.close();
    EXPECT_EQ(readAll(path("old.txt")), "new");

    EXPECT_EQ(f.create(os("fresh.txt"), FILEfolder((dir + "/").c_str()), true), 0);
    qfile g;
    EXPECT_EQ(g.open(os(path("fresh.txt")), true, false), 1204);  // created exclusively
    f.close();
    EXPECT_EQ(f.create(os(path("no/such/folder.txt")), FILEfolder(), false), 1201);
    // A folder under the requested name gives 1203, unlike the missing folder above, which gives
    // 1201.
    EXPECT_EQ(f.create(os(dir), FILEfolder(), false), 1203);
}

TEST_F(File, TemporaryFileIsGoneAfterClose)
{
    ::setenv("TMPDIR", dir.c_str(), 1);
    qfile f;
    ASSERT_EQ(f.createTemp(), 0);
    str255 n;
    f.getName(n, false);
    EXPECT_EQ(text(n).substr(0, 2), "ZV");
    f.getName(n, true);
    std::string made = text(n);
    EXPECT_EQ(made.substr(0, dir.size()), dir);
    EXPECT_EQ(f.write("scratch", -1, 7), 0);
    // The file keeps its name on disk while it is open, so removing it is the work of close.
    EXPECT_TRUE(exists(made));
    f.close();
    EXPECT_FALSE(exists(made));

    // An unusable temporary folder: the file is made in the current folder.
    ::setenv("TMPDIR", path("missing").c_str(), 1);
    // The fallback goes to the current folder, so the test moves into its own folder first and the
    // file is created where it will be cleaned up.
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    ASSERT_EQ(f.createTemp(), 0);
    f.getName(n, true);
    made = text(n);
    // The extra 3 characters are the slash and ZV.
    EXPECT_EQ(made.substr(0, dir.size() + 3), dir + "/ZV");
    f.close();
    EXPECT_FALSE(exists(made));
}

// Tries an OFD write lock on one byte in a child process: 0 granted, 1 refused.
int childLock(const std::string& name, off_t byte)
{
    pid_t child = ::fork();
    if (child == 0) {
        // OFD locks belong to the open file description. A descriptor inherited from the parent
        // would share the parent's locks and would not be refused, so the child opens the file
        // itself.
        int fd = ::open(name.c_str(), O_RDWR);
        struct flock fl = {};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        fl.l_start = byte;
        fl.l_len = 1;
        // F_OFD_SETLK answers at once instead of waiting. A granted lock disappears when the child
        // exits, so trying a byte leaves nothing locked.
        _exit(::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that did not exit normally gives -1, so it cannot be mistaken for a granted or a
    // refused lock.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(File, ByteRangeLocksOutliveOtherDescriptorsAndReachOtherProcesses)
{
    std::string name = name100();
    qfile f;
    ASSERT_EQ(f.open(os(name), false, false), 0);
    EXPECT_EQ(f.probeLocking(), 0);
    // The shift binds more tightly than the or, so the offset is 512 + 5 = 517. That is beyond the
    // 100 bytes of the file, which the system allows for locks.
    ASSERT_TRUE(f.lock(5 | 1 << 9, 1));
    // The system would grant this range again to the same open file, so qfile has to remember its
    // own locks to refuse it.
    EXPECT_FALSE(f.lock(5 | 1 << 9, 1));  // not twice through one object
    EXPECT_TRUE(f.lock(6 | 1 << 9, 1));

    qfile other;
    ASSERT_EQ(other.open(os(name), false, false), 0);
    EXPECT_FALSE(other.lock(5 | 1 << 9, 1));  // another open of the same file in this process
    EXPECT_EQ(other.probeLocking(), 0);
    // With traditional POSIX record locks, closing any descriptor of a file drops all the locks
    // the process holds on it. The children that follow show that 517 is still held.
    other.close();  // closing it must not drop f's locks

    EXPECT_EQ(childLock(name, 5 | 1 << 9), 1);
    EXPECT_EQ(childLock(name, 7 | 1 << 9), 0);
    // Frees 517 alone. Byte 518 was locked by a call of its own and stays held until the file is
    // closed.
    f.unlock(5 | 1 << 9, 1);
    EXPECT_EQ(childLock(name, 5 | 1 << 9), 0);
    EXPECT_EQ(childLock(name, 6 | 1 << 9), 1);

    // A copy shares the descriptor and its locks; the held byte 0 answers the probe with 0.
    ASSERT_TRUE(f.lock(0, 1));
    qfile copy;
    copy.copyFrom(f);
    EXPECT_TRUE(copy.isSameOpenFile(f));
    EXPECT_FALSE(copy.lock(0, 1));
    EXPECT_EQ(copy.probeLocking(), 0);
    // The copy refers to the same descriptor and does not have one of its own, so this one close
    // ends the locks for both objects.
    f.close();
    EXPECT_EQ(childLock(name, 6 | 1 << 9), 0);  // closing releases every lock
}

TEST_F(File, ReadOnlyObjectTakesSharedLocksThatStillExcludeWriters)
{
    std::string name = name100();
    qfile reader, writer;
    ASSERT_EQ(reader.open(os(name), true, false), 0);
    ASSERT_EQ(writer.open(os(name), false, false), 0);
    // The system refuses a write lock on a descriptor opened only for reading, so the object takes
    // a shared one. That still stops the writer, whose lock is exclusive.
    EXPECT_TRUE(reader.lock(3, 1));
    EXPECT_FALSE(writer.lock(3, 1));
    EXPECT_EQ(childLock(name, 3), 1);
    reader.close();
    // The same request that failed above is granted now that the reader's lock went with its
    // descriptor.
    EXPECT_TRUE(writer.lock(3, 1));
    writer.close();
}

TEST_F(File, NamesAndTests)
{
    ::mkdir(path("App").c_str(), 0777);
    writeFile(path("App/Data.df1"), "x");
    qfile f;
    ASSERT_EQ(f.openResolvingLink(os("DATA.DF1"), FILEfolder((dir + "\\APP\\").c_str()), true, false), 0);
    str255 n;
    f.getName(n, false);
    EXPECT_EQ(text(n), "Data.df1");
    f.getName(n, true);
    EXPECT_EQ(text(n), path("App/Data.df1"));

    EXPECT_TRUE(f.isFile(os("data.DF1"), FILEfolder((dir + "/app/").c_str())));
    EXPECT_TRUE(f.isFile(os("DATA.DF1"), FILEfolder::noFolderToken()));  // the short name
    EXPECT_TRUE(f.isFile(os(dir + "\\App\\DATA.df1"), FILEfolder::noFolderToken()));
    EXPECT_FALSE(f.isFile(os("other.df1"), FILEfolder::noFolderToken()));
    // The short name matches, but a folder was given and it is not the open file's folder, so the
    // answer is no.
    EXPECT_FALSE(f.isFile(os("data.df1"), FILEfolder("/elsewhere/")));
    f.close();

    // A drive letter or either kind of slash makes a name count as having a path. The empty name
    // has none.
    struct {
        const char* name;
        bool hasPath;
    } cases[] = {
        {"data.df1", false}, {"C:data.df1", true}, {"lib\\data.df1", true}, {"lib/data.df1", true}, {"", false},
    };
    for (auto c : cases)
        EXPECT_EQ(FILEhasPath(os(c.name)), c.hasPath) << c.name;

    str255 joined = os("x.df1");
    // The string is changed in place. A plain name gets the folder in front of it, while a remote
    // name, or a call with the no-folder token, leaves it as it was.
    FILEprefixFolder(joined, FILEfolder("C:\\APP\\"));
    EXPECT_EQ(text(joined), "C:\\APP\\x.df1");
    joined = os("xkb://host:1:x");
    FILEprefixFolder(joined, FILEfolder("C:\\APP\\"));
    EXPECT_EQ(text(joined), "xkb://host:1:x");
    joined = os("x.df1");
    FILEprefixFolder(joined, FILEfolder::noFolderToken());
    EXPECT_EQ(text(joined), "x.df1");

    EXPECT_TRUE(FILEexists(os(path("APP/DATA.DF1"))));
    EXPECT_FALSE(FILEexists(os(path("App/none"))));
}

TEST_F(File, ShortcutIsReplacedByItsTarget)
{
    writeFile(path("target.txt"), "t");
    ASSERT_EQ(::symlink(path("target.txt").c_str(), path("my.LNK").c_str()), 0);
    qfile f;
    // The object ends up on the file the link points to, so its name is that of the target and not
    // my.LNK.
    ASSERT_EQ(f.openResolvingLink(os(path("my.LNK")), FILEfolder(), true, false), 0);
    str255 n;
    f.getName(n, false);
    EXPECT_EQ(text(n), "target.txt");
    f.close();
    str255 target;
    // An ordinary file is not a shortcut, and the answer for that is -1.
    EXPECT_EQ(FILEresolveShortcut(os(path("target.txt")), target), -1);
}

TEST_F(File, ErrorMessagesNameTheFile)
{
    struct {
        int error;
        bool forWrite, forRead;
        // Whether a message is composed. For 1207, 1202 and 0 none is, and the error number must
        // come back untouched.
        bool made;
    } cases[] = {
        {1201, false, false, true},  {1203, false, false, true},  {1204, false, false, true}, {1205, true, false, true},
        {1205, false, false, true},  {1216, false, false, true},  {1001, false, true, true},  {1208, true, false, true},
        {1207, false, false, false}, {1202, false, false, false}, {0, false, false, false},
    };
    for (auto c : cases) {
        int error = c.error;
        // The error is passed by reference. When a message is composed it becomes 101, while the
        // original number is returned and also kept for ERRcomposedNumber. For 1201, error is 101
        // afterwards and both of the others give 1201.
        EXPECT_EQ(FILEerrorText(error, os("DATA.DF1"), c.forWrite, c.forRead), c.error);
        if (!c.made) {
            EXPECT_EQ(error, c.error);
            continue;
        }
        EXPECT_EQ(error, 101) << c.error;
        EXPECT_NE(text(ERRcomposedText).find("DATA.DF1"), std::string::npos) << c.error;
        EXPECT_EQ(ERRcomposedNumber(), c.error);
    }
}

TEST_F(File, SearchFoldersStartWithTheCurrentDataFile)
{
    int contextStorage = 0;
    auto* context = reinterpret_cast<qcontext*>(&contextStorage);
    qthreadrec record(context, nullptr);
    THRVsetSlots(nullptr, &record, context);
    int dataFile = 0;
    // The fake dataFileName ignores this pointer and gives a fixed name, so any address will do.
    record.currentDataFile = &dataFile;
    setKernelServices(&SVCservices::data,
                      {.dataFileName = [](void*, strxxx& name) { name.set("/srv/data/main.df1", STRtagOs); }});
    ::setenv("ZARVO", "/a;  /b\\;;c", 1);
    std::vector<std::string> seen;
    // The caller holds the place in the search. It starts at 0 and has reached 4 after the four
    // folders found.
    int counter = 0;
    str255 folder;
    while (FILEnextSearchFolder(counter, folder))
        seen.push_back(text(folder));
    EXPECT_EQ(seen, (std::vector<std::string>{"/srv/data/", "/a\\", "/b\\", "c\\"}));
    EXPECT_EQ(counter, 4);
    // The call that finds no more folders also clears the output, so the last folder cannot be
    // taken for another result.
    EXPECT_EQ(text(folder), "");
    record.currentDataFile = nullptr;
    // The slots point at locals of this test and are emptied before those go out of scope.
    THRVsetSlots(nullptr, nullptr, nullptr);
}

TEST_F(File, SuspendAndRetry)
{
    std::vector<std::string> shown;
    bool breakNow = false;
    int pumps = 0, yields = 0;
    setKernelServices(&SVCservices::windows, {.showMessage = [&](const strxxx& t) { shown.push_back(text(t)); }});
    setKernelServices(&SVCservices::shell, {.modalPump = [&](bool, bool) {
        ++pumps;
        return breakNow;
    }});
    setKernelServices(&SVCservices::files, {.yieldContext = [&] { ++yields; }});
    EXPECT_EQ(FILEnetworkCount(), 0);
    EXPECT_TRUE(FILEsuspendAllowed(true));
    FILEsetProgramOnNetwork(true);
    // The argument decides whether the user is told. The answer is false either way, but only the
    // call with true shows a message.
    EXPECT_FALSE(FILEsuspendAllowed(false));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(FILEsuspendAllowed(true));
    EXPECT_EQ(shown.size(), 1u);

    // A retry waits 20 ticks, yielding and pumping on every turn; a user break ends it.
    uint64_t now = 0;
    // This clock moves on 50 ms whenever it is read, so the wait takes no real time and its number
    // of turns is always the same.
    TIMEsetClock([&] { return now += 50; });
    breakNow = true;
    // The first pump already reports the break, so the wait ends after one turn, and false tells
    // the caller not to try again.
    EXPECT_FALSE(FILEwaitForRetry());
    EXPECT_EQ(pumps, 1);
    breakNow = false;
    pumps = yields = 0;
    // Six turns make 300 ms, still short of the 333 needed; the seventh reaches 350 and ends the
    // wait.
    EXPECT_TRUE(FILEwaitForRetry());
    EXPECT_EQ(pumps, 7);  // 20 ticks are 333 ms: seven turns of 50 ms
    EXPECT_EQ(yields, 7);
    // The clock refers to the local variable now, so it is taken out before the test returns.
    TIMEsetClock({});
}

TEST_F(File, MapsSystemErrors)
{
    struct {
        int os;
        // One system number can map in two ways: 3 gives 1001 when this is false and 1002 when it
        // is true.
        bool other;
        int number;
    } cases[] = {
        {0, false, 0},    {2, false, 1201}, {4, true, 1255}, {5, false, 1203}, {18, false, 1256},
        {32, true, 1204}, {3, false, 1001}, {3, true, 1002}, {87, true, 1002},
    };
    for (auto c : cases)
        EXPECT_EQ(FILEmapOsError(c.os, c.other), c.number) << c.os;
}

// ---- ports ----

class Port : public File {
protected:
    void SetUp() override
    {
        File::SetUp();
        // The test holds the master end of a pseudo-terminal and acts as the device, while the
        // port opens the slave end by its path.
        master = ::posix_openpt(O_RDWR | O_NOCTTY);
        ASSERT_GE(master, 0);
        ASSERT_EQ(::grantpt(master), 0);
        // The slave cannot be opened until the master has been unlocked, so this comes before
        // openPort.
        ASSERT_EQ(::unlockpt(master), 0);
        slave = ::ptsname(master);
        ASSERT_EQ(port.openPort(os(slave)), 0);
    }
    void TearDown() override
    {
        port.close();
        ::close(master);
        File::TearDown();
    }
    int master = -1;
    std::string slave;
    qfile port;
};

TEST_F(Port, ReadsAndWritesThroughTheDevice)
{
    EXPECT_TRUE(port.isPort());
    str255 n;
    port.getName(n, true);
    EXPECT_EQ(text(n), slave);

    std::string big(1500, 'q');
    ASSERT_EQ(::write(master, big.data(), big.size()), ssize_t(big.size()));
    // The bytes may take a moment to arrive at the other end, so their number is polled for up to
    // 100 turns of about 1 ms.
    for (int i = 0; i < 100 && port.size() < 1500; ++i)
        ::usleep(1000);
    EXPECT_EQ(port.size(), 1500);  // bytes waiting
    std::string got(1500, '\0');
    EXPECT_EQ(port.read(got.data(), -1, 1500), 0);
    EXPECT_EQ(got, big);
    EXPECT_FALSE(port.receiveTimedOut());

    EXPECT_EQ(port.write("hello", -1, 5), 0);
    char buf[8] = {};
    ssize_t r = 0;
    for (int i = 0; i < 100 && r <= 0; ++i) {
        r = ::read(master, buf, sizeof buf);
        if (r <= 0)
            ::usleep(1000);
    }
    // A failed read leaves r at -1; without the max it would turn into a huge length.
    EXPECT_EQ(std::string(buf, size_t(std::max<ssize_t>(r, 0))), "hello");

    int32_t count = -1;
    EXPECT_EQ(port.readAvailable(buf, -1, 8, count), 0);  // nothing waiting: no wait either
    EXPECT_EQ(count, 0);
    // Positioning and sizing succeed on a port without any effect: the position stays 0, and code
    // written for files gets no errors from these calls.
    EXPECT_EQ(port.seek(10), 0);
    EXPECT_EQ(port.position(), 0);
    EXPECT_EQ(port.setSize(10), 0);
    EXPECT_EQ(port.clear(), 0);

    // A second open of the port is refused while it is held.
    qfile second;
    // A port in use gives 1218 and one that does not exist gives 1244, so a caller can tell them
    // apart.
    EXPECT_EQ(second.openPort(os(slave)), 1218);
    EXPECT_EQ(second.openPort(os(path("no-such-port"))), 1244);
    EXPECT_FALSE(second.isOpen());
    EXPECT_FALSE(second.getPortName(n));
}

TEST_F(Port, UserBreakEndsAWaitingRead)
{
    int pumps = 0;
    // Nothing is sent to the port, so the read can only wait. It pumps the shell meanwhile, and
    // the third pump reports a break.
    setKernelServices(&SVCservices::shell, {.modalPump = [&](bool, bool) { return ++pumps == 3; }});
    char buf[4];
    // The 3 returned is an error number. It is not the pump count checked next, which read cannot
    // see.
    EXPECT_EQ(port.read(buf, -1, 4), 3);
    EXPECT_EQ(pumps, 3);
}

TEST_F(Port, CopyHoldsItsOwnPortName)
{
    qfile copy;
    copy.copyFrom(port);
    str255 n;
    EXPECT_TRUE(copy.getPortName(n));
    EXPECT_EQ(text(n), slave);
    EXPECT_TRUE(copy.isSameOpenFile(port));
    // Renames the original after the copy was made. The copy must keep the old name, although the
    // two share one descriptor.
    EXPECT_TRUE(port.setPortName(os("renamed")));
    EXPECT_TRUE(copy.getPortName(n));
    EXPECT_EQ(text(n), slave);
    // copy shares the descriptor: only port closes it
}

// ---- remote segments ----

class fakeClient {
public:
    // A connection with its segments held as strings by number. refs starts at 1 for whoever
    // connected; addRef and release change it, and release deletes the connection at zero.
    struct conn {
        std::string address, path;
        int port = 0;
        int refs = 1;
        std::map<int, std::string> segments;
    };
    bool parseAddress(const strxxx& name, std::string& address, int& port, std::string& rest)
    {
        std::string n = text(name).substr(6);
        size_t c1 = n.find(':');
        if (c1 == std::string::npos)
            return false;
        address = n.substr(0, c1);
        size_t c2 = n.find(':', c1 + 1);
        // When there is no second colon, c2 is npos and the count becomes very large, which substr
        // takes as everything up to the end.
        port = std::atoi(n.substr(c1 + 1, c2 - c1 - 1).c_str());
        rest = c2 == std::string::npos ? "" : n.substr(c2 + 1);
        return port > 0;
    }
    int connect(const std::string& address, int port, const std::string& path, bool, bool, FILEremoteConnection*& out)
    {
        if (refuse)
            return 101;
        // Each connection starts with segments 1 and 3, which leaves 2 free to be created and 16
        // missing.
        auto* c = new conn{address, path, port, 1, {{1, "segment one"}, {3, "segment three"}}};
        // The tests find forgotten connections through this list: it is empty only once every
        // connection has been released down to zero.
        live.push_back(c);
        out = reinterpret_cast<FILEremoteConnection*>(c);
        return 0;
    }
    static conn* of(FILEremoteConnection* c) { return reinterpret_cast<conn*>(c); }
    void addRef(FILEremoteConnection* c) { ++of(c)->refs; }
    void release(FILEremoteConnection* c)
    {
        if (--of(c)->refs == 0) {
            live.erase(std::find(live.begin(), live.end(), of(c)));
            delete of(c);
        }
    }
    // Only counts the calls. The connection itself goes away when release brings its count to
    // zero.
    void close(FILEremoteConnection*) { ++closes; }
    int openSegment(FILEremoteConnection* c, int s) { return of(c)->segments.count(s) ? 0 : 1201; }
    int createSegment(FILEremoteConnection* c, int s)
    {
        of(c)->segments[s] = "";
        return 0;
    }
    int deleteSegment(FILEremoteConnection* c, int s)
    {
        of(c)->segments.erase(s);
        return 0;
    }
    // Built on readAvailable, so a short read returns 1207 but has still copied the bytes there
    // were and moved the position.
    int read(FILEremoteConnection* c, int s, int32_t& pos, int32_t at, void* buf, int32_t len)
    {
        int32_t count = 0;
        readAvailable(c, s, pos, at, buf, len, count);
        return count < len ? 1207 : 0;
    }
    // The caller owns pos and passes it by reference. An offset of 0 or more replaces it, and a
    // negative one continues from where it is. Segment three has 13 bytes, so 5 bytes from offset
    // 8 give the word three and leave pos at 13.
    int readAvailable(FILEremoteConnection* c, int s, int32_t& pos, int32_t at, void* buf, int32_t len, int32_t& count)
    {
        const std::string& data = of(c)->segments[s];
        if (at >= 0)
            pos = at;
        // Beyond the end the difference is negative, and max turns it into a count of 0.
        count = std::max(0, std::min<int32_t>(len, int32_t(data.size()) - pos));
        std::memcpy(buf, data.data() + pos, size_t(count));
        pos += count;
        return 0;
    }
    int write(FILEremoteConnection* c, int s, int32_t& pos, int32_t at, const void* buf, int32_t len)
    {
        std::string& data = of(c)->segments[s];
        if (at >= 0)
            pos = at;
        // Makes the segment longer where the data needs it but does not shorten it. A gap before
        // the new data is filled with zero bytes.
        data.resize(std::max<size_t>(data.size(), size_t(pos + len)));
        std::memcpy(data.data() + pos, buf, size_t(len));
        pos += len;
        return 0;
    }
    int seek(FILEremoteConnection* c, int s, int32_t& pos, int32_t target)
    {
        // A target equal to the size is accepted, so the position may be at the end but not beyond
        // it.
        if (target > int32_t(of(c)->segments[s].size()))
            return 1207;
        pos = target;
        return 0;
    }
    int32_t size(FILEremoteConnection* c, int s) { return int32_t(of(c)->segments[s].size()); }
    int setSize(FILEremoteConnection* c, int s, int32_t n)
    {
        of(c)->segments[s].resize(size_t(n));
        return 0;
    }
    // Refuses offset 13 alone, which lets a test see a failed lock come back through the file
    // object. Granted locks are not remembered.
    bool lock(FILEremoteConnection*, int, uint32_t offset, uint32_t) { return offset != 13; }
    void unlock(FILEremoteConnection*, int, uint32_t, uint32_t) {}
    void getName(FILEremoteConnection* c, int s, strxxx& out)
    {
        std::string n = "xkb://" + of(c)->address + ":" + std::to_string(of(c)->port) + ":" + of(c)->path;
        // Segment 1 is named without a number, while segment 3 ends in :3.
        if (s > 1)
            n += ":" + std::to_string(s);
        out.set(n.data(), int(n.size()), STRtagOs);
    }
    bool isSameFile(FILEremoteConnection* c, int s, const strxxx& name)
    {
        str255 mine;
        getName(c, s, mine);
        return text(mine) == text(name);
    }
    void errorText(int error, const strxxx& name, strxxx& out)
    {
        std::string m = "remote " + std::to_string(error) + " " + text(name);
        out.set(m.data(), int(m.size()), STRtagOs);
    }
    int startPolling() { return pollingError; }

    // The client as the file object calls it.
    FILEremoteClient functions()
    {
        // The functions all refer back to this client, so it must exist for as long as they can be
        // called. They forward their arguments as received, so pos, count and out still reach the
        // caller's own variables.
        FILEremoteClient f;
        f.parseAddress = [this](auto&&... a) { return parseAddress(std::forward<decltype(a)>(a)...); };
        f.connect = [this](auto&&... a) { return connect(std::forward<decltype(a)>(a)...); };
        f.addRef = [this](auto&&... a) { return addRef(std::forward<decltype(a)>(a)...); };
        f.release = [this](auto&&... a) { return release(std::forward<decltype(a)>(a)...); };
        f.close = [this](auto&&... a) { return close(std::forward<decltype(a)>(a)...); };
        f.openSegment = [this](auto&&... a) { return openSegment(std::forward<decltype(a)>(a)...); };
        f.createSegment = [this](auto&&... a) { return createSegment(std::forward<decltype(a)>(a)...); };
        f.deleteSegment = [this](auto&&... a) { return deleteSegment(std::forward<decltype(a)>(a)...); };
        f.read = [this](auto&&... a) { return read(std::forward<decltype(a)>(a)...); };
        f.readAvailable = [this](auto&&... a) { return readAvailable(std::forward<decltype(a)>(a)...); };
        f.write = [this](auto&&... a) { return write(std::forward<decltype(a)>(a)...); };
        f.seek = [this](auto&&... a) { return seek(std::forward<decltype(a)>(a)...); };
        f.size = [this](auto&&... a) { return size(std::forward<decltype(a)>(a)...); };
        f.setSize = [this](auto&&... a) { return setSize(std::forward<decltype(a)>(a)...); };
        f.lock = [this](auto&&... a) { return lock(std::forward<decltype(a)>(a)...); };
        f.unlock = [this](auto&&... a) { return unlock(std::forward<decltype(a)>(a)...); };
        f.getName = [this](auto&&... a) { return getName(std::forward<decltype(a)>(a)...); };
        f.isSameFile = [this](auto&&... a) { return isSameFile(std::forward<decltype(a)>(a)...); };
        f.errorText = [this](auto&&... a) { return errorText(std::forward<decltype(a)>(a)...); };
        f.startPolling = [this](auto&&... a) { return startPolling(std::forward<decltype(a)>(a)...); };
        return f;
    }

    std::vector<conn*> live;
    int closes = 0;
    int pollingError = 0;
    bool refuse = false;
};

TEST_F(File, RemoteWithoutClientIsNotConnected)
{
    // The services hold no remote client here, so a remote name is refused as not connected and is
    // not tried as a local file.
    qfile f;
    EXPECT_EQ(f.open(os("xkb://10.1.2.3:900:data:3"), false, false), FILEerrNotConnected);
    EXPECT_FALSE(f.isOpen());
    EXPECT_FALSE(FILEexists(os("XKB://10.1.2.3:900:data")));
    EXPECT_EQ(f.create(os("xkb://10.1.2.3:900:data"), FILEfolder(), false), 1275);
    EXPECT_EQ(FILEdelete(os("xkb://10.1.2.3:900:data"), FILEfolder()), 1275);
    int error = FILEerrNotConnected;
    // This error also gets a composed message, although there is no client to word it.
    FILEerrorText(error, os("xkb://10.1.2.3:900:data"), false, true);
    EXPECT_EQ(error, 101);
}

TEST_F(File, RemoteSegmentsGoThroughTheClient)
{
    fakeClient client;
    setKernelServices(&SVCservices::files, {.remote = client.functions()});
    qfile f;
    ASSERT_EQ(f.open(os("xkb://10.1.2.3:900:data:3"), false, false), 0);
    ASSERT_EQ(client.live.size(), 1u);
    EXPECT_EQ(client.live[0]->address, "10.1.2.3");
    EXPECT_EQ(client.live[0]->port, 900);
    EXPECT_EQ(client.live[0]->path, "data");
    EXPECT_EQ(client.live[0]->refs, 1);  // held by the file object alone
    EXPECT_EQ(f.remoteSegment(), 3);

    char buf[16] = {};
    EXPECT_EQ(f.read(buf, 8, 5), 0);
    EXPECT_EQ(std::string(buf, 5), "three");
    EXPECT_EQ(f.position(), 13);
    EXPECT_EQ(f.read(buf, -1, 1), 1207);
    // The read left the position at the end, 13, so this appends a fourteenth byte.
    EXPECT_EQ(f.write("!", -1, 1), 0);
    EXPECT_EQ(f.size(), 14);
    EXPECT_EQ(f.seek(20), 1207);
    EXPECT_TRUE(f.lock(12, 1));
    EXPECT_FALSE(f.lock(13, 1));
    EXPECT_EQ(f.probeLocking(), 0);
    str255 n;
    f.getName(n, false);
    EXPECT_EQ(text(n), "xkb://10.1.2.3:900:data:3");
    EXPECT_TRUE(f.isFile(os("xkb://10.1.2.3:900:data:3"), FILEfolder()));

    // Further segments share the connection.
    qfile seg2;
    // The new object takes a reference of its own on the connection, which is why the count
    // becomes 2.
    EXPECT_EQ(seg2.createSegment(f.remoteConnection(), 2), 0);
    EXPECT_EQ(client.live[0]->refs, 2);
    EXPECT_FALSE(seg2.isSameOpenFile(f));
    // Deleting the segment also gives back this object's reference, so f holds the connection
    // alone again.
    EXPECT_EQ(seg2.deleteSegment(), 0);
    EXPECT_EQ(client.live[0]->refs, 1);
    EXPECT_EQ(seg2.attachSegment(f.remoteConnection(), 16), 1201);

    qfile copy;
    copy.copyFrom(f);
    EXPECT_EQ(client.live[0]->refs, 2);
    EXPECT_TRUE(copy.isSameOpenFile(f));
    // Gives back the copy's reference without closing anything, so f can go on working and closes
    // is still only 1 at the end.
    copy.releaseRemote();
    EXPECT_EQ(f.clear(), 0);
    EXPECT_EQ(f.size(), 0);

    f.close();
    EXPECT_EQ(client.closes, 1);
    EXPECT_TRUE(client.live.empty());  // no connection is left behind

    // Bad segments, refused connections and a polling thread that cannot start leave nothing open.
    for (const char* bad : {"xkb://10.1.2.3:900:data:0", "xkb://10.1.2.3:900:data:16", "xkb://10.1.2.3:900:data:x",
                            "xkb://host-without-port"}) {
        // The segment numbers 0 and 16 are refused, and so is x, which is no number. The last name
        // fails in parseAddress because no colon follows its prefix.
        EXPECT_EQ(f.open(os(bad), false, false), 1201) << bad;
        EXPECT_FALSE(f.isOpen());
        EXPECT_TRUE(client.live.empty()) << bad;
    }
    client.pollingError = 25172;
    EXPECT_EQ(f.open(os("xkb://10.1.2.3:900:data"), true, false), 25172);
    EXPECT_FALSE(f.isOpen());
    EXPECT_TRUE(client.live.empty());
    client.pollingError = 0;
    // Answering this takes a connection to the remote side, which has to be given back before the
    // call returns.
    EXPECT_TRUE(FILEexists(os("xkb://10.1.2.3:900:data")));
    EXPECT_TRUE(client.live.empty());

    int error = 1258;
    FILEerrorText(error, os("xkb://h:1:p"), false, false);
    // For a remote name the wording comes from the client's errorText.
    EXPECT_EQ(text(ERRcomposedText), "remote 1258 xkb://h:1:p");
}

}  // namespace

TEST_F(File, AFolderSearchGivesEachMatchOnceThenEnds)
{
    writeFile(path("one.df1"), "1");
    writeFile(path("Two.DF1"), "2");
    writeFile(path("three.txt"), "3");
    qfile f;
    str255 name;
    name.set((dir + "\\*.df1").c_str(), STRtagOs);
    std::vector<std::string> seen;
    // The string takes the pattern in and brings each match out, without its folder. The first
    // match overwrites the pattern, so the object has to remember the search between calls.
    for (bool more = f.FILEfindFirst(name, true); more; more = f.FILEfindNext(name, false))
        seen.push_back(name.cstring(STRtagOs));
    // The pattern matches .DF1 as well as .df1. The order is fixed too, with the capital T before
    // the small o, as their byte values have it.
    EXPECT_EQ(seen, (std::vector<std::string>{"Two.DF1", "one.df1"}));
    // Ended: the next call finds nothing until a new search starts.
    EXPECT_FALSE(f.FILEfindNext(name, true));
    name.set(path("*.none").c_str(), STRtagOs);
    EXPECT_FALSE(f.FILEfindFirst(name, true));
    // A closed search has nothing more.
    name.set(path("*").c_str(), STRtagOs);
    EXPECT_TRUE(f.FILEfindFirst(name, true));
    // The pattern matches several files and only one has been returned, so the false that follows
    // is due to the close and not to the end of the matches.
    f.FILEfindClose();
    EXPECT_FALSE(f.FILEfindNext(name, true));

    // A name too long for the text is passed over, not cut into another name.
    writeFile(path(std::string(100, 'n') + ".df1"), "x");
    ASSERT_EQ(::chdir(dir.c_str()), 0);
    // The one file that fits n* has a name of 104 characters, far more than this string can hold.
    strcap<40> small;
    small.set("n*", STRtagOs);
    EXPECT_FALSE(f.FILEfindFirst(small, true));

    // A name with wildcards exists when anything matches it.
    name.set(path("t*.txt").c_str(), STRtagOs);
    EXPECT_TRUE(FILEexists(name));
    name.set(path("t*.doc").c_str(), STRtagOs);
    EXPECT_FALSE(FILEexists(name));
}
