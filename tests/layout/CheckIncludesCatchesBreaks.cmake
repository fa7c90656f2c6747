# Runs the layout check on a small tree made here, with one include of each kind that breaks the
# layout beside includes that keep it, and fails unless the check fails naming exactly the breaks.
#   cmake -DCHECK=<cmake/CheckIncludes.cmake> -DWORK=<an empty folder> -P CheckIncludesCatchesBreaks.cmake
file(REMOVE_RECURSE ${WORK})
file(WRITE ${WORK}/skin/SkinCommand.h "#include \"skin/SkinState.h\"\n")
file(WRITE ${WORK}/skin/SkinState.h "\n")
file(WRITE ${WORK}/skin/SkinState.cpp "#include \"skin/SkinState.h\"\n")
file(WRITE ${WORK}/tests/skin/StateTest.cpp "#include \"skin/SkinState.h\"\n#include <vector>\n")
file(WRITE ${WORK}/tools/Good.cpp "#include \"skin/SkinCommand.h\"\n")
file(WRITE ${WORK}/tools/Private.cpp "#include \"skin/SkinState.h\"\n")
file(WRITE ${WORK}/tools/Relative.cpp "  #  include \"SkinCommand.h\"\n")
file(WRITE ${WORK}/build/Ignored.cpp "#include \"Nowhere.h\"\n")
file(WRITE ${WORK}/capi/veldamo_skin.h "\n")
file(WRITE ${WORK}/capi/Registry.h "\n")
file(WRITE ${WORK}/capi/Api.cpp "#include \"capi/Registry.h\"\n#include \"skin/SkinCommand.h\"\n")
file(WRITE ${WORK}/capi/FromTools.cpp "#include \"tools/Good.cpp\"\n")
file(WRITE ${WORK}/tools/UsesCapi.cpp "#include \"capi/Registry.h\"\n")
file(WRITE ${WORK}/tests/capi/Good.c "#include \"capi/veldamo_skin.h\"\n")
file(WRITE ${WORK}/tests/capi/Inside.c "#include \"skin/SkinCommand.h\"\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK} RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that breaks the layout:\n${out}")
endif()
foreach(expected "tools/Private.cpp: \"skin/SkinState.h\" is private to skin/"
                 "tools/Relative.cpp: \"SkinCommand.h\" is not a path from the repository root"
                 "capi/FromTools.cpp: \"tools/Good.cpp\" is outside what capi/ stands on"
                 "tools/UsesCapi.cpp: \"capi/Registry.h\" is private to capi/"
                 "tests/capi/Inside.c: \"skin/SkinCommand.h\" is more than the library's C header")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not report ${expected}:\n${out}")
  endif()
endforeach()
foreach(kept "skin/SkinCommand.h:" "skin/SkinState.cpp:" "tests/skin/StateTest.cpp:" "tools/Good.cpp:" "Ignored.cpp"
             "capi/Api.cpp:" "tests/capi/Good.c:")
  string(FIND "${out}" "${kept}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check reported a file that keeps the layout (${kept}):\n${out}")
  endif()
endforeach()
