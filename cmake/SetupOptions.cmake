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
  # Setup is downloaded before it runs, and its work is waiting on files and
  # the system: small code matters more than fast code. One section per
  # function and datum, so that the stub's link can drop what it never calls.
  # (A cache entry, so that a tree for timing can build the same code at -O2.)
  set(SETUP_SIZE_OPTIONS -Os -ffunction-sections -fdata-sections CACHE STRING
      "Compile options of setup's own code and of the libraries it links")
  target_compile_options(setup_options INTERFACE ${SETUP_SIZE_OPTIONS})
else()
  if(SETUP_SANITIZERS)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  endif()
endif()

# What setup itself is built from (its libraries; not the tests and tools
# over them). On Windows it is compiled as C++20: under C++20 the C++ library
# lets a program instantiate std::string and std::wstring itself, so setup
# holds only the members it uses instead of the library's whole copies of
# both (some 50 KB). The native build and the tests stay at C++17.
add_library(setup_product INTERFACE)
if(SETUP_WINDOWS)
  target_compile_features(setup_product INTERFACE cxx_std_20)
endif()

# For the layers above the script and the package (actions, engine, browser,
# logo, app): they catch nothing, so an exception that reached them would end
# the program whatever their frames hold. Without unwind tables their code
# is smaller, and the stub's link can drop the functions it never calls
# (on this target a function's unwind table keeps it in the program). The
# lower layers keep theirs: they turn the library's std::bad_alloc into
# kErrNoMemory, which needs every frame in between to unwind.
add_library(setup_no_unwind INTERFACE)
if(SETUP_WINDOWS)
  target_compile_options(setup_no_unwind INTERFACE -fno-exceptions -fno-asynchronous-unwind-tables)
endif()
target_link_libraries(setup_no_unwind INTERFACE setup_product)

if(SETUP_FUZZERS AND NOT SETUP_WINDOWS)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "SETUP_FUZZERS needs clang (libFuzzer)")
  endif()
  # Coverage for everything the fuzz targets reach.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
