// The library of the classuse target, shared with the seed writer: the classes a program uses
// through the notation and the list commands (an object class, a schema, a query, a table, a file
// and a search class), and the task class whose construct method uses each of them.
#pragma once

#include <string>
#include <vector>

// The classes a damaged record may stand for, in the order of the target's choice byte.
inline const std::vector<const char*>& FUZZclassUseNames()
{
    static const std::vector<const char*> names = {"oFuzz", "sFuzz", "qFuzz", "tbFuzz", "fFuzz", "xFuzz"};
    return names;
}

inline const std::vector<std::string>& FUZZclassUseSources()
{
    static const std::vector<std::string> s = {
        "class oFuzz\nkind object\nclassvar cMade integer\ninstancevar iName character 20\n"
        "instancevar iCount integer\ninstancevar iRows list\n"
        "method $construct\nparameter pName character 20\n  Calculate iName as pName\n"
        "  Calculate cMade as cMade + 1\n"
        "method $add\nparameter pBy integer\n  Calculate iCount as iCount + pBy\n  Quit method iCount\n"
        "method $total\n  Quit method join(iName, ' ', iCount)\n",
        "class sFuzz\nkind schema\nservertable STOCK\ncolumn ID integer key\ncolumn NAME character 30\n"
        "column PRICE number 2dp\ncolumn SEEN date\n",
        "class qFuzz\nkind query\nline sFuzz NAME\nline sFuzz PRICE\nline sFuzz count(sFuzz.ID) Many\n"
        "extra WHERE sFuzz.PRICE > 1 GROUP BY sFuzz.NAME\n",
        "class tbFuzz\nkind table\nsqlclass sFuzz\nmethod $construct\nparameter pFirst integer\n"
        "  Calculate $cinst.$linemax as 50\n"
        "method $priced\n  Quit method $cinst.$linecount\n",
        "class fFuzz\nkind file\ncolumn FName character 30 indexed\ncolumn FQty integer\ncolumn FWhen date\n",
        "class xFuzz\nkind search\nline compare 10 FQty 5\nline or 0\nline compare 13 FName 'red'\n"
        "line calculation FQty * 2 > 3\n",
        "class tMain\nkind task\ntaskvar tSeen character 200\n"
        "method $construct\nlocal lObj object\nlocal lRows list\nlocal lN integer\nlocal lT character 200\n"
        "local lF list\n"
        "  Calculate lObj as $clib.$classes.oFuzz.$new('box')\n"
        "  Do lObj.$add(3) Returns lN\n"
        "  Calculate lT as lObj.$total()\n"
        "  Do lRows.$cols.$add(lObj)\n"
        "  Do lRows.$cols.$add(lN)\n"
        "  Do lRows.$add(lObj, lN)\n"
        "  Calculate tSeen as join(lT, lRows.$linecount, lRows.1.lObj.$total())\n"
        "  Do lRows.$definefromclass('sFuzz')\n"
        "  Do lRows.$add(1, 'red', 2.5, #D)\n"
        "  Calculate tSeen as join(tSeen, lRows.$colcount, lRows.$sqlclass, lRows.$servertables)\n"
        "  Do lRows.$definefromclass('qFuzz')\n"
        "  Calculate tSeen as join(tSeen, lRows.$colcount, lRows.$cols.1.$name)\n"
        "  Use list lRows\n"
        "  Make list from table class tbFuzz (4)\n"
        "  Do lRows.$add(2, 'blue', 1, #D)\n"
        "  Do lRows.$priced() Returns lN\n"
        "  Set main file {fFuzz}\n"
        "  Use list lF\n"
        "  Make list columns {FName, FQty, FWhen}\n"
        "  Do lF.$add('red', 9, #D)\n"
        "  Do lF.$add('blue', 1, #D)\n"
        "  Use search class xFuzz\n"
        "  Search list (Option 1, Option 3)\n"
        "  Calculate tSeen as join(tSeen, lF.$linecount, lF.1.$isselected, $clib.$classes.xFuzz.$name)\n",
    };
    return s;
}
