/*
 * Turns the game's events into Lithuanian sentences for the page, converting game text to UTF-8 on
 * the way. A question sets the state that typed() needs to echo an answer as it grows, and
 * turn_begins() stores the name that later events of the same turn speak of. Sentences go out
 * through say(), which also records the kind of answer expected.
 */
#include "web/narration.h"

#include "screen/text/encoding.h"

#include <string>

namespace web {

namespace {

std::string Utf8(const game::Text& text) {
    return screen::Cp775ToUtf8(text.view());
}

// The last character of UTF-8 text, with its continuation bytes.
void PopCharacter(std::string& utf8) {
    // Continuation bytes have 10 as their top bits, so the loop runs until it has removed a byte
    // that is not one. From "AŽ" (41 C5 BD) it drops BD, then C5, and stops with "A" left.
    while (!utf8.empty()) {
        const auto byte = static_cast<unsigned char>(utf8.back());
        utf8.pop_back();
        if ((byte & 0xC0) != 0x80) break;
    }
}

} // namespace

void Narration::say(const std::string& utf8, Answer answer) {
    answer_ = answer;
    page_.say(utf8, answer);
    page_.echo(utf8);
}

void Narration::asked(game::Question question, int player) {
    using game::Question;
    // Only the count and name questions turn this back on, so keys that answer the others are not
    // echoed.
    line_ = false;
    typed_.clear();
    switch (question) {
    case Question::Title:
        question_ = "LENKTYNĖS. Spauskite bet kurį klavišą.";
        say(question_, Answer::AnyKey);
        return;
    case Question::ComputerPlays:
        question_ = "AR NORITE, KAD ŽAISTŲ KOMPIUTERIS (T/N)";
        say(question_, Answer::YesNo);
        return;
    case Question::PlayerCount:
        question_ = "IVESKITE ŽAIDĖJŲ SKAIČIŲ:";
        line_ = true;
        say(question_, Answer::Count);
        return;
    case Question::PlayerName:
        question_ = "KOKS " + std::to_string(player) + "-OJO ŽAIDĖJO VARDAS?";
        line_ = true;
        say(question_, Answer::Name);
        return;
    case Question::NameTooLong:
        question_ = "VARDAS PER ILGAS. PARAŠYKITE KITĄ. Spauskite bet kurį klavišą.";
        say(question_, Answer::AnyKey);
        return;
    case Question::Replay:
        question_ = "DAR ŽAISITE (T/N) ?";
        say(question_, Answer::YesNo);
        return;
    }
}

void Narration::typed(screen::Key key) {
    // Mirrors the line being typed: Enter ends it, Backspace drops one character, Esc empties it,
    // and other control bytes change nothing.
    if (!line_ || key.extended) return;
    if (key.byte == 13) {
        line_ = false;
        return;
    }
    if (key.byte == 8) {
        PopCharacter(typed_);
    } else if (key.byte == 27) {
        typed_.clear();
    } else if (key.byte >= 32) {
        const char byte = static_cast<char>(key.byte);
        // One code page byte may become several UTF-8 bytes, which is why Backspace needs
        // PopCharacter.
        typed_ += screen::Cp775ToUtf8(std::string_view(&byte, 1));
    } else {
        return;
    }
    page_.echo(question_ + " " + typed_);
}

void Narration::turn_begins(int /*player*/, const game::Text& name, bool computer) {
    // Keys that stop the dice must not be echoed as an answer.
    line_ = false;
    name_ = Utf8(name);
    say("Eilė: " + name_ +
            (computer ? ". Kompiuteris meta pats." : ". Bet kuris klavišas sustabdo kauliuką."),
        Answer::Board);
}

void Narration::rests(int /*player*/, const game::Text& name) {
    // PlayTurn reports a rest without turn_begins(), so name_ may still be another player's; the
    // name passed in is used.
    say(Utf8(name) + " ilsisi: šis ėjimas praleistas.", Answer::Board);
}

void Narration::die_stopped(int die, int value) {
    static const char* const Ordinals[] = {"Pirmas", "Antras", "Trečias"};
    // Any number outside 1 to 3 is treated as the third die, keeping the index inside Ordinals.
    const int k = die >= 1 && die <= 3 ? die : 3;
    std::string line = std::string(Ordinals[k - 1]) + " kauliukas: " + std::to_string(value) + ".";
    if (k == 3) line += " Spauskite bet kurį klavišą.";
    say(line, Answer::Board);
}

void Narration::entered(bool entered) {
    say(entered ? "Šešetas: " + name_ + " stoja į starto langelį."
                : "Šešeto nėra: " + name_ + " dar laukia prie starto.",
        Answer::Board);
}

void Narration::reached(int position) {
    say(name_ + " langelyje " + std::to_string(position) + " iš 80.", Answer::Board);
}

void Narration::square_acts(game::SquareEffect effect, int to) {
    switch (effect) {
    case game::SquareEffect::Rest:
        say("Poilsio langelis: kitą ėjimą " + name_ + " praleis.", Answer::Board);
        return;
    case game::SquareEffect::Shortcut:
        say("Trumpas kelias: " + name_ + " pirmyn į langelį " + std::to_string(to) + ".",
            Answer::Board);
        return;
    case game::SquareEffect::Setback:
        say("Atgal: " + name_ + " grįžta į langelį " + std::to_string(to) + ".", Answer::Board);
        return;
    }
}

void Narration::won(int /*player*/, const game::Text& name) {
    say("LAIMĖJO " + Utf8(name) + "!", Answer::AnyKey);
}

} // namespace web
