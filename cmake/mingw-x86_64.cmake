# Cross build for 64-bit Windows with Debian's MinGW-w64 x86-64 toolchain: the skin library
# (veldamo_skin.dll) for the programs that are 64-bit on Windows (Blender, most Pythons), and its test.
#
# The -win32 thread model, as for the plug-in: its static runtime carries no winpthread, so the DLL imports
# only Windows's own DLLs. The library's lock is Windows's own (capi/Boundary.cpp). The runtime is linked
# statically (top-level CMakeLists). SSE2 is the baseline of x86-64, so the floats are the native build's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELDAMO_MINGW_TRIPLET x86_64-w64-mingw32)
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

# RapidJSON's headers only, as in the i686 build (cmake/mingw-i686.cmake says why).
set(RapidJSON_DIR ${CMAKE_CURRENT_LIST_DIR}/mingw-packages/RapidJSON CACHE PATH "" FORCE)

# As in the i686 build: -O2, which GCC 12 compiles without false -Wrestrict errors in libstdc++.
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of Release builds")
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of Release builds")
