// The program's start-up: see startup.h.
#include "app/startup.h"

#include "calc/calcbuf.h"
#include "calc/fieldref.h"
#include "calc/services.h"
#include "datafile/holders.h"
#include "datafile/records.h"
#include "rows/qlist.h"
#include "rows/services.h"
#include "sql/resolver.h"
#include "values/services.h"

void APPregisterLayers()
{
    // values: the objects a value holds (lists, record definitions and record buffers from rows,
    // references from calc) and the tokens of field references (calc).
    FVALservices values;
    values.lists = LSTvalueListOps();
    values.definitions = LSTvalueDefinitionOps();
    values.buffers = LSTvalueBufferOps();
    values.references = REFholderOps();
    values.refs.packFieldRef = FVALpackFieldRef;
    FVALsetServices(std::move(values));

    // rows: value references are the column sources of lists (calc).
    ROWservices rows;
    rows.sources = REFlistSourceServices();
    // rows: values kept outside a record's row live in the data file's blocks (datafile).
    rows.file = DMrowFileServices();
    ROWsetServices(std::move(rows));

    // calc: names resolve through the SQL layer's resolver.
    CALCservices calc;
    calc.resolver = DMRcalcResolver();
    // calc: the value holders of variable groups are the data file layer's record buffers.
    calc.variables.freeHolders = GROUPfreeHolders;
    CALCsetServices(std::move(calc));

    // core, platform and sql: none of the layers that fill their services is built yet.
}
