# TinyXML, libpng and GoogleTest.
# Windows: built here from Debian's source packages (fetched by
# scripts/setup-deps.sh into third_party/) over mingw's zlib.
# Native: Debian's development packages; GoogleTest from /usr/src/googletest.

# A static libpng from the source in SOURCE_DIR with only the reading that
# setup does (cmake/libpng/read-only.dfa). Its pnglibconf.h is made by
# libpng's own option scripts, with this tree's C preprocessor, so it names
# the zlib this tree links.
function(setup_add_read_only_libpng target source_dir)
  set(out ${CMAKE_BINARY_DIR}/${target}-config)
  set(work ${out}/work)
  set(dfa ${CMAKE_SOURCE_DIR}/cmake/libpng/read-only.dfa)
  file(MAKE_DIRECTORY ${work})
  execute_process(
    COMMAND awk -f ${source_dir}/scripts/options.awk out=pnglibconf.pre version=search
            ${source_dir}/pngconf.h ${source_dir}/scripts/pnglibconf.dfa ${dfa}
    COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${work} OUTPUT_QUIET)
  execute_process(COMMAND awk -f ${source_dir}/scripts/options.awk out=pnglibconf.dfn pnglibconf.pre
                  COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${work} OUTPUT_QUIET)
  file(WRITE ${work}/pnglibconf.c "#include \"pnglibconf.dfn\"\n")
  execute_process(COMMAND ${CMAKE_C_COMPILER} -E -I${source_dir} pnglibconf.c
                  OUTPUT_FILE pnglibconf.out COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${work})
  execute_process(COMMAND awk -f ${source_dir}/scripts/dfn.awk out=pnglibconf.h pnglibconf.out
                  COMMAND_ERROR_IS_FATAL ANY WORKING_DIRECTORY ${work} ERROR_QUIET)
  configure_file(${work}/pnglibconf.h ${out}/pnglibconf.h COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${dfa}
               ${source_dir}/scripts/pnglibconf.dfa)

  set(files png.c pngerror.c pngget.c pngmem.c pngread.c pngrio.c pngrtran.c pngrutil.c
      pngset.c pngtrans.c)
  list(TRANSFORM files PREPEND ${source_dir}/)
  add_library(${target} STATIC ${files})
  target_include_directories(${target} SYSTEM PUBLIC ${source_dir} ${out})
  target_compile_options(${target} PRIVATE -w ${SETUP_SIZE_OPTIONS})
  if(SETUP_WINDOWS)
    # C: nothing to unwind, and the tables would keep unused functions.
    target_compile_options(${target} PRIVATE -fno-asynchronous-unwind-tables)
  endif()
endfunction()

set(GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "Debian's googletest sources")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
if(SETUP_WINDOWS)
  set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
endif()
add_subdirectory(${GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

if(SETUP_WINDOWS)
  set(TINYXML_DIR ${SETUP_THIRD_PARTY}/tinyxml)
  set(LIBPNG_DIR ${SETUP_THIRD_PARTY}/libpng)
  foreach(dir ${TINYXML_DIR} ${LIBPNG_DIR})
    if(NOT EXISTS ${dir}/.version)
      message(FATAL_ERROR "${dir} is missing: run scripts/setup-deps.sh first")
    endif()
  endforeach()
  file(READ ${TINYXML_DIR}/.version TINYXML_VERSION)
  file(READ ${LIBPNG_DIR}/.version LIBPNG_VERSION)
  string(STRIP "${TINYXML_VERSION}" TINYXML_VERSION)
  string(STRIP "${LIBPNG_VERSION}" LIBPNG_VERSION)
  message(STATUS "TinyXML from Debian source ${TINYXML_VERSION}")
  message(STATUS "libpng from Debian source ${LIBPNG_VERSION}")

  # Debian's TinyXML forces its STL mode on in tinyxml.h, for its shared
  # library. That mode brings the C++ streams and with them the whole locale
  # machinery into setup: most of a megabyte that nothing here uses (the
  # documents are parsed from memory). The sources are copied into the build
  # tree and built without it; the parser is the same code either way.
  set(tinyxml_copy ${CMAKE_BINARY_DIR}/tinyxml)
  foreach(name tinyxml.cpp tinyxmlparser.cpp tinyxmlerror.cpp tinystr.cpp tinystr.h)
    configure_file(${TINYXML_DIR}/${name} ${tinyxml_copy}/${name} COPYONLY)
  endforeach()
  file(READ ${TINYXML_DIR}/tinyxml.h tinyxml_header)
  string(REGEX REPLACE "#ifndef TIXML_USE_STL[ \t\r\n]+#define TIXML_USE_STL[ \t\r\n]+#endif" ""
         tinyxml_header "${tinyxml_header}")
  if(tinyxml_header MATCHES "#define TIXML_USE_STL")
    message(FATAL_ERROR "${TINYXML_DIR}/tinyxml.h forces TIXML_USE_STL in a way not known here")
  endif()
  # Written beside it first, so that the header (and all built over it) only
  # changes when its source does.
  file(WRITE ${tinyxml_copy}/tinyxml.h.new "${tinyxml_header}")
  configure_file(${tinyxml_copy}/tinyxml.h.new ${tinyxml_copy}/tinyxml.h COPYONLY)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${TINYXML_DIR}/tinyxml.h)
  add_library(tinyxml STATIC
    ${tinyxml_copy}/tinyxml.cpp ${tinyxml_copy}/tinyxmlparser.cpp
    ${tinyxml_copy}/tinyxmlerror.cpp ${tinyxml_copy}/tinystr.cpp)
  target_include_directories(tinyxml SYSTEM PUBLIC ${tinyxml_copy})
  target_compile_options(tinyxml PRIVATE -w ${SETUP_SIZE_OPTIONS})
  # Its numeric attribute readers and its printing use sscanf and fprintf,
  # which setup never reaches but cannot drop (they are virtual, or kept by
  # their unwind tables): the C runtime's own versions cost nothing, where
  # mingw's standard-conforming ones bring some 30 KB of scanning and
  # number conversion into setup.
  target_compile_definitions(tinyxml PRIVATE __USE_MINGW_ANSI_STDIO=0)

  setup_add_read_only_libpng(png ${LIBPNG_DIR})
  find_library(MINGW_ZLIB NAMES libz.a z REQUIRED)
  target_link_libraries(png PUBLIC ${MINGW_ZLIB})
else()
  find_path(TINYXML_INCLUDE tinyxml.h REQUIRED)
  find_library(TINYXML_LIBRARY tinyxml REQUIRED)
  add_library(tinyxml INTERFACE)
  target_include_directories(tinyxml SYSTEM INTERFACE ${TINYXML_INCLUDE})
  target_compile_definitions(tinyxml INTERFACE TIXML_USE_STL)
  target_link_libraries(tinyxml INTERFACE ${TINYXML_LIBRARY})

  find_package(PNG REQUIRED)
  add_library(png INTERFACE)
  target_link_libraries(png INTERFACE PNG::PNG)
endif()
