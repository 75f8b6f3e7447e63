/*
 * Turns the command line into settings ready to run, or into a message and the reason for
 * stopping. CLI11 only splits the arguments into texts; the checks after it go from the cheap to
 * the costly: which options were given, the numbers, the output names, clashes between files, and
 * last the script itself. The first fault ends the work with one message. The script is parsed
 * before the poll budget is worked out, since its waits are part of the sum.
 */
#include "runner/options.h"

#include "game/version.h"
#include "runner/file_identity.h"
#include "runner/file_names.h"
#include "runner/key_script.h"
#include "runner/messages.h"
#include "runner/numbers.h"
#include "runner/output_paths.h"
#include "runner/script_source.h"

#include <CLI/CLI.hpp>
#include <cstdint>
#include <limits>

namespace runner {

// Settings are filled along the way, so after Help or Bad they may be partly set and are not meant
// for use.
CommandLine ParseCommandLine(int argc, const char* const* argv, int standard_input,
                             ReplaySettings& settings, std::string& message) {
    CLI::App app{"Plays dice-race without a window, from a key script."};
    app.name("dice-race-replay");
    // An option that was not given stays empty, which differs from one given an empty text.
    std::optional<std::string> keys, type, trace, shots, final_picture, wav;
    // Numbers stay text here so that ReadSeed and ReadCount decide what is valid and word the
    // message; the defaults take the same path.
    std::string seed = "0", poll_limit = std::to_string(DefaultPollLimit),
                max_polls = std::to_string(DefaultMaxPolls);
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
    app.add_option("--max-polls", max_polls,
                   "The most empty INKEY$ polls the script's waits and the poll limit may ask for "
                   "together (default 100000000)")
        ->type_name("N");
    app.set_version_flag("--version", std::string("dice-race-replay ") + game::Version,
                         "Prints the version");
    // Help and version requests are thrown as exceptions that derive from ParseError, so they must
    // be caught before it, or they would count as faults.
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
    if (!ReadSeed(seed, settings.seed, message)) return CommandLine::Bad;
    if (!ReadCount("--poll-limit", poll_limit, settings.poll_limit, message))
        return CommandLine::Bad;
    std::uint64_t most_polls = 0;
    if (!ReadCount("--max-polls", max_polls, most_polls, message)) return CommandLine::Bad;
    // Outputs are checked before the script is read, so a bad output name is reported first.
    if (trace && !CheckOutputFile("--trace", *trace, message)) return CommandLine::Bad;
    if (final_picture && !CheckOutputFile("--final", *final_picture, message))
        return CommandLine::Bad;
    if (wav && !CheckOutputFile("--wav", *wav, message)) return CommandLine::Bad;
    if (shots && !CheckShotsFolder(*shots, message)) return CommandLine::Bad;
    // Stays empty with --type, where there is no input file an output could clash with.
    std::optional<Input> input;
    if (keys && *keys == "-")
        input = Input{"--keys standard input", std::nullopt, IdentityOfDescriptor(standard_input)};
    else if (keys)
        input = Input{"--keys " + Quoted(*keys), *keys, IdentityOf(PathOf(*keys))};
    const Output outputs[] = {{"--trace", trace}, {"--final", final_picture}, {"--wav", wav}};
    if (!CheckOutputsApart(outputs, shots, input, message)) return CommandLine::Bad;

    std::string script;
    // Stands before the position in messages: --type "abc{Foo}" gives "--type:1:4: unknown key
    // name {Foo}".
    std::string where = "--type";
    if (keys) {
        if (!ReadScriptText(*keys, standard_input, script, message)) return CommandLine::Bad;
        where = *keys == "-" ? "standard input" : Quoted(*keys);
    } else {
        script = *type;
    }
    ScriptError fault;
    if (!ParseKeyScript(script, settings.script, fault)) {
        message = OneLine(where + ":" + std::to_string(fault.line) + ":" +
                          std::to_string(fault.column) + ": " + fault.message);
        return CommandLine::Bad;
    }

    // Every empty poll counts towards a key's wait or, once the keys are used up, towards the
    // poll limit, so together they bound the run: a script cannot keep it busy for years.
    const std::uint64_t waits = settings.script.total_wait();
    // The sum stops at the largest value instead of wrapping. With waits of 40 and a poll limit of
    // 2^64-1 it would wrap to 39 and slip under --max-polls; waits of 40 and a limit of 10000 give
    // 10040.
    const std::uint64_t polls =
        settings.poll_limit > std::numeric_limits<std::uint64_t>::max() - waits
            ? std::numeric_limits<std::uint64_t>::max()
            : waits + settings.poll_limit;
    // Asking for exactly the maximum is still allowed.
    if (polls > most_polls) {
        settings.script.clear();
        message = where + ": the waits and --poll-limit ask for " + std::to_string(polls) +
                  " polls, more than the " + std::to_string(most_polls) +
                  " a run may make (--max-polls)";
        return CommandLine::Bad;
    }

    // Keeps an output that was not asked for empty, rather than making it an empty path.
    const auto path_of = [](const std::optional<std::string>& name) {
        return name ? std::optional(PathOf(*name)) : std::nullopt;
    };
    settings.trace = path_of(trace);
    settings.shots = path_of(shots);
    settings.final_picture = path_of(final_picture);
    settings.wav = path_of(wav);
    return CommandLine::Run;
}

} // namespace runner
