# nlohmann_json for the cross build: the build machine's headers, copied alone into the build folder so
# that the cross compiler sees no other header of the build machine.
if(NOT TARGET nlohmann_json::nlohmann_json)
  find_path(VELDAMO_BUILD_MACHINE_NLOHMANN_INCLUDE nlohmann/json.hpp
            PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT VELDAMO_BUILD_MACHINE_NLOHMANN_INCLUDE)
    set(nlohmann_json_FOUND FALSE)
    set(nlohmann_json_NOT_FOUND_MESSAGE "nlohmann/json.hpp not found (Debian: nlohmann-json3-dev)")
    return()
  endif()
  set(_veldamo_nlohmann_copy ${CMAKE_BINARY_DIR}/build-machine-headers)
  file(COPY ${VELDAMO_BUILD_MACHINE_NLOHMANN_INCLUDE}/nlohmann DESTINATION ${_veldamo_nlohmann_copy})
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES ${_veldamo_nlohmann_copy})
endif()
