// The torvex executable as its user meets it: a command line, a data folder, a signal, an exit code.
#include "platform/backend/server/SqliteDatabase.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <poll.h>
#include <signal.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Serves as both user and group id when RunApp drops root.
constexpr uid_t kNobody = 65534;

// Keeps its defaults when the pipe or the fork fails, so a test expecting an exit code fails then
// as well.
struct AppRun {
    int exitCode = -1;  // -1 when it ended on a signal or had to be killed
    std::string output;
};

// A fresh folder under the system's temporary folder, removed with the test.
class TempFolder {
public:
    // mkdtemp writes the real name over the X's in place, so it needs a writable buffer, and
    // pattern holds the final path afterwards.
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "torvex-app-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder() {
        // The error_code overload keeps the destructor from throwing while a failed test unwinds.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    // A copy would delete the folder while the other owner still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const fs::path& Path() const { return m_path; }

private:
    fs::path m_path;
};

// Runs the app with its output (stdout and stderr) captured, as the unprivileged user when
// asUnprivileged and the test runs as root (so file permissions bind). With a signal, sends it
// once the output contains signalAfter. Killed after the time limit, so a hang fails instead of blocking.
AppRun RunApp(const std::vector<std::string>& args, std::optional<int> signal = std::nullopt,
              const std::string& signalAfter = "", std::chrono::seconds limit = 120s, bool asUnprivileged = false) {
    AppRun run;
    std::vector<std::string> argv = {TORVEX_APP};
    argv.insert(argv.end(), args.begin(), args.end());
    // These pointers lead into the strings of argv, which must stay unchanged until execve. The
    // list is built before the fork, so the child has nothing to allocate, and it ends with the
    // null pointer execve requires.
    std::vector<char*> cargv;
    for (std::string& a : argv) cargv.push_back(a.data());
    cargv.push_back(nullptr);
    const bool dropRoot = asUnprivileged && ::geteuid() == 0;
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return run;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        // The order matters: after setuid the process may no longer change its groups. Exit code
        // 127 stands for a failed switch or a failed execve and is none of the codes the tests
        // expect.
        if (dropRoot && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) _exit(127);
        ::execve(cargv[0], cargv.data(), environ);
        _exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return run;
    }

    // A steady clock, so a change of the system time neither shortens nor stretches the limit.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool signalled = false;
    bool killed = false;
    char buffer[4096];
    for (;;) {
        // Searches everything received so far, so a text split over two reads is still found. An
        // empty signalAfter matches at once, which sends the signal before any output arrives.
        if (signal && !signalled && run.output.find(signalAfter) != std::string::npos) {
            ::kill(pid, *signal);
            signalled = true;
        }
        // Worked out anew each round, so the limit covers the whole run and not each single wait.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left <= 0ms) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        pollfd fd{pipeFds[0], POLLIN, 0};
        // A timeout and an interrupted wait both go back to the top, where the deadline decides.
        if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        // Zero is the end of the output, which comes once every write end is closed. The parent
        // closed its own copy after the fork; with that open, the loop would run to the time
        // limit.
        if (n <= 0) break;
        run.output.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A process ended by a signal keeps -1. The codes 143 and 130 expected in AppSignals can
    // therefore only come from an app that handled the signal and exited by itself.
    if (!killed && WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

int CountLines(const std::string& output, const std::string& text) {
    int count = 0;
    // Counts occurrences, so a line holding the text twice adds two.
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++count;
    return count;
}

// The arguments are added to a common valid command line; message is a part of the expected
// output, not all of it.
struct BadCommandLine {
    std::vector<std::string> args;
    std::string message;
};

TEST(AppOptions, RefusesOutOfBoundsValuesBeforeTouchingTheDataFolder) {
    // The values nan and inf are listed apart from the plain numbers because nan compares false
    // with everything: a check that only rejects values at or below 0 would let it through. For
    // --fps, 0.5 and 1001 lie just outside the two bounds.
    const std::vector<BadCommandLine> cases = {
        {{"--seconds", "-1"}, "--seconds must be above 0"},
        {{"--seconds", "0"}, "--seconds must be above 0"},
        {{"--seconds", "nan"}, "--seconds must be above 0"},
        {{"--seconds", "inf"}, "--seconds must be above 0"},
        {{"--seconds", "1e300"}, "--seconds must be above 0"},
        {{"--frames", "-5"}, "--frames must be above 0"},
        {{"--frames", "0"}, "--frames must be above 0"},
        {{"--fps", "0"}, "--fps must be from 1 to 1000"},
        {{"--fps", "0.5"}, "--fps must be from 1 to 1000"},
        {{"--fps", "inf"}, "--fps must be from 1 to 1000"},
        {{"--fps", "nan"}, "--fps must be from 1 to 1000"},
        {{"--fps", "1001"}, "--fps must be from 1 to 1000"},
        {{"--fps", "fast"}, "--fps"},
        {{"--seconds", "1", "--frames", "1"}, "excludes"},
        {{"--no-such-option"}, "no-such-option"},
        {{"--log-level", "loud"}, "Unknown log level 'loud'"},
    };
    const TempFolder temp;
    const fs::path data = temp.Path() / "data";
    for (const BadCommandLine& c : cases) {
        std::vector<std::string> args = {"--fast", "--data-dir", data.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const AppRun run = RunApp(args);
        const std::string shown = testing::PrintToString(c.args);
        EXPECT_EQ(run.exitCode, 2) << shown << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << shown << "\n" << run.output;
        // The start line must be missing, so the refusal has to come before the app begins its
        // run.
        EXPECT_EQ(run.output.find("Torvex starting"), std::string::npos) << shown;
    }
    // All cases share this path, so one look at the end covers every one of them.
    EXPECT_FALSE(fs::exists(data));
}

TEST(AppOptions, HelpStatesTheBoundsAndSucceeds) {
    const AppRun run = RunApp({"--help"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const char* text : {"--assets-dir", "from 1 to 1000", "at most 1000000", "1 or more"}) {
        EXPECT_NE(run.output.find(text), std::string::npos) << text << "\n" << run.output;
    }
}

TEST(AppFolders, StopsAtStartWithOneErrorWhenTheAssetsFolderIsUnusable) {
    const TempFolder temp;
    const fs::path empty = temp.Path() / "empty";
    // The folder exists and even has a settings folder, but no files, so a check for existence
    // alone would accept it.
    fs::create_directories(empty / "settings");
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {temp.Path() / "moved-away", "does not exist"},
        {empty, "is not an assets folder"},
    };
    for (const auto& [assets, message] : cases) {
        const fs::path data = temp.Path() / "data";
        const AppRun run = RunApp({"--fast", "--frames", "5", "--data-dir", data.string(), "--assets-dir", assets.string()});
        EXPECT_EQ(run.exitCode, 2) << assets << "\n" << run.output;
        EXPECT_NE(run.output.find(message), std::string::npos) << assets << "\n" << run.output;
        // Exactly one, so the first error must end the start without further ones following from
        // it.
        EXPECT_EQ(CountLines(run.output, "[error]"), 1) << run.output;
        EXPECT_FALSE(fs::exists(data / "backend.db")) << assets;
    }
}

TEST(AppFolders, ReportsADataFolderThatCannotBeWrittenOnce) {
    const TempFolder temp;
    const fs::path data = temp.Path() / "data";
    fs::create_directories(data);
    // Readable for the unprivileged user the app may run as, writable by nobody.
    fs::permissions(temp.Path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    // The last argument drops root, since root may write whatever the permission bits say.
    const AppRun run = RunApp({"--fast", "--frames", "5", "--data-dir", data.string()}, std::nullopt, "", 120s, true);
    // Given back before the checks, so TempFolder can also remove anything the app left inside.
    fs::permissions(data, fs::perms::owner_all);
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("The data folder " + data.string() + " is not writable"), std::string::npos) << run.output;
    EXPECT_EQ(CountLines(run.output, "[error]"), 1) << run.output;
    EXPECT_TRUE(fs::is_empty(data));
}

// Error lines other than the remote logger's (its address is not configured in the shipped assets).
int CountGameErrors(const std::string& output) {
    int count = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // Both searches look at the same line, so a remote logger line hides no other error.
        if (line.find("[error]") != std::string::npos && line.find("Remote Logger") == std::string::npos) ++count;
    }
    return count;
}

struct UnusableDatabase {
    const char* name;
    const char* sql;  // run on the database the first run left; none: cut the file short
};

TEST(AppFolders, StopsAtStartWithOneErrorNamingABackendDatabaseItCannotUse) {
    const std::vector<UnusableDatabase> cases = {
        {"cut short", nullptr},
        {"a table dropped", "DROP TABLE currencies"},
        {"an index dropped", "DROP INDEX inventory_account"},
    };
    for (const UnusableDatabase& c : cases) {
        // A new folder for each case, so the damage of one does not carry over to the next.
        const TempFolder temp;
        const fs::path data = temp.Path() / "data";
        const fs::path file = data / "backend.db";
        const AppRun first = RunApp({"--fast", "--frames", "120", "--data-dir", data.string()});
        ASSERT_EQ(first.exitCode, 0) << first.output;
        // The first run must be free of errors, or the single error counted below could not be put
        // down to the damage.
        ASSERT_EQ(CountGameErrors(first.output), 0) << first.output;
        if (c.sql) {
            // The temporary object lives for this statement only, so it is gone before the app
            // opens the file again.
            platform::backend::SqliteDatabase(file.string()).ExecuteScript(c.sql);
        } else {
            // Keeps the first half, so the file still begins like a database but lacks its later
            // pages.
            fs::resize_file(file, fs::file_size(file) / 2);
        }

        // AppLibraries reaches the ready game within 120 frames. With 1200, a missing ready line
        // means the start was stopped, not that the frames ran out.
        const AppRun run = RunApp({"--fast", "--frames", "1200", "--data-dir", data.string()});
        // A damaged database ends with 1, unlike the 2 for bad options and unusable folders.
        EXPECT_EQ(run.exitCode, 1) << c.name << "\n" << run.output;
        EXPECT_EQ(CountGameErrors(run.output), 1) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find("Backend database " + file.string()), std::string::npos) << c.name << "\n" << run.output;
        EXPECT_EQ(run.output.find("the game is ready to start"), std::string::npos) << c.name;
    }
}

// The exit code follows the shell's convention of 128 plus the signal number: SIGTERM is 15 and
// gives 143, SIGINT is 2 and gives 130.
struct StopSignal {
    int signal;
    int exitCode;
    const char* name;
};

TEST(AppSignals, EndTheRunThroughTheWorldsShutdown) {
    for (const StopSignal s : {StopSignal{SIGTERM, 143, "SIGTERM"}, StopSignal{SIGINT, 130, "SIGINT"}}) {
        const TempFolder temp;
        const fs::path data = temp.Path() / "data";
        // Long enough that only the signal ends it.
        const AppRun run = RunApp({"--fast", "--seconds", "100000", "--data-dir", data.string()}, s.signal,
                                  "the game is ready to start");
        EXPECT_EQ(run.exitCode, s.exitCode) << s.name << "\n" << run.output;
        EXPECT_EQ(CountLines(run.output, "Torvex stopping after"), 1) << s.name << "\n" << run.output;
        EXPECT_NE(run.output.find(std::string(", on ") + s.name), std::string::npos) << s.name;
        const std::string prefs = torvex::test::ReadBytes(data / "prefs.json");
        // With exceptions off, broken text parses to a discarded value that is no object, so the
        // check below fails and prints the raw content instead of throwing.
        const nlohmann::json saved = nlohmann::json::parse(prefs, nullptr, false);
        EXPECT_TRUE(saved.is_object() && !saved.empty()) << s.name << ": prefs.json holds '" << prefs << "'";
        EXPECT_TRUE(fs::exists(data / "backend.db")) << s.name;
    }
}

}  // namespace

namespace {

TEST(AppLog, WorldLinesCarryTheFrameAndGameTime) {
    const TempFolder temp;
    const AppRun run = RunApp({"--fast", "--frames", "120", "--data-dir", (temp.Path() / "data").string()});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // In simulated time the wall clock barely moves; the game time tells the frames apart.
    const std::regex worldLine(R"(\] \[f(\d+) (\d+\.\d{3})s\] \[(info|warning|error|critical)\] )");
    std::set<std::string> times;
    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("Torvex stopping after") == std::string::npos && line.find("Torvex starting") == std::string::npos) {
            continue;
        }
        std::smatch match;
        ASSERT_TRUE(std::regex_search(line, match, worldLine)) << line;
        // Group 2 is the game time, group 1 the frame number. The set merges equal times, so a
        // size of 2 needs both lines and a clock that moved between them.
        times.insert(match[2]);
    }
    EXPECT_EQ(times.size(), 2u) << run.output;  // start and stop lines, at two different game times
}

}  // namespace

namespace {

// The HTTP library and the TLS stack it is built with come with the first web request only: a
// boot to the ready game sends none, so the process never loads them (the dynamic loader's own
// report of the files it opens says so).
TEST(AppLibraries, ABootToTheReadyGameLoadsNoHttpOrTlsLibrary) {
    const TempFolder temp;
    ::setenv("LD_DEBUG", "files", 1);
    // RunApp passes its environment on, so the variable set above reaches the app, and the loader
    // writes its report to stderr, which the pipe captures. It is unset right afterwards so that
    // later runs stay without the report.
    const AppRun run = RunApp({"--fast", "--frames", "120", "--data-dir", (temp.Path() / "data").string()});
    ::unsetenv("LD_DEBUG");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_NE(run.output.find("the game is ready to start"), std::string::npos) << run.output;
    // Without this check the searches below would also pass when the loader printed nothing at
    // all.
    ASSERT_NE(run.output.find("file=libc.so"), std::string::npos) << "the loader's report is missing";
    // Parts of names, so a file name with a version after it matches too.
    for (const char* library : {"httplib", "libssl", "libcrypto", "libtorvex_http"}) {
        EXPECT_EQ(run.output.find(library), std::string::npos) << library;
    }
}

}  // namespace
