// Test support for the list notation: a list of (name, id) rows held by a value that a value item
// reaches, calls of the list's handler and of items, and a scoped registration of service parts.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/valueref.h"
#include "notation/listitems.h"
#include "notation/params.h"
#include "notation/services.h"
#include "notation/stepitems.h"
#include "notation/tests/support.h"
#include "rows/recdef.h"

// A static inside an inline function is one object for the whole program, so its address stays
// valid for the parameter blocks built below.
inline RECREF& listTestContext()
{
    static RECREF none;
    return none;
}

// cell points at the object's own value, and root is made from the address of cell, so an object
// has to stay where it was built. A copy's cell would still point into the first object, and both
// destructors would delete the same root.
struct notedList {
    qlist* list = new qlist(LSTstandard);
    fldvalbuf value;
    fldval* cell = &value;
    notationitem* root = nullptr;

    explicit notedList(const std::vector<std::string>& names)
    {
        int error = 0;
        recdef* def = RECDEFinit(error);
        RECDEFsetColumnType(*def, 1, fftdesc{fftChar, 0, 0});
        RECDEFsetColumnName(*def, 1, str255("name"));
        RECDEFsetColumnType(*def, 2, fftdesc{fftInteger, 0, 0});
        RECDEFsetColumnName(*def, 2, str255("id"));
        list->setRecordDefinition(def, true, false);
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::int32_t row = 0;
            list->addRow(&row);
            fldvalbuf v;
            v.setCharData(STRtagInternal, names[i].data(), static_cast<int32_t>(names[i].size()), 0);
            list->putColVal(row, 1, v);
            // The ids count from 1 in the order of names: {"a", "b"} gives the rows (a, 1) and (b,
            // 2).
            v.setLong(static_cast<int32_t>(i + 1));
            list->putColVal(row, 2, v);
        }
        list->unloadRow();
        value.setList(list, true, false);
        root = NOTnewValueRefItem(&cell, false);
    }
    ~notedList() { delete root; }

    int call(int m1, int m2, std::vector<fldval*> params, fldval& result)
    {
        // The count goes in negated for values that are already evaluated: two parameters give -2.
        // An empty vector would give 0, which carries no sign, so NOTnoParams replaces it below.
        notationparams p(root, &listTestContext(), params.data(), -static_cast<int32_t>(params.size()));
        if (params.empty())
            p.countField = NOTnoParams;
        return LSTlistAttribute(root, *list, m1, m2, 0, p, result);
    }
    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (std::int32_t r = 1; r <= list->rowCount(); ++r) {
            fldvalbuf v;
            list->getColVal(r, 1, fftChar, 0, v);
            out.push_back(textOf(v));
        }
        return out;
    }
    std::string columnName(int n)
    {
        str255 name;
        list->getColumnName(n, 0, name);
        return std::string(reinterpret_cast<const char*>(name.chars()), static_cast<std::size_t>(name.length()));
    }
};

// Asks the item itself, where notedList::call goes straight to the list's handler. m2 stands last
// so that it can default to 0.
inline int callListItem(notationitem* item, int m1, std::vector<fldval*> params, fldval& result, int m2 = 0)
{
    notationparams p(item, &listTestContext(), params.data(), -static_cast<int32_t>(params.size()));
    if (params.empty())
        p.countField = NOTnoParams;
    return item->callMethod(m1, m2, 0, p, result);
}

inline void textValue(fldval& v, const std::string& s)
{
    v.setCharData(STRtagInternal, s.data(), static_cast<int32_t>(s.size()), 0);
}

inline void numberValue(fldval& v, std::int32_t n) { v.setLong(n); }

// Registers notation services for the life of the object and puts the old ones back after.
struct scopedNotationServices {
    // Filled before the constructor's body runs, so it holds the table from before s is
    // registered. Nested objects unwind in reverse order.
    NOTservices saved = NOTserviceTable();
    explicit scopedNotationServices(NOTservices s) { NOTsetServices(std::move(s)); }
    ~scopedNotationServices() { NOTsetServices(saved); }
};
