// The program's start-up: every layer fills the members of the lower layers' services.h tables
// that it provides, through its own provides function, called here in layer order.
#pragma once

// Calls every layer's provides function in layer order. Called by main before anything else, and
// by the tests that need the real higher layers; a layer not built yet leaves its members empty.
// Call before other threads start.
void APPregisterLayers();
