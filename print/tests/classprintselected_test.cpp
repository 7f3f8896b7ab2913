// The fields selected in a design window print alone, each headed by the class and the field's
// name, in the order the window holds them; an inherited field prints too. Nothing prints for a
// window with nothing selected.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/startup.h"
#include "calc/services.h"
#include "core/services.h"
#include "datafile/services.h"
#include "fields/services.h"
#include "library/services.h"
#include "notation/services.h"
#include "platform/services.h"
#include "rows/services.h"
#include "values/services.h"
#include "windows/services.h"
#include "print/chardest.h"
#include "print/classprint.h"
#include "print/destination.h"
#include "print/job.h"
#include "print/printapi.h"
#include "print/services.h"
#include "print/tests/document_support.h"
#include "windows/tests/windesignfixture.h"
#include "windows/windesignsel.h"

namespace {

// The real layers serve these tests (the library builder needs them); the tables they replace are
// put back afterwards, so that the other print tests keep their stand-ins.
struct layerSnapshot {
    FVALservices values = FVALserviceTable();
    ROWservices rows = ROWserviceTable();
    CALCservices calc = CALCserviceTable();
    SVCservices core = SVCserviceTable();
    PLATservices platform = PLATserviceTable();
    LIBservices library = LIBserviceTable();
    NOTservices notation = NOTserviceTable();
    DMservices data = DMserviceTable();
    FLDservices fields = FLDserviceTable();
    WINservices windows = WINserviceTable();
    PRIservices print = PRIserviceTable();
    void restore()
    {
        FVALsetServices(values);
        ROWsetServices(rows);
        CALCsetServices(calc);
        SVCsetServices(core);
        PLATsetServices(platform);
        LIBsetServices(library);
        NOTsetServices(notation);
        DMsetServices(data);
        FLDsetServices(fields);
        WINsetServices(windows);
        PRIsetServices(print);
    }
};

// The name property only: enough to see which fields printed.
const std::vector<int16_t>& nameOnly()
{
    static const std::vector<int16_t> ids = {1};
    return ids;
}

class SelectedFields : public DesignWindows {
protected:
    void SetUp() override
    {
        snapshot = std::make_unique<layerSnapshot>();
        APPregisterLayers();
        DesignWindows::SetUp();
        PRItestService(&PRIservices::fieldProperties, nameOnly);
        PRDinstall();
        PRIinitDestinations();
        file = (root / "printed.txt").string();
        savedFile = PRIfileSettings().textFile;
        PRIfileSettings().textFile.set(file.data(), int(file.size()), STRtagOs);
        savedSettings = PRIthreadSettings();
        PRIthreadSettings().destination = PRDtextFile;
        ASSERT_EQ(PRDprepare(PRDtextFile), 0);
    }
    void TearDown() override
    {
        PRDunprepare(PRDtextFile);
        PRIthreadSettings() = savedSettings;
        PRIfileSettings().textFile = savedFile;
        PRIfreeDestinations();
        DesignWindows::TearDown();
        snapshot->restore();
    }
    fldbasic* named(fldwindesign* w, const std::string& name)
    {
        for (fldbasic* at = nullptr; FLDnextInTree(w, at, true, false);)
            if (at->isClassField() && FLDgetName(at->parent, at) == name)
                return at;
        return nullptr;
    }
    void select(fldwindesign* w, const std::vector<std::string>& names)
    {
        FLDMODselectAll(w, w, false, false);
        for (const std::string& name : names) {
            fldbasic* f = named(w, name);
            ASSERT_NE(f, nullptr) << name;
            FLDMODselectField(w, f, os::vk::shift, true);
        }
    }
    // What the text file holds; the file starts again empty for the next print.
    std::string printed()
    {
        PRDunprepare(PRDtextFile);
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        in.close();
        std::filesystem::remove(file);
        EXPECT_EQ(PRDprepare(PRDtextFile), 0);
        return s.str();
    }

    std::unique_ptr<layerSnapshot> snapshot;
    PRIsettings savedSettings;
    str255 savedFile;
    std::string file;
};

TEST_F(SelectedFields, EachSelectedFieldPrintsUnderItsOwnTitleAndTheOthersDoNot)
{
    fldwindesign* w = design("wDerived");
    ASSERT_NE(w, nullptr);
    select(w, {"eOwn"});
    ASSERT_EQ(FLDMODcountSelected(w), 1);
    EXPECT_TRUE(FMTprintSelectedFields(classOf("wDerived"), w, false));
    std::string text = printed();
    EXPECT_NE(text.find("wDerived.eOwn"), std::string::npos) << text;
    EXPECT_EQ(text.find("eInherited"), std::string::npos) << "a field not selected does not print:\n" << text;

    // The inherited field selected as well: both, in the window's order.
    select(w, {"eOwn", "eInherited"});
    ASSERT_EQ(FLDMODcountSelected(w), 2);
    EXPECT_TRUE(FMTprintSelectedFields(classOf("wDerived"), w, false));
    text = printed();
    const size_t inherited = text.find("wDerived.eInherited"), own = text.find("wDerived.eOwn");
    ASSERT_NE(inherited, std::string::npos) << text;
    ASSERT_NE(own, std::string::npos) << text;
    EXPECT_LT(inherited, own) << text;
}

TEST_F(SelectedFields, NothingSelectedPrintsNoField)
{
    fldwindesign* w = design("wOrders");
    ASSERT_NE(w, nullptr);
    FLDMODselectAll(w, w, false, false);
    EXPECT_TRUE(FMTprintSelectedFields(classOf("wOrders"), w, false));
    EXPECT_EQ(printed().find("wOrders."), std::string::npos);
}

}  // namespace
