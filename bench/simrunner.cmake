# The simulation runner's benchmarks. They drive a runner inside the
# benchmark's own process and borrow the test host of its tests (the
# designer's end of the socket, with the frame read-out).
if(TARGET SimRunnerCore AND LOOMWRIGHT_BUILD_TESTS)
  set(simrunner_bench_dir ${CMAKE_CURRENT_LIST_DIR}/simrunner)
  set(simrunner_tests_dir ${PROJECT_SOURCE_DIR}/simulation/simrunner/tests)

  # Frames per second of the lockstep hand-off at 800×480 (the runner's
  # graphics callback, the graphics message, the host's read-out of the
  # pixels and display list, frameOk) against the emulator's own frame rate
  # with a callback that returns at once. Goal: the hand-off costs under 10 %.
  loomwright_add_benchmark(SimRunnerFrameHandOffBench
    SOURCES ${simrunner_bench_dir}/FrameHandOffBench.cpp
      ${simrunner_tests_dir}/TestHost.h ${simrunner_tests_dir}/TestHost.cpp
    LIBS SimRunnerCore Qt5::Network)
  target_include_directories(SimRunnerFrameHandOffBench PRIVATE ${simrunner_tests_dir})

  # A build of 50 generated-style C files through the runner's build job
  # (compile, link, snapshot). Goal: under 0.5 s.
  loomwright_add_benchmark(SimRunnerBuildBench
    SOURCES ${simrunner_bench_dir}/BuildBench.cpp
      ${simrunner_tests_dir}/TestHost.h ${simrunner_tests_dir}/TestHost.cpp
    LIBS SimRunnerCore Qt5::Network)
  target_include_directories(SimRunnerBuildBench PRIVATE ${simrunner_tests_dir})
  target_compile_definitions(SimRunnerBuildBench PRIVATE SIMRUNNER_TINYCC_DIR="${LOOMWRIGHT_DATA_DIR}/TinyCC")
  add_dependencies(SimRunnerBuildBench DataFolder)
endif()
