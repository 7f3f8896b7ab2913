// What the JavaBeans component's tests share: the component installed in a program folder of
// their own and loaded by the program's real loader, messages sent to it with the answers and
// returned values read back, and its settings.
#pragma once

#include <string>
#include <vector>

#include "external/compapi.h"
#include "external/tests/compfixture.h"

class fldval;
class qlist;
struct extcomplib;

// One message's answer and what the component returned.
struct JBreply {
    int32_t answer = 0;
    int32_t libraryId = 0;
    int32_t componentId = 0;
    bool hasValue = false;
    std::string text;
    int32_t number = 0;
    std::vector<std::vector<std::string>> rows;  // a returned list, cells as text
    int values = 0;                               // returned entries, whatever their number
    std::vector<std::vector<std::string>> lists;  // the first returned list, whatever its number
};

class BeanTest : public ComponentTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Scans the component folder as at start-up; the names of the libraries found.
    std::vector<std::string> start();
    extcomplib* fileLibrary();
    // Sends a message to the component's file, with optional parameters (texts or integers).
    JBreply send(uint32_t message, int32_t libraryId, int32_t componentId, intptr_t wParam = 0,
                 intptr_t lParam = 0, const std::vector<std::string>& params = {}, intptr_t window = 0,
                 int listParam = 0);
    // The same with values made with new, which the record takes over.
    JBreply sendValues(uint32_t message, int32_t libraryId, int32_t componentId, intptr_t wParam, intptr_t lParam,
                       const std::vector<fldval*>& params, intptr_t window = 0, int32_t memberId = 0);
    // A component command; with listArgument its second parameter is an empty list.
    JBreply command(const std::string& name, const std::string& argument = "", bool listArgument = false);
    // Parameter n of the last message after the call, as rows, and whether it was flagged changed.
    std::vector<std::vector<std::string>> lastList;
    bool lastChanged = false;

    std::string setting(const std::string& name, bool cache = false);
    void setSetting(const std::string& name, const std::string& value);
    // Writes an (empty) file, making its folders.
    std::string touch(const std::string& path);
};

std::vector<std::vector<std::string>> JBTrowsOf(fldval& v);
