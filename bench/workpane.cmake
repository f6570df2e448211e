# The project browser: building its tree for a project of 500 files and
# 20,000 objects (goal under 200 ms), and renaming one file in it.
if(TARGET Workpane AND TARGET PanelTestKit)
  loomwright_add_benchmark(ProjectBrowserBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/workpane/ProjectBrowserBench.cpp
    LIBS Workpane PanelTestKit PromptLayer)
endif()
