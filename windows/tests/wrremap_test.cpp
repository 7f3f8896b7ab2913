// The fields of a window class through the reference passes over its variables: a variable that
// only a field shows is used, and renumbering or moving variables rewrites the fields' data
// references and the references in their texts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/startup.h"
#include "calc/valueref.h"
#include "core/file.h"
#include "exec/methodcopy.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/services.h"
#include "rows/crb.h"
#include "rows/recdef.h"
#include "windows/wrfmt.h"

namespace {

// Takes exactly length() bytes instead of looking for a terminator. As a std::string the name can
// be compared with literals and is printed readably when an expectation fails.
std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

// Gives each test a library file of its own in a fresh directory, holding one window class whose
// number is in number. The tests work in steps: save the variables, save a field that names some
// of them, remove the unused ones, then look again. Each step builds a new INSTFMT or wrfmt from
// lib and the class number, so a step that skips saveClass hands nothing on through its own
// object.
class WindowRemap : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Taken before the layers are registered, so that TearDown puts back the table as it stood
        // before the test.
        saved = LIBserviceTable();
        APPregisterLayers();
        // ZV_TEST_TMP replaces /tmp as the root. The mkdir result is ignored because the root
        // usually exists already; just its last level is created, so the parent has to be there.
        const char* base = std::getenv("ZV_TEST_TMP");
        std::string root = base ? base : "/tmp";
        ::mkdir(root.c_str(), 0777);
        // mkdtemp overwrites the six X characters in place, which is why it gets the writable
        // buffer of a local string.
        std::string templ = root + "/wremap-XXXXXX";
        dir = ::mkdtemp(templ.data());
        LIBopenArgs args;
        args.create = true;
        bool converted = false;
        std::string file = dir + "/W.LBS";
        ASSERT_EQ(lib.open(str255(file.c_str(), STRtagOs), FILEfolder(), args, converted), 0);
        ASSERT_EQ(lib.createClass(str255("wPets", STRtagInternal), WRclassWindow, number), 0);
    }
    void TearDown() override
    {
        // The library is closed first, while the services registered for the test are still in
        // place and before its file is deleted with the directory.
        lib.close();
        LIBsetServices(saved);
        std::filesystem::remove_all(dir);
    }
    // Builds a variable group in which a name's place in the list becomes its variable number,
    // counting from 1: in {"cUnused", "cName", "cOther", "cWeight"}, cName is 2 and cWeight is 4.
    // The numbers expected in the tests rest on this order.
    static recdef* group(std::initializer_list<const char*> names)
    {
        int error = 0;
        recdef* d = RECDEFinit(error);
        int c = 0;
        for (const char* n : names) {
            // The increment happens here, so the type set below goes to the same column as the
            // name.
            RECDEFsetColumnName(*d, ++c, str255(n, STRtagInternal));
            fftdesc type;
            type.type = 26;
            RECDEFsetColumnType(*d, c, type);
        }
        d->changed = 1;
        return d;
    }
    // Field 1 shows the variable named data; its text holds a calculation naming another.
    void addField(const char* data, const char* text)
    {
        // The class variables must be saved before this runs: the data name and the bracketed name
        // in the text are expected to become references to them by number.
        wrfmt w(&lib, number, false);
        ASSERT_EQ(WRFMTaddField(w, 0, true, 10, 10, 20, 80, 0), 0);
        ASSERT_EQ(w.setFieldDataName(reinterpret_cast<const unsigned char*>(data), int32_t(std::strlen(data))), 0);
        ASSERT_TRUE(WRFMTsetFieldText(w, reinterpret_cast<const unsigned char*>(text), int32_t(std::strlen(text))));
        w.saveClass(true);
    }
    // The variable number field 1 shows, and the numbers of the class variables its text names.
    void fieldNumbers(int& data, std::vector<int>& inText)
    {
        wrfmt w(&lib, number, false);
        WRFMTsetCurrentField(w, 1);
        FVALREF ref;
        // The kind is looked at only once the reference has been read. -1 stands for both a failed
        // read and a reference of another kind, and no variable has that number.
        data = w.getValueReference(WRFMTcurrentFieldRecord(w)->getFieldVal(WRfldDataRef, false), ref) &&
                       ref.getKind() == REFkindClassVar
                   ? ref.getNumber()
                   : -1;
        const std::string tokens = WRFMTgetFieldTextData(w);
        // Callers pass the same vector before and after the removal, so old numbers must go. The
        // scan tests i + 1 against the size, which keeps the number byte in range and copes with
        // an empty text. The cast to uint8_t matters because a plain char of 0x80 or more may be
        // negative and would not equal the marker.
        inText.clear();
        // A short reference token: 0x80 + kind, then the number.
        for (size_t i = 0; i + 1 < tokens.size(); ++i)
            if (uint8_t(tokens[i]) == (0x80 | REFkindClassVar))
                inText.push_back(uint8_t(tokens[i + 1]));
    }
    std::vector<std::string> classVars()
    {
        int error = 0;
        INSTFMT f(&lib, number, error);
        std::vector<std::string> out;
        recdef* d = f.getGroupVars(REFkindClassVar, false);
        // Names come out in column order, so the entry at index 0 is variable 1. A null group
        // gives an empty list, as the loop tests d before asking for its count.
        for (int c = 1; d && c <= RECDEFcolumnCount(d); ++c) {
            str255 n;
            RECDEFgetColumnName(*d, c, n);
            out.push_back(textOf(n));
        }
        return out;
    }

    LIBservices saved;
    std::string dir;
    tqappfile lib;
    int32_t number = 0;
};

// cWeight is named only by the field's data reference and cName only by its text, so each kind of
// reference has to keep its own variable. With variables 1 and 3 removed, cName goes from 2 to 1
// and cWeight from 4 to 2.
TEST_F(WindowRemap, VariablesShownByFieldsAreKeptAndRenumberedWithThem)
{
    {
        int error = 0;
        INSTFMT f(&lib, number, error);
        ASSERT_EQ(error, 0);
        f.setGroupVars(REFkindClassVar, group({"cUnused", "cName", "cOther", "cWeight"}), true, true);
        f.saveClass(true);
    }
    addField("cWeight", "Weight of [cName]");
    int data = 0;
    std::vector<int> inText;
    fieldNumbers(data, inText);
    // Fixes the starting numbers; without this a later match could come from a field that was
    // never set up as intended.
    ASSERT_EQ(data, 4);
    ASSERT_EQ(inText, std::vector<int>{2});
    {
        int error = 0;
        INSTFMT f(&lib, number, error);
        // Nothing else touches the class between the two readings of the field, so the new numbers
        // come from this pass.
        INSTFMTremoveUnusedVariables(f, true, false, true, false);
        f.saveClass(true);
    }
    EXPECT_EQ(classVars(), (std::vector<std::string>{"cName", "cWeight"}));
    fieldNumbers(data, inText);
    EXPECT_EQ(data, 2) << "cWeight was 4";
    EXPECT_EQ(inText, std::vector<int>{1}) << "cName was 2";
}

// A field's second stored text counts as one of its texts: a variable named only there is kept,
// and renumbering rewrites it.
TEST_F(WindowRemap, TheSecondTextOfAFieldKeepsAndRenumbersTheVariablesItNames)
{
    {
        int error = 0;
        INSTFMT f(&lib, number, error);
        ASSERT_EQ(error, 0);
        f.setGroupVars(REFkindClassVar, group({"cUnused", "cName", "cOther", "cWeight"}), true, true);
        f.saveClass(true);
    }
    addField("cWeight", "Weight of [cName]");
    {
        // The second text names cOther, the text cName: move the text's tokens over, name cOther in it.
        wrfmt w(&lib, number, false);
        WRFMTsetCurrentField(w, 1);
        const char* other = "Other [cOther]";
        ASSERT_TRUE(WRFMTsetFieldText(w, reinterpret_cast<const unsigned char*>(other), int32_t(std::strlen(other))));
        // The field's text serves as a tokenizer here. Its tokens must be read before the second
        // WRFMTsetFieldText replaces them; after that, cOther is named in the extra text alone.
        const std::string tokens = WRFMTgetFieldTextData(w);
        w.setFieldColumnBytes(WRfldExtraText, tokens);
        const char* name = "Weight of [cName]";
        ASSERT_TRUE(WRFMTsetFieldText(w, reinterpret_cast<const unsigned char*>(name), int32_t(std::strlen(name))));
        w.saveClass(true);
    }
    {
        int error = 0;
        INSTFMT f(&lib, number, error);
        INSTFMTremoveUnusedVariables(f, true, false, true, false);
        f.saveClass(true);
    }
    EXPECT_EQ(classVars(), (std::vector<std::string>{"cName", "cOther", "cWeight"}));
    wrfmt w(&lib, number, false);
    WRFMTsetCurrentField(w, 1);
    const std::string extra = w.fieldColumnBytes(WRfldExtraText);
    std::vector<int> named;
    for (size_t i = 0; i + 1 < extra.size(); ++i)
        if (uint8_t(extra[i]) == (0x80 | REFkindClassVar))
            named.push_back(uint8_t(extra[i + 1]));
    EXPECT_EQ(named, std::vector<int>{2}) << "cOther was 3";
}

// A subwindow whose class is named by a variable: the variable counts as used and renumbering
// rewrites the class calculation, so the copy still shows the class the variable names.
TEST_F(WindowRemap, ASubwindowsClassCalculationKeepsAndRenumbersTheVariableItNames)
{
    {
        int error = 0;
        INSTFMT f(&lib, number, error);
        ASSERT_EQ(error, 0);
        f.setGroupVars(REFkindClassVar, group({"cUnused", "cOther", "cClass"}), true, true);
        f.saveClass(true);
    }
    {
        wrfmt w(&lib, number, false);
        ASSERT_EQ(WRFMTaddField(w, WRkindSubwindow, true, 10, 10, 100, 200, 0), 0);
        // The calculation's tokens, made as $classname makes them.
        const char* calc = "[cClass]";
        std::string tokens;
        // Turns the calculation into tokens in a separate string, which then goes into the class
        // name column as bytes.
        ASSERT_TRUE(WRFMTtokenizeText(w, reinterpret_cast<const unsigned char*>(calc), int32_t(std::strlen(calc)), tokens));
        w.setFieldColumnBytes(WRfldClassName, tokens);
        w.saveClass(true);
    }
    {
        int error = 0;
        INSTFMT f(&lib, number, error);
        INSTFMTremoveUnusedVariables(f, true, false, true, false);
        f.saveClass(true);
    }
    EXPECT_EQ(classVars(), std::vector<std::string>{"cClass"});
    wrfmt w(&lib, number, false);
    WRFMTsetCurrentField(w, 1);
    const std::string calc = w.fieldColumnBytes(WRfldClassName);
    std::vector<int> named;
    for (size_t i = 0; i + 1 < calc.size(); ++i)
        if (uint8_t(calc[i]) == (0x80 | REFkindClassVar))
            named.push_back(uint8_t(calc[i + 1]));
    EXPECT_EQ(named, std::vector<int>{1}) << "cClass was 3";
}

// A combo box's list is a reference of its own: renumbering rewrites it and a variable that only
// the combo's list names is kept.
TEST_F(WindowRemap, TheListOfAComboBoxIsKeptAndRenumbered)
{
    {
        int error = 0;
        INSTFMT f(&lib, number, error);
        ASSERT_EQ(error, 0);
        f.setGroupVars(REFkindClassVar, group({"cUnused", "cList"}), true, true);
        f.saveClass(true);
    }
    // Reads the list name when set is null; otherwise sets it, saves the class and returns the
    // name from the same call's result. EXPECT_TRUE is used because ASSERT_TRUE returns without a
    // value, which a lambda returning a string does not allow.
    auto listName = [&](const char* set) {
        wrfmt w(&lib, number, false);
        fldval value, result;
        if (set)
            value.setChar(str255(set, STRtagInternal), 0);
        EXPECT_TRUE(w.fieldAttribute(1, WRpropListName, set ? 9 : 0, 0, set ? &value : nullptr, result));
        if (set)
            w.saveClass(true);
        str255 name;
        result.getChar(name);
        return textOf(name);
    };
    {
        wrfmt w(&lib, number, false);
        ASSERT_EQ(WRFMTaddField(w, WRkindCombo, true, 10, 10, 20, 100, 0), 0);
        w.saveClass(true);
    }
    listName("cList");
    // Reads through a new wrfmt, which shows that the name was saved with the class.
    ASSERT_EQ(listName(nullptr), "cList");
    {
        int error = 0;
        INSTFMT f(&lib, number, error);
        INSTFMTremoveUnusedVariables(f, true, false, true, false);
        f.saveClass(true);
    }
    EXPECT_EQ(classVars(), std::vector<std::string>{"cList"});
    wrfmt w(&lib, number, false);
    WRFMTsetCurrentField(w, 1);
    // The list's reference sits one level deeper than a field's data reference: it is field 1 of a
    // record held in the WRfldFrame column. The type is therefore checked before getCrb is used.
    fldval* kindRecord = WRFMTcurrentFieldRecord(w)->getFieldVal(WRfldFrame, false);
    ASSERT_TRUE(kindRecord && kindRecord->type() == fftCrb);
    FVALREF ref;
    ASSERT_TRUE(w.getValueReference(kindRecord->getCrb(false)->getFieldVal(1, false), ref));
    EXPECT_EQ(ref.getKind(), REFkindClassVar);
    EXPECT_EQ(ref.getNumber(), 1) << "cList was 2";
    EXPECT_EQ(listName(nullptr), "cList") << "the list's name is read from the renumbered reference";
}

// A report's sort fields are references of its settings: a variable only a sort field names is
// kept, and renumbering rewrites the reference.
TEST_F(WindowRemap, AReportsSortFieldFollowsTheVariableItNames)
{
    // The report is a second class in the same library, so this test uses its number instead of
    // the fixture's.
    int32_t report = 0;
    ASSERT_EQ(lib.createClass(str255("rPets", STRtagInternal), WRclassReport, report), 0);
    {
        int error = 0;
        INSTFMT f(&lib, report, error);
        ASSERT_EQ(error, 0);
        f.setGroupVars(REFkindClassVar, group({"cUnused", "cKey"}), true, true);
        f.saveClass(true);
    }
    {
        wrfmt r(&lib, report, true);
        WRFMTreportProps props;
        // The properties are read first and written back whole, so the settings other than this
        // sort entry keep their values.
        WRFMTgetReportProperties(r, props);
        fldvalbuf v;
        ASSERT_EQ(r.setValueName(v, reinterpret_cast<const unsigned char*>("cKey"), 4), 0);
        // The entry holds the reference as a value, made here from the buffer; WRFMTsetValue turns
        // it back into a buffer below, before getValueReference reads it.
        props.entries[1].reference = WRFMTvalueOf(v);
        WRFMTsetReportProperties(r, props);
        r.saveClass(true);
    }
    {
        int error = 0;
        INSTFMT f(&lib, report, error);
        INSTFMTremoveUnusedVariables(f, true, false, true, false);
        f.saveClass(true);
    }
    int error = 0;
    INSTFMT f(&lib, report, error);
    recdef* d = f.getGroupVars(REFkindClassVar, false);
    // These two checks stop the test before a null group is used or a missing first column is
    // read.
    ASSERT_TRUE(d);
    ASSERT_EQ(RECDEFcolumnCount(d), 1);
    str255 name;
    RECDEFgetColumnName(*d, 1, name);
    EXPECT_EQ(textOf(name), "cKey");
    wrfmt r(&lib, report, true);
    WRFMTreportProps props;
    WRFMTgetReportProperties(r, props);
    fldvalbuf v;
    WRFMTsetValue(v, props.entries[1].reference);
    FVALREF ref;
    ASSERT_TRUE(r.getValueReference(&v, ref));
    EXPECT_EQ(ref.getKind(), REFkindClassVar);
    EXPECT_EQ(ref.getNumber(), 1) << "cKey was 2";
}

}  // namespace
