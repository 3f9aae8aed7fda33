# Shared build helpers. Sources are picked up by folder, so adding a file never
# needs an edit here: one header and one source per type, tests beside them.

# Our own code builds with warnings as errors; third-party headers come in as
# system includes and do not count.
function(quorvel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Werror
    -Wno-missing-field-initializers)
  # GCC 12 reports std::string concatenation inlined at -O2/-O3 as overlapping
  # copies (-Wrestrict), a known false positive of that compiler.
  # Its flow analysis at -O3 also reports empty std::optional copies as read
  # uninitialised and pointers to locals as dangling where they are not; in
  # optimised builds those two stay warnings, so that a benchmark build never
  # fails on them (debug builds, which the tests use, keep them as errors).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict
      $<$<NOT:$<CONFIG:Debug>>:-Wno-error=maybe-uninitialized -Wno-error=dangling-pointer>)
  endif()
endfunction()

# A static library from every .cpp of the current folder (not its subfolders).
function(quorvel_library name)
  cmake_parse_arguments(ARG "" "" "LINK" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(${name} STATIC ${sources})
  else()
    add_library(${name} STATIC ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LINK})
  quorvel_warnings(${name})
endfunction()

# One test executable per *Tests.cpp file of the current folder, each test case
# registered with CTest under the given label (unit, x11 or e2e). x11 tests run
# inside scripts/with-x11, which gives each executable its own Xvfb and openbox;
# WRAPPER names another script to run each test in (e.g. scripts/with-keyring).
function(quorvel_tests prefix)
  cmake_parse_arguments(ARG "" "LABEL;WRAPPER" "LINK" ${ARGN})
  if(NOT ARG_LABEL)
    set(ARG_LABEL unit)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Tests.cpp)
  # Helpers shared by the folder's tests (*Support.cpp) compile once, into a
  # library of their own.
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*Support.cpp)
  set(support_lib)
  if(support)
    set(support_lib ${prefix}_support)
    add_library(${support_lib} STATIC ${support})
    target_link_libraries(${support_lib} PUBLIC ${ARG_LINK} GTest::gtest GTest::gmock)
    target_include_directories(${support_lib} PUBLIC ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${support_lib} PUBLIC
      QUORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      QUORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    quorvel_warnings(${support_lib})
  endif()
  set(targets)
  foreach(test ${tests})
    get_filename_component(stem ${test} NAME_WE)
    set(target ${prefix}_${stem})
    add_executable(${target} ${test})
    target_link_libraries(${target} PRIVATE ${support_lib} ${ARG_LINK} GTest::gtest GTest::gmock GTest::gtest_main)
    target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    target_compile_definitions(${target} PRIVATE
      QUORVEL_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      QUORVEL_BINARY_DIR="${PROJECT_BINARY_DIR}")
    quorvel_warnings(${target})
    if(ARG_LABEL STREQUAL "x11")
      set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/scripts/with-x11)
    elseif(ARG_WRAPPER)
      set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR ${ARG_WRAPPER})
    endif()
    # End-to-end tests start the application, Chromium or a flood of 10,000
    # events a second: each runs alone, so that their bounded waits measure
    # them and not the other tests beside them.
    set(serial FALSE)
    if(ARG_LABEL STREQUAL "e2e")
      set(serial TRUE)
    endif()
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      PROPERTIES LABELS ${ARG_LABEL} RUN_SERIAL ${serial}
      DISCOVERY_TIMEOUT 30)
    list(APPEND targets ${target})
  endforeach()
  set(QUORVEL_TEST_TARGETS ${targets} PARENT_SCOPE)
endfunction()
