# The host link's benchmark. It drives a live preview against the real
# runner and borrows the preview set-up of the host link's tests.
if(TARGET SimPortal AND TARGET SimPortalTests)
  set(simportal_tests_dir ${PROJECT_SOURCE_DIR}/simulation/simportal/tests)

  # Latency from a property edit of a previewed widget to the first frame
  # the designer receives with the changed pixels, at 800×480: median and
  # 99th percentile. Goal: median under 30 ms.
  loomwright_add_benchmark(SimPortalEditLatencyBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/simportal/EditLatencyBench.cpp
      ${simportal_tests_dir}/PortalTestKit.h ${simportal_tests_dir}/PortalTestKit.cpp
      ${simportal_tests_dir}/LivePreview.h ${simportal_tests_dir}/LivePreview.cpp
    LIBS SimPortal SimWire Codesmith Headerscan Stagecore Flowcore Workcore Qt5::Widgets GTest::gtest)
  target_include_directories(SimPortalEditLatencyBench PRIVATE ${simportal_tests_dir})
  target_compile_definitions(SimPortalEditLatencyBench PRIVATE
    LOOMWRIGHT_FRAMEWORK_DIR="${PROJECT_SOURCE_DIR}/distrib/Libraries/VX_Kro_Framework"
    LOOMWRIGHT_LIBRARIES_DIR="${PROJECT_SOURCE_DIR}/distrib/Libraries"
    SIMPORTAL_STUB_RUNNER="$<TARGET_FILE:SimPortalStubRunner>"
    SIMRUNNER_PROGRAM="$<TARGET_FILE:SimRunner>"
    SIMRUNNER_TINYCC_DIR="${LOOMWRIGHT_DATA_DIR}/TinyCC")
  add_dependencies(SimPortalEditLatencyBench SimRunner DataFolder)
endif()
