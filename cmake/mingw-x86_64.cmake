# Cross build for 64-bit Windows with Debian's MinGW-w64 x86-64 toolchain: the skin library
# (veldamo_skin.dll) for the programs that are 64-bit on Windows (Blender, most Pythons), and its test.
#
# The -win32 thread model, as for the plug-in: its static runtime carries no winpthread, so the DLL imports
# only Windows's own DLLs. The library's lock is Windows's own (capi/Boundary.cpp). The runtime is linked
# statically (top-level CMakeLists). SSE2 is the baseline of x86-64, so the floats are the native build's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELDAMO_MINGW_TRIPLET x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
