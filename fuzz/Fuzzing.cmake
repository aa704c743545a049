# The libFuzzer build: every target of the project, the core among them, is compiled with
# coverage for the fuzzer and with the address and undefined-behaviour sanitizers. clang only.
option(QUIVELTA_FUZZ "Build the libFuzzer targets (clang only)" OFF)

# The fuzz targets; each has its function in fuzz/Targets.h and its seeds in fuzz/corpus/<name>.
set(QUIVELTA_FUZZ_TARGETS reply_frames display_text report_descriptor form_numbers log_chunks
                          settings_file rfc2217_stream)

if(QUIVELTA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUIVELTA_FUZZ needs clang (libFuzzer); configure with CXX=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()
