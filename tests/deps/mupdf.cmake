# The cross-built MuPDF renders a PDF and an XPS file as the host's mutool does.
# Included by tests/deps/CMakeLists.txt; win64 only, as the references come from the
# native mutool and the program runs under Wine.
if(NOT SCANNER_WIN64)
  return()
endif()
if(NOT TARGET dep::mupdf)
  scanner_dependency(dep::mupdf mupdf)
endif()

set(mupdf_fixture_dir ${CMAKE_CURRENT_BINARY_DIR}/mupdf-fixtures)
file(MAKE_DIRECTORY ${mupdf_fixture_dir})
add_test(NAME deps_mupdf_fixtures
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/make_mupdf_fixtures.sh ${mupdf_fixture_dir})
set_tests_properties(deps_mupdf_fixtures PROPERTIES FIXTURES_SETUP mupdf_fixtures TIMEOUT 120)

add_executable(deps_mupdf_render_test ${CMAKE_CURRENT_LIST_DIR}/mupdf_render_test.cpp)
target_link_libraries(deps_mupdf_render_test PRIVATE dep::mupdf)
scanner_add_gtest(deps_mupdf_render_test)
set_tests_properties(deps_mupdf_render_test PROPERTIES WORKING_DIRECTORY ${mupdf_fixture_dir})
set_property(TEST deps_mupdf_render_test APPEND PROPERTY FIXTURES_REQUIRED mupdf_fixtures)
