# What the MinGW-w64 toolchain files share: Debian's -win32 compilers of the triplet the including file
# sets (VELDAMO_MINGW_TRIPLET), the MinGW tree as the only place of libraries and headers, and the flags.
set(CMAKE_C_COMPILER ${VELDAMO_MINGW_TRIPLET}-gcc-win32)
set(CMAKE_CXX_COMPILER ${VELDAMO_MINGW_TRIPLET}-g++-win32)
set(CMAKE_RC_COMPILER ${VELDAMO_MINGW_TRIPLET}-windres)
set(CMAKE_DLLTOOL ${VELDAMO_MINGW_TRIPLET}-dlltool)
set(CMAKE_OBJDUMP ${VELDAMO_MINGW_TRIPLET}-objdump)

# Libraries and headers come from the MinGW tree only; programs run on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VELDAMO_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The header-only package of the build machine (RapidJSON) is usable by the cross build, but its CMake
# package would add the build machine's whole /usr/include to the cross compiler's search path.
# cmake/mingw-packages/ holds a package file that points at a copy of just its own headers instead.
set(RapidJSON_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw-packages/RapidJSON CACHE PATH "" FORCE)

# GCC 12 reports false -Wrestrict errors inside libstdc++'s string code at -O3 on this target
# (GCC bug 105329); -O2 does not, and gives the same IEEE results.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of Release builds")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of Release builds")
