# Interface target that every project target links; it carries the sanitizer flags when
# QUILLMARCH_SANITIZE is on.
add_library(quillmarch_sanitizers INTERFACE)
if(QUILLMARCH_SANITIZE)
  set(_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(quillmarch_sanitizers INTERFACE ${_flags})
  target_link_options(quillmarch_sanitizers INTERFACE ${_flags})
endif()

# Fuzzing builds instrument every project target for libFuzzer's coverage (clang only).
if(QUILLMARCH_BUILD_FUZZERS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QUILLMARCH_BUILD_FUZZERS needs clang (CXX=clang++)")
  endif()
  target_compile_options(quillmarch_sanitizers INTERFACE -fsanitize=fuzzer-no-link)
endif()
