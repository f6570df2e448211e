# The designer's main window opening a project of 100 documents from disk
# until the simulation host has been handed every generated source.
if(TARGET DesignerShell)
  loomwright_add_benchmark(ProjectOpenBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ProjectOpenBench.cpp
    LIBS DesignerShell Qt5::Widgets)
endif()
