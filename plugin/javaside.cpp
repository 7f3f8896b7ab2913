// plugin/javaside: see javaside.h.
#include "plugin/javaside.h"

#include <optional>
#include <string>

#include "plugin/plugin.h"
#include "plugin/scripting.h"

constexpr char textGetter[] = "()Ljava/lang/String;";
constexpr char textSetter[] = "(Ljava/lang/String;)V";
constexpr char noArguments[] = "()V";

const JRImember KLPWmethods[KLPWmethodCount] = {
    {"GetZarvoServer", textGetter},     {"SetZarvoServer", textSetter},
    {"GetWebServerUrl", textGetter},    {"SetWebServerUrl", textSetter},
    {"GetWebServerScript", textGetter}, {"SetWebServerScript", textSetter},
    {"GetParam1", textGetter},          {"SetParam1", textSetter},
    {"GetParam2", textGetter},          {"SetParam2", textSetter},
    {"GetParam3", textGetter},          {"SetParam3", textSetter},
    {"GetParam4", textGetter},          {"SetParam4", textSetter},
    {"GetParam5", textGetter},          {"SetParam5", textSetter},
    {"GetParam6", textGetter},          {"SetParam6", textSetter},
    {"GetParam7", textGetter},          {"SetParam7", textSetter},
    {"GetParam8", textGetter},          {"SetParam8", textSetter},
    {"GetParam9", textGetter},          {"SetParam9", textSetter},
    {"GetZarvoLibrary", textGetter},    {"SetZarvoLibrary", textSetter},
    {"GetZarvoClass", textGetter},      {"SetZarvoClass", textSetter},
    {"redirectClient", noArguments},    {"GetJSObject", "()Lnetscape/javascript/JSObject;"},
    {"GetRedirectURL", textGetter},     {"GetRedirectFrame", textGetter},
    {"GetRedirectBrowserWindowProperties", textGetter},
    {"<init>", noArguments},
};

// Fields first (peer, window), then the methods.
const JRImember PluginMembers[PluginMemberCount] = {
    {"peer", "I"},        {"window", "Lnetscape/javascript/JSObject;"},
    {"getPeer", "()I"},   {"init", noArguments},
    {"destroy", noArguments}, {"isActive", "()Z"},
    {"getWindow", "()Lnetscape/javascript/JSObject;"}, {"<init>", noArguments},
};

namespace {

constexpr int getPeerMember = 2, getWindowMember = 6;

struct classBinding {
    JRIref global = nullptr;
    JRImethodID ids[KLPWmethodCount];
    classBinding()
    {
        for (JRImethodID& id : ids)
            id = JRInoMethod;
    }
};

classBinding klpwClass, pluginClass;

bool usable(JRIenv* env) { return env && env->functions; }

JRIref bind(JRIenv* env, classBinding& binding, const char* name, const JRImember* members, int count,
            bool throwWhenMissing)
{
    if (binding.global)
        return binding.global;
    if (!usable(env) || !env->functions->findClass)
        return nullptr;
    const JRIenvFuncs& f = *env->functions;
    JRIref cls = f.findClass(env, name);
    if (!cls) {
        if (throwWhenMissing && f.throwNew)
            if (JRIref missing = f.findClass(env, "java/lang/ClassNotFoundException"))
                f.throwNew(env, missing, name);
        return nullptr;
    }
    for (int i = 0; i < count; ++i)
        binding.ids[i] = f.getMethodID ? f.getMethodID(env, cls, members[i].name, members[i].signature) : JRInoMethod;
    binding.global = f.newGlobalRef ? f.newGlobalRef(env, cls) : cls;
    return binding.global;
}

void unbind(JRIenv* env, classBinding& binding)
{
    if (!binding.global)
        return;
    for (JRImethodID& id : binding.ids)
        id = JRInoMethod;
    if (usable(env) && env->functions->disposeGlobalRef)
        env->functions->disposeGlobalRef(env, binding.global);
    binding.global = nullptr;
}

// The plug-in instance behind a Java object, through its "getPeer"; null when it has none.
os::BPinstance* instanceOf(JRIenv* env, JRIref self)
{
    if (!usable(env) || !self || !pluginClass.global || !env->functions->callWordMethod)
        return nullptr;
    JRImethodID getPeer = pluginClass.ids[getPeerMember];
    if (getPeer == JRInoMethod)
        return nullptr;
    auto* instance = reinterpret_cast<os::BPinstance*>(env->functions->callWordMethod(env, self, getPeer));
    if (!instance || !instance->pdata || !static_cast<tPluginData*>(instance->pdata)->client)
        return nullptr;
    return instance;
}

JRIref javaText(JRIenv* env, const std::optional<std::string>& text)
{
    if (!text || !env->functions->newStringUTF)
        return nullptr;
    return env->functions->newStringUTF(env, text->data(), std::uint32_t(text->size()));
}

std::string bytesOf(JRIenv* env, JRIref text)
{
    if (!text || !env->functions->getStringUTFChars)
        return {};
    const char* bytes = env->functions->getStringUTFChars(env, text);
    if (!bytes)
        return {};
    std::uint32_t n = env->functions->getStringUTFLength ? env->functions->getStringUTFLength(env, text)
                                                         : std::uint32_t(std::char_traits<char>::length(bytes));
    return std::string(bytes, n);
}

template <typename Get>
JRIref getter(JRIenv* env, JRIref self, Get get)
{
    os::BPinstance* instance = instanceOf(env, self);
    return instance ? javaText(env, get(instance)) : nullptr;
}

template <typename Set>
void setter(JRIenv* env, JRIref self, JRIref text, Set set)
{
    if (os::BPinstance* instance = instanceOf(env, self))
        set(instance, bytesOf(env, text));
}

}  // namespace

const JRImethodID* KLPWmethodIDs() { return klpwClass.ids; }
const JRImethodID* PluginMemberIDs() { return pluginClass.ids; }

extern "C" {

JRIref use_KLPW(JRIenv* env) { return bind(env, klpwClass, "KLPW", KLPWmethods, KLPWmethodCount, true); }
void unuse_KLPW(JRIenv* env) { unbind(env, klpwClass); }

JRIref use_netscape_plugin_Plugin(JRIenv* env)
{
    return bind(env, pluginClass, "netscape/plugin/Plugin", PluginMembers, PluginMemberCount, false);
}
void unuse_netscape_plugin_Plugin(JRIenv* env) { unbind(env, pluginClass); }

#define KLPW_GETTER(name, call)                                                                                        \
    JRIref native_KLPW_##name(JRIenv* env, JRIref self)                                                                \
    {                                                                                                                  \
        return getter(env, self, [](os::BPinstance* i) { return call; });                                              \
    }
#define KLPW_SETTER(name, call)                                                                                        \
    void native_KLPW_##name(JRIenv* env, JRIref self, JRIref text)                                                     \
    {                                                                                                                  \
        setter(env, self, text, [](os::BPinstance* i, const std::string& t) { call; });                               \
    }

KLPW_GETTER(GetZarvoServer, xKLPW_GetZarvoServer(i))
KLPW_GETTER(GetWebServerUrl, xKLPW_GetWebServerUrl(i))
KLPW_GETTER(GetWebServerScript, xKLPW_GetWebServerScript(i))
KLPW_GETTER(GetZarvoLibrary, xKLPW_GetZarvoLibrary(i))
KLPW_GETTER(GetZarvoClass, xKLPW_GetZarvoClass(i))
KLPW_GETTER(GetParam1, xKLPW_GetParam(i, 1))
KLPW_GETTER(GetParam2, xKLPW_GetParam(i, 2))
KLPW_GETTER(GetParam3, xKLPW_GetParam(i, 3))
KLPW_GETTER(GetParam4, xKLPW_GetParam(i, 4))
KLPW_GETTER(GetParam5, xKLPW_GetParam(i, 5))
KLPW_GETTER(GetParam6, xKLPW_GetParam(i, 6))
KLPW_GETTER(GetParam7, xKLPW_GetParam(i, 7))
KLPW_GETTER(GetParam8, xKLPW_GetParam(i, 8))
KLPW_GETTER(GetParam9, xKLPW_GetParam(i, 9))
KLPW_GETTER(GetRedirectURL, xKLPW_GetRedirectURL(i))
KLPW_GETTER(GetRedirectFrame, xKLPW_GetRedirectFrame(i))
KLPW_GETTER(GetRedirectBrowserWindowProperties, xKLPW_GetRedirectBrowserWindowProperties(i))
KLPW_SETTER(SetZarvoServer, xKLPW_SetZarvoServer(i, t))
KLPW_SETTER(SetWebServerUrl, xKLPW_SetWebServerUrl(i, t))
KLPW_SETTER(SetWebServerScript, xKLPW_SetWebServerScript(i, t))
KLPW_SETTER(SetZarvoLibrary, xKLPW_SetZarvoLibrary(i, t))
KLPW_SETTER(SetZarvoClass, xKLPW_SetZarvoClass(i, t))
KLPW_SETTER(SetParam1, xKLPW_SetParam(i, 1, t))
KLPW_SETTER(SetParam2, xKLPW_SetParam(i, 2, t))
KLPW_SETTER(SetParam3, xKLPW_SetParam(i, 3, t))
KLPW_SETTER(SetParam4, xKLPW_SetParam(i, 4, t))
KLPW_SETTER(SetParam5, xKLPW_SetParam(i, 5, t))
KLPW_SETTER(SetParam6, xKLPW_SetParam(i, 6, t))
KLPW_SETTER(SetParam7, xKLPW_SetParam(i, 7, t))
KLPW_SETTER(SetParam8, xKLPW_SetParam(i, 8, t))
KLPW_SETTER(SetParam9, xKLPW_SetParam(i, 9, t))
#undef KLPW_GETTER
#undef KLPW_SETTER

JRIref native_KLPW_GetJSObject(JRIenv* env, JRIref self)
{
    os::BPinstance* instance = instanceOf(env, self);
    const os::BPbrowserFuncs* b = PLGbrowser();
    if (!instance || !b || !b->getJavaPeer || !env->functions->callObjectMethod)
        return nullptr;
    auto* peer = static_cast<JRIref>(b->getJavaPeer(instance));
    JRImethodID getWindow = pluginClass.ids[getWindowMember];
    if (!peer || getWindow == JRInoMethod)
        return nullptr;
    return env->functions->callObjectMethod(env, peer, getWindow);
}

void native_ZARVO_printToStdout(JRIenv* env, JRIref self, JRIref text)
{
    setter(env, self, text, [](os::BPinstance* i, const std::string& t) { xZARVO_printToStdout(i, t); });
}

#define KLPW_GETTER_STUB(name)                                                                                         \
    void* Java_KLPW_##name##_stub(void** args, JRIenv* env)                                                            \
    {                                                                                                                  \
        args[0] = native_KLPW_##name(env, args[0]);                                                                    \
        return &args[1];                                                                                               \
    }
#define KLPW_SETTER_STUB(name)                                                                                         \
    void* Java_KLPW_##name##_stub(void** args, JRIenv* env)                                                            \
    {                                                                                                                  \
        native_KLPW_##name(env, args[0], args[1]);                                                                     \
        return args;                                                                                                   \
    }
KLPW_GETTER_STUB(GetZarvoServer) KLPW_GETTER_STUB(GetWebServerUrl) KLPW_GETTER_STUB(GetWebServerScript)
KLPW_GETTER_STUB(GetZarvoLibrary) KLPW_GETTER_STUB(GetZarvoClass) KLPW_GETTER_STUB(GetParam1)
KLPW_GETTER_STUB(GetParam2) KLPW_GETTER_STUB(GetParam3) KLPW_GETTER_STUB(GetParam4) KLPW_GETTER_STUB(GetParam5)
KLPW_GETTER_STUB(GetParam6) KLPW_GETTER_STUB(GetParam7) KLPW_GETTER_STUB(GetParam8) KLPW_GETTER_STUB(GetParam9)
KLPW_GETTER_STUB(GetRedirectURL) KLPW_GETTER_STUB(GetRedirectFrame)
KLPW_GETTER_STUB(GetRedirectBrowserWindowProperties) KLPW_GETTER_STUB(GetJSObject)
KLPW_SETTER_STUB(SetZarvoServer) KLPW_SETTER_STUB(SetWebServerUrl) KLPW_SETTER_STUB(SetWebServerScript)
KLPW_SETTER_STUB(SetZarvoLibrary) KLPW_SETTER_STUB(SetZarvoClass) KLPW_SETTER_STUB(SetParam1)
KLPW_SETTER_STUB(SetParam2) KLPW_SETTER_STUB(SetParam3) KLPW_SETTER_STUB(SetParam4) KLPW_SETTER_STUB(SetParam5)
KLPW_SETTER_STUB(SetParam6) KLPW_SETTER_STUB(SetParam7) KLPW_SETTER_STUB(SetParam8) KLPW_SETTER_STUB(SetParam9)
#undef KLPW_GETTER_STUB
#undef KLPW_SETTER_STUB

}  // extern "C"
