// Test support for method execution: the environment (text module, real lower layers, a fatal
// handler that throws), a fixture with the main context and the data manager, and a builder of
// method line blocks from readable line descriptions.
#pragma once

#include <gtest/gtest.h>

#include <map>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "calc/valueref.h"
#include "core/memory.h"
#include "exec/commands.h"
#include "exec/context.h"
#include "exec/methodcall.h"
#include "exec/services.h"

struct fatalError {
    int number;
};

// One method line as a test writes it.
struct L {
    uint16_t command = 0;
    std::string calc{};              // parameter 0 as a calculation (kind 1)
    std::vector<std::string> items{};  // parameter 0 as a list of calculations (kind 62)
    int32_t number = 0;              // number A
    uint32_t options = 0;
    int refKind = 0;  // reference A in its short form (kind, number)
    int refNumber = 0;
    std::vector<uint8_t> raw{};  // parameter 0 as given: its kind byte, then its tokens
    int numberRefKind = 0;     // number A as a field reference in its short form
    int numberRefNumber = 0;
    int refKindB = 0;  // reference B in its short form
    int refNumberB = 0;
};

// The packed row of a line (the columns it sets, in order).
std::vector<uint8_t> rowOf(const L& line);
// A whole method line block.
handle methodOf(const std::vector<L>& lines);
// Tokens of a calculation (kind 1).
std::vector<uint8_t> calcTokens(const std::string& text);

class ExecTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A class-method call over the lines, not queued.
    methodcall* callOf(const std::vector<L>& lines);
    // Queues a call at the end of the main context.
    methodcall* queue(const std::vector<L>& lines);
    // Runs the main context's queue; the error left to report and its text.
    int dispatch(std::string* text = nullptr);

    // Hash variable #n (stored, n from 1): its value as a number, and setting it.
    static FVALREF hash(int n);
    double hashValue(int n);
    void setHash(int n, double value);

public:
    // Command 40 (a no-op otherwise) records number A of each line it runs.
    std::vector<int32_t> recorded;
    void recordWith40();

    qcontext* main = nullptr;
    EXECservices services;
    std::function<void(EXECservices&)> changeServices;
};

std::string textOf(const strxxx& s);
