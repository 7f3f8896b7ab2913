// Test support for instances: a library with classes made to order, and a fake method runner that
// records every call and answers for the methods a test declares.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

class qthreadrec;

#include "library/instance.h"
#include "library/tests/support.h"

class InstanceTest : public LibraryTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A class of a kind, with field lines, named methods and a superclass name.
    int32_t makeClass(const std::string& name, int kind, const std::string& super = "",
                      const std::vector<std::string>& lines = {}, const std::vector<std::string>& named = {});
    CLASSREF ref(int32_t number) { return CLASSREF{&lib, number}; }
    appinst* make(int32_t number, const std::string& name, int kind = 2, appinst* task = nullptr);
    std::string className(const instlevel* level);

    struct ran {
        std::string cls;
        int line;
        int number;
        uint32_t instance;
    };
    // Methods that exist: (class name, line, method number).
    std::set<std::tuple<std::string, int, int>> defined;
    std::vector<ran> calls;
    // Run when a method runs (after it was recorded).
    std::function<void(instlevel& level, INSTcall& call)> onRun;
    appinst* current = nullptr;  // the current task
    std::vector<int> reported;   // errors reported

    tqappfile lib;

private:
    int contextStorage = 0;
    qthreadrec* record = nullptr;
};
