// The numbered service operations: see designsvc.h. The operations on classes and class lists are
// in designsvcclasses.cpp; here the settings, switches, recent lists, data files, web-service
// interfaces and design tools.
#include "notation/designsvc.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "calc/valueref.h"
#include "core/config.h"
#include "core/errnums.h"
#include "core/errors.h"
#include "core/keys.h"
#include "core/services.h"
#include "core/strings.h"
#include "core/texts.h"
#include "datafile/check.h"
#include "datafile/directory.h"
#include "datafile/dmforwards.h"
#include "datafile/filemanager.h"
#include "library/datafiles.h"
#include "library/errnums.h"
#include "library/idetable.h"
#include "library/libfile.h"
#include "library/openlibs.h"
#include "library/webservices.h"
#include "notation/designcalls.h"
#include "notation/designitem.h"
#include "notation/designsvcops.h"
#include "notation/errnums.h"
#include "notation/libraryitem.h"
#include "notation/names.h"
#include "notation/params.h"
#include "notation/services.h"
#include "notation/stepitems.h"
#include "platform/msgbox.h"
#include "rows/qlist.h"
#include "values/fldval.h"

namespace {

constexpr int groupPlacement = 1, keyPlacementTexts = 1004, keyPlacementFlag = 1002;
constexpr int objectWithAction = 5, ideReceiver = 9;
constexpr int32_t commandObjectAction = 5985, argumentObjectAction = 978;
constexpr int groupDesignTexts = 8;
constexpr int groupWidthSetting = 508, keyWidthSetting = 4;
constexpr int textRemoveRecent = 1592;
constexpr int32_t commandHeadA = 1529;

std::string textOf(const strxxx& s) { return std::string(reinterpret_cast<const char*>(s.chars()), size_t(s.length())); }

void setText(fldval& result, const strxxx& text)
{
    result.setChar(text, 0);
    result.makeOwnCopy();
}

// The key of settings group 8 for a setting number of operation 50; 0 for none.
int designTextKey(int32_t n)
{
    static const int keys[] = {1002, 1010, 1004, 1006, 1003, 1008, 1001, 1009, 1005, 1007, 1011, 1013};
    if (n >= 1 && n <= 12)
        return keys[n - 1];
    return n == 32 ? 1014 : n == 33 ? 1015 : 0;
}

// A switch set from a flag; answers its old value.
int32_t swapSwitch(uint8_t& stored, int32_t flag)
{
    const int32_t old = stored;
    stored = flag != 0;
    return old;
}

// The open data file of that internal name (the first that has it), or null.
DMfileRef* DEXfindOpenFile(const notationparams& params, int n)
{
    str255 name;
    NOTparamText(params, n, name);
    return name.length() ? APPfindDataFile(name) : nullptr;
}

void recentDataFiles(const notationparams& params)
{
    FVALREF ref;
    fldvalbuf holder;
    qlist* list = NOTparamListRef(params, 3, ref, holder);
    if (!list)
        return;
    list->clearAllRows();
    const CFGrecentList& r = CFGrecentDataFiles;
    for (int k = 0; k < r.endCommand - r.firstCommand; ++k) {
        str255 name;
        CFGgetText(r.group, r.firstNameKey + k, name, str255("", STRtagInternal));
        if (name.length() == 0)
            break;
        list->insertRow(0, &name, 0);
    }
    NOTputParam(params, 3, holder);
}

// Removes entry n (from 1) of a recent list: the later entries move up one place.
void removeRecent(const CFGrecentList& r, int n)
{
    const int count = r.endCommand - r.firstCommand;
    if (n < 1 || n > count)
        return;
    for (int k = n - 1; k < count; ++k) {
        str255 path, name;
        if (k + 1 < count) {
            CFGgetText(r.group, r.firstPathKey + k + 1, path, str255("", STRtagInternal));
            CFGgetText(r.group, r.firstNameKey + k + 1, name, str255("", STRtagInternal));
        }
        CFGsetText(r.group, r.firstPathKey + k, path);
        CFGsetText(r.group, r.firstNameKey + k, name);
    }
    CFGsave();
}

void addRecentDataFile(DMfileRef* file)
{
    str255 path;
    DMfileText(file, path, true);
    const str255& name = file->text1;
    const CFGrecentList& r = CFGrecentDataFiles;
    CFGrecentAdd(name, path, r.group, r.firstPathKey, r.firstNameKey, r.firstCommand, r.endCommand);
}

// A message of the data file check: a trace line when asked, else a message box.
void checkReport(const strxxx& text, bool toTrace)
{
    const auto& trace = SVCdebuggerServices().addTraceLine;
    if (toTrace && trace) {
        trace(text, str255("", STRtagInternal), false, false);
        return;
    }
    str255 none;
    WNDmessageBox(WNDboxOk, none, 0, text, 0, 0, 0);
}

// Checks an open data file, its structure and the records and indexes of its file classes; 1
// when nothing is wrong.
int32_t checkDataFile(const notationparams& params)
{
    const bool toTrace = NOTparamLong(params, 4) == 1;
    str255 name;
    NOTparamText(params, 3, name);
    if (toTrace) {
        str255 line;
        RESloadString(NOTtextCheckTraceHead, line);
        line.concat(' ', STRtagNeutral);
        line.concat(name);
        checkReport(line, true);
    }
    DMfileRef* file = DEXfindOpenFile(params, 3);
    if (!file) {
        if (toTrace)
            NOTreportError(true, NOTerrFileNotFound);
        return 0;
    }
    std::vector<int32_t> slots;
    for (int32_t slot = 0; DMdbSlotLookup(file, slot) && slot;) {
        DIRclassInfo info;
        if (DMdbSlotInfo(file, slot, info) == 0 && !info.system)
            slots.push_back(slot);
    }
    const LOCservices& t = SVCserviceTable().locale;
    str255 working;
    RESloadString(NOTtextCheckWorking, working);
    working.insertstr(name);
    const bool opened = t.workingOpen && t.workingOpen(working);
    const int e = DMdbCheck(file, slots, true, true, true, false);
    if (opened && t.workingClose)
        t.workingClose();
    if (e >= 100) {
        NOTreportError(toTrace, e);
        return 0;
    }
    int32_t problems = 0;
    if (file->file)
        for (const DMproblem& p : DMproblemsOf(*file->file))
            if (p.code != DMproblemStart && p.code != DMproblemEnd && p.code != DMproblemInterrupted)
                ++problems;
    if (e == 1 && problems == 0)
        problems = 1;
    str255 text;
    RESloadString(NOTtextCheckProblems, text);
    text.concat(' ', STRtagNeutral);
    text.concat(str255(std::to_string(problems).c_str(), STRtagNeutral));
    checkReport(text, toTrace);
    return e == 0 ? 1 : 0;
}

bool dataFileOp(int32_t op, notationparams& params, fldval& result)
{
    switch (op) {
    case 30: {
        DMfileRef* file = DEXfindOpenFile(params, 3);
        if (file)
            APPcloseDataFile(file, false);
        result.setLong(file ? 1 : 0);
        return true;
    }
    case 32: result.setLong(checkDataFile(params)); return true;
    case 38: recentDataFiles(params); result.setLong(1); return true;
    case 39: {
        const int32_t n = NOTparamLong(params, 3);
        str255 none;
        if (WNDmessageBox(WNDboxNoYes, none, textRemoveRecent, none, 0, 0, 0))
            removeRecent(CFGrecentDataFiles, n);
        return true;
    }
    case 40:
        if (DMfileRef* file = DEXfindOpenFile(params, 3))
            addRecentDataFile(file);
        result.setLong(1);
        return true;
    default: return false;
    }
}

// The design width: asked of the design environment once, unless setting 508/4 turns it off.
void designWidth(fldval& result)
{
    int32_t off = 0;
    if (CFGget(groupWidthSetting, keyWidthSetting, off, 0) != 0)
        return;
    NOTdesignSwitches& s = NOTdesignState();
    if (s.designWidth < 0) {
        fldvalbuf answer;
        BASEsendIdeEvent("$eb_width", &answer, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 8);
        s.designWidth = answer.getLong();
    }
    result.setLong(s.designWidth);
}

// Whether a text is a notation name: the root's, any id's, or a component's member name.
bool isKnownName(const notationparams& params)
{
    fldvalbuf name;
    params.get(3, name);
    str255 text;
    NOTparamText(params, 3, text);
    if (NOTisRootName(text) || NOTidOfName(name) != 0)
        return true;
    const NOTservices& s = NOTserviceTable();
    return s.isComponentMemberName && s.isComponentMemberName(name);
}

void putLong(const notationparams& params, int n, int32_t value)
{
    fldvalbuf v;
    v.setLong(value);
    NOTputParam(params, n, v);
}

// The design environment's window placement (settings group 1) as numbers: the flag, then left,
// top, width and height. A window's own rectangle needs the window layer's instances and is left.
void windowPlacement(const notationparams& params)
{
    const bool ofWindow = NOTparamItem(params, 5, -1) != nullptr && NOTparamLong(params, 6) != 0;
    if (NOTparamLong(params, 3) == 1) {
        CFGsetValue(groupPlacement, keyPlacementFlag, NOTparamLong(params, 4));
        if (!ofWindow && !NOTparamItem(params, 5, -1)) {
            CFGrect r;
            r.left = NOTparamLong(params, 5);
            r.top = NOTparamLong(params, 6);
            r.right = r.left + NOTparamLong(params, 7);
            r.bottom = r.top + NOTparamLong(params, 8);
            CFGsetRect(groupPlacement, r);
        }
        CFGsave();
        return;
    }
    int32_t flag = 1;
    CFGget(groupPlacement, keyPlacementFlag, flag, 1);
    putLong(params, 4, flag);
    if (ofWindow)
        return;
    CFGrect r;
    CFGgetRect(groupPlacement, r);
    putLong(params, 5, r.left);
    putLong(params, 6, r.top);
    putLong(params, 7, r.right - r.left);
    putLong(params, 8, r.bottom - r.top);
}

// Design environment object 5's action, or whether there is one to run.
void objectFiveAction(const notationparams& params, fldval& result)
{
    if (!BASEfindIdeObject(objectWithAction)) {
        result.setLong(0);
        return;
    }
    if (NOTparamLong(params, 3) == 1) {
        result.setLong(1);
        return;
    }
    BASEideCommand(commandObjectAction, argumentObjectAction);
}

// The files of a list (name, then type) opened each by its type, first of all the main queue's
// work; the command owns the list's copy.
void queueFileList(notationparams& params)
{
    fldvalbuf value;
    params.get(3, value);
    if (value.type() != fftList)
        return;
    if (qlist* list = value.getList(true, true, false))
        NOTqueueCommand(ACMDopenFilesByType, list, 0, true);
}

bool settingsOp(int32_t op, notationparams& params, fldval& result)
{
    NOTdesignSwitches& s = NOTdesignState();
    switch (op) {
    case 16: objectFiveAction(params, result); return true;
    case 21: windowPlacement(params); return true;
    case 50: {
        str255 text;
        if (int key = designTextKey(NOTparamLong(params, 3)))
            CFGgetText(groupDesignTexts, key, text, str255("", STRtagInternal));
        setText(result, text);
        return true;
    }
    case 54: {
        const int key = keyPlacementTexts + NOTparamLong(params, 4);
        str255 text;
        if (NOTparamLong(params, 3) != 0) {
            NOTparamText(params, 5, text);
            CFGsetText(groupPlacement, key, text);
            CFGsave();
        } else {
            CFGgetText(groupPlacement, key, text, str255("", STRtagInternal));
            setText(result, text);
        }
        return true;
    }
    case 57: result.setLong(APPlibOptionFlag() ? 1 : 0); return true;
    case 58: designWidth(result); return true;
    case 63: result.setLong(swapSwitch(s.pumpSwitch, NOTparamLong(params, 3))); return true;
    case 64: result.setLong(swapSwitch(s.listSwitch, NOTparamLong(params, 3))); return true;
    case 65: SVCtell(SVCserviceTable().commands.updateMenuStates); return true;
    case 66: queueFileList(params); return true;
    case 67: result.setLong(KEYisAltDown(true) || KEYisCtrlDown(true)); return true;
    case 101: s.fieldDefaultNumber = NOTparamLong(params, 3); return true;
    case 102: result.setLong(1); return true;
    case 103: s.foregroundSwitch = NOTparamLong(params, 3) != 0; return true;
    case 105: NOTqueueCommand(commandHeadA, nullptr, 0, true); return true;
    case 109: result.setLong(isKnownName(params) ? 1 : 0); return true;
    case 130: NOTqueueCommand(NOTparamLong(params, 3), nullptr, 0, false); return true;
    case 131: result.setLong(32); return true;
    case 55: {
        // The item and the two numbers go to the design environment's receiver.
        std::unique_ptr<notationitem> item = NOTparamItem(params, 3, -1);
        fldvalbuf first, second;
        params.get(4, first);
        params.get(5, second);
        BASEsendIdeEvent("$v4_devappregister", nullptr, nullptr, item.get(), &first, &second, nullptr, nullptr,
                         ideReceiver);
        return true;
    }
    case 138: {
        fldvalbuf value;
        params.get(3, value);
        BASEsendIdeEvent("$v4_setsuppressapp", nullptr, nullptr, nullptr, &value, nullptr, nullptr, nullptr, ideReceiver);
        result.setLong(1);
        return true;
    }
    case 139: s.followReferences = NOTparamLong(params, 3) != 0; result.setLong(1); return true;
    default: return false;
    }
}

// The web-service interfaces of the library of parameter 3, by the name of parameter 4.
bool webServiceOp(int32_t op, notationparams& params, fldval& result)
{
    if (!(op >= 111 && op <= 124) && op != 135)
        return false;
    tqappfile* library = NOTparamLibrary(params, 3);
    if (!library)
        return true;
    WSlisthead& head = WSlistOf(*library);
    str255 nameText;
    NOTparamText(params, 4, nameText);
    nameText.convertCharset(STRtagInternal);
    const std::string name = textOf(nameText);
    auto giveList = [&](qlist* list) {
        if (!list)
            list = new qlist(LSTstandard);
        result.setList(list, true, false);
    };
    switch (op) {
    case 111: giveList(WSgetOperationList(head, name)); break;
    case 112: result.setLong(WSfindInterface(head, name) ? 1 : 0); break;
    case 115: WSsetChangedFlags(head, name); result.setLong(1); break;
    case 117: {
        const int which = params.count() >= 5 ? NOTparamLong(params, 5) : 0;
        if (!WSgetStoredValue(head, name, which, result))
            result.setNull(28, 0);
        break;
    }
    case 118: giveList(WSgetSecondList(head, name)); break;
    case 119: giveList(WSlistInterfaces(head)); break;
    case 120: WSrefreshAll(head); break;
    case 121: giveList(WSgetThirdList(head, name)); break;
    case 123: {
        fldvalbuf value;
        params.get(5, value);
        const int which = params.count() >= 6 ? NOTparamLong(params, 6) : 0;
        result.setLong(WSsetStoredValue(head, name, which, value) ? 1 : 0);
        break;
    }
    case 116: WSapplyLibraryName(name, textOf(library->internalName)); break;
    case 124: {
        // The remote task class of parameter 5.
        str255 className;
        NOTparamText(params, 5, className);
        int32_t number = 0;
        int kind = 0;
        if (library->findClassByName(className, number, kind, true, true) && kind == LIBkindRemoteTask)
            WSfindTaskMethod(*library, number, name);
        break;
    }
    case 113:
    case 122: result.setLong(0); break;
    default:
        // Updating an operation by its row and running a request need the remote task layer's
        // part of the interfaces.
        break;
    }
    return true;
}

// Shows items in the inspector: the items of a list's column 5 (11 when it has 11 or more
// columns) with 4 set, else the one item; 5 set brings the inspector forward.
void inspect(const notationparams& params)
{
    const NOTservices& s = NOTserviceTable();
    if (!s.inspectItems)
        return;
    std::vector<std::pair<RECREF, notationitem*>> items;
    auto add = [&](notationitem* item) {
        if (!item)
            return;
        RECREF ctx;
        item->getContextRecord(ctx, false);
        items.emplace_back(ctx, item);
    };
    const bool fromList = NOTparamLong(params, 4) == 1;
    if (fromList) {
        fldvalbuf value;
        params.get(3, value);
        qlist* list = value.type() == fftList ? value.getList(false, true, false) : nullptr;
        const int column = list && list->colCount() >= 11 ? 11 : 5;
        for (int32_t row = 1; list && row <= list->rowCount(); ++row) {
            fldvalbuf cell;
            list->getColVal(row, column, fftItemRef, 0, cell);
            if (cell.type() == fftItemRef)
                add(cell.getItemRef(true, true));
        }
    } else {
        add(NOTparamItem(params, 3, -1).release());
    }
    s.inspectItems(items, !fromList);
    if (NOTparamLong(params, 5) == 1 && s.inspectorOpen)
        s.inspectorOpen();
}

// The documentation run, the icon file methods and the property inspector.
bool toolOp(int32_t op, notationparams& params, fldval& result)
{
    const NOTservices& s = NOTserviceTable();
    switch (op) {
    case 100: {
        str255 dataFile;
        NOTparamText(params, 3, dataFile);
        dataFile.convertCharset(STRtagOs);
        const bool book = params.count() >= 4 && NOTparamLong(params, 4) != 0;
        if (s.documentationRun)
            s.documentationRun(textOf(dataFile), book);
        result.setLong(1);
        return true;
    }
    case 62:
        if (s.iconFileCall)
            s.iconFileCall(params, result);
        return true;
    case 1: inspect(params); return true;
    case 46: result.setLong(s.inspectorIsOpen && s.inspectorIsOpen() ? 1 : 0); return true;
    case 47:
        if (s.inspectorOpen)
            s.inspectorOpen();
        return true;
    case 104: {
        auto* list = new qlist(LSTtext);
        result.setList(list, true, false);
        std::unique_ptr<notationitem> item = NOTparamItem(params, 3, -1);
        if (item && s.inspectorProperties)
            for (int16_t id : s.inspectorProperties(item.get())) {
                str255 name;
                NOTgetItemName(id, name);
                list->insertRow(0, &name, id);
            }
        return true;
    }
    default: return false;
    }
}

}  // namespace

void NOTreportError(bool asTrace, int error)
{
    str255 text;
    ERRgetText(error, nullptr, text);
    checkReport(text, asTrace);
}

void NOTdesignService(int32_t op, notationparams& params, fldval& result)
{
    if (NOTdesignClassOp(op, params, result) || NOTdesignListOp(op, params, result) || dataFileOp(op, params, result) || settingsOp(op, params, result) ||
        webServiceOp(op, params, result) || toolOp(op, params, result))
        return;
    if (NOTdesignToolMissing(op, result))
        return;
    result.setLong(0);
}

bool NOTdesignItemHasProperty(notationitem* item, int id)
{
    const NOTservices& s = NOTserviceTable();
    if (!item || !s.inspectorProperties)
        return false;
    for (int16_t p : s.inspectorProperties(item))
        if (p == id)
            return true;
    return false;
}
