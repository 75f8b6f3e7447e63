#pragma once
// What the speaker sounded, as a WAV file: mono, 16-bit PCM.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

namespace runner {

// Writes the samples to `path` as an output file (runner/output_file.h). On failure returns
// false with the reason in `error`.
bool WriteWav(const std::filesystem::path& path, std::span<const std::int16_t> samples, int rate,
              std::string& error);

// Writes the samples to an open file; on failure returns false with the system's reason in
// `fault` (0 when there is none).
bool WriteWav(std::FILE* file, std::span<const std::int16_t> samples, int rate, int& fault);

} // namespace runner
