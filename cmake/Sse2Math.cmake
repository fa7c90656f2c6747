# The 32-bit Windows build compiles for a plain i686 with x87 math (top-level CMakeLists), so that
# QD71203.tsx runs on any x86 from the Pentium II on. veldamo_compute_with_sse2 gives SSE2 math to the
# targets that need the floats of the native build bit for bit: the skin builder's SSE2 build, which the
# plug-in runs where the processor has SSE2, and tsxapi.dll and the programs that never ship.
set(VELDAMO_SSE2_OPTIONS -msse2 -mfpmath=sse)

function(veldamo_compute_with_sse2)
  foreach(target IN LISTS ARGN)
    target_compile_options(${target} PRIVATE ${VELDAMO_SSE2_OPTIONS})
  endforeach()
endfunction()
