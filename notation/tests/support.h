// What the notation tests share: the environment (the built text module for item names, the
// real list, value and reference layers, a fatal handler that throws) and a few helpers.
#pragma once

#include <string>
#include <vector>

#include "calc/valueref.h"
#include "notation/childlists.h"
#include "notation/item.h"
#include "notation/services.h"
#include "values/fldval.h"

struct notationFatal {
    int number;
};

// Services for one test: registered on construction, emptied again on destruction.
class servicesScope {
public:
    explicit servicesScope(NOTservices s) { NOTsetServices(std::move(s)); }
    ~servicesScope() { NOTsetServices({}); }
};

// A root of its own kind (1) whose children are the root list, kept by its copies as a root
// item class keeps them.
class testRoot : public notationitem {
public:
    testRoot() : notationitem(1, nullptr, 60, NOTrootChildList()) {}
    notationitem* duplicate(uint32_t* serialOut) override
    {
        auto* d = new testRoot;
        d->setImplicit(implicit());
        if (serialOut)
            *serialOut = d->serial();
        return d;
    }
};

// A chain of plain items with these ids, first id at the top; answers the last item.
notationitem* plainChain(std::initializer_list<int> ids);
// A value's text (internal set) as a std::string.
std::string textOf(fldval& v);
// The name of an id as a std::string.
std::string nameOf(int id);
// Every item in the chain (last first), for checks of kinds, ids and serials.
std::vector<notationitem*> chainOf(notationitem* last);
