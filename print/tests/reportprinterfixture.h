// Test support for the report printer: a report class built in the test (its sections, fields and
// markers), fake data the run reads, and a fixture that runs a class over records and keeps the
// document it printed.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "calc/fieldref.h"
#include "calc/services.h"
#include "datafile/dmforwards.h"
#include "datafile/threadctx.h"
#include "core/locale.h"
#include "print/chardest.h"
#include "print/destination.h"
#include "print/exportwriter.h"
#include "print/job.h"
#include "print/services.h"
#include "print/printapi.h"
#include "print/repinst.h"
#include "print/repposition.h"
#include "print/reportprinter.h"
#include "print/tests/document_support.h"
#include "rows/crb.h"
#include "rows/qlist.h"
#include "values/tests/support.h"
#include "values/displayformat.h"
#include "windows/fieldmake.h"
#include "windows/services.h"
#include "windows/winnums.h"
#include "windows/wrfmt.h"

namespace reporttest {


// Hash variables #n held by the test.
class fakeData final : public repdata {
public:
    void read(const FVALREF& ref, fldval& out) override
    {
        auto it = vars.find(ref.getNumber());
        if (it == vars.end())
            out.setEmptyChar(0);
        else
            out.assign(it->second);
    }
    void assign(const FVALREF& ref, fldval& value) override
    {
        fldvalbuf& v = vars[ref.getNumber()];
        v.freeData();
        v.assign(value);
        v.makeOwnCopy();
    }
    void set(int n, double x)
    {
        fldvalbuf v;
        v.setNum(x, 0);
        assign(FVALREF(REFkindHash, std::int16_t(n)), v);
    }
    void setText(int n, const char* s)
    {
        fldvalbuf v;
        ::setText(v, s);
        assign(FVALREF(REFkindHash, std::int16_t(n)), v);
    }
    void setNull(int n)
    {
        fldvalbuf v;
        v.setNull(fftNumber, 0);
        assign(FVALREF(REFkindHash, std::int16_t(n)), v);
    }
    // Calculations the test knows, by their text.
    bool evaluate(const std::string& calculation, int, fldval& out) override
    {
        auto it = calcs.find(calculation);
        if (it == calcs.end())
            return false;
        it->second(*this, out);
        return true;
    }
    // Print methods of fields, by the field's identifier.
    bool callFieldMethod(std::int32_t field, fldval* args, int count, fldval& result) override
    {
        auto it = fieldMethods.find(field);
        if (it == fieldMethods.end())
            return false;
        result.setBool(it->second(args, count) ? fvbYes : fvbNo, 0);
        return true;
    }
    // The report's own methods, by id: their answer.
    bool hasMethod(int id) override { return methods.count(id) != 0; }
    bool callMethod(int id, std::vector<fldval*>& args, fldval& result) override
    {
        result.setBool(methods[id](args) ? fvbYes : fvbNo, 0);
        return true;
    }
    double number(int n) { return vars[n].getNum(); }
    std::map<int, std::function<bool(std::vector<fldval*>&)>> methods;
    // Print methods of fields and sections: the area, then a field's value.
    std::map<std::int32_t, std::function<bool(fldval* args, int count)>> fieldMethods;
    std::map<int, fldvalbuf> vars;
    std::map<std::string, std::function<void(fakeData&, fldval&)>> calcs;
};

// A report class under construction: fields are appended in order.
struct reportClass {
    reportClass() : format(std::make_unique<wrfmt>(nullptr, nullptr, true)) {}

    std::int32_t marker(int type, int line)
    {
        EXPECT_EQ(WRFMTaddField(*format, WRkindDivider, true, line, 0, 0, 0, 0), 0);
        format->setFieldLong(WRfldSection, type);
        return WRFMTcurrentFieldIdent(*format);
    }
    // A text object showing a fixed text.
    void text(int line, const char* s, int left = 0)
    {
        EXPECT_EQ(WRFMTaddField(*format, REPkindTextObject, true, line, left, 12, 1000, 0), 0);
        WRFMTsetColumnBytes(WRFMTfieldRecordAt(*format, true), WRfldText, s);
    }
    // A data field showing #n.
    void data(int line, int n, std::initializer_list<int> flags = {}, int aggregate = 0, int left = 1500)
    {
        EXPECT_EQ(WRFMTaddField(*format, REPkindData, true, line, left, 12, 1000, 0), 0);
        CRBsetFieldRef(*WRFMTfieldRecordAt(*format, true), WRfldDataRef, nullptr, FVALREF(REFkindHash, std::int16_t(n)));
        for (int f : flags)
            REPsetFieldFlag(*format, f, true);
        format->setFieldLong(REPcolAggregate, aggregate);
    }
    // A data field of #n (0: none) with a calculation (column 11) and a display format.
    void calculated(int line, int n, const char* calculation, const char* display = "", int left = 1500)
    {
        if (n)
            data(line, n, {REPflagCalculated}, 0, left);
        else {
            EXPECT_EQ(WRFMTaddField(*format, REPkindData, true, line, left, 12, 1000, 0), 0);
            REPsetFieldFlag(*format, REPflagCalculated, true);
        }
        WRFMTsetColumnBytes(WRFMTfieldRecordAt(*format, true), WRfldText, tokens(calculation));
        displayFormat(display);
    }
    // The display format of the field just added, stored as the class keeps it.
    void displayFormat(const char* text, int kind = FMTkindNumber)
    {
        format->setFieldLong(REPcolFormatMode, kind);
        WRFMTstoreFieldFormat(*format, REPcolDisplayFormat, kind, text);
    }
    // The print-if calculation of the marker just added.
    void printIf(const char* calculation)
    {
        WRFMTsetColumnBytes(WRFMTfieldRecordAt(*format, true), REPcolPrintIf, tokens(calculation));
    }
    // A text object whose text holds flagged calculations, stored as the class keeps it.
    void textWithCalculations(int line, const char* s, int left = 0)
    {
        text(line, "", left);
        WRFMTsetColumnBytes(WRFMTfieldRecordAt(*format, true), WRfldText, tokens(s, REPcalcFlaggedText));
    }
    // A calculation in its stored form (one that does not tokenize is kept as written).
    std::string tokens(const char* calculation, int form = REPcalcWhole)
    {
        std::string out;
        const auto* text = reinterpret_cast<const unsigned char*>(calculation);
        if (!WRFMTtokenizeText(*format, text, std::int32_t(std::strlen(calculation)), out, form))
            out = calculation;
        return out;
    }
    std::unique_ptr<wrfmt> format;
};

class ReportRunTest : public DocumentTest {
public:
    void SetUp() override
    {
        setUpForReports(settings);
    }
    void TearDown() override
    {
        if (printer && REPisActivePrinter(printer))
            printer->close(true);
        DocumentTest::TearDown();
    }

    void start(reportClass& c, repdata* source = nullptr)
    {
        ASSERT_EQ(REPopenPrinter(std::move(c.format), settings, params, source ? source : &data, printer), 0);
        doc = printer->document();
        opened.push_back(doc);
    }
    void record() { ASSERT_TRUE(printer->printRecord(true)); }
    // A record of a group (#1) with an amount (#4).
    void groupRecord(const char* group, double amount)
    {
        data.setText(1, group);
        data.set(4, amount);
        record();
    }
    // Records whose #4 counts from 1 to n.
    void numberedRecords(int n)
    {
        for (int i = 1; i <= n; ++i) {
            data.set(4, i);
            record();
        }
    }
    struct placedObject {
        std::string text;
        PRIposition at;  // absolute
    };
    // The objects of a page, where they ended up.
    static std::vector<placedObject> placed(PRIdocument& d, std::int32_t page)
    {
        std::vector<placedObject> out;
        int e = 0;
        qlist* objects = PRIdocObjectList(d, page, e);
        for (std::int32_t r = 1; objects && r <= objects->rowCount(); ++r) {
            PRIobject o;
            fldvalbuf v;
            PRIdocReadObject(d, *objects, r, o, v);
            placedObject p{textOf(v), {}};
            EXPECT_EQ(PRIdocAbsolutePosition(d, o.position, p.at), 0);
            out.push_back(p);
        }
        return out;
    }
    void end()
    {
        printer->endPrint(true);
        EXPECT_FALSE(REPisActivePrinter(printer));
        printer = nullptr;
    }
    // Every text printed, page after page.
    std::vector<std::string> printed()
    {
        std::vector<std::string> all;
        for (std::int32_t p = 1; p <= PRIdocPageCount(doc); ++p)
            for (std::string& t : texts(*doc, p))
                all.push_back(t);
        return all;
    }
    void sortOn(int n, int hash, bool subtotals = true, bool newPage = false)
    {
        params.sort[n].ref = FVALREF(REFkindHash, std::int16_t(hash));
        params.sort[n].subtotals = subtotals;
        params.sort[n].newPage = newPage;
        params.sortCount = std::max(params.sortCount, n);
    }

    PRIsettings settings;
    repprintparams params;
    fakeData data;
    repprintobj* printer = nullptr;
    PRIdocument* doc = nullptr;
};

// Record heading, subtotal headings and subtotals of three levels, record and totals.
inline reportClass threeLevelClass()
{
    reportClass c;
    c.marker(REPsecRecordHeading, 1);
    c.text(2, "RH");
    for (int level = 1; level <= 3; ++level) {
        c.marker(REPsecFirstSubHeading + level - 1, 2 * level + 1);
        c.text(2 * level + 2, ("H" + std::to_string(level)).c_str());
    }
    c.marker(REPsecRecord, 9);
    c.text(10, "R");
    for (int level = 3; level >= 1; --level) {
        c.marker(23 - level, 17 - 2 * level);
        c.text(18 - 2 * level, ("S" + std::to_string(level)).c_str());
    }
    c.marker(REPsecTotals, 17);
    c.text(18, "T");
    c.marker(REPsecEnd, 19);
    return c;
}

inline std::string joined(const std::vector<std::string>& v)
{
    std::string s;
    for (const std::string& t : v)
        s += (s.empty() ? "" : " ") + t;
    return s;
}


}  // namespace reporttest
