# The fuzzer's byte format, outcome model and checks as a plain library, and skin_fuzz_tool, which
# replays inputs through the same checks and turns scene files into seed inputs. Included by the
# reliability tests (every native build) and by the fuzz build; the first inclusion defines them.
include_guard(GLOBAL)

set(SKIN_FUZZ_CHECK_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/FuzzCaseDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FuzzCaseEncoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinOutcome.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SkinRunCheck.cpp
  CACHE INTERNAL "Sources of the fuzzer's format and checks")

add_library(skin_fuzz_checks STATIC ${SKIN_FUZZ_CHECK_SOURCES})
target_link_libraries(skin_fuzz_checks PUBLIC skin refhost)

add_executable(skin_fuzz_tool ${PROJECT_SOURCE_DIR}/tests/fuzz/SkinFuzzTool.cpp)
target_link_libraries(skin_fuzz_tool PRIVATE skin_fuzz_checks)
