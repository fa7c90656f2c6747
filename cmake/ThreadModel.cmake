# The Windows build's compilers use MinGW-w64's win32 thread model (cmake/mingw-i686.cmake), so that the
# plug-in's static runtime imports only what Windows XP has. Targets that need the standard thread library
# (GoogleTest, the test program) are compiled and linked with the posix flavour through a launcher.
set(VELDAMO_POSIX_THREADS_LAUNCHER ${CMAKE_CURRENT_LIST_DIR}/posix-threads.sh)

function(veldamo_use_posix_threads)
  foreach(target IN LISTS ARGN)
    set_target_properties(${target} PROPERTIES
      C_COMPILER_LAUNCHER ${VELDAMO_POSIX_THREADS_LAUNCHER}
      CXX_COMPILER_LAUNCHER ${VELDAMO_POSIX_THREADS_LAUNCHER}
      C_LINKER_LAUNCHER ${VELDAMO_POSIX_THREADS_LAUNCHER}
      CXX_LINKER_LAUNCHER ${VELDAMO_POSIX_THREADS_LAUNCHER})
  endforeach()
endfunction()
