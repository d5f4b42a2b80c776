# TinyXML, libpng and GoogleTest.
# Windows: built here from Debian's source packages (fetched by
# scripts/setup-deps.sh into third_party/) over mingw's zlib.
# Native: Debian's development packages; GoogleTest from /usr/src/googletest.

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
  target_compile_options(tinyxml PRIVATE -w)

  configure_file(${LIBPNG_DIR}/scripts/pnglibconf.h.prebuilt
                 ${CMAKE_BINARY_DIR}/libpng/pnglibconf.h COPYONLY)
  add_library(png STATIC
    ${LIBPNG_DIR}/png.c ${LIBPNG_DIR}/pngerror.c ${LIBPNG_DIR}/pngget.c ${LIBPNG_DIR}/pngmem.c
    ${LIBPNG_DIR}/pngpread.c ${LIBPNG_DIR}/pngread.c ${LIBPNG_DIR}/pngrio.c
    ${LIBPNG_DIR}/pngrtran.c ${LIBPNG_DIR}/pngrutil.c ${LIBPNG_DIR}/pngset.c
    ${LIBPNG_DIR}/pngtrans.c ${LIBPNG_DIR}/pngwio.c ${LIBPNG_DIR}/pngwrite.c
    ${LIBPNG_DIR}/pngwtran.c ${LIBPNG_DIR}/pngwutil.c)
  target_include_directories(png SYSTEM PUBLIC ${LIBPNG_DIR} ${CMAKE_BINARY_DIR}/libpng)
  target_compile_options(png PRIVATE -w)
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
