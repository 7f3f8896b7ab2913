/* A component library for the tests: it answers the describing and loading messages from
 * settings fixed when it is built (TC_NAME, TC_CHECK, TC_CONNECT, TC_VERSION; with TC_MULTI it
 * is a multi-library file that presents the libraries SUBA and SUBB after its own; with
 * TC_PROPERTIES its component has the property $level and the methods $raise and $readinto; with
 * TC_OBJECTS the library also has the library methods $twice and $seen and the object classes
 * Counter (properties $count and $label, methods $add and $describe) and Timer; with TC_PRINTDEST the library methods $register, $unregister and $journal add a print
 * destination that keeps a journal of the messages it is sent; with TC_EVENTS its component
 * raises the event evChanged (its parameter pLevel) whenever $level is set, and the field's
 * standard click when it is set below 0; with TC_CALCS its component works out calculations
 * through the host; with TC_BACKGROUND it is a library of one background
 * component; with TC_NONSENSE it answers
 * nonsense to the describing messages),
 * returns its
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

static EXTParamInfo* appendReturned(EXTCompInfo* info)
{
    EXTParamInfo* p = (EXTParamInfo*)calloc(1, sizeof *p);
    if (!p)
        return NULL;
    p->number = ECOparamReturned;
    p->flags = ECOparamComponentOwned;
    EXTParamInfo** at = &info->params;
    while (*at)
        at = &(*at)->next;
    *at = p;
    return p;
}

static void returnText(EXTCompInfo* info, const char* text)
{
    ECOvalueNewProc make = (ECOvalueNewProc)info->valueTable[ECOvalueNew];
    ECOvalueSetCharDataProc set = (ECOvalueSetCharDataProc)info->valueTable[ECOvalueSetCharData];
    if (!make || !set)
        return;
    EXTParamInfo* p = appendReturned(info);
    if (!p)
        return;
    p->value = make();
    set(p->value, text, (int32_t)strlen(text));
}

#ifdef TC_PROPERTIES
/* With TC_PROPERTIES the component has one property, $level (id 5), an integer it keeps. */
enum { levelId = 5, raiseId = 20, readIntoId = 21, evaluateId = 22, retextId = 23, doubleId = 24, doubleHereId = 25,
       valueGetLong = 12, valueSetList = 19 };
enum { listNewHandle = 0, listDeleteHandle = 1, listHeld = 2, listPutColVal = 10, listInsertRow = 13,
       listRowCnt = 25, listAddCol = 31, listFree = 34 };
typedef int32_t (*valueGetLongProc)(void* value);
typedef uint8_t (*valueSetListProc)(void* value, void* list, uint8_t keep, uint8_t row);
typedef void* (*listNewHandleProc)(void* list);
typedef void (*listHandleProc)(void* handle);
typedef void* (*listHeldProc)(void* handle);
typedef void (*listPutColValProc)(void* handle, int32_t line, int32_t column, void* value);
typedef int32_t (*listInsertRowProc)(void* handle, int32_t line, const void* text, int32_t flags);
typedef int32_t (*listRowCntProc)(void* handle);
typedef int16_t (*listAddColProc)(void* handle, int32_t type, int32_t subtype, int32_t length, const void* name,
                                  int32_t a, int32_t b);

static int32_t level = 0;

static void returnLong(EXTCompInfo* info, int32_t n)
{
    EXTParamInfo* p = appendReturned(info);
    if (!p)
        return;
    p->value = ((ECOvalueNewProc)info->valueTable[ECOvalueNew])();
    ((ECOvalueSetLongProc)info->valueTable[ECOvalueSetLong])(p->value, n);
}

static void putCell(EXTCompInfo* info, void* h, int32_t row, int32_t column, int32_t n, const char* text)
{
    void* v = ((ECOvalueNewProc)info->valueTable[ECOvalueNew])();
    if (text)
        ((ECOvalueSetCharDataProc)info->valueTable[ECOvalueSetCharData])(v, text, (int32_t)strlen(text));
    else
        ((ECOvalueSetLongProc)info->valueTable[ECOvalueSetLong])(v, n);
    ((listPutColValProc)info->listTable[listPutColVal])(h, row, column, v);
    ((ECOvalueDeleteProc)info->valueTable[ECOvalueDelete])(v);
}

/* A new list handle with columns of the types (21 character, 26 integer, 29 list). */
static void* newTable(EXTCompInfo* info, const int32_t* types, int columns)
{
    ECOslot* lt = info->listTable;
    void* h = ((listNewHandleProc)lt[listNewHandle])(NULL);
    for (int c = 0; c < columns; ++c)
        ((listAddColProc)lt[listAddCol])(h, types[c], 0, types[c] == 21 ? 255 : 0, NULL, 0, 0);
    return h;
}

static int32_t addRow(EXTCompInfo* info, void* h)
{
    ECOslot* lt = info->listTable;
    return ((listInsertRowProc)lt[listInsertRow])(h, ((listRowCntProc)lt[listRowCnt])(h) + 1, NULL, 0);
}

static void freeTable(EXTCompInfo* info, void* h)
{
    ((listHandleProc)info->listTable[listFree])(h);
    ((listHandleProc)info->listTable[listDeleteHandle])(h);
}

/* The list of a table put into a value. */
static void putList(EXTCompInfo* info, void* value, void* h)
{
    ((valueSetListProc)info->valueTable[valueSetList])(value, ((listHeldProc)info->listTable[listHeld])(h), 0, 0);
}

static void returnTable(EXTCompInfo* info, void* h)
{
    EXTParamInfo* p = appendReturned(info);
    if (p) {
        p->value = ((ECOvalueNewProc)info->valueTable[ECOvalueNew])();
        putList(info, p->value, h);
    }
    freeTable(info, h);
}

/* The property table: id, name and description, type, flags. */
static void returnProperties(EXTCompInfo* info)
{
    const int32_t types[4] = {26, 21, 26, 26};
    void* h = newTable(info, types, 4);
    int32_t row = addRow(info, h);
    putCell(info, h, row, 1, levelId, NULL);
    putCell(info, h, row, 2, 0, "$level:How far the gauge reads");
    putCell(info, h, row, 3, 26, NULL);
    putCell(info, h, row, 4, 0, NULL);
    returnTable(info, h);
}

/* The method table: id, name, result type, flags, unused, parameters (name, type, flags). */
static void addMethod(EXTCompInfo* info, void* h, int32_t id, const char* text, const char* param, int32_t flags)
{
    const int32_t paramTypes[3] = {21, 26, 26};
    int32_t row = addRow(info, h);
    putCell(info, h, row, 1, id, NULL);
    putCell(info, h, row, 2, 0, text);
    putCell(info, h, row, 3, 26, NULL);
    void* params = newTable(info, paramTypes, 3);
    int32_t p = addRow(info, params);
    putCell(info, params, p, 1, 0, param);
    putCell(info, params, p, 2, 26, NULL);
    putCell(info, params, p, 3, flags, NULL);
    void* v = ((ECOvalueNewProc)info->valueTable[ECOvalueNew])();
    putList(info, v, params);
    ((listPutColValProc)info->listTable[listPutColVal])(h, row, 6, v);
    ((ECOvalueDeleteProc)info->valueTable[ECOvalueDelete])(v);
    freeTable(info, params);
}

#ifdef TC_EVENTS
enum { changedId = 30 };
typedef uint8_t (*deliverEventProc)(intptr_t window, EXTCompInfo* info, int32_t eventId, int32_t flag);

static void returnEvents(EXTCompInfo* info)
{
    const int32_t types[6] = {26, 21, 26, 26, 26, 29};
    void* h = newTable(info, types, 6);
    addMethod(info, h, changedId, "changed:The level changed", "level:The new level", 0);
    returnTable(info, h);
}
#endif

static void returnMethods(EXTCompInfo* info)
{
    const int32_t types[6] = {26, 21, 26, 26, 26, 29};
    void* h = newTable(info, types, 6);
    addMethod(info, h, raiseId, "$raise:Raises the level by the amount and answers it", "amount:How much", 0);
    addMethod(info, h, readIntoId, "$readinto:Puts the level into the variable", "target:Where", 0x200000);
#ifdef TC_CALCS
    addMethod(info, h, evaluateId, "$evaluate:Works out a calculation where it is called", "calculation:What to work out",
              0);
    addMethod(info, h, retextId, "$retext:The calculation as the host writes it back", "calculation:What to rewrite", 0);
    addMethod(info, h, doubleId, "$double:Doubles the variable named where it is called", "name:Which variable", 0);
    addMethod(info, h, doubleHereId, "$doublehere:Doubles the variable named where the field is", "name:Which variable",
              0);
#endif
    returnTable(info, h);
}

#ifdef TC_CALCS
/* With TC_CALCS the gauge also works out calculations through the host: $evaluate(text) compiles
 * the text in the calling method's context and answers its value (or "error N at P"), and
 * $retext(text) compiles it and answers the text the host makes of the compiled form. */
typedef int32_t (*calcTextProc)(void* value, int32_t maximum, char* buffer, int32_t* length, uint8_t raw);
typedef int32_t (*calcTokenizeProc)(void* result, void* context, int32_t kind, const char* chars, int32_t length,
                                    int32_t* position, int32_t* errorLength);
typedef void (*calcDetokenizeProc)(void* tokens, int32_t* kind, void* context, void* result);
typedef void* (*calcEvaluateProc)(void* tokens, void* context, uint8_t makeNew, const void* text);
enum { calcText = 6, calcTokenize = 48, calcDetokenize = 49, calcEvaluate = 50, variableForWindow = 39,
       variableInContext = 44 };
typedef void* (*variableForWindowProc)(intptr_t window, const void* name, int32_t flag);
typedef void* (*variableInContextProc)(void* context, const void* name, int32_t flag);
static intptr_t calledWindow = 0; /* the window of the field whose method runs */

/* $double(name) and $doublehere(name): the variable the name denotes, in the calling method's
 * context or in that of the field's window, doubled in place; answers "no NAME" without one. */
static int32_t doubleVariable(EXTCompInfo* info, EXTParamInfo* first)
{
    ECOslot* vt = info->valueTable;
    unsigned char name[3 + 256]; /* the host's string: capacity, character set, length, characters */
    int32_t n = 0;
    ((calcTextProc)vt[calcText])(first->value, 255, (char*)name + 3, &n, 0);
    name[0] = 255;
    name[1] = 2; /* the OS character set */
    name[2] = (unsigned char)n;
    void* variable = first->memberId == doubleId
                         ? ((variableInContextProc)vt[variableInContext])(info->context, name, 0)
                         : ((variableForWindowProc)vt[variableForWindow])(calledWindow, name, 0);
    if (!variable) {
        char said[300];
        snprintf(said, sizeof said, "no %.*s", (int)n, (const char*)name + 3);
        returnText(info, said);
        return 1;
    }
    ((ECOvalueSetLongProc)vt[ECOvalueSetLong])(variable, 2 * ((valueGetLongProc)vt[valueGetLong])(variable));
    returnLong(info, ((valueGetLongProc)vt[valueGetLong])(variable));
    return 1;
}

static int32_t calculate(EXTCompInfo* info, EXTParamInfo* first)
{
    ECOslot* vt = info->valueTable;
    char text[256];
    int32_t n = 0, position = 0, errorLength = 0;
    ((calcTextProc)vt[calcText])(first->value, 255, text, &n, 0);
    void* tokens = ((ECOvalueNewProc)vt[ECOvalueNew])();
    const int32_t error = ((calcTokenizeProc)vt[calcTokenize])(tokens, info->context, 1, text, n, &position, &errorLength);
    if (error) {
        char said[64];
        snprintf(said, sizeof said, "error %d at %d", (int)error, (int)position);
        ((ECOvalueDeleteProc)vt[ECOvalueDelete])(tokens);
        returnText(info, said);
        return 1;
    }
    EXTParamInfo* p = appendReturned(info);
    if (p && first->memberId == evaluateId) {
        p->value = ((calcEvaluateProc)vt[calcEvaluate])(tokens, info->context, 1, NULL);
    } else if (p) {
        int32_t kind = 0;
        p->value = ((ECOvalueNewProc)vt[ECOvalueNew])();
        ((calcDetokenizeProc)vt[calcDetokenize])(tokens, &kind, info->context, p->value);
    }
    ((ECOvalueDeleteProc)vt[ECOvalueDelete])(tokens);
    return 1;
}
#endif

/* $raise(amount) answers the new level; $readinto(variable) changes its parameter. */
static int32_t callMethod(EXTCompInfo* info)
{
    EXTParamInfo* first = info->params;
    if (!first)
        return 0;
    if (first->memberId == raiseId) {
        if (first->value)
            level += ((valueGetLongProc)info->valueTable[valueGetLong])(first->value);
        returnLong(info, level);
        return 1;
    }
    if (first->memberId == readIntoId && first->value) {
        ((ECOvalueSetLongProc)info->valueTable[ECOvalueSetLong])(first->value, level);
        first->flags |= ECOparamChanged;
        return 1;
    }
#ifdef TC_CALCS
    if ((first->memberId == evaluateId || first->memberId == retextId) && first->value)
        return calculate(info, first);
    if ((first->memberId == doubleId || first->memberId == doubleHereId) && first->value)
        return doubleVariable(info, first);
#endif
    return 0;
}
#endif

#ifdef TC_OBJECTS
/* Objects of the class Counter keep a count and a label each, found by the object instance the
 * host passes as lParam; $add(amount) raises the count and answers it, $describe() answers the
 * label and the count. What happens to the objects goes into a journal that the library method
 * $seen answers (and forgets): each object is numbered in the order it was made. */
enum { twiceId = 40, seenId = 41, counterId = 3000, timerId = 3001 };
enum { countId = 60, labelId = 61, addId = 70, describeId = 71, valueGetText = 6 };
typedef int32_t (*valueGetTextProc)(void* value, int32_t maximum, char* buffer, int32_t* length, uint8_t raw);

static struct counter {
    intptr_t owner;
    int number;
    int32_t count;
    char label[64];
} counters[16];
static int countersMade;
static char seen[2048];

static void see(const char* what, int number)
{
    char line[64];
    snprintf(line, sizeof line, "%s%s %d", seen[0] ? "; " : "", what, number);
    if (strlen(seen) + strlen(line) < sizeof seen)
        strcat(seen, line);
}

static struct counter* counterOf(intptr_t owner)
{
    for (int i = 0; i < 16; ++i)
        if (counters[i].owner && counters[i].owner == owner)
            return &counters[i];
    return NULL;
}

static struct counter* newCounter(intptr_t owner)
{
    for (int i = 0; i < 16; ++i)
        if (!counters[i].owner) {
            memset(&counters[i], 0, sizeof counters[i]);
            counters[i].owner = owner;
            counters[i].number = ++countersMade;
            return &counters[i];
        }
    return NULL;
}

static void returnLibraryMethods(EXTCompInfo* info)
{
    const int32_t types[6] = {26, 21, 26, 26, 26, 29};
    void* h = newTable(info, types, 6);
    addMethod(info, h, twiceId, "$twice:Doubles the number", "number:What to double", 0);
    addMethod(info, h, seenId, "$seen:What the counters were told, then forgotten", "unused:Nothing", 0x4000);
    returnTable(info, h);
}

static void returnCounterProperties(EXTCompInfo* info)
{
    const int32_t types[4] = {26, 21, 26, 26};
    void* h = newTable(info, types, 4);
    int32_t row = addRow(info, h);
    putCell(info, h, row, 1, countId, NULL);
    putCell(info, h, row, 2, 0, "$count:How far the counter has counted");
    putCell(info, h, row, 3, 26, NULL);
    putCell(info, h, row, 4, 0, NULL);
    row = addRow(info, h);
    putCell(info, h, row, 1, labelId, NULL);
    putCell(info, h, row, 2, 0, "$label:What the counter counts");
    putCell(info, h, row, 3, 21, NULL);
    putCell(info, h, row, 4, 0, NULL);
    returnTable(info, h);
}

static void returnCounterMethods(EXTCompInfo* info)
{
    const int32_t types[6] = {26, 21, 26, 26, 26, 29};
    void* h = newTable(info, types, 6);
    addMethod(info, h, addId, "$add:Adds the amount and answers the count", "amount:How much", 0);
    addMethod(info, h, describeId, "$describe:The label and the count", "unused:Nothing", 0x4000);
    returnTable(info, h);
}

/* A message about an object: made (construct with wParam 1), constructed, destructed, freed
 * (destruct with wParam 1) and copied (lParam: the source and the copy). */
static int32_t counterMessage(uint32_t message, intptr_t wParam, intptr_t lParam)
{
    struct counter* c = NULL;
    if (message == eECOmessObjectCreated) {
        /* The host gives the copy the source's properties itself. */
        intptr_t* pair = (intptr_t*)lParam;
        struct counter* from = pair ? counterOf(pair[0]) : NULL;
        struct counter* to = pair ? counterOf(pair[1]) : NULL;
        if (from && to)
            see("copied to", to->number);
        return 0;
    }
    if (message == eECOmessConstruct) {
        c = wParam == 1 ? newCounter(lParam) : counterOf(lParam);
        if (c)
            see(wParam == 1 ? "made" : "constructed", c->number);
        return c != NULL;
    }
    c = counterOf(lParam);
    if (!c)
        return 0;
    see(wParam == 1 ? "freed" : "destructed", c->number);
    if (wParam == 1)
        c->owner = 0;
    return 1;
}

static int32_t counterProperty(EXTCompInfo* info, uint32_t message, intptr_t lParam)
{
    struct counter* c = counterOf(lParam);
    EXTParamInfo* first = info->params;
    if (!c || !first || (first->memberId != countId && first->memberId != labelId))
        return 0;
    if (message == eECOmessCanAssign)
        return 1;
    if (message == eECOmessGetProperty) {
        if (first->memberId == countId)
            returnLong(info, c->count);
        else
            returnText(info, c->label);
        return 1;
    }
    if (!first->value)
        return 0;
    if (first->memberId == countId) {
        c->count = ((valueGetLongProc)info->valueTable[valueGetLong])(first->value);
    } else {
        int32_t n = 0;
        ((valueGetTextProc)info->valueTable[valueGetText])(first->value, 63, c->label, &n, 0);
        c->label[n < 0 ? 0 : n] = 0;
    }
    return 1;
}

static int32_t counterMethod(EXTCompInfo* info, intptr_t lParam)
{
    struct counter* c = counterOf(lParam);
    EXTParamInfo* first = info->params;
    if (!c || !first)
        return 0;
    if (first->memberId == addId) {
        if (first->value)
            c->count += ((valueGetLongProc)info->valueTable[valueGetLong])(first->value);
        returnLong(info, c->count);
        return 1;
    }
    if (first->memberId == describeId) {
        char text[96];
        snprintf(text, sizeof text, "%s: %d", c->label, (int)c->count);
        returnText(info, text);
        return 1;
    }
    return 0;
}

/* Every message about the class Counter or one of its objects. */
static int32_t counterAnswer(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info)
{
    switch (message) {
    case eECOmessConstruct:
    case eECOmessDestruct:
    case eECOmessObjectCreated: return counterMessage(message, wParam, lParam);
    case eECOmessGetProperties: returnCounterProperties(info); return 1;
    case eECOmessGetMethods: returnCounterMethods(info); return 1;
    case eECOmessGetProperty:
    case eECOmessGetPropertyNoWindow: return counterProperty(info, eECOmessGetProperty, lParam);
    case eECOmessSetProperty:
    case eECOmessSetPropertyNoWindow: return counterProperty(info, eECOmessSetProperty, lParam);
    case eECOmessCanAssign:
    case eECOmessCanAssignNoWindow: return counterProperty(info, eECOmessCanAssign, lParam);
    case eECOmessMethodCall: return counterMethod(info, lParam);
    default: return 0;
    }
}

/* The object table: id, name and description, flags, class path. */
static void returnObjects(EXTCompInfo* info)
{
    const int32_t types[4] = {26, 21, 26, 21};
    void* h = newTable(info, types, 4);
    int32_t row = addRow(info, h);
    putCell(info, h, row, 1, counterId, NULL);
    putCell(info, h, row, 2, 0, "Counter:Counts what it is told");
    putCell(info, h, row, 4, 0, "");
    row = addRow(info, h);
    putCell(info, h, row, 1, timerId, NULL);
    putCell(info, h, row, 2, 0, "Timer:Tells the time");
    putCell(info, h, row, 4, 0, "");
    returnTable(info, h);
}

/* $twice(n) answers 2n; it belongs to the library, so it comes with component id -1. */
static int32_t callLibraryMethod(EXTCompInfo* info)
{
    EXTParamInfo* first = info->params;
    if (first && first->memberId == seenId) {
        returnText(info, seen);
        seen[0] = 0;
        return 1;
    }
    if (!first || first->memberId != twiceId)
        return 0;
    returnLong(info, first->value ? 2 * ((valueGetLongProc)info->valueTable[valueGetLong])(first->value) : 0);
    return 1;
}
#endif

#ifdef TC_PRINTDEST
/* A print destination of characters: every message it is sent goes into a journal, finished
 * pages with their text; numbered value 1 is kept by each instance and travels through the
 * destination parameters between instances. */
enum { registerId = 50, unregisterId = 51, journalId = 52, writeToId = 53, valueGetChars = 6, listGetColVal = 8 };
enum { destCreated = 32769, destDeleted = 32770, destAttach = 32771, destDetach = 32772, destPrepare = 32773,
       destUnprepare = 32774, destIsPrepared = 32778, destCheck = 32781, destGetValue = 32779, destSetValue = 32780,
       destLoad = 32782, destStore = 32783, destPrintPage = 32784, destRenderObject = 32786,
       destMapPosition = 32787, destCharPage = 32788, destPanes = 32791 };
typedef int32_t (*valueGetCharsProc)(void* value, int32_t maximum, char* buffer, int32_t* length, uint8_t raw);
typedef uint8_t (*listGetColValProc)(void* handle, int32_t line, int32_t column, int32_t type, int32_t subtype,
                                     void* out);

static ECOslot* valueTable;
static ECOslot* listTable;
static ECOslot* printTable;
static char journal[4096];
static struct { int used; int prepared; char value[64]; } instances[8];

static void note(const char* text)
{
    size_t have = strlen(journal);
    if (have + strlen(text) + 2 < sizeof journal) {
        if (have)
            strcat(journal, "; ");
        strcat(journal, text);
    }
}

static void textOf(void* value, char* out, int32_t size)
{
    int32_t n = 0;
    ((valueGetCharsProc)valueTable[valueGetChars])(value, size - 1, out, &n, 0);
    out[n < 0 ? 0 : n] = 0;
}

/* The parameter list's current row, column 1, read into or written from the instance's value. */
static void params(void* list, int32_t row, int store, char* value)
{
    void* h = ((listNewHandleProc)listTable[listNewHandle])(list);
    void* v = ((ECOvalueNewProc)valueTable[ECOvalueNew])();
    if (store) {
        ((ECOvalueSetCharDataProc)valueTable[ECOvalueSetCharData])(v, value, (int32_t)strlen(value));
        ((listPutColValProc)listTable[listPutColVal])(h, row, 1, v);
    } else if (((listGetColValProc)listTable[listGetColVal])(h, row, 1, 21, 0, v)) {
        textOf(v, value, 64);
    }
    ((ECOvalueDeleteProc)valueTable[ECOvalueDelete])(v);
    ((listHandleProc)listTable[listDeleteHandle])(h);
}

static int32_t destination(void* document, void* dest, int32_t instance, int32_t message, void* p, void* q, void* r)
{
    (void)document;
    (void)r;
    char line[160];
    int i = instance >= 1 && instance <= 8 ? instance - 1 : -1;
    switch (message) {
    case destCreated:
        for (i = 0; i < 8 && instances[i].used; ++i) {
        }
        if (i == 8)
            return 22;
        memset(&instances[i], 0, sizeof instances[i]);
        instances[i].used = 1;
        *(int32_t*)p = i + 1;
        note("created");
        return 0;
    case destDeleted:
        if (i >= 0)
            instances[i].used = 0;
        note("deleted");
        return 0;
    case destPanes: *(int32_t*)p = 1; *(int32_t*)q = 0; return 0;
    case destAttach: note("attach"); return 0;
    case destDetach: note("detach"); return 0;
    case destPrepare:
        if (i >= 0)
            instances[i].prepared = 1;
        snprintf(line, sizeof line, "prepare with '%s'", i >= 0 ? instances[i].value : "");
        note(line);
        /* The wrapped character destination lays out the pages. */
        return ((ECOprintDefaultProc)printTable[ECOprintDefault])(dest, message, p, q, r);
    case destUnprepare:
        if (i >= 0)
            instances[i].prepared = 0;
        note("unprepare");
        return 0;
    case destIsPrepared: *(uint8_t*)p = (uint8_t)(i >= 0 && instances[i].prepared); return 0;
    case destLoad:
    case destStore:
        if (i >= 0)
            params(p, *(int32_t*)q, message == destStore, instances[i].value);
        return 0;
    case destGetValue:
        if (i >= 0 && *(int32_t*)p == 1)
            ((ECOvalueSetCharDataProc)valueTable[ECOvalueSetCharData])(q, instances[i].value,
                                                                       (int32_t)strlen(instances[i].value));
        return i >= 0 && *(int32_t*)p == 1 ? 0 : 2;
    case destSetValue:
        if (i < 0 || *(int32_t*)p != 1)
            return 2;
        textOf(q, instances[i].value, 64);
        return 0;
    case destCheck:
    case destPrintPage:
    case destRenderObject:
    case destMapPosition: return ((ECOprintDefaultProc)printTable[ECOprintDefault])(dest, message, p, q, r);
    case destCharPage: {
        /* The page's lines without their trailing blanks; blank lines left out. */
        char text[1024], page[300] = "page";
        textOf(q, text, sizeof text);
        for (char* at = strtok(text, "\r\n"); at; at = strtok(NULL, "\r\n")) {
            size_t n = strlen(at);
            while (n > 0 && at[n - 1] == ' ')
                at[--n] = 0;
            while (*at == ' ')
                ++at;
            if (*at && strlen(page) + strlen(at) + 4 < sizeof page) {
                strcat(page, strcmp(page, "page") ? " / " : " ");
                strcat(page, at);
            }
        }
        note(page);
        return 0;
    }
    default: return 0;
    }
}

static void returnPrintDestMethods(EXTCompInfo* info)
{
    const int32_t types[6] = {26, 21, 26, 26, 26, 29};
    void* h = newTable(info, types, 6);
    addMethod(info, h, registerId, "$register:Registers the destination and answers its number", "name:Its name", 0);
    addMethod(info, h, unregisterId, "$unregister:Unregisters the destination", "number:Its number", 0);
    addMethod(info, h, journalId, "$journal:What the destinations were sent, then forgotten", "unused:Nothing", 0);
    addMethod(info, h, writeToId, "$writeto:Writes a line to a destination by its number and tells what it is",
              "number:Its number", 0);
    returnTable(info, h);
}

static int32_t callPrintDestMethod(EXTCompInfo* info)
{
    EXTParamInfo* first = info->params;
    if (!first)
        return 0;
    valueTable = info->valueTable;
    listTable = info->listTable;
    printTable = info->printTable;
    if (first->memberId == registerId) {
        ECOdestInfo record;
        memset(&record, 0, sizeof record);
        record.flags = 0x02 | 0x40; /* characters, paged */
        if (first->value)
            textOf(first->value, record.name, sizeof record.name);
        int32_t e = ((ECOprintRegisterProc)printTable[ECOprintRegister])(&record, 102, destination);
        returnLong(info, e ? -e : record.number);
        return 1;
    }
    if (first->memberId == unregisterId) {
        int32_t n = first->value ? ((valueGetLongProc)valueTable[valueGetLong])(first->value) : 0;
        returnLong(info, ((ECOprintUnregisterProc)printTable[ECOprintUnregister])(n));
        return 1;
    }
    if (first->memberId == journalId) {
        returnText(info, journal);
        journal[0] = 0;
        return 1;
    }
    if (first->memberId == writeToId) {
        /* A destination by its number: its name and information, whether it is prepared, a line
         * written to it, and its line end; then a number that names none. */
        int32_t n = first->value ? ((valueGetLongProc)valueTable[valueGetLong])(first->value) : 0;
        char name[32], none[32], end[8], text[200];
        ECOdestInfo record;
        const char line[] = "a line from the component";
        int32_t named = ((ECOprintTextOutProc)printTable[ECOprintGetName])(n, name);
        int32_t info1 = ((ECOprintGetInfoProc)printTable[ECOprintGetInfo])(n, &record);
        uint8_t prepared = ((ECOprintIsPreparedProc)printTable[ECOprintIsPrepared])(n);
        int32_t written = ((ECOprintWriteTextProc)printTable[ECOprintWriteText])(n, line, (int32_t)strlen(line), 1, 0);
        int32_t flushed = ((ECOprintNumberProc)printTable[ECOprintFlush])(n);
        ((ECOprintTextOutProc)printTable[ECOprintLineEnd])(n, end);
        snprintf(text, sizeof text, "%s (%d, number %d): prepared %d, written %d, flushed %d, line end of %d; 99: %d %d",
                 name, (int)named, info1 ? 0 : (int)record.number, (int)prepared, (int)written, (int)flushed,
                 (int)strlen(end), (int)((ECOprintTextOutProc)printTable[ECOprintGetName])(99, none),
                 (int)((ECOprintWriteTextProc)printTable[ECOprintWriteText])(99, line, 1, 0, 0));
        returnText(info, text);
        return 1;
    }
    return 0;
}
#endif

static void freeOwnEntries(EXTCompInfo* info)
{
    while (info->params) {
        EXTParamInfo* p = info->params;
        info->params = p->next;
        free(p);
    }
}

#ifdef TC_NONSENSE
/* A negative version, a component count beyond reason with one component id over and over
 * under a name too long to keep, tables that are no lists and, after its first library, further
 * libraries of the file that have no name and never move on to another id. */
static int32_t nonsense(uint32_t message, EXTCompInfo* info)
{
    static const char longName[] = "A component name far longer than any name the host keeps for a component, "
                                   "and longer still than that";
    switch (message) {
    case eECOmessCheckHost: return 0;
    case eECOmessConnect: return TC_CONNECT;
    case eECOmessGetVersion: return -7;
    case eECOmessGetLibInfo:
        if (info->libraryId == 0) {
            info->libraryId = 7;
            returnText(info, TC_NAME);
        }
        return 0x7FFFFFFF;
    case eECOmessGetCompId:
        info->componentId = 9;
        returnText(info, longName);
        return 0xFFFF;
    case eECOmessGetConstPrefix: return 1;
    case eECOmessGetProperties:
    case eECOmessGetEvents:
    case eECOmessGetMethods:
    case eECOmessGetConstants:
    case eECOmessGetObjects:
    case eECOmessGetStaticMethods:
    case eECOmessGetProperty:
    case eECOmessMethodCall: returnText(info, "not a table"); return 1;
    case eECOmessFreeParams: freeOwnEntries(info); return 1;
    default: return 0;
    }
}
#endif

#ifdef TC_VARIANTS
/* One component for every base kind from 2 (picture) to 8 (icon array), ids 3002 to 3008. Each
 * leaves its window's messages to its base field (the host's default processing) and marks what
 * it draws itself in its own colour: a band at the right of the picture and the three buttons
 * after the base has painted them, the list's lines, the drop list's closed line and the icon
 * array's items in place of the base's drawing. */
enum { variantFirst = 3002, variantLast = 3008, variantCount = 7, band = 8 };
static const char* const variantNames[variantCount] = {"Picture", "List", "Button", "Check", "Radio", "DropList", "Icons"};
/* Colours as the host's colour values. */
static const uint32_t variantColours[variantCount] = {0x0000C0, 0x00A000, 0xC00000, 0x00A0A0, 0xA000A0, 0xA0A000, 0x004080};
typedef intptr_t (*defProcProc)(intptr_t window, uint32_t message, uintptr_t wp, intptr_t lp);
typedef void* (*startDrawProc)(intptr_t window);
typedef void (*endDrawProc)(intptr_t window, void* dc);
typedef void (*clientRectProc)(intptr_t window, int32_t* rect);
typedef void (*setColourProc)(void* dc, uint32_t colour);
typedef uint32_t (*getColourProc)(void* dc);
typedef void* (*createBrushProc)(uint16_t pattern);
typedef void (*deleteObjectProc)(void* object);
typedef void (*fillRectProc)(void* dc, const int32_t* rect, void* brush);

static void fillIn(EXTCompInfo* info, void* dc, const int32_t* rect, uint32_t colour)
{
    uint32_t before = ((getColourProc)info->gdiTable[80])(dc);
    ((setColourProc)info->gdiTable[79])(dc, colour);
    void* brush = ((createBrushProc)info->gdiTable[7])(0);
    ((fillRectProc)info->gdiTable[47])(dc, rect, brush);
    ((deleteObjectProc)info->gdiTable[8])(brush);
    ((setColourProc)info->gdiTable[79])(dc, before);
}

#ifdef TC_PROPERTIES
/* With TC_PROPERTIES as well, the picture has the property $bandwidth (id 9): how many pixels wide
 * its band is drawn. */
enum { bandWidthId = 9 };
static int32_t pictureBand = band;

static void returnBandProperty(EXTCompInfo* info)
{
    const int32_t types[4] = {26, 21, 26, 26};
    void* h = newTable(info, types, 4);
    int32_t row = addRow(info, h);
    putCell(info, h, row, 1, bandWidthId, NULL);
    putCell(info, h, row, 2, 0, "$bandwidth:How wide the picture's band is");
    putCell(info, h, row, 3, 26, NULL);
    putCell(info, h, row, 4, 0, NULL);
    returnTable(info, h);
}
#endif

static int32_t variantsAnswer(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info)
{
    const int k = info->componentId - variantFirst;
    const uint32_t colour = k >= 0 && k < variantCount ? variantColours[k] : 0;
    switch (message) {
    case eECOmessCheckHost: return TC_CHECK;
    case eECOmessConnect: return TC_CONNECT;
    case eECOmessGetVersion: return TC_VERSION;
    case eECOmessGetLibInfo:
        info->libraryId = 7;
        returnText(info, TC_NAME);
        return variantCount;
    case eECOmessGetCompId:
        if (wParam < 1 || wParam > variantCount)
            return 0;
        info->componentId = variantFirst + (int32_t)wParam - 1;
        returnText(info, variantNames[wParam - 1]);
        return (int32_t)wParam + 1; /* the base kind */
    case eECOmessGetConstPrefix: returnText(info, "tv"); return 1;
    case eECOmessFreeParams: freeOwnEntries(info); return 1;
    case eECOmessConstruct:
    case eECOmessDestruct: return 1;
#ifdef TC_PROPERTIES
    case eECOmessGetProperties:
        if (info->componentId != variantFirst)
            return 0;
        returnBandProperty(info);
        return 1;
    case eECOmessGetProperty:
    case eECOmessGetPropertyNoWindow:
        if (!info->params || info->params->memberId != bandWidthId)
            return 0;
        returnLong(info, pictureBand);
        return 1;
    case eECOmessSetProperty:
    case eECOmessSetPropertyNoWindow:
        if (!info->params || info->params->memberId != bandWidthId || !info->params->value)
            return 0;
        pictureBand = ((valueGetLongProc)info->valueTable[valueGetLong])(info->params->value);
        return 1;
    case eECOmessCanAssign:
    case eECOmessCanAssignNoWindow: return info->params && info->params->memberId == bandWidthId;
#endif
    case eECOmessDrawListLine:
    case eECOmessDrawDropListLine: {
        ECOlineRecord r;
        memcpy(&r, (const void*)lParam, sizeof r);
        int32_t rect[4] = {r.left, r.top, r.right, r.bottom};
        fillIn(info, r.dc, rect, colour);
        return r.list != NULL; /* drawn, given the list it was told of */
    }
    case eECOmessDrawIconItem: {
        ECOitemRecord r;
        memcpy(&r, (const void*)lParam, sizeof r);
        int32_t inside[4] = {r.first[0] + 2, r.first[1] + 2, r.first[2] - 2, r.first[3] - 2};
        fillIn(info, r.dc, inside, colour);
        return 1;
    }
    case 15: /* paint: the base first, then the band over it */
        if (!info->wndTable)
            return 0;
        ((defProcProc)info->wndTable[0])(window, message, (uintptr_t)wParam, lParam);
        if (k == 0 || k == 2 || k == 3 || k == 4) {
            int32_t rect[4];
            ((clientRectProc)info->wndTable[21])(window, rect);
#ifdef TC_PROPERTIES
            rect[0] = rect[2] - (k == 0 ? pictureBand : band) + 1;
#else
            rect[0] = rect[2] - band + 1;
#endif
            void* dc = ((startDrawProc)info->wndTable[49])(window);
            if (dc) {
                fillIn(info, dc, rect, colour);
                ((endDrawProc)info->wndTable[50])(window, dc);
            }
        }
        return 1;
    default:
        if (message < 0x10000 && window && info->wndTable)
            return (int32_t)((defProcProc)info->wndTable[0])(window, message, (uintptr_t)wParam, lParam);
        return 0;
    }
}
#endif

#ifdef TC_BACKGROUND
/* A background component, Wash (id 3100): its library's connect answer says so (0x1000), and it
 * paints only when the host hands it a device context and a rectangle (0x230000): the top half
 * in one colour, the bottom half in another. It draws nothing on a window paint of its own. */
enum { washId = 3100 };
static const uint32_t washTop = 0xE0C080, washBottom = 0x80C0E0; /* host colour values */
typedef void (*fillRectFn)(void* dc, const int32_t* rect, void* brush);
typedef void (*setColourFn)(void* dc, uint32_t colour);
typedef void* (*createBrushFn)(uint16_t pattern);
typedef void (*deleteObjectFn)(void* object);

static void washFill(EXTCompInfo* info, void* dc, const int32_t* rect, uint32_t colour)
{
    ((setColourFn)info->gdiTable[79])(dc, colour);
    void* brush = ((createBrushFn)info->gdiTable[7])(0);
    ((fillRectFn)info->gdiTable[47])(dc, rect, brush);
    ((deleteObjectFn)info->gdiTable[8])(brush);
}

static int32_t backgroundAnswer(intptr_t window, uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info)
{
    typedef intptr_t (*defaultProc)(intptr_t window, uint32_t message, uintptr_t wp, intptr_t lp);
    switch (message) {
    case eECOmessCheckHost: return TC_CHECK;
    case eECOmessConnect: return TC_CONNECT;
    case eECOmessGetVersion: return TC_VERSION;
    case eECOmessGetLibInfo:
        info->libraryId = 7;
        returnText(info, TC_NAME);
        return 1;
    case eECOmessGetCompId:
        if (wParam != 1)
            return 0;
        info->componentId = washId;
        returnText(info, "Wash");
        return 1; /* a plain field */
    case eECOmessGetConstPrefix: returnText(info, "tw"); return 1;
    case eECOmessFreeParams: freeOwnEntries(info); return 1;
    case eECOmessConstruct:
    case eECOmessDestruct: return 1;
    case eECOmessDrawToDC: {
        ECOdcDrawRecord r;
        if (!lParam || !info->gdiTable)
            return 0;
        memcpy(&r, (const void*)lParam, sizeof r);
        const int32_t middle = r.top + (r.bottom - r.top) / 2;
        int32_t upper[4] = {r.left, r.top, r.right, middle};
        int32_t lower[4] = {r.left, middle + 1, r.right, r.bottom};
        washFill(info, r.dc, upper, washTop);
        washFill(info, r.dc, lower, washBottom);
        return 1;
    }
    default:
        if (message < 0x10000 && window && info->wndTable)
            return (int32_t)((defaultProc)info->wndTable[0])(window, message, (uintptr_t)wParam, lParam);
        return 0;
    }
}
#endif

#ifdef TC_PICTURE
/* The picture format TCPIX: the four letters "TCPX" in front of a picture in the host's form.
 * Decoding hands back what follows the letters; encoding writes the letters alone (the test
 * sees that the pixmap reached it). */
typedef int32_t (*valueDataSizeProc)(void* value);
typedef void (*valueGetBinaryProc)(void* value, int32_t maximum, void* buffer, int32_t* length);
typedef void (*valueSetDataProc)(void* value, int32_t type, const void* data, int32_t length, int32_t subtype);
enum { valueGetBinary = 20, valueDataSize = 21, valueSetData = 22, binaryType = 28 };

static int32_t pictureData(EXTCompInfo* info, unsigned char** out)
{
    EXTParamInfo* first = info->params;
    *out = NULL;
    if (!first || !first->value)
        return 0;
    int32_t size = ((valueDataSizeProc)info->valueTable[valueDataSize])(first->value);
    if (size <= 0 || !(*out = (unsigned char*)malloc((size_t)size)))
        return 0;
    int32_t n = 0;
    ((valueGetBinaryProc)info->valueTable[valueGetBinary])(first->value, size, *out, &n);
    return n;
}

static void returnBinary(EXTCompInfo* info, const unsigned char* data, int32_t length)
{
    EXTParamInfo* p = appendReturned(info);
    if (!p)
        return;
    p->value = ((ECOvalueNewProc)info->valueTable[ECOvalueNew])();
    ((valueSetDataProc)info->valueTable[valueSetData])(p->value, binaryType, data, length, 0);
}

static int32_t pictureAnswer(uint32_t message, intptr_t wParam, intptr_t lParam, EXTCompInfo* info, int* handled)
{
    unsigned char* data = NULL;
    int32_t n = 0, answer = 0;
    *handled = 1;
    switch (message) {
    case eECOmessGetPictFormat: returnText(info, "TCPIX"); return 1;
    case 0x3D0000:
        n = pictureData(info, &data);
        answer = n >= 4 && memcmp(data, "TCPX", 4) == 0;
        break;
    case 0x3B0000:
        n = pictureData(info, &data);
        if (n > 4 && memcmp(data, "TCPX", 4) == 0) {
            returnBinary(info, data + 4, n - 4);
            answer = 1;
        }
        break;
    case 0x3C0000:
        if (lParam) {
            returnBinary(info, (const unsigned char*)"TCPX", 4);
            answer = 1;
        }
        break;
    case 0x3E0000:
        /* In the host's form (wParam 1) the picture behind the letters; else the data itself. */
        n = pictureData(info, &data);
        if (n > 4 && memcmp(data, "TCPX", 4) == 0) {
            if (wParam == 1)
                returnBinary(info, data + 4, n - 4);
            else
                returnBinary(info, data, n);
            answer = 1;
        }
        break;
    case 0x3F0000: returnText(info, "Test pictures"); return 1;
    default: *handled = 0; break;
    }
    free(data);
    return answer;
}
#endif

__attribute__((visibility("default"))) int32_t TC_PROC(intptr_t window, uint32_t message, intptr_t wParam,
                                                       intptr_t lParam, EXTCompInfo* info)
{
    (void)window;
    (void)lParam;
    logMessage(message);
#ifdef TC_CALCS
    calledWindow = window;
#endif
#ifdef TC_NONSENSE
    (void)wParam;
    return nonsense(message, info);
#endif
#ifdef TC_VARIANTS
    return variantsAnswer(window, message, wParam, lParam, info);
#endif
#ifdef TC_BACKGROUND
    return backgroundAnswer(window, message, wParam, lParam, info);
#endif
#ifdef TC_PICTURE
    int handled = 0;
    int32_t pictureAnswered = pictureAnswer(message, wParam, lParam, info, &handled);
    if (handled)
        return pictureAnswered;
#endif
#ifdef TC_OBJECTS
    if (info->componentId == counterId && message != eECOmessFreeParams)
        return counterAnswer(message, wParam, lParam, info);
#endif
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
#ifdef TC_PROPERTIES
    case eECOmessGetProperties:
        if (info->componentId != componentId)
            return 0;
        returnProperties(info);
        return 1;
    case eECOmessGetProperty:
    case eECOmessGetPropertyNoWindow:
        if (!info->params || info->params->memberId != levelId)
            return 0;
        returnLong(info, level);
        return 1;
    case eECOmessSetProperty:
    case eECOmessSetPropertyNoWindow:
        if (!info->params || info->params->memberId != levelId || !info->params->value)
            return 0;
        level = ((valueGetLongProc)info->valueTable[valueGetLong])(info->params->value);
#ifdef TC_EVENTS
        /* The new level is the record's entry 1: the event's one parameter. */
        if (info->generalTable && info->generalTable[1])
            ((deliverEventProc)info->generalTable[1])(window, info, level < 0 ? -5 : changedId, 1);
#endif
        return 1;
#ifdef TC_EVENTS
    case eECOmessGetEvents:
        if (info->componentId != componentId)
            return 0;
        returnEvents(info);
        return 1;
#endif
    case eECOmessCanAssign:
    case eECOmessCanAssignNoWindow: return info->params && info->params->memberId == levelId;
    case eECOmessGetMethods:
        if (info->componentId != componentId)
            return 0;
        returnMethods(info);
        return 1;
#if defined(TC_PRINTDEST)
    case eECOmessGetStaticMethods: returnPrintDestMethods(info); return 1;
    case eECOmessMethodCall: return info->componentId == -1 ? callPrintDestMethod(info) : callMethod(info);
#elif defined(TC_OBJECTS)
    case eECOmessGetStaticMethods: returnLibraryMethods(info); return 1;
    case eECOmessGetObjects: returnObjects(info); return 1;
    case eECOmessMethodCall: return info->componentId == -1 ? callLibraryMethod(info) : callMethod(info);
#else
    case eECOmessMethodCall: return callMethod(info);
#endif
#endif
    default: return 0;
    }
}
