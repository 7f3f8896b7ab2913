// plugin/scripting: what a page script reaches of a plug-in instance: the page parameters (read
// and set), the redirect texts, the message text. Texts cross as UTF-8 bytes. Each function finds
// the client block through the browser instance and answers nothing (a null text, false) when
// the instance, its private data or its client block is missing.
#pragma once

#include <optional>
#include <string>

#include "os/browserplugin.h"

// Parameters: a getter answers "" for an empty parameter; a setter with "" clears it.
std::optional<std::string> xKLPW_GetZarvoServer(os::BPinstance* instance);
std::optional<std::string> xKLPW_GetWebServerUrl(os::BPinstance* instance);
std::optional<std::string> xKLPW_GetWebServerScript(os::BPinstance* instance);
std::optional<std::string> xKLPW_GetZarvoLibrary(os::BPinstance* instance);
std::optional<std::string> xKLPW_GetZarvoClass(os::BPinstance* instance);
std::optional<std::string> xKLPW_GetParam(os::BPinstance* instance, int index);
bool xKLPW_SetZarvoServer(os::BPinstance* instance, const std::string& text);
bool xKLPW_SetWebServerUrl(os::BPinstance* instance, const std::string& text);
bool xKLPW_SetWebServerScript(os::BPinstance* instance, const std::string& text);
bool xKLPW_SetZarvoLibrary(os::BPinstance* instance, const std::string& text);
bool xKLPW_SetParam(os::BPinstance* instance, int index, const std::string& text);
// Stores the class and, when the web client instance exists, connects it again with it.
bool xKLPW_SetZarvoClass(os::BPinstance* instance, const std::string& text);
// The redirect texts; none before a redirection.
std::optional<std::string> xKLPW_GetRedirectURL(os::BPinstance* instance);
std::optional<std::string> xKLPW_GetRedirectFrame(os::BPinstance* instance);
std::optional<std::string> xKLPW_GetRedirectBrowserWindowProperties(os::BPinstance* instance);
// Replaces the instance's message text and repaints its window.
bool xZARVO_printToStdout(os::BPinstance* instance, const std::string& text);
