// The fixture of the data file maintenance tests: the text module and every layer (once per
// binary), the data manager started on the calling thread, a library "shop" built from class
// sources and opened, and data files made in a folder of the test's own whose slots are made
// from the library's file classes.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/valueref.h"
#include "core/strings.h"
#include "library/libfile.h"

class DMfileRef;
class recdef;

struct DXMtestFatal {
    int number;
};

class DataMaintTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The library's classes: Items (Code character 10 indexed, Qty integer) and Notes (Text
    // character 40) unless a test gives its own before SetUp.
    std::vector<std::pair<const char*, const char*>> sources;
    // Creates and opens a data file with a slot for each file class named; null on failure.
    DMfileRef* makeFile(const std::string& name, const std::vector<std::string>& slots);
    // A slot made from a definition of the test's (the caller keeps the definition).
    int32_t addSlot(DMfileRef* file, const std::string& name, recdef& definition);
    recdef* classDefinition(const std::string& name);
    int32_t slotOf(DMfileRef* file, const std::string& name);
    void openLibrary();
    // A library built in the test's folder from class texts by file name (without ".cls") and
    // opened; null when it could not be (the failure is reported). The caller closes it.
    tqappfile* buildAndOpenLibrary(const std::string& name,
                                   const std::vector<std::pair<std::string, std::string>>& files);

    std::filesystem::path dir;
    std::unique_ptr<tqappfile> library;
    RECREF ctx;
    std::vector<DMfileRef*> files;
    bool dataManager = false;
};

// The text module and every layer, once per binary.
void DXMtestEnvironment();
str255 internalText(const std::string& s);
std::string textOf(const strxxx& s);
std::string loadedText(int number);
