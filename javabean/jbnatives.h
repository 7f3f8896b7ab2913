// javabean/jbnatives: the numbers by which Java names the component's objects, and the natives.
//
// Java holds the component's objects (the host object, bean windows, call records, values and
// lists) as 32-bit integers. They are not addresses: each object is entered in a table under a
// small number with its kind, and a native looks the number up before it touches anything. A
// number Java keeps after its object is gone, or one it makes up, finds nothing, and the native
// then does nothing. The table is shared by the UI thread and Java's event threads.
//
// The natives are exported under their JNI names and also registered with each class when the
// classes are found, so that the machine finds them whichever class loader loaded the classes.
#pragma once

#include <jni.h>

#include <cstdint>
#include <mutex>

#include "external/compapi.h"

enum JBhandleKind : int { JBhandleHost = 1, JBhandleWindow, JBhandleRecord, JBhandleValue, JBhandleList };

// The number of an object (entered on first use); 0 for null.
int32_t JBhandleFor(void* object, int kind);
// The object of a number when it is of that kind, else null.
void* JBhandleObject(int32_t handle, int kind);
// Removes the object's number; its number is never given again.
void JBhandleDrop(void* object);

// Frees the value wrappers that Java was given for the parameters of a record.
void JBreleaseRecordValues(EXTCompInfo* record);
// Frees every value and list wrapper that Java made and still holds (at disconnect).
void JBreleaseJavaObjects();

// Registers the natives of the component's Java classes (those the loader of cls can find).
void JBregisterNatives(JNIEnv* env, jclass anyClassOfThePackage);

// The lock that serialises events from Java threads, held for an event's whole run.
std::recursive_mutex& JBeventLock();
// The lock under which a Java thread finds an event's window and the UI thread takes windows (or
// the host object) away. It is never held across a call into Java or a blocking send, so the UI
// thread never waits for a Java thread that waits for the UI thread.
std::recursive_mutex& JBwindowLock();
