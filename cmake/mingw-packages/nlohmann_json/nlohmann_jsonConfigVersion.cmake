# The version of the build machine's nlohmann_json headers.
include(${CMAKE_CURRENT_LIST_DIR}/../BuildMachineHeaders.cmake)
veldamo_header_package_version(nlohmann/json.hpp nlohmann/detail/abi_macros.hpp "NLOHMANN_JSON_VERSION_@PART@")
