#include "runner/options.h"

#include "game/version.h"
#include "runner/key_script.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

namespace runner {

namespace {

namespace fs = std::filesystem;

// One line, whatever the library's message looked like.
std::string OneLine(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

bool ReadSeed(const std::string& text, double& seed, std::string& error) {
    const char* end = text.data() + text.size();
    const auto [stop, result] = std::from_chars(text.data(), end, seed);
    if (text.empty() || result != std::errc{} || stop != end || !std::isfinite(seed)) {
        error = "--seed: not a number: \"" + text + "\"";
        return false;
    }
    return true;
}

bool ReadPollLimit(const std::string& text, std::uint64_t& limit, std::string& error) {
    const char* end = text.data() + text.size();
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        error = "--poll-limit: not a whole number of 0 or more: \"" + text + "\"";
        return false;
    }
    if (std::from_chars(text.data(), end, limit).ec != std::errc{}) {
        error = "--poll-limit: too large: \"" + text + "\"";
        return false;
    }
    return true;
}

bool IsDirectory(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path.empty() ? fs::path(".") : path, ignored);
}

// An output file can be made when its folder exists and the name is not a folder itself.
bool CheckOutputFile(const std::string& option, const std::string& path, std::string& error) {
    const fs::path target(path);
    if (path.empty() || !target.has_filename() || IsDirectory(target)) {
        error = option + ": not a file name: \"" + path + "\"";
        return false;
    }
    if (!IsDirectory(target.parent_path())) {
        error = option + ": no such folder: \"" + target.parent_path().string() + "\"";
        return false;
    }
    return true;
}

// The pictures' folder may be made by the run, but only inside a folder that exists.
bool CheckShotsFolder(const std::string& path, std::string& error) {
    const fs::path folder(path);
    std::error_code ignored;
    if (path.empty() || (fs::exists(folder, ignored) && !IsDirectory(folder))) {
        error = "--shots: not a folder: \"" + path + "\"";
        return false;
    }
    const fs::path parent = folder.lexically_normal().parent_path();
    if (!IsDirectory(folder) && !IsDirectory(parent)) {
        error = "--shots: no such folder: \"" + parent.string() + "\"";
        return false;
    }
    return true;
}

bool ReadFile(const std::string& path, std::istream& standard_input, std::string& text,
              std::string& error) {
    if (path == "-") {
        text.assign(std::istreambuf_iterator<char>(standard_input), {});
        if (standard_input.bad()) {
            error = "--keys: cannot read standard input";
            return false;
        }
        return true;
    }
    if (IsDirectory(path)) {
        error = "--keys: cannot read \"" + path + "\": it is a folder";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "--keys: cannot read \"" + path + "\"";
        return false;
    }
    text.assign(std::istreambuf_iterator<char>(file), {});
    if (file.bad()) {
        error = "--keys: cannot read \"" + path + "\"";
        return false;
    }
    return true;
}

} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, std::istream& standard_input,
                             ReplaySettings& settings, std::string& message) {
    CLI::App app{"Plays dice-race without a window, from a key script."};
    app.name("dice-race-replay");
    std::optional<std::string> keys, type, trace, shots, final_picture, wav;
    std::string seed = "0", poll_limit = std::to_string(DefaultPollLimit);
    app.add_option("--keys", keys, "The key script (UTF-8), - for standard input")
        ->type_name("FILE");
    app.add_option("--type", type, "The key script itself")->type_name("TEXT");
    app.add_option("--seed", seed, "Seeds the random numbers (default 0)")->type_name("N");
    app.add_option("--trace", trace, "JSON Lines: every key or line taken, then the end")
        ->type_name("FILE");
    app.add_option("--shots", shots, "A picture NNNN.png at every waiting read")->type_name("DIR");
    app.add_option("--final", final_picture, "A picture of the screen at the end")
        ->type_name("FILE");
    app.add_option("--wav", wav, "What the speaker sounded")->type_name("FILE");
    app.add_option("--poll-limit", poll_limit,
                   "Once the keys are used up, the empty INKEY$ polls before the run stops "
                   "(default 10000)")
        ->type_name("N");
    app.set_version_flag("--version", std::string("dice-race-replay ") + game::Version,
                         "Prints the version");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        message = app.help();
        return CommandLine::Help;
    } catch (const CLI::CallForVersion& version) {
        message = std::string(version.what()) + "\n";
        return CommandLine::Help;
    } catch (const CLI::ParseError& fault) {
        message = OneLine(fault.what());
        return CommandLine::Bad;
    }

    if (keys.has_value() == type.has_value()) {
        message = "give the key script by exactly one of --keys FILE and --type TEXT";
        return CommandLine::Bad;
    }
    if (!ReadSeed(seed, settings.seed, message)) return CommandLine::Bad;
    if (!ReadPollLimit(poll_limit, settings.poll_limit, message)) return CommandLine::Bad;
    if (trace && !CheckOutputFile("--trace", *trace, message)) return CommandLine::Bad;
    if (final_picture && !CheckOutputFile("--final", *final_picture, message))
        return CommandLine::Bad;
    if (wav && !CheckOutputFile("--wav", *wav, message)) return CommandLine::Bad;
    if (shots && !CheckShotsFolder(*shots, message)) return CommandLine::Bad;

    std::string script;
    std::string where = "--type";
    if (keys) {
        if (!ReadFile(*keys, standard_input, script, message)) return CommandLine::Bad;
        where = *keys == "-" ? "standard input" : *keys;
    } else {
        script = *type;
    }
    ScriptError fault;
    if (!ParseKeyScript(script, settings.script, fault)) {
        message = OneLine(where + ":" + std::to_string(fault.line) + ":" +
                          std::to_string(fault.column) + ": " + fault.message);
        return CommandLine::Bad;
    }

    settings.trace = trace;
    settings.shots = shots;
    settings.final_picture = final_picture;
    settings.wav = wav;
    return CommandLine::Run;
}

} // namespace runner
