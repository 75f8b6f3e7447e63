#pragma once
// What a script's source hands over, gathered into its text the same way on every system.

#include <cstddef>
#include <functional>
#include <string>

namespace runner {

// Appends to `text` what `read` gives a block at a time (the bytes it put in the block, 0 at the
// end, less than 0 with errno set on a fault), refusing a source longer than a script may be as
// soon as it is: a `known` size (less than 0 where the source has none) at once, an endless one
// (a device, a pipe) block by block. `where` names the source in a message.
bool ReadScriptBlocks(const std::function<long long(char*, std::size_t)>& read, long long known,
                      const std::string& where, std::string& text, std::string& error);

} // namespace runner
