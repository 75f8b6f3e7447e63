#pragma once
// What the runner's Windows files share: UTF-8 (the process's code page) to the system's UTF-16
// and back, and the system's messages.

#include <string>
#include <string_view>

namespace runner {

std::wstring Wide(std::string_view utf8);
std::string Utf8(std::wstring_view wide);
// The system's message for an error code, on one line, without its final full stop.
std::string SystemMessage(unsigned long code);

} // namespace runner
