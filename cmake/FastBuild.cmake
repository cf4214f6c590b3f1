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

# The libraries' precompiled Qt headers are off unless asked for. Each holds whole Qt
# modules, and every compile maps that image (some 380 MB in Debug); with a compile on
# each core the page faults of those mappings cost more than the parsing they save: 24
# of the app's files took 53 s with them and 19 s without on an 8-core machine. They
# still pay off when a few files are rebuilt on an otherwise idle machine (-DORVELA_PCH=ON).
option(ORVELA_PCH "Compile the libraries with precompiled Qt headers" OFF)
# The test programs share one small precompiled header (cmake/pch_test.h: Qt Test and
# the few widgets most tests use, not whole modules). Nearly two hundred programs of one
# file each parse the same Qt headers otherwise, and that parse is most of their compile.
option(ORVELA_TEST_PCH "Compile the test programs with one shared precompiled header" ON)
function(orvela_library_pch target header)
  if(ORVELA_PCH)
    target_precompile_headers(${target} PRIVATE ${header})
  endif()
endfunction()

# Debug builds link some sixty test programs that each carry the whole app's debug
# information; compressed, a build folder takes a fraction of the disk and stays debuggable.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

# A change inside a shared library does not make the programs that link it relink:
# they load it at start, so only its own link step runs.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)

# Unity (jumbo) builds: the libraries compile their sources a batch at a time, one
# compile per batch of files, so the Qt and app headers every file includes are parsed
# once per batch instead of once per file (a cold build on two cores takes well under
# half the time). Files of one library therefore must not define the same file-local
# name twice, nor leave a `using namespace` that makes another file's name ambiguous.
# -DORVELA_UNITY=OFF compiles file by file: a quicker rebuild while one file is worked
# on, and the check that every file includes what it uses.
option(ORVELA_UNITY "Compile the libraries in batches of files (unity build)" ON)
set(ORVELA_UNITY_BATCH 12 CACHE STRING "Files per batch of a unity build")
function(orvela_unity_build target)
  if(ORVELA_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${ORVELA_UNITY_BATCH})
  endif()
endfunction()

# Release programs keep the functions a start runs side by side. Left where the compiler
# put them, those few hundred kilobytes lie spread over the whole program, and the pages
# the kernel maps in around each one made some 3.5 MB of it resident before the first
# frame. Each function gets its own section and the linker lays out the listed ones first
# (cmake/start_up_functions.txt, written by scripts/start-up-order; names it no longer
# finds are skipped). Needs lld, which reads such a list; without it the layout is left as is.
set(ORVELA_START_UP_FUNCTIONS ${CMAKE_CURRENT_LIST_DIR}/start_up_functions.txt)
if(CMAKE_BUILD_TYPE STREQUAL "Release" AND ORVELA_LLD)
  set(ORVELA_ORDERED_START ON)
  add_compile_options(-ffunction-sections)
else()
  set(ORVELA_ORDERED_START OFF)
endif()
function(orvela_ordered_start target)
  if(ORVELA_ORDERED_START)
    target_link_options(${target} PRIVATE -fuse-ld=lld "LINKER:--symbol-ordering-file=${ORVELA_START_UP_FUNCTIONS}"
                        "LINKER:--no-warn-symbol-ordering")
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ORVELA_START_UP_FUNCTIONS})
  endif()
endfunction()
