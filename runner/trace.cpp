/*
 * Builds the trace's records as text. Each record function opens an object in its own JsonLine,
 * writes the members that set its kind apart, and hands over to Finish, which adds the mode and
 * the game state, closes the object and moves the text out. The builder keeps no nesting stack, so
 * the callers must pair every open with a close themselves. Nothing is shared between records, and
 * nothing here writes to a file.
 */
#include "runner/trace.h"

#include "screen/text/encoding.h"

#include <array>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>
#include <string_view>

namespace runner {

namespace {

// Builds one compact JSON line. The numbers are written by hand, since a float's shortest form
// is not what a double-based writer gives; texts go through the JSON library for their escapes.
class JsonLine {
  public:
    JsonLine& open() { return opening('{'); }
    JsonLine& close() { return closing('}'); }
    JsonLine& begin_array() { return opening('['); }
    JsonLine& end_array() { return closing(']'); }
    // The name goes in without escaping, so it must be plain text with no quotes, backslashes or
    // control characters.
    JsonLine& key(std::string_view name) {
        separate();
        out_ += '"';
        out_ += name;
        out_ += "\":";
        return *this;
    }
    JsonLine& number(float value) { return value_text(FormatNumber(value)); }
    JsonLine& integer(std::uint64_t value) { return value_text(std::to_string(value)); }
    JsonLine& text(std::string_view utf8) { return value_text(nlohmann::json(utf8).dump()); }
    JsonLine& bytes(std::string_view cp775) {
        begin_array();
        // Plain char may be signed: without the cast, byte 200 would reach integer() as a negative
        // value and wrap to a huge unsigned one.
        for (char byte : cp775)
            integer(static_cast<unsigned char>(byte));
        return end_array();
    }
    std::string take() { return std::move(out_); }

  private:
    // A comma before every member or element but the first of its object or array.
    void separate() {
        // The last character written is all the state needed: after {"n": the value 5 gets no
        // comma, and the next key, seeing the 5, gets one. A string value always ends in its
        // closing quote, so a bracket or colon inside a text is never mistaken for structure.
        if (!out_.empty() && out_.back() != '{' && out_.back() != '[' && out_.back() != ':')
            out_ += ',';
    }
    JsonLine& opening(char bracket) {
        separate();
        out_ += bracket;
        return *this;
    }
    JsonLine& closing(char bracket) {
        out_ += bracket;
        return *this;
    }
    JsonLine& value_text(const std::string& text) {
        separate();
        out_ += text;
        return *this;
    }

    std::string out_;
};

const char* StatementName(screen::Statement statement) {
    switch (statement) {
    case screen::Statement::INPUT:
        return "INPUT$";
    case screen::Statement::LINE_INPUT:
        return "LINE INPUT";
    case screen::Statement::INKEY:
        return "INKEY$";
    }
    return "";
}

void State(JsonLine& json, const game::GameState& state) {
    const game::PlayerTables& table = state.PlayerTable;
    json.key("state").open();
    json.key("computer_plays").number(state.ComputerPlays);
    json.key("player_count").number(state.PlayerCount);
    json.key("current_player").number(state.CurrentPlayer);
    json.key("dice")
        .begin_array()
        .number(state.Die1)
        .number(state.Die2)
        .number(state.Die3)
        .end_array();
    // An array of arrays, one inner list of byte values for each stop key; an empty key gives [].
    json.key("stop_keys").begin_array();
    json.bytes(state.StopKey1).bytes(state.StopKey2).bytes(state.StopKey3).end_array();
    json.key("players").begin_array();
    // Slot 0 is left out, so element 0 of the JSON array is slot 1.
    for (std::size_t slot = 1; slot < game::PlayerSlots; ++slot) {
        json.open();
        json.key("name").text(screen::Cp775ToUtf8(table.PlayerName[slot]));
        json.key("track_position").number(table.TrackPosition[slot]);
        json.key("cell_x").number(table.CellX[slot]);
        json.key("cell_y").number(table.CellY[slot]);
        json.key("rest_pending").number(table.RestPending[slot]);
        json.key("rest_served").number(table.RestServed[slot]);
        json.close();
    }
    json.end_array();
    json.key("title").open();
    json.key("presenter_offset").number(state.PresenterOffset);
    json.key("presents_offset").number(state.PresentsOffset);
    json.key("title_offset").number(state.TitleOffset);
    json.close();
    json.close();
}

// Expects the record's outermost object still open, and leaves the builder spent. The mode must
// not be negative, as the cast would wrap it.
std::string Finish(JsonLine& json, int mode, const game::GameState& state) {
    json.key("mode").integer(static_cast<std::uint64_t>(mode));
    State(json, state);
    json.close();
    return json.take();
}

} // namespace

std::string FormatNumber(float value) {
    if (std::isnan(value)) return "\"nan\"";
    if (std::isinf(value)) return value > 0 ? "\"inf\"" : "\"-inf\"";
    if (value == 0) return "0"; // -0 too
    // Room for the longest case: the largest float has 39 digits in fixed notation, 40 characters
    // with a sign. That is why the conversion's error code is not looked at. General notation
    // alone could turn 1e10 into "1e+10", where fixed gives 10000000000.
    std::array<char, 64> buffer{};
    // A whole value in fixed notation has no decimal point and every digit of its exact value.
    const auto format =
        std::trunc(value) == value ? std::chars_format::fixed : std::chars_format::general;
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format);
    return {buffer.data(), result.ptr};
}

const char* EndName(screen::ProgramEnd::Why why) {
    switch (why) {
    case screen::ProgramEnd::Why::End:
        return "END";
    case screen::ProgramEnd::Why::KeysUsedUp:
        return "keys";
    case screen::ProgramEnd::Why::PollLimit:
        return "polls";
    case screen::ProgramEnd::Why::WindowClosed:
        return "window";
    }
    return "";
}

std::string KeyRecord(std::uint64_t n, screen::Statement statement, screen::Key key,
                      std::uint64_t empty_polls, int mode, const game::GameState& state) {
    JsonLine json;
    json.open().key("n").integer(n).key("stmt").text(StatementName(statement));
    std::string bytes;
    // An extended key becomes two bytes, zero first: byte 72 is written as [0,72], a plain key 72
    // as [72].
    if (key.extended) bytes += '\0';
    bytes += static_cast<char>(key.byte);
    json.key("key").bytes(bytes);
    // The count has meaning for INKEY$ alone; for other statements it is written as 0, whatever
    // was passed.
    json.key("empty_polls").integer(statement == screen::Statement::INKEY ? empty_polls : 0);
    return Finish(json, mode, state);
}

std::string LineRecord(std::uint64_t n, const screen::Text& line, int mode,
                       const game::GameState& state) {
    JsonLine json;
    json.open().key("n").integer(n).key("stmt").text(StatementName(screen::Statement::LINE_INPUT));
    // The line is written twice: as readable UTF-8, and as the exact bytes the text was made from.
    json.key("line").text(screen::Cp775ToUtf8(line)).key("line_bytes").bytes(line);
    json.key("empty_polls").integer(0);
    return Finish(json, mode, state);
}

std::string EndRecord(screen::ProgramEnd::Why why, int mode, const game::GameState& state) {
    JsonLine json;
    json.open().key("end").text(EndName(why));
    return Finish(json, mode, state);
}

} // namespace runner
