# The toolchain build: a clean desktop build of a 100-document project with
# the widget libraries, beside make -j of the same sources.
if(TARGET DesignerBuild)
  loomwright_add_benchmark(DesignerBuildBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/designerbuild/CleanBuildBench.cpp
    LIBS DesignerBuild DesignerSources Workcore Flowcore Stagecore Codesmith Headerscan ProblemLog Qt5::Widgets)
  target_compile_definitions(DesignerBuildBench PRIVATE
    LOOMWRIGHT_SHIPPED_SETTINGS="${PROJECT_SOURCE_DIR}/distrib/Settings/"
    LOOMWRIGHT_DATA_LIBRARIES="${LOOMWRIGHT_DATA_DIR}/Libraries/")
  add_dependencies(DesignerBuildBench DataFolder)
endif()
