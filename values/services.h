// What values ask of modules that sit above them or are built later: the
// catalogue of named constants, and the running method's library (its own
// date formats and its century base for two-digit years).
//
// Each is registered at start-up by the module that owns it (tests register
// fakes). A member left empty means the module is not there: a constant then
// has no name and no value, and dates use the default formats and the century
// base 1980.
#pragma once

#include <cstdint>
#include <functional>

class strxxx;

struct FVALconstants {
    // The name of constant id; false when there is no such constant.
    std::function<bool(int id, strxxx& name)> name;
    // The numeric value of constant id; false when there is no such constant.
    std::function<bool(int id, std::int32_t& value)> value;
    // The constant of that name (case ignored); false when none.
    std::function<bool(const strxxx& name, int& id)> findByName;
    // The first id from first to last whose value equals value; false when none.
    std::function<bool(int first, int last, std::int32_t value, int& id)> findByValue;
};

struct FVALlibrary {
    // Date format n (from 1) of the running method's library, or of the first
    // open library when that one is not open; false when it has none.
    std::function<bool(int n, strxxx& format)> dateFormat;
    // The running method's library's century base year; false when it sets none.
    std::function<bool(int& year)> centuryBase;
};

void FVALsetConstants(FVALconstants c);
void FVALsetLibrary(FVALlibrary l);
const FVALconstants& FVALconstantServices();
const FVALlibrary& FVALlibraryServices();
