// Library sources: see libsource.h and libsource.md.
#include "libbuild/libsource.h"
#include "libbuild/libsourcetext.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>
#include <string_view>

#include "calc/tokenizer.h"
#include "calc/tokens.h"
#include "core/charconv.h"
#include "core/errnums.h"
#include "core/file.h"
#include "core/strings.h"
#include "core/unicode.h"
#include "datafile/dmforwards.h"
#include "datafile/slotmaint.h"
#include "exec/compiler.h"
#include "external/compfield.h"
#include "exec/taskfmt.h"
#include "library/classformat.h"
#include "library/errnums.h"
#include "library/filefmt.h"
#include "library/instance.h"
#include "library/instancevars.h"
#include "library/instfmt.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/searchfmt.h"
#include "library/webservices.h"
#include "os/durable.h"
#include "rows/recdef.h"
#include "values/dates.h"
#include "values/fldval.h"
#include "windows/windesignedit.h"
#include "windows/wrfmt.h"


namespace {

// The library record's setting that names the start-up task class.
constexpr int settingStartupTask = 36;

// ---- building ----------------------------------------------------------------------------------

str255 internal(const std::string& s) { return str255(int(std::min<size_t>(s.size(), 255)), s.data(), STRtagInternal); }

// A record definition of variables (parameters numbered in order).
recdef* definitionOf(const std::vector<LSvariable>& parameters, const std::vector<LSvariable>& variables)
{
    int error = 0;
    recdef* def = RECDEFinit(error);
    if (!def)
        return nullptr;
    int column = 0;
    for (const auto* group : {&parameters, &variables})
        for (const LSvariable& v : *group) {
            fftdesc type;
            LStypeOf(v, type);
            ++column;
            RECDEFsetColumnName(*def, column, internal(v.name));
            RECDEFsetColumnType(*def, column, type);
            if (!v.className.empty())
                RECDEFsetColumnClass(*def, column, internal(v.className));
            if (group == &parameters)
                RECDEFsetColumnParam(*def, column, column, 0);
            // A sequence column is indexed without an index of its own.
            if (v.indexed && type.type != fftSequence) {
                RECDEFkeyPart part;
                part.column = column;
                part.first = v.caseless ? 1 : 0;
                RECDEFputKey(*def, RECDEFindexCount(def) + 1, part, v.unique ? DMoptionUnique : 0);
            }
        }
    RECDEFfindLastParamColumn(*def);
    return def;
}

// A method as compiled, kept until every method of the library is there to be checked.
struct compiledMethod {
    const LSclass* cls = nullptr;
    const LSmethod* method = nullptr;
    int32_t number = 0;
    handle code;
    recdef* variables = nullptr;   // a copy
    std::vector<int> sourceLines;  // the method text's line (from 1) each stored line began on
    compiledMethod() = default;
    compiledMethod(const compiledMethod&) = delete;
    compiledMethod& operator=(const compiledMethod&) = delete;
    ~compiledMethod() { RECDEFdelete(variables); }
};

// The first word a message quotes.
std::string quotedWord(const std::string& message)
{
    size_t open = message.find('"');
    size_t close = open == std::string::npos ? open : message.find('"', open + 1);
    return close == std::string::npos ? std::string() : message.substr(open + 1, close - open - 1);
}

struct builder;

struct builder {
    tqappfile& lib;
    LSerror& error;
    std::map<std::string, int32_t> numbers;  // class names (lower case) to numbers
    std::vector<std::unique_ptr<compiledMethod>> compiled;
    std::map<const LSfield*, int> fieldNumbers;
    bool namedEvents = false;  // events sent by name can reach the library's methods
    std::map<std::string, const LSclass*> sources;  // the classes by name (lower case)

    bool failAt(const std::string& file, int line, const std::string& message, int column = 0)
    {
        LSfail(error, file, line, message);
        error.column = column;
        return false;
    }
    bool failCode(const LSclass& c, int line, const char* what, int code)
    {
        return failAt(c.file, line, std::string(what) + " (error " + std::to_string(code) + ")");
    }
    bool storeVariables(const LSclass& c, int32_t number, int32_t kind, const std::vector<LSvariable>& vars);
    bool storeColumns(const LSclass& c, int32_t number);
    bool storeWindow(const LSclass& c, int32_t number);
    bool setProperty(const LSclass& c, wrfmt& format, int field, const LSproperty& p);
    bool compileMethod(const LSclass& c, int32_t number, int item, const LSmethod& m);
    bool makeClass(const LSclass& c);
    bool storeItems(const LSclass& c);
    bool storeConnections(const LSclass& c);
    bool linkClass(const LSclass& c);
    bool inheritProperties(const LSclass& c);
    void addOwnSections(int32_t number, std::vector<int>& own);
    bool storeSearchLines(const LSclass& c);
    bool compileMethods(const LSclass& c);
    bool checkMethod(const compiledMethod& m);
    std::string nearestInMethod(const LSclass& c, const LSmethod& m, size_t line, int column, const std::string& message);
    void namesInScope(const LSclass& c, const LSmethod& m, std::vector<std::string>& out);
};

// What a method of the class can name: its parameters and locals, the variables of the class,
// its superclasses and its task class, and the columns of the file classes.
void builder::namesInScope(const LSclass& c, const LSmethod& m, std::vector<std::string>& out)
{
    for (const auto* group : {&m.parameters, &m.locals})
        for (const LSvariable& v : *group)
            out.push_back(v.name);
    std::set<const LSclass*> seen;
    std::vector<const LSclass*> classes{&c};
    for (size_t k = 0; k < classes.size(); ++k) {
        const LSclass* x = classes[k];
        if (!seen.insert(x).second)
            continue;
        for (const auto* group : {&x->classVars, &x->instanceVars, &x->taskVars})
            for (const LSvariable& v : *group)
                out.push_back(v.name);
        for (const std::string* link : {&x->superclass, &x->taskClass}) {
            auto up = sources.find(LSlower(*link));
            if (up != sources.end())
                classes.push_back(up->second);
        }
    }
    for (const auto& [name, cls] : sources)
        if (cls->kind == LIBkindFile)
            for (const LSvariable& column : cls->columns) {
                out.push_back(column.name);
                out.push_back(cls->name + "." + column.name);
            }
}

// " (nearest known: ...)" for a word of a method line that names nothing: a command, a function
// (a word before "("), a notation name, a constant or a variable, as the word looks.
std::string builder::nearestInMethod(const LSclass& c, const LSmethod& m, size_t line, int column,
                                     const std::string& message)
{
    const std::string word = quotedWord(message);
    if (word.empty() || line >= m.lines.size())
        return std::string();
    if (message.find("names no command") != std::string::npos)
        return LSnearestText(word, LScommandNames());
    const std::string& text = m.lines[line];
    size_t at = column > 0 ? size_t(column - 1) : text.find(word);
    if (at == std::string::npos || text.compare(at, word.size(), word) != 0)
        at = text.find(word);
    size_t after = at == std::string::npos ? std::string::npos : text.find_first_not_of(" ", at + word.size());
    std::vector<std::string> known;
    // A name known but out of place ("cannot follow here") has no nearer name to offer.
    if (message.find("not known") == std::string::npos && message.find("not a variable") == std::string::npos)
        return std::string();
    if (after != std::string::npos && text[after] == '(' && word[0] != '$') {
        known = LSfunctionNames();
    } else if (word[0] == '$') {
        known = LSnotationNames(LSallNotationIds());
        for (const LSmethod& own : c.methods)
            known.push_back(own.name);
    } else {
        namesInScope(c, m, known);
        if (LSlooksLikeConstant(word))
            for (const std::string& k : LSconstantNamesFor(0))
                known.push_back(k);
        for (const std::string& f : LSfunctionNames())
            known.push_back(f);
    }
    return LSnearestText(word, known);
}

bool builder::storeVariables(const LSclass& c, int32_t number, int32_t kind, const std::vector<LSvariable>& vars)
{
    if (vars.empty())
        return true;
    recdef* def = definitionOf({}, vars);
    if (!def)
        return failCode(c, c.line, "out of memory", ERRnoMemory);
    int e = INSTstoreClassVariableDef(&lib, number, kind, *def);
    RECDEFdelete(def);
    return e == 0 || failCode(c, vars.front().line, "the variables cannot be stored", e);
}

bool builder::storeColumns(const LSclass& c, int32_t number)
{
    if (c.columns.empty())
        return true;
    recdef* def = definitionOf({}, c.columns);
    if (!def)
        return failCode(c, c.line, "out of memory", ERRnoMemory);
    int e = 0;
    APPFMT format(&lib, number, e);
    fldval* slot = e ? nullptr : format.getSlot(FMTslotFileDefinition, true, e);
    if (!slot) {
        RECDEFdelete(def);
        return failCode(c, c.columns.front().line, "the columns cannot be stored", e);
    }
    slot->setRowDef(def, true);
    format.markSlotChanged(FMTslotFileDefinition);
    return true;
}

bool builder::makeClass(const LSclass& c)
{
    int32_t number = 0;
    if (int e = lib.createClass(internal(c.name), c.kind, number))
        return failCode(c, c.line, "the class cannot be made", e);
    numbers[LSlower(c.name)] = number;
    if (!c.description.empty())
        if (int e = lib.setClassDescription(number, internal(c.description)))
            return failCode(c, c.line, "the description cannot be stored", e);
    if (c.hidden)
        lib.setClassFlags(number, lib.getClassFlags(number) | LIBflagHidden);
    if (c.startup) {
        fldval name;
        name.setChar(internal(c.name), 0);
        if (int e = lib.writeLibraryColumn(settingStartupTask, name, true))
            return failCode(c, c.line, "the start-up task cannot be set", e);
    }
    for (const auto& [level, text] : c.passwords) {
        int e = lib.setPasswordName(level, internal(text));
        if (!e && level > 0)
            e = lib.setPasswordLevel(level, level);
        if (e)
            return failCode(c, c.passwordLine, "the password cannot be stored", e);
    }
    if (!c.service.empty()) {
        int e = 0;
        taskfmt format(&lib, number, &e);
        fldvalbuf value, taken;
        value.setChar(internal(c.service), 0);
        if (e || !format.property(TASKpropServiceName, 9, &value, false, false, taken) || taken.getLong() != 1)
            return failAt(c.file, c.serviceLine, "the service name \"" + c.service + "\" cannot be used");
        format.saveClass(true);
    }
    return storeColumns(c, number) && storeVariables(c, number, REFkindClassVar, c.classVars) &&
           storeVariables(c, number, REFkindInstanceVar, c.instanceVars) &&
           storeVariables(c, number, REFkindTaskVar, c.taskVars);
}

// Fields, menu lines and toolbar controls, once every class is linked: their data names and
// texts name what a user designing the class can name, its task's and superclasses' variables
// among them.
bool builder::storeItems(const LSclass& c)
{
    int32_t number = numbers[LSlower(c.name)];
    return storeWindow(c, number) && LSstoreMenu(lib, c, number, fieldNumbers, error) &&
           LSstoreToolbar(lib, c, number, fieldNumbers, error);
}

// A file class's connections, once every file class exists: each names another file class.
bool builder::storeConnections(const LSclass& c)
{
    if (c.connects.empty())
        return true;
    // The builder changes the class as its maker: at the master level, whatever the library's
    // passwords say later.
    struct masterLevel {
        tqappfile& lib;
        int16_t kept;
        explicit masterLevel(tqappfile& l) : lib(l), kept(l.accessLevel) { lib.accessLevel = 0; }
        ~masterLevel() { lib.accessLevel = kept; }
    } master(lib);
    int e = 0;
    filefmt format(&lib, numbers[LSlower(c.name)], &e);
    for (const auto& [name, line] : c.connects) {
        auto found = numbers.find(LSlower(name));
        if (found == numbers.end() || lib.getClassKind(found->second) != LIBkindFile || LSsameName(name, c.name))
            return failAt(c.file, line, "\"" + name + "\" is not another file class of the library");
        const int32_t target = lib.getFileClassNumber(found->second);
        if (format.isConnected(target))
            return failAt(c.file, line, "the file class connects to \"" + name + "\" twice");
        if (!e)
            e = format.setConnection(target, true);
        if (e || !format.isConnected(target))
            return failCode(c, line, "a file class connects to at most 12 others", e);
    }
    return format.saveClass(true) == 0 || failAt(c.file, c.line, "the connections cannot be stored");
}

// The properties a class (field 0) or a field answers, for the names a message offers.
std::vector<int> answeredProperties(wrfmt& format, int field)
{
    std::vector<int> out;
    for (int id : LSallNotationIds()) {
        fldvalbuf result;
        if (field ? format.fieldAttribute(field, id, 0, 0, nullptr, result) : format.classAttribute(id, 0, 0, nullptr, result))
            out.push_back(id);
    }
    return out;
}

// A property of the class (field 0) or of a field.
bool builder::setProperty(const LSclass& c, wrfmt& format, int field, const LSproperty& p)
{
    fldvalbuf value, result;
    LSpropertyValue(p, value);
    bool handled = field ? format.fieldAttribute(field, p.id, 9, 0, &value, result)
                         : format.classAttribute(p.id, 9, 0, &value, result);
    if (handled && result.getLong() == 1)
        return true;
    if (!handled) {
        fldvalbuf ignored;
        const bool known = field ? format.fieldAttribute(field, p.id, 0, 0, nullptr, ignored)
                                 : format.classAttribute(p.id, 0, 0, nullptr, ignored);
        if (!known) {
            const std::string kind = field ? LSfieldKindWord(format.fieldKind()) : std::string();
            const bool vowel = !kind.empty() && std::string_view("aeiou").find(kind[0]) != std::string_view::npos;
            const std::string what = field ? (vowel ? "an " : "a ") + kind + " field" : "the class";
            const std::vector<int> taken = answeredProperties(format, field);
            std::vector<std::string> near = LSnearestNames(p.name, LSnotationNames(taken));
            // A property it takes that says the same thing under another name ($colcount of a
            // running list, the stored list's $gridcolumns).
            for (int id : LSpropertiesDescribedAlike(p.id, taken))
                if (near.size() < 4 && std::find(near.begin(), near.end(), LSnotationName(id)) == near.end())
                    near.push_back(LSnotationName(id));
            std::string offer;
            for (const std::string& n : near)
                offer += (offer.empty() ? " (nearest it takes: " : ", ") + n;
            return failAt(c.file, p.line, what + " takes no property " + LSpropertyShown(p) + (offer.empty() ? "" : offer + ")"));
        }
    }
    return failAt(c.file, p.line, "property " + LSpropertyShown(p) + " cannot be set to \"" + p.written + "\"");
}

bool builder::storeWindow(const LSclass& c, int32_t number)
{
    if (c.kind != LIBkindWindow && c.kind != LIBkindReport && c.kind != LIBkindRemoteForm)
        return true;
    int e = 0;
    std::unique_ptr<wrfmt> format(c.kind == LIBkindRemoteForm ? new WRFMTremote(&lib, number, &e)
                                                              : new wrfmt(&lib, number, c.kind == LIBkindReport, &e));
    if (e)
        return failCode(c, c.line, "the class cannot be read", e);
    if (c.titleLine && !format->setTitleText(reinterpret_cast<const unsigned char*>(c.title.data()), int32_t(c.title.size())))
        return failAt(c.file, c.titleLine, "the title does not fit or does not read");
    for (const LSproperty& p : c.properties)
        if (!setProperty(c, *format, 0, p))
            return false;
    for (const LSfield& f : c.fields) {
        if ((e = WRFMTaddField(*format, f.kind, true, f.top, f.left, f.height, f.width, 0)) == WRerrNotAllowed)
            return failAt(c.file, f.line, std::string(c.kind == LIBkindReport ? "a report class" : "a window class") +
                                              " takes no " + LSfieldKindWord(f.kind) + " field (docs/language.md lists the kinds each takes)");
        if (e != 0)
            return failCode(c, f.line, "the field cannot be added", e);
        int field = format->currentField();
        fieldNumbers[&f] = field;
        // A field written in the source looks as one placed in a design window does.
        if (c.kind != LIBkindReport)
            WINSTkindDefaults(f.kind, *format);
        if (!f.container.empty()) {
            int container = 0;
            for (const LSfield& other : c.fields)
                if (&other != &f && LSsameName(other.name, f.container) && fieldNumbers.count(&other))
                    container = fieldNumbers[&other];
            if (!container)
                return failAt(c.file, f.containerLine, "no field \"" + f.container + "\" before this one");
            WRFMTsetFieldContainer(*format, container, f.containerTab);
        }
        format->setLineText(field, internal(f.name));
        if (!f.data.empty() &&
            format->setFieldDataName(reinterpret_cast<const unsigned char*>(f.data.data()), int32_t(f.data.size())) != 0)
            return failAt(c.file, f.dataLine, "\"" + f.data + "\" names no column or variable");
        // The properties first: one of them (a calculated field's) sets how the text is read,
        // and clears a text set before it.
        for (const LSproperty& p : f.properties)
            if (p.id > 0 && !setProperty(c, *format, field, p))
                return false;
        // A component's own properties, in the order written, once the field names its library
        // and component (a name is looked up there) wherever those lines stand.
        std::vector<LSproperty> ownProperties;
        for (const LSproperty& p : f.properties) {
            if (p.id > 0)
                continue;
            if (f.kind != LSfieldKindOfName("component"))
                return failAt(c.file, p.line, "property " + p.name + " is a component's own: only a component field takes it");
            ownProperties.push_back(p);
            if (p.id == 0) {
                std::string why;
                const int32_t number = LScomponentPropertyNumber(format->fieldColumnBytes(WRfldComponentLibrary),
                                                                 format->fieldColumnBytes(WRfldComponentName), p.name, why);
                if (!number)
                    return failAt(c.file, p.line, why);
                ownProperties.back().id = -number;
            }
        }
        std::vector<const LSproperty*> ofComponent;
        for (const LSproperty& p : ownProperties)
            ofComponent.push_back(&p);
        if (!ofComponent.empty() && !LSstoreComponentProperties(*format, ofComponent))
            return failAt(c.file, ofComponent.front()->line, "the component's properties do not fit in the field");
        if (f.hasText &&
            !WRFMTsetFieldText(*format, reinterpret_cast<const unsigned char*>(f.text.data()), int32_t(f.text.size())))
            return failAt(c.file, f.textLine, "the field's text does not read");
    }
    return true;
}

// Superclass and task class, once every class exists. A class that names no task class has its
// superclass's, as inheritance gives it later; its fields need it before that.
bool builder::linkClass(const LSclass& c)
{
    int32_t number = numbers[LSlower(c.name)];
    const LSclass* from = &c;
    for (size_t n = 0; from && from->taskClass.empty() && n < sources.size(); ++n) {
        auto up = sources.find(LSlower(from->superclass));
        from = up == sources.end() ? nullptr : up->second;
    }
    const std::string none;
    const std::pair<const std::string*, int> links[] = {{&c.superclass, LIBcolSuperclass},
                                                        {from ? &from->taskClass : &none, LIBcolTaskClass}};
    for (const auto& [name, column] : links) {
        if (name->empty())
            continue;
        bool local = name->find('.') == std::string::npos;
        if (local && !numbers.count(LSlower(*name)))
            return failAt(c.file, c.line, "no class \"" + *name + "\" in the library");
        fldval v;
        v.setChar(internal(*name), 0);
        if (int e = lib.writeClassColumn(number, column, v))
            return failCode(c, c.line, "the class cannot be linked", e);
    }
    return true;
}

// The sections a report class's source gives it are its own: their ids (213 + type - 1 for the
// types 1 to 17, 237 + type - 18 for 18 to 24) are not inherited.
void builder::addOwnSections(int32_t number, std::vector<int>& own)
{
    constexpr int markerKind = 80, sectionColumn = 22, lastInheritable = 24;
    int e = 0;
    wrfmt format(&lib, number, true, &e);
    if (e)
        return;
    for (WRFMTsetCurrentField(format, 0); WRFMTnextField(format);) {
        const int type = format.fieldKind() == markerKind ? int(format.fieldLong(sectionColumn)) : 0;
        if (type >= 1 && type <= lastInheritable)
            own.push_back(type <= 17 ? 212 + type : 219 + type);
    }
}

// A subclass takes every class property it can inherit but those its source sets, once its
// superclass has taken its own (the classes come here superclasses first).
bool builder::inheritProperties(const LSclass& c)
{
    if (c.superclass.empty() || c.superclass.find('.') != std::string::npos)
        return true;
    std::vector<int> own;
    constexpr int titleId = 400, designTaskId = 160;
    if (c.titleLine)
        own.push_back(titleId);
    if (!c.taskClass.empty())
        own.push_back(designTaskId);
    for (const LSproperty& p : c.properties)
        own.push_back(p.id);
    if (c.kind == LIBkindReport)
        addOwnSections(numbers[LSlower(c.name)], own);
    int e = 0;
    std::unique_ptr<APPFMT> format(APPFMTnewFormatForClass(&lib, numbers[LSlower(c.name)], e));
    if (e || !format)
        return failCode(c, c.superclassLine, "the class cannot take its superclass's properties", e);
    format->inheritAllBut(own);
    format->saveClass(true);
    return true;
}

// A search class's lines, once every file class exists: fields are resolved and calculations
// tokenized in the class's context, as its methods' are.
bool builder::storeSearchLines(const LSclass& c)
{
    if (c.searchLines.empty())
        return true;
    int e = 0;
    searchfmt format(&lib, numbers[LSlower(c.name)], e);
    if (e)
        return failCode(c, c.line, "the search class cannot be read", e);
    RECREF ctx = format.context();
    int n = 0;
    for (const LSsearchLine& l : c.searchLines) {
        srchline line;
        line.kind = int16_t(l.kind);
        if (!l.field.empty()) {
            str255 name = internal(l.field);
            if (!DMresolveName(ctx, name, line.field, false) || !line.field.getKind())
                return failAt(c.file, l.line, "no field \"" + l.field + "\" here");
        }
        if (l.kind == SRCHcomment) {
            size_t length = std::min<size_t>(l.text.size(), SRCHvalueCapacity);
            std::copy_n(l.text.data(), length, line.value);
            line.valueLength = int16_t(length);
            line.form = SRCHformComment;
        } else if (!l.text.empty()) {
            handle h;
            tokbuf out{&h, 0};
            int32_t end = int32_t(l.text.size()), es = 0, ee = 0;
            if (int r = TOKtokenize(ctx, reinterpret_cast<const uint8_t*>(l.text.data()), 0, end, nullptr, es, ee, out))
                return failAt(c.file, l.line, "the calculation does not parse (error " + std::to_string(r) + ")");
            int32_t limit = l.kind == SRCHcalculation ? SRCHvalueCapacity : SRCHmaxOperand;
            if (h.length() > limit)
                return failAt(c.file, l.line, "the calculation is too long for a search line");
            std::copy_n(h.data(), h.length(), line.value);
            line.valueLength = int16_t(h.length());
            line.form = 1;  // a calculation
            line.quoted = l.kind != SRCHcalculation;
        }
        format.lines.setLine(++n);
        format.lines.writeLine(line);
        if (l.kind == SRCHand || l.kind == SRCHor)
            format.lines.lines[size_t(n - 1)].level = l.level;
    }
    if ((e = format.saveClass(true)) != 0)
        return failCode(c, c.line, "the search lines cannot be stored", e);
    return true;
}

bool builder::compileMethods(const LSclass& c)
{
    int32_t number = numbers[LSlower(c.name)];
    for (const LSmethod& m : c.methods)
        if (!compileMethod(c, number, 0, m))
            return false;
    for (const LSfield& f : c.fields)
        for (const LSmethod& m : f.methods)
            if (!compileMethod(c, number, fieldNumbers[&f], m))
                return false;
    return true;
}

// One method of the class (item 0) or of a field (its number).
bool builder::compileMethod(const LSclass& c, int32_t number, int item, const LSmethod& m)
{
    {
        std::string text;
        for (const std::string& l : m.lines)
            text += l + "\r";
        recdef* locals = definitionOf(m.parameters, m.locals);
        handle code;
        recdef* variables = nullptr;
        COMPresult result;
        int r = INSTFMT2compileForClass(CLASSREF{&lib, number}, locals, text, false, code, variables, result);
        RECDEFdelete(locals);
        if (r != 0) {
            RECDEFdelete(variables);
            size_t at = size_t(result.sourceLine - 1);
            if (result.sourceLine < 1 || at >= m.lineNumbers.size())
                return failAt(c.file, m.line, result.errorText.empty() ? "the method does not compile" : result.errorText);
            int column = result.sourceColumn > 0 ? m.indents[at] + result.sourceColumn : 0;
            const std::string message = result.detail.empty() ? result.errorText : result.detail;
            return failAt(c.file, m.lineNumbers[at], message + nearestInMethod(c, m, at, result.sourceColumn, message), column);
        }
        auto kept = std::make_unique<compiledMethod>();
        kept->cls = &c;
        kept->method = &m;
        kept->number = number;
        kept->code.copyFrom(code);
        kept->sourceLines = result.sourceLines;
        int e = 0;
        if (variables && !(kept->variables = RECDEFinitFrom(*variables, e))) {
            RECDEFdelete(variables);
            return failCode(c, m.line, "out of memory", ERRnoMemory);
        }
        INSTFMT format(&lib, number, e);
        // A new menu line comes with an empty event method: a method of the same name takes its
        // place rather than standing behind it, where a call by its id would never reach it.
        int index = -1;
        bool parens = false;
        if (!e && item && format.selectMethodByNameValue(item, internal(m.name), 0, &parens) &&
            format.isMethodEmpty(item, format.method(), false))
            index = format.method();
        if (index < 0 && !e)
            index = format.allocateMethod(item);
        if (index < 0) {
            RECDEFdelete(variables);
            return failCode(c, m.line, "no room for the method", e ? e : 1);
        }
        format.setPosition(item, index);
        INSTcode stored;
        stored.bytes.assign(reinterpret_cast<const char*>(code.data()), size_t(std::max<int32_t>(code.size(), 0)));
        stored.variables = variables;
        if ((e = format.setMethodName(internal(m.name))) != 0 || (e = format.setLineData(stored, variables != nullptr)))
            return failCode(c, m.line, "the method cannot be stored", e);
        if (m.publication) {
            format.setPublicationKind(item, index, m.publication, true);
            // A notation name or a reserved word is never an operation: say so rather than
            // publish nothing.
            if (format.getPublicationKind(item, index, false) != m.publication)
                return failAt(c.file, m.line, "the method " + m.name + " cannot be published: its name is a notation name or a reserved word");
        }
        compiled.push_back(std::move(kept));
    }
    return true;
}

// What a method's lines name must be there when it runs: checked once every method is stored.
bool builder::checkMethod(const compiledMethod& m)
{
    COMPresult result;
    if (INSTFMT2checkMethod(CLASSREF{&lib, m.number}, m.variables, m.code, result, namedEvents) == 0)
        return true;
    const LSmethod& method = *m.method;
    size_t stored = size_t(result.errorLine - 1);
    size_t at = stored < m.sourceLines.size() ? size_t(m.sourceLines[stored] - 1) : method.lines.size();
    if (at >= method.lines.size())
        return failAt(m.cls->file, method.line, result.errorText);
    // The word at fault in its line, or in a line that continues it; the command itself when
    // no word is named.
    int column = method.indents[at] + 1;
    for (size_t k = at; !result.errorWord.empty() && k < method.lines.size(); ++k) {
        size_t p = method.lines[k].find(result.errorWord);
        if (p != std::string::npos) {
            at = k;
            column = method.indents[k] + int(p) + 1;
            break;
        }
        if (method.lines[k].empty() || method.lines[k].back() != '&')
            break;
    }
    return failAt(m.cls->file, method.lineNumbers[at], result.errorText, column);
}

std::string temporaryBeside(const std::string& target)
{
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    return folder + "." + name + ".building-" + std::to_string(::getpid()) + ".lbs";
}

}  // namespace


namespace {

// What holds for the classes together: one start-up task, and superclass chains within the
// library that end (a chain that comes back to a class would be walked without end by
// inheritance).
bool checkTogether(const std::vector<LSclass>& classes, LSerror& error)
{
    const LSclass* startup = nullptr;
    std::map<std::string, const LSclass*> byName;
    for (const LSclass& c : classes) {
        byName[LSlower(c.name)] = &c;
        if (!c.passwords.empty() && !c.startup)
            return LSfail(error, c.file, c.passwordLine, "passwords belong to the start-up task class");
        if (!c.startup)
            continue;
        if (startup)
            return LSfail(error, c.file, c.startupLine, "the library has a start-up task already (" + startup->name + ")");
        startup = &c;
    }
    auto superOf = [&](const LSclass* c) -> const LSclass* {
        if (c->superclass.empty() || c->superclass.find('.') != std::string::npos)
            return nullptr;
        auto at = byName.find(LSlower(c->superclass));
        return at == byName.end() ? nullptr : at->second;
    };
    for (const LSclass& c : classes) {
        std::string chain = c.name;
        std::set<const LSclass*> seen{&c};
        for (const LSclass* s = superOf(&c); s; s = superOf(s)) {
            chain += ", " + s->name;
            if (s == &c)
                return LSfail(error, c.file, c.superclassLine,
                            "the superclass chain of " + c.name + " comes back to it (" + chain + ")");
            if (!seen.insert(s).second)
                break;  // a cycle further up, which its own classes report
        }
    }
    return true;
}

// The classes ordered so that a superclass of the library comes before its subclasses (the
// chains end: checkTogether saw to that).
std::vector<const LSclass*> superclassesFirst(const std::vector<LSclass>& classes)
{
    std::map<std::string, const LSclass*> byName;
    for (const LSclass& c : classes)
        byName[LSlower(c.name)] = &c;
    auto depth = [&](const LSclass* c) {
        int n = 0;
        while (!c->superclass.empty() && n < int(classes.size())) {
            auto at = byName.find(LSlower(c->superclass));
            if (at == byName.end())
                break;
            c = at->second;
            ++n;
        }
        return n;
    };
    std::vector<std::pair<int, const LSclass*>> ranked;
    for (const LSclass& c : classes)
        ranked.emplace_back(depth(&c), &c);
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const LSclass*> out;
    for (const auto& r : ranked)
        out.push_back(r.second);
    return out;
}

// Components and remote forms send events by name: a library that holds one may name events
// no constant has.
bool sendsNamedEvents(const std::vector<LSclass>& classes)
{
    for (const LSclass& c : classes) {
        if (c.kind == LIBkindRemoteForm)
            return true;
        for (const LSfield& f : c.fields)
            if (f.kind == LSfieldKindOfName("component"))
                return true;
    }
    return false;
}

}  // namespace

namespace {

// A published method whose return type the web service cannot describe (a return line without a
// calculation, or return lines of different types) is left out of its service, which the design
// environment's list of the service's errors shows: the builder says so too. The library is
// still built.
void noteServiceOperations(tqappfile& lib, const std::vector<LSclass>& classes,
                           const std::map<std::string, int32_t>& numbers, std::vector<LSerror>& warnings)
{
    lib.webServices.reset();
    const WSlisthead& head = WSlistOf(lib);
    for (const webservice* ws = head.first; ws; ws = ws->next)
        for (const WSerror& e : ws->errors) {
            if (e.number != WSerrNoReturnType)
                continue;
            for (const LSclass& c : classes) {
                auto n = numbers.find(LSlower(c.name));
                if (n == numbers.end() || n->second != e.definingClass)
                    continue;
                int line = c.line;
                for (const LSmethod& m : c.methods)
                    if (LSlower(m.name) == LSlower(e.method))
                        line = m.line;
                std::string why = e.extra.empty() ? e.message : e.extra;
                if (!why.empty())
                    why[0] = char(std::tolower(static_cast<unsigned char>(why[0])));
                LSerror w;
                LSfail(w, c.file, line,
                     "the method " + e.method + " is left out of the service " + ws->name + ": " + why);
                warnings.push_back(std::move(w));
            }
        }
    lib.webServices.reset();
}

}  // namespace

int LSbuildLibrary(const std::vector<LSclass>& classes, const std::string& libraryFile, LSerror& error,
                   std::vector<LSerror>* warnings)
{
    if (!checkTogether(classes, error))
        return 1;
    std::string temporary = temporaryBeside(libraryFile);
    ::unlink(temporary.c_str());
    bool ok = false;
    {
        tqappfile lib;
        LIBopenArgs args;
        args.create = true;
        args.setUp = true;
        // Nothing reads the temporary file before it is renamed into place, so its commits need
        // no syncs: it is synced once when it is done.
        args.writtenWhole = true;
        bool converted = false;
        if (int e = lib.open(str255(temporary.c_str(), STRtagOs), FILEfolder(), args, converted)) {
            LSfail(error, libraryFile, 0, "the library cannot be made (error " + std::to_string(e) + ")");
            ::unlink(temporary.c_str());
            return 1;
        }
        builder b{lib, error, {}, {}, {}, false, {}};
        b.namedEvents = sendsNamedEvents(classes);
        for (const LSclass& c : classes)
            b.sources[LSlower(c.name)] = &c;
        // File classes first, so that every method can name their columns: while the library
        // is built it is one of the open libraries, and its file classes are variable groups.
        LIBappendOpenLibrary(&lib);
        ok = true;
        for (int pass = 0; pass < 2 && ok; ++pass) {
            for (const LSclass& c : classes)
                if ((c.kind == LIBkindFile) == (pass == 0) && !(ok = b.makeClass(c)))
                    break;
            for (const LSclass& c : classes)
                if (ok && pass == 0 && c.kind == LIBkindFile && !(ok = b.storeConnections(c)))
                    break;
            if (ok && pass == 0) {
                lib.saveChangedClasses();
                lib.notifyFileClasses();
            }
        }
        for (const LSclass& c : classes)
            if (ok && !(ok = b.linkClass(c)))
                break;
        for (const LSclass& c : classes)
            if (ok && !(ok = b.storeItems(c)))
                break;
        for (const LSclass* c : superclassesFirst(classes))
            if (ok && !(ok = b.inheritProperties(*c)))
                break;
        for (const LSclass& c : classes)
            if (ok && !(ok = b.storeSearchLines(c)))
                break;
        for (const LSclass& c : classes)
            if (ok && !(ok = LSstoreSqlClass(lib, b.numbers[LSlower(c.name)], c, error)))
                break;
        for (const LSclass& c : classes)
            if (ok && !(ok = b.compileMethods(c)))
                break;
        for (const auto& m : b.compiled)
            if (ok && !(ok = b.checkMethod(*m)))
                break;
        lib.saveChangedClasses();
        std::vector<LSerror> notes;
        if (ok)
            noteServiceOperations(lib, classes, b.numbers, notes);
        if (warnings)
            warnings->insert(warnings->end(), notes.begin(), notes.end());
        // Its groups go with the library object at the end of this block.
        LIBremoveOpenLibrary(&lib);
        lib.close();
    }
    if (ok && (os::syncFile(temporary) != 0 || std::rename(temporary.c_str(), libraryFile.c_str()) != 0 ||
               os::syncFolderOf(libraryFile) != 0)) {
        LSfail(error, libraryFile, 0, "the library cannot be written");
        ok = false;
    }
    if (!ok)
        ::unlink(temporary.c_str());
    return ok ? 0 : 1;
}

void LSpropertyValue(const LSproperty& p, fldval& value)
{
    // A constant goes as itself: a property that takes only the constants of its group tells
    // them from plain numbers.
    if (p.constant > 0) {
        value.setConst(int16_t(p.constant));
        return;
    }
    bool number = !p.value.empty() && p.value.size() < 10 &&
                  p.value.find_first_not_of("0123456789", p.value[0] == '-' ? 1 : 0) == std::string::npos &&
                  p.value != "-";
    if (number)
        value.setLong(std::stoi(p.value));
    else
        value.setCharData(STRtagInternal, p.value.data(), int32_t(p.value.size()), 0);
}

bool LSstoreComponentProperties(wrfmt& format, const std::vector<const LSproperty*>& properties)
{
    crb* record = WRFMTfieldRecordAt(format, true);
    if (!record)
        return false;
    crb* row = record->heldRow(EXTFLDcolComponentRow, true);
    if (!row)
        return false;
    // A row made here: the field is a plain component field.
    if (row->colCount() < EXTFLDrowBaseKind || row->getLong(EXTFLDrowBaseKind) == 0)
        row->setLong(EXTFLDrowBaseKind, EXTbasePlain);
    // The directory, then one value per id in its order; a property written twice keeps its last value.
    std::vector<int32_t> ids;
    std::vector<const LSproperty*> values;
    for (const LSproperty* p : properties) {
        const int32_t id = -p->id;
        auto at = std::find(ids.begin(), ids.end(), id);
        if (at == ids.end()) {
            ids.push_back(id);
            values.push_back(p);
        } else {
            values[size_t(at - ids.begin())] = p;
        }
    }
    const std::string directory = EXTFLDdirectoryBytes(ids);
    fldval* dir = row->getFieldVal(EXTFLDrowDirectory, true);
    if (!dir)
        return false;
    dir->setData(fftBinary, directory.data(), int32_t(directory.size()), 0);
    for (size_t k = 0; k < values.size(); ++k) {
        fldval* v = row->getFieldVal(EXTFLDrowDirectory + 1 + int(k), true);
        if (!v)
            return false;
        // The value as the component takes it: a number (a constant gives its value) or text.
        LSproperty plain = *values[k];
        plain.constant = 0;
        LSpropertyValue(plain, *v);
        v->makeOwnCopy();
    }
    return true;
}
