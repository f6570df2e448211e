# The document tabs: following a project of 100 open documents (pages,
# widgets, applications, actors and logic) builds all its tabs (part of the
# goal of opening a project of 100 documents to its first frame in under 2 s).
# Borrows the widget-test kit for its catalogue and documents.
if(TARGET DesignerEditors AND TARGET PanelTestKit)
  loomwright_add_benchmark(EditorTabsBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/editors/EditorTabsBench.cpp
    LIBS DesignerEditors PanelTestKit)
endif()
