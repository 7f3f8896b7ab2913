// Error and text numbers of the notation that more than one file uses.
#pragma once

#include "calc/errnums.h"

// A name the current object does not accept as a child; the error text is the name.
inline constexpr int NOTerrNotChild = 834;
// No such name below the object; the error text is the name.
inline constexpr int NOTerrNoName = CALCerrNotNotation;
// No member with that number; the error text is the number.
inline constexpr int NOTerrNoMember = 836;
// A path that could not be resolved: "$" the path, the failing step, the text of its error.
inline constexpr int NOTerrPathFailed = 25207;
// A name not found below the current task or instance.
inline constexpr int NOTerrNotBelowTask = 25216;
inline constexpr int NOTerrNotBelowTaskOfInstance = 25224;
inline constexpr int NOTerrNotBelowInstance = 25227;

// Errors of path text: a parameter count outside the name's limits (the composed text says
// which), a parameter list or "[" not closed, a character after ")", a name quote not closed.
inline constexpr int NOTerrWrongParamCount = 101;
inline constexpr int NOTerrListNotClosed = 809;
inline constexpr int NOTerrAfterList = 830;
inline constexpr int NOTerrBracketNotClosed = 831;
inline constexpr int NOTerrQuoteNotClosed = 837;
// Paths nested in calculations deeper than any path needs.
inline constexpr int NOTerrTooDeep = 805;

// The name of a value step that has none; the word put into the descriptions of insert methods.
inline constexpr int NOTtextUnnamedValue = 25131;
inline constexpr int NOTtextInsertWord = 25999;

// ---- notation ids ----------------------------------------------------------------------------
// The number of each notation name (its text is 26000 + the id, "$name:description"). An item
// answers an id asked as m1 (a property or method of the item) and as m2 (what is asked of it:
// read, assign, can assign, ...).
// What a name yields: the id asked when nothing else is (it has no name of its own).
inline constexpr int NOTidValue = 0;
// $name: The name of the item.
inline constexpr int NOTidName = 1;
// $desc: The description of the item.
inline constexpr int NOTidDesc = 2;
// $fullname: The full path of the item.
inline constexpr int NOTidFullName = 3;
// $type: The type of what the name yields.
inline constexpr int NOTidType = 4;
// $subtype: The subtype of what the name yields.
inline constexpr int NOTidSubType = 5;
// $length: The length of what the name yields.
inline constexpr int NOTidLength = 6;
// $methodclass: Whether the name is a method, and of which class.
inline constexpr int NOTidMethodClass = 7;
// $paramcount: The number of parameters the name takes.
inline constexpr int NOTidParamCount = 8;
// $assign: Assigns a value (value).
inline constexpr int NOTidAssign = 9;
// $canassign: Whether a value can be assigned.
inline constexpr int NOTidCanAssign = 10;
// $available: Whether the name can be used here.
inline constexpr int NOTidAvailable = 11;
// $windowname: Whether the window layer knows the name.
inline constexpr int NOTidWindowName = 12;
// $cobj: The object whose request is running.
inline constexpr int NOTidCObj = 13;
// $childcount: The number of names the object accepts.
inline constexpr int NOTidChildCount = 14;
// $child: The name the object accepts at a position (position).
inline constexpr int NOTidChild = 15;
// $refcount: The number of references followed.
inline constexpr int NOTidRefCount = 16;
// $self: The object itself (0).
inline constexpr int NOTidSelf = 17;
// $method: The method of the path.
inline constexpr int NOTidMethod = 18;
// $definition: The definition of the item.
inline constexpr int NOTidDefinition = 19;
// $class: The class of the item.
inline constexpr int NOTidClass = 20;
// $lib: The library of the item.
inline constexpr int NOTidLib = 21;
// $datafile: The data file of the path.
inline constexpr int NOTidDataFile = 22;
// $window: The window of the item.
inline constexpr int NOTidWindow = 23;
// $subinstance: The instance a subwindow field shows (the window layer answers it).
inline constexpr int NOTidSubInstance = 1094;
// $group: The group that holds the item.
inline constexpr int NOTidGroup = 24;
// $ident: The number of the item in its group.
inline constexpr int NOTidIdent = 25;
// $obj: The object itself.
inline constexpr int NOTidObj = 26;
// $names: The names the object accepts.
inline constexpr int NOTidNames = 27;
// $inst: The instance of the path.
inline constexpr int NOTidInst = 28;
// $line: The line of the item.
inline constexpr int NOTidLine = 31;
// $succeed: A method that only succeeds (value).
inline constexpr int NOTidSucceed = 34;
// $getprinters: Fills a list with the installed printers (list).
inline constexpr int NOTidGetPrinters = 35;
// $flashframe: Flashes the frame window when the program is not active.
inline constexpr int NOTidFlashFrame = 36;
// $findname: Finds a member by name (name).
inline constexpr int NOTidFindName = 40;
// $member: The member at a number (number).
inline constexpr int NOTidMember = 41;
// $first: The first member.
inline constexpr int NOTidFirst = 42;
// $lastdocked: The last toolbar of the docking area that holds a toolbar (toolbar).
inline constexpr int NOTidLastDocked = 43;
// $add: Adds a member at the end (...).
inline constexpr int NOTidAdd = 44;
// $insertbefore: Adds a member before another (member~...).
inline constexpr int NOTidInsertBefore = 45;
// $insertafter: Adds a member after another (member~...).
inline constexpr int NOTidInsertAfter = 46;
// $next: The member after another (member).
inline constexpr int NOTidNext = 47;
// $dockedbefore: The toolbar docked in front of a toolbar (toolbar).
inline constexpr int NOTidDockedBefore = 48;
// $remove: Removes a member (member).
inline constexpr int NOTidRemove = 49;
// $makelist: A new list of the members' values (calculations...).
inline constexpr int NOTidMakeList = 50;
// $appendlist: Adds the members' values to a list (list~calculations...).
inline constexpr int NOTidAppendList = 51;
// $insertlist: Inserts the members' values into a list (list~line~calculations...).
inline constexpr int NOTidInsertList = 52;
// $count: The number of members.
inline constexpr int NOTidCount = 53;
// $sendall: Evaluates a calculation for every member (calculation~condition~quiet).
inline constexpr int NOTidSendAll = 54;
// $cmember: The member being sent a calculation.
inline constexpr int NOTidCMember = 57;
// $root: The root of every path.
inline constexpr int NOTidRoot = 60;
// $cline: The line of the running method.
inline constexpr int NOTidCLine = 61;
// $cobject: The current object.
inline constexpr int NOTidCObject = 62;
// $cclass: The class of the running method. The item made for it keeps this id, so that a stored path names the step and not what it found.
inline constexpr int NOTidCurrentClass = 63;
// $clib: The library of the running method. The item made for it keeps this id, so that a stored path names the step and not what it found.
inline constexpr int NOTidCurrentLibrary = 64;
// $cdata: The current data file.
inline constexpr int NOTidCData = 65;
// $cwindow: The current window.
inline constexpr int NOTidCWindow = 66;
// $cshell: The application shell.
inline constexpr int NOTidCShell = 67;
// $libs: The open libraries.
inline constexpr int NOTidLibs = 68;
// $datafiles: The open data files.
inline constexpr int NOTidDataFiles = 69;
// $windows: The open windows.
inline constexpr int NOTidWindows = 70;
// $hashvars: The hash variables.
inline constexpr int NOTidHashVars = 71;
// $hashgroup: The hash variable group.
inline constexpr int NOTidHashGroup = 72;
// $hashgroup2: The hash variable group, second form.
inline constexpr int NOTidHashGroup2 = 73;
// $prefs: The preferences.
inline constexpr int NOTidPrefs = 74;
// $design: The design environment's services.
inline constexpr int NOTidDesign = 75;
// $topwindow: The top window.
inline constexpr int NOTidTopWindow = 76;
// $cinst: The current instance.
inline constexpr int NOTidCInst = 77;
// $tasks: The open tasks.
inline constexpr int NOTidTasks = 78;
// $ctask: The current task.
inline constexpr int NOTidCTask = 79;
// $activetask: The active task.
inline constexpr int NOTidActiveTask = 80;
// $reports: The open reports.
inline constexpr int NOTidReports = 81;
// $menus: The installed menus.
inline constexpr int NOTidMenus = 82;
// $defaulttask: The default task.
inline constexpr int NOTidDefaultTask = 83;
// $cfield: The field of the running event.
inline constexpr int NOTidCField = 84;
// $toolbars: The installed toolbars.
inline constexpr int NOTidToolbars = 85;
// $csubfield: The current subwindow field.
inline constexpr int NOTidCSubField = 86;
// $params: The parameters of the running method.
inline constexpr int NOTidParams = 87;
// $cinsttask: The task of the current instance.
inline constexpr int NOTidCInstTask = 88;
// $eventfield: The field of the event.
inline constexpr int NOTidEventField = 89;
// $isprivate: Whether the library is private to its task.
inline constexpr int NOTidIsPrivate = 100;
// $designflag: The library's first design setting.
inline constexpr int NOTidDesignFlag = 101;
// $pathname: The file path of a library; the path of a class among its parents.
inline constexpr int NOTidPathName = 102;
// $accesslevel: The access level the library was opened with.
inline constexpr int NOTidAccessLevel = 103;
// $showhidden: Whether class lists show hidden classes.
inline constexpr int NOTidShowHidden = 105;
// $taskvars: The task variables.
inline constexpr int NOTidTaskVars = 106;
// $taskvardefs: The task variables the class defines.
inline constexpr int NOTidTaskVarDefs = 107;
// $fileclasses: The file classes of the library.
inline constexpr int NOTidFileClasses = 108;
// $windowclasses: The window classes of the library.
inline constexpr int NOTidWindowClasses = 109;
// $reportclasses: The report classes of the library.
inline constexpr int NOTidReportClasses = 110;
// $menuclasses: The menu classes of the library.
inline constexpr int NOTidMenuClasses = 111;
// $searchclasses: The search classes of the library.
inline constexpr int NOTidSearchClasses = 112;
// $classes: Every class of the library.
inline constexpr int NOTidClasses = 113;
// $readonly: Whether the file is read-only.
inline constexpr int NOTidReadOnly = 114;
// $taskclasses: The task classes of the library.
inline constexpr int NOTidTaskClasses = 115;
// $codeclasses: The code classes of the library.
inline constexpr int NOTidCodeClasses = 116;
// $designflag2: The library's second design setting.
inline constexpr int NOTidDesignFlag2 = 117;
// $toolbarclasses: The toolbar classes of the library.
inline constexpr int NOTidToolbarClasses = 118;
// $schemaclasses: The schema classes of the library.
inline constexpr int NOTidSchemaClasses = 119;
// $queryclasses: The query classes of the library.
inline constexpr int NOTidQueryClasses = 120;
// $fieldstyles: The field styles of the library.
inline constexpr int NOTidFieldStyles = 123;
// $objectclasses: The object classes of the library.
inline constexpr int NOTidObjectClasses = 125;
// $tableclasses: The table classes of the library.
inline constexpr int NOTidTableClasses = 126;
// $cdest: The current print destination.
inline constexpr int NOTidCDest = 127;
// $classkind: The kind of the class.
inline constexpr int NOTidClassKind = 140;
// $changed: When the class was last changed.
inline constexpr int NOTidChanged = 141;
// $created: When the class was created.
inline constexpr int NOTidCreated = 142;
// $note: A note kept with the class.
inline constexpr int NOTidNote = 143;
// $hidden: Whether the class is hidden for good.
inline constexpr int NOTidHidden = 144;
// $alwaysvisible: Whether the class is always shown.
inline constexpr int NOTidAlwaysVisible = 145;
// $instvars: The instance variables.
inline constexpr int NOTidInstVars = 146;
// $instvardefs: The instance variables the class defines.
inline constexpr int NOTidInstVarDefs = 147;
// $fileclass: The file class of a class, with its data file and slot.
inline constexpr int NOTidFileClass = 148;
// $filecols: The columns of the file class as variables.
inline constexpr int NOTidFileCols = 149;
// $methods: The methods of the class.
inline constexpr int NOTidMethods = 153;
// $dests: The print destinations.
inline constexpr int NOTidDests = 155;
// $classvars: The class variables.
inline constexpr int NOTidClassVars = 156;
// $classvardefs: The class variables the class defines.
inline constexpr int NOTidClassVarDefs = 157;
// $rowvars: The row variables.
inline constexpr int NOTidRowVars = 158;
// $designtask: The task the class belongs to in design.
inline constexpr int NOTidDesignTask = 160;
// $superclass: The superclass of the class.
inline constexpr int NOTidSuperClass = 161;
// $inherits: Whether the class is the class given or a subclass of it (class).
inline constexpr int NOTidInherits = 162;
// $makesubclass: Makes a subclass of the class (name~full superclass name).
inline constexpr int NOTidMakeSubClass = 163;
// $showinterface: Opens the interface window of the class (path).
inline constexpr int NOTidShowInterface = 175;
// $checkedout: Whether the class is checked out.
inline constexpr int NOTidCheckedOut = 164;
// $size: The size of the class record; the first size figure of a file.
inline constexpr int NOTidSize = 180;
// $freesize: The second size figure of a file.
inline constexpr int NOTidFreeSize = 181;
// $reservedsize: The third size figure of a file.
inline constexpr int NOTidReservedSize = 182;
// $slots: The slots of a data file.
inline constexpr int NOTidSlots = 183;
// $segments: The segment files of a data file.
inline constexpr int NOTidSegments = 184;
// $sortorderok: Whether the data file was built with the current sort order (assign to rebuild it).
inline constexpr int NOTidSortOrderOk = 185;
// $systemslot: Whether the slot is one of the data file's own.
inline constexpr int NOTidSystemSlot = 190;
// $columncount: The number of columns of the slot.
inline constexpr int NOTidColumnCount = 191;
// $recordcount: The number of records of the slot.
inline constexpr int NOTidRecordCount = 192;
// $averagesize: The average record size of the slot.
inline constexpr int NOTidAverageSize = 193;
// $longestsize: The size of the slot's longest record.
inline constexpr int NOTidLongestSize = 194;
// $structure: The record structure of the slot as a class record.
inline constexpr int NOTidStructure = 195;
// $locktable: Whether the slot locks its records through the lock table.
inline constexpr int NOTidLockTable = 196;
// $catalog: Looks up the catalogue (texts...).
inline constexpr int NOTidCatalog = 245;
// $deftag: The figure the record definition keeps with it.
inline constexpr int NOTidDefTag = 246;
// $event: The event method.
inline constexpr int NOTidEvent = 300;
// $control: The control method of a container.
inline constexpr int NOTidControl = 301;
// $construct: The construct method.
inline constexpr int NOTidConstruct = 302;
// $destruct: The destruct method.
inline constexpr int NOTidDestruct = 303;
// $components: The components of the host.
inline constexpr int NOTidComponents = 319;
// $ownertask: The task that owns the library.
inline constexpr int NOTidOwnerTask = 320;
// $taskowned: Whether a task owns the library.
inline constexpr int NOTidTaskOwned = 321;
// $close: Closes the instance, running its destruct.
inline constexpr int NOTidClose = 323;
// $canclose: Whether the instance may close now.
inline constexpr int NOTidCanClose = 324;
// $redraw: Redraws (flags~...).
inline constexpr int NOTidRedraw = 327;
// $issmart: Whether the list keeps the changes of its rows (assign to turn it on or off).
inline constexpr int NOTidIsSmart = 340;
// $commitdeletes: Removes the deleted rows for good.
inline constexpr int NOTidCommitDeletes = 341;
// $commitinserts: Takes the inserted rows as they are.
inline constexpr int NOTidCommitInserts = 342;
// $commitchanges: Takes the changed rows as they are.
inline constexpr int NOTidCommitChanges = 343;
// $commitall: Commits the deletions, insertions and changes.
inline constexpr int NOTidCommitAll = 344;
// $undodeletes: Brings the deleted rows back.
inline constexpr int NOTidUndoDeletes = 345;
// $undoinserts: Removes the inserted rows.
inline constexpr int NOTidUndoInserts = 346;
// $undochanges: Gives the changed rows their old contents back.
inline constexpr int NOTidUndoChanges = 347;
// $undoall: Undoes the deletions, insertions and changes.
inline constexpr int NOTidUndoAll = 348;
// $showbystatus: Shows only the rows whose status is in a mask (mask).
inline constexpr int NOTidShowByStatus = 349;
// $allrows: Every row, hidden ones too.
inline constexpr int NOTidAllRows = 350;
// $addfilter: Hides the rows for which a calculation is false, at a new level (calculation).
inline constexpr int NOTidAddFilter = 351;
// $removefilters: Removes the filter levels above a level (level).
inline constexpr int NOTidRemoveFilters = 352;
// $reapplyfilters: Applies every filter level again.
inline constexpr int NOTidReapplyFilters = 353;
// $filterlevels: The filter levels.
inline constexpr int NOTidFilterLevels = 354;
// $filtertext: The calculation of a filter level.
inline constexpr int NOTidFilterText = 355;
// $rowstatus: The status of the row.
inline constexpr int NOTidRowStatus = 356;
// $isvisible: Whether the row is visible.
inline constexpr int NOTidIsVisible = 357;
// $visibleline: The visible line number of the row.
inline constexpr int NOTidVisibleLine = 358;
// $filterlevel: The filter level that hid the row.
inline constexpr int NOTidFilterLevel = 359;
// $oldcontents: The row as it was before its first change.
inline constexpr int NOTidOldContents = 360;
// $newcontents: The row as it is now.
inline constexpr int NOTidNewContents = 361;
// $statusnumber: A number kept with the row.
inline constexpr int NOTidStatusNumber = 362;
// $statusvalue: A value kept with the row.
inline constexpr int NOTidStatusValue = 363;
// $localvars: The local variables and parameters.
inline constexpr int NOTidLocalVars = 491;
// $localvardefs: The local variables and parameters the method defines.
inline constexpr int NOTidLocalVarDefs = 492;
// $isselected: Whether the row is selected.
inline constexpr int NOTidIsSelected = 507;
// $filemode: The mode of the file class.
inline constexpr int NOTidFileMode = 580;
// $boundfile: The data file the file class is bound to.
inline constexpr int NOTidBoundFile = 585;
// $slot: The slot of the file class in its data file.
inline constexpr int NOTidSlot = 586;
// $colflag2: The second flag of a file column.
inline constexpr int NOTidColFlag2 = 602;
// $colflag1: The first flag of a file column.
inline constexpr int NOTidColFlag1 = 603;
// $colattribute: The integer attribute of a column.
inline constexpr int NOTidColAttribute = 604;
// $indexed: Whether the column has an index entry.
inline constexpr int NOTidIndexed = 605;
// $initcalc: The calculation that gives the variable its first value.
inline constexpr int NOTidInitCalc = 606;
// $sqltype: The type of the column as SQL text.
inline constexpr int NOTidSqlType = 607;
// $setsources: Gives the columns new sources (variables or file classes...).
inline constexpr int NOTidSetSources = 609;
// $total: The total of the column (only selected).
inline constexpr int NOTidTotal = 615;
// $average: The average of the column (only selected).
inline constexpr int NOTidAverage = 616;
// $smallest: The smallest value of the column (only selected).
inline constexpr int NOTidSmallest = 617;
// $largest: The largest value of the column (only selected).
inline constexpr int NOTidLargest = 618;
// $linecount: The number of rows.
inline constexpr int NOTidLineCount = 620;
// $linemax: The largest number of rows the list may hold.
inline constexpr int NOTidLineMax = 621;
// $currentline: The current line.
inline constexpr int NOTidCurrentLine = 622;
// $colcount: The number of columns.
inline constexpr int NOTidColCount = 623;
// $cols: The columns.
inline constexpr int NOTidCols = 624;
// $fixedlayout: Whether the list keeps its rows in a fixed layout.
inline constexpr int NOTidFixedLayout = 625;
// $definewith: Defines the columns (variables or file classes...).
inline constexpr int NOTidDefineWith = 626;
// $clear: Clears the rows, the column or the row.
inline constexpr int NOTidClear = 627;
// $definefromclass: Defines the list from a table, schema or query class (class~...).
inline constexpr int NOTidDefineFromClass = 628;
// $copydefinition: Defines the list as another is defined (list).
inline constexpr int NOTidCopyDefinition = 629;
// $searchrows: Searches, selects or deselects rows (calculation~from start~only selected~select~deselect).
inline constexpr int NOTidSearchRows = 633;
// $sortrows: Sorts the rows (field~flags~...).
inline constexpr int NOTidSortRows = 634;
// $mergerows: Appends the rows of another list (list~by name~only selected~clear first).
inline constexpr int NOTidMergeRows = 635;
// $rowtovariables: Copies the row's columns into variables (variables...).
inline constexpr int NOTidRowToVariables = 636;
// $rowfromcalculations: Sets the row's columns from calculations (calculations...).
inline constexpr int NOTidRowFromCalculations = 637;
// $assignrow: Assigns the row from another (row~by name).
inline constexpr int NOTidAssignRow = 638;
// $dropduplicates: Removes each row equal to the row above it in the column (sort first~upper case).
inline constexpr int NOTidDropDuplicates = 639;
// $fontname: The font name.
inline constexpr int NOTidFontName = 690;
// $memberitem: The item of a member (member).
inline constexpr int NOTidMemberItem = 830;
// $complibs: The component libraries.
inline constexpr int NOTidCompLibs = 850;
// $ccomponent: The current component.
inline constexpr int NOTidCComponent = 863;
// $superclassname: The superclass of the class.
inline constexpr int NOTidSuperClassName = 883;
// $libsetting1: A setting of the library.
inline constexpr int NOTidLibSetting1 = 917;
// $libsetting2: A setting of the library.
inline constexpr int NOTidLibSetting2 = 918;
// $libsetting3: A setting of the library.
inline constexpr int NOTidLibSetting3 = 919;
// $new: A new object of the class; the parameters go to its construction.
inline constexpr int NOTidNew = 920;
// $remotetasks: The remote tasks.
inline constexpr int NOTidRemoteTasks = 950;
// $remoteforms: The remote forms.
inline constexpr int NOTidRemoteForms = 951;
// $remoteformop: An operation of the remote form layer.
inline constexpr int NOTidRemoteFormOp = 953;
// $remotetaskclasses: The remote task classes of the library.
inline constexpr int NOTidRemoteTaskClasses = 954;
// $remoteformclasses: The remote form classes of the library.
inline constexpr int NOTidRemoteFormClasses = 955;
// $componenttype: The component store kind of the class.
inline constexpr int NOTidComponentType = 957;
// $designnumber: The design number of a library (library).
inline constexpr int NOTidDesignNumber = 958;
// $sqlobjects: The objects of the SQL layer.
inline constexpr int NOTidSqlObjects = 981;
// $session: The session object.
inline constexpr int NOTidSession = 983;
// $statement: The statement object.
inline constexpr int NOTidStatement = 1007;
// $sessions: The registered sessions.
inline constexpr int NOTidSessions = 1010;
// $flagged: The second flag of the data file.
inline constexpr int NOTidFlagged = 1038;
// $libsetting4: A setting of the library.
inline constexpr int NOTidLibSetting4 = 1041;
// $parentid: The parent of the class among the design folders.
inline constexpr int NOTidParentId = 1052;
// $openobjects: The open object instances (class).
inline constexpr int NOTidOpenObjects = 1081;
// $releaseobject: Lets the object the reference names go.
inline constexpr int NOTidReleaseObject = 1078;
// $copyobject: A reference to a new copy of the object the reference names.
inline constexpr int NOTidCopyObject = 1082;
// $isvalidref: Whether the reference names an object.
inline constexpr int NOTidNamesObject = 1083;
// $browse: Opens the class browser on the library (quiet).
inline constexpr int NOTidBrowse = 1098;
// $totalof: The total of a calculation over every row (calculation).
inline constexpr int NOTidTotalOf = 1099;
// $ctaskid: The number of the current instance's task.
inline constexpr int NOTidCTaskId = 1111;
// $statusnumber2: A second number kept with the row.
inline constexpr int NOTidStatusNumber2 = 1128;
// $statusvalue2: A second value kept with the row.
inline constexpr int NOTidStatusValue2 = 1129;
// $normalise: Brings the library's stored texts into the internal character set.
inline constexpr int NOTidNormalise = 1143;

// ---- ids without a name text of their own
// The free value kept with a class or a library (a class-format line value).
inline constexpr int NOTidLineValue = 1091;
// The column operations on the record buffer of a variable's file class: a flag of the column,
// two operations (the second in the data file's update mode), its stored state, its value test.
inline constexpr int NOTidBufferColumnFlag = 730;
inline constexpr int NOTidBufferColumnOp = 731;
inline constexpr int NOTidBufferColumnUpdateOp = 732;
inline constexpr int NOTidBufferColumnState = 733;
inline constexpr int NOTidBufferColumnTest = 734;
// Ids of lists, their rows and columns that have no name text of their own.
inline constexpr int NOTidListColumnType = 441;
inline constexpr int NOTidListSourceText = 443;
inline constexpr int NOTidListColumnSubtype = 600;
inline constexpr int NOTidListColumnLength = 601;
inline constexpr int NOTidListPropertyObject = 610;
inline constexpr int NOTidListType = 630;
inline constexpr int NOTidListSubtype = 631;
inline constexpr int NOTidListLength = 632;
// The column attributes a table instance answers.
inline constexpr int NOTidListTableColumnFirst = 911;
inline constexpr int NOTidListTableColumnSecond = 912;
inline constexpr int NOTidListTableColumnThird = 949;
inline constexpr int NOTidListSourceTextDesign = 1043;
// $fullscreen: Whether the frame window fills the screen.
inline constexpr int NOTidFullScreen = 925;
// $ddelibrary: The library that answers DDE conversations.
inline constexpr int NOTidDdeLibrary = 974;

// The print job's page setup, as the preferences item reads and sets it.
inline constexpr int NOTidPrefPrintSettings = 134;
inline constexpr int NOTidPrefOrientation = 165;
inline constexpr int NOTidPrefPaperSize = 166;
inline constexpr int NOTidPrefPaperLength = 167;
inline constexpr int NOTidPrefPaperWidth = 170;
inline constexpr int NOTidPrefScale = 178;
inline constexpr int NOTidPrefCopies = 179;
inline constexpr int NOTidPrefPrintMode = 1119;
inline constexpr int NOTidPrefPrintModeText = 1120;
inline constexpr int NOTidPrefPrintText = 1152;
// ---- the preferences item ($prefs): what its members are (the print and server rows are
// answered by those layers through the services).
// $pollinterval: A process-wide interval, at least 30.
inline constexpr int NOTidPrefInterval = 33;
// $readconfignumber: Reads a number of the configuration file (group~key~default).
inline constexpr int NOTidPrefReadConfigNumber = 171;
// $writeconfignumber: Stores a number in the configuration file (group~key~value~save).
inline constexpr int NOTidPrefWriteConfigNumber = 172;
// $readconfigtext: Reads a text of the configuration file (group~key~default).
inline constexpr int NOTidPrefReadConfigText = 173;
// $writeconfigtext: Stores a text in the configuration file (group~key~text~save).
inline constexpr int NOTidPrefWriteConfigText = 174;
// $processflag1: A process-wide switch.
inline constexpr int NOTidPrefFlag1 = 235;
// $processflag2: A process-wide switch.
inline constexpr int NOTidPrefFlag2 = 249;
// $waitseconds: A process-wide number from 0 to 60.
inline constexpr int NOTidPrefWaitSeconds = 339;
// $reserved1: Always 0 (read only).
inline constexpr int NOTidPrefZero640 = 640;
// $processoption1: A process-wide option.
inline constexpr int NOTidPrefOption641 = 641;
// $fieldoption: A process-wide option the fields of open windows are told of.
inline constexpr int NOTidPrefOption642 = 642;
// $processoption2: A process-wide option.
inline constexpr int NOTidPrefOption643 = 643;
// $statusline: Whether the frame window shows its status line.
inline constexpr int NOTidPrefStatusLine = 644;
// $reserved4: Always 0; an assignment is ignored.
inline constexpr int NOTidPrefIgnored645 = 645;
// $reserved12: Answered as every item answers it.
inline constexpr int NOTidPrefBase646 = 646;
// $platformtext: A text setting of the platform layer.
inline constexpr int NOTidPrefPlatformText = 647;
// $reserved2: Always 0 (read only).
inline constexpr int NOTidPrefZero648 = 648;
// $reserved3: Always 0 (read only).
inline constexpr int NOTidPrefZero649 = 649;
// $systemstate1: A process-wide state (read only).
inline constexpr int NOTidPrefReadOnly650 = 650;
// $systemstate2: A process-wide state (read only).
inline constexpr int NOTidPrefReadOnly651 = 651;
// $systemstate3: A process-wide state (read only).
inline constexpr int NOTidPrefReadOnly652 = 652;
// $reserved5: Nothing; an assignment is ignored.
inline constexpr int NOTidPrefIgnored658 = 658;
// $localisation: The localisation in use (read only).
inline constexpr int NOTidPrefLocalisation = 674;
// $localisationfile: The localisation data file; assigning loads it.
inline constexpr int NOTidPrefLocalisationFile = 675;
// $windowoption: An option of the design windows kept in the configuration file.
inline constexpr int NOTidPrefConfig676 = 676;
// $processoption3: A process-wide option.
inline constexpr int NOTidPrefOption677 = 677;
// $reserved6: Reads as 1; an assignment is ignored.
inline constexpr int NOTidPrefIgnored678 = 678;
// $processtext: A process-wide text of up to 15 characters.
inline constexpr int NOTidPrefText711 = 711;
// $configoption1: An option kept in the configuration file.
inline constexpr int NOTidPrefConfig719 = 719;
// $reserved7: Reads as 1; an assignment is ignored.
inline constexpr int NOTidPrefIgnored729 = 729;
// $windowiconid: The icon of the window, or of the application.
inline constexpr int NOTidPrefIconId = 805;
// $framemode: Where the frame window shows its window bar.
inline constexpr int NOTidPrefFrameMode = 817;
// $reserved8: Nothing; an assignment is ignored.
inline constexpr int NOTidPrefIgnored819 = 819;
// $singleinstance: Whether a second start hands over to the running program.
inline constexpr int NOTidPrefSingleInstance = 934;
// $startupentries: The entries kept for start-up (read only).
inline constexpr int NOTidPrefStartupEntries = 961;
// $startuptext: A text kept in the configuration file.
inline constexpr int NOTidPrefConfig963 = 963;
// $separators: The decimal point, thousands separator, parameter separator and date and time separators (text).
inline constexpr int NOTidPrefSeparators = 975;
// $processnumber: A process-wide number.
inline constexpr int NOTidPrefNumber992 = 992;
// $configoption2: An option kept in the configuration file.
inline constexpr int NOTidPrefConfig1044 = 1044;
// $processlevel: A process-wide level from 0 to 2.
inline constexpr int NOTidPrefByte1048 = 1048;
// $processoption4: A process-wide option.
inline constexpr int NOTidPrefOption1049 = 1049;
// $processoption5: A process-wide option.
inline constexpr int NOTidPrefOption1050 = 1050;
// $configoption4: An option kept in memory and in the configuration file.
inline constexpr int NOTidPrefConfig1093 = 1093;
// $configoption3: An option kept in the configuration file.
inline constexpr int NOTidPrefConfig1106 = 1106;
// $configoption5: An option kept in memory and in the configuration file.
inline constexpr int NOTidPrefConfig1135 = 1135;
// $processsize: A process-wide size from 6 to 63 (0: the start-up value).
inline constexpr int NOTidPrefSize1142 = 1142;
// $reserved9: Answered as every item answers it.
inline constexpr int NOTidPrefBase1148 = 1148;
// $reserved10: Answered as every item answers it.
inline constexpr int NOTidPrefBase1149 = 1149;
// $reserved11: Answered as every item answers it.
inline constexpr int NOTidPrefBase1150 = 1150;
// $processoption6: A process-wide option.
inline constexpr int NOTidPrefOption1159 = 1159;
// $librarylistpath: The path of the list of libraries opened at start-up.
inline constexpr int NOTidPrefLibraryListPath = 1178;
// $pagefile: The page file that output to a page file goes to.
inline constexpr int NOTidPrefPageFile = 90;
// $textfile: The text file that output to a text file goes to.
inline constexpr int NOTidPrefTextFile = 91;
// $devicename: The file or device of the other destinations.
inline constexpr int NOTidPrefDeviceName = 92;
// $pagetext: The page to show first, or the pages to print.
inline constexpr int NOTidPrefPageText = 93;
// $printvariable: The variable that receives the pages of output to a variable.
inline constexpr int NOTidPrefPrintVariable = 94;
// $screenwindow: Where screen output opens: window name and position.
inline constexpr int NOTidPrefScreenWindow = 95;
// $screenmodal: Whether screen output runs until its window closes.
inline constexpr int NOTidPrefScreenModal = 97;
// $screenstays: Whether a screen window is left where it is.
inline constexpr int NOTidPrefScreenStays = 98;
// $charsperinch: The characters per inch of character output.
inline constexpr int NOTidPrefCharsPerInch = 99;
// $linesperinch: The lines per inch of character output.
inline constexpr int NOTidPrefLinesPerInch = 292;
// $paged: Whether character output is paged.
inline constexpr int NOTidPrefPaged = 293;
// $pagelines: The page length in lines (while output is paged).
inline constexpr int NOTidPrefPageLength = 294;
// $cutlines: Whether lines of character output are cut at the page width.
inline constexpr int NOTidPrefCutLines = 295;
// $linechars: The page width in characters (while lines are cut).
inline constexpr int NOTidPrefPageWidth = 296;
// $formfeed: Whether a form feed ends each page of character output.
inline constexpr int NOTidPrefFormFeed = 297;
// $appendfile: Whether output is added to the end of the text file.
inline constexpr int NOTidPrefAppendFile = 298;
// $printcharacters: Whether output goes to the character grid.
inline constexpr int NOTidPrefCharacterOutput = 299;
// $printdestination: The print destination of the task.
inline constexpr int NOTidPrefDestination = 310;
// $destparameter: The parameter of the print destination.
inline constexpr int NOTidPrefDestParameter = 311;
// $portparity: The parity of port output.
inline constexpr int NOTidPrefPortParity = 312;
// $porthandshake: The handshake of port output.
inline constexpr int NOTidPrefPortHandshake = 313;
// $portdatabits: The data bits of port output.
inline constexpr int NOTidPrefPortDataBits = 314;
// $portstopbits: The stop bits of port output.
inline constexpr int NOTidPrefPortStopBits = 315;
// $outputfield: The window field that screen output shows in.
inline constexpr int NOTidPrefOutputField = 316;
// $printername: The printer of the task (empty: the default printer).
inline constexpr int NOTidPrefPrinterName = 935;
// $serverport: The port or service of the web client server.
inline constexpr int NOTidPrefServerPort = 940;
// $serverslots: The number of connections of the web client server.
inline constexpr int NOTidPrefServerSlots = 941;
// $serverworkers: The number of workers of the web client server (1 to 99).
inline constexpr int NOTidPrefServerWorkers = 976;
// $timeslice: The time slice of the web client server.
inline constexpr int NOTidPrefTimeSlice = 1018;
// $memorylimits: Whether the server's memory limits apply.
inline constexpr int NOTidPrefMemoryLimits = 1153;
// $memorylimit1: A memory limit of the server (at least 1048576).
inline constexpr int NOTidPrefMemoryLimit1 = 1154;
// $memorylimit2: A memory limit of the server (at least 6291456).
inline constexpr int NOTidPrefMemoryLimit2 = 1155;
// $memorylimit3: A memory limit of the server (at least 1048576).
inline constexpr int NOTidPrefMemoryLimit3 = 1156;
// $memorytext: A text of the server's memory settings.
inline constexpr int NOTidPrefMemoryText = 1164;
// $webserviceoption1: A web-service option of the server.
inline constexpr int NOTidPrefWebServiceOptionA = 1165;
// $webserviceoption2: A web-service option of the server (name,value or name:value).
inline constexpr int NOTidPrefWebServiceOptionB = 1166;
// $serverkind: A constant that the web client server keeps.
inline constexpr int NOTidPrefServerKind = 1170;
// $openservicelog: Opens the web-service log.
inline constexpr int NOTidPrefOpenServiceLog = 1172;
// $servicelogmax: The largest number of records of the web-service log.
inline constexpr int NOTidPrefServiceLogMax = 1173;
// $servicelogoption: The web-service log option.
inline constexpr int NOTidPrefServiceLogOption = 1176;
// The table groups of a library's preferences: each stands for one table of the library.
inline constexpr int NOTidPrefWindowFonts = 686;
inline constexpr int NOTidPrefReportFonts = 687;
inline constexpr int NOTidPrefColours = 688;
inline constexpr int NOTidPrefDateFormats = 689;
inline constexpr int NOTidPrefColourMap = 700;
inline constexpr int NOTidPrefNumberFormats = 735;  // 735 to 738: numbers, booleans, texts, masks
inline constexpr int NOTidPrefInputMasks = 738;

// ---- the design item (designitem.h) and its service operations (designsvc.h)
// What a current-class property is asked for its choices: the names it takes.
inline constexpr int NOTidChoiceNames = 29;
// $height and $width of the design item: the screen's size.
inline constexpr int NOTidScreenHeight = 403;
inline constexpr int NOTidScreenWidth = 404;
// The description-only ids of the screen's width and height.
inline constexpr int NOTidScreenWidthText = 1928;
inline constexpr int NOTidScreenHeightText = 1929;
// $cataloguelib: Whether the library of catalogue constants is set.
inline constexpr int NOTidCatalogueLibrary = 660;
// $threadswitch1, $globalswitch1, $threadswitch2: switches of the design environment.
inline constexpr int NOTidThreadSwitch1 = 661;
inline constexpr int NOTidGlobalSwitch1 = 662;
inline constexpr int NOTidThreadSwitch2 = 663;
// $mainfile, $currentlist, $currentreport, $currentsearch: the thread's current objects.
inline constexpr int NOTidMainFile = 664;
inline constexpr int NOTidCurrentList = 665;
inline constexpr int NOTidCurrentReport = 666;
inline constexpr int NOTidCurrentSearch = 667;
// $globalswitch2 to $globalswitch4.
inline constexpr int NOTidGlobalSwitch2 = 668;
inline constexpr int NOTidGlobalSwitch3 = 669;
inline constexpr int NOTidGlobalSwitch4 = 670;
// $cursor, $cursorlock: the mouse cursor and its lock.
inline constexpr int NOTidCursor = 671;
inline constexpr int NOTidCursorLock = 672;
// $nestinglimit: How deep method calls may nest.
inline constexpr int NOTidNestingLimit = 679;
// $registerobject, $settingsaction, $service, $browsercall: the design item's methods.
inline constexpr int NOTidRegisterObject = 168;
inline constexpr int NOTidSettingsAction = 176;
inline constexpr int NOTidServiceCall = 177;
inline constexpr int NOTidBrowserCall = 884;
// $storelibrary: The component store's library.
inline constexpr int NOTidStoreLibrary = 907;
// Catalogue constants: the design settings actions (values 0 to 7) and the design environment's
// objects (values 0 to 9; 9 is the numbered service call).
inline constexpr int NOTconstSettingsFirst = 862;
inline constexpr int NOTconstSettingsLast = 869;
inline constexpr int NOTconstObjectFirst = 870;
inline constexpr int NOTconstObjectLast = 879;
inline constexpr int NOTdesignObjectTool = 7;
inline constexpr int NOTdesignObjectAnswers = 8;
inline constexpr int NOTdesignObjectService = 9;
// Cursor constants (365 to 389) and the one that stands for any other standard cursor.
inline constexpr int NOTconstCursorFirst = 365;
inline constexpr int NOTconstCursorLast = 389;
inline constexpr int NOTconstCursorOther = 366;
// Texts: the prefix of names that run a method of a registered object.
inline constexpr int NOTtextObjectMethodPrefix = 24503;
// Texts of the service operations: the questions before classes are hidden, and when one fails.
inline constexpr int NOTtextHideClasses = 15327;
inline constexpr int NOTtextHideFailed = 15328;
inline constexpr int NOTtextHideSettings = 15010;
// Texts and errors of the data file check: the trace line before it, the working message, the
// count of problems after it; a data file that is not open.
inline constexpr int NOTtextCheckTraceHead = 14681;
inline constexpr int NOTtextCheckWorking = 14676;
inline constexpr int NOTtextCheckProblems = 14675;
inline constexpr int NOTerrFileNotFound = 1201;
// Texts: the column names of an object's property list.
inline constexpr int NOTtextPropertyName = 19860;
inline constexpr int NOTtextPropertyValue = 19811;
inline constexpr int NOTtextPropertyAssignable = 19861;
// Texts: renaming a class, not asking again, a class that could not be deleted.
inline constexpr int NOTtextRenameClass = 15110;
inline constexpr int NOTtextDeleteFailed = 15114;
// A library that cannot be shown in a class browser.
inline constexpr int NOTtextCannotShowLibrary = 301;
