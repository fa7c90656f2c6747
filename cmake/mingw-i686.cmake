# Cross build for 32-bit Windows with Debian's MinGW-w64 i686 toolchain.
#
# The -win32 thread model of the compiler is used: its static runtime carries no winpthread, whose
# timing code imports GetTickCount64 and so would keep the plug-in from loading on Windows XP. That
# runtime has no std::mutex or std::thread, which GoogleTest and the Windows test program need; they are
# built with the -posix flavour instead (veldamo_use_posix_threads, cmake/ThreadModel.cmake).
# The runtime is linked statically (top-level CMakeLists), so no libgcc, libstdc++ or winpthread DLL is
# imported by anything built here.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VELDAMO_MINGW_TRIPLET i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
