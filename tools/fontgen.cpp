// Writes the code page 775 glyph tables (screen::Font16 and screen::Font8) from Debian's console
// fonts, so that every glyph on the screen is a real 8-pixel-wide bitmap and none is drawn here.
//
//   fontgen OUTPUT.cpp FONTDIR
//
// Each byte is looked up by its Unicode code point in each font's Unicode table. Where the first
// font of a height lacks a glyph of its own, the next font of that height is asked; a byte that
// no font has stops the build, so a blank glyph never ships unnoticed.
//
// Which code point a byte stands for:
//  - 32..126 and 128..255: what iconv says (the generated Cp775CodePoints).
//  - 1..31 and 127: iconv reads these as control characters, which have no picture. The screen
//    shows the code page's graphic forms instead (the faces, card suits, arrows, triangles, ...
//    and the house sign at 127), so those code points are asked for here.
//  - 0: shown blank, so it takes the font's blank (the glyph of U+0020).
//  - 16 and 17: the right- and left-pointing triangles. No VGA-style console font gives the
//    pointers U+25BA and U+25C4 a glyph of their own, but the same figures are also encoded as
//    U+25B6 and U+25C0, which some do; both are asked for, in that order.
//
// A glyph counts for a code point only when the code point comes first in the glyph's list in
// the font's Unicode table: later entries are the font's stand-ins (Uni2-VGA16 shows the double
// box lines with its single ones, and the triangles of 30 and 31 with the arrows of 24 and 25),
// and taking them would show two different bytes alike.
//
// The fonts, in the order asked (all of package console-setup-linux):
//   16 rows: Uni2-VGA16, then FullCyrSlav-VGA16 (the five half and dark blocks, the double box
//            lines, the graphic forms of 1..31, the house sign, the soft hyphen and the
//            no-break space).
//    8 rows: Uni2-VGA8, then FullCyrSlav-VGA8 (the triangles of 16, 17, 30 and 31, the double
//            box lines, the soft hyphen and the no-break space), then Lat7-VGA8 (K with cedilla).
//
// Flawed glyphs: Uni2-VGA8 draws K with cedilla (byte 232) as o with acute, so that one is taken
// from the next font. Every 8-row VGA font draws N with acute (227) as L with cedilla (234);
// none has a better one, so it stays as the fonts have it.
#include "cp775_table.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

struct Font {
    std::string name;
    int height = 0;
    std::vector<std::uint8_t> bitmaps; // height bytes a glyph, one byte a row
    // The code point listed first for each glyph: its own character. 0 when none.
    std::vector<char32_t> own;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "fontgen: %s\n", message.c_str());
    std::exit(1);
}

std::vector<std::uint8_t> ReadGzip(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file) Fail("cannot open " + path + " (is console-setup-linux installed?)");
    std::vector<std::uint8_t> data;
    std::array<std::uint8_t, 65536> chunk{};
    for (;;) {
        const int n = gzread(file, chunk.data(), static_cast<unsigned>(chunk.size()));
        if (n < 0) Fail("cannot read " + path);
        if (n == 0) break;
        data.insert(data.end(), chunk.begin(), chunk.begin() + n);
    }
    gzclose(file);
    return data;
}

std::uint32_t Le32(const std::vector<std::uint8_t>& d, std::size_t at) {
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<std::uint32_t>(d[at + 3]) << 24;
}

// Decodes one UTF-8 character of a PSF2 table; returns 0 for a malformed one.
char32_t Utf8At(const std::vector<std::uint8_t>& d, std::size_t& at) {
    const std::uint8_t lead = d[at++];
    int more = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
    if (more < 0) return 0;
    char32_t code = more == 0 ? lead : lead & (0x3F >> more);
    for (; more > 0; --more) {
        if (at >= d.size() || (d[at] & 0xC0) != 0x80) return 0;
        code = code << 6 | (d[at++] & 0x3F);
    }
    return code;
}

// Reads a PSF1 or PSF2 font with its Unicode table. Only fonts 8 pixels wide will do.
Font LoadFont(const std::string& dir, const std::string& name, int height) {
    const std::string path = dir + "/" + name + ".psf.gz";
    const std::vector<std::uint8_t> d = ReadGzip(path);
    Font font{name, height, {}, {}};
    std::size_t glyphs = 0, bytes_per_glyph = 0, at = 0;
    bool psf2 = false;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
        const std::uint8_t mode = d[2];
        if ((mode & 0x06) == 0) Fail(path + " has no Unicode table");
        glyphs = mode & 0x01 ? 512 : 256;
        bytes_per_glyph = d[3];
        if (d[3] != height) Fail(path + " is not " + std::to_string(height) + " pixels high");
        at = 4;
    } else if (d.size() >= 32 && Le32(d, 0) == 0x864AB572u) {
        psf2 = true;
        const std::uint32_t header = Le32(d, 8), flags = Le32(d, 12);
        glyphs = Le32(d, 16);
        bytes_per_glyph = Le32(d, 20);
        if ((flags & 1) == 0) Fail(path + " has no Unicode table");
        if (Le32(d, 24) != static_cast<std::uint32_t>(height) || Le32(d, 28) != 8 ||
            bytes_per_glyph != static_cast<std::size_t>(height))
            Fail(path + " is not 8 pixels wide and " + std::to_string(height) + " high");
        at = header;
    } else {
        Fail(path + " is not a PSF font");
    }
    if (glyphs > 4096 || at + glyphs * bytes_per_glyph > d.size()) Fail(path + " is cut short");
    font.bitmaps.assign(d.begin() + static_cast<std::ptrdiff_t>(at),
                        d.begin() + static_cast<std::ptrdiff_t>(at + glyphs * bytes_per_glyph));
    font.own.assign(glyphs, 0);
    at += glyphs * bytes_per_glyph;

    // Each glyph's entry lists its code points, then (after a separator) sequences of combining
    // characters, which a single byte never needs, and ends with a terminator.
    for (std::size_t glyph = 0; glyph < glyphs; ++glyph) {
        bool in_sequence = false, first = true;
        for (;;) {
            if (at + (psf2 ? 1 : 2) > d.size()) Fail(path + ": its Unicode table is cut short");
            char32_t code;
            if (psf2) {
                if (d[at] == 0xFF) {
                    ++at;
                    break;
                }
                if (d[at] == 0xFE) {
                    ++at;
                    in_sequence = true;
                    continue;
                }
                code = Utf8At(d, at);
            } else {
                code = d[at] | d[at + 1] << 8;
                at += 2;
                if (code == 0xFFFF) break;
                if (code == 0xFFFE) {
                    in_sequence = true;
                    continue;
                }
            }
            if (in_sequence) continue;
            if (first) font.own[glyph] = code;
            first = false;
        }
    }
    return font;
}

// The glyph whose own character is `code`, if the font has one.
const std::uint8_t* OwnGlyph(const Font& font, char32_t code) {
    for (std::size_t glyph = 0; glyph < font.own.size(); ++glyph)
        if (font.own[glyph] == code)
            return font.bitmaps.data() + glyph * static_cast<std::size_t>(font.height);
    return nullptr;
}

// A glyph of a font that shows some other character, so the next font is asked.
struct Flawed {
    const char* font;
    int byte;
};
constexpr std::array<Flawed, 1> FlawedGlyphs = {{{"Uni2-VGA8", 232}}};

bool IsFlawed(const Font& font, int byte) {
    for (const Flawed& flawed : FlawedGlyphs)
        if (font.name == flawed.font && byte == flawed.byte) return true;
    return false;
}

// The code points a byte may be shown by, best first.
std::vector<char32_t> Wanted(int byte) {
    // The graphic forms of the control bytes 1..31 (0 is blank).
    static constexpr std::array<char32_t, 32> Graphic = {
        0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
        0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
        0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};
    if (byte == 16) return {0x25BA, 0x25B6};
    if (byte == 17) return {0x25C4, 0x25C0};
    if (byte < 32) return {Graphic[static_cast<std::size_t>(byte)]};
    if (byte == 127) return {0x2302};
    return {screen::Cp775CodePoints[static_cast<std::size_t>(byte)]};
}

std::string Hex(char32_t code) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

std::string FontNames(const std::vector<Font>& fonts) {
    std::string names;
    for (const Font& font : fonts)
        names += (names.empty() ? "" : ", ") + font.name;
    return names;
}

// Finds all 256 glyphs of one height, or stops the build naming every byte it cannot show.
std::vector<std::uint8_t> Glyphs(const std::vector<Font>& fonts, int height, std::FILE* report) {
    std::vector<std::uint8_t> table;
    std::string missing;
    for (int byte = 0; byte < 256; ++byte) {
        const std::uint8_t* glyph = nullptr;
        for (const Font& font : fonts) {
            if (IsFlawed(font, byte)) continue;
            for (char32_t code : Wanted(byte))
                if ((glyph = OwnGlyph(font, code))) {
                    if (report && &font != &fonts.front())
                        std::fprintf(report, "fontgen: %d rows, byte %d (%s) from %s\n", height,
                                     byte, Hex(code).c_str(), font.name.c_str());
                    break;
                }
            if (glyph) break;
        }
        if (!glyph) {
            missing += " " + std::to_string(byte) + " (";
            for (char32_t code : Wanted(byte))
                missing += Hex(code) + " ";
            missing.back() = ')';
            table.insert(table.end(), static_cast<std::size_t>(height), 0);
            continue;
        }
        table.insert(table.end(), glyph, glyph + height);
    }
    if (!missing.empty())
        Fail("no glyph of " + std::to_string(height) + " rows in " + FontNames(fonts) +
             " for the code page 775 bytes" + missing);
    return table;
}

void WriteTable(std::FILE* out, const char* name, int height, const std::vector<std::uint8_t>& t) {
    std::fprintf(out, "const std::array<std::array<std::uint8_t, %d>, 256> %s = {{\n", height,
                 name);
    for (int byte = 0; byte < 256; ++byte) {
        std::fprintf(out, "    {{");
        for (int row = 0; row < height; ++row)
            std::fprintf(out, "%s0x%02X", row ? ", " : "",
                         t[static_cast<std::size_t>(byte * height + row)]);
        std::fprintf(out, "}}, // %d\n", byte);
    }
    std::fprintf(out, "}};\n\n");
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: fontgen OUTPUT.cpp FONTDIR\n");
        return 2;
    }
    const std::string dir = argv[2];
    const std::vector<Font> fonts16 = {LoadFont(dir, "Uni2-VGA16", 16),
                                       LoadFont(dir, "FullCyrSlav-VGA16", 16)};
    const std::vector<Font> fonts8 = {LoadFont(dir, "Uni2-VGA8", 8),
                                      LoadFont(dir, "FullCyrSlav-VGA8", 8),
                                      LoadFont(dir, "Lat7-VGA8", 8)};
    // Which byte came from which fallback is told only when asked for, so a build stays quiet.
    std::FILE* report = std::getenv("FONTGEN_VERBOSE") ? stdout : nullptr;
    const std::vector<std::uint8_t> glyphs16 = Glyphs(fonts16, 16, report);
    const std::vector<std::uint8_t> glyphs8 = Glyphs(fonts8, 8, report);

    const std::string path = argv[1], temporary = path + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (!out) Fail("cannot write " + temporary);
    std::fprintf(out,
                 "// Generated by tools/fontgen.cpp from the console fonts %s and %s. Do not "
                 "edit.\n#include \"screen/text/font.h\"\n\nnamespace screen {\n\n",
                 FontNames(fonts16).c_str(), FontNames(fonts8).c_str());
    WriteTable(out, "Font16", 16, glyphs16);
    WriteTable(out, "Font8", 8, glyphs8);
    std::fprintf(out, "} // namespace screen\n");
    if (std::fclose(out) != 0) Fail("cannot write " + temporary);
    // Renamed into place only when whole, so a failed run leaves no half table behind.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) Fail("cannot write " + path);
    return 0;
}
