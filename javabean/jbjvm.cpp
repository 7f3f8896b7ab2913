// The Java machine and calls into Java: see jbjvm.h.
#include "javabean/jbjvm.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "javabean/jbhost.h"
#include "javabean/jbnatives.h"
#include "javabean/jbnums.h"
#include "javabean/jbsupport.h"
#include "os/dynlib.h"

namespace {

// Code points of Windows-1252's 0x80..0x9F; the rest of the page is Latin-1.
const uint16_t high1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                               0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                               0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

uint32_t codePointOf(unsigned char c) { return c >= 0x80 && c < 0xA0 ? high1252[c - 0x80] : c; }

char byteOf(uint32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp < 0x100))
        return char(cp);
    for (int i = 0; i < 32; ++i)
        if (high1252[i] == cp)
            return char(0x80 + i);
    return '?';
}

// JNI's modified UTF-8: NUL as two bytes, characters beyond the first plane as surrogate pairs
// (which have no byte in the code page anyway).
std::string toModifiedUtf8(const std::string& os)
{
    std::string out;
    for (unsigned char c : os) {
        uint32_t cp = codePointOf(c);
        if (cp != 0 && cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

std::string fromModifiedUtf8(const char* s, size_t n)
{
    std::string out;
    for (size_t i = 0; i < n;) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = c;
        size_t len = 1;
        if ((c & 0xE0) == 0xC0 && i + 1 < n)
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu), len = 2;
        else if ((c & 0xF0) == 0xE0 && i + 2 < n)
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu),
            len = 3;
        else if (c >= 0x80)
            cp = '?';
        out += byteOf(cp);
        i += len;
    }
    return out;
}

// Loads the libjvm at path and creates (or joins) its machine.
JNIEnv* loadOwnMachine(const std::string& path, const std::string& classes)
{
    int error = 0;
    static os::Library* lib = nullptr;
    if (!lib)
        lib = os::loadLibrary(path, error);
    if (!lib)
        return nullptr;
    using createdProc = jint (*)(JavaVM**, jsize, jsize*);
    using createProc = jint (*)(JavaVM**, void**, void*);
    auto created = reinterpret_cast<createdProc>(os::findSymbol(lib, "JNI_GetCreatedJavaVMs"));
    auto create = reinterpret_cast<createProc>(os::findSymbol(lib, "JNI_CreateJavaVM"));
    if (!created || !create)
        return nullptr;
    JavaVM* vm = nullptr;
    jsize count = 0;
    JNIEnv* env = nullptr;
    if (created(&vm, 1, &count) == JNI_OK && count > 0) {
        if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
            return nullptr;
    } else {
        std::string classPath = "-Djava.class.path=" + classes + "/zarvobeans.jar:" + classes;
        if (const char* extra = std::getenv("CLASSPATH"); extra && *extra)
            classPath += std::string(":") + extra;
        // With a display the machine's toolkit shows beans inside their fields; without one it
        // must not try to reach a display.
        const char* display = std::getenv("DISPLAY");
        const bool headless = !display || !*display;
        std::vector<std::string> texts = {classPath, headless ? "-Djava.awt.headless=true" : "-Djava.awt.headless=false",
                                          "-Xrs"};
        std::vector<JavaVMOption> options;
        for (std::string& t : texts)
            options.push_back(JavaVMOption{t.data(), nullptr});
        JavaVMInitArgs args{};
        args.version = JNI_VERSION_1_8;
        args.nOptions = jint(options.size());
        args.options = options.data();
        args.ignoreUnrecognized = JNI_TRUE;
        if (create(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK)
            return nullptr;
    }
    return env;
}

// The host's Java extension: the environment of the calling thread, 0 when it has none.
JNIEnv* hostEnvironment(tBeanHost& host)
{
    auto envOf = reinterpret_cast<intptr_t (*)(uint32_t)>(ECOslotOf(ECOwindowExt, JBextJavaEnv));
    intptr_t env = envOf ? envOf(0) : 0;
    if (!env)
        return nullptr;
    auto store = reinterpret_cast<void (*)(JavaVM**, JNIEnv**)>(ECOslotOf(ECOwindowExt, JBextStorePointers));
    if (store)
        store(&host.vm, &host.env);
    return reinterpret_cast<JNIEnv*>(env);
}

}  // namespace

std::string JBjvmPath(tBeanHost& host)
{
    const char* named = std::getenv("ZARVOJVM");
    if (named && std::string(named).size() < JBjvmPathSize)
        return JBfileExists(named) ? std::string(named) : std::string();
    if (const char* home = std::getenv("JAVA_HOME"); home && *home) {
        std::string path = std::string(home) + "/lib/server/libjvm.so";
        if (JBfileExists(path))
            return path;
    }
    std::string path = host.programFolder() + JBtext(JBtextDefaultJvm);
    return path.size() < JBjvmPathSize && JBfileExists(path) ? path : std::string();
}

bool tBeanHost::startJavaVM()
{
    tBeanHost& host = *this;
    if (host.vm)
        return true;
    const std::string jvm = JBjvmPath(host);
    if (jvm.empty())
        return false;
    const std::string classes = host.programFolder() + JBtext(JBtextClassesFolder);
    JNIEnv* env = hostEnvironment(host);
    if (!env)
        env = loadOwnMachine(jvm, classes);
    if (!env)
        return false;
    if (!host.vm)
        env->GetJavaVM(&host.vm);
    host.env = env;
    if (!host.vm)
        return false;
    jclass cls = env->FindClass("ZARVObeans/ZARVOjavaBeans");
    if (env->ExceptionCheck()) {
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
    if (!cls) {
        ECOmessage(JBtext(JBtextClassesMissing));
        return false;
    }
    JBregisterNatives(env, cls);
    jvalue args[3];
    args[0].l = JBnewString(env, jvm);
    args[1].l = JBnewString(env, classes);
    args[2].z = host.detail ? JNI_TRUE : JNI_FALSE;
    JBcallStatic(env, cls, "initEnvironment", "(Ljava/lang/String;Ljava/lang/String;Z)V", 'V', args);
    env->DeleteLocalRef(args[0].l);
    env->DeleteLocalRef(args[1].l);
    env->DeleteLocalRef(cls);
    return true;
}

bool JBattach(tBeanHost& host)
{
    if (!host.vm)
        return false;
    if (host.vm->AttachCurrentThread(reinterpret_cast<void**>(&host.env), nullptr) != JNI_OK)
        return false;
    host.env->ExceptionClear();
    return true;
}

bool JBsearchFolders(tBeanHost& host)
{
    JNIEnv* env = host.env;
    jclass cls = env->FindClass("ZARVObeans/ZARVOjarFile");
    JBclearException(env);
    bool ok = true;
    size_t from = 0;
    while (cls && from < host.pathList.size()) {
        size_t end = host.pathList.find(';', from);
        if (end == std::string::npos)
            end = host.pathList.size();
        if (end == from)
            break;
        std::string folder = host.pathList.substr(from, std::min<size_t>(end - from, JBlongText));
        auto global = static_cast<jclass>(env->NewGlobalRef(cls));
        jvalue args[2];
        args[0].l = JBnewString(env, folder);
        args[1].i = host.handle;
        JBcall c = JBcallStatic(env, global, "enumBeanComponents", "(Ljava/lang/String;I)Z", 'Z', args);
        if (!c.ok || !c.result.z)
            ok = false;
        env->DeleteLocalRef(args[0].l);
        env->DeleteGlobalRef(global);
        from = end + 1;
    }
    if (cls)
        env->DeleteLocalRef(cls);
    return ok;
}

jstring JBnewString(JNIEnv* env, const std::string& osText)
{
    jstring s = env->NewStringUTF(toModifiedUtf8(osText).c_str());
    JBclearException(env);
    return s;
}

std::string JBstringOf(JNIEnv* env, jstring s, size_t maximum)
{
    if (!s)
        return {};
    const char* chars = env->GetStringUTFChars(s, nullptr);
    if (!chars) {
        JBclearException(env);
        return {};
    }
    jsize n = env->GetStringUTFLength(s);
    std::string out = fromModifiedUtf8(chars, size_t(n < 0 ? 0 : n));
    env->ReleaseStringUTFChars(s, chars);
    return out.size() > maximum ? out.substr(0, maximum) : out;
}

bool JBclearException(JNIEnv* env)
{
    if (!env || !env->ExceptionCheck())
        return false;
    env->ExceptionClear();
    return true;
}

namespace {

JBcall invoke(JNIEnv* env, jobject target, jmethodID m, bool isStatic, char kind, const jvalue* args)
{
    JBcall c{env};
    auto cls = static_cast<jclass>(target);
    switch (kind) {
    case 'V': isStatic ? env->CallStaticVoidMethodA(cls, m, args) : env->CallVoidMethodA(target, m, args); break;
    case 'Z':
        c.result.z = isStatic ? env->CallStaticBooleanMethodA(cls, m, args) : env->CallBooleanMethodA(target, m, args);
        break;
    case 'I':
        c.result.i = isStatic ? env->CallStaticIntMethodA(cls, m, args) : env->CallIntMethodA(target, m, args);
        break;
    default:
        c.result.l = isStatic ? env->CallStaticObjectMethodA(cls, m, args) : env->CallObjectMethodA(target, m, args);
        break;
    }
    if (JBclearException(env)) {
        c.ok = false;
        c.raised = true;
        c.result = jvalue{};
    }
    return c;
}

}  // namespace

JBcall JBcallMethod(JNIEnv* env, jobject obj, const char* name, const char* sig, char kind, const jvalue* args)
{
    JBcall c{env};
    if (!env || !obj) {
        c.ok = false;
        return c;
    }
    jclass cls = env->GetObjectClass(obj);
    jmethodID m = cls ? env->GetMethodID(cls, name, sig) : nullptr;
    if (cls)
        env->DeleteLocalRef(cls);
    if (!m) {
        JBclearException(env);
        c.ok = false;
        return c;
    }
    return invoke(env, obj, m, false, kind, args);
}

JBcall JBcallStatic(JNIEnv* env, jclass cls, const char* name, const char* sig, char kind, const jvalue* args)
{
    JBcall c{env};
    jmethodID m = env && cls ? env->GetStaticMethodID(cls, name, sig) : nullptr;
    if (!m) {
        JBclearException(env);
        c.ok = false;
        return c;
    }
    return invoke(env, cls, m, true, kind, args);
}
