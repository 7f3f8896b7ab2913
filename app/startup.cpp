// The program's start-up: see startup.h.
#include "app/startup.h"

#include "calc/services.h"
#include "core/services.h"
#include "datafile/services.h"
#include "exec/services.h"
#include "external/provides.h"
#include "fields/services.h"
#include "ide/provides.h"
#include "library/services.h"
#include "listfields/services.h"
#include "menus/services.h"
#include "notation/services.h"
#include "platform/services.h"
#include "print/provides.h"
#include "rows/services.h"
#include "server/provides.h"
#include "sql/services.h"
#include "values/services.h"
#include "windows/services.h"

// Connects the program's layers by calling each one's registration function in a fixed sequence,
// from SVCprovideServices up to IDEprovideServices. main runs it before it fills the start-up
// record and starts the shell. It reports no result, and a further layer takes part only once its
// own call is added here.
void APPregisterLayers()
{
    SVCprovideServices();
    PLATprovideServices();
    FVALprovideServices();
    ROWprovideServices();
    CALCprovideServices();
    DMprovideServices();
    LIBprovideServices();
    NOTprovideServices();
    EXECprovideServices();
    FLDprovideServices();
    WINprovideServices();
    LSTprovideServices();
    MENUprovideServices();
    SRVprovideServices();
    SQLprovideServices();
    PRTprovideServices();
    EXTprovideServices();
    IDEprovideServices();
}
