// A method stored in a class of a real library runs through the executor.
#include "exec/tests/support.h"

#include <sys/stat.h>

#include <cstdlib>

#include "app/startup.h"
#include "core/file.h"
#include "exec/errnums.h"
#include "exec/failures.h"
#include "library/instfmt.h"
#include "library/libfile.h"

namespace {

// Stores a two-line method in a class of a newly created library, then runs it by class number and
// method index. INSTFMT writes the name and lines, the call finds them through the library, and
// command 40 records which lines ran. Unlike a queued call, each call is run directly on the main
// context, so the test deletes it itself.
class StoredMethod : public ExecTest {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        APPregisterLayers();  // the real library behind method calls
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string root = base ? base : "/tmp";
        ::mkdir(root.c_str(), 0777);
        std::string templ = root + "/exec-XXXXXX";
        dir = ::mkdtemp(templ.data());
        LIBopenArgs args;
        args.create = true;
        bool converted = false;
        std::string file = dir + "/S.LBS";
        ASSERT_EQ(lib.open(str255(file.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
    }
    void TearDown() override
    {
        lib.close();
        ExecTest::TearDown();
    }
    std::string dir;
    tqappfile lib;
};

TEST_F(StoredMethod, TheMethodIdIsTheItemAndTheIndexTheMethod)
{
    int32_t number = 0;
    ASSERT_EQ(lib.createClass(str255("Code", STRtagInternal), 7, number), 0);
    // The numbers 1 and 2 are what command 40 records, so the recorded list shows that both lines
    // ran, and in order.
    handle block = methodOf({{.command = 40, .number = 1}, {.command = 40, .number = 2}});
    {
        // The format object ends with this block, before the call goes to the library for the
        // method.
        int error = 0;
        INSTFMT format(&lib, number, error);
        ASSERT_EQ(error, 0);
        INSTcode code;
        code.bytes.assign(reinterpret_cast<const char*>(block.data()), size_t(block.size()));
        // Item 0 and index 3 are the pair initForClass is given below; the name and the lines are
        // stored under them.
        format.setPosition(0, 3);
        ASSERT_EQ(format.setMethodName(str255("run", STRtagInternal)), 0);
        ASSERT_EQ(format.setLineData(code, false), 0);
    }
    recordWith40();
    methodcall* c = methodcall::initForClass(&lib, number, 0, 3);
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    EXPECT_EQ(recorded, (std::vector<int32_t>{1, 2}));
    str255 place;
    CTXmethodPlace(c, place);
    EXPECT_EQ(textOf(place), "Code/run");
    delete c;
    // The class exists but nothing is stored at index 4, and the run still ends as a finished
    // method does.
    c = methodcall::initForClass(&lib, number, 0, 4);  // no such method: nothing to run
    EXPECT_EQ(c->run(*main, nullptr), EXECended);
    delete c;
}

}  // namespace
