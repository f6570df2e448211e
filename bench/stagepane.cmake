# The screen editor: dragging a selection of 50 widgets over a page of 500
# widgets, time per mouse move (goal under 8 ms). Borrows the widget-test kit
# for its catalogue and documents.
if(TARGET Stagepane AND TARGET PanelTestKit)
  loomwright_add_benchmark(StagepaneDragBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/stagepane/DragBench.cpp
    LIBS Stagepane PanelTestKit)
endif()
