// Per-thread state: the three thread-local slots and the per-context record qthreadrec with the
// error variables.
//
// Every method runs on an execution context; the thread that runs it finds the context's state in
// three thread-local slots, always written together from one context: the method context record,
// the qthreadrec and the context itself. Code that works on another context's record makes that
// context current first (qcontextSwitch, which holds the global lock while it is in force) and
// switches back at the end.
//
// The record holds what the language treats as "current": the flag, the option bytes, the main
// file, the current data file, report and search classes, the current task, and the error code
// and text of the last error (the backing of hash variables 124 and 125). Objects that belong to
// higher layers are held as opaque pointers and handled through SVCdata and the other services.
#pragma once

#include <cstdint>

#include "core/strings.h"

class qcontext;
class qthreadrec;
struct FVALREF;

// ---- the three slots of the calling thread

void THRVsetSlots(void* methodContext, qthreadrec* record, qcontext* context);
void* THRVmethodContext();
qthreadrec* THRVrecord();
qcontext* THRVcontext();

// Makes another context current on the calling thread for its lifetime, under the global lock.
// Switching to the context that is already current changes nothing.
class qcontextSwitch {
public:
    explicit qcontextSwitch(qcontext* context);
    ~qcontextSwitch();
    qcontextSwitch(const qcontextSwitch&) = delete;
    qcontextSwitch& operator=(const qcontextSwitch&) = delete;

private:
    bool entered_;
    void* savedMethod_;
    qthreadrec* savedRecord_;
    qcontext* savedContext_;
};

// A class named by its library and its number within it.
struct THRVclassRef {
    void* library = nullptr;
    int32_t classNumber = 0;
    bool isNull() const { return !library && classNumber == 0; }
};

class qthreadrec {
public:
    // A worker's record starts with the template's (the main context's) option bytes and current
    // data file.
    qthreadrec(qcontext* owner, const qthreadrec* templ);
    ~qthreadrec();
    qthreadrec(const qthreadrec&) = delete;
    qthreadrec& operator=(const qthreadrec&) = delete;

    qcontext* owner;
    uint8_t flag = 0;
    uint8_t options[3] = {1, 1, 1};
    uint8_t suspendErrorCapture = 0;  // set by an evaluation guard: errors are not recorded
    uint8_t tableFieldSwitch = 0;     // set by a field-processing guard
    uint8_t eventFlag = 0;            // hash variable 93; the event reset clears it
    uint8_t quietMissingMethods = 0;  // a method an instance lacks is not reported (a quiet send to all)
    uint8_t designSwitches[2] = {0, 0};  // the design environment's own switches for the thread

    void* mainFile = nullptr;     // the values layer's reference to the main file class
    void* currentList = nullptr;  // the values layer's reference to the current list
    THRVclassRef reportClass;
    void* reportFormat = nullptr;  // what the context keeps of the report class format
    THRVclassRef searchClass;
    void* compiledSearch = nullptr;  // the data manager's handle and search object
    uint8_t searchState = 0;
    void* currentDataFile = nullptr;
    void* currentLibrary = nullptr;  // the library a method made the thread's own; none: the application's
    str255 text;
    int32_t textValue = 0;
    void* printSettings = nullptr;
    void* currentTask = nullptr;
    uint32_t taskSwitches = 0;
    uint32_t lastBatonTicks = 0;
    uint32_t workCounter = 0;  // cleared when the data work ends

    // Error state.
    int32_t lastErrorCode = 0;
    int32_t secondErrorValue = 0;
    int32_t errorCode = 0;  // hash variable 124
    str255 errorText;       // hash variable 125
    uint8_t success = 0;    // set by operations that report through the error variables
};

// Sets the error variables of the calling thread's context and answers the code it stored (the
// number given when nothing was recorded).
int RTsetErrCode(int number, const strxxx* text);
// Hash variables 124 and 125 of the calling thread's context.
void RTgetErrCode(int32_t& number, strxxx& text);
int32_t THRVlastErrorCode(const qthreadrec* record);

void THRVsetCurrentDataFile(qthreadrec* record, void* file, bool notify);
void THRVdataFileClosed(qthreadrec* record, void* file);
void THRVinstanceClosed(qthreadrec* record, void* library);
void THRVsetMainFile(qthreadrec* record, const FVALREF* reference);
// What the data commands ask of the main file: whether the data manager counts no record for it,
// and the state byte of its current record; both false (0) when no main file is set or bound.
struct THRVmainFileAnswers {
    bool set = false;
    bool countIsZero = false;
    uint8_t recordState = 0;
};
THRVmainFileAnswers THRVmainFileQueries(qthreadrec* record);
void THRVsetReportClass(qthreadrec* record, THRVclassRef ref);
void THRVsetSearchClass(qthreadrec* record, THRVclassRef ref);
void THRVendDataWork(qthreadrec* record);
