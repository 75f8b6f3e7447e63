#pragma once
// What the speaker sounded, as a WAV file: mono, 16-bit PCM.

#include <cstdint>
#include <span>
#include <string>

namespace runner {

// Writes the samples to `path`. On failure returns false with the reason in `error` and leaves
// no file behind.
bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int rate,
              std::string& error);

} // namespace runner
