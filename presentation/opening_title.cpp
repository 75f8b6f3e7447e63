#include "game/pace.h"
#include "presentation/presentation.h"

#include <array>
#include <string_view>

namespace game {

namespace {

using screen::LineShape;

using screen::colour::Blue;
using screen::colour::LightBlue;
using screen::colour::White;

// Angles of the presenter line's arcs, in radians: a hair past the quarter where an arc ends, a
// hair short of it where one starts, so that every arc reaches the stroke that closes it.
constexpr float Top = 1.5708f, Left = 3.1416f, FromBottom = 4.712f, ToBottom = 4.7124f,
                Round = 6.2831f;

// The round a: a solid bowl around a small counter, with its stem on the right.
void RoundA(screen::Machine& m, float x, float v) {
    m.CIRCLE(x, v + 40, 20, Blue, {.start = 0, .end = 6.28f});
    m.CIRCLE(x, v + 40, 2, Blue);
    m.PAINT(x, v + 25, Blue, Blue);
    m.LINE(x + 12, v + 20, x + 21, v + 60, Blue, LineShape::FilledBox);
}

// The title's letters: L E N K T Y N Ė S, slanted block capitals traced from each cell's origin
// on the baseline and back to it. The second N repeats the first.
constexpr std::string_view LetterN =
    "TA0 R20 TA60 R27 TA-75 R24 TA0 R20 TA60 R81 TA0 L20 TA60 L28 TA-75 L25 TA0 L19 TA60 L81";
constexpr std::array<std::string_view, 9> TitleLetters = {
    "TA0 R40 TA60 R16 TA0 L20 TA60 R65 TA0 L20 TA60 L81",
    "TA0 R40 TA60 R16 TA0 L20 TA60 R16 TA0 R15 TA60 R16 TA0 L15 TA60 R16 TA0 R20 TA60 R17 TA0 L40 "
    "TA60 L81",
    LetterN,
    "TA0 R20 TA60 R20 TA-75 R18 TA0 R20 TA-75 L31 TA40 R63 TA0 L19 TA40 L39 TA60 R29 TA0 L20 TA60 "
    "L81",
    "TA0 R20 TA60 R64 TA0 R15 TA60 R17 TA0 L50 TA60 L17 TA0 R15 TA60 L64",
    "TA0 R20 TA60 R40 TA40 R55 TA0 L20 TA40 L33 TA-75 L22 TA0 L20 TA-75 R36 TA60 L41",
    LetterN,
    // The dotted E: a shorter E, then its dot laid down row by row above it, since a letter's one
    // fill starts in its foot.
    "TA0 R40 TA60 R15 TA0 L20 TA60 R12 TA0 R15 TA60 R15 TA0 L15 TA60 R12 TA0 R20 TA60 R15 TA0 L40 "
    "TA60 L69 BR75 TA0 BR6 R16 E1 L16 U1 R16 E1 L16 U1 R16 E1 L16",
    "TA0 R40 TA60 R48 TA0 L20 TA60 R16 TA0 R20 TA60 R17 TA0 L40 TA60 L49 TA0 R20 TA60 L16 TA0 L20 "
    "TA60 L16",
};

// After each slide: the pause, a clean screen, and the lines that have arrived at their places.
// The offsets go on counting, so each line rests one pixel further on than before.
void RestAndRedraw(GameState& state, screen::Machine& m) {
    m.pause(pace::TitlePauseSeconds);
    m.CLS();
    DrawPresenterLine(state.PresenterOffset, m);
    state.PresenterOffset = state.PresenterOffset + 1;
    if (state.PresentsOffset == 209) {
        // The presents word, once it has arrived, is redrawn where it rests and stays there.
        DrawPresentsWord(state.PresentsOffset, m);
    }
    if (state.TitleOffset == 1) {
        DrawTitleWord(state.TitleOffset, m);
        state.TitleOffset = state.TitleOffset + 1;
    }
}

} // namespace

// "Ratukai" (little wheels), the team that presents the game, in joined script letters.
void DrawPresenterLine(float v, screen::Machine& m) {
    // The joins along the baseline come first: they close the feet of the R's and the k's legs.
    m.PSET(190, v + 60, Blue);
    m.DRAW("R45 BR22 R23 BR10 R40 BR21 R19 BR30 R45 BR22 R18");

    // R: a stem, a solid bowl, and a leg sweeping from under the bowl down into the baseline.
    m.LINE(140, v, 149, v + 60, Blue, LineShape::FilledBox);
    m.CIRCLE(150, v + 20, 20, Blue, {.start = FromBottom, .end = Top});
    m.PAINT(155, v + 20, Blue, Blue);
    m.CIRCLE(190, v + 20, 40, Blue, {.start = Left, .end = ToBottom});
    m.CIRCLE(200, v + 20, 40, Blue, {.start = Left, .end = ToBottom});
    m.PAINT(165, v + 50, Blue, Blue);

    RoundA(m, 235, v);

    // t
    m.LINE(280, v + 5, 289, v + 60, Blue, LineShape::FilledBox);
    m.LINE(271, v + 20, 298, v + 26, Blue, LineShape::FilledBox);

    // u: a bowl under its counter, between two stems.
    m.CIRCLE(330, v + 40, 20, Blue, {.start = Left, .end = Round});
    m.LINE(310, v + 20, 319, v + 40, Blue, LineShape::FilledBox);
    m.LINE(341, v + 20, 350, v + 60, Blue, LineShape::FilledBox);
    m.LINE(320, v + 40, 340, v + 40, Blue, LineShape::FilledBox);
    m.PAINT(330, v + 52, Blue, Blue);

    // k: a stem, and an arm and a leg curving away from its middle, ten pixels thick.
    m.LINE(370, v, 379, v + 60, Blue, LineShape::FilledBox);
    m.CIRCLE(380, v + 20, 20, Blue, {.start = FromBottom, .end = Round});
    m.CIRCLE(390, v + 20, 20, Blue, {.start = FromBottom, .end = Round});
    m.CIRCLE(380, v + 60, 20, Blue, {.start = 0, .end = Top});
    m.CIRCLE(390, v + 60, 20, Blue, {.start = 0, .end = Top});
    m.LINE(400, v + 20, 410, v + 20, Blue, LineShape::FilledBox);
    m.PAINT(403, v + 52, Blue, Blue);

    RoundA(m, 445, v);

    // i
    m.LINE(485, v + 20, 494, v + 60, Blue, LineShape::FilledBox);
    m.LINE(485, v + 5, 494, v + 13, Blue, LineShape::FilledBox);
}

// PRISTATO ("presents"), in block letters 60 pixels high.
void DrawPresentsWord(float w, screen::Machine& m) {
    // P
    m.PSET(100, w + 40, Blue);
    m.DRAW("U60 R20 BD18 D4 BD18 D20 L20");
    m.CIRCLE(120, w, 2, Blue, {.start = -4.69f, .end = 1.29f});
    m.CIRCLE(120, w, 20, Blue, {.start = 4.69f, .end = 1.5f});
    m.PAINT(105, w + 38, Blue, Blue);
    // R
    m.PSET(155, w + 40, Blue);
    m.DRAW("U60 R20 BD18 D4 BD18 D20 L20 BE20 TA-70 R21 TA0 R15 TA-70 L25 TA0");
    m.CIRCLE(175, w, 2, Blue, {.start = -4.69f, .end = 1.29f});
    m.CIRCLE(175, w, 20, Blue, {.start = 5, .end = 1.5f});
    m.PAINT(160, w + 38, Blue, Blue);
    // I
    m.PSET(210, w + 40, Blue);
    m.DRAW("U60 R20 D60 L20");
    m.PAINT(215, w + 38, Blue, Blue);
    // S
    m.CIRCLE(260, w, 20, Blue, {.start = 0, .end = 4.6f});
    m.CIRCLE(260, w + 20, 20, Blue, {.start = 3.14f, .end = 1.5f});
    m.CIRCLE(260, w, 2, Blue);
    m.CIRCLE(260, w + 20, 2, Blue);
    m.LINE(240, w + 20, 255, w + 20, Blue);
    m.LINE(280, w, 265, w, Blue);
    m.PAINT(260, w + 30, Blue, Blue);
    // T
    m.PSET(310, w + 40, Blue);
    m.DRAW("U40 L20 U20 R60 D20 L20 D40 L20");
    m.PAINT(315, w + 38, Blue, Blue);
    // A: its counter's first stroke runs at the angle the legs' script left in force.
    m.PSET(350, w + 40, Blue);
    m.DRAW("R20 TA63 R17 TA0 R18 TA-63 R17 TA0 R20 TA-63 L67 TA0 L13 TA63 L67");
    m.PSET(382, w + 15, Blue);
    m.DRAW("R10 TA-63 R10 TA0 L8");
    m.PAINT(370, w + 30, Blue, Blue);
    // T
    m.PSET(440, w + 40, Blue);
    m.DRAW("U40 L20 U20 R60 D20 L20 D40 L20");
    m.PAINT(445, w + 38, Blue, Blue);
    // O
    m.CIRCLE(515, w + 10, 3, Blue, {.aspect = 1.5f});
    m.CIRCLE(515, w + 10, 30, Blue, {.aspect = 1.5f});
    m.PAINT(510, w + 20, Blue, Blue);
}

void DrawTitleWord(float u, screen::Machine& m) {
    for (std::size_t k = 0; k < TitleLetters.size(); ++k) {
        m.PSET(u + TitleCells[k], TitleBaseline, LightBlue);
        m.DRAW(TitleLetters[k]);
        m.PAINT(u + TitleCells[k] + 3, TitleBaseline - 2, LightBlue, LightBlue);
    }
    m.LINE(u + 10, 293, u + 640, 293, White);
}

void PlayOpeningTitle(GameState& state, screen::Machine& m) {
    // The presenter line slides down from the top edge, then rests at 100.
    state.PresenterOffset = 0;
    for (state.PresenterOffset = -20; state.PresenterOffset <= 99; state.PresenterOffset += 1) {
        DrawPresenterLine(state.PresenterOffset, m);
        m.frame(pace::SlideRate);
    }
    RestAndRedraw(state, m);

    // The presents word rises from below the bottom edge and rests at 209.
    if (state.PresentsOffset != 209) {
        state.TitleOffset = 0;
        for (state.PresentsOffset = 540; state.PresentsOffset >= 211; state.PresentsOffset -= 1) {
            DrawPresentsWord(state.PresentsOffset, m);
            m.frame(pace::SlideRate);
        }
        state.PresentsOffset = 209;
        RestAndRedraw(state, m);
    }

    // The title word slides in from the left and rests at 1.
    if (state.TitleOffset != 1) {
        for (state.TitleOffset = -640; state.TitleOffset <= -1; state.TitleOffset += 1) {
            DrawTitleWord(state.TitleOffset, m);
            m.frame(pace::SlideRate);
        }
        state.TitleOffset = 1;
        RestAndRedraw(state, m);
    }
}

} // namespace game
