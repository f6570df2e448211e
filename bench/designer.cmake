# The designer from process start to its first painted window.
if(TARGET Loomwright)
  loomwright_add_benchmark(DesignerStartupBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/DesignerStartupBench.cpp
    LIBS Qt5::Core)
  target_compile_definitions(DesignerStartupBench PRIVATE LOOMWRIGHT_DESIGNER="$<TARGET_FILE:Loomwright>")
  add_dependencies(DesignerStartupBench Loomwright)
endif()
