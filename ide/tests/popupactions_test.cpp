// The print rows that act at once on an inspected report class: the clipboard's picture pasted
// as its background, and its page setup, which leaves the print system as it found it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/clipboard.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/popups/popupactions.h"
#include "ide/popups/popupeditors.h"
#include "ide/tests/inspectorfixture.h"
#include "print/printerbackend.h"
#include "values/fldval.h"

namespace {

// Runs the paste and page setup actions on a freshly made class and judges them by reading the
// property back through the inspector. The return value cannot tell the outcomes apart, since it
// is 0 both when a picture is stored and when nothing is. The tests share the current inspector
// and the clipboard, so a class must be inspected before an action runs or a value is read, and
// each paste test fills the clipboard itself.
class PrintActions : public InspectorTest {
protected:
    qpropedit inspect(const std::string& name, int kind, int property)
    {
        const int32_t number = makeClass(name, kind);
        PRPinspect(ctx, this, 0, classItem(number, kind), nullptr, true, false, false);
        qpropedit record;
        record.propertyId = int16_t(property);
        // Taken after PRPinspect, so that the record points at the inspector showing the new
        // class.
        record.inspector = PRPcurrent();
        return record;
    }
    static std::string bytesOf(fldval& v)
    {
        unsigned char* data = nullptr;
        int32_t length = 0;
        v.getRaw(data, length);
        // Built from the length, as the picture bytes contain zeros that would cut a C string
        // short.
        return std::string(reinterpret_cast<const char*>(data), size_t(length));
    }
    std::string background()
    {
        fldvalbuf v;
        PRPgetValue(v, *PRPcurrent(), 1072, 0, nullptr);
        // A value of another type and a null picture both come back as an empty string, so ""
        // means no background is set.
        return v.type() == fftPicture && !v.isNull() ? bytesOf(v) : std::string();
    }
};

TEST_F(PrintActions, ThePicturePastesAsTheReportsBackgroundAndTextPastesNothing)
{
    qpropedit record = inspect("rSales", 3, 1072);
    ASSERT_NE(record.inspector, nullptr);
    ASSERT_EQ(POPfactoryOf(1072), POPpastePictureAction);
    const std::string text = "not a picture";
    ASSERT_EQ(CLIPputData(CLIPtypeText, text.data(), int32_t(text.size()), true), 0);
    EXPECT_EQ(POPopenEditor(record, POPfactoryOf(1072), false), 0);
    EXPECT_EQ(background(), "");
    // A picture that cannot be converted is stored as it came.
    std::string picture(40, '\0');
    picture[1] = 4;
    ASSERT_EQ(CLIPputData(CLIPtypePicture, picture.data(), int32_t(picture.size()), true), 0);
    EXPECT_EQ(POPopenEditor(record, POPfactoryOf(1072), false), 0);
    EXPECT_EQ(background(), picture);
}

TEST_F(PrintActions, APictureIsNotPastedIntoAnythingButAReport)
{
    qpropedit record = inspect("wSales", 2, 1072);
    std::string picture(40, '\0');
    picture[1] = 4;
    ASSERT_EQ(CLIPputData(CLIPtypePicture, picture.data(), int32_t(picture.size()), true), 0);
    // Called directly, so the action itself has to turn down a class of kind 2; the same bytes
    // were accepted for kind 3.
    EXPECT_EQ(POPpastePictureAction(record), 0);
    fldvalbuf v;
    PRPgetValue(v, *PRPcurrent(), 1072, 0, nullptr);
    // Any form of "no picture" will do; the bytes are read only when the value is a picture and
    // not null.
    EXPECT_TRUE(v.type() != fftPicture || v.isNull() || bytesOf(v).empty());
    qpropedit none;
    EXPECT_EQ(POPpastePictureAction(none), 0) << "nothing inspected";
}

TEST_F(PrintActions, AnUnconfirmedPageSetupKeepsTheReportsSettingsAndLeavesThePrintSystem)
{
    qpropedit record = inspect("rSales", 3, 134);
    ASSERT_EQ(POPfactoryOf(134), POPpageSetupAction);
    fldvalbuf before;
    PRPgetValue(before, *PRPcurrent(), 134, 0, nullptr);
    // Compared with the count beforehand rather than with zero, so entries already there do not
    // matter.
    const int entries = XPRIentryCount();
    EXPECT_EQ(POPopenEditor(record, POPfactoryOf(134), false), 0);
    EXPECT_EQ(XPRIentryCount(), entries);
    fldvalbuf after;
    PRPgetValue(after, *PRPcurrent(), 134, 0, nullptr);
    // Type and emptiness are compared, not the setup's contents.
    EXPECT_EQ(after.type(), before.type());
    EXPECT_EQ(after.isEmpty(), before.isEmpty());
    EXPECT_EQ(POPopenPopupWindow(), nullptr);
}

}  // namespace
