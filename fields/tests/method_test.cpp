// A click through the display reaches the event method of the clicked field in its window's class,
// run by the method layer; a window without such a method runs its class's control method.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>

#include "fields/tests/fixture.h"
#include "library/instance.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "os/input.h"

namespace {

// Presses and releases the left button over a field, as a person would: through the display's
// input, dispatched to the field's window.
void clickOn(fldbasic* f)
{
    qpoint p{5, 5};
    WNDmapWindowPoint(FLDgetHwnd(f), 0, &p);
    os::inputClick(os::Point{p.x, p.y});
    os::Msg m;
    for (int i = 0; i < 50 && os::msgPeek(m); ++i)
        os::msgDispatch(m);
}

class MethodFields : public ExecTest, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        ExecTest::SetUp();
        saved = SVCserviceTable();
        APPregisterLayers();  // the real library, instances and method calls behind the events
        recordWith40();
        os::clockUseTest(true);
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string root = base ? base : "/tmp";
        ::mkdir(root.c_str(), 0777);
        std::string templ = root + "/fields-XXXXXX";
        dir = ::mkdtemp(templ.data());
        LIBopenArgs args;
        args.create = true;
        bool converted = false;
        ASSERT_EQ(lib.open(str255((dir + "/W.LBS").c_str(), STRtagOs), FILEfolder(), args, converted), 0);
        ASSERT_EQ(lib.createClass(str255("wOrders", STRtagInternal), INSTkindWindow, number), 0);
        frame = fldtest::startDisplay();
    }
    void TearDown() override
    {
        windows.clear();
        fldtest::stopDisplay();
        INSTcloseAll();
        lib.close();
        os::clockUseTest(false);
        SVCsetServices(saved);
        ExecTest::TearDown();
    }
    // A method of a line (0: the class) that records its number when it runs.
    void addMethod(int line, const char* name, int32_t mark)
    {
        int error = 0;
        INSTFMT format(&lib, number, error);
        ASSERT_EQ(error, 0);
        L record;
        record.command = 40;
        record.number = mark;
        handle block = methodOf({record});
        INSTcode code;
        code.bytes.assign(reinterpret_cast<const char*>(block.data()), size_t(block.size()));
        format.setPosition(line, 0);
        ASSERT_EQ(format.setMethodName(str255(name, STRtagInternal)), 0);
        ASSERT_EQ(format.setLineData(code, true), 0);
    }
    // The window's instance serves its fields' events.
    void bind(fldwindow* w)
    {
        CLASSREF ref{&lib, number};
        instance = new appinst(&ref, nullptr, INSTkindWindow, nullptr);
        w->instance = instance;
        w->instanceSerial = instance->serial;
        w->library = &lib;
        w->classNumber = number;
    }
    // Clicks a field of the number in a bound window with mouse events on: the first mark recorded
    // by a method that ran (0: none ran).
    int32_t clickRecords(int32_t fieldNumber)
    {
        auto* w = openWindow();
        w->eventProperties = FLDwinMouseEvents;
        bind(w);
        fldbasic* entry = addField(w, fieldNumber, qrect{10, 10, 109, 29});
        settle();
        recorded.clear();
        clickOn(entry);
        return recorded.empty() ? 0 : recorded[0];
    }
    SVCservices saved;
    os::Win frame = 0;
    std::string dir;
    tqappfile lib;
    int32_t number = 0;
    appinst* instance = nullptr;
};

}  // namespace

TEST_F(MethodFields, AClickRunsTheFieldsEventMethod)
{
    addMethod(1, "$event", 77);
    EXPECT_EQ(clickRecords(1), 77);
}

TEST_F(MethodFields, WithoutAFieldMethodTheWindowsControlMethodRuns)
{
    addMethod(0, "$control", 5);
    EXPECT_EQ(clickRecords(2), 5);
}
