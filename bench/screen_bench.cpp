// The game's screens: the board, a car's move, and the frames of the opening title and the
// celebration, each frame timed inside a whole scripted game.
#include "bench/beside.h"
#include "bench/support.h"
#include "board/board.h"
#include "board/car_token.h"
#include "board/track.h"
#include "game/pace.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <functional>
#include <map>

namespace {

const bool BaselinesNamed =
    bench::Beside("BM_DrawBoard", bench::MemsetScreen7) &&
    bench::Beside("BM_CarMove", bench::MemsetScreen7) &&
    bench::Beside("BM_Frame/title_heaviest", bench::MemsetScreen12, {.seconds = 167e-6});

void BM_DrawBoard(benchmark::State& state) {
    bench::HeadlessMachine h;
    h.m().SCREEN(7);
    for (auto _ : state) {
        // The board begins by filling the whole screen green, so each pass does the same work over
        // the last picture.
        game::DrawBoard(h.m());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawBoard);

// One car along the whole track, a square a move: erased, its square looked up, drawn again.
void BM_CarMove(benchmark::State& state) {
    bench::HeadlessMachine h;
    h.m().SCREEN(7);
    game::DrawBoard(h.m());
    game::GameState& s = *h.state;
    s.PlayerCount = 1;
    s.CurrentPlayer = 1;
    s.PlayerTable.TrackPosition[1] = 0;
    game::MapPositionToCell(s);
    game::DrawCarToken(s, h.m(), 1);
    for (auto _ : state) {
        // Erasing reads the cell, not the track position, so it must come before MapPositionToCell
        // moves the cell on.
        game::EraseCarToken(s, h.m(), 1);
        const float next = s.PlayerTable.TrackPosition[1] + 1;
        // Positions run from 0 to 80: after 80 the next would be 81, and the car starts again at
        // 0.
        s.PlayerTable.TrackPosition[1] = next > 80 ? 0 : next;
        game::MapPositionToCell(s);
        game::DrawCarToken(s, h.m(), 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CarMove);

using Kind = std::function<bool(const bench::Frame&)>;

// A read's own stretch carries the count from before it, so the title includes the stretch that
// leads up to the first key read.
bool InTitle(const bench::Frame& f) {
    return f.reads == 0;
}
// A period of 1/rate gives a product of 1; the tolerance absorbs rounding. A read has period 0, so
// it is near no rate.
bool Near(double period, double rate) {
    return std::fabs(period * rate - 1) < 1e-6;
}

// The kinds overlap: title_heaviest takes any title frame, and the three other title kinds divide
// the title by its offsets.
const std::map<std::string, Kind>& Kinds() {
    static const std::map<std::string, Kind> kinds = {
        {"title_heaviest", InTitle},
        {"title_presenter_line",
         [](const bench::Frame& f) { return InTitle(f) && f.presents == 0 && f.title == 0; }},
        {"title_presents_word",
         [](const bench::Frame& f) { return InTitle(f) && f.presents > 0 && f.title == 0; }},
        {"title_word", [](const bench::Frame& f) { return InTitle(f) && f.title != 0; }},
        {"drive",
         [](const bench::Frame& f) {
             return !InTitle(f) && Near(f.period, game::pace::DriveRate);
         }},
        {"fireworks",
         [](const bench::Frame& f) {
             return !InTitle(f) && Near(f.period, game::pace::FireworksRate);
         }},
    };
    return kinds;
}

// The index holds from one play to the next because each play uses the same script and seed.
struct Pick {
    std::size_t index;
    bench::Frame frame;
};

// The frame of each kind that takes longest, told by the least of several timings of each.
const std::map<std::string, Pick>& Heaviest(const std::vector<headless::ScriptKey>& script) {
    // Built once, from the script of the first call; later calls get the same picks whatever they
    // pass, so all callers must use one script.
    static const std::map<std::string, Pick> picks = [&] {
        std::vector<bench::Frame> least = bench::TimeFrames(script);
        // Ten plays in all with the one above. Interruptions only add time, so the least timing of
        // a frame is the nearest to its real cost.
        for (int run = 0; run < 9; ++run) {
            const std::vector<bench::Frame> again = bench::TimeFrames(script);
            for (std::size_t i = 0; i < least.size() && i < again.size(); ++i)
                least[i].seconds = std::min(least[i].seconds, again[i].seconds);
        }
        std::map<std::string, Pick> found;
        for (const auto& [name, kind] : Kinds()) {
            for (std::size_t i = 0; i < least.size(); ++i) {
                if (!kind(least[i])) continue;
                // The entry is created only once a frame matches, so a kind without frames is
                // missing from the map. A new entry starts at 0 seconds, and equal times keep the
                // earlier frame.
                auto& pick = found[name];
                if (pick.frame.seconds < least[i].seconds) pick = {i, least[i]};
            }
        }
        return found;
    }();
    return picks;
}

// The heaviest frame of its kind, timed again in each of a fixed number of whole games.
void BM_Frame(benchmark::State& state, const char* kind) {
    const std::vector<headless::ScriptKey> script = bench::LoadScript("two-players.keys");
    const auto found = Heaviest(script).find(kind);
    if (found == Heaviest(script).end()) {
        state.SkipWithError("no frame of this kind in the game");
        return;
    }
    const Pick pick = found->second;
    for (auto _ : state) {
        const std::vector<bench::Frame> frames = bench::TimeFrames(script);
        // Only the picked frame counts as the iteration's time, though a whole game was played for
        // it.
        state.SetIterationTime(frames.at(pick.index).seconds);
    }
    char label[96];
    std::snprintf(label, sizeof label, "frame %zu, offsets %g %g %g", pick.index,
                  double(pick.frame.presenter), double(pick.frame.presents),
                  double(pick.frame.title));
    state.SetLabel(label);
}
// The count is fixed because the library would otherwise repeat until the manual times add up: at
// 100 us a frame, half a second would take 5000 whole games.
BENCHMARK_CAPTURE(BM_Frame, title_heaviest, "title_heaviest")->UseManualTime()->Iterations(40);
BENCHMARK_CAPTURE(BM_Frame, title_presenter_line, "title_presenter_line")
    ->UseManualTime()
    ->Iterations(40);
BENCHMARK_CAPTURE(BM_Frame, title_presents_word, "title_presents_word")
    ->UseManualTime()
    ->Iterations(40);
BENCHMARK_CAPTURE(BM_Frame, title_word, "title_word")->UseManualTime()->Iterations(40);
BENCHMARK_CAPTURE(BM_Frame, drive, "drive")->UseManualTime()->Iterations(40);
BENCHMARK_CAPTURE(BM_Frame, fireworks, "fireworks")->UseManualTime()->Iterations(40);

} // namespace
