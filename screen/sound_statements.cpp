#include "screen/machine.h"
#include "screen/sound/music.h"

#include <algorithm>

namespace screen {

void Machine::PLAY(std::string_view music) {
    // The picture stays up to date while the notes sound.
    show();
    MusicParser parser(music, music_);
    Tone tone;
    ToneSamples samples;
    const std::span<std::int16_t> chunk(sound_chunk_);
    std::size_t filled = 0;
    for (;;) {
        if (samples.done()) {
            if (!parser.next(tone)) break;
            samples = ToneSamples(tone);
            continue;
        }
        filled += samples.render(chunk.subspan(filled));
        if (filled == chunk.size()) {
            hear(chunk);
            filled = 0;
        }
    }
    // The speaker returns when little is left to hear, so PLAY ends about when its notes do.
    if (filled > 0) hear(chunk.first(filled));
}

void Machine::hear(std::span<const std::int16_t> samples) {
    if (backend_->sound(samples)) return;
    // Silently, at the pace the notes would have taken.
    silent_until_ = std::max(silent_until_, backend_->clock()) +
                    static_cast<double>(samples.size()) / SampleRate;
    backend_->sleep_until(silent_until_ - SoundAhead);
}

} // namespace screen
