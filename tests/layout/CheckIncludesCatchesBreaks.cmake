# Runs the layout check on a small tree made here, with one include of each kind that breaks the
# layout beside includes that keep it, and fails unless the check fails naming exactly the breaks.
#   cmake -DCHECK=<cmake/CheckIncludes.cmake> -DWORK=<an empty folder> -P CheckIncludesCatchesBreaks.cmake
file(REMOVE_RECURSE ${WORK})
# Headers the tree's includes name.
file(WRITE ${WORK}/tsxapi/TsxApi.h "\n")
file(WRITE ${WORK}/skin/SkinCommand.h "#include \"skin/SkinState.h\"\n#include \"tsxapi/TsxApi.h\"\n")
file(WRITE ${WORK}/skin/SkinState.h "\n")
file(WRITE ${WORK}/scenefile/SceneFile.h "#include \"scenefile/JsonText.h\"\n")
file(WRITE ${WORK}/scenefile/JsonText.h "\n")
file(WRITE ${WORK}/hostmath/HostMath.h "#include \"tsxapi/TsxApi.h\"\n")
file(WRITE ${WORK}/refhost/RefHost.h "#include \"scenefile/SceneFile.h\"\n#include \"hostmath/HostMath.h\"\n")
file(WRITE ${WORK}/refhost/HostState.h "#include \"refhost/RefHost.h\"\n")
file(WRITE ${WORK}/refhost/win32/RefHostHooks.h "\n")
file(WRITE ${WORK}/tools/SkinRun.h "#include \"refhost/RefHost.h\"\n#include \"skin/SkinCommand.h\"\n")
file(WRITE ${WORK}/tests/support/Check.h "\n")

# Includes that keep the layout.
file(WRITE ${WORK}/skin/SkinState.cpp "#include \"skin/SkinState.h\"\n")
file(WRITE ${WORK}/tests/skin/StateTest.cpp "#include \"skin/SkinState.h\"\n#include <vector>\n")
file(WRITE ${WORK}/tests/refhost/HostTest.cpp "#include \"refhost/HostState.h\"\n")
file(WRITE ${WORK}/tests/tools/RunTest.cpp "#include \"tools/SkinRun.h\"\n#include \"tests/support/Check.h\"\n")
file(WRITE ${WORK}/ui/Good.cpp "#include \"skin/SkinCommand.h\"\n")
file(WRITE ${WORK}/host/Good.cpp "#include \"refhost/win32/RefHostHooks.h\"\n")
file(WRITE ${WORK}/capi/Good.cpp "#include \"hostmath/HostMath.h\"\n#include \"scenefile/SceneFile.h\"\n")
file(WRITE ${WORK}/build/Ignored.cpp "#include \"Nowhere.h\"\n")

# One of each kind of break.
file(WRITE ${WORK}/skin/ToHost.cpp "#include \"refhost/RefHost.h\"\n")
file(WRITE ${WORK}/skin/ToTools.cpp "#include \"tools/SkinRun.h\"\n")
file(WRITE ${WORK}/plugin/ToHostState.cpp "#include \"refhost/HostState.h\"\n")
file(WRITE ${WORK}/scenefile/ToHost.cpp "#include \"refhost/RefHost.h\"\n")
file(WRITE ${WORK}/capi/ToHost.cpp "#include \"refhost/RefHost.h\"\n")
file(WRITE ${WORK}/tools/Private.cpp "#include \"skin/SkinState.h\"\n")
file(WRITE ${WORK}/tools/Relative.cpp "  #  include \"SkinCommand.h\"\n")
file(WRITE ${WORK}/tools/ToTests.cpp "#include \"tests/support/Check.h\"\n")
file(WRITE ${WORK}/tests/tools/OtherPrivate.cpp "#include \"scenefile/JsonText.h\"\n")
file(WRITE ${WORK}/stray/Lost.cpp "\n")

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${CHECK} RESULT_VARIABLE result
                OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree that breaks the layout:\n${out}")
endif()
foreach(expected "skin/ToHost.cpp: \"refhost/RefHost.h\": skin/ may not reach refhost/"
                 "skin/ToTools.cpp: \"tools/SkinRun.h\": skin/ may not reach tools/"
                 "plugin/ToHostState.cpp: \"refhost/HostState.h\" is private to refhost/"
                 "scenefile/ToHost.cpp: \"refhost/RefHost.h\": scenefile/ may not reach refhost/"
                 "capi/ToHost.cpp: \"refhost/RefHost.h\": capi/ may not reach refhost/"
                 "tools/Private.cpp: \"skin/SkinState.h\" is private to skin/; include skin/SkinCommand.h"
                 "tools/Relative.cpp: \"SkinCommand.h\" is not a path from the repository root"
                 "tools/ToTests.cpp: \"tests/support/Check.h\": tools/ may not reach tests/"
                 "tests/tools/OtherPrivate.cpp: \"scenefile/JsonText.h\" is private to scenefile/"
                 "stray/: holds sources but is in no layer of the table")
  string(FIND "${out}" "${expected}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the check did not report ${expected}:\n${out}")
  endif()
endforeach()
foreach(kept "skin/SkinCommand.h:" "skin/SkinState.cpp:" "scenefile/SceneFile.h:" "hostmath/HostMath.h:" "refhost/RefHost.h:"
             "refhost/HostState.h:" "tools/SkinRun.h:" "tests/skin/StateTest.cpp:" "tests/refhost/HostTest.cpp:"
             "tests/tools/RunTest.cpp:" "ui/Good.cpp:" "host/Good.cpp:" "capi/Good.cpp:" "Ignored.cpp")
  string(FIND "${out}" "${kept}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the check reported a file that keeps the layout (${kept}):\n${out}")
  endif()
endforeach()
