#include "soak/soak_player.h"

#include "game/program.h"
#include "runner/key_script.h"
#include "screen/backend.h"
#include "screen/machine.h"
#include "screen/text/encoding.h"
#include "soak/race_watch.h"

#include <array>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

namespace soak {

namespace {

using headless::ScriptKey;

// Letters of code page 775 that a Lithuanian (or a Latvian) might type, and plain ones.
constexpr std::array<std::string_view, 34> Letters = {
    "a", "b", "k", "m", "s", "z", "A", "J", "Q", "0", "7", " ", "-", ".", "'", "~", "{{",
    "ą", "č", "ę", "ė", "į", "š", "ų", "ū", "ž", "Ą", "Č", "Ė", "Š", "Ž", "ā", "ņ", "ø",
};
// Keys that stop a die or end a wait; Enter counts twice, it is what most players press.
constexpr std::array<std::string_view, 12> DieKeys = {
    "{Enter}", "{Enter}", " ", "x", "5", "ž", "{Up}", "{F1}", "{F12}", "{Esc}", "{Tab}", "{{",
};
// Keys that answer no question (nor the replay one) and so do no harm where they land.
constexpr std::array<std::string_view, 10> Stray = {
    "{Enter}", " ", "q", "1", "ą", "{Down}", "{Del}", "{Backspace}", "{F10}", "Y",
};

class Players {
  public:
    Players(int games, std::uint64_t choices) : games_left_(games), random_(choices) {}

    // What is typed next, for a read of this kind on this screen; empty once the run should have
    // ended already.
    std::string next(screen::Wait wait, const game::GameState& state, int mode,
                     std::string& fault) {
        if (!started_) {
            started_ = true;
            return pick(Stray) + setup();
        }
        const bool poll = wait == screen::Wait::Poll;
        if (mode == 12 && poll) return wait_keys() + pick(DieKeys); // the celebration
        if (mode == 12) {
            fault = "the setup asked for more than its answers";
            return {};
        }
        if (!check_setup(state, fault)) return {};
        if (poll) return die(); // a cycling die
        bool won = false;
        for (int n = 1; n <= static_cast<int>(state.PlayerCount) && n < game::PlayerSlots; ++n)
            won = won || state.PlayerTable.TrackPosition[static_cast<std::size_t>(n)] > 80;
        if (!won) return pick(DieKeys) + typed_ahead(); // the key after the dice
        return replay();
    }

  private:
    int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <std::size_t N> std::string pick(const std::array<std::string_view, N>& from) {
        return std::string(from[static_cast<std::size_t>(below(static_cast<int>(N)))]);
    }
    std::string wait_keys() {
        const int polls = chance(10) ? below(400) : below(13);
        return polls == 0 && chance(50) ? "" : "{wait " + std::to_string(polls) + "}";
    }

    std::string die() {
        std::string keys = wait_keys() + pick(DieKeys);
        if (chance(3)) keys += pick(DieKeys) + pick(DieKeys) + pick(DieKeys); // typed ahead
        return keys;
    }
    std::string typed_ahead() { return chance(5) ? pick(Stray) + pick(Stray) : ""; }

    std::string replay() {
        std::string keys;
        for (int n = below(3); n > 0; --n)
            keys += pick(Stray);
        if (--games_left_ > 0) return keys + (chance(50) ? "t" : "T") + setup();
        return keys + (chance(50) ? "n" : "N");
    }

    // A line typed with the editing keys mixed in; `line` is what LINE INPUT keeps of it.
    std::string type_line(std::string_view wanted, std::string& line) {
        std::string keys;
        line.clear();
        const auto add = [&](std::string_view key, std::string_view bytes) {
            keys += key;
            for (char b : bytes)
                if (line.size() < 255) line += b;
        };
        if (chance(5)) { // typed and then thrown away
            add("zz", "zz");
            keys += "{Esc}";
            line.clear();
        }
        if (chance(3)) { // far too long: the line holds 255 bytes and the rest are ignored
            for (int i = 0; i < 300; ++i)
                add("w", "w");
            keys += "{Esc}";
            line.clear();
        }
        std::size_t at = 0;
        while (at < wanted.size()) {
            std::size_t length = 1;
            while (at + length < wanted.size() &&
                   (static_cast<unsigned char>(wanted[at + length]) & 0xC0) == 0x80)
                ++length;
            const std::string_view character = wanted.substr(at, length);
            if (character == "{") {
                length = 2; // "{{"
                add("{{", "{");
            } else {
                add(character, screen::Utf8ToCp775(character));
            }
            at += length;
            if (chance(4))
                keys += pick(std::array<std::string_view, 4>{"{Left}", "{Home}", "{Tab}", "{F5}"});
            if (chance(4)) {
                add("k", "k");
                keys += "{Backspace}";
                line.pop_back();
            }
        }
        return keys + "{Enter}";
    }

    std::string name_text() {
        const int length = chance(5) ? 13 + below(30) : below(14);
        std::string text;
        for (int i = 0; i < length; ++i)
            text += pick(Letters);
        return text;
    }

    // The computer question, the count and the names, with bad answers now and then; what the
    // game is to end up with is kept for the check at the first throw.
    std::string setup() {
        std::string keys;
        for (int n = chance(20) ? below(3) + 1 : 0; n > 0; --n)
            keys += pick(Stray);
        computer_ = chance(40);
        keys += computer_ ? pick(std::array<std::string_view, 2>{"t", "T"})
                          : pick(std::array<std::string_view, 2>{"n", "N"});
        static constexpr std::array<std::string_view, 12> Bad = {
            "", "0", "10", "-3", "abc", "2.5", "1e1", " 99", "1", "+0", ".", "E5"};
        static constexpr std::array<std::string_view, 6> Forms = {"", " ", "+", "0", " +", ""};
        for (;;) {
            std::string answer;
            if (chance(25)) {
                answer = pick(Bad);
            } else {
                const int most = 9;
                const int humans = 1 + below(most);
                answer = std::string(pick(Forms)) + std::to_string(humans) +
                         pick(std::array<std::string_view, 5>{"", "", "abc", ".0", "e0"});
            }
            std::string line;
            keys += type_line(answer, line);
            const float count = screen::Machine::VAL(line);
            if (count >= 1 && count <= 9 && count == static_cast<float>(static_cast<int>(count)) &&
                !(count == 1 && !computer_)) {
                humans_ = static_cast<int>(count);
                break;
            }
        }
        for (int n = 1; n <= humans_; ++n) {
            for (;;) {
                std::string line;
                keys += type_line(name_text(), line);
                const std::string name(screen::Machine::UCASE(screen::Text(line)).view());
                if (name.size() <= 12) {
                    names_[static_cast<std::size_t>(n)] = name;
                    break;
                }
                keys += pick(Stray); // the too-long notice waits for a key
            }
        }
        setup_checked_ = false;
        return keys;
    }

    // At the first throw of a game the table holds what was typed.
    bool check_setup(const game::GameState& state, std::string& fault) {
        if (setup_checked_) return true;
        setup_checked_ = true;
        if (state.ComputerPlays != (computer_ ? 1.0f : 0.0f) ||
            state.PlayerCount != static_cast<float>(humans_ + (computer_ ? 1 : 0))) {
            fault = "the game did not take the answers to the computer and count questions";
            return false;
        }
        for (int n = 1; n <= humans_; ++n)
            if (state.PlayerTable.PlayerName[static_cast<std::size_t>(n)] !=
                names_[static_cast<std::size_t>(n)]) {
                fault = "player " + std::to_string(n) + "'s name is not the one typed";
                return false;
            }
        return true;
    }

    int games_left_;
    std::mt19937_64 random_;
    bool started_ = false;
    bool computer_ = false, setup_checked_ = true;
    int humans_ = 0;
    std::array<std::string, game::PlayerSlots> names_;
};

// The headless machine's keys, typed by the players as the program asks for them. Waits are
// counted just as for one whole script, so the run's script replays it exactly.
class PlayedBackend final : public screen::Backend {
  public:
    PlayedBackend(Players& players, const game::GameState& state)
        : players_(players), state_(state) {}
    // The machine whose framebuffer's mode tells the players where the program is.
    void serve(const screen::Machine& machine) { machine_ = &machine; }

    void present(const screen::Framebuffer&) override {}
    bool sound(std::span<const std::int16_t> samples) override {
        clock_ += static_cast<double>(samples.size()) / screen::SampleRate;
        return true;
    }
    double clock() override { return clock_; }
    void sleep_until(double when) override { clock_ = std::max(clock_, when); }
    double time_of_day() override { return 0; }

    void take_keys(screen::Wait wait) override {
        if (next_ == keys_.size() && !type_more(wait))
            throw screen::ProgramEnd{screen::ProgramEnd::Why::KeysUsedUp};
        if (wait == screen::Wait::UntilKey || empty_polls_ >= keys_[next_].wait) {
            type(keys_[next_++].key);
            empty_polls_ = 0;
            return;
        }
        ++empty_polls_;
    }

    const std::string& script() const { return script_; }
    const std::string& fault() const { return fault_; }

  private:
    bool type_more(screen::Wait wait) {
        if (!fault_.empty()) return false;
        const std::string more = players_.next(wait, state_, machine_->framebuffer().mode, fault_);
        if (more.empty()) return false;
        std::vector<ScriptKey> parsed;
        runner::ScriptError error;
        if (!runner::ParseKeyScript(more, parsed, error) || parsed.empty()) {
            fault_ = "the players typed a bad script: " + error.message + ": " + more;
            return false;
        }
        script_ += more;
        keys_.insert(keys_.end(), parsed.begin(), parsed.end());
        return true;
    }

    Players& players_;
    const game::GameState& state_;
    const screen::Machine* machine_ = nullptr;
    std::vector<ScriptKey> keys_;
    std::size_t next_ = 0;
    std::uint64_t empty_polls_ = 0;
    std::string script_, fault_;
    double clock_ = 0;
};

} // namespace

RunReport PlayRun(int games, std::uint64_t choices) {
    RunReport report;
    report.seed = static_cast<double>(choices % 1000000);
    auto state = std::make_unique<game::GameState>();
    Players players(games, choices);
    PlayedBackend backend(players, *state);
    auto machine = std::make_unique<screen::Machine>(backend);
    backend.serve(*machine);
    machine->fix_seed(report.seed);
    RaceWatch watch(*state, *machine);
    machine->set_observer(&watch);
    screen::ProgramEnd::Why why = screen::ProgramEnd::Why::KeysUsedUp;
    try {
        game::RunProgram(*state, *machine);
    } catch (const screen::ProgramEnd& end) {
        why = end.why;
    }
    machine->set_observer(nullptr);
    report.games = watch.races_won();
    report.keys = watch.keys();
    report.script = backend.script();
    if (!backend.fault().empty())
        report.fault = backend.fault();
    else if (!watch.fault().empty())
        report.fault = watch.fault();
    else if (why != screen::ProgramEnd::Why::End)
        report.fault = "the run did not end with END";
    else if (watch.races_started() != games || watch.races_won() != games)
        report.fault = "not every game ended with a winner";
    return report;
}

} // namespace soak
