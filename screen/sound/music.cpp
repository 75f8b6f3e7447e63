#include "screen/sound/music.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace screen {

namespace {

constexpr int LowestNote = 1;
constexpr int HighestNote = 84;
constexpr int HighestOctave = 6;

// Digits beyond this only make a number more absurd; stopping here keeps it from overflowing.
constexpr int NumberCeiling = 1'000'000;

// Semitones above C of the letters A..G.
constexpr std::array<int, 7> LetterSemitone = {9, 11, 0, 2, 4, 5, 7};

double SoundingPart(Articulation articulation) {
    switch (articulation) {
    case Articulation::Legato:
        return 1.0;
    case Articulation::Staccato:
        return 0.75;
    case Articulation::Normal:
        break;
    }
    return 0.875;
}

} // namespace

double NoteFrequency(int note) {
    return 440.0 * std::exp2((note - 34) / 12.0);
}

// Blanks may stand before a number, and count as passed over only when one follows.
int MusicParser::number_or(int missing) {
    const auto value = in_.digits(NumberCeiling, true);
    return value ? static_cast<int>(*value) : missing;
}

double MusicParser::dots() {
    int count = 0;
    while (in_.take_if('.'))
        ++count;
    // 1 + 1/2 + 1/4 + ...: past a few dozen dots the sum no longer changes.
    return 2.0 - std::ldexp(1.0, -std::min(count, 64));
}

Tone MusicParser::make_tone(int note, int length, double dot_factor) const {
    Tone tone;
    tone.note = note;
    // A whole note lasts four beats.
    tone.seconds = 240.0 / (settings_.tempo * length) * dot_factor;
    tone.sounding = note == 0 ? 0.0 : SoundingPart(settings_.articulation);
    return tone;
}

bool MusicParser::next(Tone& tone) {
    while (!in_.done()) {
        const char command = in_.take();
        switch (command) {
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'G': {
            int semitone = LetterSemitone[static_cast<std::size_t>(command - 'A')];
            if (in_.take_if('#') || in_.take_if('+'))
                ++semitone;
            else if (in_.take_if('-'))
                --semitone;
            const int note =
                std::clamp(settings_.octave * 12 + semitone + 1, LowestNote, HighestNote);
            const int length = std::clamp(number_or(settings_.length), 1, 64);
            tone = make_tone(note, length, dots());
            return true;
        }
        case 'N': {
            const int note = number_or(-1);
            if (note < 0) break;
            tone = make_tone(std::min(note, HighestNote), settings_.length, dots());
            return true;
        }
        case 'P': {
            const int length = number_or(-1);
            if (length < 0) break;
            tone = make_tone(0, std::clamp(length, 1, 64), dots());
            return true;
        }
        case 'O':
            settings_.octave = std::clamp(number_or(settings_.octave), 0, HighestOctave);
            break;
        case '<':
            settings_.octave = std::max(settings_.octave - 1, 0);
            break;
        case '>':
            settings_.octave = std::min(settings_.octave + 1, HighestOctave);
            break;
        case 'L':
            settings_.length = std::clamp(number_or(settings_.length), 1, 64);
            break;
        case 'T':
            settings_.tempo = std::clamp(number_or(settings_.tempo), 32, 255);
            break;
        case 'M':
            if (in_.take_if('N'))
                settings_.articulation = Articulation::Normal;
            else if (in_.take_if('L'))
                settings_.articulation = Articulation::Legato;
            else if (in_.take_if('S'))
                settings_.articulation = Articulation::Staccato;
            else if (!in_.take_if('F'))
                in_.take_if('B'); // or a lone M: the next character then stands alone
            break;
        default:
            break; // not a command of the language
        }
    }
    return false;
}

ToneSamples::ToneSamples(const Tone& tone) {
    total_ = std::llround(tone.seconds * SampleRate);
    sounding_ = std::clamp<std::int64_t>(std::llround(static_cast<double>(total_) * tone.sounding),
                                         0, total_);
    if (tone.note == 0) sounding_ = 0;
    ramp_ = std::min<std::int64_t>(RampSamples, sounding_ / 2);
    cycles_per_sample_ = tone.note == 0 ? 0.0 : NoteFrequency(tone.note) / SampleRate;
}

std::size_t ToneSamples::render(std::span<std::int16_t> out) {
    const auto count = static_cast<std::size_t>(
        std::min<std::int64_t>(total_ - position_, static_cast<std::int64_t>(out.size())));
    for (std::size_t k = 0; k < count; ++k, ++position_) {
        if (position_ >= sounding_ || ramp_ == 0) {
            out[k] = 0;
            continue;
        }
        // The phase comes from the sample's own place, so no error builds up over a long note.
        const double cycles = static_cast<double>(position_) * cycles_per_sample_;
        const double level = cycles - std::floor(cycles) < 0.5 ? 1.0 : -1.0;
        // Up from nothing over the first ramp and back to nothing at the last sounding sample.
        const auto ramp = static_cast<double>(ramp_);
        const double fade = std::min({1.0, static_cast<double>(position_) / ramp,
                                      static_cast<double>(sounding_ - 1 - position_) / ramp});
        out[k] = static_cast<std::int16_t>(std::lround(SoundAmplitude * fade * level));
    }
    return count;
}

} // namespace screen
