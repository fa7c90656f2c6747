# The layout check: fails when a project include is not written from the repository root, or when a
# file outside skin/ (other than the skin builder's unit tests, tests/skin/) includes one of skin/'s
# private step headers; skin/SkinCommand.h is the skin builder's one public header. The library keeps
# its arrows too: capi/ stands on the public headers of skin/, refhost/ and scenefile/ (and tsxapi/)
# only, its private headers stay in capi/, and its tests (tests/capi/) use its C header alone.
#   cmake -DROOT=<repository root> -P cmake/CheckIncludes.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<repository root> -P CheckIncludes.cmake")
endif()

set(public_skin_header skin/SkinCommand.h)
file(GLOB private_skin_headers RELATIVE ${ROOT} ${ROOT}/skin/*.h)
list(REMOVE_ITEM private_skin_headers ${public_skin_header})

# The project's folders only: build folders (a Wine prefix among them) are not searched.
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
list(FILTER folders EXCLUDE REGEX "^(build|\\.)")
set(sources "")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${ROOT}/${folder})
    file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.c ${ROOT}/${folder}/*.cpp
         ${ROOT}/${folder}/*.rc)
    list(APPEND sources ${found})
  endif()
endforeach()

set(problems "")
foreach(source IN LISTS sources)
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    if(NOT EXISTS ${ROOT}/${included} OR IS_DIRECTORY ${ROOT}/${included})
      string(APPEND problems "\n  ${source}: \"${included}\" is not a path from the repository root")
    elseif(included IN_LIST private_skin_headers AND NOT source MATCHES "^(skin|tests/skin)/")
      string(APPEND problems "\n  ${source}: \"${included}\" is private to skin/; include ${public_skin_header}")
    elseif(source MATCHES "^capi/" AND NOT included MATCHES
           "^(capi/|tsxapi/|skin/SkinCommand\\.h$|refhost/RefHost\\.h$|scenefile/SceneFile\\.h$)")
      string(APPEND problems "\n  ${source}: \"${included}\" is outside what capi/ stands on")
    elseif(included MATCHES "^capi/" AND NOT included STREQUAL "capi/veldamo_skin.h" AND NOT source MATCHES "^capi/")
      string(APPEND problems "\n  ${source}: \"${included}\" is private to capi/; include capi/veldamo_skin.h")
    elseif(source MATCHES "^tests/capi/" AND NOT included MATCHES "^(capi/veldamo_skin\\.h|tests/capi/)")
      string(APPEND problems "\n  ${source}: \"${included}\" is more than the library's C header")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes that break the layout:${problems}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files: every project include is written from the root and keeps skin/'s steps private")
