# The version of the build machine's RapidJSON headers.
include(${CMAKE_CURRENT_LIST_DIR}/../BuildMachineHeaders.cmake)
veldamo_header_package_version(rapidjson/document.h rapidjson/rapidjson.h "RAPIDJSON_@PART@_VERSION")
