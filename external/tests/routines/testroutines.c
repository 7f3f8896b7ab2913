/* External code libraries for the tests: one source, built once per kind tag and string table
 * (TR_TAG and the bundle it is linked with; with TR_NOINFO it does not describe itself). Every routine appends "<export> <call code> <routine
 * index>" to the file named by ZV_TESTROUTINE_LOG, so that a test can see what was called, and
 * answers through the host's services:
 *   Sum, MAINENTRY  the sum of the arguments (MAINENTRY: the mean for routine index 3), written
 *                   to the return field and to the function result
 *   ENTRY           routine index 2 (Greet): "Hello, " and argument 1 to the return field and to
 *                   argument 2, its opens and closes counted in the named values "opened" and
 *                   "closed"; 3 (Twice): argument 1 doubled into it; 4 (Count): a named value
 *                   into the return field; 5 (Describe): the field type code of argument 1;
 *                   6 (Append): text appended to argument 1; for functions 2 (Tally):
 *                   the sum, 3 (Shout): argument 1 in upper case; with TR_LISTS 2 (Stats):
 *                   a list column's statistics, 3 (SetCell): a list cell set and read back,
 *                   4 (Columns): a list's column names and field numbers, 5 (ByName): a
 *                   variable, or a path below a field, read and raised by its name; with TR_SERVICES, commands and methods
 *                   run for the routine: 2 (Restock) a walk of an index that edits each record,
 *                   3 (Announce) an OK message, 4 (Fill) list lines added and deleted, 5 (Run) a
 *                   method named by its text, 6 (Look) a field looked up by name, 7 (Window) an open
 *                   window's class and field described; with TR_TYPES, the external data
 *                   types: 2 (Seen) argument 1 read in a type and told as text, 3 (Put) a fixed
 *                   datum of a type written to argument 1, 4 (IsNull) and 5 (MakeNull) the NULL
 *                   services, 6 (Args) the arguments as texts, 7 (Kinds) the field type codes of
 *                   the arguments
 *   Answer          answers the value of argument 1
 *   onKey           an event handler that takes message 77
 *   zv_ordinal_2    the handler reached by ordinal
 *   Shape           the object routine of a library of objects */
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "external/extcodeapi.h"

#ifndef TR_LISTS
#define TR_LISTS 0
#endif
#ifndef TR_SERVICES
#define TR_SERVICES 0
#endif
#ifndef TR_TYPES
#define TR_TYPES 0
#endif

#define EXPORT __attribute__((visibility("default")))

#if !TR_NOINFO
EXPORT const unsigned char Q7INF[14] = {TR_TAG0, TR_TAG1, TR_TAG2, TR_TAG3, TR_FIRST, 0};
#endif

static void logCall(const char* name, int code, EXTCODEcallbackProc services)
{
    const char* path = getenv("ZV_TESTROUTINE_LOG");
    FILE* f = path ? fopen(path, "a") : NULL;
    int16_t index = 0;
    services(48, (intptr_t)&index, 0, 0, 0, 0);
    if (!f)
        return;
    fprintf(f, "%s %d %d\n", name, code, index);
    fclose(f);
}

static double argument(EXTCODEcallbackProc services, int k)
{
    double d = 0;
    services(29, 210 + k, (intptr_t)&d, 0, 0, 0);
    return d;
}

static int argumentCount(EXTCODEcallbackProc services)
{
    double d = 0;
    services(29, 210, (intptr_t)&d, 0, 0, 0);
    return (int)d;
}

static void answerNumber(EXTCODEcallbackProc services, double d)
{
    services(31, 200, (intptr_t)&d, 0, 0, 0);
    services(31, 202, (intptr_t)&d, 0, 0, 0);
}

static void answerText(EXTCODEcallbackProc services, int field, const char* text)
{
    services(30, field, 2, (intptr_t)text, 0, 0);
}

static double sum(EXTCODEcallbackProc services)
{
    double total = 0;
    int n = argumentCount(services);
    for (int k = 1; k <= n; ++k)
        total += argument(services, k);
    return total;
}

EXPORT int16_t Sum(int16_t code, intptr_t* word, intptr_t frame, intptr_t top, intptr_t instance,
                   EXTCODEcallbackProc services)
{
    (void)word, (void)frame, (void)top, (void)instance;
    logCall("Sum", code, services);
    if (code == EXTCODEcall)
        answerNumber(services, sum(services));
    return 0;
}

EXPORT int16_t MAINENTRY(int16_t code, intptr_t* word, intptr_t frame, intptr_t top, intptr_t instance,
                         EXTCODEcallbackProc services)
{
    (void)word, (void)frame, (void)top, (void)instance;
    logCall("MAINENTRY", code, services);
    int16_t index = 0;
    services(48, (intptr_t)&index, 0, 0, 0, 0);
    if (code == EXTCODEcall) {
        int n = argumentCount(services);
        answerNumber(services, index == 3 && n ? sum(services) / n : sum(services));
    }
    return 0;
}

static void greet(EXTCODEcallbackProc services)
{
    char name[256] = "";
    char text[300];
    services(38, 211, 2, 200, (intptr_t)name, 0);
    snprintf(text, sizeof text, "Hello, %s", name);
    answerText(services, 200, text);
    int16_t target = 0;
    services(38, 212, 240, 2, (intptr_t)&target, 0);
    if (target)
        answerText(services, target, text);
}

static void shout(EXTCODEcallbackProc services)
{
    char text[256] = "";
    services(38, 211, 2, 200, (intptr_t)text, 0);
    for (char* c = text; *c; ++c)
        *c = (char)toupper((unsigned char)*c);
    services(30, 202, 2, (intptr_t)text, 0, 0);
}

/* A named value of the host (service 47): operation 1 reads it, 2 replaces it, 3 adds it. */
static int namedValue(EXTCODEcallbackProc services, const char* name, int16_t op, int32_t* value)
{
    unsigned char rec[340] = {0};
    size_t n = strlen(name);
    rec[0] = (unsigned char)n;
    memcpy(rec + 1, name, n);
    memcpy(rec + 262, &op, 2);
    memcpy(rec + 272, value, 4);
    services(47, (intptr_t)rec, 0, 0, 0, 0);
    memcpy(value, rec + 272, 4);
    int16_t ok = 0;
    memcpy(&ok, rec + 332, 2);
    return ok;
}

static void bump(EXTCODEcallbackProc services, const char* name)
{
    int32_t n = 0;
    if (namedValue(services, name, 1, &n)) {
        ++n;
        namedValue(services, name, 2, &n);
    } else {
        n = 1;
        namedValue(services, name, 3, &n);
    }
}

/* Count(name): the named value into the return field (0 when there is none). */
static void count(EXTCODEcallbackProc services)
{
    char name[256] = "";
    services(38, 211, 2, 200, (intptr_t)name, 0);
    int32_t n = 0;
    if (!namedValue(services, name, 1, &n))
        n = 0;
    double d = n;
    services(31, 200, (intptr_t)&d, 0, 0, 0);
}

/* Describe(x): the field type code of the variable passed, into the return field. */
static void describe(EXTCODEcallbackProc services)
{
    unsigned char rec[340] = {0};
    int16_t field = 0;
    services(38, 211, 240, 2, (intptr_t)&field, 0);
    memcpy(rec + 256, &field, 2);
    services(45, (intptr_t)rec, 0, 0, 0, 0);
    int16_t code = 0;
    memcpy(&code, rec + 258, 2);
    double d = code;
    services(31, 200, (intptr_t)&d, 0, 0, 0);
}

/* Append(x): " and more" appended to the variable's text, from a memory block. */
static void append(EXTCODEcallbackProc services)
{
    static const char more[] = " and more";
    int16_t field = 0;
    services(38, 211, 240, 2, (intptr_t)&field, 0);
    int32_t n = (int32_t)strlen(more);
    unsigned char* block = (unsigned char*)malloc((size_t)n + 5);
    if (!block)
        return;
    memcpy(block, &n, 4);
    memcpy(block + 4, more, (size_t)n + 1);
    services(73, field, EXTCODEtypeTextBlock, (intptr_t)&block, 0, 0);
    free(block);
}

/* The field number of argument k (211 on): what the routine hands back to name the variable. */
static int16_t fieldOf(EXTCODEcallbackProc services, int k)
{
    int16_t field = 0;
    services(38, 210 + k, 240, 2, (intptr_t)&field, 0);
    return field;
}

static double readDouble(const unsigned char* at)
{
    double d;
    memcpy(&d, at, sizeof d);
    return d;
}

/* Stats(list, column): the statistics of the column, as text into the return field. */
static void stats(EXTCODEcallbackProc services)
{
    unsigned char rec[48] = {0};
    int16_t column = fieldOf(services, 2);
    memcpy(rec, &column, 2);
    int16_t answer = services(54, fieldOf(services, 1), (intptr_t)rec, 0, 0, 0);
    int32_t rows, line;
    memcpy(&rows, rec + 6, 4);
    memcpy(&line, rec + 10, 4);
    char text[200];
    snprintf(text, sizeof text, "answer %d rows %d line %d low %g high %g mean %g sum %g", answer, rows, line,
             readDouble(rec + 16), readDouble(rec + 24), readDouble(rec + 32), readDouble(rec + 40));
    answerText(services, 200, text);
}

/* SetCell(list, column, row, amount): the cell set to the amount, then read back as a number and
 * as text, and whether it is null. */
static void setCell(EXTCODEcallbackProc services)
{
    int16_t list = fieldOf(services, 1), column = fieldOf(services, 2);
    int32_t row = (int32_t)argument(services, 3);
    double amount = argument(services, 4);
    services(42, list, row, column, (intptr_t)&amount, 0);
    double back = 0;
    services(40, list, row, column, (intptr_t)&back, 0);
    char cell[32] = "";
    int32_t place[2] = {row, 20};
    services(39, list, column, 2, (intptr_t)cell, (intptr_t)place);
    char text[120];
    snprintf(text, sizeof text, "%g as text %s null %d", back, cell, services(68, list, column, row, 0, 0));
    answerText(services, 200, text);
}

/* Columns(list): the column names, and the field numbers of the columns that name a field. */
static void columns(EXTCODEcallbackProc services)
{
    int16_t list = fieldOf(services, 1);
    char names[100] = "";
    services(52, list, sizeof names, (intptr_t)names, 0, 0);
    char described[100] = "";
    int16_t numbers[20] = {0};
    unsigned char rec[32] = {0};
    rec[1] = 1;
    rec[3] = 1;
    int16_t longest = 99, wanted = 1;
    memcpy(rec + 4, &longest, 2);
    memcpy(rec + 6, &wanted, 2);
    char* textAt = described;
    int16_t* numbersAt = numbers;
    memcpy(rec + 12, &textAt, sizeof textAt);
    memcpy(rec + 12 + sizeof textAt, &numbersAt, sizeof numbersAt);
    int16_t answer = services(69, list, (intptr_t)rec, 0, 0, 0);
    int n = 0;
    while (n < 20 && numbers[n])
        ++n;
    char text[300];
    snprintf(text, sizeof text, "%s / first %s / answer %d / %d numbers", names, described, answer, n);
    answerText(services, 200, text);
}

/* ByName(name) or ByName(field, path): the variable of that name, or what the path reaches from
 * the field, read as a number and as text, then raised by one, through the services that take a
 * name instead of a field number. */
static void byName(EXTCODEcallbackProc services)
{
    char text[64] = "";
    unsigned char name[256] = {0};
    const int below = argumentCount(services) >= 2;
    const int16_t field = below ? fieldOf(services, 1) : 0;
    services(38, below ? 212 : 211, 2, 200, (intptr_t)(name + 1), 0);
    name[0] = (unsigned char)strlen((const char*)name + 1);
    double d = 0;
    services(58, field, (intptr_t)name, (intptr_t)&d, 0, 0);
    void* pair[2] = {name, text};
    services(57, field, 2, 60, (intptr_t)pair, 0);
    double raised = d + 1;
    services(60, field, (intptr_t)name, (intptr_t)&raised, 0, 0);
    char reply[160];
    snprintf(reply, sizeof reply, "read %g as text %s", d, text);
    answerText(services, 200, reply);
}

/* Restock(index field, quantity field, amount): every record of the main file in the index's
 * order prepared for edit, its quantity raised by the amount and written; answers the count. */
static void restock(EXTCODEcallbackProc services)
{
    int16_t index = fieldOf(services, 1), quantity = fieldOf(services, 2);
    double amount = argument(services, 3);
    int count = 0;
    for (int16_t flag = services(11, index, 1, 0, 0, 0); flag; flag = services(11, index, 4, 0, 0, 0)) {
        if (!services(12, 0, 0, 0, 0, 0))
            break;
        double d = 0;
        services(29, quantity, (intptr_t)&d, 0, 0, 0);
        d += amount;
        services(31, quantity, (intptr_t)&d, 0, 0, 0);
        if (!services(13, 0, 0, 0, 0, 0))
            break;
        ++count;
    }
    answerNumber(services, count);
}

/* A text argument as the counted text the services take. */
static void countedArgument(EXTCODEcallbackProc services, int k, unsigned char* out)
{
    memset(out, 0, 256);
    services(38, 210 + k, 2, 250, (intptr_t)(out + 1), 0);
    out[0] = (unsigned char)strlen((const char*)out + 1);
}

/* Announce(text): an OK message of the text; answers the flag the message left. */
static void announce(EXTCODEcallbackProc services)
{
    unsigned char text[256];
    countedArgument(services, 1, text);
    answerNumber(services, services(36, 0, (intptr_t)text, 0, 0, 0));
}

/* Fill(list, name variable, n): the list cleared, n lines added from the name variable set to
 * "item 1" ... "item n", the second deleted; answers "<flags> <is list>". */
static void fill(EXTCODEcallbackProc services)
{
    int16_t list = fieldOf(services, 1), name = fieldOf(services, 2);
    int n = (int)argument(services, 3);
    char flags[64] = "";
    size_t used = 0;
    used += (size_t)snprintf(flags + used, sizeof flags - used, "%d", services(43, 0, list, 0, 0, 0));
    for (int i = 1; i <= n && used < sizeof flags - 8; ++i) {
        char text[32];
        snprintf(text, sizeof text, "item %d", i);
        answerText(services, name, text);
        used += (size_t)snprintf(flags + used, sizeof flags - used, "%d", services(43, 1, list, 0, 0, 0));
    }
    used += (size_t)snprintf(flags + used, sizeof flags - used, "%d", services(43, 3, list, 2, 0, 0));
    char reply[96];
    snprintf(reply, sizeof reply, "%s list %d", flags, services(43, 7, list, 0, 0, 0));
    answerText(services, 200, reply);
}

/* Run(method): the method run at once by its text; answers the service's answer and its text. */
static void run(EXTCODEcallbackProc services)
{
    unsigned char text[256];
    countedArgument(services, 1, text);
    char error[256] = "";
    int16_t answer = services(70, (intptr_t)text, (intptr_t)error, 0, 0, 0);
    char reply[320];
    snprintf(reply, sizeof reply, "answer %d%s%s", answer, error[0] ? ": " : "", error);
    answerText(services, 200, reply);
}

/* Look(name): the field of that name looked up; answers the look-up's answer and value type. */
static void look(EXTCODEcallbackProc services)
{
    unsigned char rec[268] = {0};
    int16_t state = -1;
    memcpy(rec, &state, 2);
    int16_t first = services(63, (intptr_t)rec, 0, 0, 0, 0);
    countedArgument(services, 1, rec + 4);
    int16_t answer = services(63, (intptr_t)rec, 0, 0, 0, 0);
    int16_t number, type;
    memcpy(&number, rec + 2, 2);
    memcpy(&type, rec + 260, 2);
    char reply[96];
    snprintf(reply, sizeof reply, "first %d answer %d type %d named %s", first, answer, type,
             number ? "yes" : "no");
    answerText(services, 200, reply);
}

/* Window(class, field): the open window of that class described by the host: its number of
   fields, then the named field's name, kind and place. */
static void describeWindow(EXTCODEcallbackProc services)
{
    unsigned char rec[336] = {0};
    countedArgument(services, 1, rec);
    int16_t operation = 4, count, found, kind, place[4], foundField;
    memcpy(rec + 262, &operation, 2);
    services(46, (intptr_t)rec, 0, 0, 0, 0);
    memcpy(&count, rec + 260, 2);
    memcpy(&found, rec + 332, 2);
    int16_t number = (int16_t)argument(services, 2);
    memcpy(rec + 256, &number, 2);
    operation = 2;
    memcpy(rec + 262, &operation, 2);
    services(46, (intptr_t)rec, 0, 0, 0, 0);
    memcpy(&kind, rec + 258, 2);
    memcpy(place, rec + 264, 8);
    memcpy(&foundField, rec + 332, 2);
    char reply[400];
    if (foundField)
        snprintf(reply, sizeof reply, "fields %d (%d); %.*s kind %d at %d,%d size %d,%d", count, found, rec[0],
                 (const char*)rec + 1, kind, place[0], place[1], place[2], place[3]);
    else
        snprintf(reply, sizeof reply, "fields %d (%d); field %d not found", count, found, number);
    answerText(services, 200, reply);
}

/* TopWindow(class): whether the top window handle the host gave the routine is that of the open
 * window of the class (as the window field description of service 46 reports it). */
static void topWindow(EXTCODEcallbackProc services, intptr_t top)
{
    unsigned char rec[336] = {0};
    countedArgument(services, 1, rec);
    int16_t number = 1, operation = 2, found = 0;
    memcpy(rec + 256, &number, 2);
    memcpy(rec + 262, &operation, 2);
    services(46, (intptr_t)rec, 0, 0, 0, 0);
    memcpy(&found, rec + 332, 2);
    uint32_t handle = 0;
    memcpy(&handle, rec + 328, 4);
    const char* reply = !top ? "no top window" : found && (uint32_t)top == handle ? "its window" : "another window";
    answerText(services, 200, reply);
}

/* Seen(value, type[, longest]): argument 1 as the host hands it over in the external type,
 * told as text in the return field. */
static void seen(EXTCODEcallbackProc services)
{
    int type = (int)argument(services, 2);
    int32_t longest = argumentCount(services) >= 3 ? (int32_t)argument(services, 3) : 200;
    unsigned char buf[600];
    memset(buf, 0, sizeof buf);
    services(38, 211, type, longest, (intptr_t)buf, 0);
    char text[700];
    int16_t w[7];
    memcpy(w, buf, sizeof w);
    switch (type) {
    case 0: {
        double d;
        memcpy(&d, buf, 8);
        snprintf(text, sizeof text, "double %g", d);
        break;
    }
    case 1: snprintf(text, sizeof text, "counted %d '%.*s'", buf[0], buf[0], (const char*)buf + 1); break;
    case 2:
    case 16: snprintf(text, sizeof text, "zero ended '%s'", (const char*)buf); break;
    case 3: snprintf(text, sizeof text, "wide count %d '%.*s'", w[0], w[0] < 0 ? 0 : w[0], (const char*)buf + 2); break;
    case 4:
    case 11:
    case 17: {
        int32_t n = 0;
        if (longest >= 4)
            memcpy(&n, buf, 4);
        else
            n = w[0];
        snprintf(text, sizeof text, "length %d", (int)n);
        break;
    }
    case 5: snprintf(text, sizeof text, "date %d-%d-%d", w[0], w[1], w[2]); break;
    case 6: snprintf(text, sizeof text, "time %d:%d", w[0], w[1]); break;
    case 7: snprintf(text, sizeof text, "stamp %d-%d-%d %d:%d:%d.%d", w[0], w[1], w[2], w[3], w[4], w[5], w[6]); break;
    case 8:
    case 10:
    case 12:
    case 15: {
        unsigned char* block = NULL;
        memcpy(&block, buf, sizeof block);
        int32_t n = 0;
        if (block)
            memcpy(&n, block, 4);
        int used = snprintf(text, sizeof text, "block of %d:", (int)n);
        for (int32_t i = 0; block && i < n && i < 24; ++i)
            used += snprintf(text + used, sizeof text - (size_t)used, " %02X", block[4 + i]);
        free(block);
        break;
    }
    case 240:
        if (longest == 2)
            snprintf(text, sizeof text, "integer %d", w[0]);
        else {
            double d;
            memcpy(&d, buf, 8);
            snprintf(text, sizeof text, "integer %g", d);
        }
        break;
    default: snprintf(text, sizeof text, "type %d: first byte %d", type, buf[0]); break;
    }
    answerText(services, 200, text);
}

/* Put(target, type): a fixed datum of the type written to argument 1 (type 50: a date whose
 * month word is 0; 51: a text block whose length word is negative). */
static void put(EXTCODEcallbackProc services)
{
    int type = (int)argument(services, 2);
    unsigned char buf[64];
    memset(buf, 0, sizeof buf);
    int16_t w[7] = {0};
    unsigned char* block = NULL;
    const void* data = buf;
    int sent = type;
    switch (type) {
    case 0: {
        double d = 2.5;
        memcpy(buf, &d, 8);
        break;
    }
    case 1: buf[0] = 7; memcpy(buf + 1, "counted", 7); break;
    case 2:
    case 16: strcpy((char*)buf, "zero ended"); break;
    case 3: w[0] = 10; memcpy(buf, w, 2); memcpy(buf + 2, "wide count", 10); break;
    case 5: w[0] = 2026, w[1] = 12, w[2] = 20; memcpy(buf, w, 6); break;
    case 50: w[0] = 2026, w[1] = 0, w[2] = 20; memcpy(buf, w, 6); sent = 5; break;
    case 6: w[0] = 13, w[1] = 45; memcpy(buf, w, 4); break;
    case 7: {
        const int16_t s[7] = {2026, 12, 20, 13, 45, 30, 25};
        memcpy(buf, s, sizeof s);
        break;
    }
    case 8:
    case 10:
    case 12:
    case 15:
    case 51: {
        static const unsigned char bytes[] = {0, 1, 0xFE, 0xFF};
        const char* t = "block text";
        int32_t n = type == 10 ? 4 : type == 12 ? 4 : (int32_t)strlen(t);
        block = (unsigned char*)malloc((size_t)n + 5);
        if (!block)
            return;
        memcpy(block + 4, type == 10 ? (const char*)bytes : type == 12 ? "PICT" : t, (size_t)n);
        block[4 + n] = 0;
        if (type == 51) {
            n = -5;
            sent = 8;
        }
        memcpy(block, &n, 4);
        data = &block;
        break;
    }
    default: break;
    }
    services(30, 211, sent, (intptr_t)data, 0, 0);
    free(block);
}

/* Args(...): the number of arguments and each one as text, then the one past the last. */
static void args(EXTCODEcallbackProc services)
{
    int n = argumentCount(services);
    char text[600];
    int used = snprintf(text, sizeof text, "%d:", n);
    for (int k = 1; k <= n + 1 && used < (int)sizeof text - 80; ++k) {
        char one[64] = "";
        services(38, 210 + k, 2, 60, (intptr_t)one, 0);
        used += snprintf(text + used, sizeof text - (size_t)used, " [%s]", one);
    }
    answerText(services, 200, text);
}

/* Kinds(...): the field type code and flags of each argument that names a variable (- for the
 * others). */
static void kinds(EXTCODEcallbackProc services)
{
    int n = argumentCount(services);
    char text[400];
    int used = snprintf(text, sizeof text, "codes");
    for (int k = 1; k <= n && used < (int)sizeof text - 20; ++k) {
        int16_t field = fieldOf(services, k);
        if (!field) {
            used += snprintf(text + used, sizeof text - (size_t)used, " -");
            continue;
        }
        unsigned char rec[340] = {0};
        memcpy(rec + 256, &field, 2);
        services(45, (intptr_t)rec, 0, 0, 0, 0);
        int16_t code = 0, flags = 0;
        memcpy(&code, rec + 258, 2);
        memcpy(&flags, rec + 260, 2);
        used += snprintf(text + used, sizeof text - (size_t)used, " %d/%d", code, flags);
    }
    answerText(services, 200, text);
}

static void types(EXTCODEcallbackProc services, int index)
{
    double d;
    switch (index) {
    case 2: seen(services); break;
    case 3: put(services); break;
    case 4:
        d = services(61, fieldOf(services, 1), 0, 0, 0, 0);
        services(31, 200, (intptr_t)&d, 0, 0, 0);
        break;
    case 5: services(62, fieldOf(services, 1), 0, 0, 0, 0); break;
    case 6: args(services); break;
    case 7: kinds(services); break;
    default: break;
    }
}

EXPORT int16_t ENTRY(int16_t code, intptr_t* word, intptr_t frame, intptr_t top, intptr_t instance,
                     EXTCODEcallbackProc services)
{
    (void)word, (void)frame, (void)top, (void)instance;
    logCall("ENTRY", code, services);
    int16_t index = 0;
    services(48, (intptr_t)&index, 0, 0, 0, 0);
    if (!TR_FUNCTIONS && index == 2 && (code == EXTCODEopen || code == EXTCODEclose))
        bump(services, code == EXTCODEopen ? "opened" : "closed");
    if (code != EXTCODEcall)
        return 0;
    if (TR_TYPES) {
        types(services, index);
    } else if (TR_SERVICES) {
        if (index == 2)
            restock(services);
        else if (index == 3)
            announce(services);
        else if (index == 4)
            fill(services);
        else if (index == 5)
            run(services);
        else if (index == 6)
            look(services);
        else if (index == 7)
            describeWindow(services);
        else if (index == 8)
            topWindow(services, top);
    } else if (TR_LISTS) {
        if (index == 2)
            stats(services);
        else if (index == 3)
            setCell(services);
        else if (index == 4)
            columns(services);
        else if (index == 5)
            byName(services);
    } else if (TR_FUNCTIONS) {
        if (index == 2)
            answerNumber(services, sum(services));
        else
            shout(services);
    } else if (index == 2) {
        greet(services);
    } else if (index == 3) {
        double d = argument(services, 1) * 2;
        services(31, 211, (intptr_t)&d, 0, 0, 0);
    } else if (index == 4) {
        count(services);
    } else if (index == 5) {
        describe(services);
    } else {
        append(services);
    }
    return 0;
}

EXPORT int16_t Answer(int16_t code, intptr_t* word, intptr_t frame, intptr_t top, intptr_t instance,
                      EXTCODEcallbackProc services)
{
    (void)word, (void)frame, (void)top, (void)instance;
    logCall("Answer", code, services);
    return code == EXTCODEcall ? (int16_t)argument(services, 1) : 0;
}

/* Logs the frame and top window handles it was given beside its call. */
EXPORT int16_t Windows(int16_t code, intptr_t* word, intptr_t frame, intptr_t top, intptr_t instance,
                       EXTCODEcallbackProc services)
{
    (void)word, (void)instance;
    logCall("Windows", code, services);
    const char* path = getenv("ZV_TESTROUTINE_LOG");
    FILE* f = path && code == EXTCODEcall ? fopen(path, "a") : NULL;
    if (f) {
        fprintf(f, "frame %s top %lld\n", frame ? "given" : "none", (long long)top);
        fclose(f);
    }
    return 0;
}

EXPORT int16_t Shape(int16_t code, intptr_t* word, intptr_t frame, intptr_t top, intptr_t instance,
                     EXTCODEcallbackProc services)
{
    (void)frame, (void)top, (void)instance;
    logCall("Shape", code, services);
    return (int16_t)(*word != 0);
}

EXPORT int16_t onKey(const EXTCODEmessage* message, int32_t* result, int16_t code, intptr_t* word, intptr_t frame,
                     intptr_t top, intptr_t instance, EXTCODEcallbackProc services)
{
    (void)word, (void)frame, (void)top, (void)instance;
    logCall("onKey", code, services);
    if (code != EXTCODEcall || message->message != 77)
        return 0;
    *result = 42;
    return 1;
}

EXPORT int16_t zv_ordinal_2(const EXTCODEmessage* message, int32_t* result, int16_t code, intptr_t* word,
                            intptr_t frame, intptr_t top, intptr_t instance, EXTCODEcallbackProc services)
{
    (void)message, (void)result, (void)word, (void)frame, (void)top, (void)instance;
    logCall("ordinal2", code, services);
    return 0;
}
