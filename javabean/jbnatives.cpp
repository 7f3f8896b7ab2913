// The natives of the component's Java classes, and the numbers Java holds: see jbnatives.h.
#include "javabean/jbnatives.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "javabean/jbhost.h"
#include "javabean/jbjvm.h"
#include "javabean/jbnums.h"
#include "javabean/jbsupport.h"

namespace {

struct entry {
    void* object;
    int kind;
};

std::mutex tableLock;
std::map<int32_t, entry> byNumber;
std::map<void*, int32_t> byObject;
int32_t lastNumber = 0;

// What Java made (values, lists, records) and what was wrapped for a record's parameters.
std::set<EXTfldval*> javaValues;
std::set<EXTqlist*> javaLists;
std::set<EXTCompInfo*> javaRecords;
std::map<EXTCompInfo*, std::vector<EXTfldval*>> recordValues;

tBeanWindow* windowOf(jint handle) { return static_cast<tBeanWindow*>(JBhandleObject(handle, JBhandleWindow)); }
EXTfldval* valueOf(jint handle) { return static_cast<EXTfldval*>(JBhandleObject(handle, JBhandleValue)); }

tBeanComponent* beanOf(jint window)
{
    tBeanWindow* w = windowOf(window);
    return w ? w->bean : nullptr;
}

void debugOutput(const std::string& text)
{
    std::fprintf(stderr, "%s\n", text.c_str());
}

void freeRecord(EXTCompInfo* record)
{
    ECOfreeOwnParams(record);
    JBhandleDrop(record);
    std::free(record);
}

}  // namespace

int32_t JBhandleFor(void* object, int kind)
{
    if (!object)
        return 0;
    std::lock_guard<std::mutex> lock(tableLock);
    auto it = byObject.find(object);
    if (it != byObject.end()) {
        byNumber[it->second].kind = kind;
        return it->second;
    }
    if (lastNumber == INT32_MAX)
        return 0;
    const int32_t n = ++lastNumber;
    byNumber[n] = entry{object, kind};
    byObject[object] = n;
    return n;
}

void* JBhandleObject(int32_t handle, int kind)
{
    std::lock_guard<std::mutex> lock(tableLock);
    auto it = byNumber.find(handle);
    return it != byNumber.end() && it->second.kind == kind ? it->second.object : nullptr;
}

void JBhandleDrop(void* object)
{
    std::lock_guard<std::mutex> lock(tableLock);
    auto it = byObject.find(object);
    if (it == byObject.end())
        return;
    byNumber.erase(it->second);
    byObject.erase(it);
}

std::recursive_mutex& JBeventLock()
{
    static std::recursive_mutex lock;
    return lock;
}

std::recursive_mutex& JBwindowLock()
{
    static std::recursive_mutex lock;
    return lock;
}

void JBreleaseRecordValues(EXTCompInfo* record)
{
    std::vector<EXTfldval*> values;
    {
        std::lock_guard<std::mutex> lock(tableLock);
        auto it = recordValues.find(record);
        if (it == recordValues.end())
            return;
        values = std::move(it->second);
        recordValues.erase(it);
    }
    for (EXTfldval* v : values) {
        JBhandleDrop(v);
        delete v;
    }
}

void JBreleaseJavaObjects()
{
    std::set<EXTfldval*> values;
    std::set<EXTqlist*> lists;
    std::set<EXTCompInfo*> records;
    {
        std::lock_guard<std::mutex> lock(tableLock);
        values.swap(javaValues);
        lists.swap(javaLists);
        records.swap(javaRecords);
    }
    for (EXTfldval* v : values) {
        JBhandleDrop(v);
        delete v;
    }
    for (EXTqlist* l : lists) {
        JBhandleDrop(l);
        delete l;
    }
    for (EXTCompInfo* r : records)
        freeRecord(r);
}

// ---- the natives -------------------------------------------------------------------------------

extern "C" {

JNIEXPORT void JNICALL Java_ZARVObeans_ZARVOjarFile_addBeanComponent(JNIEnv* env, jclass, jstring jar, jstring cls,
                                                                     jstring name, jint hostHandle)
{
    std::string jarPath = JBstringOf(env, jar, JBlongText);
    std::string className = JBstringOf(env, cls, JBlongText);
    std::string beanName = JBstringOf(env, name, JBshortText);
    auto* host = static_cast<tBeanHost*>(JBhandleObject(hostHandle, JBhandleHost));
    if (host)
        host->addFoundBean(jarPath, className, beanName);
}

JNIEXPORT void JNICALL Java_ZARVObeans_ZARVOjavaBeans_setElementCount(JNIEnv*, jobject, jint kind, jint count,
                                                                      jint window)
{
    if (tBeanComponent* bean = beanOf(window))
        JBannounceTable(*bean, kind, count);
}

JNIEXPORT void JNICALL Java_ZARVObeans_ZARVOjavaBeans_addProperty(JNIEnv* env, jobject, jstring name, jstring desc,
                                                                  jstring cls, jint type, jint flags, jint window)
{
    std::string n = JBstringOf(env, name, JBshortText);
    std::string d = JBstringOf(env, desc, JBlongText);
    std::string c = JBstringOf(env, cls, JBshortText);
    if (tBeanComponent* bean = beanOf(window))
        JBaddProperty(*bean, n, d, c, type, flags);
}

JNIEXPORT void JNICALL Java_ZARVObeans_ZARVOjavaBeans_addMethodEvent(JNIEnv* env, jobject, jint javaIndex,
                                                                     jstring name, jstring desc, jstring cls,
                                                                     jint typeWord, jint paramCount, jint window)
{
    std::string n = JBstringOf(env, name, JBshortText);
    std::string d = JBstringOf(env, desc, JBlongText);
    std::string c = JBstringOf(env, cls, JBshortText);
    const uint32_t word = uint32_t(typeWord);
    if (tBeanComponent* bean = beanOf(window))
        JBaddMember(*bean, (word & JBflagEvent) != 0, javaIndex, n, d, c, word & ~JBflagEvent, paramCount);
}

JNIEXPORT void JNICALL Java_ZARVObeans_ZARVOjavaBeans_addMethodEventParam(JNIEnv* env, jobject, jint javaIndex,
                                                                          jint number, jstring name, jstring second,
                                                                          jstring third, jint typeWord, jint window)
{
    std::string n = JBstringOf(env, name, JBshortText);
    JBstringOf(env, second, JBlongText);
    JBstringOf(env, third, JBshortText);
    const uint32_t word = uint32_t(typeWord);
    if (tBeanComponent* bean = beanOf(window))
        JBaddParam(*bean, (word & JBflagEvent) != 0, javaIndex, number, n, word & ~JBflagEvent);
}

// The icon keeps its colours as they are: the host's bitmaps are true colour.
JNIEXPORT void JNICALL Java_ZARVObeans_ZARVOjavaBeans_setBeanIcon(JNIEnv* env, jobject, jintArray pixels, jint width,
                                                                  jint height, jint window)
{
    tBeanComponent* bean = beanOf(window);
    if (!bean || !pixels || width <= 0 || height <= 0 || width > JBiconLimit || height > JBiconLimit ||
        env->GetArrayLength(pixels) < width * height)
        return;
    jint* data = env->GetIntArrayElements(pixels, nullptr);
    if (!data)
        return;
    intptr_t bitmap = ECOmakeBitmap(reinterpret_cast<const int32_t*>(data), width, height);
    env->ReleaseIntArrayElements(pixels, data, JNI_ABORT);
    if (!bitmap)
        return;
    ECOdeleteBitmap(bean->icon);
    bean->icon = bitmap;
}

JNIEXPORT jint JNICALL Java_ZARVObeans_ZARVOjavaBeans_genCacheFile(JNIEnv* env, jobject, jboolean finished,
                                                                   jstring folder, jint window)
{
    std::string classFolder = JBstringOf(env, folder, JBlongText);
    tBeanWindow* w = windowOf(window);
    tBeanHost* host = JBhost();
    if (!w || !host)
        return 1;
    const std::string& jar = w->library->jarPath;
    if (finished) {
        w->waitWindow = 0;
        host->storeCache(jar);
        return 1;
    }
    if (host->cacheIsCurrent(jar) &&
        JBisDirectory(host->programFolder() + JBtext(JBtextClassesFolder) + "/" + classFolder))
        return 0;
    return 1;
}

// Diagnostic text of the Java side: the developer's output is the standard error stream here.
JNIEXPORT void JNICALL Java_ZARVObeans_ZARVOjavaBeans_outputString(JNIEnv* env, jobject, jstring text, jint kind,
                                                                   jint)
{
    std::string t = JBstringOf(env, text, JBlongText);
    if (kind == 0)
        debugOutput(t);
    ECOtrace(t);
}

JNIEXPORT void JNICALL Java_ZARVObeans_ZARVOjarFile_outputDebugString(JNIEnv* env, jclass, jstring text)
{
    std::string t = JBstringOf(env, text, JBlongText);
    debugOutput(t);
    ECOtrace(t);
}

JNIEXPORT void JNICALL Java_Java_ZARVObeans_ZARVOEventListener_outputString(JNIEnv* env, jobject, jstring text, jint,
                                                                           jint)
{
    std::string t = JBstringOf(env, text, JBlongText);
    debugOutput(t);
    ECOtrace(t);
}

JNIEXPORT void JNICALL Java_ZARVObeans_JarInfo_outputDebugString(JNIEnv* env, jclass, jstring text)
{
    debugOutput(JBstringOf(env, text, JBlongText));
}

JNIEXPORT void JNICALL Java_ZARVObeans_ZARVOjavaBeans_outputDebugString(JNIEnv* env, jclass, jstring text)
{
    debugOutput(JBstringOf(env, text, JBlongText));
}

JNIEXPORT void JNICALL Java_ZARVObeans_ZARVOeventGen_outputDebugString(JNIEnv* env, jclass, jstring text)
{
    debugOutput(JBstringOf(env, text, JBlongText));
}

JNIEXPORT void JNICALL Java_ZARVOeventGen_outputDebugString(JNIEnv* env, jclass, jstring text)
{
    debugOutput(JBstringOf(env, text, JBlongText));
}

JNIEXPORT jint JNICALL Java_ZARVObeans_EXTfldVal_fvAlloc(JNIEnv*, jclass)
{
    auto* v = new EXTfldval;
    if (!v->value()) {
        delete v;
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(tableLock);
        javaValues.insert(v);
    }
    return JBhandleFor(v, JBhandleValue);
}

JNIEXPORT jint JNICALL Java_ZARVObeans_EXTfldVal_fvGetLong(JNIEnv*, jclass, jint value)
{
    EXTfldval* v = valueOf(value);
    return v ? v->getLong() : 0;
}

JNIEXPORT void JNICALL Java_ZARVObeans_EXTfldVal_fvSetLong(JNIEnv*, jclass, jint n, jint value)
{
    if (EXTfldval* v = valueOf(value))
        v->setLong(n);
}

JNIEXPORT jstring JNICALL Java_ZARVObeans_EXTfldVal_fvGetChar(JNIEnv* env, jclass, jint value)
{
    EXTfldval* v = valueOf(value);
    return JBnewString(env, v ? v->getChar(JBlongText) : std::string());
}

JNIEXPORT void JNICALL Java_ZARVObeans_EXTfldVal_fvSetChar(JNIEnv* env, jclass, jstring text, jint value)
{
    std::string t = JBstringOf(env, text, JBlongText);
    if (EXTfldval* v = valueOf(value))
        v->setChar(t, JBlongText);
}

JNIEXPORT jdouble JNICALL Java_ZARVObeans_EXTfldVal_fvGetNum(JNIEnv*, jclass, jint value)
{
    EXTfldval* v = valueOf(value);
    return v ? v->getNum() : 0.0;
}

JNIEXPORT void JNICALL Java_ZARVObeans_EXTfldVal_fvSetNum(JNIEnv*, jclass, jdouble d, jint value)
{
    if (EXTfldval* v = valueOf(value))
        v->setNum(d, 255);
}

JNIEXPORT jbyteArray JNICALL Java_ZARVObeans_EXTfldVal_fvGetBinary(JNIEnv* env, jclass, jint value)
{
    EXTfldval* v = valueOf(value);
    std::string bytes = v ? v->getBinary() : std::string();
    if (bytes.empty())
        return nullptr;
    jbyteArray array = env->NewByteArray(jsize(bytes.size()));
    if (!array) {
        JBclearException(env);
        return nullptr;
    }
    env->SetByteArrayRegion(array, 0, jsize(bytes.size()), reinterpret_cast<const jbyte*>(bytes.data()));
    return array;
}

JNIEXPORT void JNICALL Java_ZARVObeans_EXTfldVal_fvSetBinary(JNIEnv* env, jclass, jint type, jbyteArray bytes,
                                                             jint length, jint value)
{
    EXTfldval* v = valueOf(value);
    if (!v || !bytes || length < 0)
        return;
    jsize n = env->GetArrayLength(bytes);
    if (length > n)
        length = n;
    jbyte* data = env->GetByteArrayElements(bytes, nullptr);
    if (!data)
        return;
    v->setData(type, data, length, 255);
    env->ReleaseByteArrayElements(bytes, data, JNI_ABORT);
}

JNIEXPORT jint JNICALL Java_ZARVObeans_EXTfldVal_fvGetType(JNIEnv*, jclass, jint value)
{
    EXTfldval* v = valueOf(value);
    return v ? v->getType() : JBtypeEmpty;
}

JNIEXPORT jint JNICALL Java_ZARVObeans_EXTfldVal_fvGetFromECI(JNIEnv*, jclass, jint number, jint record)
{
    auto* info = static_cast<EXTCompInfo*>(JBhandleObject(record, JBhandleRecord));
    EXTParamInfo* p = info && number > 0 ? ECOfindParamNum(info, number) : nullptr;
    if (!p || !p->value)
        return 0;
    auto* v = new EXTfldval(p->value);
    {
        std::lock_guard<std::mutex> lock(tableLock);
        recordValues[info].push_back(v);
    }
    return JBhandleFor(v, JBhandleValue);
}

// The host hands components no font table: every font name is unknown, and a set font is font 1.
JNIEXPORT jstring JNICALL Java_ZARVObeans_EXTfldVal_fvGetFontName(JNIEnv* env, jclass, jint, jint)
{
    return JBnewString(env, std::string());
}

JNIEXPORT jint JNICALL Java_ZARVObeans_EXTfldVal_fvGetFontStyle(JNIEnv*, jclass, jint, jint) { return 0; }
JNIEXPORT jint JNICALL Java_ZARVObeans_EXTfldVal_fvGetFontSize(JNIEnv*, jclass, jint, jint) { return 12; }

JNIEXPORT void JNICALL Java_ZARVObeans_EXTfldVal_fvSetFont(JNIEnv* env, jclass, jstring name, jint, jint, jint,
                                                           jint value)
{
    JBstringOf(env, name, JBlongText);
    if (EXTfldval* v = valueOf(value))
        v->setLong(1);
}

JNIEXPORT jint JNICALL Java_ZARVObeans_EXTqlist_fqAlloc(JNIEnv*, jclass, jint listType)
{
    auto* l = new EXTqlist(listType, true);
    if (!l->valid()) {
        delete l;
        return 0;
    }
    {
        std::lock_guard<std::mutex> lock(tableLock);
        javaLists.insert(l);
    }
    return JBhandleFor(l, JBhandleList);
}

JNIEXPORT jint JNICALL Java_ZARVObeans_EXTqlist_fqInsertRow(JNIEnv* env, jclass, jint row, jstring text, jint flag,
                                                            jint list)
{
    auto* l = static_cast<EXTqlist*>(JBhandleObject(list, JBhandleList));
    std::string t = JBstringOf(env, text, JBlongText);
    if (!l || !l->valid())
        return -1;
    return l->insertRow(row, text ? &t : nullptr, flag);
}

JNIEXPORT jint JNICALL Java_ZARVObeans_ZARVOEventListener_sendZarvoEvent(JNIEnv*, jobject, jint record,
                                                                         jint javaIndex, jboolean send, jint number,
                                                                         jint value, jint window)
{
    std::lock_guard<std::recursive_mutex> events(JBeventLock());
    auto* info = static_cast<EXTCompInfo*>(JBhandleObject(record, JBhandleRecord));
    intptr_t hostWindow = 0;
    int32_t eventId = 0;
    uint32_t beanId = 0;
    {
        std::lock_guard<std::recursive_mutex> windows(JBwindowLock());
        tBeanHost* host = JBhost();
        tBeanWindow* w = windowOf(window);
        if (!host || !w || !host->hasWindow(w))
            return record;
        hostWindow = w->hostWindow;
        beanId = w->bean->id;
        if (tBeanMember* event = send ? JBfindByJavaIndex(*w->bean, true, javaIndex) : nullptr)
            eventId = int32_t(event->id);
    }
    if (send) {
        if (!info)
            return record;
        jint answer = record;
        if (eventId) {
            info->hostLibrary = reinterpret_cast<void*>(intptr_t(eventId));
            answer = jint(ECOsendMessage(hostWindow, JBwmDeliverEvent, 1, reinterpret_cast<intptr_t>(info)));
        }
        {
            std::lock_guard<std::mutex> lock(tableLock);
            javaRecords.erase(info);
        }
        freeRecord(info);
        return answer;
    }
    if (number == 0) {
        auto* made = static_cast<EXTCompInfo*>(std::calloc(1, sizeof(EXTCompInfo)));
        if (!made)
            return 0;
        made->componentId = int32_t(beanId);
        {
            std::lock_guard<std::mutex> lock(tableLock);
            javaRecords.insert(made);
        }
        return JBhandleFor(made, JBhandleRecord);
    }
    EXTfldval* v = valueOf(value);
    if (number > 0 && number < ECOparamNoNumber && info && v) {
        bool javaMade = false;
        {
            std::lock_guard<std::mutex> lock(tableLock);
            javaMade = javaValues.erase(v) != 0;
        }
        if (javaMade) {
            ECOaddParam(info, 0, v->getType(), number, v->release());
            JBhandleDrop(v);
            delete v;
        }
    }
    return record;
}

}  // extern "C"

// ---- registration ------------------------------------------------------------------------------

namespace {

#define JB_NATIVE(name, sig, fn) {const_cast<char*>(name), const_cast<char*>(sig), reinterpret_cast<void*>(fn)}

const JNINativeMethod beanNatives[] = {
    JB_NATIVE("setElementCount", "(III)V", Java_ZARVObeans_ZARVOjavaBeans_setElementCount),
    JB_NATIVE("addProperty", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;III)V",
              Java_ZARVObeans_ZARVOjavaBeans_addProperty),
    JB_NATIVE("addMethodEvent", "(ILjava/lang/String;Ljava/lang/String;Ljava/lang/String;III)V",
              Java_ZARVObeans_ZARVOjavaBeans_addMethodEvent),
    JB_NATIVE("addMethodEventParam", "(IILjava/lang/String;Ljava/lang/String;Ljava/lang/String;II)V",
              Java_ZARVObeans_ZARVOjavaBeans_addMethodEventParam),
    JB_NATIVE("setBeanIcon", "([IIII)V", Java_ZARVObeans_ZARVOjavaBeans_setBeanIcon),
    JB_NATIVE("genCacheFile", "(ZLjava/lang/String;I)I", Java_ZARVObeans_ZARVOjavaBeans_genCacheFile),
    JB_NATIVE("outputString", "(Ljava/lang/String;II)V", Java_ZARVObeans_ZARVOjavaBeans_outputString),
    JB_NATIVE("outputDebugString", "(Ljava/lang/String;)V", Java_ZARVObeans_ZARVOjavaBeans_outputDebugString),
};
const JNINativeMethod jarNatives[] = {
    JB_NATIVE("addBeanComponent", "(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;I)V",
              Java_ZARVObeans_ZARVOjarFile_addBeanComponent),
    JB_NATIVE("outputDebugString", "(Ljava/lang/String;)V", Java_ZARVObeans_ZARVOjarFile_outputDebugString),
};
const JNINativeMethod valueNatives[] = {
    JB_NATIVE("fvAlloc", "()I", Java_ZARVObeans_EXTfldVal_fvAlloc),
    JB_NATIVE("fvGetLong", "(I)I", Java_ZARVObeans_EXTfldVal_fvGetLong),
    JB_NATIVE("fvSetLong", "(II)V", Java_ZARVObeans_EXTfldVal_fvSetLong),
    JB_NATIVE("fvGetChar", "(I)Ljava/lang/String;", Java_ZARVObeans_EXTfldVal_fvGetChar),
    JB_NATIVE("fvSetChar", "(Ljava/lang/String;I)V", Java_ZARVObeans_EXTfldVal_fvSetChar),
    JB_NATIVE("fvGetNum", "(I)D", Java_ZARVObeans_EXTfldVal_fvGetNum),
    JB_NATIVE("fvSetNum", "(DI)V", Java_ZARVObeans_EXTfldVal_fvSetNum),
    JB_NATIVE("fvGetBinary", "(I)[B", Java_ZARVObeans_EXTfldVal_fvGetBinary),
    JB_NATIVE("fvSetBinary", "(I[BII)V", Java_ZARVObeans_EXTfldVal_fvSetBinary),
    JB_NATIVE("fvGetType", "(I)I", Java_ZARVObeans_EXTfldVal_fvGetType),
    JB_NATIVE("fvGetFromECI", "(II)I", Java_ZARVObeans_EXTfldVal_fvGetFromECI),
    JB_NATIVE("fvGetFontName", "(II)Ljava/lang/String;", Java_ZARVObeans_EXTfldVal_fvGetFontName),
    JB_NATIVE("fvGetFontStyle", "(II)I", Java_ZARVObeans_EXTfldVal_fvGetFontStyle),
    JB_NATIVE("fvGetFontSize", "(II)I", Java_ZARVObeans_EXTfldVal_fvGetFontSize),
    JB_NATIVE("fvSetFont", "(Ljava/lang/String;IIII)V", Java_ZARVObeans_EXTfldVal_fvSetFont),
};
const JNINativeMethod listNatives[] = {
    JB_NATIVE("fqAlloc", "(I)I", Java_ZARVObeans_EXTqlist_fqAlloc),
    JB_NATIVE("fqInsertRow", "(ILjava/lang/String;II)I", Java_ZARVObeans_EXTqlist_fqInsertRow),
};
const JNINativeMethod listenerNatives[] = {
    JB_NATIVE("sendZarvoEvent", "(IIZIII)I", Java_ZARVObeans_ZARVOEventListener_sendZarvoEvent),
};

template <size_t N>
void registerWith(JNIEnv* env, jobject loader, jmethodID loadClass, const char* name, const JNINativeMethod (&m)[N])
{
    jstring text = env->NewStringUTF(name);
    auto cls = static_cast<jclass>(env->CallObjectMethod(loader, loadClass, text));
    env->DeleteLocalRef(text);
    if (JBclearException(env) || !cls)
        return;
    env->RegisterNatives(cls, m, jint(N));
    JBclearException(env);
    env->DeleteLocalRef(cls);
}

}  // namespace

void JBregisterNatives(JNIEnv* env, jclass anyClass)
{
    jclass classClass = env->FindClass("java/lang/Class");
    jmethodID getLoader = classClass ? env->GetMethodID(classClass, "getClassLoader", "()Ljava/lang/ClassLoader;") : nullptr;
    jobject loader = getLoader ? env->CallObjectMethod(anyClass, getLoader) : nullptr;
    JBclearException(env);
    jclass loaderClass = env->FindClass("java/lang/ClassLoader");
    jmethodID loadClass =
        loaderClass ? env->GetMethodID(loaderClass, "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;") : nullptr;
    JBclearException(env);
    if (loader && loadClass) {
        registerWith(env, loader, loadClass, "ZARVObeans.ZARVOjavaBeans", beanNatives);
        registerWith(env, loader, loadClass, "ZARVObeans.ZARVOjarFile", jarNatives);
        registerWith(env, loader, loadClass, "ZARVObeans.EXTfldVal", valueNatives);
        registerWith(env, loader, loadClass, "ZARVObeans.EXTqlist", listNatives);
        registerWith(env, loader, loadClass, "ZARVObeans.ZARVOEventListener", listenerNatives);
    }
    for (jobject local : {static_cast<jobject>(classClass), loader, static_cast<jobject>(loaderClass)})
        if (local)
            env->DeleteLocalRef(local);
}
