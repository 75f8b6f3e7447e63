#pragma once
// What the runner's tests share: a folder of their own, the runner's command run as a shell
// would run it, and scripts.

#include "runner/key_script.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace runner_test {

namespace fs = std::filesystem;
using headless::ScriptKey;

// A fresh folder for one test's files, removed afterwards.
class TempFolder {
  public:
    TempFolder() {
        const auto* test = testing::UnitTest::GetInstance()->current_test_info();
        path_ =
            fs::temp_directory_path() / ("dice-race-runner-" + std::string(test->name()) + "-" +
                                         std::to_string(::getpid()) + "-" + std::to_string(made++));
        fs::remove_all(path_);
        fs::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        for (const auto& entry : fs::recursive_directory_iterator(path_))
            all.push_back(entry.path().lexically_relative(path_).string());
        std::sort(all.begin(), all.end());
        return all;
    }

  private:
    static inline int made = 0;
    fs::path path_;
};

inline std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

inline nlohmann::ordered_json Parse(const std::string& line) {
    return nlohmann::ordered_json::parse(line);
}

inline std::vector<ScriptKey> Script(std::string_view text) {
    std::vector<ScriptKey> keys;
    runner::ScriptError error;
    EXPECT_TRUE(runner::ParseKeyScript(text, keys, error)) << error.message;
    return keys;
}

struct Outcome {
    int status = -1;
    std::string standard_error;
};

// Runs the runner with these arguments (already quoted for the shell), after the shell text
// `before` ("ulimit -f 1;", or "COMMAND |" to feed it through a pipe). Its standard input is
// the given text, unless it comes through a pipe or the arguments redirect it again.
inline Outcome RunReplay(const TempFolder& folder, const std::string& arguments,
                         const std::string& standard_input = "", const std::string& before = "") {
    const fs::path input =
        folder.path().parent_path() / (folder.path().filename().string() + ".in");
    const fs::path errors =
        folder.path().parent_path() / (folder.path().filename().string() + ".err");
    std::ofstream(input, std::ios::binary) << standard_input;
    const bool piped = before.ends_with('|');
    const std::string redirect = piped ? " " : " <'" + input.string() + "' ";
    const std::string command = before + " '" + DICE_RACE_REPLAY + "'" + redirect + arguments +
                                " 2>'" + errors.string() + "'";
    const int raw = std::system(command.c_str());
    Outcome outcome;
    outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    outcome.standard_error = ReadAll(errors);
    fs::remove(input);
    fs::remove(errors);
    return outcome;
}

// Every output option but `except`, each into the folder.
inline std::string Outputs(const TempFolder& folder, std::string_view except = "") {
    const std::pair<const char*, const char*> outputs[] = {{"--trace", "trace.jsonl"},
                                                           {"--shots", "shots"},
                                                           {"--final", "final.png"},
                                                           {"--wav", "sound.wav"}};
    std::string arguments;
    for (const auto& [option, name] : outputs)
        if (option != except)
            arguments += std::string(option) + " '" + (folder / name).string() + "' ";
    return arguments;
}

// A whole game of "n" keys, long enough to sound and to fill a trace.
inline std::string WholeGame() {
    std::string script = "xT1{Enter}ana{Enter}";
    for (int turn = 0; turn < 400; ++turn)
        script += "{wait 3}n{wait 5}n{wait 2}nn";
    return script;
}

inline std::vector<std::string> HiddenNames(const TempFolder& folder) {
    std::vector<std::string> hidden;
    for (const std::string& name : folder.names())
        if (fs::path(name).filename().string().starts_with('.')) hidden.push_back(name);
    return hidden;
}

} // namespace runner_test
