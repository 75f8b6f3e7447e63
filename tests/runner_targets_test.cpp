// What the runner does to the files it is handed: which it replaces, which it writes in place,
// which it refuses, and what each keeps of what it was.
#include "tests/runner_support.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace runner_test;
namespace fs = std::filesystem;

constexpr uid_t Nobody = 65534;

struct Shell {
    int status = -1;
    std::string standard_error;
};

// Runs a shell command in the folder, with $R the runner's command and $T a short script.
Shell InFolder(const TempFolder& folder, const std::string& command) {
    const fs::path errors =
        folder.path().parent_path() / (folder.path().filename().string() + ".err");
    const std::string line = "cd '" + folder.path().string() + "' && R='" + DICE_RACE_REPLAY +
                             "' T='xT' && { " + command + " ; } 2>'" + errors.string() + "'";
    const int raw = std::system(line.c_str());
    Shell shell;
    shell.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    shell.standard_error = ReadAll(errors);
    fs::remove(errors);
    return shell;
}

struct stat Stat(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
    return info;
}

// The trace of the short script, written to a fresh file.
std::string Trace() {
    TempFolder folder;
    const Shell run = InFolder(folder, R"("$R" --type "$T" --trace t.jsonl)");
    EXPECT_EQ(run.status, 0) << run.standard_error;
    return ReadAll(folder / "t.jsonl");
}

struct Target {
    const char* kind;
    bool needs_root;
    std::string prepare; // shell commands that make the target
    std::string run;     // the run, "$R --type $T" and more
    int status;
    std::string check; // a file whose content is then compared
    std::string expected;
};

// Every kind of target, its content afterwards and whether the run took it.
TEST(ReplayCommand, EachKindOfTargetIsWrittenAsItMayBe) {
    const std::string trace = Trace();
    const bool root = ::geteuid() == 0;
    const std::string runs = R"("$R" --type "$T" )";
    const Target targets[] = {
        {"a descriptor appended to", false, "echo precious > app.log",
         runs + "--trace /dev/stdout >> app.log", 0, "app.log", "precious\n" + trace},
        {"a descriptor between other writes", false, "",
         "{ echo HEADER; " + runs + "--trace /dev/stdout; echo FOOTER; } > out", 0, "out",
         "HEADER\n" + trace + "FOOTER\n"},
        {"the error output appended to", false, "echo old > err.log",
         runs + "--trace /dev/stderr 2>> err.log", 0, "err.log", "old\n" + trace},
        {"a descriptor by number", false, "echo old > log", runs + "--trace /dev/fd/3 3>> log", 0,
         "log", "old\n" + trace},
        {"a new file", false, "", runs + "--trace new.jsonl", 0, "new.jsonl", trace},
        {"an ordinary file", false, "echo old > t.jsonl", runs + "--trace t.jsonl", 0, "t.jsonl",
         trace},
        {"a link to an ordinary file", false, "echo old > real; ln -s real t.jsonl",
         runs + "--trace t.jsonl", 0, "real", trace},
        {"a chain of links", false, "echo old > real; ln -s real l1; ln -s l1 t.jsonl",
         runs + "--trace t.jsonl", 0, "real", trace},
        {"a link to the standard output", false, "echo old > o; ln -s /dev/stdout t.jsonl",
         runs + "--trace t.jsonl >> o", 0, "o", "old\n" + trace},
        {"a link leading nowhere yet", false, "ln -s made t.jsonl", runs + "--trace t.jsonl", 0,
         "made", trace},
        {"a hard link", false, "echo old > t.jsonl; ln t.jsonl other", runs + "--trace t.jsonl", 0,
         "other", trace},
        {"a link in a folder anyone may write", false,
         "echo old > real; mkdir open; chmod 777 open; ln -s ../real open/t.jsonl",
         runs + "--trace open/t.jsonl", 2, "real", "old\n"},
        {"a link in a sticky folder", false,
         "echo old > real; mkdir open; chmod 1777 open; ln -s ../real open/t.jsonl",
         runs + "--trace open/t.jsonl", 0, "real", trace},
        {"a link another user made", true,
         "echo old > real; ln -s real t.jsonl; chown -h 65534 t.jsonl", runs + "--trace t.jsonl", 2,
         "real", "old\n"},
        {"a link in another user's folder", true,
         "echo old > real; mkdir theirs; ln -s ../real theirs/t.jsonl; chown 65534 theirs",
         runs + "--trace theirs/t.jsonl", 2, "real", "old\n"},
        {"a file of the system's", false, "echo old > log", runs + "--final /proc/version 2> log",
         1, "log",
         "dice-race-replay: cannot write \"/proc/version\": " +
             std::string(root ? "no new file can be made in its folder \"/proc\" (" : "") +
             (root ? "No such file or directory)" : "Permission denied") + "\n"},
        {"the key script", false, "printf xT > game.keys",
         "\"$R\" --keys game.keys --trace game.keys", 2, "game.keys", "xT"},
        {"the key script by a hard link", false, "printf xT > game.keys; ln game.keys other",
         "\"$R\" --keys game.keys --final other", 2, "game.keys", "xT"},
        {"the key script by a link", false, "printf xT > game.keys; ln -s game.keys other",
         "\"$R\" --keys other --wav game.keys", 2, "game.keys", "xT"},
        {"the key script on the standard input", false, "printf xT > game.keys",
         "\"$R\" --keys - --trace game.keys < game.keys", 2, "game.keys", "xT"},
        {"the key script among the pictures", false, "mkdir shots; printf xT > shots/0001.png",
         "\"$R\" --keys shots/0001.png --shots shots", 2, "shots/0001.png", "xT"},
    };
    for (const Target& target : targets) {
        if (target.needs_root && !root) continue; // only root makes another user's files
        TempFolder folder;
        ASSERT_EQ(InFolder(folder, target.prepare.empty() ? "true" : target.prepare).status, 0)
            << target.kind;
        const Shell run = InFolder(folder, target.run);
        EXPECT_EQ(run.status, target.status) << target.kind << ": " << run.standard_error;
        if (target.status == 0) {
            EXPECT_EQ(target.check == "err.log" ? "" : run.standard_error, "") << target.kind;
        } else {
            EXPECT_EQ(std::count(run.standard_error.begin(), run.standard_error.end(), '\n'),
                      target.check == "log" ? 0 : 1)
                << target.kind << ": " << run.standard_error;
        }
        EXPECT_EQ(ReadAll(folder / target.check), target.expected) << target.kind;
        EXPECT_EQ(HiddenNames(folder), std::vector<std::string>{}) << target.kind;
    }
}

// A file that is replaced keeps its mode and owner; one whose owner a new file could not keep,
// or that has other names, keeps its very self; one the user may not write is left alone.
TEST(ReplayCommand, AReplacedFileKeepsItsModeAndOwner) {
    const bool root = ::geteuid() == 0;
    struct Case {
        const char* kind;
        mode_t mode;
        uid_t owner; // the user's own when not root
        int status;
        bool same_file; // written in place rather than replaced
    };
    const Case cases[] = {
        {"private", 0600, ::geteuid(), 0, false},
        {"shared with the group", 0640, ::geteuid(), 0, false},
        {"read-only", 0444, ::geteuid(), root ? 0 : 1, false},
        {"another user's, private", 0600, Nobody, 0, false},
        {"another user's, anyone may write", 0666, Nobody, 0, false},
    };
    for (const Case& c : cases) {
        if (c.owner != ::geteuid() && !root) continue;
        TempFolder folder;
        const fs::path target = folder / "t.jsonl";
        std::ofstream(target) << "old";
        ASSERT_EQ(::chmod(target.c_str(), c.mode), 0);
        ASSERT_EQ(::chown(target.c_str(), c.owner, static_cast<gid_t>(-1)), 0);
        const struct stat before = Stat(target);
        const Shell run = InFolder(folder, R"(umask 077; "$R" --type "$T" --trace t.jsonl)");
        EXPECT_EQ(run.status, c.status) << c.kind << ": " << run.standard_error;
        const struct stat after = Stat(target);
        EXPECT_EQ(after.st_mode & 07777, c.mode) << c.kind;
        EXPECT_EQ(after.st_uid, c.owner) << c.kind;
        EXPECT_EQ(after.st_gid, before.st_gid) << c.kind;
        if (c.status == 0) {
            EXPECT_EQ(after.st_ino == before.st_ino, c.same_file) << c.kind;
            EXPECT_NE(ReadAll(target), "old") << c.kind;
        } else {
            EXPECT_EQ(ReadAll(target), "old") << c.kind;
            EXPECT_NE(run.standard_error.find("Permission denied"), std::string::npos)
                << run.standard_error;
        }
    }
    // A new file gets the mode the user's mask gives new files.
    TempFolder folder;
    ASSERT_EQ(InFolder(folder, "umask 027; \"$R\" --type \"$T\" --trace new.jsonl").status, 0);
    EXPECT_EQ(Stat(folder / "new.jsonl").st_mode & 07777, 0640u);
}

} // namespace
