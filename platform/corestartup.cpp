// The order of the core start-up and shut-down: see corestartup.h.
#include "platform/corestartup.h"

#include "core/config.h"
#include "core/locale.h"
#include "core/queue.h"
#include "core/queuekinds.h"
#include "core/rootapp.h"
#include "core/services.h"
#include "core/thread.h"
#include "platform/appinit.h"
#include "platform/frame.h"
#include "platform/mainloop.h"
#include "platform/services.h"
#include "platform/shell.h"

namespace {

const SHELLstartupSteps& steps() { return PLATserviceTable().startup; }

// Puts an object behind what the main event queue holds.
void queue(qevent* object)
{
    if (qeventqueue* q = EVTmainQueue(); q && object)
        q->insertAfterPending(object);
    else
        delete object;
}

qevent* command(int32_t id) { return SVCask(SVCserviceTable().commands.make, (qevent*)nullptr, id); }

void queueCommandLineFile(appshell& shell)
{
    str255 name;
    int position = 0;
    bool print = false;
    if (APPcommandLineFile(shell, name, position, &print)) {
        queue(new qprintevent(name, print));
        if (print) {
            if (qevent* quit = command(9))
                queue(quit);
        }
    } else if (APPcommandLineFile(shell, name, position, nullptr)) {
        SVCtell(steps().openFile, name);
    }
}

}  // namespace

int BASEstartup(appshell& shell, const APPstartupRecord& record)
{
    const SHELLstartupSteps& s = steps();
    LOCcreate();
    if (int error = APPplatformInit(shell, record))
        return error;
    if (int error = THRinit())
        return error;
    if (int error = SVCask(s.requiredFiles, 0))
        return error;
    if (int error = SVCask(s.dataManagerInit, 0))
        return error;
    if (int error = CFGload())
        return error;
    SVCtell(s.debuggerSetting);
    if (!EVTmainQueue())
        EVTcreateMainQueue();
    SVCtell(s.iconCache);
    SVCtell(s.displaySettings);
    LOCload();
    SVCtell(s.sortNotation);
    SVCtell(s.toolbarManager);
    SVCtell(s.frameExtras);
    RTapp().started = true;
    RTapp().serverMode = APPserverMode();
    if (int error = SVCask(s.taskStartup, 0))
        return error;
    RTstartupPrompt();
    SVCtell(s.startupFileHook);
    SVCtell(s.webServerAutoStart);
    if (APPquitRequested() || FRMshared().closeRequested)
        return 1;
    if (qevent* refresh = command(21))
        EVTmainQueue()->pushHead(refresh);
    SVCtell(s.installMenus);
    SVCtell(s.editorTools);
    SVCtell(SVCserviceTable().commands.run, 11);
    SVCtell(s.messageWindows);
    SVCtell(s.components);
    SVCtell(s.ideSessionName);
    SVCtell(s.ideLibrary);
    SVCtell(s.componentStore);
    queueCommandLineFile(shell);
    RTapp().startupComplete = true;
    SVCtell(s.messageLoopTest);
    return 0;
}

void BASEshutDown()
{
    SVCtell(steps().shutDown);
    CFGclose();
    LOCclose();
    LOCdestroy();
}
