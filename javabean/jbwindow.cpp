// Bean windows: see jbwindow.h.
#include "javabean/jbwindow.h"

#include "javabean/jbhost.h"
#include "javabean/jbjvm.h"
#include "javabean/jbnatives.h"
#include "javabean/jbnums.h"
#include "javabean/jbsupport.h"

namespace {

// A frame inside a host window is the machine's embedded frame for X windows, made inside the
// host's embedding site over the field's window and told that its embedder speaks the embedding
// protocol. Where the host has no site (no display) or the machine no such frame (a headless
// machine), the Java side is given null and keeps the bean without a frame.
const char* const frameClass = "sun/awt/X11/XEmbeddedFrame";
// The constructor takes a long (the site's window number) and a boolean (whether the embedder
// speaks the protocol).
const char* const frameInit = "(JZ)V";
const char* const frameSignature = "(Ljava/awt/Frame;)V";

// True while JBresize changes the host window's size. A size message that arrives from within that
// change still passes the new size to the bean, but does not ask for the preferred size again,
// which could otherwise go round without end.
bool resizeGuard = false;

// Turns a local reference into a global one and frees the local one; null stays null. The wrapper
// and its class are kept across host messages, longer than a local reference may be relied on.
jobject global(JNIEnv* env, jobject local)
{
    if (!local)
        return nullptr;
    jobject g = env->NewGlobalRef(local);
    env->DeleteLocalRef(local);
    return g;
}

void callVoid(tBeanHost& host, tBeanWindow& w, const char* name, const char* sig, const jvalue* args = nullptr)
{
    JBcallMethod(host.env, w.wrapper, name, sig, 'V', args);
}

// The number is dropped before the value is deleted, so the Java side cannot reach freed memory
// through it.
void freeHeldState(tBeanWindow& w)
{
    if (!w.heldState)
        return;
    JBhandleDrop(w.heldState);
    delete w.heldState;
    w.heldState = nullptr;
}

// The wrapper object: restored from the held state when there is one, else a fresh bean.
void makeWrapper(tBeanHost& host, tBeanWindow& w, bool jarExists)
{
    JNIEnv* env = host.env;
    jvalue args[4];
    args[0].l = JBnewString(env, w.library->jarPath);
    args[1].l = JBnewString(env, w.bean->className);
    // An empty state counts as none: the bean is then made by addBean below.
    if (w.heldState && w.heldState->dataSize() > 0 && jarExists) {
        args[2].i = JBhandleFor(w.heldState, JBhandleValue);
        args[3].i = w.handle;
        JBcall c = JBcallStatic(env, w.beanClass, "loadBean",
                                "(Ljava/lang/String;Ljava/lang/String;II)Ljava/lang/Object;", 'L', args);
        // A failed load leaves the wrapper null, so a state that cannot be read ends in a fresh
        // bean instead of an error.
        if (c.ok)
            w.wrapper = global(env, c.result.l);
    }
    // The state has served its purpose whether or not the load worked. Clearing it also ends the
    // waiting that createBean reads from heldState.
    freeHeldState(w);
    if (!w.wrapper && jarExists) {
        args[2].i = w.handle;
        JBcall c = JBcallStatic(env, w.beanClass, "addBean", "(Ljava/lang/String;Ljava/lang/String;I)Ljava/lang/Object;",
                                'L', args);
        if (c.ok)
            w.wrapper = global(env, c.result.l);
    }
    env->DeleteLocalRef(args[0].l);
    env->DeleteLocalRef(args[1].l);
}

bool createFrame(tBeanHost& host, tBeanWindow& w)
{
    JNIEnv* env = host.env;
    // A design window asks for no site, so its bean is given a null frame.
    const uint32_t site = w.design ? 0 : ECOembedSite(w.hostWindow);
    jclass cls = site ? env->FindClass(frameClass) : nullptr;
    // FindClass leaves an exception pending when the class is missing, and most JNI calls may not
    // be made until it is cleared.
    JBclearException(env);
    if (cls) {
        jmethodID init = env->GetMethodID(cls, "<init>", frameInit);
        JBclearException(env);
        if (init) {
            w.frame = env->NewObject(cls, init, jlong(site), JNI_TRUE);
            if (JBclearException(env))
                w.frame = nullptr;
        }
        env->DeleteLocalRef(cls);
    }
    jvalue arg;
    arg.l = w.frame;
    // Called with a null frame too: the Java side must hear that there is none. The result tells
    // whether that call raised an exception, not whether a frame was made.
    JBcall c = JBcallMethod(env, w.wrapper, "createBeanWindow", frameSignature, 'V', &arg);
    // The Java side keeps the frame from here on.
    if (w.frame)
        env->DeleteLocalRef(w.frame);
    w.frame = nullptr;
    return !c.raised;
}

// Counts the parameters numbered 1, 2, 3 and so on without a gap: entries 1, 2 and 4 give 2.
int parameterCount(EXTCompInfo* info)
{
    int n = 0;
    while (ECOfindParamNum(info, n + 1))
        ++n;
    return n;
}

}  // namespace

int32_t JBconstruct(tBeanHost& host, intptr_t hostWindow, EXTCompInfo* info)
{
    tBeanLibrary* lib = nullptr;
    tBeanComponent* bean = nullptr;
    if (!info || !host.findBean(uint32_t(info->libraryId), uint32_t(info->componentId), lib, bean))
        return 0;
    auto* w = new tBeanWindow;
    w->library = lib;
    w->bean = bean;
    w->hostWindow = hostWindow;
    ECOclientRect(hostWindow, w->rect);
    // Set from the start, so that the window counts as failed until its bean exists: JBresize and
    // JBsaveState then return before they touch the wrapper, which is still null.
    w->errorText = JBtextErrConstruct;
    w->design = ECOsendMessage(hostWindow, JBwmHostQuery, JBqueryDesignMode, 0) != 0;
    w->handle = JBhandleFor(w, JBhandleWindow);
    if (host.startJavaVM()) {
        // This first call makes no bean. It only creates the empty held state that JBloadState may
        // fill; a later call makes the bean from it.
        w->createBean(host, false);
        host.appendWindow(w);
        return 1;
    }
    // Without a machine the window is not kept, and the host gets 0.
    JBdestroyWindow(host, w);
    return 0;
}

// Works in two steps for a field's window: the first call finds no held state, creates one and
// returns; the next finds it and makes the bean. With infoOnly there is no waiting: the bean is
// made at once, described, and given no frame. On false, errorText usually names the reason.
bool tBeanWindow::createBean(tBeanHost& host, bool infoOnly)
{
    tBeanWindow& w = *this;
    if (!infoOnly && !w.heldState) {
        w.heldState = new EXTfldval;
        return true;
    }
    const bool jarExists = JBfileExists(w.library->jarPath);
    if (!jarExists) {
        w.errorText = JBtextErrJarMissing;
        return false;
    }
    if (!JBattach(host))
        return false;
    JNIEnv* env = host.env;
    // The class is looked up once per window and kept as a global reference, which JBdestroyWindow
    // deletes.
    if (!w.beanClass) {
        w.beanClass = static_cast<jclass>(global(env, env->FindClass("ZARVObeans/ZARVOjavaBeans")));
        JBclearException(env);
    }
    if (!w.beanClass) {
        w.errorText = JBtextErrClasses;
        return false;
    }
    makeWrapper(host, w, jarExists);
    if (!w.wrapper) {
        w.errorText = JBtextErrConstruct;
        return false;
    }
    callVoid(host, w, "initBeanInfoList", "()V");
    w.errorText = 0;
    if (infoOnly) {
        callVoid(host, w, "enumBeanInfo", "()V");
        return true;
    }
    if (!createFrame(host, w))
        return false;
    w.errorText = 0;
    // JBresize stops early while errorText is set, so it must be 0 by now. The size message lets
    // the field take the bean's preferred size as well.
    JBresize(host, w, JBwmSize);
    jvalue arg;
    arg.z = w.design ? JNI_FALSE : JNI_TRUE;
    callVoid(host, w, "setBeanEnabled", "(Z)V", &arg);
    // Events are listened for in run mode only; a design window's bean raises them to nobody.
    if (!w.design) {
        arg.z = JNI_TRUE;
        JBcallMethod(env, w.wrapper, "eventListener", "(Z)Z", 'Z', &arg);
    }
    return true;
}

// Takes windows in any state of completion, null included. The order matters: dispose and release
// need the wrapper, so the global references go after them, and the window's number is dropped
// before its memory, so that a late event from Java finds no window.
void JBdestroyWindow(tBeanHost& host, tBeanWindow* w)
{
    if (!w)
        return;
    JNIEnv* env = host.env;
    if (env && w->beanClass && w->wrapper)
        callVoid(host, *w, "dispose", "()V");
    if (env && w->beanClass) {
        if (w->wrapper)
            callVoid(host, *w, "release", "()V");
        env->DeleteGlobalRef(w->beanClass);
    }
    if (env && w->wrapper)
        env->DeleteGlobalRef(w->wrapper);
    w->beanClass = nullptr;
    w->wrapper = nullptr;
    freeHeldState(*w);
    JBhandleDrop(w);
    delete w;
}

// The host's client rectangle is inclusive: its right and bottom are the last pixels.
void JBresize(tBeanHost& host, tBeanWindow& w, uint32_t message)
{
    ECOclientRect(w.hostWindow, w.rect);
    if (w.errorText)
        return;
    // Both edges count: a rectangle from 0 to 99 is 100 pixels wide.
    const int32_t width = w.rect[2] - w.rect[0] + 1;
    const int32_t height = w.rect[3] - w.rect[1] + 1;
    jvalue args[2];
    args[0].i = width;
    args[1].i = height;
    callVoid(host, w, "setSize", "(II)V", args);
    // Other messages just pass the size on. The preferred size is asked for on a size message
    // alone, and not from within the change made below.
    if (message != JBwmSize || resizeGuard)
        return;
    JBcall pw = JBcallMethod(host.env, w.wrapper, "getPreferredWidth", "()I", 'I', nullptr);
    JBcall ph = JBcallMethod(host.env, w.wrapper, "getPreferredHeight", "()I", 'I', nullptr);
    // A preferred size of 0 by 0 means the bean has no wish, and the field keeps its own size.
    if (!pw.ok || !ph.ok || (pw.result.i == 0 && ph.result.i == 0))
        return;
    resizeGuard = true;
    if (pw.result.i != width || ph.result.i != height)
        ECOsetWindowSize(w.hostWindow, pw.result.i, ph.result.i);
    resizeGuard = false;
}

void JBsetEnabled(tBeanHost& host, tBeanWindow& w, bool enabled)
{
    jvalue arg;
    arg.z = enabled ? JNI_TRUE : JNI_FALSE;
    callVoid(host, w, "setBeanEnabled", "(Z)V", &arg);
}

// Has an effect only while the window holds a state, between its construction and the making of
// the bean. Empty bytes leave the held state empty, which makes a fresh bean.
void JBloadState(tBeanWindow& w, EXTCompInfo* info)
{
    EXTParamInfo* p = ECOfindParamNum(info, 1);
    if (!p || !p->value || !w.heldState)
        return;
    std::string bytes = EXTfldval(p->value).getBinary();
    if (!bytes.empty())
        w.heldState->setData(JBtypeBinary, bytes.data(), int32_t(bytes.size()), 0);
}

void JBsaveState(tBeanHost& host, tBeanWindow& w, EXTCompInfo* info)
{
    if (w.errorText)
        return;
    EXTfldval state;
    jvalue arg;
    arg.i = JBhandleFor(&state, JBhandleValue);
    JBcallMethod(host.env, w.wrapper, "saveBeanInfo", "(I)Z", 'Z', &arg);
    // The number goes before the value is handed to the host, since it refers to a local variable
    // that is gone when this function returns.
    JBhandleDrop(&state);
    ECOreturnValue(info, state);
}

namespace {

int32_t showAllMethodsMessage(tBeanHost& host, tBeanWindow& w, uint32_t message, EXTCompInfo* info)
{
    if (message == eECOmessGetProperty) {
        ECOreturnLong(info, host.showAllMethods);
    } else if (message == eECOmessSetProperty) {
        EXTParamInfo* p = info->params;
        if (p && p->value) {
            // Only 1 switches the setting on; 2, for example, counts as 0.
            uint8_t flag = EXTfldval(p->value).getLong() == 1 ? 1 : 0;
            // The setting is stored, and a design window's host told that the member list changed,
            // only when the flag really changes.
            if (flag != host.showAllMethods) {
                host.showAllMethods = flag;
                host.writeSetting(JBtextSettingsKey, "ShowAllMethods", flag ? "1" : "0");
                if (w.design)
                    ECOsendMessage(w.hostWindow, JBwmHostQuery, JBqueryMembersChanged, 0);
            }
        }
    }
    return 1;
}

}  // namespace

int32_t JBpropertyMessage(tBeanHost& host, tBeanWindow& w, uint32_t message, EXTCompInfo* info)
{
    const EXTParamInfo* first = info ? info->params : nullptr;
    if (!first)
        return 0;
    const uint32_t id = uint32_t(first->memberId);
    if (id == JBidShowAllMethods)
        return showAllMethodsMessage(host, w, message, info);
    auto& props = w.bean->properties;
    // Property ids count from 1 and the table from 0. A negative id has become a huge unsigned
    // number, so the upper bound refuses it too.
    if (id < 1 || id > props.entries.size())
        return 0;
    const tBeanProperty& prop = props.entries[id - 1];
    JNIEnv* env = host.env;
    jvalue args[2];
    // The Java side counts properties from 0, so id 1 is sent as 0.
    args[0].i = jint(id - 1);
    switch (message) {
    case eECOmessCanAssign: return (prop.flags & JBflagWrite) ? 1 : 0;
    case eECOmessGetProperty: {
        EXTfldval value;
        args[1].i = JBhandleFor(&value, JBhandleValue);
        // The Java side fills value through its number, which is dropped before value is handed
        // over as the returned entry.
        JBcall c = JBcallMethod(env, w.wrapper, "getBeanProperty", "(II)I", 'I', args);
        JBhandleDrop(&value);
        ECOreturnValue(info, value);
        return c.raised ? 0 : 1;
    }
    case eECOmessSetProperty: {
        // The new value rides in the entry that names the property, whatever its number.
        EXTParamInfo* p = info->params;
        if (!p || !p->value)
            return 0;
        EXTfldval value(p->value);
        // Colours reach the bean as plain RGB; a system colour is looked up first.
        if (prop.flags & JBflagColour)
            value.setLong(int32_t(ECOrealColour(uint32_t(value.getLong()))));
        args[1].i = JBhandleFor(&value, JBhandleValue);
        JBcall c = JBcallMethod(env, w.wrapper, "setBeanProperty", "(II)I", 'I', args);
        JBhandleDrop(&value);
        return c.raised ? 0 : 1;
    }
    case eECOmessGetPropertyValues: {
        EXTqlist list(2, true);
        args[1].i = JBhandleFor(&list, JBhandleList);
        JBcall c = JBcallMethod(env, w.wrapper, "getEnumsList", "(II)Z", 'Z', args);
        JBhandleDrop(&list);
        ECOreturnList(info, list);
        return c.raised ? 0 : 1;
    }
    default: return 0;
    }
}

int32_t JBcallMethod(tBeanHost& host, tBeanWindow& w, EXTCompInfo* info)
{
    const EXTParamInfo* first = info ? info->params : nullptr;
    if (!first)
        return 0;
    const tBeanMember* method = nullptr;
    // Entries with id 0 are passed over, so a message with member 0 finds no method.
    for (const tBeanMember& m : w.bean->methods.entries)
        if (m.id != 0 && m.id == uint32_t(first->memberId))
            method = &m;
    if (!method)
        return 0;
    EXTfldval result;
    jvalue args[4];
    // Java gets numbers, not pointers: one to read the parameters from the record, one to store
    // the result. Both are dropped right after the call, since they refer to things of this call
    // alone.
    args[0].i = JBhandleFor(info, JBhandleRecord);
    args[1].i = JBhandleFor(&result, JBhandleValue);
    args[2].i = method->javaIndex;
    args[3].i = parameterCount(info);
    JBcall c = JBcallMethod(host.env, w.wrapper, "methodCall", "(IIII)I", 'I', args);
    JBreleaseRecordValues(info);
    JBhandleDrop(info);
    JBhandleDrop(&result);
    // An exception counts as a failed call, whatever the result holds.
    const int32_t code = c.raised ? JBresultFailed : c.result.i;
    if (code == JBresultNone)
        return 1;
    if (code == JBresultValue) {
        ECOreturnValue(info, result);
        return 1;
    }
    // Codes from JBresultFirstError up are error numbers for the host, with the result value as
    // the message. Other failures answer 0 without setting an error.
    if (code >= JBresultFirstError)
        ECOsetError(code, result.getChar());
    return 0;
}

intptr_t JBbeanIcon(tBeanHost& host, tBeanLibrary& lib, tBeanComponent& bean)
{
    if (host.startJavaVM()) {
        tBeanWindow temp;
        temp.library = &lib;
        temp.bean = &bean;
        temp.errorText = JBtextErrConstruct;
        auto* w = new tBeanWindow(temp);
        // The number is made for the window on the heap, the one that createBean passes to Java
        // and JBdestroyWindow drops.
        w->handle = JBhandleFor(w, JBhandleWindow);
        if (w->createBean(host, true))
            JBcallMethod(host.env, w->wrapper, "getBeanIcon", "()Z", 'Z', nullptr);
        JBdestroyWindow(host, w);
    }
    // The default picture goes to all beans of the library that still lack an icon, not just the
    // one asked for, and each gets a bitmap of its own.
    if (!bean.icon)
        for (tBeanComponent* b = lib.firstBean; b; b = b->next)
            if (!b->icon)
                b->icon = ECOloadBitmap(JBbitmapBean);
    return bean.icon;
}
