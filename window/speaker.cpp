#include "window/speaker.h"

#include "screen/backend.h"

#include <cstdio>

namespace window {

Speaker::~Speaker() {
    if (device_) SDL_CloseAudioDevice(device_);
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

// A device that stops working mid-game is given up quietly.
bool Speaker::working() {
    if (device_ && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    return device_ != 0;
}

bool Speaker::queue(std::span<const std::int16_t> samples) {
    if (!tried_) open();
    return working() &&
           SDL_QueueAudio(device_, samples.data(), static_cast<Uint32>(samples.size_bytes())) == 0;
}

double Speaker::queued_seconds() {
    if (!working()) return 0;
    constexpr double BytesPerSecond = screen::SampleRate * 2.0;
    return SDL_GetQueuedAudioSize(device_) / BytesPerSecond;
}

} // namespace window
