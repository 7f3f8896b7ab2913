// The DDE commands of the method language (300 to 318, 326 and 327), on the conversations of the
// current DDE library (core/dde.h): choosing and opening channels, requesting, advising on and
// sending the values of fields, sending commands, and what the library's server accepts.
//
// Every command first clears the flag; those that can succeed set it when they did. Inside a
// reversible block the channel number, an opened channel, the accept flags and the server options
// go back to what they were when the method ends.
#pragma once

void DDECMDcontribute();

class qcmdevent;
// The Edit menu's link commands on the focused field, by the name of what it shows: 9000 pastes
// the link on the clipboard into it, 134 removes the links pasted into it. Without a focused
// field that shows a name nothing happens. Answers 0 (nothing to report).
int DDECMDeditLinkCommand(qcmdevent& command);
