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
endif()
