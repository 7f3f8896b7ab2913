// What the SQL layer asks of the layers above it: the external-code services of data access
// modules.
//
// The start-up fills one SQLservices (in each providing folder's provides.cpp, which
// app/startup.cpp calls in layer order; tests register fakes) and registers it with SQLsetServices.
// A member left empty means the layer is not there.
//
// Registration happens before other threads start; afterwards the table is only read.
#pragma once

#include <cstdint>
#include <functional>

struct RECREF;

// The external-code services a data access module calls back inside its own sqlmain call
// (sql/hostservice.h): the code and its five arguments, answered for the method the module works
// for. Empty: every service answers 0, as for a name that is not found.
using SQLexternalService = std::function<int16_t(const RECREF& ctx, int32_t code, intptr_t p1, intptr_t p2,
                                                 intptr_t p3, intptr_t p4, intptr_t p5)>;

struct SQLservices {
    // From external/ (its services of external code).
    SQLexternalService externalService;
};
void SQLsetServices(SQLservices s);
// Fills the members of lower layers' services that the SQL layer provides (provides.cpp).
void SQLprovideServices();
const SQLservices& SQLserviceTable();
