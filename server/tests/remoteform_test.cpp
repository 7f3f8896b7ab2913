// Remote forms and the requests of a client that shows them: the form a connect opens, its
// variables numbered across its class levels, the rows a form writes into the reply, the form
// table's limit, the variable rows a client sends (checked before they are applied), events and
// method calls, opening forms and subforms, and the controls a client downloads.
//
// The form's methods are played by the test: a method call of the form (an event of a field, a
// "$" method by name) runs what the test gives for it.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <functional>
#include <map>


#include "core/byteorder.h"
#include "core/file.h"
#include "datafile/fileclass.h"
#include "exec/services.h"
#include "datafile/records.h"
#include "fields/styletable.h"
#include "library/systables.h"
#include "platform/shell.h"
#include "exec/tests/tasksupport.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "rows/qlist.h"
#include "rows/recdef.h"
#include "server/dispatch.h"
#include "server/dmwork.h"
#include "server/errnums.h"
#include "server/formrequests.h"
#include "server/remoteform.h"
#include "server/tracelog.h"
#include "server/tests/formlists.h"
#include "server/tests/shopfixture.h"
#include "values/fldval.h"
#include "windows/wrfmt.h"

namespace {

recdef* variables(std::initializer_list<std::tuple<const char*, int32_t, int>> columns)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    int c = 0;
    for (const auto& [name, type, subtype] : columns) {
        ++c;
        RECDEFsetColumnName(*def, c, text(name));
        fftdesc t{};
        t.type = decltype(t.type)(type);
        t.subtype = decltype(t.subtype)(subtype);
        RECDEFsetColumnType(*def, c, t);
    }
    return def;
}

class RemoteForms : public SRVTshopTest {
protected:
    void SetUp() override
    {
        SRVTshopTest::SetUp();
        remote = makeShopClass("Remote", INSTkindRemoteTask);
        base = makeShopClass("BaseForm", INSTkindRemoteForm);
        order = makeShopClass("Order", INSTkindRemoteForm);
        other = makeShopClass("Other", INSTkindRemoteForm);
        // Order has three variables of its own and two of its superclass.
        storeVariables(order, variables({{"iCount", fftInteger, 0}, {"iItem", fftList, 1}, {"iLines", fftList, 0}}));
        storeVariables(base, variables({{"iBase", fftChar, 0}, {"iThing", fftObject, 0}}));
        link(order, LIBcolSuperclass, "BaseForm");
        for (int32_t form : {order, base, other})
            link(form, LIBcolTaskClass, "Remote");
        // Methods the forms publish to the client.
        for (int32_t form : {order, other}) {
            int error = 0;
            INSTFMT f(shop, form, error);
            for (const char* name : {"$total", "hidden"}) {
                int m = f.allocateMethod(0);
                f.setPosition(0, m);
                f.setMethodName(text(name));
            }
            f.saveClass(true);
        }
        // Order shows three entry fields (events name them by number).
        {
            int error = 0;
            WRFMTremote f(shop, order, &error);
            ASSERT_EQ(error, 0);
            for (const char* name : {"eName", "eCity", "eNote"}) {
                ASSERT_EQ(WRFMTaddField(f, 6, true, 10, 20, 24, 200, 0), 0);
                f.setLineText(f.currentField(), text(name));
            }
            f.saveClass(true);
        }
        saved = LIBserviceTable();
        LIBservices s = saved;
        auto previous = s.runInstanceMethod;
        s.runInstanceMethod = [this, previous](instlevel& level, INSTcall& call) {
            auto* form = dynamic_cast<forminst*>(level.instance);
            if (form && call.line != 0 && call.number == INSTmethodEvent) {
                events.emplace_back(call.line, call.values ? call.values[0].getLong() : 0);
                if (onEvent)
                    onEvent(*form, call.line, call.result);
                return true;
            }
            if (call.name) {
                std::string name = textOf(*call.name);
                calls.push_back(name);
                if (call.result && name == "$total") {
                    int32_t sum = 0;
                    for (int i = 0; i < call.count; ++i)
                        sum += call.values[i].getLong();
                    call.result->setLong(sum);
                }
                return true;
            }
            return previous(level, call);
        };
        LIBsetServices(std::move(s));
    }
    void TearDown() override
    {
        RTfreeControls();
        LIBsetServices(saved);
        SRVTshopTest::TearDown();
    }

    int32_t makeShopClass(const std::string& name, int kind)
    {
        int32_t number = 0;
        EXPECT_EQ(shop->createClass(text(name), kind, number), 0);
        return number;
    }
    void storeVariables(int32_t number, recdef* def)
    {
        EXPECT_EQ(INSTstoreClassVariableDef(shop, number, INSTkindInstanceVars, *def), 0);
        RECDEFdelete(def);
    }
    void link(int32_t number, int column, const std::string& name)
    {
        fldvalbuf v;
        v.setChar(text(name), 0);
        ASSERT_EQ(shop->writeClassColumn(number, column, v), 0);
    }

    // Connects with the form class: the reply list; the task's id, serial and token are kept.
    std::unique_ptr<qlist> connect(const std::string& form = "Order", const std::string& platform = "WU")
    {
        auto request = makeList({{1, 0, 0, 0, 65541, 0},
                                 {3, "ZarvoLibrary", "SHOP"},
                                 {3, "ZarvoClass", form},
                                 {3, "ZarvoPlatform", platform}});
        SRVTreply r = run(SRVmessConnect, packed(*request));
        EXPECT_EQ(r.type, SRVmessRConnect) << r.payload;
        if (r.type != SRVmessRConnect)
            return nullptr;
        auto reply = unpacked(r.payload);
        taskId = integerAt(*reply, 1, 2);
        taskSerial = integerAt(*reply, 1, 3);
        token = textAt(*reply, 1, 5);
        task = TASKfindById(taskId, uint32_t(taskSerial));
        if (task)
            TASKrelease(task, task->serial);
        formId = integerAt(*reply, 6, 2);
        return reply;
    }
    // Row 1 of a request that names the task and form.
    Row taskRow(int32_t form, int32_t version = 65541)
    {
        return {1, taskId, taskSerial, form, version, 0, token};
    }
    SRVTreply request(uint16_t type, const std::vector<Row>& rows)
    {
        auto list = makeList(rows);
        return run(type, packed(*list));
    }
    forminst* form(int32_t id) { return task ? FORMfind(*task, id) : nullptr; }

    LIBservices saved;
    int32_t remote = 0, base = 0, order = 0, other = 0;
    int32_t taskId = 0, taskSerial = 0, formId = 0;
    std::string token;
    remotetaskinst* task = nullptr;
    std::vector<std::pair<int, int32_t>> events;  // (field, code)
    std::vector<std::string> calls;
    std::function<void(forminst& form, int field, fldval* result)> onEvent;
};

TEST_F(RemoteForms, AConnectOpensTheFormWithItsVariablesNumberedAcrossTheLevels)
{
    auto reply = connect();
    ASSERT_TRUE(reply);
    EXPECT_EQ(kinds(*reply), (std::vector<int32_t>{1, 2, 8, 7, 9, 37, 29}));
    ASSERT_NE(task, nullptr);
    forminst* f = form(formId);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->index, 0);
    EXPECT_EQ(FORMcurrent(*task), f);
    // Five variables: the form's own three, then the superclass's two; variable 4 is column 1 of
    // level 1.
    std::unique_ptr<qlist> defs = listAt(*reply, 6, 5);
    ASSERT_TRUE(defs);
    ASSERT_EQ(defs->rowCount(), 5);
    EXPECT_EQ(textAt(*defs, 4, 1), "iBase");
    EXPECT_EQ(integerAt(*defs, 4, 2), 1);
    EXPECT_EQ(integerAt(*defs, 4, 6), 1);
    EXPECT_EQ(integerAt(*defs, 2, 3), fftList);
    EXPECT_EQ(integerAt(*defs, 2, 4), 1);
    // The class data of a client from version 65541 is compressed behind its length.
    std::string classData = bytesAt(*reply, 6, 3);
    ASSERT_GT(classData.size(), 4u);
    EXPECT_GT(BYTEgetLongBE(reinterpret_cast<const uint8_t*>(classData.data())), 0u);
    // The form was constructed with the connect's parameters.
    EXPECT_TRUE(std::find(ran.begin(), ran.end(), std::pair<std::string, int>{"Order", INSTmethodConstruct}) !=
                ran.end());
}

// The class data goes prepared for the client: column 3 of every field row empty, and each
// field's calculation text (column 50 of its record) as text.
TEST_F(RemoteForms, TheClassDataGoesPreparedForTheClient)
{
    struct format : WRFMTremote {
        using WRFMTremote::WRFMTremote;
        qlist* fields() { return fieldList(false, false); }
    };
    const std::string plainText = "Total [upp(iCount)]";
    {
        int error = 0;
        format f(shop, order, &error);
        ASSERT_EQ(error, 0);
        WRFMTsetCurrentField(f, 1);
        std::string tokens;
        ASSERT_TRUE(WRFMTtokenizeText(f, reinterpret_cast<const unsigned char*>(plainText.data()),
                                      int32_t(plainText.size()), tokens, 16));
        f.setFieldColumnBytes(50, tokens);
        ASSERT_NE(f.fields(), nullptr);
        fldvalbuf kept;
        auto note = makeList({{1, "the designer's note"}});
        auto* copy = new qlist();
        copy->copyFrom(*note);
        kept.setList(copy, true, false);
        ASSERT_EQ(f.fields()->putColValGrow(1, 3, kept, false), 0);
        f.saveClass(true);
    }
    {
        int error = 0;
        format check(shop, order, &error);
        std::unique_ptr<qlist> held = listAt(*check.fields(), 1, 3);
        ASSERT_TRUE(held);
        ASSERT_EQ(held->rowCount(), 1);
    }
    auto reply = connect();
    ASSERT_TRUE(reply);
    std::string data = bytesAt(*reply, rowOf(*reply, RTrowFormData), 3);
    ASSERT_GT(data.size(), 4u);
    uLongf size = BYTEgetLongBE(reinterpret_cast<const uint8_t*>(data.data()));
    std::string plain(size_t(size), '\0');
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(plain.data()), &size,
                         reinterpret_cast<const Bytef*>(data.data() + 4), uLong(data.size() - 4)),
              Z_OK);
    auto cell = unpacked(plain);
    ASSERT_TRUE(cell);
    fldvalbuf v;
    cell->getColVal(1, 1, 127, 0, v);
    crb* record = v.getCrb(true);
    ASSERT_NE(record, nullptr);
    int error = 0;
    format sent(record, true, shop, &error);
    ASSERT_EQ(error, 0);
    WRFMTsetCurrentField(sent, 1);
    EXPECT_EQ(sent.fieldColumnBytes(50), plainText);
    str255 name;
    WRFMTcurrentFieldName(sent, name);
    EXPECT_EQ(textOf(name), "eName");
    ASSERT_NE(sent.fields(), nullptr);
    std::unique_ptr<qlist> emptied = listAt(*sent.fields(), 1, 3);
    EXPECT_TRUE(!emptied || emptied->rowCount() == 0);
    // The class itself keeps what it holds.
    format stored(shop, order, &error);
    std::unique_ptr<qlist> kept = listAt(*stored.fields(), 1, 3);
    ASSERT_TRUE(kept);
    EXPECT_EQ(textAt(*kept, 1, 2), "the designer's note");
}

// The connect reply carries the library's window font table and style table of the client's
// platform (a style only with its variant of that platform); an unknown platform letter gets both
// rows empty.
TEST_F(RemoteForms, TheFontAndStyleTablesOfTheClientsPlatform)
{
    std::vector<FONTTABLE::row> fonts(2);
    fonts[0].name.set("Liberation Sans", 15, STRtagNeutral);
    fonts[1].name.set("Liberation Mono", 15, STRtagNeutral);
    ASSERT_EQ(LIBwriteTableBlock(*shop, "#WIWFONTS", FONTTABLEwriteBlock(fonts)), 0);
    fldstyletable& styles = STYLEtable(*shop);
    if (!styles.styles)
        styles.initEmpty();
    int32_t heading = 0;
    ASSERT_TRUE(styles.addStyle("Heading", heading, false));
    ASSERT_TRUE(styles.setVariantLong(heading, 1, STYLEvarFontSize, 14));
    ASSERT_TRUE(styles.setVariantLong(heading, 3, STYLEvarFontSize, 12));

    auto reply = connect("Order", "WU");
    ASSERT_TRUE(reply);
    std::unique_ptr<qlist> fontList = listAt(*reply, rowOf(*reply, RTrowFontTable), 2);
    ASSERT_TRUE(fontList);
    ASSERT_EQ(fontList->rowCount(), 2);
    EXPECT_EQ(textAt(*fontList, 2, 1), "Liberation Mono");
    std::unique_ptr<qlist> styleList = listAt(*reply, rowOf(*reply, RTrowStyleTable), 2);
    ASSERT_TRUE(styleList);
    int32_t row = 0;
    for (int32_t r = 1; r <= styleList->rowCount(); ++r)
        if (textAt(*styleList, r, STYLEcolName) == "Heading")
            row = r;
    ASSERT_NE(row, 0);
    std::unique_ptr<qlist> variants = listAt(*styleList, row, STYLEcolVariants);
    ASSERT_TRUE(variants);
    ASSERT_EQ(variants->rowCount(), 1);
    EXPECT_EQ(integerAt(*variants, 1, STYLEvarPlatform), 1);
    EXPECT_EQ(integerAt(*variants, 1, STYLEvarFontSize), 14);

    reply = connect("Order", "QU");
    ASSERT_TRUE(reply);
    EXPECT_FALSE(listAt(*reply, rowOf(*reply, RTrowFontTable), 2));
    EXPECT_FALSE(listAt(*reply, rowOf(*reply, RTrowStyleTable), 2));
}

// A client that sends its version text gets row 28 with this program's; the names list comes
// only when the two differ.
TEST_F(RemoteForms, TheVersionRowCarriesTheNamesOnlyToAnotherVersion)
{
    auto ask = [this](const std::string& version) -> std::unique_ptr<qlist> {
        auto request = makeList({{1, 0, 0, 0, 65541, 0},
                                 {3, "ZarvoLibrary", "SHOP"},
                                 {3, "ZarvoClass", "Order"},
                                 {RTrowVersion, version}});
        SRVTreply r = run(SRVmessConnect, packed(*request));
        EXPECT_EQ(r.type, SRVmessRConnect) << r.payload;
        return r.type == SRVmessRConnect ? unpacked(r.payload) : nullptr;
    };
    auto reply = ask("0.9");
    ASSERT_TRUE(reply);
    int32_t row = rowOf(*reply, RTrowServerVersion);
    ASSERT_NE(row, 0);
    const std::string ours = textAt(*reply, row, 2);
    EXPECT_EQ(ours, APPstartup().version);
    std::unique_ptr<qlist> names = listAt(*reply, row, 5);
    ASSERT_TRUE(names);
    std::unique_ptr<qlist> ids = listAt(*names, 1, 1), constants = listAt(*names, 1, 2);
    ASSERT_TRUE(ids);
    ASSERT_TRUE(constants);
    EXPECT_EQ(textAt(*ids, 1, 1), "1:$name");
    EXPECT_EQ(constants->rowCount(), 99);

    reply = ask(ours);
    ASSERT_TRUE(reply);
    row = rowOf(*reply, RTrowServerVersion);
    ASSERT_NE(row, 0);
    EXPECT_FALSE(listAt(*reply, row, 5));
    // Without row 27 there is no row 28.
    reply = connect();
    ASSERT_TRUE(reply);
    EXPECT_EQ(rowOf(*reply, RTrowServerVersion), 0);
}

TEST_F(RemoteForms, RowsAFormWritesDuringAnEvent)
{
    ASSERT_TRUE(connect());
    // The event of field 3 sets a property of field 3, a URL with no target, the field to make
    // current, and asks to open the form "Order", which is open already.
    onEvent = [this](forminst& f, int field, fldval*) {
        std::vector<fldval*> none;
        fldvalbuf value, out, url, focus;
        int error = 0;
        value.setChar(text("red"), 0);
        EXPECT_TRUE(FORMattribute(f, field, 50, FORMopAssign, {&value}, out, error));
        url.setChar(text("http://example.invalid/next"), 0);
        EXPECT_TRUE(FORMattribute(f, 0, FORMidUrl, FORMopGet, {&url}, out, error));
        // Each answers kTrue to the method that asked.
        EXPECT_EQ(out.getBool(), fvbYes);
        focus.setLong(2);
        EXPECT_TRUE(FORMattribute(f, 0, FORMidFocus, FORMopGet, {&focus}, out, error));
        EXPECT_EQ(out.getBool(), fvbYes);
        EXPECT_TRUE(FORMattribute(f, field, 50, FORMopCanAssign, {}, out, error));
        EXPECT_EQ(out.getBool(), fvbYes);
        f.reply->formName = "Order";
        f.reply->formNameFlag = true;
        f.reply->formNamePending = true;
        // What a remote form does not support: error 101697 with text 1697.
        TASKclearErrorFlag();
        EXPECT_FALSE(FORMattribute(f, 0, 4242, FORMopGet, none, out, error));
        EXPECT_EQ(error, FORMerrUnsupported);
        str255 pending;
        EXPECT_TRUE(TASKerrorText(pending));
        EXPECT_EQ(textOf(pending), SRVTtext(FORMtextUnsupported));
        TASKclearErrorFlag();
    };
    SRVTreply r = request(SRVmessEvent, {taskRow(formId), {RTrowClick, formId, 3, 77, 0}});
    ASSERT_EQ(r.type, SRVmessREvent) << r.payload;
    auto reply = unpacked(r.payload);
    EXPECT_EQ(events, (std::vector<std::pair<int, int32_t>>{{3, 3}}));
    int32_t property = rowOf(*reply, FORMrowProperty);
    ASSERT_NE(property, 0);
    EXPECT_EQ(integerAt(*reply, property, 2), formId);
    EXPECT_EQ(integerAt(*reply, property, 3), 3);
    EXPECT_EQ(integerAt(*reply, property, 4), 50);
    EXPECT_EQ(textAt(*reply, property, 5), "red");
    int32_t url = rowOf(*reply, FORMrowUrl);
    ASSERT_NE(url, 0);
    EXPECT_EQ(textAt(*reply, url, 2), "http://example.invalid/next");
    EXPECT_EQ(textAt(*reply, url, 3), "");
    int32_t focus = rowOf(*reply, FORMrowFocus);
    ASSERT_NE(focus, 0);
    EXPECT_EQ(integerAt(*reply, focus, 2), formId);
    EXPECT_EQ(integerAt(*reply, focus, 3), 2);
    EXPECT_EQ(bytesAt(*reply, focus, 4), "");
    EXPECT_EQ(integerAt(*reply, focus, 5), 0) << "not during a leave event";
    int32_t shown = rowOf(*reply, FORMrowShowOpenForm);
    ASSERT_NE(shown, 0);
    EXPECT_EQ(integerAt(*reply, shown, 2), formId);
    EXPECT_EQ(rowOf(*reply, FORMrowOpenNamed), 0);

    // Outside a request nothing is written: the assignment itself is unsupported.
    forminst* f = form(formId);
    ASSERT_NE(f, nullptr);
    fldvalbuf value, out;
    int error = 0;
    EXPECT_FALSE(FORMattribute(*f, 3, 50, FORMopAssign, {&value}, out, error));
    EXPECT_EQ(error, FORMerrUnsupported);
    TASKclearErrorFlag();
}

TEST_F(RemoteForms, AFieldAnswersFromTheClasssWindowFormat)
{
    ASSERT_TRUE(connect());
    forminst* f = form(formId);
    ASSERT_NE(f, nullptr);
    fldvalbuf out;
    int error = 0;
    ASSERT_TRUE(FORMattribute(*f, 1, FORMidName, FORMopGet, {}, out, error));
    EXPECT_EQ(textOf([&] { str255 t; out.getChar(t); return t; }()), "eName");
    ASSERT_TRUE(FORMattribute(*f, 1, FORMidFieldType, FORMopGet, {}, out, error));
    EXPECT_EQ(out.getLong(), 6);
    // A field the class does not have, or a property a form's field does not answer.
    EXPECT_FALSE(FORMattribute(*f, 9, FORMidName, FORMopGet, {}, out, error));
    EXPECT_EQ(error, FORMerrUnsupported);
    EXPECT_FALSE(FORMattribute(*f, 1, 4242, FORMopGet, {}, out, error));
    EXPECT_EQ(error, FORMerrUnsupported);
    TASKclearErrorFlag();
}

TEST(RemoteFormTexts, ControlBytesAndQuotesAreEscaped)
{
    EXPECT_EQ(FORMescapeText("a\"b\tc\x01\x1f d%"), "a%22b%09c%01%1F d%");
    EXPECT_EQ(FORMescapeText(""), "");
}

TEST_F(RemoteForms, ASubformWritesIntoTheReplyOfItsParent)
{
    ASSERT_TRUE(connect());
    forminst* parent = form(formId);
    ASSERT_NE(parent, nullptr);
    auto reply = FORMnewReplyList();
    parent->reply->current = reply.get();
    forminst* sub = nullptr;
    ASSERT_EQ(FORMcreate(CLASSREF{shop, other}, *task, nullptr, reply.get(), sub, parent, 4), 0);
    EXPECT_EQ(sub->reply, parent->reply);
    EXPECT_EQ(FORMtop(*sub), parent);
    fldvalbuf value, out;
    int error = 0;
    value.setLong(9);
    EXPECT_TRUE(FORMattribute(*sub, 1, 60, FORMopAssign, {&value}, out, error));
    int32_t row = rowOf(*reply, FORMrowProperty);
    ASSERT_NE(row, 0);
    EXPECT_EQ(integerAt(*reply, row, 2), sub->formId);
    parent->reply->current = nullptr;
}

TEST_F(RemoteForms, TheFormTableHolds256FormsAndTheNextIsNotKept)
{
    ASSERT_TRUE(connect());
    for (int i = 1; i < FORMmaxForms; ++i) {
        forminst* f = nullptr;
        ASSERT_EQ(FORMcreate(CLASSREF{shop, other}, *task, nullptr, nullptr, f), 0) << i;
    }
    EXPECT_EQ(FORMcount(*task), FORMmaxForms);
    forminst* extra = nullptr;
    int instancesBefore = 0;
    for (forminst* f : FORMall(*task))
        instancesBefore += f ? 1 : 0;
    EXPECT_EQ(FORMcreate(CLASSREF{shop, other}, *task, nullptr, nullptr, extra), FORMtextTableFull);
    EXPECT_EQ(extra, nullptr);
    EXPECT_EQ(FORMcount(*task), FORMmaxForms);
    // A form's id names its place and its turn: a form that takes a freed place has another id.
    forminst* first = FORMat(*task, 5);
    ASSERT_NE(first, nullptr);
    int32_t oldId = first->formId;
    first->close(false);
    forminst* again = nullptr;
    ASSERT_EQ(FORMcreate(CLASSREF{shop, other}, *task, nullptr, nullptr, again), 0);
    EXPECT_EQ(again->index, 5);
    EXPECT_NE(again->formId, oldId);
    bool moved = false;
    EXPECT_EQ(FORMfind(*task, oldId, &moved), nullptr);
    EXPECT_TRUE(moved);
}

TEST_F(RemoteForms, AFormThatClosesAnotherAsItGoesLeavesNothingBehind)
{
    ASSERT_TRUE(connect());
    forminst* second = nullptr;
    ASSERT_EQ(FORMcreate(CLASSREF{shop, other}, *task, nullptr, nullptr, second), 0);
    uint32_t secondSerial = second->serial;
    // The first form's destruction closes the second, which the walk then must not touch.
    onRun = [&](appinst& instance, int number) {
        if (number == INSTmethodDestruct && &instance == form(formId) && FORMisLive(second, secondSerial))
            second->close(false);
    };
    FORMcloseAll(*task);
    onRun = nullptr;
    EXPECT_EQ(FORMcount(*task), 0);
    // The same when both asked to be closed at the end of a request.
    ASSERT_EQ(FORMcreate(CLASSREF{shop, order}, *task, nullptr, nullptr, second), 0);
    forminst* third = nullptr;
    ASSERT_EQ(FORMcreate(CLASSREF{shop, other}, *task, nullptr, nullptr, third), 0);
    second->closeRequested = third->closeRequested = true;
    forminst* writer = second;
    uint32_t writerSerial = writer->serial;
    // The third's destruction closes the form that is writing the rows.
    onRun = [&](appinst& instance, int number) {
        if (number == INSTmethodDestruct && &instance == third && FORMisLive(writer, writerSerial))
            writer->close(false);
    };
    auto reply = FORMnewReplyList();
    writer->reply->current = reply.get();
    third->reply->current = reply.get();
    FORMpendingRows(*writer);
    onRun = nullptr;
    EXPECT_EQ(FORMcount(*task), 0);
    EXPECT_GE(rowOf(*reply, FORMrowCloseForm), 1);
}

TEST_F(RemoteForms, ChangedVariablesGoBackAsRows18)
{
    ASSERT_TRUE(connect());
    forminst* f = form(formId);
    ASSERT_NE(f, nullptr);
    // The row variable iItem (variable 2) gets five columns; then only its column 5 changes.
    static const LSTcolumnDesc five[] = {{fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0}, {fftInteger, 0, 0, 0},
                                         {fftInteger, 0, 0, 0}, {fftChar, 0, 40, 0},   {fftEmpty, 0, 0, 0}};
    qlist* row = qlist::newFromDef(five);
    row->addRow();
    fldvalbuf v;
    v.setList(row, true, true);
    ASSERT_TRUE(FORMsetVariable(*f, 2, v));
    FORMresetTracking(*f);
    auto reply = FORMnewReplyList();
    FORMchangedRows(*f, *reply);
    EXPECT_EQ(reply->rowCount(), 0);
    fldvalbuf item;
    ASSERT_TRUE(FORMgetVariable(*f, 2, item));
    qlist* list = item.getList(false, true, false);
    ASSERT_TRUE(list);
    fldvalbuf cell;
    cell.setChar(text("five"), 0);
    list->putColVal(1, 5, cell);
    ASSERT_TRUE(FORMsetVariable(*f, 2, item));
    // And iCount (variable 1) as a whole. With the protocol trace on, each is a trace line.
    fldvalbuf count;
    count.setLong(7);
    ASSERT_TRUE(FORMsetVariable(*f, 1, count));
    SRVTlog().clear();
    RTsetProtocolTrace(true);
    FORMchangedRows(*f, *reply);
    RTsetProtocolTrace(false);
    auto traced = [](int number, const std::string& what) {
        std::string t = SRVTtext(number);
        return t.replace(t.find('$'), 1, what);
    };
    ASSERT_EQ(SRVTlog().size(), 3u);
    EXPECT_EQ(SRVTlog()[0].substr(0, traced(FORMtextTraceForm, "Order").size()), traced(FORMtextTraceForm, "Order"));
    EXPECT_EQ(SRVTlog()[1].substr(0, traced(FORMtextTraceVariable, "iCount").size()),
              traced(FORMtextTraceVariable, "iCount"));
    EXPECT_EQ(SRVTlog()[2].rfind(SRVTtext(FORMtextTraceColumn).substr(0, 8), 0), 0u);
    ASSERT_EQ(reply->rowCount(), 2);
    EXPECT_EQ(integerAt(*reply, 1, 3), 1);
    EXPECT_EQ(integerAt(*reply, 1, 4), 7);
    EXPECT_EQ(integerAt(*reply, 2, 3), 2 + 5 * 65536);
    EXPECT_EQ(textAt(*reply, 2, 4), "five");
    // Sent once: nothing more until the next change. The object variable (5) is never sent.
    auto again = FORMnewReplyList();
    FORMchangedRows(*f, *again);
    EXPECT_EQ(again->rowCount(), 0);
    for (int32_t r = 1; r <= reply->rowCount(); ++r)
        EXPECT_NE(integerAt(*reply, r, 3) % 65536, 5);
}

TEST_F(RemoteForms, ClientVariableRowsAreCheckedBeforeTheyApply)
{
    ASSERT_TRUE(connect());
    forminst* f = form(formId);
    ASSERT_NE(f, nullptr);
    // iLines (variable 3): a list of five lines, lines 1 and 2 selected.
    static const LSTcolumnDesc one[] = {{fftInteger, 0, 0, 0}, {fftEmpty, 0, 0, 0}};
    qlist* lines = qlist::newFromDef(one);
    for (int i = 0; i < 5; ++i)
        lines->addRow();
    lines->setRowFlag(1, true, 0);
    lines->setRowFlag(2, true, 0);
    fldvalbuf v;
    v.setList(lines, true, false);
    ASSERT_TRUE(FORMsetVariable(*f, 3, v));
    FORMresetTracking(*f);

    fldvalbuf target, value, extra;
    target.setLong(3);
    value.setLong(3);
    EXPECT_EQ(FORMapplyVariableRow(*f, 33, target, value, extra), 0);
    fldvalbuf now;
    ASSERT_TRUE(FORMgetVariable(*f, 3, now));
    qlist* list = now.getList(false, true, false);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->curRow(), 3);
    for (int32_t r = 1; r <= 5; ++r)
        EXPECT_EQ(list->getRowFlag(r, 0), r == 3) << r;
    // What the client sent is not sent back to it.
    auto reply = FORMnewReplyList();
    FORMchangedRows(*f, *reply);
    EXPECT_EQ(reply->rowCount(), 0);

    // Refused: no such variable, an object, a line past the end, a selection of the wrong
    // length, a text for a list, a path for a name.
    struct Case {
        const char* what;
        int kind;
        int32_t target;
        const char* name;
        int32_t line;
        std::string selection;
    } cases[] = {
        {"variable 9", 18, 9, nullptr, 1, ""},
        {"the object", 18, 5, nullptr, 1, ""},
        {"line 6 of 5", 33, 3, nullptr, 6, ""},
        {"four selection bytes for five lines", 32, 3, nullptr, 1, std::string(4, '\1')},
        {"a number for the list", 18, 3, nullptr, 1, ""},
        {"a path", 18, 0, "iItem.$cols", 1, ""},
        {"a column of a non-list", 18, 1 + 2 * 65536, nullptr, 1, ""},
    };
    for (const Case& c : cases) {
        fldvalbuf t, val, x;
        if (c.name)
            t.setChar(text(c.name), 0);
        else
            t.setLong(c.target);
        val.setLong(c.line);
        x.setData(fftBinary, c.selection.data(), int32_t(c.selection.size()), 0);
        EXPECT_EQ(FORMapplyVariableRow(*f, c.kind, t, val, x), FORMtextBadTarget) << c.what;
    }
    ASSERT_TRUE(FORMgetVariable(*f, 3, now));
    EXPECT_EQ(now.getList(false, true, false)->curRow(), 3);
    // A name finds the variable; kind 32 takes one byte a line.
    fldvalbuf byName, first, bytes;
    byName.setChar(text("iLines"), 0);
    first.setLong(1);
    bytes.setData(fftBinary, "\1\0\0\0\1", 5, 0);
    EXPECT_EQ(FORMapplyVariableRow(*f, 32, byName, first, bytes), 0);
    ASSERT_TRUE(FORMgetVariable(*f, 3, now));
    list = now.getList(false, true, false);
    EXPECT_TRUE(list->getRowFlag(1, 0));
    EXPECT_FALSE(list->getRowFlag(3, 0));
    EXPECT_TRUE(list->getRowFlag(5, 0));
}

TEST_F(RemoteForms, EventRequestsAndTheirRefusals)
{
    ASSERT_TRUE(connect());
    forminst* second = nullptr;
    ASSERT_EQ(FORMcreate(CLASSREF{shop, other}, *task, nullptr, nullptr, second), 0);
    ASSERT_EQ(FORMcount(*task), 2);

    // Form index 3 of a task with two forms; an id whose place holds another form; a wrong token.
    SRVTreply r = request(SRVmessEvent, {taskRow(3)});
    EXPECT_EQ(r.type, SRVmessError);
    EXPECT_EQ(r.payload, SRVTtext(RTtextNoForm));
    r = request(SRVmessEvent, {taskRow(formId + 256)});
    EXPECT_EQ(r.payload, SRVTtext(RTtextFormMoved));
    Row wrong = taskRow(formId);
    wrong[6] = Cell(std::string(32, 'A'));
    r = request(SRVmessEvent, {wrong});
    EXPECT_EQ(r.payload, SRVTtext(RTtextNoTask));
    // Rows without row 1 name no task.
    r = request(SRVmessEvent, {{FORMrowVariable, formId, 1, 5}});
    EXPECT_EQ(r.payload, SRVTtext(RTtextNoTask));
    // An event on a field the form does not have is refused, whichever row carries it; the
    // form itself (field 0) and its last field are there.
    for (int32_t kind : {RTrowClick, RTrowChange, RTrowEvent})
        for (int32_t field : {4, -1, 16385}) {
            events.clear();
            r = request(SRVmessEvent, {taskRow(formId), {kind, formId, field, 5, 0}});
            EXPECT_EQ(r.type, SRVmessError) << kind << " " << field;
            EXPECT_EQ(r.payload, SRVTtext(FORMtextNoField));
            EXPECT_TRUE(events.empty());
        }
    for (int32_t field : {0, 3}) {
        r = request(SRVmessEvent, {taskRow(formId), {RTrowClick, formId, field, 5, 0}});
        EXPECT_EQ(r.type, SRVmessREvent) << field << " " << r.payload;
    }

    // A refused change (row 13) ends the reading: the row 18 behind it is not applied.
    onEvent = [](forminst&, int, fldval* result) {
        if (result)
            result->setBool(0, 0);
    };
    r = request(SRVmessEvent, {taskRow(formId), {RTrowChange, formId, 2, 0, 0}, {FORMrowVariable, formId, 1, 42}});
    ASSERT_EQ(r.type, SRVmessREvent) << r.payload;
    fldvalbuf count;
    ASSERT_TRUE(FORMgetVariable(*form(formId), 1, count));
    EXPECT_EQ(count.getLong(), 0);
    onEvent = nullptr;
    r = request(SRVmessEvent, {taskRow(formId), {RTrowChange, formId, 2, 0, 0}, {FORMrowVariable, formId, 1, 42}});
    ASSERT_TRUE(FORMgetVariable(*form(formId), 1, count));
    EXPECT_EQ(count.getLong(), 42);
    // The field that was changed comes back as the one to make current. The task is in explicit
    // mode (its class's default): the form's values go back whole, in front, as a client sends
    // them.
    auto reply = unpacked(r.payload);
    EXPECT_NE(rowOf(*reply, FORMrowFocus), 0);
    ASSERT_EQ(integerAt(*reply, 1, 1), FORMrowData);
    EXPECT_EQ(integerAt(*reply, 1, 2), formId);
    EXPECT_EQ(FORMapplyData(*form(formId), bytesAt(*reply, 1, 3)), 0);
    EXPECT_EQ(rowOf(*reply, FORMrowVariable), 0);

    // In automatic mode the variables that changed go back as rows 18.
    task->explicitMode = 0;
    r = request(SRVmessEvent, {taskRow(formId), {RTrowClick, formId, 2, 0, 0}, {FORMrowVariable, formId, 1, 43}});
    reply = unpacked(r.payload);
    EXPECT_EQ(rowOf(*reply, FORMrowData), 0);
    onEvent = [](forminst& f, int, fldval*) {
        fldvalbuf v;
        v.setLong(44);
        FORMsetVariable(f, 1, v);
    };
    r = request(SRVmessEvent, {taskRow(formId), {RTrowClick, formId, 2, 0, 0}});
    reply = unpacked(r.payload);
    int32_t changed = rowOf(*reply, FORMrowVariable);
    ASSERT_NE(changed, 0);
    EXPECT_EQ(integerAt(*reply, changed, 3), 1);
    EXPECT_EQ(integerAt(*reply, changed, 4), 44);
}

TEST_F(RemoteForms, MethodCallsReachOnlyTheFormsOwnDollarMethods)
{
    ASSERT_TRUE(connect());
    auto call = [&](const std::vector<Row>& callRows) {
        auto list = makeList(callRows);
        return request(SRVmessMethod, {taskRow(formId), {RTrowMethodCall, formId, 0, 8, Cell::of(list)}});
    };
    SRVTreply r = call({{0, "$total", 0, 0, 0}, {4}, {5}});
    ASSERT_EQ(r.type, SRVmessRMethod) << r.payload;
    auto reply = unpacked(r.payload);
    int32_t row = rowOf(*reply, RTrowMethodResult);
    ASSERT_NE(row, 0);
    EXPECT_EQ(integerAt(*reply, row, 2), formId);
    EXPECT_EQ(integerAt(*reply, row, 4), 8);
    std::unique_ptr<qlist> results = listAt(*reply, row, 5);
    ASSERT_TRUE(results);
    EXPECT_EQ(integerAt(*results, 1, 1), 9);
    EXPECT_EQ(calls, (std::vector<std::string>{"$total"}));

    // A method without "$", one the class does not have, a built-in member, an unknown selector:
    // nothing runs, and row 1 of the results is empty.
    for (const char* name : {"hidden", "$nosuch", "$add", "$close"}) {
        r = call({{0, name, 0, 0, 0}});
        ASSERT_EQ(r.type, SRVmessRMethod) << name;
        reply = unpacked(r.payload);
        row = rowOf(*reply, RTrowMethodResult);
        results = listAt(*reply, row, 5);
        ASSERT_TRUE(results) << name;
        EXPECT_EQ(textAt(*results, 1, 1), "") << name;
    }
    r = call({{55, "$total", 0, 0, 0}});
    EXPECT_EQ(r.type, SRVmessRMethod);
    EXPECT_EQ(calls, (std::vector<std::string>{"$total"}));
}

TEST_F(RemoteForms, OpeningFormsAndSubforms)
{
    ASSERT_TRUE(connect());
    SRVTreply r = request(SRVmessOpenAnotherForm,
                          {taskRow(formId), {3, "ZarvoLibrary", "SHOP"}, {3, "ZarvoClass", "Other"}});
    ASSERT_EQ(r.type, SRVmessROpenAnotherForm) << r.payload;
    auto reply = unpacked(r.payload);
    int32_t formRow = rowOf(*reply, RTrowFormData);
    ASSERT_NE(formRow, 0);
    int32_t opened = integerAt(*reply, formRow, 2);
    ASSERT_NE(form(opened), nullptr);
    EXPECT_EQ(FORMcurrent(*task), form(opened));
    // A class that is no remote form class.
    r = request(SRVmessOpenAnotherForm, {taskRow(formId), {3, "ZarvoLibrary", "SHOP"}, {3, "ZarvoClass", "Remote"}});
    EXPECT_EQ(r.payload, SRVTtext(RTtextNoClass));

    // A subform in field 4 of the first form: its reply leads with row 5 (parent, field, new id).
    r = request(SRVmessOpenSubform, {taskRow(formId), {3, "ZarvoClass", "Other"}, {RTrowSubform, formId, 4, 0}});
    ASSERT_EQ(r.type, SRVmessROpenSubform) << r.payload;
    reply = unpacked(r.payload);
    ASSERT_EQ(integerAt(*reply, 1, 1), RTrowSubform);
    EXPECT_EQ(integerAt(*reply, 1, 2), formId);
    EXPECT_EQ(integerAt(*reply, 1, 3), 4);
    int32_t sub = integerAt(*reply, 1, 4);
    ASSERT_NE(form(sub), nullptr);
    EXPECT_EQ(form(sub)->parentForm, form(formId));
    // Replacing it closes the old subform of that field.
    r = request(SRVmessOpenSubform, {taskRow(formId), {3, "ZarvoClass", "Other"}, {RTrowSubform, formId, 4, sub}});
    ASSERT_EQ(r.type, SRVmessROpenSubform) << r.payload;
    EXPECT_EQ(form(sub), nullptr);
    // Without its parent form.
    r = request(SRVmessOpenSubform, {taskRow(formId), {3, "ZarvoClass", "Other"}, {RTrowSubform, 999, 4, 0}});
    EXPECT_EQ(r.payload, SRVTtext(RTtextNoForm));
    // The disconnect closes every form with the task.
    r = request(SRVmessDisconnect, {taskRow(formId)});
    EXPECT_EQ(r.type, SRVmessRDisconnect);
    EXPECT_EQ(TASKfindById(taskId, uint32_t(taskSerial)), nullptr);
}

// A form of a class is looked for first in the current form, then in table order, at any of
// its levels.
TEST_F(RemoteForms, TheFormOfAClassIsTheCurrentOneWhenItHasTheClass)
{
    ASSERT_TRUE(connect());
    auto open = [&](const char* name) {
        SRVTreply r = request(SRVmessOpenAnotherForm,
                              {taskRow(formId), {3, "ZarvoLibrary", "SHOP"}, {3, "ZarvoClass", name}});
        auto reply = unpacked(r.payload);
        int32_t row = rowOf(*reply, RTrowFormData);
        return row ? form(integerAt(*reply, row, 2)) : nullptr;
    };
    forminst* first = form(formId);  // an Order
    forminst* second = open("Order");
    forminst* another = open("Other");
    ASSERT_TRUE(first && second && another);
    ASSERT_EQ(FORMcurrent(*task), another);
    struct lookup {
        int32_t cls;
        forminst* current;
        forminst* found;
        int level;
    };
    const lookup cases[] = {
        {order, another, first, 0},    // not the current one: the first of the table
        {order, second, second, 0},    // the current one has it
        {base, second, second, 1},     // as its superclass
        {base, another, first, 1},
        {other, first, another, 0},
        {remote, first, nullptr, -1},  // the task class: no form has it
    };
    for (const lookup& c : cases) {
        SCOPED_TRACE(testing::Message() << "class " << c.cls);
        FORMsetCurrent(*task, c.current);
        int level = -1;
        EXPECT_EQ(RTfindFormOfClass(*task, CLASSREF{shop, c.cls}, &level), c.found);
        EXPECT_EQ(level, c.level);
        if (c.found)
            EXPECT_EQ(FORMclassLevel(*c.found, CLASSREF{shop, c.cls}), c.level);
    }
}

// A reconnect keeps the client's task and opens the form it names afresh, its old forms closed;
// when the task is gone, or the class belongs to another task class, a new task answers.
TEST_F(RemoteForms, AReconnectKeepsTheTaskAndOpensTheFormAgain)
{
    ASSERT_TRUE(connect());
    int32_t firstForm = formId;
    auto reconnect = [&](const std::string& cls) {
        return request(SRVmessReConnect, {taskRow(firstForm), {3, "ZarvoLibrary", "SHOP"}, {3, "ZarvoClass", cls}});
    };
    SRVTreply r = reconnect("Other");
    ASSERT_EQ(r.type, SRVmessRReConnect) << r.payload;
    auto reply = unpacked(r.payload);
    EXPECT_EQ(kinds(*reply), (std::vector<int32_t>{1, 2, 8, 7, 9, 37, 29}));
    EXPECT_EQ(integerAt(*reply, 1, 2), taskId);
    EXPECT_EQ(integerAt(*reply, 1, 3), taskSerial);
    int32_t opened = integerAt(*reply, 6, 2);
    EXPECT_NE(opened, firstForm);
    EXPECT_EQ(form(firstForm), nullptr);
    ASSERT_NE(form(opened), nullptr);
    EXPECT_EQ(FORMcount(*task), 1);
    EXPECT_EQ(FORMcurrent(*task), form(opened));
    EXPECT_EQ(task->busy, 0) << "the kept task is free for the next request";
    // The closed form's id names nothing now.
    r = request(SRVmessEvent, {taskRow(firstForm)});
    EXPECT_EQ(r.payload, SRVTtext(RTtextFormMoved));

    // The task gone: a new one, with its own id or serial.
    r = request(SRVmessDisconnect, {taskRow(opened)});
    ASSERT_EQ(r.type, SRVmessRDisconnect);
    r = reconnect("Order");
    ASSERT_EQ(r.type, SRVmessRReConnect) << r.payload;
    reply = unpacked(r.payload);
    EXPECT_FALSE(integerAt(*reply, 1, 2) == taskId && integerAt(*reply, 1, 3) == taskSerial);
    EXPECT_NE(TASKfindById(integerAt(*reply, 1, 2), uint32_t(integerAt(*reply, 1, 3))), nullptr);
}

TEST_F(RemoteForms, ControlsForThePlatformAndTheirDownload)
{
    // Variants by platform letter and Unicode flag.
    const std::tuple<char, bool, int> variants[] = {{'M', false, 1}, {'M', true, 0}, {'U', false, 3},
                                                    {'U', true, 6},  {'W', false, 0}, {'W', true, 4},
                                                    {'X', false, 2}, {'X', true, 5},  {'Q', true, 0}};
    for (const auto& [letter, unicode, variant] : variants)
        EXPECT_EQ(RTplatformVariant(letter, unicode), variant) << letter << unicode;

    // Without a controls table a download is refused.
    ASSERT_TRUE(connect());
    SRVTreply r = request(SRVmessDownloadControl, {taskRow(formId), {RTrowControlAsked, 1, 11, "charts"}});
    EXPECT_EQ(r.payload, SRVTtext(RTtextNoControls));

    std::vector<RTcontrol> controls;
    for (int32_t index = 1; index <= 7; ++index)
        controls.push_back(RTcontrol{"charts", index, 10 + index, 0, 0, "4.1", "data of " + std::to_string(index)});
    RTsetControls(controls);
    // Variant 6 keeps controls 5 and 6 of the library; the other rows are there, empty.
    std::unique_ptr<qlist> list(RTcontrolsList(6));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(textAt(*list, 1, 1), "charts");
    std::unique_ptr<qlist> rows = listAt(*list, 1, 2);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rowCount(), 7);
    for (int32_t row = 1; row <= 7; ++row)
        EXPECT_EQ(textAt(*rows, row, 3), row == 5 || row == 6 ? "4.1" : "") << row;
    EXPECT_EQ(integerAt(*rows, 5, 4), 5);

    struct Case {
        const char* what;
        Row asked;
        int text;
    } cases[] = {
        {"index past the table", {RTrowControlAsked, 8, 18, "charts"}, RTtextBadControl},
        {"another unique number", {RTrowControlAsked, 2, 99, "charts"}, RTtextControlNumber},
        {"another library", {RTrowControlAsked, 2, 12, "graphs"}, RTtextControlLibrary},
        {"no control row", {40, 2, 12, "charts"}, RTtextNoControlRow},
    };
    for (const Case& c : cases) {
        r = request(SRVmessDownloadControl, {taskRow(formId), c.asked});
        EXPECT_EQ(r.type, SRVmessError) << c.what;
        EXPECT_EQ(r.payload, SRVTtext(c.text)) << c.what;
    }
    // The data comes with its SHA-256 digest, for the client to check before it loads it.
    r = request(SRVmessDownloadControl, {taskRow(formId), {RTrowControlAsked, 2, 12, "charts"}});
    ASSERT_EQ(r.type, SRVmessRDownloadControl) << r.payload;
    auto reply = unpacked(r.payload);
    ASSERT_EQ(integerAt(*reply, 1, 1), RTrowControlData);
    EXPECT_EQ(bytesAt(*reply, 1, 2), "data of 2");
    EXPECT_EQ(bytesAt(*reply, 1, 3).size(), 32u);
}

// A web client debugging its methods: trace lines reach the log, a stop is answered with the
// position to go on from, the client's breakpoints come back and the task's state closes the
// reply; without a design environment to debug in the client goes on.
TEST_F(RemoteForms, DebugRequestsOfAClientAreAnsweredWithWhereItGoesOn)
{
    ASSERT_TRUE(connect());
    DBGtraceReset();
    SRVTreply r = request(SRVmessDebug, {taskRow(formId), {RTrowTraceLine, "client line", 0}});
    ASSERT_EQ(r.type, SRVmessRDebug) << r.payload;
    auto reply = unpacked(r.payload);
    EXPECT_EQ(kinds(*reply), (std::vector<int32_t>{RTrowDebugState}));
    EXPECT_EQ(integerAt(*reply, 1, 2), 0);
    ASSERT_EQ(DBGtraceRowCount(), 1);
    EXPECT_NE(DBGtraceRowText(1).find("client line"), std::string::npos);

    auto breakpoints = makeList({{1, 2}});
    const Row stop = {RTrowStop, formId, 3, 2, 77, 5, int32_t((1 << 16) | 4)};
    r = request(SRVmessDebug, {taskRow(formId), {RTrowBreakpointList, Cell::of(breakpoints)}, stop});
    ASSERT_EQ(r.type, SRVmessRDebug) << r.payload;
    reply = unpacked(r.payload);
    EXPECT_EQ(kinds(*reply).back(), RTrowDebugState);
    int32_t position = 0, listed = 0;
    for (int32_t row = 1; row <= reply->rowCount(); ++row) {
        if (integerAt(*reply, row, 1) == RTrowBreakpointList)
            listed = row;
        if (integerAt(*reply, row, 1) == RTrowDebugPosition)
            position = row;
    }
    ASSERT_GT(position, 0);
    // The position as the client sent it, the client's number kept.
    for (int col = 2; col <= 7; ++col)
        EXPECT_EQ(integerAt(*reply, position, col), stop[size_t(col - 1)].n) << col;
    ASSERT_GT(listed, 0);
    auto back = listAt(*reply, listed, 2);
    ASSERT_TRUE(back);
    EXPECT_EQ(integerAt(*back, 1, 2), 2);
    EXPECT_EQ(integerAt(*reply, reply->rowCount(), 2), 1) << "the client goes on";
    EXPECT_EQ(RTdebugState(*task), 1);

    // A position in a form the task does not have.
    r = request(SRVmessDebug, {taskRow(formId), {RTrowShowPosition, formId + 1000, 0, 1, 0, 1, 0}});
    EXPECT_EQ(r.type, SRVmessError);
    EXPECT_EQ(task->busy, 0);
}

// The design environment's answers go to the client: a stop the developer ends with "stop"
// closes the task once the reply is sent, and row 114 asks for the debugger's rows.
TEST_F(RemoteForms, ADebuggedStopEndedByTheDeveloperClosesTheTask)
{
    ASSERT_TRUE(connect());
    const EXECservices before = EXECserviceTable();
    EXECservices s = before;
    int stops = 0, states = 0;
    s.debugger.remoteStop = [&](remotetaskinst&, qlist&, int32_t, qlist&) {
        ++stops;
        return int(RTdebugStop);
    };
    s.debugger.remoteState = [&](remotetaskinst&, qlist& reply, appinst*) {
        ++states;
        FORMaddListRow(reply, RTrowDebugWindows, {});
        return 0;
    };
    EXECsetServices(s);
    // A client that asked for debugging learns from each event's answer that it is debugged.
    EXPECT_FALSE(RTdebugFlag(*task)) << "the connect's client did not ask";
    for (bool asked : {false, true}) {
        RTsetDebugFlag(*task, asked);
        SRVTreply r = request(SRVmessEvent, {taskRow(formId)});
        ASSERT_EQ(r.type, SRVmessREvent) << r.payload;
        auto reply = unpacked(r.payload);
        const bool told = reply->rowCount() >= 1 && integerAt(*reply, 1, 1) == RTrowDebugState;
        EXPECT_EQ(told, asked);
        if (told)
            EXPECT_EQ(integerAt(*reply, 1, 2), int32_t(RTdebugStep));
    }
    // After the client stepped into the server, the request's first method line halts; the state
    // goes back to none after it, unless the client keeps it.
    std::vector<bool> stepRequests;
    s.debugger.stepNext = [&](bool on) { stepRequests.push_back(on); };
    EXECsetServices(s);
    for (int state : {int(RTdebugStep), int(RTdebugKeep)}) {
        stepRequests.clear();
        RTsetDebugState(*task, state);
        ASSERT_EQ(request(SRVmessEvent, {taskRow(formId)}).type, SRVmessREvent);
        EXPECT_EQ(stepRequests, state == RTdebugStep ? (std::vector<bool>{true, true, false}) : std::vector<bool>{false});
        EXPECT_EQ(RTdebugState(*task), state == RTdebugStep ? int(RTdebugNone) : state);
    }
    SRVTreply r = request(SRVmessDebug, {taskRow(formId), {RTrowAskDebugRows}});
    ASSERT_EQ(r.type, SRVmessRDebug) << r.payload;
    EXPECT_EQ(kinds(*unpacked(r.payload)), (std::vector<int32_t>{RTrowDebugWindows, RTrowDebugState}));
    r = request(SRVmessDebug, {taskRow(formId), {RTrowStop, formId, 1, 1, 0, 1, 0}});
    EXECsetServices(before);
    ASSERT_EQ(r.type, SRVmessRDebug) << r.payload;
    auto reply = unpacked(r.payload);
    EXPECT_EQ(kinds(*reply), (std::vector<int32_t>{RTrowDebugState}));
    EXPECT_EQ(integerAt(*reply, 1, 2), int32_t(RTdebugStop));
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(states, 1) << "a stopped task sends no rows of the debugger";
    EXPECT_EQ(TASKfindById(taskId, uint32_t(taskSerial)), nullptr);
}

}  // namespace

namespace {

// A form's own methods, written as a developer writes them, reach the form through the notation:
// what they ask of the client goes into the connect's reply.
class RemoteFormMethods : public SRVTsourceTest {
protected:
    void SetUp() override
    {
        SRVTsourceTest::SetUp();
        build("pages", {{"Remote.cls", "class Remote\nkind 32\n"},
                        {"Page.cls", "class Page\nkind 33\ntaskclass Remote\nmethod $construct\nlocal lDone boolean\n"
                                     "  Calculate lDone as $cinst.$showurl('http://example.invalid/next', 'main')\n"
                                     "  Calculate lDone as $cinst.$settexts('one', 'two', 'three')\n"}});
    }
};

TEST_F(RemoteFormMethods, AConstructionsUrlAndTextsGoIntoTheConnectReply)
{
    auto request = makeList({{1, 0, 0, 0, 65541, 0}, {3, "ZarvoLibrary", "pages"}, {3, "ZarvoClass", "Page"}});
    std::string payload = packed(*request), sink;
    srvrequest r;
    r.type = SRVmessConnect;
    r.payload = reinterpret_cast<const uint8_t*>(payload.data());
    r.payloadLength = uint32_t(payload.size());
    r.replySink = &sink;
    RTdispatch(r);
    ASSERT_GE(sink.size(), SRVreplyHeader);
    ASSERT_EQ(BYTEgetShortBE(reinterpret_cast<const uint8_t*>(sink.data()) + 16), SRVmessRConnect)
        << sink.substr(SRVreplyHeader);
    auto reply = unpacked(sink.substr(SRVreplyHeader));
    int32_t url = rowOf(*reply, FORMrowUrl);
    ASSERT_NE(url, 0);
    EXPECT_EQ(textAt(*reply, url, 2), "http://example.invalid/next");
    EXPECT_EQ(textAt(*reply, url, 3), "main");
    int32_t texts = rowOf(*reply, FORMrowTexts);
    ASSERT_NE(texts, 0);
    EXPECT_EQ(textAt(*reply, texts, 4), "three");
}


// A form in explicit mode names the variables the client gets after a request with $senddata:
// only those go back, each as a row 18 with the value it had when it was named, in place of the
// row 6 of every value.
class RemoteFormWatch : public RemoteFormSource {
protected:
    void SetUp() override
    {
        SRVTsourceTest::SetUp();
        connectPage("watch",
                    {{"Remote.cls", "class Remote\nkind 32\n"},
                     {"Page.cls", "class Page\nkind 33\ntaskclass Remote\ninstancevar iA integer\n"
                                  "instancevar iB integer\ninstancevar iC character 10\n"
                                  "method $construct\n  Calculate iA as 0\n"
                                  "method $named\n  Calculate iA as 1\n  Calculate iB as 2\n"
                                  "  Calculate iC as 'sent'\n  Do $cinst.$senddata(iA, iC)\n"
                                  "  Calculate iA as 10\n"
                                  "method $whole\n  Calculate iB as 5\n"
                                  "method $cleared\n  Do $cinst.$senddata(iB)\n  Do $cinst.$senddata()\n"
                                  "instancevar iL list\n"
                                  "method $columns\n  Do iL.$definewith(iA, iB, iC)\n"
                                  "  Do iL.$add(1, 2, 'one')\n  Do iL.$add(3, 4, 'two')\n"
                                  "  Calculate iL.$currentline as 2\n  Do $cinst.$senddata(iL.iC, iL.iA)\n"
                                  "  Calculate iL.$currentline as 1\n  Do $cinst.$senddata(iL.iC)\n"
                                  "method $columnAndWhole\n  Calculate iA as 5\n  Do $cinst.$senddata(iL.iB, iA)\n"
                                  "method $notVariables\n  Do $cinst.$senddata(iA, 5)\n"},
                     {"Part.cls", "class Part\nkind 33\ntaskclass Remote\ninstancevar iP integer\n"
                                  "method $construct\n  Calculate iP as 7\n"
                                  "method $pnamed\n  Calculate iP as 8\n  Do $cinst.$senddata(iP)\n"}});
    }
    // The rows of a kind in a reply, as (target, value text).
    static std::vector<std::pair<int32_t, std::string>> rows(qlist& reply, int kind)
    {
        std::vector<std::pair<int32_t, std::string>> out;
        for (int32_t r = 1; r <= reply.rowCount(); ++r)
            if (integerAt(reply, r, 1) == kind)
                out.emplace_back(kind == FORMrowVariable ? integerAt(reply, r, 3) : 0,
                                 kind == FORMrowVariable ? textAt(reply, r, 4) : "");
        return out;
    }
};

TEST_F(RemoteFormWatch, OnlyTheNamedVariablesGoBackWithTheirValuesWhenNamed)
{
    auto reply = call("$named");
    ASSERT_TRUE(reply);
    using sent = std::vector<std::pair<int32_t, std::string>>;
    EXPECT_EQ(rows(*reply, FORMrowVariable), (sent{{1, "1"}, {3, "sent"}}));
    EXPECT_TRUE(rows(*reply, FORMrowData).empty());
    // The table lives until the reply: the next request sends every value again.
    reply = call("$whole");
    ASSERT_TRUE(reply);
    EXPECT_EQ(rows(*reply, FORMrowData).size(), 1u);
    EXPECT_TRUE(rows(*reply, FORMrowVariable).empty());
    // Without parameters the table is freed, and the whole row goes again.
    reply = call("$cleared");
    ASSERT_TRUE(reply);
    EXPECT_EQ(rows(*reply, FORMrowData).size(), 1u);
    EXPECT_TRUE(rows(*reply, FORMrowVariable).empty());
    // A value that is no variable empties the table: nothing goes back.
    reply = call("$notVariables");
    ASSERT_TRUE(reply);
    EXPECT_TRUE(rows(*reply, FORMrowData).empty());
    EXPECT_TRUE(rows(*reply, FORMrowVariable).empty());
}

// A subform shares the data of the form that holds it: after a request each sends its values
// (the current form's row 6 first), unless the current form named what to send.
TEST_F(RemoteFormWatch, ASubformsValuesGoWithThoseOfItsParent)
{
    auto request = makeList({task, {3, "ZarvoClass", "Part"}, {RTrowSubform, formId, 1, 0}});
    auto opened = dispatch(SRVmessOpenSubform, packed(*request));
    ASSERT_TRUE(opened);
    ASSERT_EQ(integerAt(*opened, 1, 1), RTrowSubform);
    const int32_t sub = integerAt(*opened, 1, 4);
    ASSERT_NE(sub, 0);
    auto reply = call("$whole");
    ASSERT_TRUE(reply);
    std::vector<int32_t> forms;
    for (int32_t r = 1; r <= reply->rowCount(); ++r)
        if (integerAt(*reply, r, 1) == FORMrowData)
            forms.push_back(integerAt(*reply, r, 2));
    EXPECT_EQ(forms, (std::vector<int32_t>{formId, sub}));
    // The subform names its variable: that alone goes.
    reply = call("$pnamed", sub);
    ASSERT_TRUE(reply);
    using sent = std::vector<std::pair<int32_t, std::string>>;
    EXPECT_EQ(rows(*reply, FORMrowVariable), (sent{{1, "8"}}));
    EXPECT_TRUE(rows(*reply, FORMrowData).empty());
}

// A form's methods reach its fields through the fields group: by name, by number, first and next,
// and the count. Reading a field's name is answered on the server; an assignment goes to the client
// as a row 10 (form id, field number, property, value); a name that no field has is no field.
class RemoteFormFields : public RemoteFormSource {
protected:
    void SetUp() override
    {
        SRVTsourceTest::SetUp();
        connectPage("fields", {{"Remote.cls", "class Remote\nkind 32\n"},
                               {"Page.cls", "class Page\nkind 33\ntaskclass Remote\ninstancevar iN integer\n"
                                            "instancevar iT character 40\ninstancevar iR itemref\n"
                                            "method $pointed\n  Calculate iT as iR.$name\n"
                                            "method $hide\n  Calculate $cinst.$fields.eCity.$visible as kFalse\n"
                                            "method $count\n  Calculate iN as $cinst.$fields.$count\n"
                                            "method $walk\n  Calculate iT as join($cinst.$fields.$first().$name, ',', "
                                            "$cinst.$fields.$next($cinst.$fields.$first()).$name, ',', "
                                            "$cinst.$fields.$member(1).$name)\n"
                                            "method $missing\n  Calculate iN as $cinst.$fields.$findname('eNone').$name\n"
                                            "field 6 eName 10 20 24 200\nfield 6 eCity 40 20 24 200\n"}});
    }
    // The value of variable n in the reply's row 6.
    std::string variable(qlist& reply, int n)
    {
        int32_t r = rowOf(reply, FORMrowData);
        if (!r)
            return "(no row 6)";
        auto values = unpacked(bytesAt(reply, r, 3));
        return values ? textAt(*values, 1, n) : "(no values)";
    }
};

TEST_F(RemoteFormFields, MethodsReachTheFieldsOfTheirForm)
{
    auto reply = call("$hide");
    ASSERT_TRUE(reply);
    int32_t row = rowOf(*reply, FORMrowProperty);
    ASSERT_NE(row, 0);
    EXPECT_EQ(integerAt(*reply, row, 2), formId);
    EXPECT_EQ(integerAt(*reply, row, 3), 2);
    EXPECT_EQ(integerAt(*reply, row, 4), 446);
    EXPECT_EQ(integerAt(*reply, row, 5), 0);

    reply = call("$count");
    ASSERT_TRUE(reply);
    EXPECT_EQ(variable(*reply, 1), "2");
    reply = call("$walk");
    ASSERT_TRUE(reply);
    EXPECT_EQ(variable(*reply, 2), "eName,eCity,eName");
    reply = call("$missing");
    ASSERT_TRUE(reply);
    EXPECT_EQ(rowOf(*reply, FORMrowProperty), 0);
}

// A variable that holds an item reference takes the client's name of a field: the path after
// "$clientnotation" is walked from the form's instance, "[n]" standing for the name of id n, and
// only a field of this form is taken; anything else is refused and leaves the variable alone.
TEST_F(RemoteFormFields, AnItemReferenceVariableTakesTheClientsNameOfAField)
{
    auto pointTo = [&](const std::string& name) {
        auto callList = makeList({{0, "$pointed", 0, 0, 0}});
        auto request = makeList({task, {FORMrowVariable, formId, 3, name},
                                 {RTrowMethodCall, formId, 0, 8, Cell::of(callList)}});
        std::string sink;
        std::string payload = packed(*request);
        srvrequest r;
        r.type = SRVmessMethod;
        r.payload = reinterpret_cast<const uint8_t*>(payload.data());
        r.payloadLength = uint32_t(payload.size());
        r.replySink = &sink;
        RTdispatch(r);
        if (sink.size() < SRVreplyHeader)
            return std::string("(no reply)");
        if (BYTEgetShortBE(reinterpret_cast<const uint8_t*>(sink.data()) + 16) != SRVmessRMethod)
            return std::string("(refused)");
        auto reply = unpacked(sink.substr(SRVreplyHeader));
        // Nothing goes through the reference it held to the field it named before.
        if (reply && rowOf(*reply, FORMrowProperty))
            return std::string("(a field was assigned)");
        return reply ? variable(*reply, 2) : std::string("(no list)");
    };
    EXPECT_EQ(pointTo("$clientnotation.$cinst.$fields.eName"), "eName");
    EXPECT_EQ(pointTo("$clientnotation.$cinst.$fields.eCity"), "eCity");
    EXPECT_EQ(pointTo("$clientnotation.$CINST.$fields.eName"), "eName");
    EXPECT_EQ(pointTo("$clientnotation.$cinst.[151].eCity"), "eCity");
    EXPECT_EQ(pointTo("$clientnotation.$cinst.[151].eName"), "eName");
    for (const char* refused : {"$clientnotation.$cinst.$fields.eNone", "$clientnotation.$root.$libs",
                                "$clientnotation.$cinst.$fields.$findname('eName')", "$clientnotation.$cinst",
                                "$clientnotation.$cinst.$fields.[eName]", "$clientnotation", "$cinst.$fields.eName",
                                "$clientnotation.$cinst..eName"})
        EXPECT_EQ(pointTo(refused), "(refused)") << refused;
}

// A column of a list variable is watched alone: one row 18 per named column, its target the
// variable's number plus the column times 65536, with the cell of the line current when it was
// named (named again, the value it has then).
TEST_F(RemoteFormWatch, ColumnsOfAListGoBackOneByOne)
{
    auto reply = call("$columns");
    ASSERT_TRUE(reply);
    using sent = std::vector<std::pair<int32_t, std::string>>;
    EXPECT_EQ(rows(*reply, FORMrowVariable), (sent{{4 + 3 * 65536, "one"}, {4 + 1 * 65536, "3"}}));
    EXPECT_TRUE(rows(*reply, FORMrowData).empty());
    // A column beside a whole variable: each as named.
    reply = call("$columnAndWhole");
    ASSERT_TRUE(reply);
    EXPECT_EQ(rows(*reply, FORMrowVariable), (sent{{1, "5"}, {4 + 2 * 65536, "2"}}));
}

}  // namespace

namespace {

// The controls come from the controls data file in the program folder, read when a client first
// needs them.
TEST_F(RemoteForms, ControlsAreReadFromTheControlsFile)
{
    std::string folder = dir + "/program";
    std::filesystem::create_directories(folder);
    std::string path = folder + "/" + SRVTtext(RTtextControlsFile);
    str255 name = text(path);
    name.setTag(STRtagOs);
    ASSERT_EQ(DMcreateDataFile(name, FILEfolder(), false, false, nullptr), 0);
    dmresolver* dm = nullptr;
    ASSERT_EQ(DMattachDataManager(dm), 0);
    dmdatafile* file = nullptr;
    ASSERT_EQ(DMopenDataFileObject(dm, file, name, FILEfolder(), false, false, 0, nullptr), 0);
    {
        recdef* def = variables({{"library", fftChar, 0}, {"index", fftInteger, 0}, {"data", fftBinary, 0},
                                 {"c4", fftInteger, 0}, {"version", fftChar, 0}, {"unique", fftInteger, 0},
                                 {"c7", fftInteger, 0}, {"c8", fftInteger, 0}});
        SRVdmwork w(dm);
        dmfileclass* c = DMcreateClass(w.t, *file, text("fKlpwWebClientControls"), *def, nullptr, 0);
        RECDEFdelete(def);
        ASSERT_NE(c, nullptr);
        std::unique_ptr<dmbuffer> b(DMmakeClassBuffer(*c, w.t));
        ASSERT_TRUE(b);
        for (int32_t index : {1, 5}) {
            fldvalbuf v;
            v.setChar(text("charts"), 0);
            b->assignCol(1, v, true, false, false);
            b->setLong(2, index);
            std::string data = "control " + std::to_string(index);
            v.setData(fftBinary, data.data(), int32_t(data.size()), 0);
            b->assignCol(3, v, true, false, false);
            v.setChar(text("4.2"), 0);
            b->assignCol(5, v, true, false, false);
            b->setLong(6, 100 + index);
            ASSERT_EQ(DMinsertRecord(w.t, *b, 0), 0);
        }
        ASSERT_EQ(w.commit(), 0);
    }
    DMremoveOpenFile(file, false);
    DMdetachDataManager(dm);

    FILEsetProgramFolder(folder);
    ASSERT_TRUE(connect("Order", "UU"));
    std::unique_ptr<qlist> list(RTcontrolsList(6));
    FILEsetProgramFolder("");
    ASSERT_TRUE(list);
    std::unique_ptr<qlist> rows = listAt(*list, 1, 2);
    ASSERT_TRUE(rows);
    EXPECT_EQ(textAt(*rows, 5, 3), "4.2");
    EXPECT_EQ(textAt(*rows, 1, 3), "") << "variant 6 keeps controls 5 and 6 only";
    SRVTreply r = request(SRVmessDownloadControl, {taskRow(formId), {RTrowControlAsked, 2, 105, "charts"}});
    ASSERT_EQ(r.type, SRVmessRDownloadControl) << r.payload;
    EXPECT_NE(r.payload.find("control 5"), std::string::npos);
}

}  // namespace
