#include "runner/wav.h"

#include "runner/output_file.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

namespace runner {

namespace {

constexpr std::uint32_t HeaderBytes = 44;

// WAV numbers are little-endian whatever the machine.
void Put16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(std::uint8_t* at, std::uint32_t value) {
    Put16(at, value & 0xFFFF);
    Put16(at + 2, value >> 16);
}

void PutTag(std::uint8_t* at, const char (&tag)[5]) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(tag[i]);
}

} // namespace

bool WriteWav(std::FILE* file, std::span<const std::int16_t> samples, int rate, int& fault) {
    fault = 0;
    // The RIFF size counts everything after its own eight bytes and has 32 bits.
    if (rate <= 0 || samples.size() > (std::numeric_limits<std::uint32_t>::max() - HeaderBytes) / 2)
        return false;
    const auto data_bytes = static_cast<std::uint32_t>(samples.size() * 2);
    const auto sample_rate = static_cast<std::uint32_t>(rate);

    std::array<std::uint8_t, HeaderBytes> header{};
    PutTag(header.data(), "RIFF");
    Put32(&header[4], HeaderBytes - 8 + data_bytes);
    PutTag(&header[8], "WAVE");
    PutTag(&header[12], "fmt ");
    Put32(&header[16], 16); // the size of this format block
    Put16(&header[20], 1);  // PCM
    Put16(&header[22], 1);  // one channel
    Put32(&header[24], sample_rate);
    Put32(&header[28], sample_rate * 2); // bytes a second
    Put16(&header[32], 2);               // bytes a sample frame
    Put16(&header[34], 16);              // bits a sample
    PutTag(&header[36], "data");
    Put32(&header[40], data_bytes);

    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
        fault = errno;
        return false;
    }
    std::array<std::uint8_t, 8192> block{};
    for (std::size_t i = 0; i < samples.size();) {
        std::size_t n = 0;
        for (; n + 2 <= block.size() && i < samples.size(); ++i, n += 2)
            Put16(&block[n], static_cast<std::uint16_t>(samples[i]));
        if (std::fwrite(block.data(), 1, n, file) != n) {
            fault = errno;
            return false;
        }
    }
    return true;
}

bool WriteWav(const std::filesystem::path& path, std::span<const std::int16_t> samples, int rate,
              std::string& error) {
    if (rate <= 0) {
        error = "the sample rate must be positive";
        return false;
    }
    if (samples.size() > (std::numeric_limits<std::uint32_t>::max() - HeaderBytes) / 2) {
        error = "too much sound for one WAV file";
        return false;
    }
    OutputFile file;
    if (!file.open(path, error)) return false;
    int fault = 0;
    if (!WriteWav(file.stream(), samples, rate, fault)) {
        // What a failed write leaves in a target written in place (a device, a pipe) is not
        // removed: removing it would delete the device or the pipe.
        error = "cannot write " + file.shown() +
                (fault != 0 ? ": " + std::string(std::strerror(fault)) : "");
        return false;
    }
    return file.commit(error);
}

} // namespace runner
