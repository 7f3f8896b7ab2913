// The numbered service operations of the design item: their answers by operation, the switches
// they keep, and the rows of class lists with their kind filter.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/command.h"
#include "core/errnums.h"
#include "core/queue.h"
#include "core/services.h"
#include "library/errnums.h"
#include "library/libfile.h"
#include "notation/classicons.h"
#include "notation/classitem.h"
#include "notation/designitem.h"
#include "notation/designsvc.h"
#include "notation/errnums.h"
#include "notation/params.h"
#include "notation/tests/libfixture.h"
#include "notation/tests/support.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "values/fldval.h"

namespace {

RECREF noContext;

// Runs service op with the arguments (parameters 3 on) into result, which starts as integer 77,
// so that an operation that leaves it shows 77.
void service(int32_t op, std::vector<fldval*> arguments, fldval& result, const RECREF& ctx = noContext)
{
    std::unique_ptr<notationitem> design(NOTnewDesignItem(nullptr));
    fldvalbuf services, number;
    services.setConst(int16_t(NOTconstObjectFirst + NOTdesignObjectService));
    number.setLong(op);
    std::vector<fldval*> params = {&services, &number};
    params.insert(params.end(), arguments.begin(), arguments.end());
    notationparams p(design.get(), &ctx, params.data(), -static_cast<int32_t>(params.size()));
    result.setLong(77);
    design->callMethod(NOTidServiceCall, NOTidValue, 0, p, result);
}

int32_t serviceLong(int32_t op, std::vector<fldval*> arguments, const RECREF& ctx = noContext)
{
    fldvalbuf result;
    service(op, std::move(arguments), result, ctx);
    return result.getLong();
}

TEST(DesignServices, OperationsAnswerByTheirTable)
{
    fldvalbuf zero, one, thirteen, knownName, unknownName;
    zero.setLong(0);
    one.setLong(1);
    thirteen.setLong(13);
    knownName.setChar(str255("$name", STRtagInternal), 0);
    unknownName.setChar(str255("$nosuchname", STRtagInternal), 0);
    struct {
        int32_t op;
        std::vector<fldval*> arguments;
        int32_t expected;  // 77: the result is left as it was
    } cases[] = {
        // Numbers that are no operation answer 0.
        {12, {}, 0}, {24, {}, 0}, {99, {}, 0}, {110, {}, 0}, {129, {}, 0}, {500, {}, 0},
        {102, {}, 1}, {131, {}, 32},
        {109, {&knownName}, 1}, {109, {&unknownName}, 0},
        // Operations whose tool is not here answer as for a missing target.
        {20, {}, 77}, {18, {}, 0}, {31, {}, 0}, {34, {}, 1},
        // A library operation without a library item does nothing.
        {9, {&one}, 1}, {22, {&one}, 77}, {14, {&one}, 1},
        // A class operation without a class item.
        {10, {&one}, 77}, {19, {&one}, 0}, {45, {&one}, 0}, {140, {&one}, 0}, {141, {&one}, 1},
        // No design object 5 has an action; the notifications go nowhere.
        {16, {&one}, 0}, {55, {&one}, 77}, {138, {&one}, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serviceLong(c.op, c.arguments), c.expected) << "operation " << c.op;
    // Setting 13 has no key: an empty text. Setting 32 reads group 8, key 1014 (none here).
    fldvalbuf text;
    service(50, {&thirteen}, text);
    EXPECT_EQ(text.type(), fftChar);
    EXPECT_EQ(textOf(text), "");
}

// The pump and list switches answer their old value; the browser option reads back as set.
TEST(DesignServices, SwitchesAnswerTheirOldValue)
{
    fldvalbuf zero, one, number;
    zero.setLong(0);
    one.setLong(1);
    for (int32_t op : {63, 64}) {
        serviceLong(op, {&zero});
        EXPECT_EQ(serviceLong(op, {&one}), 0) << op;
        EXPECT_EQ(serviceLong(op, {&one}), 1) << op;
        EXPECT_EQ(serviceLong(op, {&zero}), 1) << op;
    }
    serviceLong(41, {&one});
    EXPECT_EQ(serviceLong(42, {}), 1);
    serviceLong(41, {&zero});
    EXPECT_EQ(serviceLong(42, {}), 0);
    number.setLong(0x1234);
    serviceLong(101, {&number});
    EXPECT_EQ(NOTdesignState().fieldDefaultNumber & 0xff, 0x34);
    NOTdesignState().fieldDefaultNumber = 65541;
}

// 65 brings the menu commands' states up to date; 66 hands a copy of a list of files to the
// command that opens them, first of the main queue's work; anything but a list queues nothing.
TEST(DesignServices, MenuStatesAndAFileListGoToTheirCommands)
{
    SVCservices core = SVCserviceTable(), saved = core;
    int updates = 0;
    core.commands.updateMenuStates = [&] { ++updates; };
    SVCsetServices(core);
    serviceLong(65, {});
    EXPECT_EQ(updates, 1);
    SVCsetServices(saved);

    const bool ownQueue = !EVTmainQueue();
    if (ownQueue)
        EVTcreateMainQueue();
    qeventqueue* queue = EVTmainQueue();
    queue->clear();
    fldvalbuf notAList;
    notAList.setLong(3);
    serviceLong(66, {&notAList});
    EXPECT_EQ(queue->head(), nullptr);

    std::vector<LSTcolumnDesc> columns{{fftChar, 0, 255, 0}, {fftChar, 0, 255, 0}, {20, 0, 0, 0}};
    qlist* files = qlist::newFromDef(columns.data());
    int32_t row = 0;
    ASSERT_EQ(files->addRow(&row), 0);
    fldvalbuf name, type, held;
    name.setChar(str255("orders.df1", STRtagInternal), 0);
    type.setChar(str255("df1", STRtagInternal), 0);
    files->putColVal(row, 1, name);
    files->putColVal(row, 2, type);
    held.setList(files, true, false);
    serviceLong(66, {&held});
    ASSERT_NE(queue->head(), nullptr);
    ASSERT_EQ(queue->head()->kind, EVTkindCommand);
    auto* command = static_cast<qcmdevent*>(queue->head());
    EXPECT_EQ(command->command, ACMDopenFilesByType);
    auto* handed = static_cast<qlist*>(command->data);
    ASSERT_NE(handed, nullptr);
    EXPECT_NE(handed, files) << "the command owns a copy";
    EXPECT_EQ(handed->rowCount(), 1);
    fldvalbuf cell;
    handed->getColVal(1, 2, fftChar, 0, cell);
    EXPECT_EQ(textOf(cell), "df1");
    delete handed;
    command->data = nullptr;
    queue->clear();
    if (ownQueue)
        EVTdeleteMainQueue();
}

class DesignClassLists : public LibNotation {
protected:
    // A class list of 15 columns: texts, with the class in 11, the number in 13 and the hidden
    // flag in 15.
    std::unique_ptr<qlist> classList()
    {
        std::vector<LSTcolumnDesc> columns;
        for (int c = 1; c <= 15; ++c) {
            int32_t type = c == 11 ? fftItemRef : c == 13 ? fftInteger : c == 15 ? fftBool : fftChar;
            columns.push_back({type, 0, c == 11 || c == 13 || c == 15 ? 0 : 255, 0});
        }
        columns.push_back({20, 0, 0, 0});
        return std::unique_ptr<qlist>(qlist::newFromDef(columns.data()));
    }
    std::string cell(qlist& list, int32_t row, int column)
    {
        fldvalbuf v;
        list.getColVal(row, column, fftChar, 0, v);
        return text(v);
    }
};

// A filter lets a kind through by its bit; a kind without a bit always passes, so a filter with
// no bits lists only those.
TEST_F(DesignClassLists, RowsFollowTheKindFilter)
{
    const int32_t window = makeClass(lib, "wOrders", LIBkindWindow);
    const int32_t report = makeClass(lib, "rOrders", LIBkindReport);
    const int32_t folder = makeClass(lib, "Sales", LIBkindFolder);
    ASSERT_TRUE(window && report && folder);
    struct {
        uint32_t filter;
        std::vector<std::string> listed;
    } cases[] = {
        {0, {"Sales"}},
        {1u << NOTkindFilterBit(LIBkindWindow), {"wOrders", "Sales"}},
        {(1u << NOTkindFilterBit(LIBkindWindow)) | (1u << NOTkindFilterBit(LIBkindReport)),
         {"wOrders", "rOrders", "Sales"}},
    };
    for (const auto& c : cases) {
        auto list = classList();
        for (int32_t number : {window, report, folder}) {
            int32_t row = 0;
            NOTclassListAddRow(*list, CLASSREF{lib, number}, row, c.filter, true);
        }
        std::vector<std::string> listed;
        for (int32_t r = 1; r <= list->rowCount(); ++r)
            listed.push_back(cell(*list, r, 2));
        EXPECT_EQ(listed, c.listed) << "filter " << c.filter;
    }
    // Without the filter every class gets its row: its number, the class itself, not hidden.
    auto list = classList();
    int32_t row = 0;
    EXPECT_FALSE(NOTclassListAddRow(*list, CLASSREF{lib, report}, row, 0, false));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(cell(*list, row, 13), std::to_string(report));
    fldvalbuf hidden, item;
    list->getColVal(row, 15, fftBool, 0, hidden);
    EXPECT_EQ(hidden.getBool(), fvbNo);
    list->getColVal(row, 11, fftItemRef, 0, item);
    notationitem* cls = item.getItemRef(false, true);
    ASSERT_NE(cls, nullptr);
    ASSERT_EQ(cls->kind(), NOTkindClass);
    EXPECT_EQ(static_cast<APPFMTclassItem*>(cls)->ref().number, report);
}

// A class list row shows the class's icon and overlay: the icon its kind gives unless the class
// has its own (the top four bits of which are no part of the number), the overlay of a hidden
// class before that of a flagged one.
TEST_F(DesignClassLists, RowsShowTheClassIconAndItsOverlay)
{
    const int32_t window = makeClass(lib, "wPlain", LIBkindWindow);
    const int32_t file = makeClass(lib, "fHidden", LIBkindFile);
    const int32_t code = makeClass(lib, "cFlagged", LIBkindCode);
    const int32_t own = makeClass(lib, "wOwnIcon", LIBkindWindow);
    ASSERT_EQ(lib->setClassFlags(file, LIBflagHidden | NOTclassFlagOverlay), 0);
    ASSERT_EQ(lib->setClassFlags(code, NOTclassFlagOverlay), 0);
    fldvalbuf icon;
    icon.setLong(int32_t(0xF0000123u));
    ASSERT_EQ(lib->writeClassColumn(own, 14, icon), 0);
    struct {
        int32_t number;
        int32_t icon, overlay;
        std::string texts;
    } cases[] = {
        {window, NOTiconWindowClass, 0, "\x1b\x08" "000006A8#"},
        {file, NOTiconFileClass, NOToverlayHidden, "\x1b\x08" "000006A6#" "\x1b\x08" "00000894#"},
        {code, NOTiconCodeClass, NOToverlayFlagged, "\x1b\x08" "000006AD#" "\x1b\x08" "00000649#"},
        {own, 0x123, 0, "\x1b\x08" "00000123#"},
    };
    for (const auto& c : cases) {
        auto list = classList();
        int32_t row = 0;
        ASSERT_FALSE(NOTclassListAddRow(*list, CLASSREF{lib, c.number}, row, 0, false));
        fldvalbuf number, overlay;
        list->getColVal(row, NOTcolIcon, fftInteger, 0, number);
        list->getColVal(row, NOTcolOverlay, fftInteger, 0, overlay);
        EXPECT_EQ(number.getLong(), c.icon) << c.number;
        EXPECT_EQ(overlay.getLong(), c.overlay) << c.number;
        EXPECT_EQ(cell(*list, row, NOTcolIconTexts), c.texts) << c.number;
        // The service answers the same icon for the class item.
        auto item = itemValue(APPFMTnewClassItem(ctx, lib, c.number, lib->getClassKind(c.number), nullptr, 0));
        EXPECT_EQ(serviceLong(56, {item.get()}, ctx), c.icon) << c.number;
    }
    // The library's own record counts as a system table; a kind without an icon and no class
    // leave the icon columns empty.
    int kind = LIBkindLibraryRecord;
    EXPECT_EQ(NOTclassIcon(nullptr, 0, kind), NOTiconSystemTableClass);
    EXPECT_EQ(kind, LIBkindSystemTable);
    auto list = classList();
    int32_t row = 0;
    ASSERT_EQ(list->addRow(&row), 0);
    NOTsetClassRowIcons(nullptr, 0, 0, *list, row);
    EXPECT_EQ(cell(*list, row, NOTcolIconTexts), "");
    EXPECT_EQ(cell(*list, row, NOTcolIcon), "0");
    EXPECT_EQ(cell(*list, row, NOTcolOverlay), "0");
}

// A class renamed without asking, then deleted; a window class without instances has none open.
TEST_F(DesignClassLists, ClassesAreRenamedAndDeleted)
{
    const int32_t window = makeClass(lib, "wOld", LIBkindWindow);
    auto item = itemValue(APPFMTnewClassItem(ctx, lib, window, LIBkindWindow, nullptr, 0));
    auto newName = textValue("wNew");
    auto dontAsk = longValue(1);
    EXPECT_EQ(serviceLong(140, {item.get()}, ctx), 0);
    EXPECT_EQ(serviceLong(19, {item.get(), newName.get(), dontAsk.get()}, ctx), 1);
    str255 name;
    lib->getClassName(window, name);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), size_t(name.length())), "wNew");
    EXPECT_EQ(serviceLong(45, {item.get()}, ctx), 1);
    EXPECT_FALSE(lib->classExists(window));
    EXPECT_EQ(serviceLong(45, {item.get()}, ctx), 0) << "a class that is gone";
}

// Whether a class can be subclassed and printed goes by its kind; a hidden class cannot be
// printed.
TEST_F(DesignClassLists, SubclassAndPrintAnswersGoByKind)
{
    const int32_t window = makeClass(lib, "wOne", LIBkindWindow);
    const int32_t file = makeClass(lib, "fOne", LIBkindFile);
    const int32_t code = makeClass(lib, "cOne", LIBkindCode);
    struct {
        int32_t number;
        int kind;
        int32_t subclass, printable;
    } cases[] = {{window, LIBkindWindow, 1, 1}, {file, LIBkindFile, 0, 1}, {code, LIBkindCode, 0, 1}};
    for (const auto& c : cases) {
        auto item = itemValue(APPFMTnewClassItem(ctx, lib, c.number, c.kind, nullptr, 0));
        EXPECT_EQ(serviceLong(10, {item.get()}, ctx), c.subclass) << c.kind;
        EXPECT_EQ(serviceLong(11, {item.get()}, ctx), c.printable) << c.kind;
    }
    lib->setClassFlags(window, lib->getClassFlags(window) | LIBflagHidden);
    auto hidden = itemValue(APPFMTnewClassItem(ctx, lib, window, LIBkindWindow, nullptr, 0));
    EXPECT_EQ(serviceLong(11, {hidden.get()}, ctx), 0);
}

}  // namespace

namespace {

// A list of named columns (character, or integer for names starting with "n"), with rows of
// values given as texts.
std::unique_ptr<qlist> namedList(const std::vector<std::string>& names, const std::vector<std::vector<std::string>>& rows)
{
    auto list = std::make_unique<qlist>(LSTstandard);
    for (const std::string& n : names) {
        fftdesc type{n[0] == 'n' ? fftInteger : fftChar, 0, n[0] == 'n' ? 0 : 100};
        list->addColumn(nullptr, type);
        str255 name(n.c_str(), STRtagInternal);
        list->setColumnTypeAndName(list->colCount(), nullptr, &name);
    }
    for (const auto& row : rows) {
        int32_t r = 0;
        list->addRow(&r);
        for (size_t c = 0; c < row.size(); ++c) {
            fldvalbuf v;
            v.setChar(str255(row[c].c_str(), STRtagInternal), 0);
            list->putColVal(r, int(c) + 1, v);
        }
    }
    return list;
}

std::string cellText(qlist& list, int32_t row, int column)
{
    fldvalbuf v;
    list.getColVal(row, column, fftChar, 0, v);
    return textOf(v);
}

// Columns pair by name and type, whatever their order; a source row value copies one row, and a
// target row value is filled without a row added.
TEST(DesignLists, CopyByNamesPairsColumnsByNameAndType)
{
    auto source = namedList({"city", "nCount", "note"}, {{"Lyon", "4", "a"}, {"Graz", "7", "b"}});
    auto target = namedList({"nCount", "city", "other", "note2"}, {});
    ASSERT_EQ(NOTcopyListByNames(*source, *target), 0);
    ASSERT_EQ(target->rowCount(), 2);
    EXPECT_EQ(cellText(*target, 1, 1), "4");
    EXPECT_EQ(cellText(*target, 1, 2), "Lyon");
    EXPECT_EQ(cellText(*target, 2, 2), "Graz");
    EXPECT_EQ(cellText(*target, 2, 3), "") << "no source column of that name";

    // Same name, other type: not paired.
    auto words = namedList({"city"}, {{"Bern"}});
    auto numbers = namedList({"nX"}, {});
    str255 city("city", STRtagInternal);
    numbers->setColumnTypeAndName(1, nullptr, &city);
    ASSERT_EQ(NOTcopyListByNames(*words, *numbers), 0);
    EXPECT_EQ(numbers->rowCount(), 1);
    EXPECT_EQ(cellText(*numbers, 1, 1), "0") << "a character column does not fill an integer one";

    auto row = namedList({"city", "nCount"}, {{"Oslo", "2"}});
    row->setIsRow(true);
    auto many = namedList({"city"}, {{"Rome"}});
    ASSERT_EQ(NOTcopyListByNames(*row, *many), 0);
    ASSERT_EQ(many->rowCount(), 2) << "a row value copies exactly one row";
    EXPECT_EQ(cellText(*many, 2, 1), "Oslo");

    auto into = namedList({"nCount", "city"}, {});
    into->setIsRow(true);
    ASSERT_EQ(NOTcopyListByNames(*source, *into), 0);
    EXPECT_EQ(into->rowCount(), 1) << "a row value gets no row added";
    EXPECT_EQ(cellText(*into, 1, 2), "Graz") << "each source row fills the one row in turn";
}

}  // namespace
