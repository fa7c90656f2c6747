# The project's version against the library's header: VS_VERSION_MAJOR/MINOR/PATCH and VS_VERSION_STRING
# of capi/veldamo_skin.h must be PROJECT_VERSION, or the configuration stops.
set(VELDAMO_HEADER ${PROJECT_SOURCE_DIR}/capi/veldamo_skin.h)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VELDAMO_HEADER})
file(STRINGS ${VELDAMO_HEADER} version_lines REGEX "^#define VS_VERSION_(MAJOR|MINOR|PATCH|STRING) ")
set(header_version "")
foreach(part MAJOR MINOR PATCH)
  string(REGEX MATCH "#define VS_VERSION_${part} ([0-9]+)" found "${version_lines}")
  if(NOT found)
    message(FATAL_ERROR "capi/veldamo_skin.h defines no VS_VERSION_${part}")
  endif()
  list(APPEND header_version ${CMAKE_MATCH_1})
endforeach()
list(JOIN header_version "." header_version)
string(REGEX MATCH "#define VS_VERSION_STRING \"([^\"]*)\"" found "${version_lines}")
if(NOT header_version STREQUAL PROJECT_VERSION OR NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "capi/veldamo_skin.h says version ${header_version} (\"${CMAKE_MATCH_1}\"), the project "
                      "${PROJECT_VERSION}: change them together")
endif()
# The version as the header's VS_VERSION_NUMBER computes it.
math(EXPR VELDAMO_VERSION_NUMBER
     "${PROJECT_VERSION_MAJOR} * 10000 + ${PROJECT_VERSION_MINOR} * 100 + ${PROJECT_VERSION_PATCH}")
