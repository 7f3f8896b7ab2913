// Application commands: every built-in command of the program, chosen from a menu, a toolbar, a
// key, a method or the web client server, travels as an application command (qcmdevent, kind 1)
// carrying its command id.
//
// Running one calls the dispatcher (CMDdispatch), which does the command's work itself or hands it
// to the layer that owns it (through SVCcommands, services.h), shows an owner's error above 99 as
// one message, and disposes of the command. A command id that nothing names beeps. The quit (9,
// and 19, the form the main loop sends once the methods have stopped) closes windows and
// libraries in order and ends the main loop. CMDstate tells the menu and toolbar layers whether a
// command is disabled, unavailable or checked.
//
// Commands are made and run on the main thread; menus, toolbars and buttons keep one as a template
// and clone it when chosen.
#pragma once

#include <cstdint>

#include "core/errnums.h"
#include "core/keys.h"
#include "core/queue.h"
#include "core/threadrec.h"

class qcmdevent : public qevent {
public:
    explicit qcmdevent(int32_t commandId);

    void run() override;
    qevent* clone() const override;
    void setCommand(int32_t id, void* data, int32_t value) override;
    void setKey(const qkey& key) override;
    int32_t commandId() const override { return command; }

    int32_t command;
    qkey key;
    void* library = nullptr;  // the library the command applies to
    THRVclassRef classRef;    // the class it came from
    void* data = nullptr;     // a list, a field, an instance, a text: by command
    int32_t value = 0;
};

// Does the command's work and disposes of it.
void CMDdispatch(qcmdevent* command);

// The state of a command for menus and toolbars; answers the command id.
int32_t CMDstate(int32_t commandId, uint8_t& disabled, uint8_t& unavailable, uint8_t& checked);

// Makes the command's task current (the task of its class reference's library), or the default
// task when it has none.
void CMDactivateTask(const qcmdevent& command);

// A new command of the id, and one for the library that the running method belongs to.
qevent* CMDmake(int32_t commandId);
qevent* CMDmakeForLibrary(int32_t commandId);
// Makes and runs a command at once.
void CMDrun(int32_t commandId);
