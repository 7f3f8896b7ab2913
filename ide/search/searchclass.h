// ide/search/searchclass: the searchable texts of one class as the search engine sees them, and the store
// that reads and writes them.
//
// The engine reads a class into an image, searches and replaces in the image and hands the whole
// image back once, when the class is done or the step stops. The store writes it all or not at
// all, so a class whose write fails stays as it was. Numbers are the stored ones: line 1 is the
// first method line, variable 1 the first column of its definition.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/search/findpos.h"

struct FARproperty {
    int16_t id = 0;
    std::string value;
    bool searchable = true;
    bool character = true;  // only character values of the stored-value property are examined
};

struct FARobject {
    uint32_t id = 0;  // stable across changes to the object list
    std::string name;
    std::vector<FARproperty> properties;
};

// A column of a file class or schema, a line of a search class or query: up to five texts.
struct FARrow {
    std::string parts[5];
    int type = 0;              // the column type: the class part counts only for object types
    bool valueIsCharacter = true;
};

struct FARvariable {
    std::string name;
    int type = 0;
    std::string className;
    std::string initial;  // the initial value's calculation as text
    std::string description;
    bool hasAttribute = false;  // a parameter
};

struct FARvariableGroup {
    int code = 0;  // 121 class, 125 task, 126 instance
    std::vector<FARvariable> variables;
};

struct FARmethod {
    std::string name;
    std::string ownText;  // the text kept with the method's definition
    std::vector<FARvariable> variables;
    std::vector<std::string> lines;  // line 1 first; at most 240 are searched
    int32_t number = -1;  // the method's place in its item as the class stores it
};

struct FARmethodGroup {
    std::string name;
    bool fieldGroup = false;  // a field's group: numbered from 8192 in positions
    std::vector<FARmethod> methods;
    int32_t item = 0;  // the class's item that holds the methods (0 the class's own)
};

struct FARclassImage {
    int kind = 0;
    std::string name;
    std::vector<FARproperty> properties;
    std::vector<FARobject> windowObjects;  // the window format's own list (kinds 2, 33)
    std::vector<FARobject> objects;        // the class's object list
    std::vector<FARrow> rows;              // columns or lines of kinds 1, 4, 9, 12
    std::vector<std::string> valueRefs;    // a report's value references 0 to 9
    std::vector<FARvariableGroup> variableGroups;
    std::vector<FARmethodGroup> methodGroups;
};

class FARclassStore {
public:
    virtual ~FARclassStore() = default;
    // 0 and the image, or an error number.
    virtual int load(void* library, uint32_t number, FARclassImage& out) = 0;
    // Writes the whole image or nothing; 0 or an error number.
    virtual int store(void* library, uint32_t number, const FARclassImage& image) = 0;
    // True when the class may not be changed now.
    virtual bool isLocked(void* library, uint32_t number) = 0;
    // Parses a method line in the context of the method the position names: false when it does
    // not parse, else the line as it prints.
    virtual bool parseLine(const FARclassImage& image, const FINDPOS& at, const std::string& text,
                           std::string& printed) = 0;
    // Whether a property, column, line or reference may take a new text (the class formats' own
    // checks).
    virtual bool acceptsText(const FARclassImage& image, int phase, int index, int part, const std::string& text) = 0;
    // Whether variable names of the class's library are matched without regard to case.
    virtual bool namesIgnoreCase(void* library) = 0;
    virtual std::string libraryName(void* library) = 0;
};
