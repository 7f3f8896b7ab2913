// Numbers that name things in the kernel: error numbers, application commands, the method
// commands the kernel runs, event codes and the messages the kernel sends to fields. An error
// number is also the number of its message text (ERRgetText).
//
// Running out of memory is reported through ERRoutOfMemory (errors.h), never by hand.
#pragma once

#include <cstdint>

// The user stopped a long operation (the break key, or No to "go on?").
inline constexpr int ERRuserBreak = 3;
// The message is the composed text (ERRcomposedText); the number it stands for is kept beside it.
inline constexpr int ERRcomposed = 101;
// Memory ran out.
inline constexpr int ERRnoMemory = 1109;

// A run-time error of library code (RTreportRuntimeError): "at line $ of $".
inline constexpr int ERRruntime = 1503;
// The lists of error handlers came out of step.
inline constexpr int ERRhandlerCount = 8224;

// The character maps could not be loaded.
inline constexpr int CHRSETerrNoMaps = 1126;

// Unicode conversions (unicode.h).
inline constexpr int CHRerrBeyondRange = 25246;  // a code point beyond U+10FFFF
inline constexpr int CHRerrCut = 25247;          // the input ends inside a sequence
inline constexpr int CHRerrBadSequence = 25248;  // a sequence that is not UTF-8 (or a lone surrogate)
inline constexpr int CHRerrUnencodable = 25249;  // a character UTF-8 cannot hold

// Files (file.h and the layers that open files through it).
inline constexpr int FILEerrAccess = 1001;      // could not be opened, read or written
inline constexpr int FILEerrNotCreated = 1002;  // could not be created or its size changed
inline constexpr int FILEerrNotFound = 1201;
inline constexpr int FILEerrNotOpen = 1202;
inline constexpr int FILEerrDenied = 1203;
inline constexpr int FILEerrInUse = 1204;  // by someone else
inline constexpr int FILEerrReadOnly = 1205;
inline constexpr int FILEerrShortRead = 1207;  // the end came before all the data
inline constexpr int FILEerrShortWrite = 1208;  // not all the data could be written
inline constexpr int FILEerrNotDeleted = 1216;
// An older file that was not converted; whoever opened it has told the user already.
inline constexpr int FILEerrNotConverted = 1285;
// A remote open without a client: the network failure "connecting failed" (remotefile.h).
inline constexpr int FILEerrNotConnected = 1258;

// Events and commands (eventmessage.h, command.h).
inline constexpr int EVTerrNoParameter = 25216;     // the running event has no parameter of that kind
inline constexpr int EVTerrNestedSelection = 2975;  // an event-selection line inside a block
inline constexpr int CMDerrNoLibrary = 22278;       // a library command without a library
inline constexpr int CMDerrCloseFailed = 1580;      // a library failed to close
inline constexpr int CMDerrNotHere = 263;           // the fixed answer of command 67
// Texts of the commands: the file types (extensions) of a library and a data file, a file that
// did not open, quitting although methods run or a library refused, and although tasks run that
// must be asked.
inline constexpr int CMDtextLibraryType = 440;
inline constexpr int CMDtextDataFileType = 441;
inline constexpr int CMDtextNotOpened = 1597;
inline constexpr int CMDtextQuitAnyway = 1581;
inline constexpr int CMDtextQuitTasks = 25280;

// Application commands: the id a qcmdevent carries (command.h). Where the owner's Part says only
// who serves a command, its name says the owner and keeps the number.
inline constexpr int32_t ACMDnothing = 0;
// 1 to 6: the edit commands, sent to the focused field as field events at once.
inline constexpr int32_t ACMDundo = 1;
inline constexpr int32_t ACMDcut = 2;
inline constexpr int32_t ACMDcopy = 3;
inline constexpr int32_t ACMDpaste = 4;
inline constexpr int32_t ACMDclear = 5;
inline constexpr int32_t ACMDselectAll = 6;
inline constexpr int32_t ACMDquit = 9;
inline constexpr int32_t ACMDabout = 10;   // the about window
inline constexpr int32_t ACMDsplash = 11;  // the splash window
inline constexpr int32_t ACMDquitWhenIdle = 19;  // the quit the main loop sends once the methods stopped
inline constexpr int32_t ACMDopenLibraryDialog = 20;
inline constexpr int32_t ACMDredrawAll = 21;
inline constexpr int32_t ACMDcloseLibrary = 22;  // the command's library, or every library
inline constexpr int32_t ACMDnewLibraryDialog = 23;
inline constexpr int32_t ACMDopenLibraries = 25;    // the files of a list
inline constexpr int32_t ACMDopenDataFiles = 26;    // the files of a list
inline constexpr int32_t ACMDopenFilesByType = 27;  // the files of a list, each by its type
inline constexpr int32_t ACMDtaskNotification = 28;
inline constexpr int32_t ACMDlibraryPassword = 30;
inline constexpr int32_t ACMDcloseTopWindow = 42;
inline constexpr int32_t ACMDprintTopWindow = 43;
inline constexpr int32_t ACMDcloseOtherWindows = 47;      // the other windows of the top window's owner
inline constexpr int32_t ACMDcloseAllButToolbars = 48;
inline constexpr int32_t ACMDdesignTopWindow = 49;        // open the top window instance for design
inline constexpr int32_t ACMDfileList = 52;               // the file list window
inline constexpr int32_t ACMDide60 = 60;
inline constexpr int32_t ACMDclasses61 = 61;
inline constexpr int32_t ACMDclasses62 = 62;  // with whether Shift is held
inline constexpr int32_t ACMDdataTools63 = 63;
inline constexpr int32_t ACMDprint64 = 64;
inline constexpr int32_t ACMDpasteFromFile = 65;
inline constexpr int32_t ACMDshowInspector = 66;
inline constexpr int32_t ACMDnotHere = 67;  // always error CMDerrNotHere
inline constexpr int32_t ACMDdetachInspector = 68;
inline constexpr int32_t ACMDfieldEdit75 = 75;  // 75, 77, 78: edit commands 3, 2, 1 of the focused field
inline constexpr int32_t ACMDlibrary76 = 76;
inline constexpr int32_t ACMDfieldEdit77 = 77;
inline constexpr int32_t ACMDfieldEdit78 = 78;
inline constexpr int32_t ACMDprint79 = 79;
inline constexpr int32_t ACMDmode1 = 81;  // 81, 82, 83: the application modes 1, 2 (run) and 4 (design)
inline constexpr int32_t ACMDrunMode = 82;
inline constexpr int32_t ACMDdesignMode = 83;
inline constexpr int32_t ACMDprint90 = 90;
inline constexpr int32_t ACMDtextFileDestination = 91;  // end of the text-file destination's preparation
inline constexpr int32_t ACMDimportFileDialog = 92;
inline constexpr int32_t ACMDportDestination = 93;      // end of the port destination's preparation
inline constexpr int32_t ACMDlibrary107 = 107;
inline constexpr int32_t ACMDdebugger108 = 108;
inline constexpr int32_t ACMDlibrary111 = 111;
inline constexpr int32_t ACMDlibrary114 = 114;
inline constexpr int32_t ACMDcomponentField116 = 116;
inline constexpr int32_t ACMDcomponentsFirst = 130;  // 130 to 133: external components
inline constexpr int32_t ACMDcomponentsLast = 133;
inline constexpr int32_t ACMDremovePastedLinks = 134;
inline constexpr int32_t ACMDwindowFonts = 630;
inline constexpr int32_t ACMDreportFonts = 631;
inline constexpr int32_t ACMDsystemTables = 660;
inline constexpr int32_t ACMDsystemTableFirst = 661;  // 661 to 664: the system table of kind 1 to 4
inline constexpr int32_t ACMDsystemTableLast = 664;
inline constexpr int32_t ACMDdataTools669 = 669;
inline constexpr int32_t ACMDprompt = 680;  // the prompt window of a method's prompt line
inline constexpr int32_t ACMDwindowBarTop = 681;
inline constexpr int32_t ACMDwindowBarBottom = 682;
inline constexpr int32_t ACMDwindowBarOff = 683;
inline constexpr int32_t ACMDactivateTopWindow = 701;  // bring the windows up to date
inline constexpr int32_t ACMDdataTools1200 = 1200;
inline constexpr int32_t ACMDdataTools1400 = 1400;
inline constexpr int32_t ACMDclassBrowser = 1500;
inline constexpr int32_t ACMDide1503 = 1503;
inline constexpr int32_t ACMDlibrary1504 = 1504;
inline constexpr int32_t ACMDwindows1520 = 1520;
inline constexpr int32_t ACMDserverSettings = 1527;
inline constexpr int32_t ACMDnewLibraryDialog2 = 1528;  // the new library dialog in its second form
inline constexpr int32_t ACMDopenLibraryAndStart = 1529;
inline constexpr int32_t ACMDbrowserEntry = 1533;  // the design browser's entry named by the text
inline constexpr int32_t ACMDdesignDrop = 1550;
inline constexpr int32_t ACMDide1600 = 1600;
inline constexpr int32_t ACMDexport1700 = 1700;
inline constexpr int32_t ACMDexport1820 = 1820;
inline constexpr int32_t ACMDdebuggerFirst = 1901;  // 1901 to 1911 and 1913: the debugger's commands
inline constexpr int32_t ACMDreopenTraceLog = 1909;
inline constexpr int32_t ACMDdebuggerLast = 1911;
inline constexpr int32_t ACMDcomponents1912 = 1912;
inline constexpr int32_t ACMDdebugger1913 = 1913;
inline constexpr int32_t ACMDtraceLog = 1920;        // show the trace log window
inline constexpr int32_t ACMDrefreshTraceLog = 1922;
inline constexpr int32_t ACMDfind = 3000;
inline constexpr int32_t ACMDfindNext = 3004;
inline constexpr int32_t ACMDinspectRoot = 4000;  // the design environment's: the notation root inspected
inline constexpr int32_t ACMDexternalTraceOff = 4001;
inline constexpr int32_t ACMDdocking4015 = 4015;
inline constexpr int32_t ACMDdataEntryFirst = 5002;  // 5002 to 5010: the standard data-entry commands
inline constexpr int32_t ACMDnextRecord = 5002;
inline constexpr int32_t ACMDpreviousRecord = 5003;
inline constexpr int32_t ACMDfindRecord = 5004;
inline constexpr int32_t ACMDeditRecord = 5005;
inline constexpr int32_t ACMDinsertRecord = 5006;
inline constexpr int32_t ACMDinsertWithValues = 5007;
inline constexpr int32_t ACMDdeleteRecord = 5008;
inline constexpr int32_t ACMDclearRecord = 5009;
inline constexpr int32_t ACMDdataFileList = 5010;  // the file list window first
inline constexpr int32_t ACMDdataEntryLast = 5010;
inline constexpr int32_t ACMDrecentClassFirst = 5900;  // 5900 to 5920: the recent classes
inline constexpr int32_t ACMDrecentClassLast = 5920;
inline constexpr int32_t ACMDcloseLibraryFirst = 5930;  // 5930 to 5950: close the i-th open library
inline constexpr int32_t ACMDcloseLibraryLast = 5950;
inline constexpr int32_t ACMDdesignBrowserFirst = 5960;  // 5960 on: the design browser's entries
inline constexpr int32_t ACMDtoolButtonFirst = 5980;  // 5980 to 5999: the class layer's tool buttons
inline constexpr int32_t ACMDtoolButtonLast = 5999;
inline constexpr int32_t ACMDcomponents6005 = 6005;
inline constexpr int32_t ACMDfieldStyles = 6007;
inline constexpr int32_t ACMDnothingFirst = 7000;  // 7000 to 7999: nothing
inline constexpr int32_t ACMDnothingLast = 7999;
inline constexpr int32_t ACMDresetEvents = 8000;  // and 8002
inline constexpr int32_t ACMDdeferredFieldWork = 8001;
inline constexpr int32_t ACMDresetEvents2 = 8002;
inline constexpr int32_t ACMDcloseDeferred = 8003;
inline constexpr int32_t ACMDshowContextError = 8004;
inline constexpr int32_t ACMDrefreshToolbars = 8005;
inline constexpr int32_t ACMDclassNotice = 8006;
inline constexpr int32_t ACMDfocusWindowForward = 8007;
inline constexpr int32_t ACMDdataFieldNotation = 8008;
inline constexpr int32_t ACMDrefreshInstance = 8009;
inline constexpr int32_t ACMDcloseInstance = 8010;
inline constexpr int32_t ACMDwindowLineFirst = 8500;  // 8500 to 8520: the window menu's lines
inline constexpr int32_t ACMDwindowLineLast = 8520;
inline constexpr int32_t ACMDpasteLink = 9000;
inline constexpr int32_t ACMDdataObjectChoice = 10152;
inline constexpr int32_t ACMDwebRequest = 12000;
inline constexpr int32_t ACMDalwaysDisabled = 23000;
inline constexpr int32_t ACMDideToolFirst = 24501;  // 24501 to 24599: the user's design tools
inline constexpr int32_t ACMDideToolLast = 24599;
inline constexpr int32_t ACMDide29051 = 29051;
inline constexpr int32_t ACMDcontextHelp = 29052;
inline constexpr int32_t ACMDlibraryHelpFirst = 29080;  // 29080 to 29179: the libraries' help lines
inline constexpr int32_t ACMDlibraryHelpLast = 29179;
inline constexpr int32_t ACMDnotAvailable = 32000;  // shows text ACMDnotAvailableText
// Texts 31900 to 32049 name the events, so the command's own text lives apart from its number.
inline constexpr int32_t ACMDnotAvailableText = 264;
// A standard menu line's command n reaches the method layer as method number 11000 + n.
inline constexpr int32_t ACMDmenuLineBase = 11000;

// Method commands the kernel runs (RTcommand, EVTcommand): the number of a method line.
inline constexpr int MCMDsetLibraryOption = 39;
inline constexpr int MCMDpasswordPrompt = 57;  // queues ACMDlibraryPassword
inline constexpr int MCMDaboutWindow = 58;     // queues ACMDabout
inline constexpr int MCMDsetTimerMethod = 92;
inline constexpr int MCMDclearTimerMethod = 93;
inline constexpr int MCMDclearOption3 = 98;  // the thread record's third option byte
inline constexpr int MCMDsetOption3 = 99;
inline constexpr int MCMDopenNamedDataFile = 167;
inline constexpr int MCMDcloseNamedDataFile = 168;
inline constexpr int MCMDclearTextBlock = 229;
inline constexpr int MCMDtestMenuLine = 253;
inline constexpr int MCMDonEvents = 257;       // an event-selection line with a list of codes
inline constexpr int MCMDonOtherEvents = 258;  // the event-selection line for every other event
inline constexpr int MCMDquitEventHandler = 259;
inline constexpr int MCMDclearWindowOption = 288;
inline constexpr int MCMDsetWindowOption = 289;
inline constexpr int MCMDsetStartupMethod = 290;
inline constexpr int MCMDclearInterruption = 294;
inline constexpr int MCMDsetInterruption = 295;
inline constexpr int MCMDopenHelp = 328;
inline constexpr int MCMDappendText = 488;
inline constexpr int MCMDassignText = 489;
inline constexpr int MCMDprocessEventNow = 1833;

// Event codes: the code of an event message and of a field event (texts 31900 + code name them
// in the language, "evClick" being code 5).
inline constexpr int32_t EVleave = 4;
inline constexpr int32_t EVclick = 5;
inline constexpr int32_t EVkey = 21;
inline constexpr int32_t EVclose = 23;        // close the window, asking first
inline constexpr int32_t EVok = 24;           // finish a window-open request as open
inline constexpr int32_t EVcancel = 25;       // finish it as cancelled
inline constexpr int32_t EVmaximized = 32;
inline constexpr int32_t EVminimized = 33;
inline constexpr int32_t EVrestored = 34;
inline constexpr int32_t EVmoved = 35;
inline constexpr int32_t EVresized = 36;
inline constexpr int32_t EVerror = 40;
inline constexpr int32_t EVwindow41 = 41;
inline constexpr int32_t EVcloseNoAsk = 42;  // close the window without asking
inline constexpr int32_t EVcomponent = 99;  // an event of a component, named by its text
inline constexpr int32_t EVcut = 100;
inline constexpr int32_t EVcopy = 101;
inline constexpr int32_t EVpaste = 102;
inline constexpr int32_t EVclear = 103;
inline constexpr int32_t EVselectAll = 104;
inline constexpr int32_t EVundo = 105;
inline constexpr int32_t EVupdateState = 106;  // fields bring their states (paste, design) up to date
inline constexpr int32_t EVsetCurrent = 109;  // activate and focus
inline constexpr int32_t EVclickDone = 116;  // after a click's handlers are done
inline constexpr int32_t EVtypedKeys = 130;

// Messages the kernel sends to fields.
inline constexpr uint32_t FLDmCommand = 1031;      // three values (qsendmsgevent)
inline constexpr uint32_t FLDmEditCommand = 1039;  // wp the kind (1 design, 2 edit), lp the command
inline constexpr uint32_t FLDmEndTracking = 1069;

// What a task notification (ACMDtaskNotification) tells the tasks.
inline constexpr int32_t TASKnoteActivated = 1125;  // the program became active
inline constexpr int32_t TASKnoteDeactivated = 1126;
inline constexpr int32_t TASKnoteInputLanguage = 1131;  // the input language changed

// Notifications the kernel passes to fields (fldbasic::broadcast).
inline constexpr int FLDnoteModeZero = 9;  // to the focused field when the application mode becomes 0
inline constexpr int FLDnoteMode = 19;     // the application mode changed
inline constexpr int FLDnoteDataFileClosed = 20;

// The clipboard (clipboard.h).
inline constexpr int CLIPnotThere = 1;       // the type asked for is not on the clipboard
inline constexpr int CLIPerrBoard = 1043;    // the clipboard could not be opened, emptied or written
inline constexpr int CLIPerrTooMany = 1222;  // more than seven items wait for a commit
