// Test support for the library layer: the environment (text module, real layers, a fatal
// handler that throws), a fixture with its own folder, and fakes of the layers above that
// record what they are told.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/strings.h"
#include "library/libfile.h"

struct fatalError {
    int number;
};

str255 osText(const std::string& s);
str255 text(const std::string& s);
std::string textOf(const strxxx& s);
// Entry i of a recent list of the configuration file as "path=name" ("-" for a part never written).
std::string recentEntry(int group, int firstPathKey, int firstNameKey, int i);

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string path(const std::string& name) const { return dir + "/" + name; }
    // A new library (fails the test when it cannot be made), closed again.
    void makeLibrary(const std::string& name);
    // Opens a library object on the file: 0 or the error.
    int openLibrary(tqappfile& library, const std::string& name, bool readOnly = false);

    std::string dir;
    // What the fakes were asked and told.
    std::vector<std::string> questions;
    std::vector<bool> answers;  // the answers to give, in order (No when used up)
    std::vector<int> events;
    std::vector<std::string> notices;
    bool designTaskOn = false;
};
