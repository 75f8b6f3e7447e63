#include "window/speaker.h"

#include "screen/backend.h"

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>

namespace window {

namespace {
// A device that takes no sample for this long, with sound queued, has stopped: a healthy one
// takes a buffer every 23 ms.
constexpr std::uint64_t StalledMs = 1000;
// How long closing may wait for the device's thread.
constexpr auto CloseWait = std::chrono::milliseconds(300);
} // namespace

Speaker::~Speaker() {
    close();
}

bool Speaker::close() {
    if (!device_) return true;
    const SDL_AudioDeviceID device = device_;
    device_ = 0;
    if (stalled_) return false;
    // The game's one other thread, for its last moment: SDL closes a device by waiting for the
    // device's thread, and a device that stopped answering since the last look holds it.
    std::promise<void> closed;
    auto done = closed.get_future();
    std::thread closer([device, closed = std::move(closed)]() mutable {
        SDL_CloseAudioDevice(device);
        closed.set_value();
    });
    if (done.wait_for(CloseWait) == std::future_status::ready) {
        closer.join();
        return true;
    }
    closer.detach(); // ends with the process
    return false;
}

namespace {

void Unsaid(const char*, int, const char*, int, const char*, ...) {}

// ALSA prints each step of a failed open on standard error itself (eight lines for a machine
// without a card), where the game says one thing about it. Its printing is turned off in the
// library SDL loads, found at run time, so that the game links to no ALSA of its own.
void QuietenAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    void* alsa = SDL_LoadObject("libasound.so.2");
    if (!alsa) {
        SDL_ClearError();
        return;
    }
    using SetHandler = int (*)(Handler);
    if (const auto set =
            reinterpret_cast<SetHandler>(SDL_LoadFunction(alsa, "snd_lib_error_set_handler")))
        set(Unsaid);
    // The library stays loaded: its handler is now ours.
}

} // namespace

void Speaker::open() {
    tried_ = true;
    QuietenAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = screen::SampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 1024;
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (device_) {
            SDL_PauseAudioDevice(device_, 0);
            return;
        }
    }
    std::fprintf(stderr, "dice-race: no sound (%s); playing silently\n", SDL_GetError());
}

// A device that stops working mid-game is given up quietly; one that stops taking samples, with
// a line, as its notes would otherwise wait for it for ever.
bool Speaker::working() {
    if (!device_ || stalled_) return false;
    if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
        SDL_CloseAudioDevice(device_); // its thread has ended
        device_ = 0;
        return false;
    }
    const std::uint32_t queued = SDL_GetQueuedAudioSize(device_);
    const std::uint64_t now = SDL_GetTicks64();
    if (queued == 0 || queued < last_queued_) moved_ms_ = now;
    last_queued_ = queued;
    if (now - moved_ms_ < StalledMs) return true;
    stalled_ = true;
    std::fputs("dice-race: the sound device stopped taking sound; playing silently\n", stderr);
    return false;
}

bool Speaker::queue(std::span<const std::int16_t> samples) {
    if (!tried_) open();
    if (!working() ||
        SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes())) != 0)
        return false;
    last_queued_ = SDL_GetQueuedAudioSize(device_);
    return true;
}

double Speaker::queued_seconds() {
    if (!working()) return 0;
    constexpr double BytesPerSecond = screen::SampleRate * 2.0;
    return SDL_GetQueuedAudioSize(device_) / BytesPerSecond;
}

} // namespace window
