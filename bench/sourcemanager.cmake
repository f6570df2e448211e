# Source manager: a project of 100 documents opened and generated from
# scratch, and one property edit to the hand-over of its two files.
if(TARGET DesignerSources)
  loomwright_add_benchmark(SourceManagerBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/SourceManagerBench.cpp
    LIBS DesignerSources Workcore Flowcore Stagecore Codesmith Headerscan ProblemLog Qt5::Widgets)
  target_compile_definitions(SourceManagerBench PRIVATE
    LOOMWRIGHT_FRAMEWORK_DIR="${PROJECT_SOURCE_DIR}/distrib/Libraries/VX_Kro_Framework")
endif()
