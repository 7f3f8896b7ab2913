// The command pane's set-up: the pane layout of a command read from the command table's line
// layout, the pane's fields built once per editor, set up for the command of the current line
// (which fields show, their labels, captions and choice lists), and the pane mirrored onto the
// fields of template 199 in the editor's window. See medpane.h.
#include <algorithm>

#include "core/dialogtemplate.h"
#include "core/strings.h"
#include "datafile/dmforwards.h"
#include "exec/errnums.h"
#include "exec/linetext.h"
#include "exec/linereader.h"
#include "fields/field.h"
#include "ide/notationbrowser/notationentry.h"
#include "ide/methodeditor/medfont.h"
#include "ide/methodeditor/medshared.h"
#include "ide/methodeditor/methodeditor.h"
#include "platform/wndcomponents.h"
#include "platform/xwnd.h"
#include "windows/dialogfields.h"
#include "windows/standins.h"

namespace {

// Fields of the pane by what they hold.
bool isCheckBox(int n) { return (n >= 8 && n <= 11) || (n >= 23 && n <= 26) || (n >= 32 && n <= 35); }
bool isList(int n) { return (n >= 12 && n <= 15) || (n >= 17 && n <= 22) || n == 36 || n == 37; }
bool isText(int n) { return n == 29 || n == 30; }
bool isListEntry(int n) { return isList(n); }

// Entries whose values two alike layouts share (the others need only be used alike).
bool isValueEntry(int n) { return isList(n); }

// The numbers of every field the pane has.
std::vector<int> paneNumbers()
{
    std::vector<int> numbers{MEDpCommandList};
    for (int n = MEDpFirstField; n <= MEDpLastField; ++n)
        numbers.push_back(n);
    for (int n : {int(MEDpReparse), int(MEDpDataParam), int(MEDpViewLines), int(MEDpViewCommands),
                  int(MEDpViewDebugger), int(MEDpViewFixed), 905, 906, 907, 931})
        numbers.push_back(n);
    return numbers;
}

std::string head(int text)
{
    std::string s;
    if (text > 0)
        SEQtextHead(text, s);
    return s;
}

bool outsideLinesView(const methodeditor& e) { return e.view != MEDviewLines; }

void setUpCheckBox(methodeditor& e, MEDpaneField& f, int32_t option, bool keep)
{
    f.text = head(option);
    MEDbindOptionField(e, option, f.number);
    if (!keep)
        f.checked = f.number == 23;
}

// Fields 6 and 7: the entry of the layout's value kind.
void setUpNamedValue(methodeditor& e, MEDpaneField& f)
{
    const int16_t kind = e.pane.layout.valueKind;
    f.readOnly = kind == MEDvalueReadOnly;
    if (kind == MEDvalueName)
        f.text.clear();
    if (f.number == MEDpName1 && e.pane.layout.used(MEDpName2))
        if (MEDpaneField* label = e.pane.field(907))
            label->text = head(e.pane.layout.entries[MEDpName2]);
}

void setUpField(methodeditor& e, MEDpaneField& f, int32_t v, bool keep)
{
    const int n = f.number;
    if (n == MEDpLineText) {
        f.text.clear();
        return;
    }
    if (n == MEDpName1 || n == MEDpName2)
        return setUpNamedValue(e, f);
    if (isCheckBox(n))
        return setUpCheckBox(e, f, v, keep);
    if (isList(n))
        return MEDfillChoiceList(e, n, v, 0);
    if (isText(n)) {
        f.text = head(v);
        MEDbindOptionField(e, v, n);
        return;
    }
    if (n == MEDpParameter1 && !keep)
        f.text.clear();
}

// Whether a used field may show: check boxes need a caption, texts a text (outside view 100).
bool mayShow(const methodeditor& e, const MEDpaneField& f)
{
    if ((isCheckBox(f.number) && !(f.number >= 23 && f.number <= 26)) || isText(f.number))
        return !f.text.empty() || !outsideLinesView(e);
    return true;
}

void setUpLabels(methodeditor& e, int n, int32_t v, bool used, bool editable)
{
    MEDpaneField* label = e.pane.field(n + MEDpLabelOffset);
    if (!label)
        return;
    if (outsideLinesView(e))
        label->enabled = used && editable;
    if (!used) {
        if (outsideLinesView(e))
            label->shown = false;
        return;
    }
    // An external command's own labels would come from its code; the command table's text stands
    // in for them.
    label->text = head(v);
    label->shown = true;
}

}  // namespace

bool MEDcallsClassMethod(int c)
{
    static const int commands[] = {72, 76, 86, 92, 290, 468, 469, 497, 1838, 1846};
    return std::find(std::begin(commands), std::end(commands), c) != std::end(commands);
}

MEDpaneField* MEDpane::field(int number)
{
    for (MEDpaneField& f : fields)
        if (f.number == number)
            return &f;
    return nullptr;
}

const MEDpaneField* MEDpane::field(int number) const { return const_cast<MEDpane*>(this)->field(number); }

// ---- layouts

void MEDgetPaneLayout(int command, int32_t external, MEDpaneLayout& out)
{
    out = MEDpaneLayout{};
    SEQlayout l;
    SEQcommandLayout(command, external, l);
    out.lead = 1;
    out.nameText = l.nameText;
    out.entries[MEDpLineText] = l.paramLabel;
    out.calcKind = l.paramKind;
    out.entries[MEDpName1] = l.refLabelA;
    out.entries[MEDpName2] = l.refLabelB;
    out.valueKind = l.numberAKind;
    out.low = l.numberALow;
    out.high = l.numberAHigh;
    for (int k = 0; k < 4; ++k) {
        out.entries[8 + k] = l.optionLabels[k];
        out.entries[32 + k] = l.optionLabels[4 + k];
        out.entries[23 + k] = l.radioLabels[k];
    }
    out.entries[29] = l.altOptionLabels[0];
    out.entries[30] = l.altOptionLabels[1];
    if (l.namedValues > 0)
        out.entries[MEDpValueList] = 1;
    // A command that names a class offers the classes of that kind; one that calls a class's
    // method offers the classes and their methods.
    if (MEDcallsClassMethod(command)) {
        const bool second = command == MCMDcallByReference || command == MCMDstartOnWorker;
        out.entries[second ? MEDpMethodList2 : MEDpMethodList] = 2;
    } else if (l.classKinds[0] > 0) {
        out.entries[MEDpClassList] = l.classKinds[0];
        out.cutAtSlash = true;
        out.cutAtParen = true;
    }
    if (command == MCMDnotationCall)
        out.entries[MEDpTargetList] = 1;
}

bool MEDlayoutsAlike(const MEDpaneLayout& a, const MEDpaneLayout& b)
{
    if (a.lead != b.lead)
        return false;
    for (int n = 0; n <= 38; ++n) {
        if (isValueEntry(n) ? a.entries[n] != b.entries[n] : (a.entries[n] > 0) != (b.entries[n] > 0))
            return false;
    }
    return a.calcKind == b.calcKind && a.valueKind == b.valueKind && a.value == b.value && a.low == b.low &&
           a.high == b.high;
}

// ---- building

bool MEDlineEditable(const methodeditor& e)
{
    return e.currentLine >= 1 && e.currentLine <= MEDmaxLines && e.lineState[e.currentLine] == 0;
}

void MEDbuildPanes(methodeditor& e)
{
    MEDpane& p = e.pane;
    p.command = -1;
    p.editable = false;
    p.fields.clear();
    for (int n : paneNumbers()) {
        MEDpaneField f;
        f.number = n;
        f.exists = true;
        f.shown = !(n >= MEDpFirstField && n <= MEDpLastField) || n == MEDpLineText;
        p.fields.push_back(f);
    }
    // Button 28 ends in-place editing: disabled until it starts.
    p.field(MEDpEditEnd)->enabled = false;
    p.built = true;
    MEDshowViewButtons(e);
    if (e.currentLine >= 1)
        MEDlineToPane(e, e.lineCopy, true);
}

int32_t MEDsetupPane(methodeditor& e, int32_t command, int32_t parameter, bool keep, bool force, bool compare, bool)
{
    MEDpane& p = e.pane;
    if (!p.built)
        return parameter;
    const bool editable = MEDlineEditable(e);
    if (!force && command == p.command && (command != MCMDexternalLine || parameter == p.parameter) &&
        editable == p.editable)
        return parameter;
    MEDpaneLayout layout;
    MEDgetPaneLayout(command, parameter, layout);
    bool stay = false;
    if (compare && !e.lineList.inheritedMode && editable && p.command >= 0)
        stay = MEDlayoutsAlike(layout, p.layout);
    p.layout = layout;
    const bool outside = outsideLinesView(e);
    if (MEDpaneField* data = p.field(MEDpDataParam))
        data->shown = (!outside || command == MCMDexternalLine) && layout.used(MEDpName2);
    for (int n = MEDpFirstField; n <= MEDpLastField; ++n) {
        MEDpaneField* f = p.field(n);
        const int32_t v = layout.entries[n];
        const bool used = v >= 1 && (editable || e.lineList.inheritedMode);
        if (n >= MEDpLineText && n <= MEDpName2)
            setUpLabels(e, n, v, used, editable);
        if (n == MEDpParameter1)
            if (MEDpaneField* label = p.field(931)) {
                // An unused parameter's label goes with its field (a disabled label drew white).
                label->shown = used;
                label->enabled = used && editable;
            }
        if (!f)
            continue;
        if (outside && !(used && stay))
            f->shown = false;
        if (!used) {
            if (n >= MEDpLineText && n <= MEDpName2)
                f->text.clear();
            continue;
        }
        if (!stay)
            setUpField(e, *f, v, keep);
        if (outside && editable && mayShow(e, *f))
            f->shown = true;
    }
    p.command = command;
    p.parameter = parameter;
    p.editable = editable;
    if (!stay)
        MEDlayoutPaneFields(e);
    return parameter;
}

void MEDshowViewButtons(methodeditor& e)
{
    static const int32_t icons[] = {MEDiconViewLines, MEDiconViewCommands, MEDiconViewDebugger};
    for (int n = MEDpViewLines; n <= MEDpViewDebugger; ++n)
        if (MEDpaneField* b = e.pane.field(n)) {
            b->icon = icons[n - MEDpViewLines];
            b->checked = e.view == n - MEDpViewLines + MEDviewLines;
        }
    if (MEDpaneField* b = e.pane.field(MEDpViewCommands))
        b->enabled = !e.readOnly;
    if (MEDpaneField* b = e.pane.field(MEDpViewFixed)) {
        b->icon = e.viewFixed ? MEDiconViewFixed : MEDiconViewFree;
        b->checked = e.viewFixed;
    }
    MEDredrawViewButtons(e);
}

void MEDfillFromTexts(std::vector<MEDpaneRow>& rows, int first)
{
    for (int t = first;; ++t) {
        std::string s = MEDtext(t);
        if (s.empty())
            break;
        if (const size_t tilde = s.find('~'); tilde != std::string::npos)
            s.erase(tilde, 1);
        MEDpaneRow r;
        r.text = s;
        rows.push_back(r);
    }
}

void MEDbindOptionField(methodeditor& e, int32_t option, int field)
{
    MEDpaneField* f = e.pane.field(field);
    if (!f)
        return;
    f->boundName.clear();
    std::string name;
    if (option > 0)
        SEQtextTail(option, name);
    if (name.empty())
        return;
    FVALREF ref;
    if (DMresolveName(e.context, MEDstr(name), ref, false))
        f->boundName = name;
}

// ---- the window

namespace {

constexpr uint32_t floatStretch = 2, floatMove = 3;

xwnd* editorWindow(methodeditor& e) { return e.windowObject && !e.windowObject->closed ? e.windowObject : nullptr; }

void showText(fldbasic* f, const std::string& text)
{
    if (FLDtextDiffers(f, STRtagInternal, text.data(), int32_t(std::min<size_t>(text.size(), 255))))
        FLDsetText(f, STRtagInternal, text.data(), int32_t(std::min<size_t>(text.size(), 255)), true);
}

// What a pane field shows in its window field: its text, or a list's current row.
std::string shownText(const MEDpaneField& f)
{
    if (isListEntry(f.number) && f.current >= 1 && f.current <= int(f.rows.size()))
        return f.rows[size_t(f.current - 1)].text;
    return f.text;
}

}  // namespace

void MEDsyncPaneWindow(methodeditor& e)
{
    xwnd* o = editorWindow(e);
    if (!o || !e.pane.built)
        return;
    fldbasic* root = &e;
    if (!WNDfieldByNumber(root, MEDpLineText)) {
        if (!WNDbuildFieldsOfTemplate(MEDpaneTemplate, root))
            return;
        // The line's parameter offers the names that may follow what is typed.
        WNDreplaceStandIn<fldnotationentry>(root, MEDpLineText);
        // The entry fields stretch with the window; the buttons at the right edge move with it.
        for (int n : {5, 905, 6, 7, 31})
            if (fldbasic* f = WNDfieldByNumber(root, n))
                WNDsetFloat(f->fieldWindow, floatStretch);
        for (int n : {int(MEDpReparse), int(MEDpChooseName)})
            if (fldbasic* f = WNDfieldByNumber(root, n))
                WNDsetFloat(f->fieldWindow, floatMove);
        MEDmakePaneLists(e);
        MEDapplyEditorFonts(e);
    }
    const bool paneView = e.view == MEDviewCommands;
    if (fldbasic* status = WNDfieldByNumber(root, MEDfieldStatus))
        showText(status, e.statusText);
    for (const MEDpaneField& f : e.pane.fields) {
        fldbasic* field = WNDfieldByNumber(root, f.number);
        if (!field || f.number == MEDpCommandList)
            continue;
        if (f.number >= MEDpViewLines && f.number <= MEDpViewFixed) {
            FLDenable(field, f.enabled);
            continue;
        }
        if (auto* names = dynamic_cast<fldnotationentry*>(field)) {
            // A text parameter completes only inside its square brackets (the names are those of
            // the editor's context, read as the list opens).
            names->mode = int16_t(e.pane.layout.calcKind == SEQkindText ? NHmodeBrackets : NHmodeCalculation);
        }
        if (MEDisPaneList(f.number))
            MEDdrawPaneList(e, f);
        else
            showText(field, shownText(f));
        FLDshowWindow(field, paneView && f.shown);
        FLDenable(field, f.enabled && !f.readOnly);
    }
    // The labels now hold their texts.
    MEDfitLabel(root, MEDpLineText);
    MEDfitLabel(root, MEDpParameter1);
}
