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
