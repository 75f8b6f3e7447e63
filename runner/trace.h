#pragma once
// The trace: one JSON object a line for every key or line the program takes, and a last one
// for the end of the run, each with the game state as it stood at that moment.

#include "game/game_state.h"
#include "screen/backend.h"
#include "screen/key_queue.h"
#include "screen/machine.h"
#include "screen/text/text_value.h"

#include <cstdint>
#include <string>

namespace runner {

// A game number as the trace writes it: whole values without a decimal point, other finite
// values in the shortest form that reads back as the same float, and "inf", "-inf" or "nan" as
// strings.
std::string FormatNumber(float value);

// The word a run's end goes by in the last record: "END", "keys" or "polls".
const char* EndName(screen::ProgramEnd::Why why);

// The records, each a complete line without its line end.
std::string KeyRecord(std::uint64_t n, screen::Statement statement, screen::Key key,
                      std::uint64_t empty_polls, int mode, const game::GameState& state);
std::string LineRecord(std::uint64_t n, const screen::Text& line, int mode,
                       const game::GameState& state);
std::string EndRecord(screen::ProgramEnd::Why why, int mode, const game::GameState& state);

} // namespace runner
