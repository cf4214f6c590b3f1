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

# Precompiled Qt headers shared by every target that opts in.
function(orvela_use_pch target)
  target_precompile_headers(${target} REUSE_FROM orvela_pch)
endfunction()

# Debug builds link some sixty test programs that each carry the whole app's debug
# information; compressed, a build folder takes a fraction of the disk and stays debuggable.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_link_options(-Wl,--compress-debug-sections=zlib)
endif()

# A change inside a shared library does not make the programs that link it relink:
# they load it at start, so only its own link step runs.
set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
