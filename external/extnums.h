// external/extnums: the numbers of the external layer: its method commands and errors.
#pragma once

// The platform commands.
inline constexpr int EXTcmdSetPrinter = 50;
inline constexpr int EXTcmdRunProgram = 59;
inline constexpr int EXTcmdNoEffect71 = 71;
inline constexpr int EXTcmdTestFileExists = 250;
inline constexpr int EXTcmdTestProgramOpen = 251;
inline constexpr int EXTcmdTestInBackground = 252;
inline constexpr int EXTcmdSetProgramTitle = 291;
inline constexpr int EXTcmdNoEffect293 = 293;
inline constexpr int EXTcmdOemOutput = 299;
inline constexpr int EXTcmdMaximiseFrame = 320;
inline constexpr int EXTcmdRestoreFrame = 321;
inline constexpr int EXTcmdRunNormal = 322;
inline constexpr int EXTcmdRunMaximised = 323;
inline constexpr int EXTcmdRunMinimised = 324;
inline constexpr int EXTcmdMinimiseFrame = 325;

// Errors.
inline constexpr int EXTerrEmptyFileName = 8136;
