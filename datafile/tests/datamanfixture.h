// The fixture of the data manager's tests: a data file with the file class PEOPLE of five
// records (IDs 10 to 50), the data manager started on the calling thread, and a binding of kind
// peopleKind over the class.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/vartable.h"
#include "core/threadrec.h"
#include "datafile/dataman.h"
#include "datafile/holders.h"
#include "datafile/tests/classfixture.h"
#include "datafile/threadctx.h"
#include "datafile/transaction.h"
#include "values/fldval.h"

// The kind that SetUp gives PEOPLE's group in the variable table: a reference of this kind with
// number 2 means column NAME, and number 0 means the binding as a whole.
inline constexpr int32_t peopleKind = 5;

inline FVALREF refTo(int32_t kind, int16_t column) { return FVALREF(kind, column); }

inline int liveTransactions()
{
    int n = 0;
    for (dmtrans* t = TRANSnextLive(nullptr); t; t = TRANSnextLive(t))
        ++n;
    return n;
}

class DataManager : public ClassTest {
protected:
    void SetUp() override
    {
        // The base class comes first, since the records below go into its data manager dm.
        ClassTest::SetUp();
        {
            // The records are committed in a scope of their own, so this transaction has ended
            // before DMstart makes the current one.
            work w(dm);
            for (int32_t i = 1; i <= 5; ++i)
                ASSERT_EQ(insert(w.t, i * 10, "n" + std::to_string(i), i), 0);
            ASSERT_EQ(w.commit(), 0);
        }
        // The thread record has to be in place before DMstart, and TearDown takes it away after
        // DMstop.
        THRVsetSlots(nullptr, &record, nullptr);
        ASSERT_EQ(DMstart(), 0);
        ASSERT_NE(DMcurrentTrans(), nullptr);
        bind(peopleKind, 0);
    }
    void TearDown() override
    {
        // The groups go while the data manager still runs, the reverse of the order in SetUp.
        for (vargroup* g : groups)
            VARTfreeGroup(VARTtableOf(nullptr), g);
        groups.clear();
        DMstop();
        THRVsetSlots(nullptr, nullptr, nullptr);
        ClassTest::TearDown();
    }
    // A group of the kind over the file class PEOPLE in a buffer mode.
    vargroup& bind(int32_t kind, int mode, recdef* def = nullptr)
    {
        vargroup* g = nullptr;
        VARTaddGroup(VARTtableOf(nullptr), nullptr, kind, static_cast<uint8_t>(mode), g);
        g->name = str255("PEOPLE", STRtagInternal);
        g->hasName = 1;
        g->def = def ? def : peopleDefinition();
        g->dataFile = f;
        // TearDown frees what is in this list, so a test that adds a group without bind has to
        // push it here itself.
        groups.push_back(g);
        return *g;
    }
    // Needs a current transaction, which it dereferences; the result is null when DMbinding sets
    // no buffer.
    dmbuffer* bufferOf(int32_t kind)
    {
        DMholder* h = nullptr;
        dmbuffer* buffer = nullptr;
        DMbinding(*DMcurrentTrans(), refTo(kind, 0), DMaccessRead, h, buffer);
        return buffer;
    }
    int32_t idOf(int32_t kind = peopleKind)
    {
        fldvalbuf v;
        DMreadFieldRef(nullptr, refTo(kind, 1), v);
        return v.getLong();
    }
    void set(int32_t kind, int column, fldval& v)
    {
        ASSERT_EQ(DMassignFieldRef(nullptr, refTo(kind, column), v, 0), 0);
    }
    void setLong(int32_t kind, int column, int32_t n)
    {
        fldvalbuf v;
        v.setLong(n);
        set(kind, column, v);
    }
    // Makes the record found the current one of the binding, which idOf and the column references
    // then read: after findId(40), column 1 reads 40.
    int findId(int32_t id, int32_t kind = peopleKind)
    {
        fldvalbuf key;
        key.setLong(id);
        return DMfindByIndex(nullptr, refTo(kind, 0), DMsearchAtLeast, 1, &key, 0);
    }
    // Walks the index on ID in a separate transaction and rolls it back, so looking changes
    // nothing.
    std::vector<int32_t> storedIds()
    {
        work r(dm);
        auto ids = walk(r.t, 1);
        r.rollback();
        return ids;
    }

    // A member, because THRVsetSlots is given its address and that has to stay valid until
    // TearDown.
    qthreadrec record{nullptr, nullptr};
    std::vector<vargroup*> groups;
};
