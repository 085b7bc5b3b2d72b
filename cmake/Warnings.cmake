# Interface target that every project target links to get the project's warnings.
add_library(quillmarch_warnings INTERFACE)
if(MSVC)
  target_compile_options(quillmarch_warnings INTERFACE /W4 /utf-8)
  if(QUILLMARCH_WARNINGS_AS_ERRORS)
    target_compile_options(quillmarch_warnings INTERFACE /WX)
  endif()
else()
  target_compile_options(quillmarch_warnings INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion
                                                       -Wsign-conversion)
  if(QUILLMARCH_WARNINGS_AS_ERRORS)
    target_compile_options(quillmarch_warnings INTERFACE -Werror)
  endif()
  # GCC 12 warns of overlapping copies inside std::string's own operator+ where there are
  # none (GCC bug 105329); MinGW-w64's build meets it in plain string concatenation.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(quillmarch_warnings INTERFACE -Wno-restrict)
  endif()
endif()
