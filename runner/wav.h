#pragma once
// What the speaker sounded, as a WAV file: mono, 16-bit PCM.

#include <cstdint>
#include <span>
#include <string>

namespace runner {

// Writes the samples to `path`. On failure returns false with the reason in `error`, which
// names the file `shown_as` when one is given (the target of a file written under a temporary
// name).
bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int rate,
              std::string& error, const std::string& shown_as = "");

} // namespace runner
