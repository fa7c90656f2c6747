# The version of the build machine's RapidJSON headers, read from rapidjson.h's version macros.
find_path(VELDAMO_BUILD_MACHINE_RAPIDJSON_INCLUDE rapidjson/document.h
          PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
set(PACKAGE_VERSION_COMPATIBLE FALSE)
if(VELDAMO_BUILD_MACHINE_RAPIDJSON_INCLUDE)
  file(STRINGS ${VELDAMO_BUILD_MACHINE_RAPIDJSON_INCLUDE}/rapidjson/rapidjson.h _veldamo_lines
       REGEX "#define RAPIDJSON_(MAJOR|MINOR|PATCH)_VERSION [0-9]+")
  foreach(_part MAJOR MINOR PATCH)
    string(REGEX MATCH "RAPIDJSON_${_part}_VERSION ([0-9]+)" _ "${_veldamo_lines}")
    set(_veldamo_${_part} ${CMAKE_MATCH_1})
  endforeach()
  set(PACKAGE_VERSION ${_veldamo_MAJOR}.${_veldamo_MINOR}.${_veldamo_PATCH})
  if(PACKAGE_FIND_VERSION_MAJOR EQUAL _veldamo_MAJOR AND NOT PACKAGE_VERSION VERSION_LESS PACKAGE_FIND_VERSION)
    set(PACKAGE_VERSION_COMPATIBLE TRUE)
  endif()
endif()
