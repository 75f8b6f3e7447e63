// Any bytes at all as a key script: the parser either gives keys or says where it stopped, in
// one line, and never touches memory it does not own.
#include "runner/key_script.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    std::vector<screen::ScriptKey> keys;
    runner::ScriptError error;
    if (runner::ParseKeyScript(script, keys, error)) {
        if (keys.size() > size) std::abort(); // every key takes at least one byte
        return 0;
    }
    if (!keys.empty() || error.line < 1 || error.column < 1 || error.message.empty() ||
        error.message.find('\n') != std::string::npos ||
        static_cast<std::size_t>(error.line) > size + 1 ||
        static_cast<std::size_t>(error.column) > size + 1)
        std::abort();
    return 0;
}
