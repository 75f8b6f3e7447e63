#pragma once
// How the runner's one-line messages show what they name.

#include <string>
#include <string_view>

namespace runner {

// A name in double quotes, with a quote, a backslash and every control character written as an
// escape (\n, \x1b, \u0085), so that no name can break its message's line or pass for the text
// around it.
std::string Quoted(std::string_view name);

// One line, whatever a library's message looked like.
std::string OneLine(std::string text);

} // namespace runner
