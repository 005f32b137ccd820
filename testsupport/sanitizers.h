#pragma once

// Whether this build runs under the address sanitizer, which fills and shadows every allocation
// and needs address space of its own: tests of memory use and of address-space limits cannot run
// under it. g++ says so by a macro, clang by a feature.
namespace quindle::testing {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

}  // namespace quindle::testing
