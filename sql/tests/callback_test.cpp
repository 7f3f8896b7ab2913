// The host callback: errors and their texts, the catalog lists of the calling method's file
// classes, the types it refuses, and names a module passes without their end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "calc/services.h"
#include "calc/vartable.h"
#include "core/errors.h"
#include "core/file.h"
#include "core/texts.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "rows/recdef.h"
#include "sql/callback.h"
#include "sql/componentsql.h"
#include "sql/errnums.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "sql/damproto.h"
#include "sql/requests.h"
#include "sql/tests/damfixture.h"

namespace {

class Callback : public FileClassTest {
protected:
    void SetUp() override
    {
        FileClassTest::SetUp();
        useFileClasses({{5, "CUST"}, {7, "ORDERS"}}, [](int32_t kind) -> recdef* {
            if (kind != 5 && kind != 7)
                return nullptr;
            recdef* def = columnsNamed({"NAME", "", "CITY"});
            RECDEFsetColumnDesc(*def, 3, str80("Where", STRtagInternal));
            RECDEFsetColumnFlags(*def, 3, RECDEFgetColumnFlags(def, 3) | 1);  // NOT NULL
            return def;
        });
        SQLthreadStateOf().methodContext = ctx;
        SQLmakeCurrent(session("A"), true);
    }
    void TearDown() override
    {
        SQLmakeCurrent(nullptr, false);
        SQLfreeCallbackLists(SQLthreadStateOf());
        SQLthreadStateOf().methodContext = RECREF{};
        SQLclearError();
        FileClassTest::TearDown();
    }
    // Type 7: the code and the text.
    std::pair<int, std::string> lastError()
    {
        DAMcbErrorText record{};
        EXPECT_EQ(DAMcallback(eDAMcbErrorText, &record), 0);
        return {record.code, record.text ? record.text : ""};
    }
    static std::string text(int number)
    {
        str255 t;
        RESloadString(number, t);
        return textOf(t);
    }
};

TEST_F(Callback, ErrorsAndTheirTexts)
{
    DAMcbErrorCode code{8810};
    EXPECT_EQ(DAMcallback(eDAMcbSetError, &code), 0);
    EXPECT_EQ(lastError(), std::make_pair(8810, text(8810)));
    code.code = -8838;
    DAMcallback(eDAMcbSetError, &code);
    EXPECT_EQ(lastError(), std::make_pair(8838, text(8838)));
    SQLclearError();
    EXPECT_EQ(lastError(), std::make_pair(0, text(8800)));
    // Types that do nothing answer 0 and leave the error alone; 15 and 16 are refused.
    code.code = 8810;
    DAMcallback(eDAMcbSetError, &code);
    for (int type : {12, 17, 20, -3})
        EXPECT_EQ(DAMcallback(type, nullptr), 0) << type;
    EXPECT_EQ(lastError().first, 8810);
    for (int type : {15, 16}) {
        EXPECT_EQ(DAMcallback(type, nullptr), -1) << type;
        EXPECT_EQ(lastError().first, 8851) << type;
    }
    // Without an active connection nothing runs.
    SQLmakeCurrent(nullptr, false);
    EXPECT_EQ(DAMcallback(eDAMcbSetError, &code), 8853);
    EXPECT_EQ(DAMcallback(eDAMcbTables, nullptr), 8853);
}

TEST_F(Callback, TheCallingMethodsTablesAndTheirColumns)
{
    DAMcbTables tables{};
    ASSERT_EQ(DAMcallback(eDAMcbTables, &tables), 0);
    std::vector<std::string> names;
    for (DAMtableEntry* e = tables.first; e; e = e->next)
        names.emplace_back(e->name, e->nameLength);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"CUST", "ORDERS"}));
    DAMcbListKind kind{1};
    EXPECT_EQ(DAMcallback(eDAMcbFreeList, &kind), 0);
    EXPECT_EQ(SQLthreadStateOf().tables, nullptr);

    DAMcbColumns columns{};
    std::strcpy(columns.table, "cust");
    ASSERT_EQ(DAMcallback(eDAMcbColumns, &columns), 0);
    std::vector<std::string> got;
    for (DAMcolumnEntry* e = columns.first; e; e = e->next)
        got.push_back(std::string(e->name, e->nameLength) + ":" + std::to_string(e->column) + ":" +
                      std::string(e->description, e->descriptionLength) + ":" + std::to_string(e->nullable));
    // Unnamed columns are not listed; a NOT NULL column takes no null.
    EXPECT_EQ(got, (std::vector<std::string>{"NAME:1::1", "CITY:3:Where:0"}));
    EXPECT_EQ(textOf(SQLthreadStateOf().tableName), "cust");

    // An unknown table, and a name that fills its field without an end, leave 8838.
    std::strcpy(columns.table, "nosuch");
    EXPECT_EQ(DAMcallback(eDAMcbColumns, &columns), -1);
    EXPECT_EQ(lastError(), std::make_pair(8838, text(8838)));
    EXPECT_EQ(columns.first, nullptr);
    std::memset(columns.table, 'A', sizeof columns.table);
    EXPECT_EQ(DAMcallback(eDAMcbColumns, &columns), -1);
    EXPECT_EQ(lastError().first, 8838);
    DAMcbIndexes indexes{};
    std::memset(indexes.table, 'C', sizeof indexes.table);
    EXPECT_EQ(DAMcallback(eDAMcbIndexes, &indexes), -1);
    std::strcpy(indexes.table, "ORDERS");
    indexes.filter = 2;
    EXPECT_EQ(DAMcallback(eDAMcbIndexes, &indexes), 0);
    EXPECT_EQ(indexes.first, nullptr);  // no indexes defined
}

// A failure whose text the data manager composed (error 101) hands over that text.
TEST_F(Callback, AComposedErrorKeepsItsText)
{
    ERRsetComposed(str80("The file is busy", STRtagInternal), 1234);
    SQLthreadStateOf().errorCode = 101;
    SQLthreadStateOf().errorText = ERRcomposedText;
    EXPECT_EQ(lastError(), std::make_pair(101, std::string("The file is busy")));
}

// A statement tree must hold its own size; one that does not is refused before any record is read.
TEST_F(Callback, AStatementTreeWithoutItsSizeIsRefused)
{
    uint8_t tree[45] = {7};
    DAMcbExecute execute{tree, 0, nullptr, nullptr};
    EXPECT_EQ(DAMcallback(eDAMcbExecute, &execute), -1);
    EXPECT_EQ(lastError().first, 8851);
    EXPECT_EQ(execute.cursor, nullptr);
}

// A module calls back inside its own call, while the command's connection is active.
TEST_F(Callback, AModuleCallsBackInsideItsCall)
{
    SQLmakeCurrent(nullptr, false);
    SQLsession* s = loggedOn("B", "testdam");
    ASSERT_NE(s, nullptr);
    setScript("18 0 callback=8 code=8838\n");
    SQLmakeCurrent(s, true);
    SQLsendCommand(*s, str80("<PING>", STRtagInternal));
    SQLmakeCurrent(nullptr, false);
    ASSERT_FALSE(lines().empty());
    EXPECT_NE(lines().back().find("callback=0 error=8838:" + text(8838)), std::string::npos) << lines().back();
}

// A module's own native data file: its file classes are the tables while it is open; closing it
// brings the calling method's back.
// A data file with one file class, PEOPLE (ID, NAME).
void makePeopleFile(const std::string& path)
{
    str255 file(path.c_str(), STRtagOs);
    ASSERT_EQ(DMcreateDataFile(file, FILEfolder(), false, false, nullptr), 0);
    DMfileRef* ref = nullptr;
    ASSERT_EQ(DMopenDataFile(ref, file, FILEfolder(), false, false, 0), 0);
    int error = 0;
    recdef* def = RECDEFinit(error);
    RECDEFsetColumnType(*def, 1, fftdesc{fftInteger, 0, 0});
    RECDEFsetColumnName(*def, 1, str80("ID", STRtagInternal));
    RECDEFsetColumnType(*def, 2, fftdesc{fftChar, 0, 40});
    RECDEFsetColumnName(*def, 2, str80("NAME", STRtagInternal));
    int32_t slot = 0;
    ASSERT_EQ(DMdbNewSlot(ref, str255("PEOPLE", STRtagInternal), *def, slot), 0);
    RECDEFdelete(def);
    DMcloseDataFile(ref);
}

TEST_F(Callback, ACatalogDataFileGivesItsTables)
{
    makePeopleFile((dir / "CATALOG.DF1").string());

    auto tableNames = [] {
        DAMcbTables tables{};
        EXPECT_EQ(DAMcallback(eDAMcbTables, &tables), 0);
        std::vector<std::string> names;
        for (DAMtableEntry* e = tables.first; e; e = e->next)
            names.emplace_back(e->name, e->nameLength);
        DAMcbListKind kind{1};
        DAMcallback(eDAMcbFreeList, &kind);
        std::sort(names.begin(), names.end());
        return names;
    };
    DAMcbFileName name{};
    std::snprintf(name.name, sizeof name.name, "%s", (dir / "CATALOG.DF1").string().c_str());
    ASSERT_EQ(DAMcallback(eDAMcbOpenFile, &name), 0);
    EXPECT_EQ(tableNames(), (std::vector<std::string>{"PEOPLE"}));
    DAMcbColumns columns{};
    std::strcpy(columns.table, "people");
    ASSERT_EQ(DAMcallback(eDAMcbColumns, &columns), 0);
    std::vector<std::string> got;
    for (DAMcolumnEntry* e = columns.first; e; e = e->next)
        got.push_back(std::string(e->name, e->nameLength) + ":" + std::to_string(e->hostType));
    EXPECT_EQ(got, (std::vector<std::string>{"ID:26", "NAME:21"}));
    std::strcpy(columns.table, "CUST");  // the method's own file classes are not the catalog's
    EXPECT_EQ(DAMcallback(eDAMcbColumns, &columns), -1);
    EXPECT_EQ(DAMcallback(eDAMcbCloseFile, nullptr), 0);
    EXPECT_EQ(tableNames(), (std::vector<std::string>{"CUST", "ORDERS"}));

    // A file that is not there is the data file's error, with the text the file layer composed
    // for it; a name without its end is refused.
    std::snprintf(name.name, sizeof name.name, "%s", (dir / "MISSING.DF1").string().c_str());
    EXPECT_EQ(DAMcallback(eDAMcbOpenFile, &name), -1);
    EXPECT_EQ(lastError(), std::make_pair(1201, text(1201)));
    std::ofstream((dir / "BROKEN.DF1").string()) << std::string(3000, 'z');
    std::snprintf(name.name, sizeof name.name, "%s", (dir / "BROKEN.DF1").string().c_str());
    EXPECT_EQ(DAMcallback(eDAMcbOpenFile, &name), -1);
    auto [code, message] = lastError();
    EXPECT_NE(code, 0);
    EXPECT_EQ(message, text(code));
    std::memset(name.name, 'x', sizeof name.name);
    EXPECT_EQ(DAMcallback(eDAMcbOpenFile, &name), -1);
    EXPECT_EQ(lastError().first, 8851);
    // A remote name without its server takes the default one: without a default it does not
    // parse (1201); with one the server is tried and cannot be reached (1258).
    FILEsetProgramFolder(dir.string() + "/");
    std::snprintf(name.name, sizeof name.name, "xkb://CATALOG.DF1");
    EXPECT_EQ(DAMcallback(eDAMcbOpenFile, &name), -1);
    EXPECT_EQ(lastError().first, 1201);
    str255 settings;
    RESloadString(20950, settings);
    std::ofstream((dir / textOf(settings)).string()) << "SERVER=127.0.0.1:9\n";
    EXPECT_EQ(DAMcallback(eDAMcbOpenFile, &name), -1);
    EXPECT_EQ(lastError().first, 1258);
    FILEsetProgramFolder("");
    EXPECT_EQ(tableNames(), (std::vector<std::string>{"CUST", "ORDERS"}));
}

// A component opens its database on a session of its own, works on it through the services (and
// learns the session's name) and closes it again; the session that was current stays current, and a file that does not open
// leaves no session behind.
TEST_F(Callback, AComponentWorksOnASessionOfItsOwn)
{
    makePeopleFile((dir / "SHOP.DF1").string());
    SQLsession* before = SQLglobals().SQLcurrentSession;
    ASSERT_NE(before, nullptr);
    DAMcbFileName name{};
    std::snprintf(name.name, sizeof name.name, "%s", (dir / "SHOP.DF1").string().c_str());
    str15 session;
    ASSERT_EQ(SQLSVCcallback(SQLSVCcodeOpen, session, &name), 0);
    ASSERT_FALSE(session.isEmpty());
    EXPECT_NE(SQLfindSessionByName(session), nullptr);
    EXPECT_EQ(SQLglobals().SQLcurrentSession, before);
    DAMcbTables tables{};
    ASSERT_EQ(SQLSVCcallback(eDAMcbTables, session, &tables), 0);
    ASSERT_NE(tables.first, nullptr);
    EXPECT_EQ(std::string(tables.first->name, tables.first->nameLength), "PEOPLE");
    DAMcbListKind kind{1};
    SQLSVCcallback(eDAMcbFreeList, session, &kind);
    // Code 20 tells the component its session's name.
    DAMcbSessionName named{};
    ASSERT_EQ(SQLSVCcallback(SQLSVCcodeSessionName, session, &named), 0);
    EXPECT_EQ(std::string(named.name, named.length),
              std::string(reinterpret_cast<const char*>(session.chars()), size_t(session.length())));
    str15 copy;
    copy = session;
    ASSERT_EQ(SQLSVCcallback(SQLSVCcodeClose, session, nullptr), 0);
    EXPECT_TRUE(session.isEmpty());
    EXPECT_EQ(SQLfindSessionByName(copy), nullptr);
    EXPECT_EQ(SQLglobals().SQLcurrentSession, before);
    EXPECT_EQ(SQLSVCcallback(eDAMcbTables, copy, &tables), SQLerrNoSessionForServices);

    std::snprintf(name.name, sizeof name.name, "%s", (dir / "MISSING.DF1").string().c_str());
    int sessions = 0;
    for (SQLsession* s = SQLglobals().SQLsessionList; s; s = s->next)
        ++sessions;
    EXPECT_NE(SQLSVCcallback(SQLSVCcodeOpen, session, &name), 0);
    EXPECT_TRUE(session.isEmpty());
    int after = 0;
    for (SQLsession* s = SQLglobals().SQLsessionList; s; s = s->next)
        ++after;
    EXPECT_EQ(after, sessions);
    EXPECT_EQ(SQLglobals().SQLcurrentSession, before);
}

}  // namespace
