# Coprocessor instructions per second on one thread: an ALU loop, a memory
# copy loop and a CRC loop. Goal: 300 M instructions/s for the ALU loop.
loomwright_add_benchmark(qb2xxemu_coprocessor_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/emulator/CoprocessorBench.cpp
  LIBS qb2xxemu_static coproasm_lib flashdev_interface)
set_target_properties(qb2xxemu_coprocessor_bench PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
