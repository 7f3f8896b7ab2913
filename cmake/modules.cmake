# The test binaries share one precompiled header (gtest, gmock and the standard headers): compiled
# once instead of once per binary, it saves minutes of compile time and gigabytes of build folder.
# A test target that uses it must be compiled with the same options, so they are set here too.
function(zarvo_test_options target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock)
  if(ZARVO_SANITIZE)
    # The tests' own code is checked by the address checker alone: the folders' code keeps every
    # check of the undefined behaviour checker, whose checks were a third of the tests' compile
    # time (the alignment and null checks alone a third of that).
    target_compile_options(${target} PRIVATE -fno-sanitize=undefined)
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
  zarvo_unity(${target} ORDERED)
endfunction()

# zarvo_unity(<target>): the target's C++ sources are compiled in batches, several files as one
# (a test file spends most of its compile time in the headers every file of its folder includes).
# The batches are formed at the end of the configure by tools/unity-groups, so that files that
# could clash never share one (see there). A source with options of its own stays alone. Each
# batch is a source of the build folder (unity/<target>/) that includes its files, in the place
# of its first file. With ORDERED (a test binary) a batch takes only files that follow each other,
# so that the tests run in the order they have without batches; else files are batched in any
# order that fits.
function(zarvo_unity target)
  if(ZARVO_UNITY)
    set_property(GLOBAL APPEND PROPERTY ZARVO_UNITY_TARGETS ${target})
    if("ORDERED" IN_LIST ARGN)
      set_property(GLOBAL APPEND PROPERTY ZARVO_UNITY_ORDERED ${target})
    endif()
  endif()
endfunction()

# zarvo_unity_batch(<target> <name> <file>...): the batch, written by tools/unity-groups.
function(zarvo_unity_batch target name)
  set(unity ${CMAKE_BINARY_DIR}/unity/${target}/${name}.cpp)
  set(text "// The batch ${name} of ${target}, written at configure time by tools/unity-groups.\n")
  foreach(file IN LISTS ARGN)
    string(APPEND text "#include \"${file}\"\n")
  endforeach()
  file(CONFIGURE OUTPUT ${unity} CONTENT "${text}" @ONLY)
  list(GET ARGN 0 first)
  get_target_property(srcs ${target} SOURCES)
  get_target_property(srcdir ${target} SOURCE_DIR)
  set(kept "")
  foreach(src IN LISTS srcs)
    set(path ${src})
    if(NOT src MATCHES "^\\$<")
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${srcdir})
    endif()
    if(path STREQUAL first)
      list(APPEND kept ${unity})
    elseif(NOT path IN_LIST ARGN)
      list(APPEND kept ${src})
    endif()
  endforeach()
  set_target_properties(${target} PROPERTIES SOURCES "${kept}")
endfunction()

# Called once, after every target is defined.
function(zarvo_unity_groups)
  get_property(targets GLOBAL PROPERTY ZARVO_UNITY_TARGETS)
  get_property(ordered GLOBAL PROPERTY ZARVO_UNITY_ORDERED)
  if(NOT targets)
    return()
  endif()
  set(listing "")
  set(batched "")
  foreach(target IN LISTS targets)
    get_target_property(srcs ${target} SOURCES)
    get_target_property(srcdir ${target} SOURCE_DIR)
    set(order any)
    if(target IN_LIST ordered)
      set(order ordered)
    endif()
    foreach(src IN LISTS srcs)
      if(src MATCHES "^\\$<" OR NOT src MATCHES "\\.cpp$")
        continue()
      endif()
      get_filename_component(path ${src} ABSOLUTE BASE_DIR ${srcdir})
      string(FIND "${path}" "${CMAKE_BINARY_DIR}/" generated)
      if(generated EQUAL 0)
        continue()
      endif()
      get_source_file_property(opts ${path} TARGET_DIRECTORY ${target} COMPILE_OPTIONS)
      get_source_file_property(defs ${path} TARGET_DIRECTORY ${target} COMPILE_DEFINITIONS)
      if(opts OR defs)
        continue()
      endif()
      string(APPEND listing "${target}\t${order}\t${path}\n")
      list(APPEND batched ${path})
    endforeach()
    # The unnamed namespace of a file in a batch is not the main file's: GCC would warn of every
    # test class derived from a fixture declared there.
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  endforeach()
  set(listfile ${CMAKE_BINARY_DIR}/unity-sources.txt)
  set(groups ${CMAKE_BINARY_DIR}/unity-groups.cmake)
  file(WRITE ${listfile} "${listing}")
  execute_process(COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/unity-groups
      ${ZARVO_UNITY_FILES} ${ZARVO_UNITY_LINES} ${listfile} ${groups} ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "tools/unity-groups failed (${status})")
  endif()
  include(${groups})
  # Batches no longer formed leave their files behind in the build folder: they are not built.
  # A change of a batched file may add a name that clashes in its batch: the build configures
  # again, and the batches are formed anew.
  list(REMOVE_DUPLICATES batched)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${batched} ${CMAKE_SOURCE_DIR}/tools/unity-groups)
endfunction()

# zarvo_shared_tests(): the test binaries and tools that link the whole program (zv_app or
# zv_libbuild) link one shared library of every layer's code instead, zv_shared, built from the
# folders' own static libraries: each of them would otherwise carry a copy of all of it (a few
# hundred megabytes and seconds of linking each). The programs the suite of whole programs starts
# (ZARVO_STATIC_PROGRAMS: thousands of times, some of them) stay linked statically: a shared
# library of sanitized code is relocated at every start, and the leak checker reads its settings
# only from the program itself. Called once, after every target is defined.
set(ZARVO_STATIC_PROGRAMS zarvo zarvo-lib zarvo-webclient srvt-setconfig)
function(zarvo_shared_tests)
  get_property(layers GLOBAL PROPERTY ZARVO_FOLDER_LIBS)
  set(whole zv_app)
  foreach(lib IN LISTS layers)
    get_target_property(folder ${lib} SOURCE_DIR)
    get_filename_component(folder ${folder} NAME)
    if(folder IN_LIST ZARVO_LAYERS)
      list(APPEND whole ${lib})
    endif()
  endforeach()
  # Their code goes into a shared library too. (Only theirs: the test binaries' own code shares
  # its precompiled header, made for programs, with the tests' other libraries.)
  set_target_properties(${whole} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_library(zv_shared SHARED ${CMAKE_SOURCE_DIR}/cmake/shared.cpp)
  set(archives "")
  foreach(lib IN LISTS whole)
    list(APPEND archives $<TARGET_FILE:${lib}>)
  endforeach()
  target_link_options(zv_shared PRIVATE -Wl,--whole-archive ${archives} -Wl,--no-whole-archive)
  set_property(TARGET zv_shared APPEND PROPERTY LINK_DEPENDS ${archives})
  # Through the libraries themselves come their include folders and the system libraries they
  # need, to the library and to those that link it. Every symbol of theirs is in the shared
  # library, which comes first: nothing of them is linked a second time.
  target_link_libraries(zv_shared PUBLIC ${whole})

  # Every target of the project that links the whole program, but those and the benchmarks.
  set(dirs ${CMAKE_SOURCE_DIR})
  set(targets "")
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(more DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    get_property(here DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND dirs ${more})
    list(APPEND targets ${here})
  endwhile()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(target IN_LIST whole OR target IN_LIST ZARVO_STATIC_PROGRAMS OR target STREQUAL "zv_shared"
       OR target MATCHES "^bench_" OR NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY)$")
      continue()
    endif()
    foreach(prop LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(libs ${target} ${prop})
      if(NOT libs)
        continue()
      endif()
      string(REGEX REPLACE "\\$<LINK_ONLY:([^>]*)>" "\\1" plain "${libs}")
      if("zv_app" IN_LIST plain OR "zv_libbuild" IN_LIST plain)
        set_target_properties(${target} PROPERTIES ${prop} "zv_shared;${libs}")
      endif()
    endforeach()
  endforeach()
endfunction()

# zarvo_module(<folder> [DEPS <targets>...] [LIBS <libraries>...] [SUBDIRS <folders>...])
# One static library per folder, built from the folder's *.cpp files (and those of the SUBDIRS it
# names, for a folder grouped by tool), and one GoogleTest binary from its tests/*.cpp, registered
# with CTest. Sources are globbed so that a new file needs no edit here.
function(zarvo_module name)
  cmake_parse_arguments(M "" "" "DEPS;LIBS;TEST_LIBS;SUBDIRS" ${ARGN})
  set(patterns ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(sub IN LISTS M_SUBDIRS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${sub}/*.cpp)
  endforeach()
  file(GLOB srcs CONFIGURE_DEPENDS ${patterns})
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
  if(srcs)
    zarvo_unity(zv_${name})
    set_property(GLOBAL APPEND PROPERTY ZARVO_FOLDER_LIBS zv_${name})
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
      # The settings the tests' programs write stay in the build folder: in the user's own file
      # every temporary program folder would add a section, and every read parses them all.
      set_tests_properties(${name} PROPERTIES TIMEOUT 600
        ENVIRONMENT "ZV_TEST_TMP=${CMAKE_BINARY_DIR}/testtmp/${name};XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/testtmp/${name}/config")
    endif()
  endif()
endfunction()
