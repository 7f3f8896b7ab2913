// The program's start-up: see startup.h.
#include "app/startup.h"

#include "calc/calcbuf.h"
#include "calc/constants.h"
#include "calc/fieldref.h"
#include "calc/paramlists.h"
#include "calc/services.h"
#include "datafile/records.h"
#include "rows/qlist.h"
#include "rows/services.h"
#include "sql/resolver.h"
#include "values/services.h"

void APPregisterLayers()
{
    // values: the objects a value holds (lists, record definitions and record buffers from rows,
    // references from calc), the tokens of field references and the catalogue of constants
    // (calc).
    FVALservices values;
    values.lists = LSTvalueListOps();
    values.definitions = LSTvalueDefinitionOps();
    values.buffers = LSTvalueBufferOps();
    values.references = REFholderOps();
    values.refs.packFieldRef = FVALpackFieldRef;
    values.constants = CALCconstantServices();
    FVALsetServices(std::move(values));

    // rows: value references are the column sources of lists (calc).
    ROWservices rows;
    rows.sources = REFlistSourceServices();
    // rows: values kept outside a record's row live in the data file's blocks (datafile).
    rows.file = DMrowFileServices();
    ROWsetServices(std::move(rows));

    // calc: names resolve through the SQL layer's resolver; command parameter lists are calc's own,
    // reached through its services by the tokenizer and detokenizer.
    CALCservices calc;
    calc.resolver = DMRcalcResolver();
    calc.paramListTokenizer = TOKparamListTokenizerService();
    calc.paramListShower = TOKparamListShowerService();
    CALCsetServices(std::move(calc));

    // core, platform and sql: none of the layers that fill their services is built yet.
}
