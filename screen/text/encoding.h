#pragma once
// Code page 775 at the edges of the program: UTF-8 from the window's text input and the
// runner's key scripts in, UTF-8 for the trace out. The table behind both comes from iconv.

#include "screen/text/cp775.h"
#include "screen/text/utf8.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace screen {

// The code page 775 bytes of a UTF-8 text, leaving out characters the code page lacks.
std::string Utf8ToCp775(std::string_view utf8);

// The UTF-8 form of code page 775 bytes.
std::string Cp775ToUtf8(std::string_view cp775);

} // namespace screen
