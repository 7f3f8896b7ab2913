// plugin/javaside: how a page's scripts reach the plug-in where the browser runs Java: the
// browser's Java runtime interface as the plug-in sees it (an environment whose first word points
// at its function table), the bindings of the plug-in's scripting class "KLPW" and of the
// browser's plug-in base class, the native methods the scripting class declares and their call
// stubs. A native finds its instance through the Java object's "getPeer" method, and answers
// null when the instance, its private data or its client block is missing. Texts cross as UTF-8.
#pragma once

#include <cstdint>

struct JRIenv;
using JRIref = void*;
using JRImethodID = std::int32_t;
inline constexpr JRImethodID JRInoMethod = -1;

struct JRIenvFuncs {
    JRIref (*findClass)(JRIenv* env, const char* name) = nullptr;
    JRImethodID (*getMethodID)(JRIenv* env, JRIref cls, const char* name, const char* signature) = nullptr;
    JRIref (*newGlobalRef)(JRIenv* env, JRIref ref) = nullptr;
    void (*disposeGlobalRef)(JRIenv* env, JRIref ref) = nullptr;
    void (*throwNew)(JRIenv* env, JRIref cls, const char* message) = nullptr;
    JRIref (*newStringUTF)(JRIenv* env, const char* bytes, std::uint32_t length) = nullptr;
    const char* (*getStringUTFChars)(JRIenv* env, JRIref string) = nullptr;
    std::uint32_t (*getStringUTFLength)(JRIenv* env, JRIref string) = nullptr;
    // A method without arguments: one that answers a word ("getPeer": the browser instance), one
    // that answers an object ("getWindow") and one that answers nothing ("redirectClient").
    std::intptr_t (*callWordMethod)(JRIenv* env, JRIref object, JRImethodID method) = nullptr;
    JRIref (*callObjectMethod)(JRIenv* env, JRIref object, JRImethodID method) = nullptr;
};

struct JRIenv {
    const JRIenvFuncs* functions = nullptr;
};

// The scripting class's 34 method names with their signatures, in the order they are looked up,
// and the base class's two fields and six methods.
inline constexpr int KLPWmethodCount = 34;
inline constexpr int PluginMemberCount = 8;
struct JRImember {
    const char* name;
    const char* signature;
};
extern const JRImember KLPWmethods[KLPWmethodCount];
extern const JRImember PluginMembers[PluginMemberCount];

// The method identifiers as looked up (-1 while the class is not loaded).
const JRImethodID* KLPWmethodIDs();
const JRImethodID* PluginMemberIDs();

extern "C" {

// Class binding: the class's global reference, 0 when it cannot be found ("KLPW" missing throws
// ClassNotFoundException with the message "KLPW"; the base class missing throws nothing).
JRIref use_KLPW(JRIenv* env);
void unuse_KLPW(JRIenv* env);
JRIref use_netscape_plugin_Plugin(JRIenv* env);
void unuse_netscape_plugin_Plugin(JRIenv* env);

JRIref native_KLPW_GetZarvoServer(JRIenv* env, JRIref self);
JRIref native_KLPW_GetWebServerUrl(JRIenv* env, JRIref self);
JRIref native_KLPW_GetWebServerScript(JRIenv* env, JRIref self);
JRIref native_KLPW_GetZarvoLibrary(JRIenv* env, JRIref self);
JRIref native_KLPW_GetZarvoClass(JRIenv* env, JRIref self);
JRIref native_KLPW_GetParam1(JRIenv* env, JRIref self);
JRIref native_KLPW_GetParam2(JRIenv* env, JRIref self);
JRIref native_KLPW_GetParam3(JRIenv* env, JRIref self);
JRIref native_KLPW_GetParam4(JRIenv* env, JRIref self);
JRIref native_KLPW_GetParam5(JRIenv* env, JRIref self);
JRIref native_KLPW_GetParam6(JRIenv* env, JRIref self);
JRIref native_KLPW_GetParam7(JRIenv* env, JRIref self);
JRIref native_KLPW_GetParam8(JRIenv* env, JRIref self);
JRIref native_KLPW_GetParam9(JRIenv* env, JRIref self);
JRIref native_KLPW_GetRedirectURL(JRIenv* env, JRIref self);
JRIref native_KLPW_GetRedirectFrame(JRIenv* env, JRIref self);
JRIref native_KLPW_GetRedirectBrowserWindowProperties(JRIenv* env, JRIref self);
void native_KLPW_SetZarvoServer(JRIenv* env, JRIref self, JRIref text);
void native_KLPW_SetWebServerUrl(JRIenv* env, JRIref self, JRIref text);
void native_KLPW_SetWebServerScript(JRIenv* env, JRIref self, JRIref text);
void native_KLPW_SetZarvoLibrary(JRIenv* env, JRIref self, JRIref text);
void native_KLPW_SetZarvoClass(JRIenv* env, JRIref self, JRIref text);
void native_KLPW_SetParam1(JRIenv* env, JRIref self, JRIref text);
void native_KLPW_SetParam2(JRIenv* env, JRIref self, JRIref text);
void native_KLPW_SetParam3(JRIenv* env, JRIref self, JRIref text);
void native_KLPW_SetParam4(JRIenv* env, JRIref self, JRIref text);
void native_KLPW_SetParam5(JRIenv* env, JRIref self, JRIref text);
void native_KLPW_SetParam6(JRIenv* env, JRIref self, JRIref text);
void native_KLPW_SetParam7(JRIenv* env, JRIref self, JRIref text);
void native_KLPW_SetParam8(JRIenv* env, JRIref self, JRIref text);
void native_KLPW_SetParam9(JRIenv* env, JRIref self, JRIref text);
// The page's JavaScript window object: the instance's Java peer's "getWindow".
JRIref native_KLPW_GetJSObject(JRIenv* env, JRIref self);
void native_ZARVO_printToStdout(JRIenv* env, JRIref self, JRIref text);

// Call stubs: a getter's stub puts the answer in the first element of the Java call's argument
// array and answers the address of the second; a setter's stub answers the array.
#define KLPW_STUB(name) void* Java_KLPW_##name##_stub(void** args, JRIenv* env);
KLPW_STUB(GetZarvoServer) KLPW_STUB(GetWebServerUrl) KLPW_STUB(GetWebServerScript) KLPW_STUB(GetZarvoLibrary)
KLPW_STUB(GetZarvoClass) KLPW_STUB(GetParam1) KLPW_STUB(GetParam2) KLPW_STUB(GetParam3) KLPW_STUB(GetParam4)
KLPW_STUB(GetParam5) KLPW_STUB(GetParam6) KLPW_STUB(GetParam7) KLPW_STUB(GetParam8) KLPW_STUB(GetParam9)
KLPW_STUB(GetRedirectURL) KLPW_STUB(GetRedirectFrame) KLPW_STUB(GetRedirectBrowserWindowProperties)
KLPW_STUB(GetJSObject) KLPW_STUB(SetZarvoServer) KLPW_STUB(SetWebServerUrl) KLPW_STUB(SetWebServerScript)
KLPW_STUB(SetZarvoLibrary) KLPW_STUB(SetZarvoClass) KLPW_STUB(SetParam1) KLPW_STUB(SetParam2)
KLPW_STUB(SetParam3) KLPW_STUB(SetParam4) KLPW_STUB(SetParam5) KLPW_STUB(SetParam6) KLPW_STUB(SetParam7)
KLPW_STUB(SetParam8) KLPW_STUB(SetParam9)
#undef KLPW_STUB

}  // extern "C"
