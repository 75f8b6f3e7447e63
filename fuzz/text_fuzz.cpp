// Any sequence of text statements with any arguments, and any keys into LINE INPUT: the text
// must stay on the screen, the cursor on the grid, and VAL must give a number or an infinity.
#include "headless/headless_backend.h"
#include "screen/machine.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

namespace {

struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::uint8_t byte() {
        if (size == 0) return 0;
        --size;
        return *data++;
    }
    int number() { return static_cast<std::int16_t>(byte() | byte() << 8); }
    std::string_view text() {
        const std::size_t n = std::min<std::size_t>(byte(), size);
        const std::string_view t(reinterpret_cast<const char*>(data), n);
        data += n;
        size -= n;
        return t;
    }
};

void CheckCursor(const screen::Machine& m) {
    const int columns = m.framebuffer().mode == 7 ? 40 : 80,
              rows = m.framebuffer().mode == 7 ? 25 : 30;
    const auto& t = m.text();
    // One past the last column is where a ";" leaves a full row.
    if (t.row < 1 || t.row > rows || t.column < 1 || t.column > columns + 1) std::abort();
    if (t.colour < 0 || t.colour > 15) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in{data, size};
    // The keys LINE INPUT reads are the input's last bytes, as many as its first byte says; 0
    // and the byte after it stand for an extended key.
    const std::size_t typed = std::min<std::size_t>(in.byte() * 4u, in.size);
    std::vector<headless::ScriptKey> keys;
    for (Input tail{in.data + in.size - typed, typed}; tail.size > 0;) {
        const std::uint8_t b = tail.byte();
        keys.push_back({b == 0 ? screen::Key::scan(tail.byte()) : screen::Key::character(b)});
    }
    in.size -= typed;
    auto backend = std::make_unique<headless::HeadlessBackend>(keys, 0);
    auto m = std::make_unique<screen::Machine>(*backend);
    while (in.size > 0) {
        switch (in.byte() % 8) {
        case 0:
            m->SCREEN(in.byte() & 1 ? 7 : 12);
            break;
        case 1: {
            const int row = in.number();
            m->LOCATE(row, in.number());
            break;
        }
        case 2:
            m->COLOR(in.number());
            break;
        case 3: {
            const auto end = in.byte() & 1 ? screen::PrintEnd::Stay : screen::PrintEnd::NewLine;
            m->PRINT(in.text(), end);
            break;
        }
        case 4: {
            std::uint32_t bits = 0;
            for (int i = 0; i < 4; ++i)
                bits = bits << 8 | in.byte();
            float number;
            std::memcpy(&number, &bits, sizeof number);
            m->PRINT(number, in.byte() & 1 ? screen::PrintEnd::Stay : screen::PrintEnd::NewLine);
            break;
        }
        case 5:
            if (std::isnan(screen::Machine::VAL(in.text()))) std::abort();
            break;
        case 6:
            (void)m->UCASE(screen::Text(in.text()));
            break;
        case 7: {
            screen::Text line;
            try {
                m->LINE_INPUT(in.text(), line);
            } catch (const screen::ProgramEnd&) {
                CheckCursor(*m);
                return 0; // the keys are used up
            }
            break;
        }
        }
        CheckCursor(*m);
    }
    return 0;
}
