// Any text at all through PLAY's music language and square wave: it must end, stay in range and
// never touch memory it does not own.
#include "screen/sound/music.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view music(reinterpret_cast<const char*>(data), size);
    screen::MusicSettings settings;
    screen::MusicParser parser(music, settings);
    std::array<std::int16_t, 1000> chunk{};
    // Rendering every tone of a long text in full would only make the fuzzer slow.
    std::int64_t budget = screen::SampleRate / 2;
    std::size_t tones = 0;
    for (screen::Tone tone; parser.next(tone);) {
        if (++tones > size) std::abort();
        if (tone.note < 0 || tone.note > 84 || !(tone.seconds > 0) || tone.seconds > 15 ||
            tone.sounding < 0 || tone.sounding > 1)
            std::abort();
        for (screen::ToneSamples samples(tone); budget > 0 && !samples.done();) {
            const std::size_t n = samples.render(chunk);
            if (n == 0 || n > chunk.size()) std::abort();
            for (std::size_t i = 0; i < n; ++i)
                if (std::abs(chunk[i]) > screen::SoundAmplitude) std::abort();
            budget -= static_cast<std::int64_t>(n);
        }
    }
    if (settings.octave < 0 || settings.octave > 6 || settings.tempo < 32 || settings.tempo > 255 ||
        settings.length < 1 || settings.length > 64)
        std::abort();
    return 0;
}
