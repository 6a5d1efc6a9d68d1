# Build speed: ccache when present, mold (or lld) as linker.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()
find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM)
  add_link_options(-fuse-ld=mold)
else()
  find_program(LLD_PROGRAM ld.lld)
  if(LLD_PROGRAM)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

if(TOLLMERE_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

if(TOLLMERE_FUZZ)
  # Every object the fuzz target links is instrumented for coverage.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Warnings as errors apply to our own code only, never to third-party headers. The fuzz build turns
# them off: another compiler warns of other things, and the fuzzer must still run.
add_library(tollmere_warnings INTERFACE)
target_compile_options(tollmere_warnings INTERFACE -Wall -Wextra)
if(TOLLMERE_WARNINGS_AS_ERRORS)
  target_compile_options(tollmere_warnings INTERFACE -Werror)
endif()
