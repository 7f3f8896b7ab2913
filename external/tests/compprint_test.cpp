// A report's component field asked to print, against a scripted component: the messages it gets
// for one exchange, in order, and what comes with them.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "external/compapi.h"
#include "external/compprint.h"
#include "external/compstore.h"
#include "external/extnums.h"
#include "external/tests/compfixture.h"
#include "print/reportcomponent.h"
#include "values/fldval.h"

namespace {

// The scripted procedure does not see lParam: a procedure in front of it keeps the last one.
intptr_t lastLParam = 0;
int32_t withLParam(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info)
{
    // Stored before forwarding, because the script's answer runs inside the forwarded call and
    // casts lastLParam to the record of the message it is handling.
    lastLParam = lParam;
    return EXTTscriptedProcedure(window, message, wParam, lParam, info);
}

// Registers one active library, SCRIPT, with one component, Dial, under id 7. The answer lambda
// captures this fixture: it copies the records that arrive and takes its replies from printsItself
// and drawAnswer, so a test sets those before it calls.
class ReportComponents : public ComponentTest {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        extcomplib* lib = EXTTfakeLibrary("script.so");
        lib->name.set("SCRIPT", STRtagOs);
        lib->flags |= ECOflagActive;
        lib->proc = withLParam;
        extcompentry* e = EXTCOMPgetComponent(*lib, 7, false, false);
        e->name.set("Dial", STRtagOs);
        e->flags = 2;  // its value is picture data
        EXTCOMPappendLibrary(lib);
        EXTTscript().answer = [this](uint32_t message, intptr_t wParam, EXTCompInfo& info) -> int32_t {
            // Both print messages carry an ECOprintRecord. It is copied by value, so a test can
            // inspect it after the print call has returned.
            if (message == eECOmessPrintPrepare || message == eECOmessPrintField)
                records.push_back(*reinterpret_cast<ECOprintRecord*>(lastLParam));
            if (message == eECOmessDrawToDC) {
                drawn = *reinterpret_cast<ECOdcDrawRecord*>(lastLParam);
                drawWParam = wParam;
                // A draw without a parameter or without a value leaves drawnValue as it was.
                if (info.params && info.params->value)
                    drawnValue = static_cast<fldval*>(info.params->value)->getLong();
                return drawAnswer;
            }
            if (message == eECOmessPrintMode)
                return 1;
            // The reply to the prepare message decides whether a print field message follows.
            return message == eECOmessPrintPrepare ? printsItself : 0;
        };
    }
    // The messages other than the describing ones, in order.
    std::vector<uint32_t> sent() const
    {
        // Filters the script's whole log, which keeps growing until a test clears it.
        std::vector<uint32_t> out;
        for (uint32_t m : EXTTscript().received)
            if (m == eECOmessConstruct || m == eECOmessDestruct || m == eECOmessPrintMode ||
                m == eECOmessPrintPrepare || m == eECOmessPrintField || m == eECOmessDrawToDC)
                out.push_back(m);
        return out;
    }
    int32_t printsItself = 0, drawAnswer = 1;
    std::vector<ECOprintRecord> records;
    ECOdcDrawRecord drawn{};
    // Starts at a value the tests never expect, so a draw message that does not arrive cannot pass
    // for one with wParam 1.
    intptr_t drawWParam = -1;
    int32_t drawnValue = 0;
};

}  // namespace

TEST_F(ReportComponents, AComponentAskedToPrintIsConstructedAskedAndDestructed)
{
    // Only the addresses of these two matter: they stand for the document and the object, and must
    // come back unchanged in each record.
    int document = 0, object = 0;
    for (int32_t itself : {0, 1}) {
        // Log and records accumulate, so without clearing them the second pass would also count
        // the messages of the first.
        EXTTscript().received.clear();
        records.clear();
        printsItself = itself;
        PRIcomponentPrint r;
        r.library = "SCRIPT";
        r.component = "Dial";
        r.document = reinterpret_cast<PRIdocument*>(&document);
        r.object = reinterpret_cast<PRIobject*>(&object);
        // Tied to the pass, so that one comparison with itself covers toPrinter as both 0 and 1.
        r.toPrinter = itself == 1;
        EXPECT_EQ(EXTCOMPprintReportField(r), itself);
        EXPECT_EQ(r.queryAnswer, 1);
        std::vector<uint32_t> expected = {eECOmessConstruct, eECOmessPrintMode, eECOmessPrintPrepare};
        // With a prepare answer of 0 the exchange is construct, mode, prepare, destruct and leaves
        // one record; with 1 the field message comes before the destruct and adds a second.
        if (itself)
            expected.push_back(eECOmessPrintField);
        expected.push_back(eECOmessDestruct);
        EXPECT_EQ(sent(), expected) << itself;
        ASSERT_EQ(records.size(), itself ? 2u : 1u);
        for (const ECOprintRecord& rec : records) {
            EXPECT_EQ(rec.document, &document);
            EXPECT_EQ(rec.object, &object);
            EXPECT_EQ(rec.toPrinter, itself) << "whether the pages go to the printer";
        }
    }
}

TEST_F(ReportComponents, AComponentDrawsIntoTheRectangleWithTheFieldsValue)
{
    fldval value;
    value.setLong(417);
    int dc = 0;
    PRIcomponentDraw d;
    d.library = "SCRIPT";
    d.component = "Dial";
    d.dc = reinterpret_cast<os::Dc*>(&dc);
    // Four different edges, so that two swapped ones would show.
    d.pixels = PRIrect{10, 20, 109, 69};
    d.value = &value;
    d.flag = true;
    d.toPrinter = true;
    EXPECT_EQ(EXTCOMPdrawReportField(d), 1);
    EXPECT_EQ(drawn.flag, 1) << "to the printer";
    EXPECT_EQ(d.printMode, 2);
    EXPECT_EQ(drawn.dc, &dc);
    EXPECT_EQ(drawn.left, 10);
    EXPECT_EQ(drawn.top, 20);
    EXPECT_EQ(drawn.right, 109);
    EXPECT_EQ(drawn.bottom, 69);
    EXPECT_EQ(drawWParam, 1);
    EXPECT_EQ(drawnValue, 417) << "the value is the first parameter";
    // Drawing asks neither for the print mode nor for a prepare. This is checked before the second
    // draw, which would add its own messages to the log.
    EXPECT_EQ(sent(), (std::vector<uint32_t>{eECOmessConstruct, eECOmessDrawToDC, eECOmessDestruct}));
    drawAnswer = 0;
    EXPECT_EQ(EXTCOMPdrawReportField(d), 0);
}

TEST_F(ReportComponents, AComponentThatIsNotLoadedIsNeverAsked)
{
    // An unknown library, a known library with an unknown component, and two empty names.
    const struct {
        const char* library;
        const char* component;
    } cases[] = {{"NOSUCH", "Dial"}, {"SCRIPT", "Needle"}, {"", ""}};
    for (const auto& c : cases) {
        PRIcomponentPrint r;
        r.library = c.library;
        r.component = c.component;
        // -1 keeps "not loaded" apart from 0, the result when a loaded component declines.
        EXPECT_EQ(EXTCOMPprintReportField(r), -1) << c.library << " " << c.component;
        PRIcomponentDraw d;
        d.library = c.library;
        d.component = c.component;
        EXPECT_EQ(EXTCOMPdrawReportField(d), -1);
    }
    EXPECT_TRUE(sent().empty());
}

// The value type is the low byte of the first property marked as the component's value; a
// component that marks none, or one not loaded, declares none.
TEST_F(ReportComponents, AComponentDeclaresTheValueTypeItPrints)
{
    extcomplib* lib = EXTCOMPfindLibrary(str80("SCRIPT", STRtagOs), true, false, false);
    ASSERT_TRUE(lib);
    // The first descriptor has a type but no value mark, and the two marked ones differ in type,
    // so the result shows which property was picked.
    const std::int32_t descriptors[] = {fftChar, EXTpropertyIsValue | fftInteger, EXTpropertyIsValue | fftChar};
    for (std::int32_t d : descriptors) {
        fldval id;
        id.setLong(d);
        str80 name("p", STRtagOs);
        EXTCOMPappendItem(*lib, id, d, nullptr, &name);
    }
    extcompentry* e = EXTCOMPgetComponent(*lib, 7, false, true);
    ASSERT_TRUE(e);
    int flags = 0;
    // Read after the test's own lookup of the library, so the final comparison covers just the
    // four value type queries.
    const std::int32_t uses = lib->useCount;
    EXTCOMPsetMemberRange(*e, EXTmemberProperties, 1, 1);
    EXPECT_EQ(EXTCOMPreportValueType("SCRIPT", "Dial", flags), 0) << "no property marked";
    // The same 2 that SetUp stored in Dial's flags; the lookups that fail below give 1 instead.
    EXPECT_EQ(flags, 2);
    // Widens the range from the unmarked property alone to all three. The second is then the first
    // one marked, so fftInteger wins over the fftChar of the third.
    EXTCOMPsetMemberRange(*e, EXTmemberProperties, 1, 3);
    EXPECT_EQ(EXTCOMPreportValueType("SCRIPT", "Dial", flags), fftInteger) << "the first one marked";
    EXPECT_EQ(EXTCOMPreportValueType("SCRIPT", "Needle", flags), 0);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(EXTCOMPreportValueType("NOSUCH", "Dial", flags), 0);
    EXPECT_EQ(flags, 1);
    EXPECT_EQ(lib->useCount, uses) << "the library's use is given back";
}
