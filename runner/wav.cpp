#include "runner/wav.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>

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

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

} // namespace

bool WriteWav(const std::string& path, std::span<const std::int16_t> samples, int rate,
              std::string& error, const std::string& shown_as) {
    const std::string& name = shown_as.empty() ? path : shown_as;
    if (rate <= 0) {
        error = "the sample rate must be positive";
        return false;
    }
    // The RIFF size counts everything after its own eight bytes and has 32 bits.
    if (samples.size() > (std::numeric_limits<std::uint32_t>::max() - HeaderBytes) / 2) {
        error = "too much sound for one WAV file";
        return false;
    }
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

    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wb"));
    if (!file) {
        error = "cannot write " + name + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(header.data(), 1, header.size(), file.get()) == header.size();
    int fault = ok ? 0 : errno;
    std::array<std::uint8_t, 8192> block{};
    for (std::size_t i = 0; ok && i < samples.size();) {
        std::size_t n = 0;
        for (; n + 2 <= block.size() && i < samples.size(); ++i, n += 2)
            Put16(&block[n], static_cast<std::uint16_t>(samples[i]));
        ok = std::fwrite(block.data(), 1, n, file.get()) == n;
        if (!ok) fault = errno;
    }
    if (std::fclose(file.release()) != 0 && ok) {
        ok = false;
        fault = errno;
    }
    // What is left of a half-written file is the caller's to clean up: the path may be no
    // ordinary file at all (a device or a pipe written in place), and removing it would delete
    // the device or the pipe.
    if (!ok) {
        error =
            "cannot write " + name + (fault != 0 ? ": " + std::string(std::strerror(fault)) : "");
        return false;
    }
    return true;
}

} // namespace runner
