// core/shellopen: opening a local file as a file address, with a program given or with the
// desktop's own opener.
#pragma once
#include <string>

// The "file://" address of a stored file name: the system path, every byte outside the
// characters an address may carry as they are written as "%" and two hex digits.
std::string SHELLfileAddress(const std::string& path);
// Starts program with the file's address as its parameter; with no program, the desktop's
// opener opens the address. False when nothing could be started.
bool SHELLopenFile(const std::string& program, const std::string& path);
