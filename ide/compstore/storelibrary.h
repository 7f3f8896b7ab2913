// ide/compstore/storelibrary: the store's view of a library file (CSTappLibrary), and the template
// library the store opens for itself at start-up: "templates.zlb" in the program's folder (text
// 15546), named "Templates" (text 15681) and bound to the design environment's task, so that it
// never shows among the developer's libraries.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ide/compstore/compstore.h"
#include "library/classref.h"

class tqappfile;

class CSTappLibrary : public CSTlibrary {
public:
    explicit CSTappLibrary(tqappfile* file) : file_(file) {}
    void setFile(tqappfile* file) { file_ = file; }
    // The library file while it is open, else null.
    tqappfile* file() const;
    std::vector<CSTclassInfo> classes() override;
    // Field-template classes are not read from library files yet: none.
    std::vector<CSTfieldInfo> fields(int32_t classNumber, int kind) override;
    bool boundToTask() override;

private:
    tqappfile* file_;
};

// The class a drag item's template field lives in: {its component library, its class number}.
CLASSREF CSTtemplateClassRef(const qdragitem& item);

// Opens the template library: null (nothing is shown) when it is missing or does not open, or
// when the design environment's task is not there.
tqappfile* CSTopenTemplateLibrary();
// The library a drag item's class lives in (its subclass library when it has one), null when none
// is open.
tqappfile* CSTitemLibrary(const qdragitem& item);
