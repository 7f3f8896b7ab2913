// What the calculation layer provides: the references values hold, the packing of field
// references and the catalogue of constants (values); value references as the column sources of
// lists, and the fields that reference columns name (rows); its own command parameter lists,
// which the tokenizer and detokenizer reach through its table; the name resolver, which the layers
// above reach through its table.
#include "calc/calcbuf.h"
#include "calc/constants.h"
#include "calc/fieldref.h"
#include "calc/paramlists.h"
#include "calc/services.h"
#include "calc/vartable.h"
#include "rows/services.h"
#include "values/services.h"

void CALCprovideServices()
{
    FVALservices values = FVALserviceTable();
    values.references = REFholderOps();
    values.refs.packFieldRef = FVALpackFieldRef;
    values.constants = CALCconstantServices();
    FVALsetServices(std::move(values));

    ROWservices rows = ROWserviceTable();
    rows.sources = REFlistSourceServices();
    rows.references.read = CRBreadReferenced;
    rows.references.write = CRBwriteReferenced;
    rows.references.typeOf = CRBreferencedType;
    ROWsetServices(std::move(rows));

    CALCservices calc = CALCserviceTable();
    calc.paramListTokenizer = TOKtokenizeParams;
    calc.paramListShower = TOKshowParamList;
    calc.resolver.resolveName = DMcalcResolveName;
    calc.resolver.getRefName = DMcalcRefName;
    calc.resolver.findRefTarget = DMcalcFindRefTarget;
    calc.resolver.getRefType = DMcalcRefType;
    CALCsetServices(std::move(calc));
}
