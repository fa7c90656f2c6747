# The layout check. Fails when
# - a project include is not written from the repository root;
# - a layer includes a layer it may not reach (the table of arrows below);
# - a header that is private to its layer is included outside it (other than by that layer's own tests,
#   tests/<layer>/);
# - product code includes tests/ or bench/, or a folder holds sources but is in no layer of the table.
#   cmake -DROOT=<repository root> -P cmake/CheckIncludes.cmake
cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<repository root> -P CheckIncludes.cmake")
endif()

# Which layers each layer may include, besides itself. Dependencies point one way.
set(reach_tsxapi "")
set(reach_toolkit "")
set(reach_resources "")
set(reach_skin tsxapi)
set(reach_scenefile tsxapi)
set(reach_hostmath tsxapi)
set(reach_refhost tsxapi scenefile hostmath)
set(reach_ui tsxapi skin toolkit)
set(reach_plugin tsxapi skin toolkit ui resources)
set(reach_tools tsxapi skin scenefile refhost)
set(reach_capi tsxapi skin scenefile hostmath)
set(reach_host tsxapi refhost)
set(layers tsxapi toolkit resources skin scenefile hostmath refhost ui plugin tools capi host)
# Folders of tests, benchmarks and examples may include every layer's public headers.
set(free_folders tests bench examples)

# Layers with one public header: every other header in them is theirs alone (and their tests').
# refhost/ shows two: the host's own side, and the hooks its DLL exports to applications; capi/ two: what a
# caller uses, and what exists for tests and leak checks.
set(public_skin skin/SkinCommand.h)
set(public_scenefile scenefile/SceneFile.h)
set(public_refhost refhost/RefHost.h refhost/win32/RefHostHooks.h)
set(public_capi capi/veldamo_skin.h capi/veldamo_skin_testing.h)
set(private_headers "")
foreach(layer skin scenefile refhost capi)
  file(GLOB_RECURSE headers RELATIVE ${ROOT} ${ROOT}/${layer}/*.h)
  if(headers)
    list(REMOVE_ITEM headers ${public_${layer}})
  endif()
  foreach(header IN LISTS headers)
    set(layer_of_${header} ${layer})
  endforeach()
  list(APPEND private_headers ${headers})
endforeach()

# The project's folders only: build folders (a Wine prefix among them) and hidden ones are not searched.
file(GLOB folders LIST_DIRECTORIES true RELATIVE ${ROOT} ${ROOT}/*)
list(FILTER folders EXCLUDE REGEX "^(build|dist|\\.)")
set(sources "")
set(problems "")
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY ${ROOT}/${folder})
    file(GLOB_RECURSE found RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.c ${ROOT}/${folder}/*.cpp
         ${ROOT}/${folder}/*.rc)
    if(found AND NOT folder IN_LIST layers AND NOT folder IN_LIST free_folders AND NOT folder STREQUAL "cmake")
      string(APPEND problems "\n  ${folder}/: holds sources but is in no layer of the table")
    endif()
    list(APPEND sources ${found})
  endif()
endforeach()

foreach(source IN LISTS sources)
  string(REGEX REPLACE "/.*" "" from "${source}")
  # tests/skin/... is the skin layer's own test folder.
  set(tested "")
  if(source MATCHES "^tests/([^/]+)/")
    set(tested ${CMAKE_MATCH_1})
  endif()
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    string(REGEX REPLACE "/.*" "" to "${included}")
    if(NOT EXISTS ${ROOT}/${included} OR IS_DIRECTORY ${ROOT}/${included})
      string(APPEND problems "\n  ${source}: \"${included}\" is not a path from the repository root")
    elseif(included IN_LIST private_headers AND NOT "${from}" STREQUAL "${layer_of_${included}}"
           AND NOT "${tested}" STREQUAL "${layer_of_${included}}")
      set(owner ${layer_of_${included}})
      list(JOIN public_${owner} " or " public)
      string(APPEND problems "\n  ${source}: \"${included}\" is private to ${owner}/; include ${public}")
    elseif(from IN_LIST layers AND NOT "${to}" STREQUAL "${from}" AND NOT to IN_LIST reach_${from})
      string(APPEND problems "\n  ${source}: \"${included}\": ${from}/ may not reach ${to}/")
    endif()
  endforeach()
endforeach()

if(problems)
  message(FATAL_ERROR "Includes that break the layout:${problems}")
endif()
list(LENGTH sources count)
message(STATUS "${count} files: every project include is written from the root, follows the layers' arrows "
               "and keeps private headers private")
