# The logic editor: opening a document of 2,000 nodes and 3,000 wires (goal
# under 1 s) and a full repaint of the view at zoom 1 (goal under 50 ms).
# Borrows the widget-test kit for its catalogue and documents.
if(TARGET Flowpane AND TARGET PanelTestKit)
  loomwright_add_benchmark(FlowpaneLogicEditorBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/flowpane/LogicEditorBench.cpp
    LIBS Flowpane PanelTestKit)
endif()
