# Header-only packages of the build machine for the cross build. Each package file here finds the
# package's header folder among the build machine's headers and copies that folder alone into the build
# folder, so that the cross compiler sees no other header of the build machine.

# Finds `header` (such as rapidjson/document.h) under the build machine's include folders; sets
# `out_include` to the folder holding it, or to a false value.
function(veldamo_find_build_machine_header out_include header)
  string(MAKE_C_IDENTIFIER "VELDAMO_BUILD_MACHINE_${header}" cache_name)
  find_path(${cache_name} ${header} PATHS /usr/include /usr/local/include NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  set(${out_include} ${${cache_name}} PARENT_SCOPE)
endfunction()

# For a package file: defines the INTERFACE target `target` over a copy of the folder that holds
# `header`, and sets `out_include` to the copy's include folder; sets it to a false value when the
# build machine lacks the header.
function(veldamo_copied_header_target out_include target header)
  veldamo_find_build_machine_header(include ${header})
  if(NOT include)
    set(${out_include} "" PARENT_SCOPE)
    return()
  endif()
  set(copy ${CMAKE_BINARY_DIR}/build-machine-headers)
  string(REGEX REPLACE "/.*" "" folder ${header})
  file(COPY ${include}/${folder} DESTINATION ${copy})
  if(NOT TARGET ${target})
    add_library(${target} INTERFACE IMPORTED)
    set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${copy})
  endif()
  set(${out_include} ${copy} PARENT_SCOPE)
endfunction()

# For a package version file: reads the version from the three macros of `version_header` named by
# `macro_pattern`, whose @PART@ stands for MAJOR, MINOR and PATCH, and sets PACKAGE_VERSION and
# PACKAGE_VERSION_COMPATIBLE (same major version, not older than asked for).
function(veldamo_header_package_version header version_header macro_pattern)
  set(PACKAGE_VERSION_COMPATIBLE FALSE PARENT_SCOPE)
  veldamo_find_build_machine_header(include ${header})
  if(NOT include)
    return()
  endif()
  file(READ ${include}/${version_header} text)
  foreach(part MAJOR MINOR PATCH)
    string(REPLACE "@PART@" ${part} macro ${macro_pattern})
    string(REGEX MATCH "#define ${macro} ([0-9]+)" _ "${text}")
    set(${part} ${CMAKE_MATCH_1})
  endforeach()
  set(version ${MAJOR}.${MINOR}.${PATCH})
  set(PACKAGE_VERSION ${version} PARENT_SCOPE)
  if(PACKAGE_FIND_VERSION_MAJOR EQUAL MAJOR AND NOT version VERSION_LESS PACKAGE_FIND_VERSION)
    set(PACKAGE_VERSION_COMPATIBLE TRUE PARENT_SCOPE)
  endif()
endfunction()
