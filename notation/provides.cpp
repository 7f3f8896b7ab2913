// What the notation provides: the items values hold and the running library's date formats and
// century base (values); the sorted child-id lists at start-up (platform); the items, tokens, texts and path
// parser calculations reach, with the texts inside stored paths (calc); the sorting and smart
// lists' calculations and the list an item stands for (rows); the names of notation ids for the
// library's method index and the parameters of notation calls (library); and of its own table, the
// parts that the notation answers itself: the root item, lists held in values, the open libraries
// and their classes, the objects', members', data files' and instances' items.
#include "calc/services.h"
#include "library/filefmt.h"
#include "library/services.h"
#include "notation/answers.h"
#include "notation/childlists.h"
#include "notation/designitem.h"
#include "notation/hooks.h"
#include "notation/instanceitem.h"
#include "notation/listitems.h"
#include "notation/methodlineitem.h"
#include "notation/resolve.h"
#include "notation/rootitem.h"
#include "notation/services.h"
#include "notation/tokenrecode.h"
#include "platform/services.h"
#include "rows/services.h"
#include "values/services.h"

void NOTprovideServices()
{
    FVALservices values = FVALserviceTable();
    values.items = NOTvalueItemOps();
    values.library.dateFormat = NOTcurrentDateFormat;
    values.library.centuryBase = NOTcurrentCenturyBase;
    FVALsetServices(std::move(values));

    CALCservices calc = CALCserviceTable();
    calc.notation.destroy = NOTdestroyHeldItem;
    calc.notation.clone = NOTcloneHeldItem;
    calc.notation.getRef = NOTheldItemVariable;
    calc.notation.isEmpty = NOTheldItemIsEmpty;
    calc.notation.equals = NOTheldItemsEqual;
    calc.notation.isResolvable = NOTheldItemResolvable;
    calc.notation.reresolve = NOTresolveHeldItemAgain;
    calc.notation.reanchor = NOTreanchorHeldItem;
    calc.notation.writeTokens = NOTheldItemTokens;
    calc.notation.writeItemChain = NOTheldItemChainTokens;
    calc.notation.makeItem = NOTvariableItemUnder;
    calc.notation.newRoot = NOTnewCalculationRoot;
    calc.notation.createChild = NOTchildOfHeldItem;
    calc.notation.evaluateText = NOTevaluatePathText;
    calc.notation.readPathToken = NOTreadPathToken;
    calc.notation.pathReadsOnlyContext = NOTpathReadsOnlyContext;
    calc.notation.pathText = NOTstoredPathText;
    calc.notation.chainValue = NOTheldChainValue;
    calc.notation.resolveCallOwner = NOTresolveCallOwner;
    calc.notation.callOwnerValue = NOTcallOwnerValue;
    calc.notation.assignChain = NOTassignHeldChain;
    calc.notation.listCellOf = NOTheldListCell;
    calc.notation.cellReferredItem = LSTcellReferredItem;
    calc.notation.itemText = NOTheldItemText;
    calc.notation.recodePathItem = NOTrecodeTokenData;
    CALCsetServices(std::move(calc));

    ROWservices rows = ROWserviceTable();
    rows.sorting = LSTnotationSortServices();
    rows.smart = LSTnotationSmartServices();
    rows.sources.itemList = NOTitemListOfRef;
    ROWsetServices(std::move(rows));

    LIBservices library = LIBserviceTable();
    library.notationId = NOTnameToId;
    library.notationName = NOTidToName;
    library.notationParameter = NOTcallParameter;
    library.methodNestingLimit = NOTmethodNestingLimit;
    library.classFromNotation = NOTclassFromNotation;
    LIBsetServices(std::move(library));

    NOTservices notation = NOTserviceTable();
    notation.listCall = NOTheldListCall;
    notation.newRoot = NOTnewItem;
    notation.openLibraries = NOTopenLibraryList;
    notation.libraryClasses = NOTlibraryClassList;
    notation.classFullName = NOTclassFullName;
    notation.addFileColumn = FILEFMTappendColumn;
    notation.deleteFileColumn = FILEFMTdeleteColumn;
    notation.objectCall = NOTobjectValueCall;
    notation.instanceAttribute = NOTobjectLevelCall;
    notation.newMemberItem = NOTnewClassMemberItem;
    notation.memberOf = NOTmemberItemTarget;
    notation.newDataFileItem = NOTdataFileItemOf;
    notation.newInstanceItem = NOTinstanceItemOf;
    notation.newMemberNameItem = NOTmemberNameItem;
    notation.nextMethodNameItem = INSTnextMethodNameItem;
    notation.newMethodLineItem = NOTrunningMethodLineItem;
    NOTsetServices(std::move(notation));

    PLATservices platform = PLATserviceTable();
    platform.startup.sortNotation = NOTsortChildLists;
    PLATsetServices(std::move(platform));
}
