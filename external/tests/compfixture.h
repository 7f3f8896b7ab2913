// What the component library tests share: a program folder of their own with a configuration
// file and a settings store, the text module, fatal errors as exceptions, the trace log's rows,
// the built test component libraries, and a scripted component procedure that runs in the test
// itself (for the describing messages, whose answers need lists and values of the host).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "external/compapi.h"

class fldval;
class qlist;
struct extcomplib;

struct compFatal {
    int number;
};

class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Copies a built test component (tcplain, tcrefuse, ...) into the first component folder.
    std::string install(const std::string& variant, const std::string& as = "");
    // The messages the built components received, "NAME HEX" per line, since the last call.
    std::vector<std::string> takeLog();
    // The trace log's rows since the test began.
    std::vector<std::string> trace();
    std::string text(int id);

    std::string dir;      // the program folder
    std::string folder;   // its first component folder
    std::string logPath;
};

// The lines of a file, which is removed afterwards (none when it is missing).
std::vector<std::string> EXTTtakeLines(const std::string& path);

// The built text module, opened once for the whole test program.
void EXTTopenTextModule();

// A library whose procedure is the scripted one below, loaded as if from a file.
extcomplib* EXTTfakeLibrary(const char* fileName);

// The scripted procedure: answer(message, wParam, record) gives the answer and may return values
// with EXTTreturn*. Every message is recorded.
struct scriptedComponent {
    std::function<int32_t(uint32_t message, intptr_t wParam, EXTCompInfo& info)> answer;
    std::vector<uint32_t> received;
    std::vector<intptr_t> windows;  // the window each message named
    std::vector<intptr_t> lParams;  // and its lParam
    int count(uint32_t message) const;
};
scriptedComponent& EXTTscript();
int32_t EXTTscriptedProcedure(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info);

// Returned values, as a component appends them (flag 0x40, number 0).
void EXTTreturnText(EXTCompInfo& info, const std::string& text);
void EXTTreturnLong(EXTCompInfo& info, int32_t value);
void EXTTreturnList(EXTCompInfo& info, qlist* list);
// A list of n columns typed by a string of 'i' (integer), 'c' (character) and 'l' (list).
qlist* EXTTlist(const char* types);
void EXTTput(qlist& list, int32_t row, int column, int32_t value);
void EXTTput(qlist& list, int32_t row, int column, const std::string& text);
void EXTTput(qlist& list, int32_t row, int column, qlist* nested);
int32_t EXTTaddRow(qlist& list);
std::string EXTTtextOf(const class strxxx& s);
