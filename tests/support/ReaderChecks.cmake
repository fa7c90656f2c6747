# The readers' harness checks as a plain library, and reader_fuzz_tool, which replays inputs through
# them. Included by the reliability tests (every native build) and by the fuzz build; the first
# inclusion defines them.
include_guard(GLOBAL)

set(READER_FUZZ_CHECK_SOURCES ${CMAKE_CURRENT_LIST_DIR}/ReaderRunCheck.cpp
    CACHE INTERNAL "Sources of the readers' harness checks")

add_library(reader_fuzz_checks STATIC ${READER_FUZZ_CHECK_SOURCES})
target_include_directories(reader_fuzz_checks PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(reader_fuzz_checks PUBLIC tsxskin_core)

add_executable(reader_fuzz_tool ${PROJECT_SOURCE_DIR}/tests/fuzz/ReaderFuzzTool.cpp)
target_link_libraries(reader_fuzz_tool PRIVATE reader_fuzz_checks)
