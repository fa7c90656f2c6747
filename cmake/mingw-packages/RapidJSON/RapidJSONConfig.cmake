# RapidJSON for the cross build: the build machine's headers, copied alone into the build folder so that
# the cross compiler sees no other header of the build machine.
if(NOT TARGET RapidJSON::RapidJSON)
  find_path(VELDAMO_BUILD_MACHINE_RAPIDJSON_INCLUDE rapidjson/document.h
            PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT VELDAMO_BUILD_MACHINE_RAPIDJSON_INCLUDE)
    set(RapidJSON_FOUND FALSE)
    set(RapidJSON_NOT_FOUND_MESSAGE "rapidjson/document.h not found (Debian: rapidjson-dev)")
    return()
  endif()
  set(_veldamo_rapidjson_copy ${CMAKE_BINARY_DIR}/build-machine-headers)
  file(COPY ${VELDAMO_BUILD_MACHINE_RAPIDJSON_INCLUDE}/rapidjson DESTINATION ${_veldamo_rapidjson_copy})
  set(RAPIDJSON_INCLUDE_DIRS ${_veldamo_rapidjson_copy})
  add_library(RapidJSON::RapidJSON INTERFACE IMPORTED)
  set_target_properties(RapidJSON::RapidJSON PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${_veldamo_rapidjson_copy})
endif()
