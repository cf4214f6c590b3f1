# ORVELA_SANITIZE=ON builds every target with AddressSanitizer (leak checking
# included) and UndefinedBehaviorSanitizer. Undefined behaviour stops the program,
# so a test that overflows an integer fails instead of printing a line nobody reads.
# Used by `ORVELA_SANITIZE=1 scripts/test`, in a build folder of its own; with
# CXX=clang++ the same option gives Clang's checks, which see a few things GCC's miss
# (an offset applied to a null pointer, say).
option(ORVELA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ORVELA_SANITIZE)
  set(_orvela_sanitize -fsanitize=address,undefined -fno-sanitize-recover=undefined
      -fno-omit-frame-pointer)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # Clang 14 cannot assemble coroutines with the function-type check ("cannot
    # represent a difference across sections"); it is of no use here anyway, as no
    # function is called through a pointer of another type.
    list(APPEND _orvela_sanitize -fno-sanitize=function)
  endif()
  # Line tables are all a sanitizer report needs; full debug information of every
  # instrumented test program would fill gigabytes.
  list(APPEND _orvela_sanitize -g1)
  add_compile_options(${_orvela_sanitize})
  add_link_options(-fsanitize=address,undefined)
endif()
