// The event-selection commands of event methods: "On" lines that run the block of the events they
// list (and skip to the next block that lists the event, or leave the method), the line for every
// other event, quitting the event handler, and completing the event before going on.
#pragma once

// Registers the handlers of commands 257, 258, 259 and 1833.
void EVENTCMDcontribute();
