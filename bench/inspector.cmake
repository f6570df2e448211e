# The display-list inspector following frames: identical, partly changed and
# recorded ones.
if(TARGET DesignerInspector)
  add_executable(InspectorBench ${CMAKE_CURRENT_LIST_DIR}/inspector/InspectorBench.cpp)
  target_link_libraries(InspectorBench PRIVATE DesignerInspector Qt5::Widgets benchmark::benchmark)
  set_target_properties(InspectorBench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endif()
