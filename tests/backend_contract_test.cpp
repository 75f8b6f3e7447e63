// What the machine asks of every backend and gives it: keys typed straight into the machine's
// own buffer whenever they arrive, and silent notes paced by the machine when there is no
// speaker.
#include "screen/machine.h"
#include "tests/fake_backend.h"
#include "tests/test_door.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A virtual clock and no speaker.
test_rig::FakeBackend Silent() {
    test_rig::FakeBackend backend;
    backend.speaker = false;
    return backend;
}

TEST(BackendContract, WithoutASpeakerTheMachinePacesTheNotesItself) {
    test_rig::FakeBackend backend = Silent();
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
    test_rig::FakeBackend backend = Silent();
    auto machine = std::make_unique<screen::Machine>(backend);
    backend.type_on_sleep = {screen::Key::character('a'), screen::keys::F1};
    machine->pause(1);
    EXPECT_EQ(screen::TestDoor::keys(*machine).size(), 2u);
    EXPECT_EQ(machine->INKEY(), screen::Text(std::string("a")));
    EXPECT_EQ(machine->INKEY(), screen::Text(std::string("\0;", 2)));
    EXPECT_EQ(backend.polls, 0) << "keys already waiting need no poll";

    // A copy on another backend takes its keys from that one, into its own buffer; the first
    // machine's backend still types into the first machine's.
    screen::TestDoor::keys(*machine).push(screen::Key::character('w'));
    test_rig::FakeBackend other = Silent();
    auto copy = std::make_unique<screen::Machine>(*machine, other);
    // cppcheck-suppress unreadVariable ; the backend reads it in the copy's pause
    other.type_on_sleep = {screen::Key::character('b')};
    copy->pause(1);
    EXPECT_EQ(copy->INKEY(), screen::Text(std::string("w"))) << "the keys waiting come along";
    EXPECT_EQ(copy->INKEY(), screen::Text(std::string("b")));
    EXPECT_EQ(screen::TestDoor::keys(*machine).size(), 1u)
        << "the first machine keeps its own buffer";
    // cppcheck-suppress unreadVariable ; the backend reads it in the machine's pause
    backend.type_on_sleep = {screen::Key::character('c')};
    machine->pause(1);
    EXPECT_TRUE(screen::TestDoor::keys(*copy).empty())
        << "the first backend still types into the first machine";
    EXPECT_EQ(screen::TestDoor::keys(*machine).size(), 2u);
}

} // namespace
