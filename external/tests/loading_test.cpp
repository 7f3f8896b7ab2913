// The call record's chain, and loading, connecting and releasing real component libraries built
// for the tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "external/compproto.h"
#include "external/compstore.h"
#include "external/tests/compfixture.h"
#include "server/tracelog.h"
#include "values/fldval.h"

namespace {

// Two fixtures share the component test base. CallRecord builds call records against a fake
// library whose procedure is scripted or replaced by a lambda, and checks what the record frees,
// finds, copies and sends. Loading installs small real shared libraries, loads them and reads back
// the log of messages they received. A typical path there is make, EXTCOMPloadLibrary, messagesOf
// and EXTCOMPfreeLibrary, with the flags, use count and trace checked in between. Both fixtures
// destroy their libraries before the base is torn down.
class CallRecord : public ComponentTest {
protected:
    void SetUp() override
    {
        ComponentTest::SetUp();
        lib = EXTTfakeLibrary("fake.so");
    }
    void TearDown() override
    {
        EXTCOMPdestroyLibrary(lib);
        ComponentTest::TearDown();
    }
    // The value is allocated for ECIaddParam and is not deleted by the tests: freeing it is the
    // work of ECIfree on the record.
    fldval* integer(int32_t n)
    {
        auto* v = new fldval;
        v->setLong(n);
        return v;
    }
    extcomplib* lib = nullptr;
};

TEST_F(CallRecord, AForeignChainIsLeftAloneAndNothingIsSent)
{
    EXTCompInfo info;
    ECIinit(info, lib, nullptr, nullptr, 0);
    // The entry lives on the stack, so an ECIfree that tried to delete it would break the test at
    // once.
    EXTParamInfo own{};
    own.flags = ECOparamForeignChain;
    own.number = 1;
    info.params = &own;
    ECIfree(info);
    EXPECT_EQ(info.params, &own);
    EXPECT_EQ(EXTTscript().count(eECOmessFreeParams), 0);
}

TEST_F(CallRecord, OnlyComponentOwnedEntriesStayWithTheirValuesFreedAndTheComponentIsToldOnce)
{
    EXTCompInfo info;
    ECIinit(info, lib, nullptr, nullptr, 0);
    ECIaddParam(info, nullptr, 1, integer(1), nullptr, nullptr);
    EXTParamInfo* kept = ECIaddParam(info, nullptr, 2, integer(2), nullptr, nullptr);
    ECIaddParam(info, nullptr, 3, integer(3), nullptr, nullptr);
    // The flag is set on the middle entry, so the chain has to be relinked on both sides: 1 and 3
    // go, and 2 must end up as the head with a null next.
    kept->flags |= ECOparamComponentOwned;
    // The component frees what it kept; here it checks that this is exactly the second entry.
    lib->proc = [](intptr_t, uint32_t message, intptr_t, intptr_t, EXTCompInfo* i) -> int32_t {
        // This lambda replaces the scripted procedure, so it has to record the message itself or
        // the count checked below would stay 0.
        EXTTscript().received.push_back(message);
        if (message == eECOmessFreeParams) {
            EXPECT_NE(i->params, nullptr);
            EXPECT_EQ(i->params->number, 2);
            EXPECT_EQ(i->params->value, nullptr);
            EXPECT_EQ(i->params->next, nullptr);
            delete i->params;
            // The head is cleared after the delete, so the record does not keep a pointer to the
            // freed entry.
            i->params = nullptr;
        }
        return 1;
    };
    ECIfree(info);
    EXPECT_EQ(EXTTscript().count(eECOmessFreeParams), 1);
    EXPECT_EQ(info.params, nullptr);
}

TEST_F(CallRecord, EntriesAreFoundByTheirNumberByteAndCopiedToTheTargetsType)
{
    EXTCompInfo info;
    ECIinit(info, lib, nullptr, nullptr, 0);
    EXTParamInfo* first = ECIaddParam(info, nullptr, 1, integer(41), nullptr, reinterpret_cast<void*>(8));
    EXTParamInfo* returned = ECIaddParam(info, nullptr, 0, integer(42), reinterpret_cast<void*>(4),
                                         reinterpret_cast<void*>(8));
    // A null first extra leaves the extras unset, whatever the second says.
    EXPECT_EQ(first->flags & ECOparamHasExtras, 0);
    EXPECT_EQ(first->extra1, nullptr);
    EXPECT_EQ(first->extra2, nullptr);
    EXPECT_NE(returned->flags & ECOparamHasExtras, 0);
    EXPECT_EQ(first->typeWord, fftInteger);
    // 256 compares as its low 8 bits: the returned value.
    EXPECT_EQ(ECIfindParam(info, 256), returned);
    EXPECT_EQ(ECIfindParam(info, 7), nullptr);
    fldvalbuf target;
    // The empty text gives the target its type before the copy. The integer 42 therefore arrives
    // converted, as the text "42", and does not turn the target into an integer.
    target.setEmptyChar(FVALdefaultSubtype);
    ASSERT_TRUE(ECIcopyParam(info, 0, target));
    EXPECT_EQ(target.type(), fftChar);
    str80 t;
    target.getChar(t);
    EXPECT_EQ(EXTTtextOf(t), "42");
    EXPECT_FALSE(ECIcopyParam(info, 9, target));
    ECIfree(info);
}

TEST_F(CallRecord, EveryRecordCarriesTheElevenTablesAndTheLibrarysIdAndDataWord)
{
    lib->libraryId = 12;
    lib->dataWord = 5;
    EXTCompInfo info;
    ECIinit(info, lib, nullptr, nullptr, -1);
    EXPECT_EQ(info.libraryId, 12);
    EXPECT_EQ(info.componentId, -1);
    EXPECT_EQ(info.hostLibrary, lib);
    void* tables[] = {info.generalTable, info.gdiTable,  info.wndTable, info.valueTable,
                      info.listTable,    info.pictureTable, info.crbTable, info.printTable,
                      info.fileTable,    info.sqlTable,  info.windowExtTable};
    for (void* t : tables)
        EXPECT_NE(t, nullptr);
    // The component changes the data word; the library keeps what the record holds afterwards.
    EXTTscript().answer = [](uint32_t, intptr_t, EXTCompInfo& i) {
        EXPECT_EQ(i.dataWord, 5);
        EXPECT_NE(i.hostInstance, nullptr);
        i.dataWord = 99;
        return 3;
    };
    EXPECT_EQ(EXTCOMPsendMessage(*lib, 0, eECOmessRedraw, 0, 0, info), 3);
    EXPECT_EQ(lib->dataWord, 99);
    // The script is removed before the record is freed, since its check for a data word of 5 no
    // longer holds once the word is 99.
    EXTTscript().answer = nullptr;
    ECIfree(info);
}

TEST_F(CallRecord, AnExceptionInsideTheProcedureStaysOnItsSide)
{
    // The exception is a plain int, so catching only std::exception would not be enough. The
    // sender answers 0 in place of a result.
    lib->proc = [](intptr_t, uint32_t, intptr_t, intptr_t, EXTCompInfo*) -> int32_t { throw 1; };
    EXTCompInfo info;
    ECIinit(info, lib, nullptr, nullptr, -1);
    EXPECT_EQ(EXTCOMPsendMessage(*lib, 0, eECOmessRedraw, 0, 0, info), 0);
}

// ---- real libraries -----------------------------------------------------------------------------------

class Loading : public ComponentTest {
protected:
    // Prepares a library without loading it: the file is installed, its name set and an empty item
    // list attached. The fixture keeps the pointer and destroys the library in TearDown, so tests
    // must not delete it.
    extcomplib* make(const std::string& variant)
    {
        auto* lib = new extcomplib;
        std::string file = install(variant);
        lib->fileName.set(file.c_str(), STRtagOs);
        lib->items = EXTCOMPnewItemList();
        libs.push_back(lib);
        return lib;
    }
    void TearDown() override
    {
        for (extcomplib* lib : libs)
            EXTCOMPdestroyLibrary(lib);
        ComponentTest::TearDown();
    }
    // Answers what follows the name in each matching log line, so "TESTLIB 140000" gives "140000".
    // The space belongs to the prefix, which keeps REFUSER from also matching the lines of
    // REFUSER3. Taking the log empties it, so each call sees only what came since the last one,
    // and lines of other libraries are lost.
    std::vector<std::string> messagesOf(const std::string& name)
    {
        std::vector<std::string> out;
        for (const std::string& line : takeLog())
            if (line.rfind(name + " ", 0) == 0)
                out.push_back(line.substr(name.size() + 1));
        return out;
    }
    std::vector<extcomplib*> libs;
};

TEST_F(Loading, ALibraryThatRefusesTheHostIsUnloadedWithoutBeingConnected)
{
    struct {
        const char* variant;
        const char* name;
        int text;
    } cases[] = {{"tcrefuse", "REFUSER", 24979}, {"tcrefuse3", "REFUSER3", 24981}};
    for (const auto& c : cases) {
        // The trace is cleared for each variant, so the last line checked below cannot come from
        // the one before.
        DBGtraceReset();
        extcomplib* lib = make(c.variant);
        EXPECT_FALSE(EXTCOMPloadLibrary(*lib)) << c.variant;
        // An accepted library gets 90000 and 140000 after 310000, as the next test shows; here
        // A0000 follows directly.
        EXPECT_EQ(messagesOf(c.name), (std::vector<std::string>{"310000", "A0000"})) << c.variant;
        EXPECT_EQ(lib->flags & ECOflagLoaded, 0);
        EXPECT_EQ(lib->useCount, 0);
        EXPECT_EQ(lib->module, nullptr);
        std::string expected = text(c.text);
        // The message text holds a $ where the file name goes, here "tcrefuse.so". Only the start
        // of the trace line is compared, so more may follow it.
        expected.replace(expected.find('$'), 1, std::string(c.variant) + ".so");
        ASSERT_FALSE(trace().empty());
        EXPECT_EQ(trace().back().substr(0, expected.size()), expected);
    }
}

TEST_F(Loading, OnlyTheLowByteOfTheCheckHostAnswerCountsAndUsesAreCounted)
{
    extcomplib* lib = make("tcwide");
    ASSERT_TRUE(EXTCOMPloadLibrary(*lib));
    EXPECT_EQ(messagesOf("WIDEANSWER"), (std::vector<std::string>{"310000", "90000", "140000"}));
    EXPECT_EQ(lib->flags & ECOflagLoaded, ECOflagLoaded);
    ASSERT_TRUE(EXTCOMPloadLibrary(*lib));
    EXPECT_EQ(lib->useCount, 2);
    EXTCOMPfreeLibrary(*lib, false);
    EXPECT_NE(lib->flags & ECOflagLoaded, 0);
    // The log was last taken after the first load, so this covers both the second load and the
    // first release: neither sends a message, they only move the count to 2 and back to 1.
    EXPECT_TRUE(messagesOf("WIDEANSWER").empty());
    EXTCOMPfreeLibrary(*lib, false);
    EXPECT_EQ(lib->flags & ECOflagLoaded, 0);
    EXPECT_EQ(messagesOf("WIDEANSWER"), (std::vector<std::string>{"A0000"}));
}

TEST_F(Loading, AForcedReleaseUnloadsAndOnlyItUnloadsALibraryThatStaysLoaded)
{
    extcomplib* plain = make("tcplain");
    ASSERT_TRUE(EXTCOMPloadLibrary(*plain));
    ASSERT_TRUE(EXTCOMPloadLibrary(*plain));
    ASSERT_TRUE(EXTCOMPloadLibrary(*plain));
    // Three uses are open, and one forced release drops them all: the count goes from 3 to 0, not
    // to 2.
    EXTCOMPfreeLibrary(*plain, true);
    EXPECT_EQ(plain->flags & ECOflagLoaded, 0);
    EXPECT_EQ(plain->useCount, 0);

    extcomplib* stay = make("tcstay");
    ASSERT_TRUE(EXTCOMPloadLibrary(*stay));
    EXPECT_NE(stay->flags & ECOflagStayLoaded, 0);
    EXTCOMPfreeLibrary(*stay, false);
    EXPECT_NE(stay->flags & ECOflagLoaded, 0);
    // The ordinary release leaves the count at 1 and does not take it to 0, so the library still
    // counts as used.
    EXPECT_EQ(stay->useCount, 1);
    EXTCOMPfreeLibrary(*stay, true);
    EXPECT_EQ(stay->flags & ECOflagLoaded, 0);
}

TEST_F(Loading, ALibraryWithoutAProcedureNameIsCalledThroughTheDefaultName)
{
    extcomplib* lib = make("tcnoproc");
    ASSERT_TRUE(EXTCOMPloadLibrary(*lib));
    ASSERT_NE(lib->procName, nullptr);
    EXPECT_EQ(EXTTtextOf(*lib->procName), text(339));
    EXPECT_EQ(messagesOf("NOPROC"), (std::vector<std::string>{"310000", "90000", "140000"}));

    extcomplib* named = make("tcplain");
    ASSERT_TRUE(EXTCOMPloadLibrary(*named));
    EXPECT_EQ(EXTTtextOf(*named->procName), "testComponentProc");
}

TEST_F(Loading, FilesThatAreNoLoadableLibraryFailWithoutBeingCalled)
{
    auto* missing = new extcomplib;
    missing->fileName.set("absent.so", STRtagOs);
    libs.push_back(missing);
    EXPECT_FALSE(EXTCOMPloadLibrary(*missing));
    { std::ofstream(folder + "junk.so") << "not a library at all, just text"; }
    // The stream above is a temporary that closes at the end of its statement, so the text is on
    // disk before the load is tried.
    auto* junk = new extcomplib;
    junk->fileName.set("junk.so", STRtagOs);
    libs.push_back(junk);
    EXPECT_FALSE(EXTCOMPloadLibrary(*junk));
    // A shared library without resources and without the default procedure is none of ours.
    extcomplib* bare = make("tcbare");
    EXPECT_FALSE(EXTCOMPloadLibrary(*bare));
    EXPECT_EQ(bare->module, nullptr);
    // Nothing has been logged or traced up to here: the absent file, the text file and the bare
    // library all fail silently. That also makes the single trace line expected further down
    // belong to texts.so alone.
    EXPECT_TRUE(takeLog().empty());
    EXPECT_TRUE(trace().empty());
    // A library that was never loaded can still be sent a message; the answer is 0. The temporary
    // record lives until the whole expression is done.
    EXPECT_EQ(EXTCOMPsendMessage(*missing, 0, eECOmessRedraw, 0, 0, *std::make_unique<EXTCompInfo>()), 0);
    // A shared library with neither its own procedure nor the default one is reported.
    std::filesystem::copy_file(ZV_TEXT_MODULE, folder + "texts.so");
    auto* other = new extcomplib;
    other->fileName.set("texts.so", STRtagOs);
    libs.push_back(other);
    EXPECT_FALSE(EXTCOMPloadLibrary(*other));
    EXPECT_EQ(other->flags & ECOflagLoaded, 0);
    EXPECT_EQ(other->module, nullptr);
    ASSERT_EQ(trace().size(), 1u);
    EXPECT_NE(trace()[0].find("texts.so"), std::string::npos);
    EXPECT_NE(trace()[0].find(text(339)), std::string::npos);
}

TEST_F(Loading, TheTraceSwitchIsToldToActiveLibraries)
{
    extcomplib* lib = make("tcplain");
    ASSERT_TRUE(EXTCOMPloadLibrary(*lib));
    // The flag is set by hand and the library put into the list, because the switch is told only
    // to libraries that are both listed and active.
    lib->flags |= ECOflagActive;
    EXTCOMPappendLibrary(lib);
    // Loading has already sent a 140000 of its own, so the log is emptied first to leave only what
    // the switch sends.
    takeLog();
    EXTCOMPoption(true);
    // Setting the switch to the value it already has sends nothing, hence one message for two
    // calls.
    EXTCOMPoption(true);
    EXPECT_EQ(messagesOf("TESTLIB"), (std::vector<std::string>{"140000"}));
    // It leaves the list before TearDown destroys it, or the list would keep a pointer to a
    // deleted library.
    EXTCOMPunlinkLibrary(lib);
}

}  // namespace
