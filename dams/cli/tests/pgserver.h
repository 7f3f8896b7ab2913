// A PostgreSQL server of the tests' own: a cluster in a temporary folder, listening on a Unix
// socket there and on a free port of 127.0.0.1, with a database, a login role whose password is
// checked (scram-sha-256 on TCP) and a data source for it in an odbc.ini of its own (ODBCINI),
// never the system's. initdb refuses to run as root: then the server runs as the unprivileged
// user the postgresql package makes. The benchmark starts one the same way.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pgtest {

// The role the tests log on as, its password and the schema of its name in upper case.
inline constexpr const char* dataSource = "zvpg";
inline constexpr const char* loginUser = "zvtest";
inline constexpr const char* loginPassword = "Pw;'quoted\"7x";
inline constexpr const char* schema = "ZVTEST";

// Runs a shell command; its standard output, and whether it exited with 0.
inline bool run(const std::string& command, std::string* out = nullptr)
{
    std::FILE* p = popen(command.c_str(), "r");
    if (!p)
        return false;
    std::string text;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;)
        text.append(buffer, n);
    int status = pclose(p);
    if (out)
        *out = text;
    return status == 0;
}

inline std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' '))
        s.pop_back();
    return s;
}

class server {
public:
    // Every statement is written to the server's log (which the tests search), unless the
    // benchmark asks for a server that logs only what goes wrong.
    // A server for modules that reach it without ODBC need not find the ODBC driver.
    explicit server(bool logStatements = true, bool needOdbc = true)
        : logStatements_(logStatements), needOdbc_(needOdbc)
    {
    }
    server(const server&) = delete;
    server& operator=(const server&) = delete;
    ~server() { stop(); }

    // Starts the server; false with the reason when a package is missing or a step failed.
    bool start(std::string& why)
    {
        std::string bindir;
        if (run("pg_config --bindir 2>/dev/null", &bindir))
            bin_ = trimmed(bindir);
        if (bin_.empty() || !std::filesystem::exists(bin_ + "/initdb"))
            bin_ = "/usr/lib/postgresql/15/bin";
        if (!std::filesystem::exists(bin_ + "/initdb") || !std::filesystem::exists(bin_ + "/pg_ctl")) {
            why = "PostgreSQL is not installed (package postgresql: no initdb or pg_ctl)";
            return false;
        }
        psql_ = std::filesystem::exists(bin_ + "/psql") ? bin_ + "/psql" : "psql";
        std::string drivers;
        if (needOdbc_ &&
            (!run("odbcinst -q -d 2>/dev/null", &drivers) || drivers.find("[PostgreSQL ANSI]") == std::string::npos)) {
            why = "the PostgreSQL ODBC driver is not registered with unixODBC (packages unixodbc, odbc-postgresql)";
            return false;
        }
        char pattern[] = "/tmp/zvpg-XXXXXX";
        if (!mkdtemp(pattern)) {
            why = "no temporary folder";
            return false;
        }
        dir_ = pattern;
        if (geteuid() == 0) {
            struct passwd* pw = getpwnam("postgres");
            if (!pw) {
                why = "running as root and there is no user postgres to run the server";
                return false;
            }
            as_ = "runuser -u postgres -- ";
            if (chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
                why = "cannot hand the server's folder to the user postgres";
                return false;
            }
        }
        chmod(dir_.c_str(), 0700);
        port_ = freePort();
        std::string log;
        if (!run("cd /tmp && " + as_ + bin_ + "/initdb -D " + dir_ + "/data -U zvadmin --auth-local=trust " +
                     "--auth-host=scram-sha-256 -E UTF8 --locale=C --no-instructions 2>&1",
                 &log)) {
            why = "initdb failed: " + log;
            return false;
        }
        std::string options = "-p " + std::to_string(port_) + " -k " + dir_ +
                              " -c listen_addresses=127.0.0.1" +
                              (logStatements_ ? " -c log_statement=all -c log_connections=on" : "");
        if (!run("cd /tmp && " + as_ + bin_ + "/pg_ctl -D " + dir_ + "/data -l " + dir_ + "/server.log -o '" +
                     options + "' -w start 2>&1",
                 &log)) {
            why = "the server did not start: " + log + serverLog();
            return false;
        }
        started_ = true;
        std::string setup = std::string("CREATE ROLE ") + loginUser + " LOGIN PASSWORD '" + quoted(loginPassword) +
                            "';\nCREATE DATABASE zvdb OWNER " + loginUser + ";\n";
        if (!admin(setup, "postgres", log)) {
            why = "the server refused the setup: " + log;
            return false;
        }
        std::string schemaSetup = std::string("CREATE SCHEMA \"") + schema + "\" AUTHORIZATION " + loginUser +
                                  ";\nALTER ROLE " + loginUser + " SET search_path = \"" + schema + "\", public;\n";
        if (!admin(schemaSetup, "zvdb", log)) {
            why = "the server refused the schema: " + log;
            return false;
        }
        std::ofstream(dir_ + "/odbc.ini") << "[" << dataSource << "]\nDescription=zarvo test server\n"
                                          << "Driver=PostgreSQL ANSI\nServername=127.0.0.1\nPort=" << port_
                                          << "\nDatabase=zvdb\nCommLog=0\nDebug=0\n";
        setenv("ODBCINI", (dir_ + "/odbc.ini").c_str(), 1);
        return true;
    }

    // The files the PostgreSQL driver logs this process's calls into (its communication log,
    // which Debian's driver registration switches on), in /tmp.
    static std::vector<std::string> driverLogs()
    {
        std::vector<std::string> out;
        std::string ending = std::to_string(getpid()) + ".log";
        std::error_code ignored;
        for (const auto& e : std::filesystem::directory_iterator("/tmp", ignored)) {
            std::string name = e.path().filename().string();
            if (name.rfind("psqlodbc_", 0) == 0 && name.size() > ending.size() &&
                name.compare(name.size() - ending.size(), ending.size(), ending) == 0)
                out.push_back(e.path().string());
        }
        return out;
    }

    void stop()
    {
        for (const std::string& f : driverLogs())
            std::remove(f.c_str());
        if (started_)
            run("cd /tmp && " + as_ + bin_ + "/pg_ctl -D " + dir_ + "/data -m fast -w stop >/dev/null 2>&1");
        started_ = false;
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
            dir_.clear();
        }
    }

    // Runs SQL as the cluster's superuser in a database; the rows as psql prints them unaligned
    // (one line per row, "|" between values).
    bool admin(const std::string& sql, const std::string& database, std::string& out)
    {
        std::string file = dir_ + "/statement.sql";
        std::ofstream(file, std::ios::trunc) << sql;
        if (!as_.empty())
            run("chown postgres " + file);
        bool ok = run("cd /tmp && " + as_ + psql_ + " -h " + dir_ + " -p " + std::to_string(port_) +
                          " -U zvadmin -d " + database + " -X -q -A -t -v ON_ERROR_STOP=1 -f " + file + " 2>&1",
                      &out);
        out = trimmed(out);
        return ok;
    }
    std::string query(const std::string& sql)
    {
        std::string out;
        return admin(sql, "zvdb", out) ? out : "ERROR: " + out;
    }

    std::string serverLog() const
    {
        std::ifstream in(dir_ + "/server.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    int port() const { return port_; }
    const std::string& folder() const { return dir_; }
    // A libpq connection string for the login role over TCP.
    std::string connectionString() const
    {
        return "host=127.0.0.1 port=" + std::to_string(port_) + " dbname=zvdb user=" + loginUser + " password='" +
               escapedForLibpq(loginPassword) + "'";
    }
    // The OCI modules' connect string of the login role over TCP: host, port and database.
    std::string connectString() const { return "127.0.0.1:" + std::to_string(port_) + "/zvdb"; }
    std::string psqlCommand() const
    {
        return as_ + psql_ + " -h " + dir_ + " -p " + std::to_string(port_) + " -U zvadmin -d zvdb -X -q -A -t";
    }

private:
    static std::string quoted(const std::string& s)
    {
        std::string out;
        for (char ch : s)
            out += ch == '\'' ? std::string("''") : std::string(1, ch);
        return out;
    }
    static std::string escapedForLibpq(const std::string& s)
    {
        std::string out;
        for (char ch : s) {
            if (ch == '\'' || ch == '\\')
                out += '\\';
            out += ch;
        }
        return out;
    }
    static int freePort()
    {
        int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t n = sizeof a;
        int port = 54329;
        if (s >= 0 && bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
            getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) == 0)
            port = ntohs(a.sin_port);
        if (s >= 0)
            close(s);
        return port;
    }

    std::string bin_, psql_, dir_, as_;
    int port_ = 0;
    bool started_ = false;
    bool logStatements_ = true;
    bool needOdbc_ = true;
};

}  // namespace pgtest
