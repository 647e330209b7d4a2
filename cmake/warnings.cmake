# Warning flags of the project's own code. TEMPA_WERROR (CI turns it on) makes every
# warning an error, so a new warning cannot land unnoticed.
option(TEMPA_WERROR "Treat warnings in project code as errors" OFF)

set(TEMPA_WARNING_FLAGS
    -Wall -Wextra -Wshadow -Wconversion -Wno-sign-conversion -Wimplicit-fallthrough
    -Wpedantic)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  # GCC 12 reports -Wrestrict inside libstdc++'s string concatenation at -O2/-O3 for
  # code that is fine (a known false positive of that release).
  list(APPEND TEMPA_WARNING_FLAGS -Wno-restrict)
endif()
if(TEMPA_WERROR)
  list(APPEND TEMPA_WARNING_FLAGS -Werror)
endif()
add_compile_options(${TEMPA_WARNING_FLAGS})
