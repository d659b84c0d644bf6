// Whether this test program is built under a sanitizer (ASan or TSan, GCC's
// and Clang's macros), for what the sanitizers change: memory held back on
// purpose, shadow memory that no address-space limit leaves room for, and
// checks that cost several times as much.
#pragma once

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VORN_E2E_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VORN_E2E_SANITIZED 1
#endif
#endif

namespace e2e {

#ifdef VORN_E2E_SANITIZED
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The rounds of a long case: all of them, or under a sanitizer a tenth,
// which is enough for it to see what a single round does wrong (a leaked
// byte, a bad access, a race), where the full count, measured, makes the
// case take two to three minutes and `make test` twice as long.
constexpr int LongRun(int rounds) { return kSanitized ? rounds / 10 : rounds; }

}  // namespace e2e
