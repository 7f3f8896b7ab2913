// The fixture of the debugger's tests: the text module and every layer, the main context and the
// data manager, a library built from class sources (a code class "Code" whose methods call each
// other and change its class variables), and the debugger started. Methods run on the main
// context as queued calls; a halt leaves the dispatch with the call still queued, and the test
// goes on with the debugger's commands, as a developer's menu or key would.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/valueref.h"
#include "ide/debugger/debugger.h"
#include "library/libfile.h"

class DebuggerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The method's number in the class, and a position in it.
    int16_t methodIndex(const char* name);
    DBGposition at(const char* method, int32_t line);
    // Queues a call of a class method behind what the main context holds.
    methodcall* queueMethod(const char* name, const std::vector<int>& parameters = {});
    // Runs the main context until it is empty or halted: the error left to report.
    int dispatch();
    bool halted() const { return DBGglobal().halted; }
    // Where the debugger stands: "method/line" of the go point, "" when none.
    std::string where();
    // Runs a method to its end (no halt may come): its return value as a number.
    double value(const char* method, const std::vector<int>& parameters = {});
    // A class variable of Code.
    FVALREF classVar(const char* name);
    void setClassVar(const char* name, int value);
    double classValue(const char* name);
    std::string status();

    std::vector<std::pair<std::string, const char*>> sources;
    std::string dir, file;
    tqappfile lib;
    int32_t classNumber = 0;
    qcontext* main = nullptr;
};

std::string DBGtestText(const strxxx& s);
