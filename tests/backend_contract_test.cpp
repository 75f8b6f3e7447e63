// What the machine asks of every backend and gives it: keys typed straight into the machine's
// own buffer whenever they arrive, and silent notes paced by the machine when there is no
// speaker.
#include "screen/machine.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A virtual clock, no speaker, and a key typed whenever the machine sleeps.
class Silent final : public screen::Backend {
  public:
    void present(const screen::Screen&) override {}
    void take_keys(screen::Wait) override { ++polls; }
    bool sound(std::span<const std::int16_t> samples) override {
        samples_offered += samples.size();
        return false;
    }
    double clock() override { return now; }
    void sleep_until(double when) override {
        if (when > now) now = when;
        for (const screen::Key key : type_on_sleep)
            type(key);
        type_on_sleep.clear();
    }
    double time_of_day() override { return 0; }

    double now = 0;
    std::size_t samples_offered = 0;
    int polls = 0;
    std::vector<screen::Key> type_on_sleep;
};

TEST(BackendContract, WithoutASpeakerTheMachinePacesTheNotesItself) {
    Silent backend;
    auto machine = std::make_unique<screen::Machine>(backend);
    // Four quarter notes at 120 beats a minute: two seconds, then two more.
    machine->PLAY("T120 L4 C D E F");
    EXPECT_EQ(backend.samples_offered, 2u * screen::SampleRate);
    EXPECT_NEAR(backend.now, 2.0 - screen::SoundAhead, 1e-9);
    machine->PLAY("C D E F");
    EXPECT_NEAR(backend.now, 4.0 - screen::SoundAhead, 1e-9);
    // Time that passes between the notes is not made up for.
    backend.now = 10;
    machine->PLAY("C");
    EXPECT_NEAR(backend.now, 10.5 - screen::SoundAhead, 1e-9);
}

TEST(BackendContract, KeysArrivingWhileTheMachineSleepsWaitInItsOwnBuffer) {
    Silent backend;
    auto machine = std::make_unique<screen::Machine>(backend);
    backend.type_on_sleep = {screen::Key::character('a'), screen::keys::F1};
    machine->pause(1);
    EXPECT_EQ(machine->keys().size(), 2u);
    EXPECT_EQ(machine->INKEY(), screen::Text(std::string("a")));
    EXPECT_EQ(machine->INKEY(), screen::Text(std::string("\0;", 2)));
    EXPECT_EQ(backend.polls, 0) << "keys already waiting need no poll";

    // A copy of the machine takes the keys from then on, into its own buffer.
    auto copy = std::make_unique<screen::Machine>(*machine);
    // cppcheck-suppress unreadVariable ; the backend reads it in the copy's pause
    backend.type_on_sleep = {screen::Key::character('b')};
    copy->pause(1);
    EXPECT_TRUE(machine->keys().empty());
    EXPECT_EQ(copy->INKEY(), screen::Text(std::string("b")));
}

} // namespace
