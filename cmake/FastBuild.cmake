# Keeps clean builds (CI) short: ccache and a fast linker when the machine has them.
find_program(ORVELA_CCACHE ccache)
if(ORVELA_CCACHE)
  set(CMAKE_CXX_COMPILER_LAUNCHER ${ORVELA_CCACHE})
endif()

find_program(ORVELA_MOLD mold)
find_program(ORVELA_LLD ld.lld)
if(ORVELA_MOLD)
  add_link_options(-fuse-ld=mold)
elseif(ORVELA_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# Precompiled Qt headers are off unless asked for. Every compile maps the whole header
# image (some 380 MB in Debug), and with a compile on each core the page faults of those
# mappings cost more than the parsing they save: 24 of the app's files took 53 s with
# them and 19 s without on an 8-core machine. They still pay off when a few files are
# rebuilt on an otherwise idle machine (-DORVELA_PCH=ON).
option(ORVELA_PCH "Compile with precompiled Qt headers" OFF)
if(NOT ORVELA_PCH)
  set(CMAKE_DISABLE_PRECOMPILE_HEADERS ON)
endif()

# Debug builds link some sixty test programs that each carry the whole app's debug
# information; compressed, a build folder takes a fraction of the disk and stays debuggable.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

# A change inside a shared library does not make the programs that link it relink:
# they load it at start, so only its own link step runs.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
