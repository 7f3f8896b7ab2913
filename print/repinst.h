// print/repinst: the report instance, the running form of a report class that methods, the
// notation and the report commands see while a report prints. The report printer makes exactly
// one when a run opens, keeps it for the run and deletes it at the end; closing the instance
// tells the printer to stop.
#pragma once

#include <cstdint>

#include "library/instance.h"

class repprintobj;

inline constexpr int REPinstanceKind = 3;

class repinst : public appinst {
public:
    repinst(repprintobj* printer, const CLASSREF* cls, const strxxx* name);
    ~repinst() override;
    // Closing twice does nothing; the printer ends the run and deletes the instance.
    void close(bool runDestruct) override;
    // The report field item of line (field) n.
    void* lineItem(int n) override;
    // The aggregate methods (ids 53, 615-618) on a totalled value while subtotals or totals print.
    bool fieldMethod(int id, const FVALREF& ref, int32_t a, int32_t b, fldval& result) override;

    repprintobj* printer = nullptr;
};

// Closing a report instance (its close): sets the closing flag (and, unless it keeps running its
// destruct, the destructed flag) and has the printer end the run; a second close does nothing.
void repinstClose(repinst& instance, bool runDestruct);

// The report instance of a name as the current task sees it (null when none).
repinst* REPfindInstance(const strxxx& name);
// Whether a report instance of the name runs in the current task: a new run may not take it.
bool REPnameInUse(const strxxx& name);
// Report instances one after the other (the cursor null to start; false at the end): with
// oldestFirst false from the newest to the oldest.
bool REPnextInstance(repinst*& cursor, bool oldestFirst);
// The same over the report instances of one library, and of one class (newest first).
bool REPnextInstanceOfLibrary(repinst*& cursor, const tqappfile* library, bool oldestFirst);
bool REPnextInstanceOfClass(repinst*& cursor, const CLASSREF& cls);
