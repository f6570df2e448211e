# Frames per second of the emulator's frame loop at 800×480 with one and two
# render threads.
if(TARGET qb2xxemu_static)
  loomwright_add_benchmark(qb2xxemu_frameloop_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/emulator/FrameLoopBench.cpp
    LIBS qb2xxemu_static)
  target_include_directories(qb2xxemu_frameloop_bench PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/emulator ${PROJECT_SOURCE_DIR}/emulator/tests)
  set_target_properties(qb2xxemu_frameloop_bench PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
endif()
