// The program's start-up: where every layer's implementations are registered with the layers
// below that reach them (each lower folder's services.h).
#pragma once

// The application command that quits the program, and the text that names a library that did not
// open in server mode.
inline constexpr int APPcommandQuit = 9;
inline constexpr int APPtextLibraryNotOpened = 1497;

// Registers every implementation in layer order: what rows and value references give values,
// what value references give rows, what the SQL layer gives calculations, and so on up. Called
// by main before anything else, and by the tests that need the real higher layers; a layer not
// built yet leaves its members empty. Call before other threads start.
void APPregisterLayers();
