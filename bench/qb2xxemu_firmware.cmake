# The built-in coprocessor firmware on a typical screen (30 texts, 10 buttons
# and a swap). Goal: under 2 ms of host time per screen.
loomwright_add_benchmark(qb2xxemu_firmware_bench
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/emulator/FirmwareBench.cpp
    ${PROJECT_SOURCE_DIR}/emulator/tests/EmulatorTarget.cpp
  LIBS qb2xxemu_static coproasm_lib flashdev_interface GTest::gtest)
target_include_directories(qb2xxemu_firmware_bench PRIVATE ${PROJECT_SOURCE_DIR}/emulator/tests
  ${PROJECT_SOURCE_DIR}/emulator/include)
set_target_properties(qb2xxemu_firmware_bench PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
