#include "screen/machine.h"
#include "screen/sound/music.h"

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
            backend_.sound(chunk);
            filled = 0;
        }
    }
    // The speaker returns when little is left to hear, so PLAY ends about when its notes do.
    if (filled > 0) backend_.sound(chunk.first(filled));
}

} // namespace screen
