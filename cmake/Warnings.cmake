# The project's warnings for its own targets. They are errors in the presets and in CI
# (QUIVELTA_WERROR), not in a plain build of a user or a distribution, whose compiler and flags
# may warn where these did not.
option(QUIVELTA_WERROR "Treat warnings as errors (the presets and CI set it)" OFF)
if(MSVC)
  add_compile_options(/W4)
  if(QUIVELTA_WERROR)
    add_compile_options(/WX)
  endif()
else()
  add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor)
  if(QUIVELTA_WERROR)
    add_compile_options(-Werror)
  endif()
endif()
# GCC 12 in C++20 at -O2 and above takes `"text" + std::string` for a memcpy that may overlap
# (GCC bug 105329) and fails optimised builds on code that is sound; later versions are fixed.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13 AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-Wno-restrict)
endif()
