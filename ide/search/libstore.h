// ide/search/libstore: the class store of find and replace over the classes of the open libraries,
// and the scope those libraries make.
//
// A class is read as its name and its methods (the class's own and each field's, by name and by
// line, each line as it prints); the store writes back the methods whose names or lines the
// search changed. Every changed line is parsed before anything is written, so a class with one
// line that does not parse is left as it was.
#pragma once

#include <cstdint>
#include <string>

#include "ide/search/findpos.h"
#include "ide/search/searchclass.h"

inline constexpr int FARerrNoClass = 15901;

class FARlibraryStore : public FARclassStore {
public:
    int load(void* library, uint32_t number, FARclassImage& out) override;
    int store(void* library, uint32_t number, const FARclassImage& image) override;
    bool isLocked(void* library, uint32_t number) override;
    bool parseLine(const FARclassImage& image, const FINDPOS& at, const std::string& text,
                   std::string& printed) override;
    // The store offers no other texts than method names and lines.
    bool acceptsText(const FARclassImage&, int, int, int, const std::string&) override { return false; }
    bool namesIgnoreCase(void*) override { return true; }
    std::string libraryName(void* library) override;
};

// The item of a class that holds a position's method group (0 the class's own methods); -1 when
// the class has no such group.
int32_t FARitemOfGroup(void* library, uint32_t number, int32_t group);
// What the results list names a place by: the method and the field of a position, the class's
// full name ("library.class") and its kind (0 when it is gone).
std::string FARmethodNameAt(const FINDPOS& at);
std::string FARgroupNameAt(const FINDPOS& at);
std::string FARclassNameOf(void* library, uint32_t number);
int FARclassKindOf(void* library, uint32_t number);

// What the method editors open on a class hold goes into the class (before a search reads it).
void FARstoreOpenEditors(void* library, uint32_t number);

// Names sort as a reader expects: without regard to case.
bool FARbeforeByName(const std::string& a, const std::string& b);

// The one store over the open libraries.
FARlibraryStore& FARopenLibraries();

// The open libraries that are not private to a task, sorted by name, each with its classes
// sorted by name (kind 13, unnamed and read-only classes left out). Nothing is selected.
FINDscope FARscopeOfOpenLibraries();
