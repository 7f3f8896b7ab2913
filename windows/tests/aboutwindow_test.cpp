// The about window on the headless display: one window at most, its texts, the picture field
// taken out of the template, and its button closing it.
#include "windows/aboutwindow.h"

#include <gtest/gtest.h>

#include <string>

#include "core/locale.h"
#include "core/texts.h"
#include "datafile/threadctx.h"
#include "exec/context.h"
#include "fields/buttons.h"
#include "fields/tests/fixture.h"
#include "os/message.h"
#include "platform/shell.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"

namespace {

std::string fieldText(fldbasic* root, int32_t number)
{
    str255 t;
    fldbasic* f = WNDfieldByNumber(root, number);
    return f && FLDgetText(f, t) ? std::string(t.cstring(STRtagOs), size_t(t.length())) : "<none>";
}

class AboutWindow : public ::testing::Test, public fldtest::FieldHelpers {
protected:
    void SetUp() override
    {
        LOCloadChars();
        CTXcreateMain();
        ASSERT_EQ(DMstart(), 0);
        fldtest::startDisplay();
        APPstartupRecord record = APPstartup();
        // The copy is kept before the version is changed, because APPsetStartupRecord replaces the
        // record that later tests would read; TearDown puts it back.
        saved = record;
        record.version = "4.2.7";
        APPsetStartupRecord(record);
    }
    void TearDown() override
    {
        // Windows go first, while the display still exists: closing may leave objects pending, and
        // XWNDfreePending releases those. The rest then ends in the reverse order of SetUp.
        XWNDcloseAll();
        XWNDfreePending();
        APPsetStartupRecord(saved);
        fldtest::stopDisplay();
        DMstop();
        CTXdeleteMain();
    }
    APPstartupRecord saved;
};

TEST_F(AboutWindow, OpensOnceWithTheProductAndVersionTexts)
{
    xwnd* o = ABOUTopen();
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->id, int32_t(ABOUTwindowId));
    EXPECT_TRUE(XWNDisVisible(o));
    EXPECT_EQ(XWNDtopWindow(), o);
    fldbasic* root = o->rootField;
    str255 product, version;
    RESloadString(1, product);
    EXPECT_EQ(fieldText(root, ABOUTfieldProduct), std::string(product.cstring(STRtagOs)));
    // The version field: the name before the first digit of text 2, then the program's version.
    RESloadString(2, version);
    std::string named(version.cstring(STRtagOs));
    // With a text such as "Name 1.0" this keeps "Name ", blank included; a text without digits is
    // kept whole, since substr accepts npos as the length.
    named = named.substr(0, named.find_first_of("0123456789"));
    EXPECT_EQ(fieldText(root, ABOUTfieldVersion), named + "4.2.7");
    EXPECT_EQ(fieldText(root, ABOUTfieldLongVersion), "4.2.7");
    EXPECT_NE(fieldText(root, ABOUTfieldNote), "");
    EXPECT_EQ(WNDfieldByNumber(root, ABOUTfieldPicture), nullptr);
    // The cast gives null for a missing field as well as for one that is no push button, so one
    // check covers both.
    EXPECT_NE(dynamic_cast<fldpush*>(WNDfieldByNumber(root, ABOUTfieldClose)), nullptr);
    // Again: the same window comes to the front.
    fldbasic* other = openWindow();
    // Another window must be in front here, or the check after the second ABOUTopen would pass
    // without anything being raised.
    ASSERT_NE(XWNDtopWindow(), o);
    EXPECT_EQ(ABOUTopen(), o);
    EXPECT_EQ(XWNDtopWindow(), o);
    (void)other;
}

TEST_F(AboutWindow, ItsButtonClosesIt)
{
    xwnd* o = ABOUTopen();
    ASSERT_NE(o, nullptr);
    fldbasic* close = WNDfieldByNumber(o->rootField, ABOUTfieldClose);
    ASSERT_NE(close, nullptr);
    // Posted messages only wait in the queue; the click takes effect in pumpMessages. Both carry
    // the same point, x 5 and y 5, so press and release fall on the same spot.
    os::msgPost(close->fieldWindow, os::msg::lButtonDown, 1, 0x00050005);
    os::msgPost(close->fieldWindow, os::msg::lButtonUp, 0, 0x00050005);
    pumpMessages();
    XWNDfreePending();
    // The window is looked up by its id, as o may point to a freed object by now.
    EXPECT_EQ(XWNDfindById(int32_t(ABOUTwindowId)), nullptr);
}

}  // namespace
