# One 800×480 frame of a typical user-interface display list, rendered on
# one thread by the emulator's graphics engine.
if(TARGET qb2xxemu_static)
  loomwright_add_benchmark(graphics_frame_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/emulator/GraphicsFrameBench.cpp
    LIBS qb2xxemu_static)
  target_include_directories(graphics_frame_bench PRIVATE ${PROJECT_SOURCE_DIR}/emulator/tests)
  set_target_properties(graphics_frame_bench PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
endif()
