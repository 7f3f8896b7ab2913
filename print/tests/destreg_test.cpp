// Registered destinations: the numbers they take, a built-in number taken over and given back,
// the messages the component gets, and the numbered values of the notation's destination items.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "notation/item.h"
#include "notation/params.h"
#include "print/destination.h"
#include "print/destitem.h"
#include "print/destreg.h"
#include "print/printapi.h"
#include "print/prinums.h"
#include "print/tests/document_support.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

struct sent {
    int message;
    std::int32_t number;  // p of the value messages, else 0
    std::string value;    // q of the value messages
};
std::vector<sent> messages;
std::int32_t answerToCheck = 0;

std::string textOf(fldval& v)
{
    str255 s;
    v.getChar(s);
    return std::string(reinterpret_cast<const char*>(s.chars()), std::size_t(s.length()));
}

std::int32_t component(PRIdocument*, prioutobj*, std::int32_t, int message, void* p, void* q, void*)
{
    sent s{message, 0, ""};
    switch (message) {
    case PRDmCreated: *static_cast<std::int32_t*>(p) = 77; break;
    case PRDmPanes: *static_cast<std::int32_t*>(p) = *static_cast<std::int32_t*>(q) = 1; break;
    case PRDmGetValue:
        s.number = *static_cast<std::int32_t*>(p);
        static_cast<fldval*>(q)->setLong(s.number * 10);
        break;
    case PRDmSetValue:
        s.number = *static_cast<std::int32_t*>(p);
        s.value = textOf(*static_cast<fldval*>(q));
        break;
    case PRDmCheckSettings: messages.push_back(s); return answerToCheck;
    case PRDmErrorText: static_cast<strxxx*>(q)->set("the plotter jammed", STRtagOs); break;
    default: break;
    }
    messages.push_back(s);
    return 0;
}

// The messages sent, leaving out the questions whether the destination is prepared (asked with
// every reading of its information).
std::vector<int> messageNumbers()
{
    std::vector<int> out;
    for (const sent& s : messages)
        if (s.message != PRDmIsPrepared)
            out.push_back(s.message);
    return out;
}

PRDinfo record(int number, const char* name)
{
    PRDinfo info;
    info.number = number;
    info.name.set(name, STRtagOs);
    info.flags = PRDiTakesText;
    return info;
}

class RegisteredDestinations : public DocumentTest {
public:
    void SetUp() override
    {
        PRDinstall();
        DocumentTest::SetUp();
        PRIinitDestinations();
        messages.clear();
        answerToCheck = 0;
    }
    void TearDown() override
    {
        for (int n = 1; n <= PRDtableSize; ++n)
            if (PRDisRegistered(n))
                PRDunregister(n);
        PRIfreeDestinations();
        DocumentTest::TearDown();
    }
    // A request of a destination item for the number, with parameters.
    int ask(int number, int id, std::vector<fldval*> values, fldval& result)
    {
        notationitem* item = NOTnewPrintDestItem(number, nullptr, 0);
        notationparams p(nullptr, nullptr, values.data(), values.empty() ? NOTnoParams : -int(values.size()));
        const int answer = item->callMethod(id, 0, 0, p, result);
        delete item;  // and its parent chain
        return answer;
    }
};

TEST_F(RegisteredDestinations, TheFreeNumbersFillFromElevenAndThenNoneIsLeft)
{
    for (int n = 11; n <= PRDtableSize; ++n) {
        PRDinfo info = record(0, "plotter");
        ASSERT_EQ(PRDregister(info, PRDbasePlain, component), 0);
        EXPECT_EQ(info.number, n);
        EXPECT_TRUE(PRDisRegistered(n));
    }
    PRDinfo info = record(0, "one too many");
    EXPECT_EQ(PRDregister(info, PRDbasePlain, component), PRDerrNoFreeNumber);
    EXPECT_EQ(info.number, 0);
    PRDinfo badKind = record(0, "bad");
    PRDunregister(20);
    EXPECT_EQ(PRDregister(badKind, 99, component), PRIerrNoDestination);
    EXPECT_FALSE(PRDisRegistered(20));
}

TEST_F(RegisteredDestinations, ABuiltInNumberTakenOverComesBackWithItsName)
{
    str255 before, name;
    ASSERT_EQ(PRDgetName(PRDpageFile, before), 0);
    PRDinfo info = record(PRDpageFile, "archive");
    ASSERT_EQ(PRDregister(info, PRDbasePlain + PRDpageFile + 2, component), 0);
    EXPECT_EQ(info.number, PRDpageFile);
    ASSERT_EQ(PRDgetName(PRDpageFile, name), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.chars()), std::size_t(name.length())), "archive");
    // The component answered its creation and the panes; pane 1 takes the wrapped destination's.
    EXPECT_EQ(messageNumbers(), (std::vector<int>{PRDmCreated, PRDmPanes}));
    EXPECT_EQ(PRDget(PRDpageFile)->panes[0], 91);
    // Each output run gets a wrapper of its own, which the component sees made and dropped.
    messages.clear();
    PRDcreate(PRDpageFile).reset();
    EXPECT_EQ(messageNumbers(), (std::vector<int>{PRDmCreated, PRDmPanes, PRDmDeleted}));
    messages.clear();
    ASSERT_EQ(PRDunregister(PRDpageFile), 0);
    EXPECT_EQ(messageNumbers(), (std::vector<int>{PRDmDeleted}));
    EXPECT_FALSE(PRDisRegistered(PRDpageFile));
    ASSERT_EQ(PRDgetName(PRDpageFile, name), 0);
    EXPECT_EQ(name.compare(before, false), 0);
    EXPECT_EQ(PRDunregister(PRDpageFile), PRIerrNoDestination);
}

TEST_F(RegisteredDestinations, NumberedValuesGoBetweenLoadingAndStoringTheParameters)
{
    PRDinfo info = record(0, "plotter");
    ASSERT_EQ(PRDregister(info, PRDbasePlain, component), 0);
    messages.clear();
    fldvalbuf five, result;
    five.setLong(5);
    ASSERT_TRUE(ask(info.number, 909, {&five}, result));
    EXPECT_EQ(result.getLong(), 50);
    EXPECT_EQ(messageNumbers(), (std::vector<int>{PRDmLoadParams, PRDmGetValue}));
    // Three parameters make one pair: the last one is left.
    messages.clear();
    fldvalbuf one, a, two;
    one.setLong(1);
    str255 text;
    text.set("A4", STRtagOs);
    a.setChar(text, 0);
    two.setLong(2);
    ASSERT_TRUE(ask(info.number, 910, {&one, &a, &two}, result));
    EXPECT_EQ(result.getLong(), 1);
    EXPECT_EQ(messageNumbers(), (std::vector<int>{PRDmLoadParams, PRDmSetValue, PRDmStoreParams}));
    for (const sent& m : messages)
        if (m.message == PRDmSetValue) {
            EXPECT_EQ(m.number, 1);
            EXPECT_EQ(m.value, "A4");
        }
    // A built-in destination has no numbered values: the item's base answers.
    messages.clear();
    fldvalbuf base;
    ask(PRDprinter, 909, {&five}, base);
    EXPECT_TRUE(messages.empty());
    fldvalbuf callable;
    notationitem* item = NOTnewPrintDestItem(PRDprinter, nullptr, 0);
    notationparams none(nullptr, nullptr, nullptr, NOTnoParams);
    ASSERT_TRUE(item->callMethod(910, 11, 0, none, callable));
    EXPECT_EQ(callable.getLong(), 0);
    // A copy tells its own serial to the one who asked for it.
    uint32_t serial = 0;
    notationitem* copy = item->clone(&serial);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(serial, copy->serial());
    EXPECT_NE(serial, item->serial());
    delete copy;
    delete item;
}

TEST_F(RegisteredDestinations, ASeriousAnswerCarriesItsNumberAndTheComponentsWords)
{
    PRDinfo info = record(0, "plotter");
    ASSERT_EQ(PRDregister(info, PRDbasePlain, component), 0);
    answerToCheck = std::int32_t(PRIerrSeriousDestination | 5);
    PRIsettings s;
    PRIsettingsDefaults(s);
    s.destination = info.number;
    const std::int32_t e = PRDcheckSettings(s);
    EXPECT_EQ((std::uint32_t(e) >> 16) & 0xff, std::uint32_t(info.number));
    EXPECT_EQ(e & 0xffff, 5);
    str255 composed;
    EXPECT_EQ(PRIerrorText(e, composed), PRItextSeriousError);
    const std::string t(reinterpret_cast<const char*>(composed.chars()), std::size_t(composed.length()));
    EXPECT_NE(t.find("the plotter jammed"), std::string::npos) << t;
}

// A component that keeps one text: numbered value 1 sets it, storing the parameters writes it to
// its row, loading reads it back. Its pages come as text; everything else is the default.
std::string keptText;
std::vector<std::string> pagesSeen;
std::int32_t rowSeen = 0;

std::int32_t textComponent(PRIdocument*, prioutobj* destination, std::int32_t, int message, void* p, void* q,
                           void* r)
{
    switch (message) {
    case PRDmSetValue: keptText = textOf(*static_cast<fldval*>(q)); return 0;
    case PRDmLoadParams:
    case PRDmStoreParams: {
        auto* list = static_cast<qlist*>(p);
        rowSeen = list->curRow();
        fldvalbuf cell;
        if (message == PRDmStoreParams) {
            str255 t;
            t.set(keptText.data(), int(keptText.size()), STRtagOs);
            cell.setChar(t, 0);
            list->putColVal(rowSeen, 1, cell);
        } else {
            list->getColVal(rowSeen, 1, fftChar, 0, cell);
            keptText = textOf(cell);
        }
        return 0;
    }
    case PRDmPrintPage:
    case PRDmRenderObject:
    case PRDmMapPosition:
    case PRDmPrepare: return PRIdestinationMessage(destination, message, p, q, r);
    case PRDmCharacterPage: pagesSeen.push_back(textOf(*static_cast<fldval*>(q))); return 0;
    default: return 0;
    }
}

TEST_F(RegisteredDestinations, StoredParametersAreThereWhenTheyAreLoadedAgain)
{
    PRDinfo info = record(0, "labels");
    ASSERT_EQ(PRDregister(info, PRDbasePlain, textComponent), 0);
    PRIsettings first, second;
    PRIsettingsDefaults(first);
    PRIsettingsDefaults(second);
    keptText = "shelf A";
    ASSERT_EQ(PRDsendParams(info.number, PRDmStoreParams, first), 0);
    EXPECT_EQ(rowSeen, info.number);
    ASSERT_NE(first.destinationParams, nullptr);
    keptText.clear();
    ASSERT_EQ(PRDsendParams(info.number, PRDmLoadParams, second), 0);
    EXPECT_EQ(keptText, "shelf A");
    EXPECT_EQ(second.destinationParams, first.destinationParams);
}

TEST_F(RegisteredDestinations, DefaultRequestsTakeOnlyLiveWrappersAndTheirArguments)
{
    PRDinfo info = record(0, "labels");
    ASSERT_EQ(PRDregister(info, PRDbasePlain, textComponent), 0);
    prioutobj* table = PRDget(info.number);
    EXPECT_EQ(PRDliveWrapper(table), table);
    EXPECT_EQ(PRDliveWrapper(PRDget(PRDprinter)), nullptr);
    int notADestination = 0;
    EXPECT_EQ(PRDliveWrapper(&notADestination), nullptr);
    EXPECT_EQ(PRDliveWrapper(nullptr), nullptr);
    // A request whose operation reads an argument that is missing is refused, not followed.
    EXPECT_EQ(PRIdestinationMessage(table, PRDmPrepare, nullptr, nullptr, nullptr), PRIerrNoDestination);
    PRIrect clip;
    EXPECT_EQ(PRIdestinationMessage(table, PRDmRenderObject, &clip, nullptr, nullptr), PRIerrNoDestination);
    EXPECT_EQ(PRIdestinationMessage(table, PRDmUnprepare, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(PRDunregister(info.number), 0);
    EXPECT_EQ(PRDliveWrapper(table), nullptr);
}

// A character destination's pages reach the component as text, the last one when the run ends.
TEST_F(RegisteredDestinations, EveryPageOfACharacterDestinationReachesTheComponent)
{
    PRDinfo info = record(0, "journal");
    info.flags = PRDiCharacters | PRDiPaged;
    ASSERT_EQ(PRDregister(info, PRDbaseCharacters, textComponent), 0);
    pagesSeen.clear();
    PRIsettings s = characterSettings();
    s.flags1 |= PRIflagPaged;
    s.pageLength = 66;
    s.destination = info.number;
    keeps = true;
    PRIdocument* d = open(0, &s);
    ASSERT_TRUE(d);
    for (std::int32_t page : {1, 2}) {
        fldvalbuf v;
        const std::int32_t top = (page - 1) * 66 * 4000;
        PRIobject o = text(v, page == 1 ? "first" : "second", 0, top, 9999, top + 3999);
        ASSERT_EQ(PRIaddObject(d, o), 0);
    }
    ASSERT_EQ(PRIendDocument(d), 0);
    ASSERT_EQ(PRIoutputDocument(d, s), 0);
    ASSERT_EQ(pagesSeen.size(), 2u);
    EXPECT_EQ(pagesSeen[0].substr(0, 7), "first\r\n");
    EXPECT_EQ(pagesSeen[1], "second\r\n");
}

}  // namespace
