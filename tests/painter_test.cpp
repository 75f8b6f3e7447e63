// The painter on a framebuffer it is lent, with no machine around it, and the machine's own
// framebuffer kept apart from a copy's.
#include "screen/machine.h"
#include "screen/modes.h"
#include "screen/painter/painter.h"
#include "tests/fake_backend.h"
#include "tests/picture.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// A picture taken by the machine's GET goes back on a framebuffer of one's own through a painter
// alone, pixel for pixel where the machine's PUT puts it, and the rows it covers are noted.
TEST(LentFramebuffer, APainterPutsAPictureAsTheMachineDoes) {
    test_rig::FakeBackend backend;
    auto machine = std::make_unique<screen::Machine>(backend);
    machine->CIRCLE(60, 50, 40, 14);
    machine->PAINT(60, 50, 4, 14);
    machine->LINE(10, 10, 110, 90, 9, screen::LineShape::Box);
    std::vector<std::uint8_t> car(screen::Machine::image_bytes(101, 81));
    ASSERT_TRUE(machine->GET(10, 10, 110, 90, car));
    machine->CLS();
    machine->PUT(201, 151, car);

    auto lent = std::make_unique<screen::Framebuffer>();
    lent->pixels.fill(3); // whatever it held before
    screen::Painter painter(*lent);
    painter.switch_mode(screen::ScreenModes[0]);
    painter.shown();
    painter.put({201, 151}, car);
    EXPECT_TRUE(picture_test::SamePicture(*lent, machine->framebuffer()));
    EXPECT_TRUE(painter.changed());
    EXPECT_EQ(lent->drawn.top, 151);
    EXPECT_EQ(lent->drawn.bottom, 231);
}

// A copy of a machine draws on a framebuffer of its own: what either draws leaves the other as
// it was.
TEST(LentFramebuffer, AMachineAndItsCopyDrawOnFramebuffersOfTheirOwn) {
    test_rig::FakeBackend backend, other;
    auto machine = std::make_unique<screen::Machine>(backend);
    machine->LINE(0, 0, 639, 0, 12);
    auto copy = std::make_unique<screen::Machine>(*machine, other);
    EXPECT_TRUE(picture_test::SamePicture(copy->framebuffer(), machine->framebuffer()));

    copy->LINE(0, 5, 639, 5, 10);
    machine->LINE(0, 9, 639, 9, 11);
    EXPECT_EQ(copy->framebuffer().at(100, 5), 10);
    EXPECT_EQ(copy->framebuffer().at(100, 9), 0);
    EXPECT_EQ(machine->framebuffer().at(100, 5), 0);
    EXPECT_EQ(machine->framebuffer().at(100, 9), 11);

    // Each shows its own framebuffer, on its own backend.
    copy->frame(10);
    EXPECT_EQ(other.presents, 1);
    EXPECT_EQ(backend.presents, 0);
}

} // namespace
