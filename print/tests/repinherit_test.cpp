// The form of a report subclass that a run prints: the sections it inherits are copied from the
// nearest superclass that has them, in section order among its own, with their lines numbered on
// from the section above; the sections it has of its own are its own, and the class itself is not
// changed.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "calc/services.h"
#include "core/file.h"
#include "core/services.h"
#include "datafile/services.h"
#include "datafile/threadctx.h"
#include "library/classformat.h"
#include "library/instance.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/services.h"
#include "notation/services.h"
#include "platform/services.h"
#include "print/prinums.h"
#include "print/repinherit.h"
#include "print/reportfield.h"
#include "print/services.h"
#include "print/tests/document_support.h"
#include "rows/crb.h"
#include "rows/services.h"
#include "values/fldval.h"
#include "values/services.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace {

str255 internal(const std::string& s)
{
    str255 t;
    t.set(s.data(), int(s.size()), STRtagInternal);
    return t;
}

struct layerSnapshot {
    FVALservices values = FVALserviceTable();
    ROWservices rows = ROWserviceTable();
    CALCservices calc = CALCserviceTable();
    SVCservices core = SVCserviceTable();
    PLATservices platform = PLATserviceTable();
    LIBservices library = LIBserviceTable();
    NOTservices notation = NOTserviceTable();
    DMservices data = DMserviceTable();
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
        PRIsetServices(print);
    }
};

// A line of a run format: "m13@3" a record marker on line 3, "f@4" another field on line 4; an
// inherited line ends in "^" and its depth.
using layout = std::vector<std::string>;

class ReportInheritance : public ::testing::Test {
public:
    void SetUp() override
    {
        snapshot = std::make_unique<layerSnapshot>();
        APPregisterLayers();
        ASSERT_EQ(DMstart(), 0);
        ASSERT_EQ(PRTcreateLibrary("repinherit-XXXXXX", "reports.lbs", dir, lib), 0);
    }
    void TearDown() override
    {
        APPcloseAllLibraries(true, true);
        DMstop();
        snapshot->restore();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // A report class of markers (a section type) and other fields (0), each on the line given,
    // its superclass and the sections it takes from it (all it has not of its own).
    CLASSREF make(const std::string& name, const std::vector<std::pair<int, int>>& fields, const std::string& super = "")
    {
        CLASSREF ref;
        ref.library = lib;
        EXPECT_EQ(lib->createClass(internal(name), 3, ref.number), 0);
        std::vector<int> own;
        {
            int error = 0;
            wrfmt f(lib, ref.number, true, &error);
            EXPECT_EQ(error, 0);
            for (auto [type, line] : fields) {
                EXPECT_EQ(WRFMTaddField(f, type ? WRkindDivider : REPkindTextObject, true, line, 100, 12, 1000, 0), 0);
                if (type) {
                    f.setFieldLong(WRfldSection, type);
                    if (type <= 24)
                        own.push_back(type <= 17 ? 212 + type : 219 + type);
                }
            }
            f.saveClass(true);
        }
        if (!super.empty()) {
            fldvalbuf v;
            v.setChar(internal(super), 0);
            EXPECT_EQ(lib->writeClassColumn(ref.number, LIBcolSuperclass, v), 0);
            int error = 0;
            std::unique_ptr<APPFMT> f(APPFMTnewFormatForClass(lib, ref.number, error));
            EXPECT_EQ(error, 0);
            f->inheritAllBut(own);
            f->saveClass(true);
        }
        return ref;
    }
    static layout linesOf(wrfmt& f)
    {
        layout out;
        for (WRFMTsetCurrentField(f, 0); WRFMTnextField(f);) {
            crb* r = WRFMTcurrentFieldRecord(f);
            std::string s = f.fieldKind(r) == WRkindDivider ? "m" + std::to_string(r->getLong(WRfldSection)) : "f";
            s += "@" + std::to_string(r->getLong(WRfldTop));
            if (int depth = int(f.getLineOrigin(f.currentField()) >> 16))
                s += "^" + std::to_string(depth);
            out.push_back(s);
        }
        return out;
    }
    layout printed(const CLASSREF& cls)
    {
        int error = 0;
        std::unique_ptr<wrfmt> f = REPopenRunFormat(cls, error);
        EXPECT_EQ(error, 0);
        return f ? linesOf(*f) : layout{};
    }
    layout stored(const CLASSREF& cls)
    {
        int error = 0;
        wrfmt f(cls.library, cls.number, true, &error);
        return linesOf(f);
    }

    std::unique_ptr<layerSnapshot> snapshot;
    std::string dir;
    tqappfile* lib = nullptr;
};

// rBase: a record heading (lines 1-2), a record section (3-5, one empty line), totals (6-7), end.
const std::vector<std::pair<int, int>> base = {{3, 1}, {0, 2}, {13, 3}, {0, 4}, {24, 6}, {0, 7}, {25, 8}};

TEST_F(ReportInheritance, ASubclassWithoutLinesPrintsEverySectionOfItsSuperclass)
{
    make("rBase", base);
    CLASSREF sub = make("rSub", {}, "rBase");
    EXPECT_EQ(printed(sub), (layout{"m3@1^1", "f@2^1", "m13@3^1", "f@4^1", "m24@6^1", "f@7^1", "m25@8"}))
        << "the sections keep their lines, the empty one included, above the end of the report";
    EXPECT_TRUE(stored(sub).empty()) << "the subclass itself is not changed";
}

TEST_F(ReportInheritance, OwnSectionsStayAndInheritedOnesTakeTheirPlaceInSectionOrder)
{
    make("rBase", base);
    // Its own record section of three lines, and a page header the superclass does not have.
    CLASSREF sub = make("rSub", {{2, 1}, {0, 2}, {13, 3}, {0, 4}, {0, 5}, {25, 6}}, "rBase");
    EXPECT_EQ(printed(sub), (layout{"m2@1", "f@2", "m3@3^1", "f@4^1", "m13@5", "f@6", "f@7", "m24@8^1", "f@9^1",
                                     "m25@10"}));
    EXPECT_EQ(stored(sub), (layout{"m2@1", "f@2", "m13@3", "f@4", "f@5", "m25@6"}));
}

TEST_F(ReportInheritance, ASectionComesFromTheNearestSuperclassThatHasIt)
{
    make("rBase", base);
    make("rMiddle", {{13, 1}, {0, 2}, {25, 3}}, "rBase");
    CLASSREF sub = make("rSub", {{3, 1}, {0, 2}, {0, 3}}, "rMiddle");
    EXPECT_EQ(printed(sub), (layout{"m3@1", "f@2", "f@3", "m13@4^1", "f@5^1", "m24@6^2", "f@7^2", "m25@8"}))
        << "the record section of rMiddle, the totals of rBase";
}

TEST_F(ReportInheritance, AClassWithoutSuperclassOrWithEverySectionOfItsOwnPrintsAsItIs)
{
    CLASSREF plain = make("rBase", base);
    EXPECT_EQ(printed(plain), stored(plain));
    CLASSREF full = make("rFull", {{3, 1}, {0, 2}, {13, 3}, {0, 4}, {24, 5}, {25, 6}}, "rBase");
    EXPECT_EQ(printed(full), stored(full));
}

TEST_F(ReportInheritance, TheLineSectionOfMarkersAndOtherLines)
{
    CLASSREF cls = make("rBase", {{3, 1}, {0, 2}, {26, 3}, {25, 4}});
    int error = 0;
    APPFMT f(cls.library, cls.number, error);
    EXPECT_EQ(REPlineSection(f, 1), 3);
    EXPECT_EQ(REPlineSection(f, 2), REPsecPosition) << "a field marks no section";
    EXPECT_EQ(REPlineSection(f, 3), REPsecPosition) << "a position marker splits a section";
    EXPECT_EQ(REPlineSection(f, 4), REPsecEnd);
    EXPECT_EQ(REPlineSection(f, 5), REPsecPosition) << "no such line";
}

}  // namespace
