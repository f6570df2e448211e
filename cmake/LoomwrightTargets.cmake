# Helpers that give every library and test binary the same shape.
include(GenerateExportHeader)

# loomwright_add_library(<Name> SOURCES ... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...])
# A shared library whose classes are exported with <NAME>_EXPORT, declared in
# the generated <name>_export.h. The folder holding the call is its public
# include folder.
function(loomwright_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  string(TOLOWER ${name} lower)
  string(TOUPPER ${name} upper)
  generate_export_header(${name}
    BASE_NAME ${upper}
    EXPORT_FILE_NAME ${CMAKE_CURRENT_BINARY_DIR}/${lower}_export.h)
  target_include_directories(${name} PUBLIC
    ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
endfunction()

# loomwright_add_tests(<binary> SOURCES ... LIBS ... [QT])
# One GoogleTest binary per library, each test found by CTest. Qt tests run
# headless with a fixed hash seed so that ordering never depends on the run.
function(loomwright_add_tests binary)
  if(NOT LOOMWRIGHT_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${binary} ${ARG_SOURCES})
  target_link_libraries(${binary} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set_target_properties(${binary} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Every test runs through env with fixed settings: a plain ENVIRONMENT
  # property would lose all but its first entry on the way through test
  # discovery.
  set_target_properties(${binary} PROPERTIES CROSSCOMPILING_EMULATOR
    "env;QT_QPA_PLATFORM=offscreen;QT_HASH_SEED=0;SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;LC_ALL=C")
  # Each test carries its program's name as a label, so that one program's
  # tests can be picked with ctest -L.
  gtest_discover_tests(${binary} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS ${binary})
endfunction()
