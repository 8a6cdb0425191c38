# Compiles through ccache where the machine has it. The cache's settings travel with the
# launcher, so a tree shares its entries however it is built (scripts, presets or a bare
# `cmake --build`), and with every clone of the project:
#   base_dir     paths under the source tree are hashed relative to the build tree, so a
#                clone at another path, and a tree beside this one at the same depth,
#                find the entries of this one;
#   depend mode  a result is keyed by the compiler's own dependency file: a miss costs no
#                extra preprocessor run;
#   sloppiness   precompiled headers are cached, a header's times do not matter, and
#                neither does the locale, which only picks the language of a warning:
#                the tests' builds (the package test's) run under a locale of their own.
option(ZEL_CCACHE "Compile through ccache when it is installed" ON)
find_program(ZEL_CCACHE_PROGRAM ccache)
find_program(ZEL_ENV_PROGRAM env)
if(ZEL_CCACHE AND ZEL_CCACHE_PROGRAM AND ZEL_ENV_PROGRAM AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    set(zel_ccache_launcher "${ZEL_ENV_PROGRAM}"
        "CCACHE_BASEDIR=${CMAKE_SOURCE_DIR}" CCACHE_NOHASHDIR=1 CCACHE_DEPEND=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime,locale
        "${ZEL_CCACHE_PROGRAM}")
    set(CMAKE_C_COMPILER_LAUNCHER ${zel_ccache_launcher})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${zel_ccache_launcher})
    # Clang stamps a precompiled header with its header's time, which differs in every clone:
    # without this, a header precompiled in one clone is refused by the next one's sources.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        add_compile_options("$<$<COMPILE_LANGUAGE:CXX>:SHELL:-Xclang -fno-pch-timestamp>")
        # ...and names the paths it was made from, which also differ: made outside the clone.
        set(zel_pch_launcher "${CMAKE_CURRENT_LIST_DIR}/shared-pch" ${zel_ccache_launcher})
        # A source takes the header as `-include HEADER` (the driver finds HEADER.pch beside
        # it), not through -Xclang as CMake passes it: the cache makes a path relative to the
        # clone only where it sees it.
        set(CMAKE_CXX_COMPILE_OPTIONS_USE_PCH -include <PCH_HEADER>)
    endif()
endif()

# zel_share_precompiled_headers(TARGET...): the targets whose precompiled headers other
# targets reuse. With clang and the compiler cache, each header is made the same in every
# clone (cmake/shared-pch), so the cache serves every clone the objects compiled against it.
function(zel_share_precompiled_headers)
    if(zel_pch_launcher)
        set_target_properties(${ARGN} PROPERTIES CXX_COMPILER_LAUNCHER "${zel_pch_launcher}")
    endif()
endfunction()
