// The library layer's answers to the tables that reach it: its questions and boxes through the
// kernel's message boxes, its application events run at once, the instances of a library counted,
// asked and closed, and the kernel's list of open libraries. library/provides.cpp fills them in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class libfile;
class strxxx;

// A No/Yes question with No the default and the question icon; true for Yes. False when there is
// no message box.
bool LIBaskNoYesBox(const strxxx& text);
// An OK box with a text, and with an error's message (the warning icon).
void LIBshowTextBox(const strxxx& text);
void LIBshowErrorBox(int error);
// Whether the Alt key is down now (a start-up open then skips the library's start).
bool LIBaltKeyDown();
// An application event of the library chain (first library opened, last library closing) run now.
void LIBrunAppEvent(int code);
int LIBinstanceCount(libfile& library);
bool LIBcanCloseInstances(libfile& library, void* task, bool force);
void LIBcloseInstances(libfile& library);
// The open libraries in the chain's order.
std::vector<void*> LIBopenLibraryList();
// Whether any library is open (commands that need one are refused, and shown disabled, without).
bool LIBanyLibraryOpen();
// The internal names of the open libraries that are not private (hidden), in order.
std::vector<std::string> LIBshownLibraryNames();

class appinst;
class crb;
class qlist;
class tqappfile;
struct CLASSREF;

// Date format n of a library as stored (with its type text); false when there is none.
bool LIBdateFormatTextOf(tqappfile& library, int n, strxxx& out);
// The application's data files all closed.
void LIBcloseAllDataFiles();
// The kernel's open data files: one other than the one given (null when none).
void* LIBotherOpenDataFile(void* excluding);
// Instances kept as instance rows: written (false when nothing was written), and an object instance
// made from one (whole class records taken only when the caller trusts the bytes; error 25215 when
// none could be made).
bool LIBinstanceToBinary(appinst& instance, bool wholeClass, std::string& out);
appinst* LIBobjectFromBinary(const unsigned char* bytes, int32_t length, bool trusted, int& error);
// The instance an object class's stored row makes (null for any other kind).
appinst* LIBnewStoredInstance(const CLASSREF& cls, int kind, crb& row);
// Objects named by class-bound columns: made from the class name, and an object's class name
// (false when it has none).
void* LIBnewObjectNamed(void* context, const strxxx& className, int& error);
bool LIBobjectClassName(void* object, strxxx& className);
// A list's table instance: whether it is live, its close asked, its stored row, and an instance
// made again from stored bytes.
bool LIBtableInstanceIsLive(void* instance);
void LIBrequestTableInstanceClose(void* instance);
crb* LIBtableInstanceRow(void* instance);
void* LIBtableInstanceFromRow(qlist& list, const unsigned char* bytes, int32_t length);
