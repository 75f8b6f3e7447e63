#pragma once
// What the speaker sounded, as a mono 16-bit PCM WAV file.

#include <cstdint>
#include <span>
#include <string>

namespace runner {

// Writes the samples at `rate` samples a second to `path`; on a fault returns false with a
// message.
bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int rate,
              std::string& error);

} // namespace runner
