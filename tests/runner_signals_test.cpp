// The runner under limits and signals: out of memory, a file-size limit, a death while it
// writes.
#include "runner/output_file.h"
#include "runner/replay.h"
#include "tests/runner_support.h"
#include "tests/sanitizers.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace runner_test;
namespace fs = std::filesystem;

// Out of memory is a fault of the run like any other: one line and status 1, nothing written.
TEST(ReplayCommand, RunningOutOfMemoryIsOneLine) {
    if (test_build::UnderAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer needs more address space than any limit here";
    TempFolder folder;
    const fs::path script = folder / "script.txt";
    std::ofstream(script) << std::string(runner::MaxScriptBytes - 1, 'a');
    const Outcome outcome = RunReplay(folder, "--keys '" + script.string() + "' " + Outputs(folder),
                                      "", "ulimit -v 150000;");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.standard_error, "dice-race-replay: out of memory\n");
    EXPECT_EQ(folder.names(), std::vector<std::string>{"script.txt"});
}

// The longest script plays within about three bytes of memory for each of its bytes, from a file
// or a pipe: its text and its keys stand side by side once, and nothing of it twice.
TEST(ReplayCommand, TheLongestScriptPlaysInThreeBytesAByte) {
    if (test_build::UnderAddressSanitizer)
        GTEST_SKIP() << "the address sanitizer needs more address space than any limit here";
    TempFolder folder;
    const fs::path script = folder / "script.txt";
    {
        std::string text = WholeGame();
        text.resize(runner::MaxScriptBytes, 'a'); // keys left over once the game has ended
        std::ofstream(script) << text;
    }
    // 240,000 KiB of address space: the 64 MiB script three times over, and 48 MiB for the rest.
    for (const std::string source : {"file", "pipe"}) {
        const Outcome outcome =
            source == "file"
                ? RunReplay(folder, "--keys '" + script.string() + "'", "", "ulimit -v 240000;")
                : RunReplay(folder, "--keys -", "",
                            "ulimit -v 240000; cat '" + script.string() + "' |");
        EXPECT_EQ(outcome.status, 0) << source << ": " << outcome.standard_error;
    }
}

// Past a file-size limit a write fails like any other: status 1 and one line that names the
// output as it was given, and no half file.
TEST(ReplayCommand, AFileSizeLimitIsAWriteFault) {
    TempFolder folder;
    const fs::path script = folder / "game.txt";
    std::ofstream(script) << WholeGame();
    for (const std::string output : {"--trace", "--wav", "--shots"}) {
        const std::string path = (folder / "out").string() + (output == "--shots" ? "/" : "");
        // The shell's blocks are 512 bytes: more than a picture's header, less than a picture.
        std::string arguments = "--keys '" + script.string() + "' ";
        arguments.append(output).append(" '").append(path).append("'");
        const Outcome outcome = RunReplay(folder, arguments, "", "ulimit -f 2;");
        EXPECT_EQ(outcome.status, 1) << output;
        EXPECT_TRUE(outcome.standard_error.starts_with("dice-race-replay: cannot write \"" + path))
            << output << ": " << outcome.standard_error;
        EXPECT_EQ(outcome.standard_error.find('\n'), outcome.standard_error.size() - 1)
            << outcome.standard_error;
        EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{}) << output;
        fs::remove_all(folder / "out");
    }
}

// How much of the child's output is written so far: the size of the file it writes in the
// folder, through whatever descriptor it holds there (an unnamed file shows as "#N (deleted)").
std::uintmax_t BytesBeingWritten(pid_t child, const fs::path& folder) {
    std::error_code failed;
    const fs::path descriptors = "/proc/" + std::to_string(child) + "/fd";
    for (const auto& entry : fs::directory_iterator(descriptors, failed)) {
        const fs::path leads_to = fs::read_symlink(entry.path(), failed);
        if (failed || !leads_to.string().starts_with(folder.string() + "/")) continue;
        struct stat info {};
        if (::stat(entry.path().c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0)
            return static_cast<std::uintmax_t>(info.st_size);
    }
    return 0;
}

// A run that dies while it writes leaves the folder as it was. The unnamed files it writes
// vanish with the process whatever ends it; the hidden ones that stand in for them where a file
// system has none are removed by every signal a process can handle, and only SIGKILL leaves one.
TEST(ReplayCommand, ADeathLeavesNoHalfFile) {
    const int signals[] = {SIGKILL, SIGINT,  SIGTERM, SIGHUP,  SIGPIPE,
                           SIGQUIT, SIGUSR1, SIGALRM, SIGXCPU, SIGABRT};
    for (const bool unnamed : {true, false})
        for (const int signal : signals) {
            const std::string what =
                std::string(unnamed ? "unnamed, " : "hidden, ") + strsignal(signal);
            TempFolder folder;
            std::ofstream(folder / "trace.jsonl") << "precious";
            runner::ReplaySettings settings;
            // Forty answers the computer question asks again at make records enough to pass
            // the trace's buffer; then the run polls for ever at the first dice.
            settings.script = Script("x" + std::string(40, 'q') + "T1{Enter}ana{Enter}");
            settings.poll_limit = std::numeric_limits<std::uint64_t>::max();
            settings.trace = folder / "trace.jsonl";
            settings.wav = folder / "sound.wav";
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                const struct rlimit no_core {};
                ::setrlimit(RLIMIT_CORE, &no_core);
                std::signal(signal, SIG_DFL);
                runner::RemovePendingFilesOnSignals();
                runner::AllowUnnamedTemporaryFiles(unnamed);
                (void)runner::Run(settings);
                ::_exit(0);
            }
            for (int i = 0; i < 1000 && BytesBeingWritten(child, folder.path()) == 0; ++i)
                ::usleep(10'000);
            EXPECT_GT(BytesBeingWritten(child, folder.path()), 0u) << what;
            ::kill(child, signal);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
                << what << ": " << status;
            EXPECT_EQ(ReadAll(folder / "trace.jsonl"), "precious") << what;
            const bool kept = !unnamed && signal == SIGKILL;
            EXPECT_EQ(HiddenNames(folder).size(), kept ? 1u : 0u) << what;
            EXPECT_EQ(folder.names().size(), kept ? 2u : 1u) << what;
        }
}

// The same through the runner's command, which sets its signals up itself.
TEST(ReplayCommand, TheCommandDiesLeavingNoHalfFile) {
    for (const int signal : {SIGKILL, SIGTERM, SIGQUIT}) {
        TempFolder folder;
        std::ofstream(folder / "trace.jsonl") << "precious";
        const std::string trace = (folder / "trace.jsonl").string();
        const std::string wav = (folder / "sound.wav").string();
        const std::string script = "x" + std::string(40, 'q') + "T1{Enter}ana{Enter}";
        const char* argv[] = {DICE_RACE_REPLAY, "--type",  script.c_str(), "--poll-limit",
                              "90000000",       "--trace", trace.c_str(),  "--wav",
                              wav.c_str(),      nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        for (const int fd : {0, 1, 2})
            posix_spawn_file_actions_addopen(&files, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY,
                                             0);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, signal);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        // No core is dumped where the tests run: the child takes this limit with it.
        struct rlimit core {};
        ::getrlimit(RLIMIT_CORE, &core);
        const struct rlimit no_core { 0, core.rlim_max };
        ::setrlimit(RLIMIT_CORE, &no_core);
        pid_t child = 0;
        const int spawned = posix_spawn(&child, DICE_RACE_REPLAY, &files, &attributes,
                                        const_cast<char* const*>(argv), environ);
        ::setrlimit(RLIMIT_CORE, &core);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        ASSERT_EQ(spawned, 0);
        for (int i = 0; i < 1000 && BytesBeingWritten(child, folder.path()) == 0; ++i)
            ::usleep(10'000);
        EXPECT_GT(BytesBeingWritten(child, folder.path()), 0u) << strsignal(signal);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << strsignal(signal) << ": " << status;
        EXPECT_EQ(folder.names(), std::vector<std::string>{"trace.jsonl"}) << strsignal(signal);
        EXPECT_EQ(ReadAll(folder / "trace.jsonl"), "precious") << strsignal(signal);
    }
}

} // namespace
