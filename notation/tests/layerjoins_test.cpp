// The joins the start-up makes between the notation and the layers around it, over a real
// library: stored paths whose steps embed calculations carried over to OS text, objects rebuilt
// from list cells, the connected file classes of a file class, file columns added and deleted
// through the class item, object instances answering their own properties, library date
// formats, and the national ordering lines of the settings store.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "calc/tokentext.h"
#include "core/charmap.h"
#include "core/services.h"
#include "library/classformat.h"
#include "library/filefmt.h"
#include "library/instance.h"
#include "library/objects.h"
#include "library/services.h"
#include "library/systables.h"
#include "notation/classitem.h"
#include "notation/indexitem.h"
#include "notation/instanceitem.h"
#include "notation/services.h"
#include "rows/recdef.h"
#include "notation/variableitem.h"
#include "notation/stepitems.h"
#include "notation/listitems.h"
#include "library/instancevars.h"
#include "notation/tests/libfixture.h"
#include "platform/settings.h"
#include "rows/qlist.h"
#include "values/dates.h"
#include "values/settings.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr char eOs = char(0xE9);

Bytes tokensOf(fldval& v)
{
    int kind = 0;
    const unsigned char* data = nullptr;
    int32_t n = 0;
    return v.getRefItem(kind, data, n) && data ? Bytes(data, data + n) : Bytes{};
}

class LayerJoins : public LibNotation {
protected:
    void SetUp() override
    {
        LibNotation::SetUp();
        CHRSETloadMaps();
    }
};

// The internal set's e acute, as the character maps give it.
uint8_t internalOf(char os)
{
    str255 t;
    t.set(&os, 1, STRtagOs);
    t.convertCharset(STRtagInternal);
    return t.length() == 1 ? t.chars()[0] : 0;
}

std::string textOf(fldval& v)
{
    const unsigned char* data = nullptr;
    int32_t n = 0;
    int encoding = 0;
    v.getCharPtr(data, n, encoding);
    return data ? std::string(reinterpret_cast<const char*>(data), size_t(n)) : std::string();
}

int storeOs(fldval& v, const RECREF& ctx, const std::string& text)
{
    int32_t from = 0, to = 0;
    return FVALsetRefItemFromText(v, ctx, 1, STRtagOs, text.data(), int32_t(text.size()), from, to);
}

TEST_F(LayerJoins, PathStepsWithCalculationsKeepThemInOsText)
{
    // Computed names and parameter lists embed calculations: the token bytes of the variable #S1
    // lie where the character maps differ and must stay, while the texts become OS bytes.
    const uint8_t eInternal = internalOf(eOs);
    ASSERT_NE(eInternal, 0);
    ASSERT_NE(eInternal, uint8_t(eOs));
    const std::string cases[] = {
        std::string("$root.[#S1+\"caf") + eOs + "\"].$x(#S1,\"" + eOs + "\")",
        std::string("$root.$libs.[#S1]"),
        std::string("$cinst.$x(#S1,1,\"") + eOs + eOs + "\")",
        std::string("$cinst.[\"a") + eOs + "\"].$x",
    };
    for (const std::string& os : cases) {
        SCOPED_TRACE(os);
        fldvalbuf v;
        ASSERT_EQ(storeOs(v, ctx, os), 0);
        Bytes internal = tokensOf(v);
        ASSERT_EQ(internal.at(0), 0x7E) << "a path";
        ASSERT_EQ(FVALitemTextToOs(v, ctx), 0);
        Bytes expected = internal;
        for (uint8_t& b : expected)
            if (b == eInternal)
                b = uint8_t(eOs);
        EXPECT_EQ(tokensOf(v), expected);

        // Both ways give one text: the converted tokens shown, and the text of the original
        // tokens converted to OS bytes (the writer only quotes the unknown name $x).
        Bytes converted = tokensOf(v);
        fldvalbuf shown, fromInternal;
        FVALsetCharFromTokens(shown, ctx, 1, converted.data(), int32_t(converted.size()));
        FVALsetCharFromTokens(fromInternal, ctx, 1, internal.data(), int32_t(internal.size()));
        str255 text;
        fromInternal.getChar(text);
        text.convertCharset(STRtagOs);
        std::string expectedText(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
        EXPECT_EQ(textOf(shown), expectedText);
        std::string unquoted = expectedText;
        for (size_t at; (at = unquoted.find('`')) != std::string::npos;)
            unquoted.erase(at, 1);
        EXPECT_EQ(unquoted, os);
    }
}

class ClassJoins : public LayerJoins {
protected:
    std::unique_ptr<notationitem> classItem(int32_t number, int kind)
    {
        return std::unique_ptr<notationitem>(APPFMTnewClassItem(ctx, lib, number, kind, nullptr, 0));
    }
    // The class number of the class item a result names (0 when none).
    static int32_t classOf(fldval& v)
    {
        notationitem* it = itemOf(v);
        return it && it->kind() == NOTkindClass ? static_cast<APPFMTclassItem*>(it)->ref().number : 0;
    }
    std::vector<int32_t> connections(int32_t number)
    {
        filefmt f(lib, number);
        std::vector<int32_t> out;
        int index = 0;
        for (int32_t n = 0; f.nextConnection(index, n);)
            out.push_back(n);
        return out;
    }
    std::vector<std::string> columnNames(int32_t number)
    {
        filefmt f(lib, number);
        std::vector<std::string> out;
        for (int c = 1; c <= f.columnCount(); ++c) {
            f.ensureColumn(c);
            str255 name;
            f.getColumnName(name);
            out.push_back(textOf(name));
        }
        return out;
    }
    static std::string textOf(const strxxx& s)
    {
        return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length()));
    }
    static bool yes(fldval& v) { return v.type() == fftBool ? v.getBool() == fvbYes : v.getLong() != 0; }

};

TEST_F(ClassJoins, ConnectedFileClassesAreTheFileClassFormatsOwnList)
{
    int32_t main = makeClass(lib, "main", 1), one = makeClass(lib, "one", 1), two = makeClass(lib, "two", 1);
    auto item = classItem(main, 1);
    fldvalbuf out;

    // Added through the notation, the format sees it; added through the format, the notation
    // lists it after the first.
    auto name = textValue("one");
    call(item.get(), 582, 44, 0, {name.get()}, out);
    EXPECT_EQ(classOf(out), one);
    EXPECT_EQ(connections(main), (std::vector<int32_t>{one}));
    {
        filefmt f(lib, main);
        ASSERT_EQ(f.setConnection(two, true), 0);
        ASSERT_EQ(f.saveClass(true), 0);
    }
    ask(item.get(), 582, 42, 0, out);
    EXPECT_EQ(classOf(out), one);
    auto first = itemValue(APPFMTnewClassItem(ctx, lib, one, 1, nullptr, 0));
    call(item.get(), 582, 47, 0, {first.get()}, out);
    EXPECT_EQ(classOf(out), two);

    // Removed through the notation: gone from the format's list.
    call(item.get(), 582, 49, 0, {first.get()}, out);
    EXPECT_TRUE(yes(out));
    EXPECT_EQ(connections(main), (std::vector<int32_t>{two}));
    call(item.get(), 582, 49, 0, {first.get()}, out);
    EXPECT_FALSE(yes(out)) << "not listed any more";
}

TEST_F(ClassJoins, ConnectionsStoredAsClassNumbersStayReadable)
{
    // A library written while the connections were a list of class numbers.
    int32_t main = makeClass(lib, "main", 1), one = makeClass(lib, "one", 1), two = makeClass(lib, "two", 1);
    {
        int error = 0;
        APPFMT f(lib, main, error);
        ASSERT_EQ(error, 0);
        crb* row = f.getPropertyRecord();
        ASSERT_NE(row, nullptr);
        ASSERT_TRUE(row->growColumns(5));
        const LSTcolumnDesc columns[] = {{fftInteger, 0, 0, 0}, {20, 0, 0, 0}};
        qlist* list = qlist::newFromDef(columns);
        int32_t r = 0;
        ASSERT_EQ(list->addRow(&r), 0);
        fldvalbuf number;
        number.setLong(two);
        ASSERT_EQ(list->assignCell(r, 1, number), 0);
        row->getFieldVal(5, true)->setList(list, true, false);
        row->markChanged(5);
        f.markSlotChanged(FMTslotProperties);
        ASSERT_EQ(f.saveClass(true), 0);
    }
    EXPECT_EQ(connections(main), (std::vector<int32_t>{two}));
    auto item = classItem(main, 1);
    fldvalbuf out;
    ask(item.get(), 582, 42, 0, out);
    EXPECT_EQ(classOf(out), two);

    // A change carries the list over to the format's form, keeping what it held.
    auto name = textValue("one");
    call(item.get(), 582, 44, 0, {name.get()}, out);
    EXPECT_EQ(classOf(out), one);
    EXPECT_EQ(connections(main), (std::vector<int32_t>{two, one}));
}

TEST_F(ClassJoins, AddingToTheColumnsGivesTheColumnAnIndexThroughTheFileClassFormat)
{
    int32_t file = makeClass(lib, "file", 1);
    auto item = classItem(file, 1);
    fldvalbuf out;
    auto indexOf = [](fldval& v) {
        auto* i = dynamic_cast<indexitem*>(itemOf(v));
        return i ? int(i->indexNumber()) : 0;
    };
    auto first = textValue("first");
    call(item.get(), 581, 44, 0, {first.get()}, out);
    EXPECT_EQ(indexOf(out), 1);

    // Two flags and a number go to a new column; a column indexed already adds nothing.
    auto second = textValue("second");
    auto on = longValue(1), off = longValue(0), attribute = longValue(7);
    call(item.get(), 581, 44, 0, {second.get(), on.get(), off.get(), attribute.get()}, out);
    EXPECT_EQ(indexOf(out), 2);
    call(item.get(), 581, 44, 0, {first.get()}, out);
    EXPECT_EQ(itemOf(out), nullptr);
    EXPECT_EQ(columnNames(file), (std::vector<std::string>{"first", "second"}));
    {
        filefmt f(lib, file);
        f.ensureColumn(2);
        bool a = false, b = true;
        f.getColumnFlags(a, b);
        EXPECT_TRUE(a);
        EXPECT_FALSE(b);
        EXPECT_EQ(f.getColumnAttr(), 7);
        EXPECT_EQ(f.indexOfColumn(1), 1);
        EXPECT_EQ(f.indexOfColumn(2), 2);
    }

    // Removing a member removes its index; the column stays.
    auto index = itemValue(NOTnewIndexItem(ctx, lib, file, 1, nullptr, 0));
    call(item.get(), 581, 49, 0, {index.get()}, out);
    EXPECT_TRUE(yes(out));
    EXPECT_EQ(columnNames(file), (std::vector<std::string>{"first", "second"}));
    {
        filefmt f(lib, file);
        EXPECT_EQ(f.indexCount(), 1);
        EXPECT_EQ(f.indexOfColumn(2), 1);
    }
    auto gone = itemValue(NOTnewIndexItem(ctx, lib, file, 5, nullptr, 0));
    call(item.get(), 581, 49, 0, {gone.get()}, out);
    EXPECT_FALSE(yes(out));
}

TEST_F(LayerJoins, ObjectCellsOfAListFromOutsideMakeOnlyObjects)
{
    int32_t objectClass = makeClass(lib, "ObjA", INSTkindObject);
    makeClass(lib, "TabA", INSTkindTable);
    std::vector<int> made;
    LIBservices s = LIBserviceTable();
    auto stored = s.newStoredInstance;
    s.newStoredInstance = [&made, stored](const CLASSREF& cls, int kind, crb& row) -> appinst* {
        made.push_back(kind);
        return stored ? stored(cls, kind, row) : nullptr;
    };
    LIBsetServices(std::move(s));

    str255 name;
    CLASSREF::fullName(CLASSREF{lib, objectClass}, name);
    int error = 0;
    objinst* object = OBJnewFromName(name, error);
    ASSERT_NE(object, nullptr);
    const LSTcolumnDesc columns[] = {{fftObject, 0, 0, 0}, {20, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    int32_t row = 0;
    ASSERT_EQ(list->addRow(&row), 0);
    {
        fldvalbuf cell;
        cell.setObject(object, true);
        ASSERT_EQ(list->putColVal(row, 1, cell), 0);
    }
    std::string bytes(size_t(list->packedSize(false)), '\0');
    list->packInto(reinterpret_cast<unsigned char*>(bytes.data()), false);
    size_t at = bytes.find("ObjA");
    ASSERT_NE(at, std::string::npos);
    // The same row naming a table class: no table instance is made (or closed) for the cell.
    std::string hostile = bytes;
    hostile.replace(at, 4, "TabA");

    struct readCase {
        const std::string& bytes;
        bool object;
        std::vector<int> made;
    };
    const readCase cases[] = {{bytes, true, {INSTkindObject}}, {hostile, false, {}}};
    for (const readCase& c : cases) {
        made.clear();
        int e = 0;
        std::unique_ptr<qlist> back(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(c.bytes.data()),
                                                         int32_t(c.bytes.size()), false, nullptr, e));
        ASSERT_EQ(e, 0);
        fldvalbuf value;
        back->getColVal(1, 1, fftObject, 0, value);
        EXPECT_EQ(value.getObjectInst() != nullptr, c.object);
        EXPECT_EQ(made, c.made);
    }
}

// An object kept in a list's row is made again from the row's bytes, with no task of its own: used
// through a cell of a list that an instance variable holds, it takes that instance's task, as an
// object held by the variable itself does (so its methods see that task's variables).
TEST_F(LayerJoins, AnObjectInARowTakesTheTaskOfTheInstanceHoldingTheList)
{
    int32_t holderClass = makeClass(lib, "Holder", INSTkindObject);
    int32_t objectClass = makeClass(lib, "ObjA", INSTkindObject);
    int error = 0;
    std::unique_ptr<recdef> def(RECDEFinit(error));
    ASSERT_EQ(error, 0);
    RECDEFsetColumnType(*def, 1, fftdesc{fftList, 0, 0});
    RECDEFsetColumnName(*def, 1, internal("iList"));
    ASSERT_EQ(INSTstoreClassVariableDef(lib, holderClass, REFkindInstanceVar, *def), 0);
    str255 name;
    CLASSREF::fullName(CLASSREF{lib, holderClass}, name);
    fldvalbuf holderValue, taskValue;
    holderValue.setObject(OBJnewFromName(name, error), true);
    taskValue.setObject(OBJnewFromName(name, error), true);
    objinst* holder = holderValue.getObjectInst();
    ASSERT_NE(holder, nullptr);
    holder->task = taskValue.getObjectInst();  // stands for the task the holder belongs to

    // The holder's list: one object column, one row holding an object.
    RECREF at;
    at.initInstance(static_cast<instlevel*>(holder), lib, holderClass);
    std::unique_ptr<notationitem> variable(NOTnewVariableItem(at, REFkindInstanceVar, 1, nullptr, 0));
    const LSTcolumnDesc columns[] = {{fftObject, 0, 0, 0}, {20, 0, 0, 0}};
    fldvalbuf listValue;
    listValue.setList(qlist::newFromDef(columns), true, true);
    fldvalbuf out;
    ASSERT_EQ(call(variable.get(), 9, 0, 0, {&listValue}, out), 1);
    qlist* list = LSTlistOfItem(variable.get(), true);
    ASSERT_NE(list, nullptr);
    CLASSREF::fullName(CLASSREF{lib, objectClass}, name);
    int32_t row = 0;
    ASSERT_EQ(list->addRow(&row), 0);
    {
        fldvalbuf cell;
        cell.setObject(OBJnewFromName(name, error), true);
        ASSERT_EQ(list->putColVal(row, 1, cell), 0);
    }
    list->unloadRow();

    std::unique_ptr<notationitem> cell(LSTnewCellItem(*list, 1, row, variable.get()));
    void* found = nullptr;
    ASSERT_TRUE(cell->getObjectRef(&found, nullptr, false));
    objinst* object = OBJfromLevel(found);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->task, holder->task);

    // A cell of a list held by a value, not a variable, leaves the object as it was made.
    RECREF kind;
    int32_t rootKind = 0;
    fldval* place = &listValue;
    std::unique_ptr<notationitem> loose(NOTnewValueRefItem(&place, false));
    EXPECT_FALSE(LSTrootVariable(loose.get(), kind, rootKind));
    EXPECT_TRUE(LSTrootVariable(cell.get(), kind, rootKind));
    EXPECT_EQ(rootKind, REFkindInstanceVar);
}

TEST_F(LayerJoins, AnObjectsPrivateClassComesBackOnlyFromTrustedRows)
{
    // An object that runs a private class stores the class record itself in its cell.
    int32_t objectClass = makeClass(lib, "ObjA", INSTkindObject);
    str255 name;
    CLASSREF::fullName(CLASSREF{lib, objectClass}, name);
    int error = 0;
    objinst* object = OBJnewFromName(name, error);
    ASSERT_NE(object, nullptr);
    ASSERT_TRUE(object->takePrivateCopyOf(CLASSREF{lib, objectClass}));
    const LSTcolumnDesc columns[] = {{fftObject, 0, 0, 0}, {20, 0, 0, 0}};
    std::unique_ptr<qlist> list(qlist::newFromDef(columns));
    int32_t row = 0;
    ASSERT_EQ(list->addRow(&row), 0);
    {
        fldvalbuf cell;
        cell.setObject(object, true);
        ASSERT_EQ(list->putColVal(row, 1, cell), 0);
    }
    std::string bytes(size_t(list->packedSize(false)), '\0');
    list->packInto(reinterpret_cast<unsigned char*>(bytes.data()), false);

    // A library's class record is trusted; a data file or a message is not.
    for (bool trusted : {true, false}) {
        int e = 0;
        std::unique_ptr<qlist> back(qlist::qlistFromData(reinterpret_cast<const unsigned char*>(bytes.data()),
                                                         int32_t(bytes.size()), false, nullptr, e, trusted));
        ASSERT_EQ(e, 0);
        fldvalbuf value;
        back->getColVal(1, 1, fftObject, 0, value);
        objinst* made = value.getObjectInst();
        EXPECT_EQ(made != nullptr, trusted);
        if (made) {
            EXPECT_TRUE(tqappfile::isCacheOnlyNumber(made->cls.number)) << "its own copy of the class";
        }
    }
}

TEST_F(LayerJoins, AnObjectInstanceAnswersItsOwnPropertiesThroughItsItem)
{
    int32_t objectClass = makeClass(lib, "ObjA", INSTkindObject);
    str255 name;
    CLASSREF::fullName(CLASSREF{lib, objectClass}, name);
    int error = 0;
    fldvalbuf holder;
    holder.setObject(OBJnewFromName(name, error), true);
    objinst* object = holder.getObjectInst();
    ASSERT_NE(object, nullptr);
    std::unique_ptr<notationitem> item(INSTnewItemRef(object, nullptr, 0));
    ASSERT_NE(item, nullptr);
    fldvalbuf out;
    ask(item.get(), OBJpropPrivateCopy, 0, 0, out);
    EXPECT_EQ(out.type(), fftBool);
    EXPECT_NE(out.getBool(), fvbYes) << "runs its library's class";
    ask(item.get(), OBJpropFirstReference, 0, 0, out);
    EXPECT_EQ(out.type(), fftObjRef);
    EXPECT_TRUE(out.isNull()) << "no reference made yet";
}

TEST_F(LayerJoins, DateFormatsComeFromTheLibrarysTable)
{
    ASSERT_GE(LIBdateFormatCount(*lib), 2);
    ASSERT_TRUE(LIBsetDateFormat(*lib, 2, internal("D.M.Y")));
    // Values: a date subtype naming format n uses the library's format n.
    str255 compiled;
    LIBgetDateFormat(*lib, 2, compiled, false);
    DATEcompileFormat(compiled, false);
    str255 viaValue;
    DATEdefaultFormat(2 * 8 + 3, viaValue);
    EXPECT_EQ(viaValue.length(), compiled.length());
    EXPECT_EQ(std::memcmp(viaValue.chars(), compiled.chars(), size_t(compiled.length())), 0);

    // File classes: a column's type text names the format.
    FILEFMTtype type;
    type.type.type = fftDate;
    type.type.subtype = 2 * 8 + 3;
    str255 text;
    FILEFMTtypeText(type, lib, text, true, false, true, nullptr);
    std::string shown(reinterpret_cast<const char*>(text.chars()), size_t(text.length()));
    EXPECT_NE(shown.find("D.M.Y"), std::string::npos) << shown;

    // A format number past the table falls back to the default.
    str255 fallback, standard;
    DATEdefaultFormat(29 * 8 + 3, fallback);
    FVALdefaultDateFormat(2, standard);
    EXPECT_EQ(fallback.length(), standard.length());
    EXPECT_EQ(std::memcmp(fallback.chars(), standard.chars(), size_t(standard.length())), 0);
}

TEST_F(LayerJoins, NationalOrderingLinesLiveInTheSettingsStore)
{
    // A settings store of the test's own.
    std::string home = path("config");
    std::string old = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    const LOCservices& locale = SVCserviceTable().locale;
    ASSERT_TRUE(locale.readSetting && locale.writeSetting);
    std::string value;
    EXPECT_FALSE(locale.readSetting("NATORD7", 79, value));
    locale.writeSetting("NATORD7", "Aa\xC0\xE0");
    EXPECT_TRUE(locale.readSetting("NATORD7", 79, value));
    EXPECT_EQ(value, "Aa\xC0\xE0");
    // The section of the national ordering, under the program's folder.
    std::string direct;
    EXPECT_GT(INIgetString(2, "NATORD7", direct, 80, true), 0);
    EXPECT_EQ(direct, value);
    // At most the characters asked for.
    EXPECT_TRUE(locale.readSetting("NATORD7", 2, value));
    EXPECT_EQ(value, "Aa");
    if (old.empty())
        ::unsetenv("XDG_CONFIG_HOME");
    else
        ::setenv("XDG_CONFIG_HOME", old.c_str(), 1);
}

}  // namespace
