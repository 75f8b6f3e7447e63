#include "runner/wav.h"

#include <array>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WriteWav, WritesMono16BitPcm) {
    const auto path = std::filesystem::path(testing::TempDir()) / "dice-race-wav-test.wav";
    const std::int16_t samples[] = {0, 1, -2, 32767, -32768};
    std::string error;
    ASSERT_TRUE(runner::WriteWav(path.string(), samples, 44100, error)) << error;
    // clang-format off
    const std::vector<std::uint8_t> expected = {
        'R', 'I', 'F', 'F', 46, 0, 0, 0, 'W', 'A', 'V', 'E', // 36 + 10 data bytes
        'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 1, 0,         // PCM, one channel
        0x44, 0xAC, 0, 0, 0x88, 0x58, 0x01, 0, 2, 0, 16, 0,  // 44100 Hz, 88200 B/s, 16 bits
        'd', 'a', 't', 'a', 10, 0, 0, 0,
        0, 0, 1, 0, 0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x80};     // the samples, little-endian
    // clang-format on
    EXPECT_EQ(ReadBytes(path), expected);

    ASSERT_TRUE(runner::WriteWav(path.string(), {}, 8000, error)) << error;
    const std::vector<std::uint8_t> empty = ReadBytes(path);
    ASSERT_EQ(empty.size(), 44u);
    EXPECT_EQ(empty[4], 36);
    EXPECT_EQ(empty[40], 0);
    std::filesystem::remove(path);
}

TEST(WriteWav, FailsCleanlyWhereItCannotWrite) {
    const auto path = std::filesystem::path(testing::TempDir()) / "no-such-folder" / "sound.wav";
    const std::int16_t samples[] = {1, 2, 3};
    std::string error;
    EXPECT_FALSE(runner::WriteWav(path.string(), samples, 44100, error));
    EXPECT_NE(error.find("no-such-folder"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A target that is no ordinary file is written in place; when the writing fails there, the target
// must stay what it was. Here a pipe whose reader goes away after a few bytes.
TEST(WriteWav, AFailedWriteInPlaceLeavesTheTargetBe) {
    const auto fifo = std::filesystem::path(testing::TempDir()) / "dice-race-wav-test.fifo";
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto old_handler = std::signal(SIGPIPE, SIG_IGN);
    std::thread reader([&fifo] {
        const int fd = ::open(fifo.c_str(), O_RDONLY);
        if (fd >= 0) {
            std::array<char, 16> bytes{};
            EXPECT_GT(::read(fd, bytes.data(), bytes.size()), 0);
            ::close(fd);
        }
    });
    const std::vector<std::int16_t> samples(1 << 20); // far more than a pipe holds
    std::string error;
    EXPECT_FALSE(runner::WriteWav(fifo.string(), samples, 44100, error));
    reader.join();
    std::signal(SIGPIPE, old_handler);
    struct stat info {};
    EXPECT_EQ(::lstat(fifo.c_str(), &info), 0) << "the pipe was removed";
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    std::filesystem::remove(fifo);
}

} // namespace
