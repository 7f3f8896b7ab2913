// The external-code services of a data access module's callback: see hostservice.h.
#include "sql/hostservice.h"

#include "calc/valueref.h"
#include "sql/callback.h"
#include "sql/gate.h"
#include "sql/services.h"

// Forwards a module's service call to the installed external service, choosing the callback's
// context first and the thread's method context otherwise; a missing service or any exception
// becomes the answer 0.
extern "C" int16_t SQLhostService(int32_t code, intptr_t p1, intptr_t p2, intptr_t p3, intptr_t p4,
                                  intptr_t p5) noexcept
{
    const SQLexternalService& service = SQLserviceTable().externalService;
    if (!service)
        return 0;
    RECREF ctx;
    if (!SQLcallbackContext(ctx))
        ctx = SQLthreadStateOf().methodContext;
    try {
        return service(ctx, code, p1, p2, p3, p4, p5);
    } catch (...) {
        return 0;
    }
}
