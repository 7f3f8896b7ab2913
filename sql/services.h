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

#include <functional>

struct SQLlibraryServices {
    // Whether a library's names are shown and stored in upper case.
    std::function<bool(void* library)> upperCaseNames;
};

struct SQLservices {
    // Later from library/ (a library's preference for upper-case names). Empty: names as written.
    SQLlibraryServices library;
};
void SQLsetServices(SQLservices s);
// Fills the members of lower layers' services that the SQL layer provides (provides.cpp).
void SQLprovideServices();
const SQLservices& SQLserviceTable();
