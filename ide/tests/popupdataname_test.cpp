// The data name editor: the object class chooser opens on the property's name, leaves out the
// inspected class itself, and the name chosen there is assigned to the property.
#include <gtest/gtest.h>

#include "ide/tests/displayteardown.h"

#include "app/startup.h"
#include "external/objchooser.h"
#include "fields/attributes.h"
#include "fields/field.h"
#include "fields/tests/fixture.h"
#include "ide/inspector/inspectorgrid.h"
#include "ide/popups/popupdataname.h"
#include "ide/popups/popupeditors.h"
#include "ide/tests/dfmaintfixture.h"
#include "ide/tests/idefixture.h"
#include "notation/classitem.h"
#include "values/fldval.h"
#include "windows/messageboxes.h"

namespace {

// Opens the inspector on one class of a two-class library, starts the name editor from a
// hand-filled record, and then plays the chooser's part by sending its answer straight to the name
// receiver. The outcome is read back through the inspector grid rather than from the record's
// value. The editor has to be opened before an answer is sent, since the tests reach both the
// chooser and the receiver through global accessors.
class DataNamePopup : public idetest::DataMaintDisplayTest {
protected:
    DataNamePopup()
    {
        sources = {{"oOrder.cls", "class oOrder\nkind object\n"}, {"oBase.cls", "class oBase\nkind object\n"}};
        answersBoxes = true;
    }

    void setUpBeforeDisplay() override { APPregisterLayers(); }

    void closeWindows() override { PRPcloseWindow(); }

    // Pass only names that appear in sources: a failed lookup is reported but does not stop the
    // function, which would go on with number and kind still 0. The reference belongs to the
    // inspector, so it must not be used once closeWindows() has run.
    PRPgrid& inspect(const char* name)
    {
        int32_t number = 0;
        int kind = 0;
        EXPECT_TRUE(library->findClassByName(internalText(name), number, kind, true, true));
        RECREF ctx;
        ctx.init(library.get());
        PRPinspect(ctx, this, 0, new APPFMTclassItem(library.get(), number, kind, nullptr, 0), nullptr, true, false,
                   false);
        return *PRPcurrent();
    }
};

TEST_F(DataNamePopup, TheChosenClassBecomesTheSuperclassAndTheClassItselfIsLeftOut)
{
    PRPgrid& grid = inspect("oOrder");
    fldval shown;
    qpropedit record;
    record.propertyId = POPsuperclassProperty;
    record.value = &shown;
    record.inspector = &grid;
    record.library = library.get();
    record.x = 50;
    record.y = 50;
    ASSERT_NE(POPopenEditor(record, POPfactoryOf(883), false), 0);
    extobjchooser* chooser = EXTCOMPsharedChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->asker, &POPnameReceiver());
    EXPECT_FALSE(chooser->withSubObjects) << "a superclass is no sub-object";
    int32_t own = 0;
    int kind = 0;
    ASSERT_TRUE(library->findClassByName(internalText("oOrder"), own, kind, true, true));
    EXPECT_EQ(chooser->leaveOut.number, own);
    // The chooser's answer assigns the name.
    const str255 chosen = internalText("oBase");
    // The name travels as the address of a str255 packed into an integer, so chosen has to live
    // through the call. A zero in the same place stands for an abandoned choice.
    POPnameReceiver().eventProc(0, EXTmChooserAnswer, EXTchooserAnswerCode, reinterpret_cast<intptr_t>(&chosen), 0);
    fldvalbuf v;
    PRPgetValue(v, grid, POPsuperclassProperty, 0, nullptr);
    EXPECT_EQ(FLDvalueText(v), "oBase");
    // An abandoned choice assigns nothing.
    POPnameReceiver().eventProc(0, EXTmChooserAnswer, EXTchooserAnswerCode, 0, 0);
    // Reading "oBase" again shows that the zero answer leaves the earlier name in place instead of
    // clearing it.
    PRPgetValue(v, grid, POPsuperclassProperty, 0, nullptr);
    EXPECT_EQ(FLDvalueText(v), "oBase");
}

TEST_F(DataNamePopup, WithoutALibraryNothingOpens)
{
    qpropedit record;
    // The record's library is left unset, which is the case under test. The null check below also
    // needs every earlier test to have closed its chooser.
    record.propertyId = 5;
    EXPECT_EQ(POPopenEditor(record, POPfactoryOf(5), false), 0);
    EXPECT_EQ(EXTCOMPsharedChooser(), nullptr);
}

}  // namespace
