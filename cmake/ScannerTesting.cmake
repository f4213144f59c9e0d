# Test registration. Windows test programs run under Wine through the cross-compiling
# emulator (tools/wine-run) in a prefix private to this build tree, which a fixture
# creates first; later steps of the prefix set-up (installing a TWAIN source,
# registering the control) are added as further fixture steps.
set(SCANNER_WINEPREFIX ${CMAKE_BINARY_DIR}/wineprefix)
set(SCANNER_TOOLS ${CMAKE_SOURCE_DIR}/tools)
# The win32 build whose i686 bridge and virtual scanner the win64 tests use when present.
set(SCANNER_WIN32_BUILD ${CMAKE_SOURCE_DIR}/build/win32 CACHE PATH "build folder of the win32 preset")

# scanner_add_test_folders(): every folder beside the calling list file that has a
# CMakeLists.txt, in name order.
function(scanner_add_test_folders)
  file(GLOB dirs LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT dirs)
  foreach(dir ${dirs})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# scanner_add_test(NAME COMMAND cmd args... [LABELS l...])
# A native test, or on Windows a test run under Wine in the prepared prefix (name a
# Windows program by its target, not by its file, so the emulator runs it).
function(scanner_add_test name)
  cmake_parse_arguments(T "" "" "COMMAND;LABELS" ${ARGN})
  add_test(NAME ${name} COMMAND ${T_COMMAND})
  set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
  if(SCANNER_WIN64)
    set_tests_properties(${name} PROPERTIES
      FIXTURES_REQUIRED "wine_prefix;wine_session"
      ENVIRONMENT "SCANNER_WINEPREFIX=${SCANNER_WINEPREFIX}")
  endif()
endfunction()

# scanner_add_gtest(TARGET): one ctest entry per GoogleTest program. The command names
# the target itself, which is what makes ctest put the Wine emulator in front of it.
function(scanner_add_gtest target)
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main)
  scanner_add_test(${target} COMMAND ${target} ${ARGN})
endfunction()

# scanner_wine_prefix_step(NAME COMMAND...): a step of the prefix set-up, run after
# the prefix is created and its session started, and before any Wine test. The command
# sees SCANNER_WINEPREFIX.
function(scanner_wine_prefix_step name)
  if(NOT SCANNER_WIN64)
    return()
  endif()
  cmake_parse_arguments(S "" "" "COMMAND" ${ARGN})
  add_test(NAME prefix_${name} COMMAND ${S_COMMAND})
  set_tests_properties(prefix_${name} PROPERTIES
    FIXTURES_SETUP wine_prefix FIXTURES_REQUIRED "wine_prefix_created;wine_session"
    ENVIRONMENT "SCANNER_WINEPREFIX=${SCANNER_WINEPREFIX}" TIMEOUT 300)
endfunction()

# Called once at the end of the top level: the fixture that makes a fresh prefix.
function(scanner_finish_wine_prefix)
  if(NOT SCANNER_WIN64)
    return()
  endif()
  add_test(NAME prefix_create
    COMMAND ${SCANNER_TOOLS}/wine-prefix.sh --fresh ${SCANNER_WINEPREFIX})
  set_tests_properties(prefix_create PROPERTIES
    FIXTURES_SETUP wine_prefix_created TIMEOUT 300)
  # The session the tests share: the wine server, the desktop and the services, started
  # apart from every test and stopped after the last.
  add_test(NAME prefix_session_start COMMAND ${SCANNER_TOOLS}/wine-session.sh start ${SCANNER_WINEPREFIX})
  set_tests_properties(prefix_session_start PROPERTIES
    FIXTURES_SETUP wine_session FIXTURES_REQUIRED wine_prefix_created TIMEOUT 120)
  add_test(NAME prefix_session_stop COMMAND ${SCANNER_TOOLS}/wine-session.sh stop ${SCANNER_WINEPREFIX})
  set_tests_properties(prefix_session_stop PROPERTIES FIXTURES_CLEANUP wine_session TIMEOUT 60)
  # The print queues of scanner_print_test.
  add_test(NAME print_queues COMMAND ${SCANNER_TOOLS}/print-queues.sh)
  set_tests_properties(print_queues PROPERTIES FIXTURES_SETUP print_queues SKIP_RETURN_CODE 77 TIMEOUT 120)
endfunction()

# scanner_print_test(NAME...): tests that print to the PDF queues of tools/print-queues.sh.
# A fixture makes the queues (and starts the scheduler) first; the tests share the queues'
# output folders, so they run one at a time. Each test skips itself, saying why, when no
# scheduler or queue is there.
function(scanner_print_test)
  if(NOT SCANNER_WIN64)
    return()
  endif()
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY FIXTURES_REQUIRED print_queues)
    set_property(TEST ${test} APPEND PROPERTY RESOURCE_LOCK print_queues)
  endforeach()
endfunction()
