# One library per source folder, built from the folder's *.cpp files.
#   zelk_module(NAME <folder> [DEPS <targets>...] [LIBS <host libs>...]
#               [ROOMS <subfolder>...] [EXE <executable> <file.cpp>])
# creates the target zelk_<folder> from the folder's *.cpp and those of its
# ROOMS (a large folder's subfolders, one library still; without the EXE's file,
# which becomes an executable linked to the library) and, from the folder's
# subfolders:
#   tests/*.cpp   one GoogleTest executable, CTest names "<folder>.<Suite>.<Test>"
#   tests/*.sh    one CTest each, named "<folder>.<script>", run with bash
#   bench/*.cpp   one Google Benchmark executable each (bench_<folder>_<file>)
#   fuzz/*.cpp    one libFuzzer executable each (fuzz_<folder>_<file>), with ZELK_FUZZ
# Scripts get ZELK_BUILD (the build tree) and ZELK_SOURCE (the source tree).
# With ZELK_TESTS off only the libraries and the executable are made.
function(zelk_module)
  cmake_parse_arguments(Z "" "NAME" "DEPS;LIBS;EXE;ROOMS" ${ARGN})
  set(dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(target zelk_${Z_NAME})
  file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  foreach(room ${Z_ROOMS})
    file(GLOB room_srcs CONFIGURE_DEPENDS ${dir}/${room}/*.cpp)
    list(APPEND srcs ${room_srcs})
  endforeach()
  if(Z_EXE)
    list(GET Z_EXE 0 exe_name)
    list(GET Z_EXE 1 exe_file)
    list(REMOVE_ITEM srcs ${dir}/${exe_file})
  endif()
  if(srcs)
    add_library(${target} STATIC ${srcs})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} PUBLIC ${Z_DEPS} ${Z_LIBS})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${target} INTERFACE ${Z_DEPS} ${Z_LIBS})
  endif()

  if(Z_EXE)
    add_executable(${exe_name} ${dir}/${exe_file})
    target_link_libraries(${exe_name} PRIVATE ${target})
  endif()

  if(NOT ZELK_TESTS)
    return()
  endif()

  file(GLOB tests CONFIGURE_DEPENDS ${dir}/tests/*.cpp)
  if(tests)
    add_executable(${Z_NAME}_tests ${tests})
    target_link_libraries(${Z_NAME}_tests PRIVATE ${target} GTest::gtest GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${Z_NAME}_tests TEST_PREFIX "${Z_NAME}." DISCOVERY_TIMEOUT 60
      PROPERTIES ENVIRONMENT "ZELK_BUILD=${PROJECT_BINARY_DIR};ZELK_SOURCE=${PROJECT_SOURCE_DIR}")
  endif()

  file(GLOB scripts CONFIGURE_DEPENDS ${dir}/tests/*.sh)
  foreach(script ${scripts})
    get_filename_component(stem ${script} NAME_WE)
    add_test(NAME ${Z_NAME}.${stem} COMMAND bash ${script})
    set_tests_properties(${Z_NAME}.${stem} PROPERTIES
      ENVIRONMENT "ZELK_BUILD=${PROJECT_BINARY_DIR};ZELK_SOURCE=${PROJECT_SOURCE_DIR}"
      TIMEOUT 300)
  endforeach()

  if(benchmark_FOUND)
    file(GLOB benches CONFIGURE_DEPENDS ${dir}/bench/*.cpp)
    foreach(bench ${benches})
      get_filename_component(stem ${bench} NAME_WE)
      add_executable(bench_${Z_NAME}_${stem} ${bench})
      target_link_libraries(bench_${Z_NAME}_${stem} PRIVATE ${target} benchmark::benchmark)
    endforeach()
  endif()

  if(ZELK_FUZZ)
    file(GLOB fuzzers CONFIGURE_DEPENDS ${dir}/fuzz/*.cpp)
    foreach(fuzzer ${fuzzers})
      get_filename_component(stem ${fuzzer} NAME_WE)
      add_executable(fuzz_${Z_NAME}_${stem} ${fuzzer})
      target_compile_options(fuzz_${Z_NAME}_${stem} PRIVATE -fsanitize=fuzzer)
      target_link_options(fuzz_${Z_NAME}_${stem} PRIVATE -fsanitize=fuzzer)
      target_link_libraries(fuzz_${Z_NAME}_${stem} PRIVATE ${target})
    endforeach()
  endif()
endfunction()
