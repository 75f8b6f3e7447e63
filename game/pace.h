#pragma once
// Every rate the game's animations keep, in one place. Unpaced, the animations would run as fast
// as the machine draws; these hold each picture long enough to be seen. The headless runner makes
// every one of them free.

namespace game::pace {

// A cycling die shows a new value on every displayed frame: far too fast to aim at.
inline constexpr float DieRate = 60;

// The opening title's slides, a frame a pixel, and its three pauses.
inline constexpr float SlideRate = 120;
inline constexpr float TitlePauseSeconds = 1;

// The winner's car drives its 200 steps in about two seconds; the fireworks step slowly enough
// for each burst to be seen.
inline constexpr float DriveRate = 100;
inline constexpr float FireworksRate = 8;

} // namespace game::pace
