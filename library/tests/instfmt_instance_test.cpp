// The accessor of an instance's class: the instance's own class record for its top level, the
// class's cached record otherwise.
#include <memory>

#include "library/classformat.h"
#include "library/instfmt.h"
#include "library/tests/instsupport.h"

namespace {

class InstanceFormats : public InstanceTest {};

TEST_F(InstanceFormats, AnInstanceUsesItsOwnRecordOnlyAtItsTopLevel)
{
    int32_t base = makeClass("Base", 2);
    int32_t window = makeClass("Window", 2, "Base");
    appinst* inst = make(window, "w1");
    ASSERT_NE(inst, nullptr);
    // Starts at -1, so the 0 expected below proves that the constructor wrote it.
    int error = -1;
    INSTFMT cached(*inst, error);
    EXPECT_EQ(error, 0);
    ASSERT_TRUE(cached.hasRecord());
    EXPECT_EQ(cached.instance(), inst);
    EXPECT_EQ(cached.classNumber(), window);

    int e2 = 0;
    // Gives the instance an empty record of its own. The flag set below tells the accessor to
    // prefer it to the cached one; both are needed together.
    inst->classView = std::make_unique<APPFMT>(static_cast<const crb*>(nullptr), &lib, 2, e2);
    ASSERT_EQ(e2, 0);
    inst->flags |= INSTownsRecord;
    {
        // This accessor ends with the block, so the check that follows shows that it only borrowed
        // the record.
        INSTFMT own(*inst, error);
        EXPECT_EQ(error, 0);
        EXPECT_EQ(own.record(), inst->classView->record());
        EXPECT_EQ(own.classNumber(), window);
    }
    EXPECT_NE(inst->classView->record(), nullptr) << "the instance still owns its record";
    ASSERT_NE(inst->next, nullptr);
    // The superclass level still gets the cached record of Base.
    INSTFMT super(*inst->next, error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(super.classNumber(), base);
    EXPECT_NE(super.record(), inst->classView->record());
    // The flag goes first, so it never stands without a record behind it.
    inst->flags &= uint8_t(~INSTownsRecord);
    inst->classView.reset();
}

}  // namespace
