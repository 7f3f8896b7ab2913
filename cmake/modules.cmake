# The test binaries share one precompiled header (gtest, gmock and the standard headers): compiled
# once instead of once per binary, it saves minutes of compile time and gigabytes of build folder.
# A test target that uses it must be compiled with the same options, so they are set here too.
function(zarvo_test_options target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
  if(ZARVO_SANITIZE)
    # The tests' own code needs no alignment or null checks (the folders' code keeps them,
    # and the address checker catches a null access anyway); they were a third of its compile time.
    target_compile_options(${target} PRIVATE -fno-sanitize=alignment,null)
  endif()
endfunction()

function(zarvo_test_pch target)
  if(NOT TARGET zv_testpch)
    add_library(zv_testpch STATIC ${CMAKE_SOURCE_DIR}/cmake/testpch.cpp)
    zarvo_test_options(zv_testpch)
    target_precompile_headers(zv_testpch PRIVATE ${CMAKE_SOURCE_DIR}/cmake/testpch.h)
  endif()
  zarvo_test_options(${target})
  target_precompile_headers(${target} REUSE_FROM zv_testpch)
endfunction()

# zarvo_module(<folder> [DEPS <targets>...] [LIBS <libraries>...])
# One static library per folder, built from the folder's *.cpp files, and one
# GoogleTest binary from its tests/*.cpp, registered with CTest.
# Sources are globbed so that a new file needs no edit here.
function(zarvo_module name)
  cmake_parse_arguments(M "" "" "DEPS;LIBS;TEST_LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(srcs)
    add_library(zv_${name} STATIC ${srcs})
    set(vis PUBLIC)
    if(ZARVO_SANITIZE AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/provides.cpp)
      # provides.cpp only assigns named functions to the services tables: nothing there to check,
      # and instrumenting its std::function assignments took two thirds of its compile time.
      set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/provides.cpp PROPERTIES COMPILE_OPTIONS -fno-sanitize=all)
    endif()
  else()
    add_library(zv_${name} INTERFACE)
    set(vis INTERFACE)
  endif()
  target_include_directories(zv_${name} ${vis} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(zv_${name} ${vis} ${M_DEPS} ${M_LIBS})
  if(ZARVO_TESTS)
    file(GLOB tsrcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
    if(tsrcs)
      add_executable(${name}_tests ${tsrcs})
      target_link_libraries(${name}_tests PRIVATE zv_${name} ${M_TEST_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
      target_compile_definitions(${name}_tests PRIVATE ZV_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/tests/data")
      zarvo_test_pch(${name}_tests)
      add_test(NAME ${name} COMMAND ${name}_tests --gtest_brief=1)
      file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/testtmp/${name})
      set_tests_properties(${name} PROPERTIES TIMEOUT 600
        ENVIRONMENT "ZV_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp/${name}")
    endif()
  endif()
endfunction()
