/*
 * Turns the command line into ReplaySettings and checks it before anything is run or written.
 * ParseCommandLine lets CLI11 gather the options as plain text, has the helpers read the numbers,
 * checks the output paths singly and then against each other, and last loads and parses the key
 * script. A helper that fails returns false with a message naming the option, and the first
 * failure ends the parse as Bad. By then the seed and the poll limit may already be stored, so the
 * settings count only when the result is Run.
 */
#include "runner/options.h"

#include "game/version.h"
#include "runner/key_script.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

namespace runner {

namespace {

namespace fs = std::filesystem;

// One line, whatever the library's message looked like.
std::string OneLine(std::string text) {
    // Breaks at the end go first, or they would turn into trailing blanks: "a\nb\n" becomes "a b".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// A decimal number: a sign, digits with a decimal point among or around them, an exponent.
bool IsDecimalNumber(std::string_view text) {
    // The one cursor the steps below share; digits() moves it past a run of digits and returns how
    // many there were.
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9')
            ++at;
        return at - from;
    };
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
    // "-" fail.
    std::size_t mantissa = digits();
    if (at < text.size() && text[at] == '.') {
        ++at;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
        // An exponent mark needs at least one digit after it: "1e" and "1e+" are refused.
        if (digits() == 0) return false;
    }
    // Anything left over spoils the number: "1.2.3" stops at the second point, 3 characters into
    // 5.
    return at == text.size();
}

// Any length of digits is read to the nearest double. A number too small for one becomes the
// nearest there is (0 for 1e-400); one too large to hold (1e309) is refused, since no double
// stands near it.
bool ReadSeed(const std::string& text, double& seed, std::string& error) {
    // strtod alone would also take "inf", "nan", hexadecimal, leading blanks and a number with
    // text after it. This check shuts them all out, so strtod needs no end pointer below.
    if (!IsDecimalNumber(text)) {
        error = "--seed: not a number: \"" + text + "\"";
        return false;
    }
    const double value = std::strtod(text.c_str(), nullptr);
    // On overflow strtod returns an infinity with the number's sign, so -1e309 is caught too.
    // errno is not consulted, because it may also be set for numbers too small, which are
    // accepted.
    if (std::isinf(value)) {
        error = "--seed: beyond the range of a double: \"" + text + "\"";
        return false;
    }
    seed = value;
    return true;
}

// The digits-only test comes first, so from_chars is sure to use up the whole text and only its
// error code needs checking. 18446744073709551615 is the largest value taken; one more is "too
// large", and `limit` then keeps its old value.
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

// An empty path stands for the current folder, because parent_path() of a bare name such as
// "out.wav" is empty. A path that cannot be looked up counts as no folder.
bool IsDirectory(const fs::path& path) {
    std::error_code ignored;
    return fs::is_directory(path.empty() ? fs::path(".") : path, ignored);
}

// A path without the separators it may end in ("a/b/" is the folder "a/b").
fs::path WithoutTrailingSlash(const std::string& path) {
    fs::path trimmed(path);
    // "a/b/" has an empty last part, so its parent is "a/b" and the loop ends. The root "/" has no
    // file name either, but nothing relative after it, and is left as it is; without the second
    // test the loop would never end there.
    while (!trimmed.has_filename() && trimmed.has_relative_path())
        trimmed = trimmed.parent_path();
    return trimmed;
}

// An output file can be made when its folder exists and the name is not a folder itself.
bool CheckOutputFile(const std::string& option, const std::string& path, std::string& error) {
    const fs::path target(path);
    // A path ending in a separator has no file name, so "out/" is refused even when no folder of
    // that name exists.
    if (path.empty() || !target.has_filename() || IsDirectory(target)) {
        error = option + ": not a file name: \"" + path + "\"";
        return false;
    }
    if (!IsDirectory(target.parent_path())) {
        error = option + ": no such folder for \"" + path + "\"";
        return false;
    }
    return true;
}

// The pictures' folder may be made by the run, but only inside a folder that exists.
bool CheckShotsFolder(const std::string& path, std::string& error) {
    const fs::path folder = WithoutTrailingSlash(path);
    std::error_code ignored;
    // A name already taken by something other than a folder is refused here; a name not taken yet
    // goes on to the next test.
    if (path.empty() || (fs::exists(folder, ignored) && !IsDirectory(folder))) {
        error = "--shots: not a folder: \"" + path + "\"";
        return false;
    }
    // Only the last folder of the path may be missing: with just "out" there, "out/pics" passes
    // and "out/a/b" is refused.
    if (!IsDirectory(folder) && !IsDirectory(folder.lexically_normal().parent_path())) {
        error = "--shots: no such folder for \"" + path + "\"";
        return false;
    }
    return true;
}

// Where a path leads, links followed as far as they exist, for telling two outputs apart.
fs::path Resolved(const std::string& path) {
    std::error_code failed;
    // weakly_canonical follows links through the part that exists and appends the rest, so outputs
    // not made yet can be compared. The path is made absolute first, since a relative one with no
    // existing part could stay relative and match nothing.
    fs::path resolved = fs::weakly_canonical(fs::absolute(WithoutTrailingSlash(path)), failed);
    // When links cannot be followed (a loop of them, say), the path is compared by its text alone.
    if (failed) resolved = fs::absolute(WithoutTrailingSlash(path), failed).lexically_normal();
    return WithoutTrailingSlash(resolved.string());
}

// Comparing resolved paths finds two spellings of a file that does not exist yet. equivalent()
// needs existing files; its error is taken as "not the same".
bool SameFile(const std::string& a, const std::string& b) {
    if (Resolved(a) == Resolved(b)) return true;
    std::error_code failed;
    return fs::equivalent(a, b, failed) && !failed; // hard links to one file
}

// Compares whole path components, not characters: "/a/shots2/x" is not inside "/a/shots". The
// folder itself counts as inside, and a path shorter than the folder ends the comparison early and
// is outside.
bool Inside(const fs::path& path, const fs::path& folder) {
    return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first ==
           folder.end();
}

// An output option and its path, if given. The path is a reference to the caller's optional, so an
// Output must not outlive it.
struct Output {
    const char* option;
    const std::optional<std::string>& path;
};

// Each output has a path of its own, and the pictures' folder holds nothing but pictures:
// otherwise one output would silently take another's place.
bool CheckOutputsApart(std::span<const Output> outputs, const std::optional<std::string>& shots,
                       std::string& error) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!outputs[i].path) continue;
        const std::string& path = *outputs[i].path;
        if (shots && Inside(Resolved(path), Resolved(*shots))) {
            error = std::string(outputs[i].option) + " \"" + path +
                    "\" lies in the pictures' folder, --shots \"" + *shots + "\"";
            return false;
        }
        // Comparing only with earlier outputs meets each pair once, and the message names the
        // later one first: with the same path for both, --final is reported as the same file as
        // --trace.
        for (std::size_t j = 0; j < i; ++j)
            if (outputs[j].path && SameFile(*outputs[j].path, path)) {
                error = std::string(outputs[i].option) + " \"" + path + "\" is the same file as " +
                        outputs[j].option + " \"" + *outputs[j].path + "\"";
                return false;
            }
    }
    return true;
}

// Reads everything from an open file in pieces, stopping as soon as it holds more than a
// script may: an endless source (a device, a pipe) is refused as soon as a long file is.
bool ReadScriptFrom(int fd, const std::string& where, std::string& text, std::string& error) {
    // The shift turns bytes back into MiB: (64 << 20) >> 20 is 64.
    const std::string too_long = "--keys: " + where + ": script too long (more than " +
                                 std::to_string(MaxScriptBytes >> 20) + " MiB)";
    struct stat info {};
    // A regular file tells its size, so one too long is refused unread and the memory is reserved
    // in one go. The size is only a first check: the file may grow meanwhile, and a pipe or device
    // has none to go by, so the loop below counts for itself.
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (static_cast<std::uintmax_t>(info.st_size) > MaxScriptBytes) {
            error = too_long;
            return false;
        }
        text.reserve(static_cast<std::size_t>(info.st_size));
    }
    std::array<char, 1 << 16> block{};
    for (;;) {
        const ssize_t got = ::read(fd, block.data(), block.size());
        if (got == 0) return true;
        if (got < 0) {
            // A signal interrupted the read before any bytes came, so nothing is lost by trying
            // again.
            if (errno == EINTR) continue;
            error = "--keys: cannot read " + where + ": " + std::strerror(errno);
            return false;
        }
        // Checked before appending, so `text` never grows past the limit; a script of exactly
        // MaxScriptBytes is still taken.
        if (text.size() + static_cast<std::size_t>(got) > MaxScriptBytes) {
            error = too_long;
            return false;
        }
        text.append(block.data(), static_cast<std::size_t>(got));
    }
}

// "-" reads the descriptor the caller passed in and leaves it open. A file really named "-" can be
// given as "./-".
bool ReadFile(const std::string& path, int standard_input, std::string& text, std::string& error) {
    if (path == "-") return ReadScriptFrom(standard_input, "standard input", text, error);
    const std::string quoted = "\"" + path + "\"";
    // Opening a folder for reading succeeds and only the read fails, so folders are told apart
    // beforehand.
    if (IsDirectory(path)) {
        error = "--keys: cannot read " + quoted + ": it is a folder";
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = "--keys: cannot read " + quoted + ": " + std::strerror(errno);
        return false;
    }
    // The result is held so that the descriptor is closed either way; any message from errno was
    // built before close could change it.
    const bool read = ReadScriptFrom(fd, quoted, text, error);
    ::close(fd);
    return read;
}

} // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv, int standard_input,
                             ReplaySettings& settings, std::string& message) {
    CLI::App app{"Plays dice-race without a window, from a key script."};
    app.name("dice-race-replay");
    // Optionals tell an option left out from one given, which the checks below depend on.
    std::optional<std::string> keys, type, trace, shots, final_picture, wav;
    // Both numbers stay text here, so ReadSeed and ReadPollLimit alone decide what is valid, and
    // the defaults pass through them too.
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
    // CLI11 reports --help and --version by throwing. Both exceptions derive from ParseError, so
    // they must be caught before it, or asking for help would come back as Bad.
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

    // Equal means both were given or neither was.
    if (keys.has_value() == type.has_value()) {
        message = "give the key script by exactly one of --keys FILE and --type TEXT";
        return CommandLine::Bad;
    }
    // These checks come before the script is read, so a mistake in another option is reported
    // without first waiting on standard input.
    if (!ReadSeed(seed, settings.seed, message)) return CommandLine::Bad;
    if (!ReadPollLimit(poll_limit, settings.poll_limit, message)) return CommandLine::Bad;
    if (trace && !CheckOutputFile("--trace", *trace, message)) return CommandLine::Bad;
    if (final_picture && !CheckOutputFile("--final", *final_picture, message))
        return CommandLine::Bad;
    if (wav && !CheckOutputFile("--wav", *wav, message)) return CommandLine::Bad;
    if (shots && !CheckShotsFolder(*shots, message)) return CommandLine::Bad;
    const Output outputs[] = {{"--trace", trace}, {"--final", final_picture}, {"--wav", wav}};
    if (!CheckOutputsApart(outputs, shots, message)) return CommandLine::Bad;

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
        // The place comes first, as in "--type:1:3: ...". OneLine is needed because a file name
        // may itself hold a line break.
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
