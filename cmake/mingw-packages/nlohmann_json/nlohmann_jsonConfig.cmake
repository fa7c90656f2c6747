# nlohmann_json for the cross build: a copy of the build machine's headers alone.
include(${CMAKE_CURRENT_LIST_DIR}/../BuildMachineHeaders.cmake)
veldamo_copied_header_target(_veldamo_nlohmann_include nlohmann_json::nlohmann_json nlohmann/json.hpp)
if(NOT _veldamo_nlohmann_include)
  set(nlohmann_json_FOUND FALSE)
  set(nlohmann_json_NOT_FOUND_MESSAGE "nlohmann/json.hpp not found (Debian: nlohmann-json3-dev)")
endif()
