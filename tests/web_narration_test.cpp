// The page's words for the game: what the live region hears, the line under the picture with
// the answer as typed, and the keys each wait asks for.
#include "screen/text/cp775.h"
#include "web/narration.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using screen::Key;
using web::Answer;
using web::Narration;

// Records what the narration sends to the page. The two vectors grow together, so the same index
// in both is one announcement; the line is replaced whole by each echo and keeps only the latest.
struct Heard final : Narration::Page {
    std::vector<std::string> said;
    std::vector<Answer> answers;
    std::string line;
    void say(std::string_view utf8, Answer answer) override {
        said.emplace_back(utf8);
        answers.push_back(answer);
    }
    void echo(std::string_view utf8) override { line = utf8; }
};

// Takes a string, not a char, because a letter such as "Ū" is two bytes in UTF-8. Only the first
// converted byte is used, so pass a single letter. The conversion runs at compile time.
template <std::size_t N> consteval Key Letter(const char (&utf8)[N]) {
    return Key::character(screen::Cp775(utf8).bytes[0]);
}

TEST(WebNarration, EachQuestionAsPrintedWithTheKeysItTakes) {
    struct Case {
        game::Question question;
        int player;
        const char* said;
        Answer answer;
    };
    // Where any key will do, the spoken text ends with "Spauskite bet kurį klavišą." (press any
    // key); the other questions are said without an added hint. The player's number shows only in
    // the name question.
    const Case cases[] = {
        {game::Question::Title, 0, "LENKTYNĖS. Spauskite bet kurį klavišą.", Answer::AnyKey},
        {game::Question::ComputerPlays, 0, "AR NORITE, KAD ŽAISTŲ KOMPIUTERIS (T/N)",
         Answer::YesNo},
        {game::Question::PlayerCount, 0, "IVESKITE ŽAIDĖJŲ SKAIČIŲ:", Answer::Count},
        {game::Question::PlayerName, 7, "KOKS 7-OJO ŽAIDĖJO VARDAS?", Answer::Name},
        {game::Question::NameTooLong, 7,
         "VARDAS PER ILGAS. PARAŠYKITE KITĄ. Spauskite bet kurį klavišą.", Answer::AnyKey},
        {game::Question::Replay, 0, "DAR ŽAISITE (T/N) ?", Answer::YesNo},
    };
    for (const Case& c : cases) {
        Heard heard;
        Narration narration(heard);
        narration.asked(c.question, c.player);
        // Stops the test here when nothing was said, since the lines below read the first element.
        ASSERT_EQ(heard.said.size(), 1u) << c.said;
        EXPECT_EQ(heard.said[0], c.said);
        EXPECT_EQ(heard.answers[0], c.answer) << c.said;
        EXPECT_EQ(heard.line, c.said);
        EXPECT_EQ(narration.answer(), c.answer);
    }
}

TEST(WebNarration, ALineIsEchoedAsTypedUpToItsEnter) {
    Heard heard;
    Narration narration(heard);
    narration.typed(Letter("A")); // before any line question: no echo
    EXPECT_EQ(heard.line, "");
    narration.asked(game::Question::PlayerName, 1);
    EXPECT_TRUE(narration.reading_line());
    struct Step {
        Key key;
        const char* line;
    };
    // The space parts the question from the answer. It appears once a key is typed, even if the
    // answer is empty again; asked() alone echoes the question without it.
    const std::string q = "KOKS 1-OJO ŽAIDĖJO VARDAS? ";
    // The steps build on one another: Esc clears the whole of "Rūt", and Backspace then finds an
    // empty answer and must leave the question untouched.
    const Step steps[] = {
        {Letter("R"), "R"},
        {Letter("Ū"), "RŪ"},
        {screen::keys::Backspace, "R"}, // the whole two-byte letter goes
        {Letter("ū"), "Rū"},
        {screen::keys::Up, "Rū"}, // an extended key types nothing
        {Letter("t"), "Rūt"},
        {screen::keys::Esc, ""},
        {screen::keys::Backspace, ""},
        {Letter("Ž"), "Ž"},
    };
    for (const Step& step : steps) {
        narration.typed(step.key);
        EXPECT_EQ(heard.line, q + step.line);
    }
    // Enter ends the reading but leaves the finished line standing, so the next key must neither
    // extend nor clear it.
    narration.typed(screen::keys::Enter);
    EXPECT_FALSE(narration.reading_line());
    narration.typed(Letter("X")); // a die's key after the line: not the answer's
    EXPECT_EQ(heard.line, q + "Ž");
}

TEST(WebNarration, ATurnInWords) {
    Heard heard;
    Narration narration(heard);
    // Names go in as code page 775 bytes and must come out in the announcements as UTF-8.
    narration.turn_begins(1, game::Text(screen::Cp775("RŪTA")), false);
    narration.die_stopped(1, 6);
    narration.die_stopped(2, 1);
    narration.die_stopped(3, 4);
    // No name is passed here or to reached() and square_acts(): they speak of the player given to
    // the latest turn_begins(), so that call has to come first.
    narration.entered(true);
    narration.turn_begins(2, game::Text("KOMPIUTERIS"), true);
    narration.reached(12);
    narration.square_acts(game::SquareEffect::Setback, 65);
    // The resting player is named by the call itself, as it need not be the one whose turn was
    // last announced.
    narration.rests(1, game::Text(screen::Cp775("RŪTA")));
    narration.won(2, game::Text("KOMPIUTERIS"));
    const std::vector<std::string> expected = {
        "Eilė: RŪTA. Bet kuris klavišas sustabdo kauliuką.",
        "Pirmas kauliukas: 6.",
        "Antras kauliukas: 1.",
        "Trečias kauliukas: 4. Spauskite bet kurį klavišą.",
        "Šešetas: RŪTA stoja į starto langelį.",
        "Eilė: KOMPIUTERIS. Kompiuteris meta pats.",
        "KOMPIUTERIS langelyje 12 iš 80.",
        "Atgal: KOMPIUTERIS grįžta į langelį 65.",
        "RŪTA ilsisi: šis ėjimas praleistas.",
        "LAIMĖJO KOMPIUTERIS!",
    };
    // Ten calls, ten announcements: comparing the whole list also catches one that is missing,
    // doubled or out of order.
    EXPECT_EQ(heard.said, expected);
    EXPECT_EQ(heard.answers.back(), Answer::AnyKey);
    EXPECT_EQ(heard.answers.front(), Answer::Board);
}

} // namespace
