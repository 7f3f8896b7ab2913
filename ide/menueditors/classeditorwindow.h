// ide/menueditors/classeditorwindow: what the menu and toolbar class editors share: a class editor
// (classeditor: counted among the class's design editors, closed when its class goes) whose
// commands come from its buttons and its context menu, that puts its selection into the property
// inspector when it becomes active, and that closes on Close and Cancel.
#pragma once
#include <cstdint>
#include <vector>

#include "ide/classbrowser/classeditor.h"
#include "library/classref.h"
#include "windows/dialogfields.h"

struct qmenuref;

class classEditorWindow : public classeditor {
public:
    // editorNumber: the editor's window template; contextMenu: the built-in menu (and its text
    // block) put up on a right click or the menu key.
    classEditorWindow(const CLASSREF& edited, int32_t editorNumber, int32_t contextMenu);
    ~classEditorWindow() override;

    // Runs a command of the window: false when it did nothing (the system beeped).
    virtual bool command(int number) = 0;
    // The property inspector shows the editor's selection.
    virtual void inspect() = 0;
    // The context menu's lines enabled and checked as the editor stands (tests read it too).
    virtual void buildContextMenu(qmenuref& ref) = 0;

    intptr_t eventProc(os::Win win, uint32_t message, uintptr_t wp, intptr_t lp, uint32_t flag) override;
    void handleChildEvent(fldbasic* child, fldevent& event, qevent*& result) override;

    // Builds the editor's fields once its window is made.
    virtual void build() = 0;

    // The editor of type E over a class, made in the window of a dialog template the first time
    // and brought to the front: 0, the class's refusal (text notEditable, shown) for a class that
    // may not be changed, or 1 when no window could be made.
    template <class E>
    static int openEditor(const CLASSREF& edited, uint32_t dialogTemplate, int notEditable, E*& editor)
    {
        editor = nullptr;
        if (int refused = refuse(edited, notEditable))
            return refused;
        E* e = openEditorOf<E>(edited);
        if (!e) {
            e = new E(edited);
            if (!show(e, dialogTemplate))
                return 1;
        }
        bringToFront(e);
        editor = e;
        return 0;
    }

    // The open editor of a class whose type is E, or null: one class has at most one editor.
    template <class E>
    static E* openEditorOf(const CLASSREF& edited)
    {
        for (classEditorWindow* w : openEditors())
            if (auto* e = dynamic_cast<E*>(w); e && w->cls.library == edited.library && w->cls.number == edited.number)
                return e;
        return nullptr;
    }

    // The open menu and toolbar editors, oldest first. An editor whose window has closed is only
    // waiting to be deleted: it is left out, so that opening the class again makes a new editor.
    static std::vector<classEditorWindow*> openEditors();

protected:
    void close();
    // Puts the window where the editor kind's settings group kept it (Keep the window's place);
    // a window so placed is not centred when it first shows.
    void restorePlace(int settingsGroup);

private:
    static int refuse(const CLASSREF& edited, int notEditable);
    // Opens the new editor's window, builds it and shows it where it was kept, else centred;
    // false without a window.
    static bool show(classEditorWindow* e, uint32_t dialogTemplate);
    static void bringToFront(classEditorWindow* e);
    static std::vector<classEditorWindow*>& open();
    int32_t contextMenu_;
    bool placed_ = false;
};
