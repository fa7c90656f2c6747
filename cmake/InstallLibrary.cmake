# The skin library's install rules.
#
# cmake --install puts into a prefix: the shared library with its soname link (and, on Windows, the
# DLL in bin/ with its import library), the header, the CMake package veldamo_skin (target veldamo::skin,
# with a version file) and veldamo_skin.pc for pkg-config, with the licence and the notices of the
# third-party code compiled into the library under share/doc/veldamo_skin.
#
# Under scikit-build-core (SKBUILD) the library alone goes into the Python package's folder, under the
# name the package loads, beside the same licence and notices.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(VELDAMO_NOTICE_FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY-NOTICES.txt)

if(SKBUILD)
  install(TARGETS veldamo_skin LIBRARY DESTINATION veldamo RUNTIME DESTINATION veldamo ARCHIVE EXCLUDE_FROM_ALL)
  install(FILES ${VELDAMO_NOTICE_FILES} DESTINATION veldamo)
  return()
endif()

install(TARGETS veldamo_skin EXPORT veldamo_skin_targets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} NAMELINK_COMPONENT development
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
        FILE_SET HEADERS DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/veldamo_skin)
install(EXPORT veldamo_skin_targets NAMESPACE veldamo:: FILE veldamo_skinTargets.cmake DESTINATION ${package_dir})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/veldamo_skinConfig.cmake.in
                              ${CMAKE_CURRENT_BINARY_DIR}/veldamo_skinConfig.cmake INSTALL_DESTINATION ${package_dir})
# 1.x serves a caller that asked for 1.y with y <= x: additions raise the minor version.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/veldamo_skinConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/veldamo_skinConfig.cmake
              ${CMAKE_CURRENT_BINARY_DIR}/veldamo_skinConfigVersion.cmake DESTINATION ${package_dir})

if(NOT WIN32)
  # pkg-config: the prefix found from the .pc file's own place, so that the tree can be moved.
  file(RELATIVE_PATH pc_to_prefix /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
  set(VELDAMO_PC_PREFIX "\${pcfiledir}/${pc_to_prefix}")
  string(REGEX REPLACE "/$" "" VELDAMO_PC_PREFIX "${VELDAMO_PC_PREFIX}")
  configure_file(${PROJECT_SOURCE_DIR}/capi/veldamo_skin.pc.in ${CMAKE_CURRENT_BINARY_DIR}/veldamo_skin.pc @ONLY)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/veldamo_skin.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()
install(FILES ${VELDAMO_NOTICE_FILES} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/veldamo_skin)
