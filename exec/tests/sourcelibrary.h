// A fixture for methods written as class sources: the library the sources build, in a temporary
// folder, open for the test's time, and a run of one of its class's methods as a queued call runs.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "exec/tests/support.h"
#include "library/libfile.h"

class fldval;

class SourceLibraryTest : public ExecTest {
protected:
    // Builds the library of the sources (file name and text each) in a new folder, opens it and
    // finds the class whose methods run() runs. Fails the test when any step fails.
    void openLibrary(const std::vector<std::pair<std::string, const char*>>& sources, const char* className);
    void TearDown() override;
    // Runs a class method with integer parameters: 0 with its value, -1 when the class has no
    // such method, else the error it left.
    int runForValue(const char* method, fldval& value, const std::vector<int>& parameters = {});
    // As runForValue, the value as text, "error N" or "no method".
    std::string run(const char* method, std::vector<int> parameters = {});

    std::string dir, file;
    tqappfile lib;
    int32_t classNumber = 0;
};

// The same over a data file in a folder of its own: the source holding "@PATH@" names the file,
// the file classes become variable groups as the program's opening of a library makes them, and
// the file and folder go with the test.
class DataFileLibraryTest : public SourceLibraryTest {
protected:
    // sources: the other classes; pathSource: the class whose text names the data file.
    void openOverDataFile(const char* folderStem, const char* fileName,
                          std::vector<std::pair<std::string, const char*>> sources,
                          const std::pair<std::string, const char*>& pathSource, const char* className);
    void TearDown() override;

    std::string folder, dataFile;
};
