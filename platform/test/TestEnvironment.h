// Environment variables for tests, on Linux and Windows alike. The service layout's unlock
// fragments can come from the environment; fixtures that rely on the built-in ones clear it.
#pragma once

#include <cstdlib>

namespace testhost {

inline void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value);
#else
    ::setenv(name, value, 1);
#endif
}

inline void UnsetEnvironment(const char* name) {
#ifdef _WIN32
    _putenv_s(name, "");  // an empty value removes the variable
#else
    ::unsetenv(name);
#endif
}

inline constexpr const char* kServiceUnlockVariable = "QUIVELTA_SERVICE_UNLOCK_FRAGMENTS";

// The built-in unlock fragments hold, whatever the caller's environment says.
inline void UseBuiltInServiceUnlock() {
    UnsetEnvironment(kServiceUnlockVariable);
}

}  // namespace testhost
