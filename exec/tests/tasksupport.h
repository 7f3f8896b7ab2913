// Test support for tasks: a fixture with a library of task classes made to order, the default
// task, and a fake method runner that records which task ran which method (methods 300 to 310,
// and the notices 1125 to 1131) with which values.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/services.h"
#include "exec/tasks.h"
#include "exec/tests/support.h"
#include "library/libfile.h"
#include "library/services.h"

str255 text(const std::string& s);

class TaskTest : public ExecTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A class of a kind; a task class's settings row column can be set afterwards.
    int32_t makeClass(const std::string& name, int kind);
    void setColumn(int32_t number, int column, int32_t value);
    int32_t column(int32_t number, int column);
    CLASSREF ref(int32_t number) { return CLASSREF{&lib, number}; }
    // Opens a task of a class under a name (0 or the error of TASKopen).
    taskinst* open(int32_t number, const std::string& name, int* result = nullptr);

    // Methods run: (instance name, method number), in order.
    std::vector<std::pair<std::string, int>> ran;
    // The values the last recorded method was given, as text.
    std::vector<std::string> values;
    // Run when a method runs (after it was recorded).
    std::function<void(appinst& instance, int number)> onRun;
    std::vector<std::string> boxes;  // message boxes shown

    std::string dir;
    tqappfile lib;

private:
    LIBservices savedLibrary;
    SVCcommands savedCommands;
};
