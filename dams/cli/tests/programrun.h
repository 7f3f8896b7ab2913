// The pieces the data access modules' tests share: one PostgreSQL server for a whole test run
// (stopped when the run ends), and what a test that runs the program needs: files read whole,
// shell words, a class source's line replaced, and the message texts of the program's event log.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dams/cli/tests/pgserver.h"

namespace pgtest {

inline std::unique_ptr<server>& runServer()
{
    static std::unique_ptr<server> s;
    return s;
}

class runServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { runServer().reset(); }
};
inline const auto* runServerRegistered = ::testing::AddGlobalTestEnvironment(new runServerEnvironment);

// The run's server, started on first use (without the ODBC driver); null, with the reason, when it
// cannot start.
inline server* sharedServer(std::string& why)
{
    static bool tried = false;
    static std::string reason;
    if (!tried) {
        tried = true;
        runServer() = std::make_unique<server>(true, false);
        if (!runServer()->start(reason))
            runServer().reset();
    }
    why = reason;
    return runServer().get();
}

inline std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A shell word in single quotes.
inline std::string quoted(const std::string& s)
{
    std::string out = "'";
    for (char c : s)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Replaces the one line that starts with `from` (after its indent) by `to`, keeping the indent.
inline bool replaceLine(std::string& text, const std::string& from, const std::string& to)
{
    size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    size_t end = text.find('\n', at);
    text.replace(at, end - at, to);
    return true;
}

// The message texts of an event log, in order (a line: date, two numbers, an id, "Message", the
// text, the button).
inline std::vector<std::string> messages(const std::filesystem::path& log)
{
    std::vector<std::string> out;
    std::stringstream in(readFile(log));
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        std::stringstream parts(line);
        for (std::string f; std::getline(parts, f, '\t');)
            fields.push_back(f);
        if (fields.size() >= 6)
            out.push_back(fields[5]);
    }
    return out;
}

}  // namespace pgtest
