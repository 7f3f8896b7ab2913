// A CUPS scheduler of the tests' own with one PDF printer (tools/print-server starts it in a
// folder of the test's temporary folder, on a free port of 127.0.0.1), stopped when the object
// goes. Where it cannot run (no cupsd, no PDF printer package, not root), start() says why and
// the tests that need it skip.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace printtest {

inline std::string toolPath()
{
    // This header is <sources>/os/tests/printserver.h.
    std::string here = __FILE__;
    return here.substr(0, here.size() - std::string("os/tests/printserver.h").size()) + "tools/print-server";
}

inline bool runTool(const std::string& args, std::string& out)
{
    const std::string command = toolPath() + " " + args + " 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return false;
    out.clear();
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        out.append(buffer, n);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
        out.pop_back();
    return pclose(p) == 0;
}

class PrintServer {
public:
    PrintServer() = default;
    PrintServer(const PrintServer&) = delete;
    PrintServer& operator=(const PrintServer&) = delete;
    ~PrintServer() { stop(); }

    // Starts the scheduler, its printer on a default paper of the driver's (A4, A5, Letter);
    // false with the reason. On success CUPS_SERVER names it.
    bool start(const std::string& name, std::string& why, const std::string& paper = "A4")
    {
        const char* tmp = std::getenv("ZV_TEST_TMP");
        dir_ = std::string(tmp ? tmp : "/tmp") + "/printserver-" + name;
        std::string out;
        if (!runTool("start '" + dir_ + "' " + paper, out)) {
            why = out.empty() ? "the print server did not start" : out;
            dir_.clear();
            return false;
        }
        server_ = out;
        setenv("CUPS_SERVER", server_.c_str(), 1);
        return true;
    }
    void stop()
    {
        if (dir_.empty())
            return;
        std::string out;
        runTool("stop '" + dir_ + "'", out);
        unsetenv("CUPS_SERVER");
        dir_.clear();
    }
    // Moves the PDF the printer made for the job of a title to a file; false when it made none.
    bool take(const std::string& title, const std::string& file, std::string& why)
    {
        return runTool("take '" + dir_ + "' '" + title + "' '" + file + "'", why);
    }
    const std::string& server() const { return server_; }
    static constexpr const char* printer = "zarvo-pdf";

private:
    std::string dir_, server_;
};

// The text of a PDF as pdftotext lays it out (empty when poppler-utils is missing).
inline std::string pdfText(const std::string& file, bool layout = false)
{
    std::string out;
    const std::string command = "pdftotext " + std::string(layout ? "-layout " : "") + "'" + file + "' - 2>/dev/null";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        out.append(buffer, n);
    pclose(p);
    return out;
}

// A line of pdfinfo's report ("Pages", "Page size"); empty when missing.
inline std::string pdfInfo(const std::string& file, const std::string& key)
{
    std::string out;
    const std::string command = "pdfinfo '" + file + "' 2>/dev/null";
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        out.append(buffer, n);
    pclose(p);
    const size_t at = out.find(key + ":");
    if (at == std::string::npos)
        return {};
    size_t start = out.find_first_not_of(' ', at + key.size() + 1);
    size_t end = out.find('\n', start);
    return out.substr(start, end - start);
}

inline bool havePoppler() { return std::system("command -v pdftotext >/dev/null 2>&1") == 0; }

}  // namespace printtest
