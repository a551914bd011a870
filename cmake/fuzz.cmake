# libFuzzer targets for the readers of outside input; built with clang, natively, alone.
set(SOFA_FUZZ_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -g -O1)
file(GLOB fuzz_core CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/src/core/*.cpp ${CMAKE_SOURCE_DIR}/src/library/*.cpp ${CMAKE_SOURCE_DIR}/src/emulation/*.cpp
  ${CMAKE_SOURCE_DIR}/src/state/*.cpp ${CMAKE_SOURCE_DIR}/src/art/*.cpp ${CMAKE_SOURCE_DIR}/src/screens/shelves.cpp ${CMAKE_SOURCE_DIR}/src/draw/*.cpp ${CMAKE_SOURCE_DIR}/src/input/*.cpp
  ${CMAKE_SOURCE_DIR}/src/platform/*.cpp ${CMAKE_SOURCE_DIR}/src/platform/posix/*.cpp)
find_package(Threads REQUIRED)
add_library(fuzz_core STATIC ${fuzz_core})
target_include_directories(fuzz_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
target_include_directories(fuzz_core SYSTEM PUBLIC ${STB_INCLUDE_DIR})
target_compile_definitions(fuzz_core PUBLIC SOFA_POSIX=1 SOFA_VERSION="${SOFA_VERSION}")
target_compile_options(fuzz_core PUBLIC ${SOFA_FUZZ_FLAGS} -fsanitize=fuzzer-no-link)
target_link_options(fuzz_core PUBLIC ${SOFA_FUZZ_FLAGS})
target_link_libraries(fuzz_core PUBLIC Threads::Threads)
file(GLOB fuzz_targets CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/*.cpp)
foreach(src ${fuzz_targets})
  get_filename_component(n ${src} NAME_WE)
  add_executable(${n} ${src})
  target_link_libraries(${n} PRIVATE fuzz_core)
  target_link_options(${n} PRIVATE -fsanitize=fuzzer)
endforeach()
