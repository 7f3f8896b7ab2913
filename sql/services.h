// What the SQL layer asks of layers that are not built yet: the library's naming rules. (The
// library layer sits below sql; until it exists, its answers come through here.)
//
// sql/ holds resolver.h (DMR*: names of variables, columns, hash variables, event parameters and
// constants to value references and back, and the name resolver the calculation layer uses).
//
// The start-up fills one SQLservices (in each providing folder's provides.cpp, which
// app/startup.cpp calls in layer order; tests register fakes) and registers it with SQLsetServices.
// A member left empty means the layer is not there: names keep their case.
//
// Registration happens before other threads start; afterwards the table is only read.
#pragma once

#include <cstdint>
#include <functional>

struct RECREF;

struct SQLlibraryServices {
    // Whether a library's names are shown and stored in upper case.
    std::function<bool(void* library)> upperCaseNames;
};

// The external-code services a data access module calls back inside its own sqlmain call
// (sql/hostservice.h): the code and its five arguments, answered for the method the module works
// for. Empty: every service answers 0, as for a name that is not found.
using SQLexternalService = std::function<int16_t(const RECREF& ctx, int32_t code, intptr_t p1, intptr_t p2,
                                                 intptr_t p3, intptr_t p4, intptr_t p5)>;

struct SQLservices {
    // Later from library/ (a library's preference for upper-case names). Empty: names as written.
    SQLlibraryServices library;
    // From external/ (its services of external code).
    SQLexternalService externalService;
};
void SQLsetServices(SQLservices s);
// Fills the members of lower layers' services that the SQL layer provides (provides.cpp).
void SQLprovideServices();
const SQLservices& SQLserviceTable();
