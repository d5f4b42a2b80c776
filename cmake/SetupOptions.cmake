# Compile options for our own targets (third-party code keeps its own).
add_library(setup_options INTERFACE)
target_include_directories(setup_options INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_compile_options(setup_options INTERFACE -Wall -Wextra -Wshadow
                       -Wno-missing-field-initializers)
if(SETUP_WERROR)
  target_compile_options(setup_options INTERFACE -Werror)
endif()

if(SETUP_WINDOWS)
  target_compile_definitions(setup_options INTERFACE UNICODE _UNICODE NOMINMAX
                             WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)
  # One static executable: no MinGW runtime DLLs beside it; wide entry points.
  add_link_options(-static -static-libgcc -static-libstdc++ -municode)
else()
  if(SETUP_SANITIZERS)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()

if(SETUP_FUZZERS AND NOT SETUP_WINDOWS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SETUP_FUZZERS needs clang (libFuzzer)")
  endif()
  # Coverage for everything the fuzz targets reach.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
