// The order a whole report puts its records in: the values of a sort field compared with the
// field's options.
#include <gtest/gtest.h>

#include <string>

#include "print/reportprinter.h"
#include "print/reportrun.h"
#include "windows/wrfmt.h"
#include "values/fldval.h"
#include "values/tests/support.h"

namespace {

struct sortValue {
    enum { number, text, null } kind;
    double x = 0;
    const char* s = "";
};

void make(const sortValue& v, fldval& out)
{
    if (v.kind == sortValue::number)
        out.setNum(v.x, 0);
    else if (v.kind == sortValue::text)
        setText(out, v.s);
    else
        out.setNull(fftChar, 0);
}

}  // namespace

TEST(ReportRunOrder, SortValuesCompareWithTheFieldsOptions)
{
    const sortValue one{sortValue::number, 1}, two{sortValue::number, 2}, none{sortValue::null};
    const sortValue apple{sortValue::text, 0, "apple"}, bigApple{sortValue::text, 0, "APPLE"},
        pear{sortValue::text, 0, "Pear"};
    const struct {
        const char* name;
        sortValue a, b;
        bool descending, ignoreCase;
        int order;
    } cases[] = {
        {"numbers", one, two, false, false, -1},
        {"numbers descending", one, two, true, false, 1},
        {"equal numbers", two, two, true, false, 0},
        {"NULL first", none, one, false, false, -1},
        {"NULL last when descending", none, one, true, false, 1},
        {"two NULLs", none, none, false, false, 0},
        {"texts without case", apple, bigApple, false, true, 0},
        {"texts without case in order", pear, bigApple, false, true, 1},
        {"texts without case descending", apple, pear, true, true, 1},
    };
    for (const auto& c : cases) {
        repsortfield f;
        f.descending = c.descending;
        f.ignoreCase = c.ignoreCase;
        fldvalbuf a, b;
        make(c.a, a);
        make(c.b, b);
        EXPECT_EQ(REPcompareSortValues(f, a, b), c.order) << c.name;
    }
}

// The layout a report class keeps becomes the print parameters of its run: measures from
// thousandths of an inch to micrometres, columns only in column mode, the export format.
TEST(ReportRunOrder, TheClassesLayoutSettingsBecomeThePrintParameters)
{
    wrfmt format(nullptr, nullptr, true);
    WRFMTreportProps props;
    WRFMTgetReportProperties(format, props);
    props.col1 = 500;    // left margin
    props.col17 = 1250;  // right
    props.col2 = 750;    // top
    props.col3 = 2000;   // bottom
    props.col8 = 3000;   // column width
    props.col4 = 100;    // record spacing
    props.col5 = 3;      // repeat count
    props.col7 = 2;
    props.col6 = false;
    WRFMTsetReportProperties(format, props);
    repprintparams p;
    REPparamsFromClass(format, p);
    EXPECT_EQ(p.leftMargin, 12700);
    EXPECT_EQ(p.rightMargin, 31750);
    EXPECT_EQ(p.topMargin, 19050);
    EXPECT_EQ(p.bottomMargin, 50800);
    EXPECT_EQ(p.columnWidth, 76200);
    EXPECT_EQ(p.recordSpacing, 2540);
    EXPECT_EQ(p.recordCopies, 3);
    EXPECT_FALSE(p.columnMode);
    EXPECT_EQ(p.columns, 0) << "columns count only in column mode";
    EXPECT_FALSE(p.exportRun);
    props.col6 = true;
    props.col10 = 2;
    WRFMTsetReportProperties(format, props);
    REPparamsFromClass(format, p);
    EXPECT_TRUE(p.columnMode);
    EXPECT_EQ(p.columns, 2);
    EXPECT_TRUE(p.exportRun);
    EXPECT_EQ(p.exportFormat, 2);
}
