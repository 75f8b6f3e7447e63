// The text screen: code page 775 and UTF-8, the glyphs, where PRINT puts them, the number format,
// wrapping and scrolling, and LINE INPUT's editing and echo.
#include "screen/machine.h"
#include "screen/text/cp775.h"
#include "screen/text/encoding.h"
#include "screen/text/font.h"
#include "tests/rig.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using headless::ScriptKey;
using screen::Key;
using screen::PrintEnd;

// The rig fed the given keys, in the given mode.
struct Rig : test_rig::Rig {
    // Mode 12 gives 640 by 480 pixels and 30 rows of 80 cells, mode 7 gives 320 by 200 and 25 rows
    // of 40. The expected positions in the tests below follow from these sizes.
    explicit Rig(std::vector<ScriptKey> keys = {}, int mode = 12)
        : test_rig::Rig(std::move(keys), 1000) {
        machine->SCREEN(mode);
    }
};

// One plain character key for each byte, control bytes included, so "\b" and "\r" in a script act
// as Backspace and Enter.
std::vector<ScriptKey> Typed(std::string_view bytes) {
    std::vector<ScriptKey> keys;
    for (char byte : bytes)
        keys.push_back({Key::character(static_cast<std::uint8_t>(byte))});
    return keys;
}

const std::uint8_t* GlyphRows(int height, std::uint8_t byte) {
    // Points into the font's own table, so there is nothing to free; the caller must read exactly
    // `height` rows, 16 or 8.
    return height == 16 ? screen::Font16[byte].data() : screen::Font8[byte].data();
}

// Whether text cell (row, column) holds exactly this byte's glyph in `ink` on colour 0.
::testing::AssertionResult CellShows(const screen::Framebuffer& s, int row, int column,
                                     std::uint8_t byte, int ink) {
    // Mode 7 has cells 8 pixels high; any other mode is taken to have 16.
    const int height = s.mode == 7 ? 8 : 16;
    const std::uint8_t* rows = GlyphRows(height, byte);
    for (int r = 0; r < height; ++r)
        for (int bit = 0; bit < 8; ++bit) {
            // Rows and columns count from 1, pixels from 0: row 15, column 20 in mode 12 starts at
            // x = 19 * 8 = 152, y = 14 * 16 = 224.
            const int x = (column - 1) * 8 + bit, y = (row - 1) * height + r;
            // The highest bit is the leftmost pixel. Unset bits must show colour 0, so leftovers
            // of an earlier drawing fail the check too.
            const int want = (rows[r] & (0x80 >> bit)) != 0 ? ink : 0;
            if (s.at(x, y) != want)
                return ::testing::AssertionFailure()
                       << "cell " << row << "," << column << " pixel (" << x << "," << y << ") is "
                       << int(s.at(x, y)) << ", not " << want << " of byte " << int(byte);
        }
    return ::testing::AssertionSuccess();
}

// The height is a template parameter so that glyphs of both fonts, 16 and 8 rows, can be passed.
template <std::size_t Height> bool Blank(const std::array<std::uint8_t, Height>& glyph) {
    for (const std::uint8_t row : glyph)
        if (row) return false;
    return true;
}

// Compares two framebuffers, naming the first pixel that differs.
::testing::AssertionResult SameFramebuffer(const screen::Framebuffer& a,
                                           const screen::Framebuffer& b) {
    // The loops below run over the size of `a` alone, which relies on equal modes having equal
    // sizes; without this check `b` could be read outside its picture.
    if (a.mode != b.mode) return ::testing::AssertionFailure() << "modes differ";
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (a.at(x, y) != b.at(x, y))
                return ::testing::AssertionFailure()
                       << "pixel (" << x << "," << y << ") is " << int(a.at(x, y)) << ", not "
                       << int(b.at(x, y));
    return ::testing::AssertionSuccess();
}

// --- code page 775 and UTF-8 ---

TEST(Encoding, LithuanianLettersRoundTrip) {
    const std::string bytes = screen::Utf8ToCp775("DAR ŽAISITE ąčęėįšųūž");
    // Counts one byte a character: 3 + 1 + 7 + 1 + 9 = 21, which puts Ž at index 4.
    EXPECT_EQ(bytes.size(), 21u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[4]), 0xCF); // Ž
    EXPECT_EQ(screen::Cp775ToUtf8(bytes), "DAR ŽAISITE ąčęėįšųūž");
    // 0xC3 announces a two-byte letter, but 0x28 cannot continue it. Only the 0xC3 is dropped and
    // 0x28 is read afresh as "("; the euro sign is well formed but has no place in the code page.
    EXPECT_EQ(screen::Utf8ToCp775("a\xC3\x28z€"), "a(z"); // malformed and unknown are left out
}

// --- the glyphs ---

TEST(Font, EveryVisibleByteHasAGlyphOfItsOwn) {
    // Blank by nature: 0 (shown blank), the blank and the no-break space.
    const auto blank_by_nature = [](int b) { return b == 0 || b == 32 || b == 255; };
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<std::size_t>(b);
        // The comparison works both ways: the three bytes must be blank and all the others must
        // have at least one pixel.
        EXPECT_EQ(Blank(screen::Font16[byte]), blank_by_nature(b)) << "Font16 byte " << b;
        EXPECT_EQ(Blank(screen::Font8[byte]), blank_by_nature(b)) << "Font8 byte " << b;
    }
    // A font's stand-in glyph would show two bytes alike: the arrows and the triangles, single
    // and double box lines, the blocks.
    const std::vector<std::pair<int, int>> unlike = {{24, 30},   {25, 31},   {26, 16},   {27, 17},
                                                     {179, 186}, {196, 205}, {218, 201}, {197, 206},
                                                     {176, 178}, {219, 220}, {162, 232}, {1, 2}};
    for (auto [a, b] : unlike) {
        EXPECT_NE(screen::Font16[a], screen::Font16[b]) << a << " and " << b;
        EXPECT_NE(screen::Font8[a], screen::Font8[b]) << a << " and " << b;
    }
}

TEST(Font, GlyphsAreTheConsoleFontsOwn) {
    // 'A' as the VGA fonts draw it, 16 and 8 rows.
    const std::array<std::uint8_t, 16> a16 = {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE,
                                              0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00};
    const std::array<std::uint8_t, 8> a8 = {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00};
    EXPECT_EQ(screen::Font16['A'], a16);
    EXPECT_EQ(screen::Font8['A'], a8);
    // The full block fills the cell; the lower half block fills exactly its lower half.
    for (int r = 0; r < 16; ++r) {
        EXPECT_EQ(screen::Font16[219][static_cast<std::size_t>(r)], 0xFF);
        EXPECT_EQ(screen::Font16[220][static_cast<std::size_t>(r)], r < 8 ? 0x00 : 0xFF) << r;
    }
}

// --- PRINT ---

TEST(Print, PutsEachByteInItsCellInTheTextColour) {
    Rig rig;
    // A background other than 0 makes each pixel that PRINT touches stand out, the black around
    // the letters included.
    rig.m().LINE(0, 0, 639, 479, 2, screen::LineShape::FilledBox);
    // Drawn after the box, so that the graphics point and colour checked at the end are this
    // call's: 10, 20 and 5.
    rig.m().PSET(10, 20, 5);
    rig.m().COLOR(14);
    rig.m().LOCATE(15, 20);
    constexpr auto question = screen::Cp775("AR NORITE, KAD ŽAISTŲ KOMPIUTERIS (T/N)");
    rig.m().PRINT(question);

    // Everything the text touched lies in x 152..463, y 224..239.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) {
            // The text has 39 bytes, so it spans 39 * 8 = 312 pixels from x = 152 and ends at 463;
            // row 15 covers y from 14 * 16 = 224 to 239.
            const bool inside = x >= 152 && x <= 463 && y >= 224 && y <= 239;
            const int c = rig.framebuffer().at(x, y);
            const int outside = x == 10 && y == 20 ? 5 : 2;
            // An assertion that ends the test at the first wrong pixel, rather than reporting up
            // to 307200 of them.
            ASSERT_TRUE(inside ? c == 14 || c == 0 : c == outside) << x << "," << y;
        }
    const std::string_view bytes = question;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        EXPECT_TRUE(CellShows(rig.framebuffer(), 15, 20 + static_cast<int>(i),
                              static_cast<std::uint8_t>(bytes[i]), 14));
    // PRINT without PrintEnd::Stay finishes the line, so the cursor goes to the start of the next
    // row.
    EXPECT_EQ(rig.m().text().row, 16);
    EXPECT_EQ(rig.m().text().column, 1);
    // Text leaves the graphics state alone.
    EXPECT_EQ(rig.m().graphics().point_x, 10);
    EXPECT_EQ(rig.m().graphics().point_y, 20);
    EXPECT_EQ(rig.m().graphics().colour, 5);
}

TEST(Print, ADieValueCoversThreeCellsWithTheDigitInTheMiddle) {
    Rig rig({}, 7);
    rig.m().LINE(0, 0, 319, 199, 3, screen::LineShape::FilledBox);
    rig.m().COLOR(15);
    rig.m().LOCATE(13, 2);
    // Prints " 1 ", a place for the sign, the digit and a blank: columns 2 to 4, which are x 8 to
    // 31, in row 13, y 96 to 103.
    rig.m().PRINT(1.0f);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const bool inside = x >= 8 && x <= 31 && y >= 96 && y <= 103;
            if (!inside) {
                ASSERT_EQ(rig.framebuffer().at(x, y), 3) << x << "," << y;
            }
        }
    // A blank has no ink, so this and the check of column 4 show that the two outer cells were
    // painted over with colour 0.
    EXPECT_TRUE(CellShows(rig.framebuffer(), 13, 2, ' ', 15));
    EXPECT_TRUE(CellShows(rig.framebuffer(), 13, 3, '1', 15));
    EXPECT_TRUE(CellShows(rig.framebuffer(), 13, 4, ' ', 15));
}

TEST(Print, BlanksEraseToBlack) {
    Rig rig;
    rig.m().LINE(0, 0, 639, 479, 12, screen::LineShape::FilledBox);
    rig.m().LOCATE(3, 5);
    rig.m().PRINT("   ");
    // Row 3 is y 32 to 47, and the three blanks from column 5 cover x 32 to 55. The rest of the
    // row must keep its colour, as the line end erases nothing after the text.
    for (int y = 32; y < 48; ++y)
        for (int x = 0; x < 640; ++x)
            EXPECT_EQ(rig.framebuffer().at(x, y), x >= 32 && x < 56 ? 0 : 12) << x << "," << y;
}

TEST(Print, NumbersShowASignPlaceTheirDigitsAndABlank) {
    // Minus zero shows no minus. Large numbers are written out in full, without an exponent: 1e20f
    // is the single 100000002004087734272. A third stops at the eight decimals that are enough to
    // tell it from its neighbours.
    const std::vector<std::pair<float, std::string>> table = {
        {1, " 1 "},
        {10, " 10 "},
        {-3, "-3 "},
        {0, " 0 "},
        {-0.0f, " 0 "},
        {2.5f, " 2.5 "},
        {-0.1f, "-0.1 "},
        {16777216, " 16777216 "},
        {1e20f, " 100000002004087734272 "},
        {1.0f / 3, " 0.33333334 "},
        {std::numeric_limits<float>::infinity(), " inf "},
        {-std::numeric_limits<float>::infinity(), "-inf "},
        {std::numeric_limits<float>::quiet_NaN(), " nan "}};
    for (const auto& [number, text] : table) {
        // The number is printed on one screen and its expected text on another; equal pictures
        // show that the digits, the sign's place and the blanks agree.
        Rig printed, expected;
        printed.m().PRINT(number, PrintEnd::Stay);
        expected.m().PRINT(text, PrintEnd::Stay);
        EXPECT_TRUE(SameFramebuffer(printed.framebuffer(), expected.framebuffer())) << text;
        // Checks the closing blank, which a picture on a black screen cannot show: " 2.5 " has
        // five bytes and leaves the cursor at column 6.
        EXPECT_EQ(printed.m().text().column, 1 + static_cast<int>(text.size())) << text;
    }
}

TEST(Print, SemicolonStaysAfterTheTextOtherwiseNextRow) {
    Rig rig;
    rig.m().LOCATE(4, 10);
    rig.m().PRINT("AB", PrintEnd::Stay);
    EXPECT_EQ(rig.m().text().row, 4);
    EXPECT_EQ(rig.m().text().column, 12);
    // Starts where the last PRINT stayed, at column 10 + 2 = 12, and this time ends the line.
    rig.m().PRINT("C");
    EXPECT_TRUE(CellShows(rig.framebuffer(), 4, 12, 'C', 15));
    EXPECT_EQ(rig.m().text().row, 5);
    EXPECT_EQ(rig.m().text().column, 1);
}

TEST(Print, LongTextWrapsToTheNextRow) {
    Rig rig;
    rig.m().LOCATE(2, 79);
    // Two cells are left in the row, so A and B fill columns 79 and 80 and C opens row 3, leaving
    // the cursor at column 2.
    rig.m().PRINT("ABC", PrintEnd::Stay);
    EXPECT_TRUE(CellShows(rig.framebuffer(), 2, 79, 'A', 15));
    EXPECT_TRUE(CellShows(rig.framebuffer(), 2, 80, 'B', 15));
    EXPECT_TRUE(CellShows(rig.framebuffer(), 3, 1, 'C', 15));
    EXPECT_EQ(rig.m().text().column, 2);

    // A line that fills its row exactly moves on by one row, not two.
    rig.m().LOCATE(5, 1);
    rig.m().PRINT(std::string(80, 'x'));
    EXPECT_EQ(rig.m().text().row, 6);
    EXPECT_EQ(rig.m().text().column, 1);
}

TEST(Print, PastTheLastRowTheScreenScrollsOneTextRow) {
    for (const int mode : {12, 7}) {
        SCOPED_TRACE(mode);
        Rig rig({}, mode);
        const int rows = mode == 12 ? 30 : 25, columns = mode == 12 ? 80 : 40;
        const int cell = mode == 12 ? 16 : 8;
        // A mark to follow the scrolling: two moves of one cell take it from y = 34 to 2 in mode
        // 12, and from 18 to 2 in mode 7.
        rig.m().PSET(3, static_cast<float>(2 * cell + 2), 9); // in text row 3
        rig.m().COLOR(10);
        rig.m().LOCATE(rows, columns);
        rig.m().PRINT("YZ");
        // Y was printed on the last row and moved up with the screen twice: once for Z, which
        // wrapped, and once for the line end.
        EXPECT_TRUE(CellShows(rig.framebuffer(), rows - 2, columns, 'Y', 10));
        EXPECT_TRUE(CellShows(rig.framebuffer(), rows - 1, 1, 'Z', 10));
        EXPECT_EQ(rig.framebuffer().at(3, 2), 9);
        // The mark must have moved, not been copied.
        EXPECT_EQ(rig.framebuffer().at(3, 2 * cell + 2), 0);
        // The row that scrolling opens at the bottom is filled with colour 0.
        for (int y = (rows - 1) * cell; y < rig.framebuffer().height; ++y)
            for (int x = 0; x < rig.framebuffer().width; ++x)
                ASSERT_EQ(rig.framebuffer().at(x, y), 0);
        // The cursor stays on the last row however often the screen scrolls.
        EXPECT_EQ(rig.m().text().row, rows);
        EXPECT_EQ(rig.m().text().column, 1);
    }
}

TEST(Print, LocateAndColorHoldTheirValuesOnTheScreen) {
    Rig rig({}, 7);
    // Colours are held to 0 to 15, so 99 becomes 15 and -4 becomes 0.
    rig.m().COLOR(99);
    EXPECT_EQ(rig.m().text().colour, 15);
    rig.m().COLOR(-4);
    EXPECT_EQ(rig.m().text().colour, 0);
    // A visible colour is needed again for the glyph checks at the end; in colour 0 the letters
    // could not be told from their background.
    rig.m().COLOR(4);
    // Row and column are held separately to 1 to 25 and 1 to 40 in mode 7, so (0, 99) becomes (1,
    // 40).
    rig.m().LOCATE(0, 99);
    EXPECT_EQ(rig.m().text().row, 1);
    EXPECT_EQ(rig.m().text().column, 40);
    rig.m().LOCATE(1000000, -7);
    EXPECT_EQ(rig.m().text().row, 25);
    EXPECT_EQ(rig.m().text().column, 1);
    rig.m().LOCATE(25, 40);
    rig.m().PRINT("AB"); // wraps and scrolls twice, never past the buffer's end
    EXPECT_TRUE(CellShows(rig.framebuffer(), 23, 40, 'A', 4));
    EXPECT_TRUE(CellShows(rig.framebuffer(), 24, 1, 'B', 4));
}

// --- the keyboard ---

struct Watcher : screen::ReadObserver {
    // One log for all the calls, so that comparing a single string checks their order and number
    // as well as their values.
    std::string events;
    void blocking_read_starts() override { events += "wait;"; }
    void key_taken(screen::Statement, Key key, std::uint64_t polls) override {
        // An extended key is logged with 0 and a plain one with 1, then its byte and the polls:
        // "key 1:97/3;" is a plain 'a' with a poll count of 3.
        events += "key " + std::to_string(key.extended ? 0 : 1) + ":" + std::to_string(key.byte) +
                  "/" + std::to_string(polls) + ";";
    }
    void line_taken(const screen::Text& line) override {
        events += "line " + std::string(line.view()) + ";";
    }
};

// Types the keys into LINE INPUT after the prompt "? " at row 3, column 1.
struct LineRig : Rig {
    // The whole LINE INPUT runs inside the constructor, so the script must hold the Enter that
    // ends it. `line` and `watcher` are already made by then, as members are initialised before
    // the body runs.
    explicit LineRig(std::vector<ScriptKey> keys, int mode = 12) : Rig(std::move(keys), mode) {
        // Set before the read, or the log would miss its start.
        machine->set_observer(&watcher);
        machine->LOCATE(3, 1);
        machine->LINE_INPUT("? ", line);
    }
    screen::Text line;
    Watcher watcher;
};

// What the screen shows after PRINT of `shown` from row 3, column 1.
screen::Framebuffer Showing(std::string_view shown, int mode = 12) {
    Rig rig({}, mode);
    rig.m().LOCATE(3, 1);
    rig.m().PRINT(shown);
    return rig.framebuffer();
}

TEST(LineInput, EditsWithBackspaceAndEscAndEchoesTheLine) {
    struct Case {
        std::vector<ScriptKey> keys;
        std::string line;
    };
    const Key bs = Key::character(8), esc = Key::character(27), enter = Key::character(13);
    const Key a = Key::character('A'), b = Key::character('B'), c = Key::character('C');
    // Backspace takes back one byte and Esc the whole line, neither of them the prompt. The zero
    // byte sent as a plain character is a different key from an extended one, and is ignored as
    // well.
    const std::vector<Case> cases = {
        {{{a}, {b}, {bs}, {c}, {enter}}, "AC"},
        {{{bs}, {bs}, {a}, {enter}}, "A"}, // nothing to take back: the prompt stays
        {{{a}, {b}, {esc}, {c}, {enter}}, "C"},
        {{{a}, {esc}, {esc}, {enter}}, ""},
        // Extended keys, Tab and other control bytes are ignored.
        {{{a},
          {Key::scan(75)},
          {Key::scan(59)},
          {Key::character(9)},
          {Key::character(0)},
          {Key::scan(83)},
          {b},
          {enter}},
         "AB"},
        {{{Key::character(0xD0)}, {Key::character(0xC7)}, {enter}}, "\xD0\xC7"}, // ąŪ
    };
    for (const Case& test : cases) {
        LineRig rig(test.keys);
        EXPECT_EQ(rig.line.view(), test.line);
        // The whole screen is compared, so a letter that was taken back must leave no pixel
        // behind.
        EXPECT_TRUE(SameFramebuffer(rig.framebuffer(), Showing("? " + test.line))) << test.line;
        EXPECT_EQ(rig.m().text().row, 4);
        EXPECT_EQ(rig.m().text().column, 1);
        // One wait and one line are reported, however many keys were typed; LINE INPUT does not
        // report its keys singly.
        EXPECT_EQ(rig.watcher.events, "wait;line " + test.line + ";");
    }
}

TEST(LineInput, TakesAtMost255BytesAndEchoesThemWrapped) {
    // The line is full after 255 bytes and the last 45 are dropped. Backspace must then take back
    // the 255th kept byte, not a dropped one, which leaves 254 and room for the z.
    std::vector<ScriptKey> keys = Typed(std::string(300, 'w'));
    keys.push_back({Key::character(8)});
    keys.push_back({Key::character('z')});
    keys.push_back({Key::character(13)});
    LineRig rig(keys, 7);
    const std::string line = std::string(254, 'w') + "z";
    EXPECT_EQ(rig.line.view(), line);
    EXPECT_TRUE(SameFramebuffer(rig.framebuffer(), Showing("? " + line, 7)));
    // Six rows of 40 hold 240 cells and the other 17 go to the seventh, row 9, so Enter moves the
    // cursor to row 10.
    EXPECT_EQ(rig.m().text().row, 3 + 7); // 257 cells fill six rows and part of a seventh
}

TEST(LineInput, BackspaceTakesBackAnEchoThatWrapped) {
    // With r and s the line has 81 bytes. The four backspaces take back s, r, the q in row 4 and
    // the q in column 80 of row 3, crossing the wrap backwards. The t then lands in column 80, and
    // row 4 must be blank again.
    std::vector<ScriptKey> keys = Typed(std::string(79, 'q') + "rs\b\b\b\bt\r");
    LineRig rig(keys); // the prompt's two cells and 79 keys fill row 3 and one cell of row 4
    const std::string line = std::string(77, 'q') + "t";
    EXPECT_EQ(rig.line.view(), line);
    EXPECT_TRUE(SameFramebuffer(rig.framebuffer(), Showing("? " + line)));
}

TEST(Keyboard, InkeyGivesNothingAtOnceThenTheKeyAndExtendedKeysWhole) {
    // The 3 holds the first key back for three polls; the second key has no delay and is there at
    // the next one.
    Rig rig({{Key::character('a'), 3}, {Key::scan(72)}});
    Watcher watcher;
    rig.m().set_observer(&watcher);
    for (int poll = 0; poll < 3; ++poll)
        EXPECT_EQ(rig.m().INKEY().view(), "");
    EXPECT_EQ(rig.m().INKEY().view(), "a");
    // An extended key comes as two bytes in one call, a zero and the scan code, 72 being 0x48. The
    // length is given because the text starts with a zero byte.
    EXPECT_EQ(rig.m().INKEY().view(), std::string_view("\0\x48", 2));
    EXPECT_EQ(rig.m().INKEY().view(), "");
    // INKEY never reports a blocking wait, and the polls that found nothing appear only in the
    // count of the key that followed.
    EXPECT_EQ(watcher.events, "key 1:97/3;key 0:72/0;");
}

TEST(Keyboard, InputTakesOneKeyWithoutEcho) {
    Rig rig({{Key::scan(80)}, {Key::character(13)}});
    // A copy, not a reference, or the screen would be compared with itself.
    const screen::Framebuffer before = rig.framebuffer();
    // Returns after a single key without waiting for Enter, and gives an extended key in the same
    // two-byte form as INKEY; scan code 80 is 0x50.
    EXPECT_EQ(rig.m().INPUT().view(), std::string_view("\0\x50", 2));
    EXPECT_EQ(rig.m().INPUT().view(), "\r");
    EXPECT_TRUE(SameFramebuffer(rig.framebuffer(), before));
    EXPECT_EQ(rig.m().text().column, 1);
}

} // namespace
