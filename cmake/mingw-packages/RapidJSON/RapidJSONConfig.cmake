# RapidJSON for the cross build: a copy of the build machine's headers alone.
include(${CMAKE_CURRENT_LIST_DIR}/../BuildMachineHeaders.cmake)
veldamo_copied_header_target(RAPIDJSON_INCLUDE_DIRS RapidJSON::RapidJSON rapidjson/document.h)
if(NOT RAPIDJSON_INCLUDE_DIRS)
  set(RapidJSON_FOUND FALSE)
  set(RapidJSON_NOT_FOUND_MESSAGE "rapidjson/document.h not found (Debian: rapidjson-dev)")
endif()
