#pragma once
// The music language of PLAY, read one tone at a time, and the speaker's square wave that sounds
// a tone a chunk at a time. Neither allocates, so PLAY can run while the game runs.
//
// Notes are numbered in semitones: N 1 is the C of octave 0 (65.4 Hz) and N 84 the B of
// octave 6 (7902 Hz), so note n sounds 440 * 2^((n - 34) / 12) Hz. Octave 4 therefore begins
// at the C of 1046.5 Hz (N 49), and the default "EFC" sounds E 1318.5, F 1396.9 and C 1046.5 Hz;
// the A of 440 Hz is the A of octave 2 (N 34).
//
// Commands, in upper or lower case:
//   A..G   a note of the current octave; then # or + (sharp) or - (flat), an optional length
//          (1..64, 4 a quarter) and dots, each adding half of the previous addition
//   N n    note n (0..84, 0 a rest) at the current length, optionally with dots
//   P n    a pause of length n (1..64), optionally with dots
//   O n    the octave, 0..6; < and > go down and up one octave
//   L n    the length of notes that give none, 1..64
//   T n    the tempo, quarter notes a minute, 32..255
//   MN ML MS  the part of each note that sounds: 7/8, all of it, 3/4
//   MF MB  foreground and background: both simply play
// Blanks may stand between a command and its number. A command whose number is missing is
// skipped, a number out of its range is held to the nearest end of it, a sharp or flat beyond
// the lowest C or the highest B is held there, and any other character is skipped.

#include "screen/backend.h"
#include "screen/text/command_reader.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace screen {

enum class Articulation { Normal, Legato, Staccato };

// What PLAY keeps from one call to the next.
struct MusicSettings {
    int tempo = 120; // quarter notes a minute
    int octave = 4;
    int length = 4; // 4: a quarter note
    Articulation articulation = Articulation::Normal;
};

struct Tone {
    int note = 0;        // 1..84, 0 for a rest or a pause
    double seconds = 0;  // the whole length, sounding and silent parts together
    double sounding = 0; // the part of it that sounds, 0..1 (0 for a rest)
};

double NoteFrequency(int note);

class MusicParser {
  public:
    // Reads `music` and keeps the settings it changes in `settings`.
    MusicParser(std::string_view music, MusicSettings& settings)
        : in_(music, CommandReader::Blanks::Kept), settings_(settings) {}

    // The next tone or pause; false once the text is used up.
    bool next(Tone& tone);

  private:
    int number_or(int missing); // `missing` when no digits follow
    double dots();              // the length factor of the dots that follow: 1, 1.5, 1.75, ...
    Tone make_tone(int note, int length, double dot_factor) const;

    CommandReader in_;
    MusicSettings& settings_;
};

inline constexpr int SoundAmplitude = 6000;
// The fade at each end of a sounding stretch, so that the speaker does not click: 3 ms.
inline constexpr int RampSamples = 132;

// One tone as square-wave samples at SampleRate.
class ToneSamples {
  public:
    ToneSamples() = default;
    explicit ToneSamples(const Tone& tone);

    // Writes the next samples into `out` and returns how many; 0 once the tone is over.
    std::size_t render(std::span<std::int16_t> out);
    bool done() const { return position_ >= total_; }

  private:
    std::int64_t total_ = 0;
    std::int64_t sounding_ = 0;
    std::int64_t ramp_ = 0;
    std::int64_t position_ = 0;
    double cycles_per_sample_ = 0;
};

} // namespace screen
