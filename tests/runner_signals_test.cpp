// The runner under limits and signals: out of memory, a file-size limit, a kill while it
// writes.
#include "tests/runner_support.h"
#include "tests/sanitizers.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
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
        EXPECT_TRUE(outcome.standard_error.starts_with("dice-race-replay: cannot write " + path))
            << output << ": " << outcome.standard_error;
        EXPECT_EQ(outcome.standard_error.find('\n'), outcome.standard_error.size() - 1)
            << outcome.standard_error;
        EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{}) << output;
        fs::remove_all(folder / "out");
    }
}

// A run ended by a signal while its trace is half written removes the trace's temporary file,
// and ends as the signal would have ended it.
TEST(ReplayCommand, ASignalLeavesNoHalfFile) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        TempFolder folder;
        const std::string trace = (folder / "trace.jsonl").string();
        const std::string wav = (folder / "sound.wav").string();
        // Forty answers the computer question asks again at make records enough to pass the
        // trace's buffer; then the run polls for ever at the first dice.
        const std::string script = "x" + std::string(40, 'q') + "T1{Enter}ana{Enter}";
        const char* argv[] = {
            DICE_RACE_REPLAY, "--type",      script.c_str(), "--poll-limit", "18446744073709551615",
            "--trace",        trace.c_str(), "--wav",        wav.c_str(),    nullptr};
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
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, DICE_RACE_REPLAY, &files, &attributes,
                              const_cast<char* const*>(argv), environ),
                  0);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);
        // Some records are in the temporary file once it has grown past its first block.
        const auto half_written = [&] {
            for (const auto& entry : fs::directory_iterator(folder.path()))
                if (entry.path().filename().string().starts_with(".trace.jsonl.") &&
                    entry.file_size() > 0)
                    return true;
            return false;
        };
        for (int i = 0; i < 1000 && !half_written(); ++i)
            ::usleep(10'000);
        EXPECT_TRUE(half_written()) << strsignal(signal);
        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << strsignal(signal) << ": " << status;
        EXPECT_EQ(folder.names(), std::vector<std::string>{}) << strsignal(signal);
    }
}

} // namespace
