/*
 * Drives the component through the program's own loader and message call. SetUp prepares a program
 * folder, and start() installs the component there when it is missing and rebuilds the component
 * store. Messages then go through sendValues(), which fills a record, sends it, copies the answer
 * and returned values into a JBreply and frees the record; send() and command() prepare parameters
 * for it. start() has to come first, because the target of a message is looked up in the store.
 * lastList and lastChanged describe the latest message, so a test reads them before it sends
 * another.
 */
#include "javabean/tests/jbtest.h"

#include <filesystem>
#include <fstream>

#include "core/strings.h"
#include "external/compproto.h"
#include "external/compscan.h"
#include "external/compstore.h"
#include "os/settingsfile.h"
#include "platform/shell.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace fs = std::filesystem;

namespace {

const char* const section = "Software\\ZARVO\\ZARVO Tanvel V4\\JavaBeans";

// Converts a copy, so the caller can still ask v for its own type and number afterwards.
std::string textOf(fldval& v)
{
    fldval copy;
    copy.assign(v);
    copy.conv(fftChar, 0);
    copy.makeOwnCopy();
    const unsigned char* data = nullptr;
    int32_t n = 0;
    copy.getCharData(STRtagOs, data, n);
    // A negative length is taken as an empty text.
    std::string out(reinterpret_cast<const char*>(data), size_t(n < 0 ? 0 : n));
    copy.freeData();
    return out;
}

}  // namespace

// A value that holds no list gives no rows. Rows and columns of a list count from 1.
std::vector<std::vector<std::string>> JBTrowsOf(fldval& v)
{
    std::vector<std::vector<std::string>> rows;
    qlist* list = v.getList(false, false, false);
    if (!list)
        return rows;
    for (int32_t r = 1; r <= list->rowCount(); ++r) {
        std::vector<std::string> row;
        for (int c = 1; c <= list->colCnt(); ++c) {
            fldvalbuf cell;
            list->getColVal(r, c, fftChar, 0, cell);
            row.push_back(textOf(cell));
        }
        rows.push_back(row);
    }
    return rows;
}

void BeanTest::SetUp()
{
    ComponentTest::SetUp();
    folder = dir + "/" + text(334) + "/";
    fs::create_directories(folder);
    APPshell().programPath = dir + "/zarvo";
    ::unsetenv("ZJBEANS");
}

void BeanTest::TearDown()
{
    APPshell().programPath.clear();
    ComponentTest::TearDown();
}

std::vector<std::string> BeanTest::start()
{
    // Never copied over itself: the running copy is mapped.
    if (!fs::exists(folder + "javabean.so"))
        install("javabean");
    // The store is thrown away and loaded again, so a second start() also finds the libraries that
    // a search has added to the settings.
    EXTCOMPdestroyStore();
    EXTCOMPcreateStore();
    EXTCOMPloadAll(EXTCOMPstore());
    std::vector<std::string> names;
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        names.push_back(EXTTtextOf(lib->name));
    return names;
}

extcomplib* BeanTest::fileLibrary()
{
    // Libraries of beans have the component's file as their parent; the file itself has none.
    for (extcomplib* lib = EXTCOMPstore().first; lib; lib = lib->next)
        if (!lib->parent)
            return lib;
    return nullptr;
}

JBreply BeanTest::send(uint32_t message, int32_t libraryId, int32_t componentId, intptr_t wParam, intptr_t lParam,
                       const std::vector<std::string>& params, intptr_t window, int listParam)
{
    std::vector<fldval*> values;
    for (const std::string& text : params) {
        auto* v = new fldval;
        v->setCharData(STRtagOs, text.data(), int32_t(text.size()), 0);
        values.push_back(v);
    }
    // The list comes after the texts, so in command() it is parameter 2, right after the name.
    if (listParam) {
        auto* v = new fldval;
        v->setList(EXTTlist("c"), true, false);
        values.push_back(v);
    }
    return sendValues(message, libraryId, componentId, wParam, lParam, values, window);
}

JBreply BeanTest::sendValues(uint32_t message, int32_t libraryId, int32_t componentId, intptr_t wParam,
                             intptr_t lParam, const std::vector<fldval*>& params, intptr_t window,
                             int32_t memberId)
{
    JBreply r;
    extcomplib* lib = fileLibrary();
    if (!lib) {
        // The values belong to this function even when there is nothing to send them to.
        for (fldval* v : params)
            delete v;
        return r;
    }
    EXTCompInfo info;
    ECIinit(info, lib, nullptr, nullptr, componentId);
    info.libraryId = libraryId;
    for (size_t i = 0; i < params.size(); ++i)
        ECIaddParam(info, nullptr, int(i + 1), params[i], nullptr, nullptr);
    // The member a message addresses rides in the first entry, as the notation sends it.
    if (memberId) {
        // A message without parameters still needs a first entry to carry the member, so an empty
        // one is added.
        if (!info.params)
            ECIaddParam(info, nullptr, 1, nullptr, nullptr, nullptr);
        info.params->memberId = memberId;
    }
    r.answer = EXTCOMPsendMessage(*lib, window, message, wParam, lParam, info);
    r.libraryId = info.libraryId;
    r.componentId = info.componentId;
    lastList.clear();
    lastChanged = false;
    // Entries flagged as owned by the component are what it returned; the others are the
    // parameters that were sent, of which number 2 may have been changed in place.
    for (EXTParamInfo* p = info.params; p; p = p->next) {
        r.values += (p->flags & ECOparamComponentOwned) != 0;
        auto* pv = static_cast<fldval*>(p->value);
        if ((p->flags & ECOparamComponentOwned) && pv && pv->type() == fftList && r.lists.empty())
            r.lists = JBTrowsOf(*pv);
        if (p->number == 2 && !(p->flags & ECOparamComponentOwned)) {
            lastChanged = (p->flags & ECOparamChanged) != 0;
            if (p->value)
                lastList = JBTrowsOf(*static_cast<fldval*>(p->value));
        }
    }
    // An entry with the number for returned values is preferred; failing that, the record's own
    // search is used if the component returned anything.
    fldval* v = nullptr;
    for (EXTParamInfo* p = info.params; p && !v; p = p->next)
        if ((p->flags & ECOparamComponentOwned) && p->number == ECOparamReturned)
            v = static_cast<fldval*>(p->value);
    if (!v)
        v = r.values ? ECIreturnedValue(info) : nullptr;
    if (v) {
        r.hasValue = true;
        r.text = textOf(*v);
        if (v->type() == fftList)
            r.rows = JBTrowsOf(*v);
        else
            r.number = v->getLong();
    }
    // Frees the values v pointed to, so all the reply needs has been copied by now.
    ECIfree(info);
    return r;
}

JBreply BeanTest::command(const std::string& name, const std::string& argument, bool listArgument)
{
    std::vector<std::string> params{name};
    if (!listArgument)
        params.push_back(argument);
    JBreply r = send(eECOmessLibraryCommand, 1, 0, 0, 0, params, 0, listArgument ? 2 : 0);
    if (listArgument)
        r.rows = lastList;
    return r;
}

std::string BeanTest::setting(const std::string& name, bool cache)
{
    std::string value;
    os::settingsRead(cache ? std::string(section) + "\\Cache" : section, name, value);
    return value;
}

void BeanTest::setSetting(const std::string& name, const std::string& value)
{
    os::settingsWrite(section, name, value);
}

std::string BeanTest::touch(const std::string& path)
{
    fs::create_directories(fs::path(path).parent_path());
    // Opening the stream creates the file, and empties one that already exists.
    std::ofstream(path) << "";
    return path;
}
