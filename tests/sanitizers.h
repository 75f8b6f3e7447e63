#pragma once
// Whether this build runs under the address sanitizer, for the few tests that cannot: a memory
// limit it needs the address space for, or billions of steps it makes minutes of.
#if defined(__SANITIZE_ADDRESS__)
#define DICE_RACE_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define DICE_RACE_UNDER_ASAN 1
#endif
#endif

namespace test_build {
#ifdef DICE_RACE_UNDER_ASAN
inline constexpr bool UnderAddressSanitizer = true;
#else
inline constexpr bool UnderAddressSanitizer = false;
#endif
} // namespace test_build
