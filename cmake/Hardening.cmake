# Hardening of the shipped programs (release builds): on Linux the flags Debian builds its
# packages with, as `dpkg-buildflags` gives them with every hardening feature on (fortify
# source, strong stack protector, full RELRO with immediate binding, PIE), plus stack clash
# protection, which dpkg versions before 1.22 leave out; on Windows the mingw-w64 counterparts
# (ASLR with a 64-bit address space, DEP, the stack protector linked in statically).
# Debug, sanitizer and fuzz builds keep their own flags: fortify needs optimisation.
include(CheckPIESupported)

if(NOT CMAKE_BUILD_TYPE STREQUAL "Release" OR NOT QUIVELTA_HARDENING OR QUIVELTA_SANITIZE
   OR QUIVELTA_FUZZ)
  return()
endif()

if(WIN32)
  add_compile_options(-fstack-protector-strong)
  add_link_options(-fstack-protector-strong -Wl,--dynamicbase -Wl,--high-entropy-va
                   -Wl,--nxcompat)
  return()
endif()

check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

find_program(QUIVELTA_DPKG_BUILDFLAGS dpkg-buildflags)
if(QUIVELTA_DPKG_BUILDFLAGS)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(
      COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
              ${QUIVELTA_DPKG_BUILDFLAGS} --get ${kind}
      OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(hardening_${kind} UNIX_COMMAND "${flags}")
  endforeach()
  # Optimisation and debug information are the build type's; source paths stay out of the
  # command line so that every checkout compiles alike.
  list(FILTER hardening_CXXFLAGS EXCLUDE REGEX "^-(g|O.*|ffile-prefix-map=.*)$")
else()
  set(hardening_CPPFLAGS -D_FORTIFY_SOURCE=2)
  set(hardening_CXXFLAGS -fstack-protector-strong -Wformat -Werror=format-security)
  set(hardening_LDFLAGS -Wl,-z,relro -Wl,-z,now)
endif()
list(APPEND hardening_CXXFLAGS -fstack-clash-protection)
list(REMOVE_DUPLICATES hardening_CXXFLAGS)
add_compile_options(${hardening_CPPFLAGS} ${hardening_CXXFLAGS})
add_link_options(${hardening_LDFLAGS})
