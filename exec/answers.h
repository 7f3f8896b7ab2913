// The method layer's answers to the tables of the layers below: methods' stored lines, places and
// references; the variables of method calls, instances and contexts; the execution contexts as
// the kernel, the shell and the calculations ask them; tasks (the default task, the current task,
// start-up tasks, their notices and the libraries a command line opens); the class formats of
// tasks, objects and file classes; the root's task and data file children and the running
// instance's steps; and the call commands' methods and instances. exec/provides.cpp fills them in.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "library/services.h"

class APPFMT;
class crb;
class fldval;
struct FVALREF;
class handle;
class libfile;
class methodcall;
class notationitem;
class notationparams;
class qcontext;
class qevent;
class qcmdevent;
class qthreadrec;
class recdef;
class seqnrec;
class strxxx;
class tqappfile;
class appinst;
class dmtrans;
class qeventqueue;
struct VARTtable;
class INSTFMT;
struct CLASSREF;
struct RECREF;
struct REFinstanceInfo;
struct RTmethodRecord;
struct THRVclassRef;

// The application command that quits the program, and the texts that name a library that did not
// open, or whose start-up task failed, in server mode.
inline constexpr int EXECcommandQuit = 9;
inline constexpr int EXECtextLibraryNotOpened = 1497;
inline constexpr int EXECtextStartFailed = 1495;

// ---- methods' code and places
bool EXECreadMethodLines(const std::string& code, std::vector<LIBservices::methodLine>& out);
bool EXECupgradeMethodCode(std::string& code, tqappfile* library, int32_t number);
bool EXECreadStoredLines(const THRVclassRef& cls, int16_t id, int16_t index, handle& block);
void EXECmethodPlace(const THRVclassRef& cls, int16_t id, int16_t index, strxxx& out);
// The method and line that the call a context record names runs (the notation's method line
// items), and the text form of line n of a stored method.
bool EXECrunningMethodLine(const RECREF& ctx, void*& library, int32_t& classNumber, int16_t& item, int16_t& method,
                           int16_t& line);
bool EXECmethodLineText(void* library, int32_t classNumber, int16_t item, int16_t method, int16_t line, strxxx& out);
int EXEClineMethodReference(seqnrec& line, const RECREF& ctx, RTmethodRecord& out);
int EXECclassKindOf(const THRVclassRef& cls);
recdef* EXECmethodVariables(const THRVclassRef& cls, int16_t id, int16_t index);
bool EXECmethodByName(const THRVclassRef& cls, const strxxx& name, bool superclassToo, RTmethodRecord& out);
void* EXECparentInstance(void* instance);
void* EXECrelatedInstance(const RECREF& ctx, int rootId);
bool EXECcallByName(void* instance, const strxxx& name, fldval* const* values, int count, const FVALREF* refs,
                    fldval& result);
int EXECremapClassReferences(INSTFMT& format, void* table, bool ownOnly);
int EXECremapItemLines(INSTFMT& format, void* table, int item, bool cancellable);

// ---- variables and references
VARTtable* EXECvariableTableOf(qcontext* context);
qcontext* EXECnextContext(qcontext* previous);
bool EXECisMainContext(qcontext* context);
recdef* EXECvariableGroupDef(void* owner, intptr_t key);
recdef* EXECcontextColumnDef(const RECREF& ctx, int32_t kind, int method, int line);
int EXECstoreVariableDef(const RECREF& ctx, int32_t kind, int method, int line, recdef& def);
bool EXEClibraryIsOpen(void* library);
int EXECreferenceClassKind(void* library, int32_t cls);
bool EXECclassExists(void* library, int32_t cls);
bool EXECsuperclassOf(void* library, int32_t cls, void*& outLibrary, int32_t& outClass);
bool EXECtaskClassOf(void* library, int32_t cls, void*& outLibrary, int32_t& outClass);
bool EXECinstanceInfo(void* instance, REFinstanceInfo& out);
bool EXECworkersExist();
void* EXECrunningInstanceOf(qcontext* context);
qcontext* EXECmethodCallContext(void* call);
dmtrans* EXECtransactionOf(qcontext* context);

// ---- execution contexts
bool EXEConMainContext();
void EXECresetRunMode();
void EXECnestMainLoop(const qevent* stop);
bool EXEClogWorkerFailure(const strxxx& title, const strxxx& text, const strxxx& place);
void EXECcontextRecords(qcontext* context, void*& methodContext, qthreadrec*& record);
qeventqueue* EXECcontextQueue(qcontext* context);
bool EXECinnermostMethod(strxxx& method, strxxx& line);
qevent* EXECmainContextEventMessage(bool pendingOnly);
void EXECcreateMainContext();
bool EXECmainContextIdle();
qevent* EXECmakeMethodCall(const RTmethodRecord& method, std::function<void()> onEnd);
void EXECqueueOnMain(qevent* event);
void EXECqueueOnRunningContext(qevent* event);
void EXECdiscardMainContext();
void EXECdiscardCurrentContext();
void EXECdiscardAllContexts();
void* EXECrunningLibrary();
void* EXECrunningContextRecord();
bool EXECmainContextReady();
bool EXECmainContextContains(const qevent* event);
bool EXEChasRunningContext();
void* EXECrunningLibraryOrCurrent();

// ---- tasks
int EXECtaskStartup();
void EXECrunStartupOpens(const strxxx& commandLineLibrary);
void* EXECdefaultTask();
void EXECactivateLibraryTask(void* library);
void EXECsendTaskEvent308();
void EXECcloseTasks();
void* EXECcurrentTask();
void EXECswitchTask(appinst* task);
// 0, or the error that kept the start-up task from opening: its class could not be read whole.
int EXECopenStartupTask(libfile& library, const strxxx& taskClass, int, const unsigned char*, int32_t);
void EXECclassChanged(tqappfile& library, int32_t number);
void EXECclassRecordChanged(tqappfile& library, int32_t number);
void EXEClibraryClosing(libfile& library);
bool EXECactivateTaskForCall(methodcall& call);
bool EXECtaskShares(void* task);
// The task's own library: its class's (null: none, or no task).
void* EXECtaskLibrary(void* task);
void EXECpostTaskNotice(int notification);
void EXECsendTaskNotice(int32_t notification, int32_t argument);
notationitem* EXECnewTaskItem(void* task);

// ---- class formats and the notation's root
// The class format of a task, object or file class (by record, by number, or new); null for
// any other kind, or with error set when it could not be made.
APPFMT* EXECnewKindFormat(int kind, tqappfile* library, int32_t number, crb* record, int& error);
// The root's children: the current data file (65) and the task items; its groups: the data files
// (69) and the task groups.
notationitem* EXECrootChild(int id, const RECREF& ctx);
bool EXECrootCall(notationitem* root, int m1, int m2, int m3, notationparams& params, fldval& result);
// The running method's instance (77) and its task (88) as path steps.
notationitem* EXECinstanceStep(int id, const RECREF& ctx, notationitem*& previous, bool namesIteration);
