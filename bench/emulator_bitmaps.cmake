# Full-screen bitmaps at 800×480, rendered on one thread: an RGB565 image, a
# rotated and scaled bilinear ARGB4 image, and ASTC 8×8 blocks.
if(TARGET qb2xxemu_static)
  loomwright_add_benchmark(bitmap_frame_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/emulator/BitmapFrameBench.cpp
    LIBS qb2xxemu_static)
  target_include_directories(bitmap_frame_bench PRIVATE ${PROJECT_SOURCE_DIR}/emulator/tests)
  set_target_properties(bitmap_frame_bench PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
endif()
