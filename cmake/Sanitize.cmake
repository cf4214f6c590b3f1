# ORVELA_SANITIZE=ON builds every target with AddressSanitizer (leak checking
# included) and UndefinedBehaviorSanitizer. Undefined behaviour stops the program,
# so a test that overflows an integer fails instead of printing a line nobody reads.
# Used by `ORVELA_SANITIZE=1 scripts/test`, in a build folder of its own.
option(ORVELA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(ORVELA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
