# The chip emulator's benchmarks. They link the emulator's static library,
# which reaches its internal classes, and borrow the fixtures of its tests
# (a chip with its graphics processor, the display-list encoder, a running
# emulator).
function(emulator_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  loomwright_add_benchmark(${name} SOURCES ${ARG_SOURCES} LIBS qb2xxemu_static ${ARG_LIBS})
  target_include_directories(${name} PRIVATE
    ${PROJECT_SOURCE_DIR}/bench/emulator ${PROJECT_SOURCE_DIR}/emulator/tests)
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
endfunction()

set(emulator_bench_dir ${CMAKE_CURRENT_LIST_DIR}/emulator)

# One 800×480 frame of a typical user-interface display list, rendered on
# one thread by the emulator's graphics engine; and a fuller screen (ROM-font
# text, a full-screen image, widgets) on one, two and all render threads.
emulator_add_benchmark(graphics_frame_bench SOURCES ${emulator_bench_dir}/GraphicsFrameBench.cpp)

# Full-screen bitmaps at 800×480, rendered on one thread: an RGB565 image, a
# rotated and scaled bilinear ARGB4 image, and ASTC 8×8 blocks.
emulator_add_benchmark(bitmap_frame_bench SOURCES ${emulator_bench_dir}/BitmapFrameBench.cpp)

# Frames per second of the emulator's frame loop at 800×480 with one and two
# render threads.
emulator_add_benchmark(qb2xxemu_frameloop_bench SOURCES ${emulator_bench_dir}/FrameLoopBench.cpp)

# Coprocessor instructions per second on one thread: an ALU loop, a memory
# copy loop and a CRC loop. Goal: 300 M instructions/s for the ALU loop.
emulator_add_benchmark(qb2xxemu_coprocessor_bench
  SOURCES ${emulator_bench_dir}/CoprocessorBench.cpp
  LIBS coproasm_lib flashdev_interface)

# The built-in coprocessor firmware on a typical screen (30 texts, 10 buttons
# and a swap). Goal: under 2 ms of host time per screen.
emulator_add_benchmark(qb2xxemu_firmware_bench
  SOURCES
    ${emulator_bench_dir}/FirmwareBench.cpp
    ${PROJECT_SOURCE_DIR}/emulator/tests/EmulatorTarget.cpp
  LIBS coproasm_lib flashdev_interface)

# SPI write throughput of the emulated chip: bursts into RAM_G and appends to
# the command ring.
emulator_add_benchmark(qb2xxemu_spi_bench SOURCES ${emulator_bench_dir}/SpiThroughputBench.cpp)

# One 10 ms audio tick: synthesizer and ADPCM playback mixed at 48 kHz and,
# resampled, at 44.1 kHz.
emulator_add_benchmark(qb2xxemu_audio_bench SOURCES ${emulator_bench_dir}/AudioMixBench.cpp)

# The firmware's second command set: CMD_INFLATE in MB/s of host and of chip
# time, and widget commands per second.
find_package(ZLIB REQUIRED)
emulator_add_benchmark(qb2xxemu_firmware_data_bench
  SOURCES
    ${emulator_bench_dir}/FirmwareDataBench.cpp
    ${PROJECT_SOURCE_DIR}/emulator/tests/TestJpegEncoder.cpp
  LIBS coproasm_lib flashdev_interface ZLIB::ZLIB)

# A full-screen rectangle whose every fragment reports invalid blend and
# stencil codes, with and without a log receiver: what a flood of errors
# costs a frame.
emulator_add_benchmark(qb2xxemu_graphics_log_bench SOURCES ${emulator_bench_dir}/GraphicsLogBench.cpp)
