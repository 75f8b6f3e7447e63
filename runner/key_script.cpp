#include "runner/key_script.h"

namespace runner {

bool ParseKeyScript(std::string_view utf8, std::vector<screen::ScriptKey>& keys, ScriptError&) {
    for (char ch : utf8) keys.push_back({screen::Key::character(static_cast<std::uint8_t>(ch))});
    return true;
}

} // namespace runner
