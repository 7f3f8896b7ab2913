// What the SQL layer provides to the layers below it: the idle turn's delivery of the session
// notifications and its question whether a connection was logged on, and the release of every
// session at program end; and the command table's handlers of the SQL text commands.
#include "core/services.h"
#include "datafile/services.h"
#include "sql/services.h"
#include "sql/session.h"
#include "sql/sessionlist.h"
#include "sql/sqlcommands.h"

void SQLprovideServices()
{
    SVCservices core = SVCserviceTable();
    core.root.pollSqlConnections = SQLpollConnections;
    SVCsetServices(std::move(core));

    DMservices data = DMserviceTable();
    data.sqlFinalRelease = SQLfreeAllSessions;
    DMsetServices(std::move(data));

    SQLregisterCommands();
}
