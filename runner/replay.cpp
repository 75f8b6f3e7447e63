/*
 * Plays a key script through the program on a headless machine and gathers the outcome in a
 * ReplayResult. RunScript sets up the backend, machine and Recorder; Play runs the program; the
 * Recorder, called back around its reads, counts records, writes the trace and takes pictures.
 * They share result.error: the first fault stays there and stops later output files, while the
 * program itself plays on.
 */
#include "runner/replay.h"

#include "game/program.h"
#include "runner/messages.h"
#include "runner/output_file.h"
#include "runner/png.h"
#include "runner/trace.h"
#include "runner/wav.h"
#include "screen/machine.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>

namespace runner {

namespace {

// Watches the program's reads: numbers the records, writes the trace and takes the pictures.
class Recorder final : public screen::ReadObserver {
  public:
    Recorder(const ReplaySettings& settings, ReplayResult& result, const game::GameState& state,
             const screen::Machine& machine)
        : settings_(settings), result_(result), state_(state), machine_(machine) {}

    bool open(std::string& error) {
        return !settings_.trace || trace_file_.open(*settings_.trace, error);
    }

    void blocking_read_starts() override {
        if (!settings_.shots || !result_.error.empty()) return;
        // Named after the record this read will produce, whether or not it gets its key.
        std::array<char, 32> name{};
        // With no record yet the name is 0001.png; past 9999 the number just grows wider, and 32
        // bytes hold even the longest 64-bit one.
        std::snprintf(name.data(), name.size(), "%04llu.png",
                      static_cast<unsigned long long>(result_.records + 1));
        std::string error;
        if (!WritePng(*settings_.shots / name.data(), machine_.framebuffer(), error)) fail(error);
    }

    void key_taken(screen::Statement statement, screen::Key key,
                   std::uint64_t empty_polls) override {
        // Counted even when no trace is wanted, because the pictures' names depend on it. Raised
        // first, so records are numbered from 1.
        ++result_.records;
        if (recording())
            record(KeyRecord(result_.records, statement, key, empty_polls, mode(), state_));
    }

    void line_taken(const screen::Text& line) override {
        ++result_.records;
        if (recording()) record(LineRecord(result_.records, line, mode(), state_));
    }

    void finish(screen::ProgramEnd::Why why) {
        record(EndRecord(why, mode(), state_));
        // After a fault the trace file has already been discarded by fail, so there is nothing to
        // commit.
        if (!settings_.trace || !result_.error.empty()) return;
        std::string error;
        if (!trace_file_.commit(error)) fail(error);
    }

  private:
    int mode() const { return machine_.framebuffer().mode; }
    // A record is built only for someone to read: a plain run touches no heap while it plays.
    bool recording() const { return settings_.trace || settings_.keep_trace; }

    void record(std::string line) {
        // The error test also guards the stream, which is gone once fail has discarded the file.
        if (settings_.trace && result_.error.empty()) {
            line += '\n';
            if (std::fwrite(line.data(), 1, line.size(), trace_file_.stream()) != line.size())
                fail("cannot write " + trace_file_.shown() + ": " + std::strerror(errno));
            // The newline belongs to the file; the kept copy goes without it.
            line.pop_back();
        }
        if (settings_.keep_trace) result_.trace.push_back(std::move(line));
    }

    // Keeps the first fault; the outputs still to come are not written.
    void fail(const std::string& error) {
        if (result_.error.empty()) result_.error = error;
        // The trace is given up even when the fault was a picture's.
        trace_file_.discard();
    }

    const ReplaySettings& settings_;
    ReplayResult& result_;
    const game::GameState& state_;
    const screen::Machine& machine_;
    OutputFile trace_file_;
};

// An empty program means the game's own. ProgramEnd is the program's way of stopping from deep
// inside; a plain return leaves result.end as it was, and other exceptions pass on to the caller
// of Run.
void Play(const Program& program, game::GameState& state, screen::Machine& machine,
          ReplayResult& result) {
    try {
        if (program)
            program(state, machine);
        else
            game::RunProgram(state, machine);
    } catch (const screen::ProgramEnd& end) {
        result.end = end.why;
    }
}

ReplayResult RunScript(const ReplaySettings& settings, headless::KeyScript script) {
    ReplayResult result;
    result.state = std::make_unique<game::GameState>();
    headless::HeadlessBackend backend(std::move(script), settings.poll_limit);
    // A WAV file needs the sound kept even if the caller did not ask for it, and result.sound is
    // then filled as well.
    const bool keep_sound = settings.keep_sound || settings.wav.has_value();
    backend.keep_sound(keep_sound);
    auto machine = std::make_unique<screen::Machine>(backend);
    machine->fix_seed(settings.seed);
    Recorder recorder(settings, result, *result.state, *machine);
    machine->set_observer(&recorder);

    std::error_code failed;
    if (settings.shots) std::filesystem::create_directories(*settings.shots, failed);
    // The error code is tested rather than the return value, which is false for a folder that
    // already exists.
    if (failed) {
        result.error = "cannot make " + Quoted(settings.shots->string()) + ": " + failed.message();
    } else if (recorder.open(result.error)) {
        Play(settings.program, *result.state, *machine, result);
        recorder.finish(result.end);
    }
    // The recorder, declared after the machine, is destroyed first, so the machine must not go on
    // pointing to it.
    machine->set_observer(nullptr);

    // Copied after a fault too, since the machine ends with this function and the result outlives
    // it.
    result.framebuffer = std::make_unique<screen::Framebuffer>(machine->framebuffer());
    if (keep_sound) result.sound = backend.sound_heard();
    // A fault here lands in result.error and so keeps the WAV file below from being written.
    if (result.error.empty() && settings.final_picture)
        WritePng(*settings.final_picture, *result.framebuffer, result.error);
    if (result.error.empty() && settings.wav)
        WriteWav(*settings.wav, result.sound, screen::SampleRate, result.error);
    return result;
}

} // namespace

ReplayResult Run(const ReplaySettings& settings) {
    // Plays a copy of the script, so the same settings can be run again.
    return RunScript(settings, settings.script);
}

ReplayResult Run(ReplaySettings&& settings) {
    // Only the script is moved out; the other settings are still read in place during the run.
    headless::KeyScript script = std::move(settings.script);
    return RunScript(settings, std::move(script));
}

} // namespace runner
