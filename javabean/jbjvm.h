// javabean/jbjvm: the Java machine and calls into Java.
//
// The component attaches to the machine that the host's Java extension provides (window
// extension table slot 0). When the host has no Java extension, the component loads the machine
// itself: it opens the libjvm named by the setting "ZARVOJVM" (or under JAVA_HOME, or under the
// program folder) and creates the machine with the component's own classes on its class path,
// or joins a machine that already runs in the process. A machine is never unloaded.
//
// Every call into Java is guarded: a method that is missing makes the call do nothing, and an
// exception that Java leaves pending is cleared and makes the call answer its failure, so no
// Java exception outlives the call that raised it.
#pragma once

#include <jni.h>

#include <string>

class tBeanHost;

// Attaches the calling thread; false on failure.
bool JBattach(tBeanHost& host);
// The libjvm path that the machine is taken from; empty when there is none.
std::string JBjvmPath(tBeanHost& host);

// Searches every folder of the folder list for beans; false when a folder's search failed.
bool JBsearchFolders(tBeanHost& host);

// Texts between the OS character set and Java.
jstring JBnewString(JNIEnv* env, const std::string& osText);
std::string JBstringOf(JNIEnv* env, jstring s, size_t maximum);

// Guarded calls; ok becomes false when the method is missing or an exception was raised.
struct JBcall {
    JNIEnv* env;
    bool ok = true;
    bool raised = false;  // Java raised an exception (as opposed to a missing method)
    jvalue result{};
};
JBcall JBcallMethod(JNIEnv* env, jobject obj, const char* name, const char* sig, char kind, const jvalue* args);
JBcall JBcallStatic(JNIEnv* env, jclass cls, const char* name, const char* sig, char kind, const jvalue* args);
// A pending exception is cleared; answers whether there was one.
bool JBclearException(JNIEnv* env);
