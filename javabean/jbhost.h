// javabean/jbhost: the component's host object, its bean catalogue, bean windows and settings.
//
// One tBeanHost lives while the library is connected. It owns the catalogue: bean libraries (one
// per jar file, presented to the program as libraries of their own) chained in creation order,
// each with its beans; nothing leaves the catalogue while the host object lives. It also keeps
// the bean windows that live inside host fields, the attached Java machine and the folder list
// in which jar files are searched.
//
// The catalogue is kept between runs in the settings as entries "1", "2", ... of the form
// 'library','bean','jar','class' without gaps: reading stops at the first missing number, and
// only entries whose jar folder is still in the folder list are written back.
#pragma once

#include <jni.h>

#include <cstdint>
#include <string>
#include <vector>

#include "javabean/jbmembers.h"

class EXTfldval;
class tBeanHost;

struct tBeanLibrary {
    uint32_t id = 0;
    uint32_t beanCount = 0;
    std::string name;
    tBeanLibrary* next = nullptr;
    tBeanComponent* firstBean = nullptr;
    std::string jarPath;
    tBeanHost* host = nullptr;
    bool fromCatalogue = false;
};

struct tBeanWindow {
    tBeanLibrary* library = nullptr;
    tBeanComponent* bean = nullptr;
    intptr_t hostWindow = 0;  // 0 for a temporary bean window that only describes its bean
    int32_t rect[4] = {};
    tBeanWindow* next = nullptr;
    bool design = false;
    uint16_t errorText = 0;
    jobject wrapper = nullptr;   // global references
    jclass beanClass = nullptr;
    jobject frame = nullptr;
    EXTfldval* heldState = nullptr;  // set while creation waits for the field's set-up
    intptr_t waitWindow = 0;
    int32_t handle = 0;  // the number by which Java names this window

    // Makes the bean once its field's set-up is complete; with infoOnly a bean that only
    // describes itself. Without infoOnly and without a held state, only the held state is made
    // (creation waits for the field). True on success.
    bool createBean(tBeanHost& host, bool infoOnly);
};

// One row of the added-libraries list.
struct JBaddedLibrary {
    int32_t id;
    int32_t previous;
};

class tBeanHost {
public:
    tBeanHost();
    ~tBeanHost();
    tBeanHost(const tBeanHost&) = delete;
    tBeanHost& operator=(const tBeanHost&) = delete;

    // Catalogue.
    void findOrAddBean(const std::string& libraryName, const std::string& beanName, tBeanLibrary*& lib,
                       tBeanComponent*& bean);
    bool findBean(uint32_t libraryId, uint32_t beanId, tBeanLibrary*& lib, tBeanComponent*& bean,
                  bool libraryOnly = false) const;
    void loadCatalogue();
    bool enumerateBeans();
    void saveCatalogue();
    // A bean reported by the Java side's search.
    void addFoundBean(const std::string& jarPath, const std::string& className, const std::string& beanName);
    std::vector<JBaddedLibrary> addedLibraries() const;
    // The beans of the catalogue; with inPathList only those whose jar folder is in the folder list.
    int beanCount(bool inPathList) const;

    // Settings: subkey is JBtextSettingsKey or JBtextCacheKey.
    std::string readSetting(int subkey, const std::string& name, size_t maximum) const;
    bool hasSetting(int subkey, const std::string& name) const;
    void writeSetting(int subkey, const std::string& name, const std::string& value) const;
    void deleteSetting(int subkey, const std::string& name) const;
    bool ensureDefaultSettings(bool force);
    void checkDefaultJarFolder();
    std::string defaultJarFolder() const;
    std::string programFolder() const;

    // The folder list.
    void tidyPathList();
    int findPath(const std::string& folder) const;
    bool addPath(const std::string& folder);
    bool removePath(const std::string& folder);
    std::vector<std::string> paths() const;

    // Jar dates and the event-class cache.
    static std::string jarDate(const std::string& jarPath);
    bool cacheIsCurrent(const std::string& jarPath) const;
    void storeCache(const std::string& jarPath) const;

    // Bean windows.
    tBeanWindow* windowOf(intptr_t hostWindow) const;
    bool hasWindow(const tBeanWindow* w) const;
    void appendWindow(tBeanWindow* w);
    void unlinkWindow(tBeanWindow* w);

    JBmemberContext memberContext() const;

    // Attaches (or loads) the Java machine; true at once when it is attached already.
    bool startJavaVM();

    uint32_t libraryCounter = 0;
    tBeanLibrary* firstLibrary = nullptr;
    tBeanWindow* firstWindow = nullptr;
    uint8_t detail = 1;
    uint8_t loaded = 0;
    JNIEnv* env = nullptr;
    JavaVM* vm = nullptr;
    std::string pathList;
    intptr_t dialogWindow = 0;
    uint16_t beansFound = 0;
    uint8_t showAllMethods = 0;
    uint8_t classRegistered = 0;
    std::string builtInEvents;
    int32_t handle = 0;  // the number by which Java names the host object
};

// The one host object of the connected library, or null.
tBeanHost* JBhost();
void JBsetHost(tBeanHost* host);

// A jar path's folder (without its last separator) and file name; "\" and "/" both separate.
std::string JBjarFolder(const std::string& jarPath);
std::string JBjarFileName(const std::string& jarPath);
bool JBfileExists(const std::string& path);
bool JBisDirectory(const std::string& path);
