# add_setup_executable(NAME STUB PACKAGE_DIR [CODEPAGE 936|1252] [DEPENDS item...])
#
# Builds NAME.exe in the current binary directory: STUB (a target or a file)
# with PACKAGE_DIR packed into its resource 256/170 by `setup-pack build`.
# A package directory that the build itself writes names what writes it in
# DEPENDS (outputs of custom commands, targets); its files are then not
# looked up when configuring, when they do not exist yet.
# The target NAME has the property SETUP_EXECUTABLE_FILE with the output's
# path. In the Windows build the tool runs on the build host: set
# SETUP_PACK_EXECUTABLE to one, or it is built from this tree with the host
# compiler (build/win/host-tools).
include_guard(GLOBAL)

if(SETUP_WINDOWS)
  set(SETUP_PACK_EXECUTABLE "" CACHE FILEPATH "setup-pack for the build host (built here when empty)")
  if(NOT SETUP_PACK_EXECUTABLE)
    include(ExternalProject)
    set(host_dir ${CMAKE_BINARY_DIR}/host-tools)
    ExternalProject_Add(setup_pack_host
      SOURCE_DIR ${CMAKE_SOURCE_DIR}
      BINARY_DIR ${host_dir}
      CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DSETUP_WERROR=OFF
                 -DSETUP_THIRD_PARTY=${SETUP_THIRD_PARTY}
      BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target setup-pack
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON
      BUILD_BYPRODUCTS ${host_dir}/tools/setup-pack/setup-pack
      # Its configure and build talk only when they fail.
      LOG_CONFIGURE ON
      LOG_BUILD ON
      LOG_OUTPUT_ON_FAILURE ON)
    set(SETUP_PACK_HOST_TOOL ${host_dir}/tools/setup-pack/setup-pack)
    set(SETUP_PACK_HOST_DEPENDS setup_pack_host ${SETUP_PACK_HOST_TOOL})
  else()
    set(SETUP_PACK_HOST_TOOL ${SETUP_PACK_EXECUTABLE})
    set(SETUP_PACK_HOST_DEPENDS ${SETUP_PACK_EXECUTABLE})
  endif()
else()
  set(SETUP_PACK_HOST_TOOL $<TARGET_FILE:setup-pack>)
  set(SETUP_PACK_HOST_DEPENDS setup-pack)
endif()

function(add_setup_executable name stub package_dir)
  cmake_parse_arguments(S "" "CODEPAGE" "DEPENDS" ${ARGN})
  if(NOT S_CODEPAGE)
    set(S_CODEPAGE 936)
  endif()
  if(TARGET ${stub})
    set(stub_file $<TARGET_FILE:${stub}>)
  else()
    get_filename_component(stub_file ${stub} ABSOLUTE)
  endif()
  get_filename_component(package_dir ${package_dir} ABSOLUTE)
  if(S_DEPENDS)
    set(package_files ${S_DEPENDS})
  else()
    file(GLOB_RECURSE package_files CONFIGURE_DEPENDS LIST_DIRECTORIES true ${package_dir}/*)
  endif()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name}.exe)
  add_custom_command(OUTPUT ${output}
    COMMAND ${SETUP_PACK_HOST_TOOL} build --stub ${stub_file} ${package_dir} -o ${output}
            --codepage ${S_CODEPAGE}
    DEPENDS ${stub} ${SETUP_PACK_HOST_DEPENDS} ${package_files}
    COMMENT "Packing ${package_dir} into ${name}.exe"
    VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${output})
  set_target_properties(${name} PROPERTIES SETUP_EXECUTABLE_FILE ${output})
endfunction()
