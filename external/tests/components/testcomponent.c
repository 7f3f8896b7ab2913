/* A component library for the tests: it answers the describing and loading messages from
 * settings fixed when it is built (TC_NAME, TC_CHECK, TC_CONNECT, TC_VERSION; with TC_MULTI it
 * is a multi-library file that presents the libraries SUBA and SUBB after its own), returns its
 * texts through the host's value table, and appends every message it receives, in hex, to the
 * file named by ZV_TESTCOMP_LOG, so that a test can see what reached a library after it is
 * gone. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "external/compapi.h"

#ifndef TC_CHECK
#define TC_CHECK 0
#endif
#ifndef TC_CONNECT
#define TC_CONNECT 0
#endif
#ifndef TC_VERSION
#define TC_VERSION 0x20003
#endif

enum { componentId = 2000 };

static void logMessage(uint32_t message)
{
    const char* path = getenv("ZV_TESTCOMP_LOG");
    FILE* f = path ? fopen(path, "a") : NULL;
    if (!f)
        return;
    fprintf(f, "%s %X\n", TC_NAME, message);
    fclose(f);
}

static void returnText(EXTCompInfo* info, const char* text)
{
    ECOvalueNewProc make = (ECOvalueNewProc)info->valueTable[ECOvalueNew];
    ECOvalueSetCharDataProc set = (ECOvalueSetCharDataProc)info->valueTable[ECOvalueSetCharData];
    if (!make || !set)
        return;
    EXTParamInfo* p = (EXTParamInfo*)calloc(1, sizeof *p);
    if (!p)
        return;
    p->value = make();
    set(p->value, text, (int32_t)strlen(text));
    p->number = ECOparamReturned;
    p->flags = ECOparamComponentOwned;
    EXTParamInfo** at = &info->params;
    while (*at)
        at = &(*at)->next;
    *at = p;
}

static void freeOwnEntries(EXTCompInfo* info)
{
    while (info->params) {
        EXTParamInfo* p = info->params;
        info->params = p->next;
        free(p);
    }
}

__attribute__((visibility("default"))) int32_t TC_PROC(intptr_t window, uint32_t message, intptr_t wParam,
                                                       intptr_t lParam, EXTCompInfo* info)
{
    (void)window;
    (void)lParam;
    logMessage(message);
    switch (message) {
    case eECOmessCheckHost: return TC_CHECK;
    case eECOmessConnect: return TC_CONNECT;
    case eECOmessGetVersion: return TC_VERSION;
    case eECOmessGetLibInfo:
#ifdef TC_MULTI
        /* Each library is asked from the id of the one before it; 102 has none after it. */
        switch (info->libraryId) {
        case 0: info->libraryId = 100; returnText(info, TC_NAME); return 0;
        case 100: info->libraryId = 101; returnText(info, "SUBA"); return 1;
        case 101: info->libraryId = 102; returnText(info, "SUBB"); return 1;
        default: return 0;
        }
#else
        info->libraryId = 7;
        returnText(info, TC_NAME);
        return 1;
#endif
    case eECOmessGetCompId:
        if (wParam != 1)
            return 0;
        info->componentId = componentId;
        returnText(info, "Gauge");
        return 3;
    case eECOmessGetConstPrefix:
        returnText(info, "tc");
        return 1;
    case eECOmessFreeParams: freeOwnEntries(info); return 1;
    default: return 0;
    }
}
