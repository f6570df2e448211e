# Document models: a realistic large logic document (100,000 nodes, 50,000
# wires) loaded, and handed to a file link of a project.
if(TARGET Flowcore AND TARGET Workcore)
  loomwright_add_benchmark(LogicDocumentBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/LogicDocumentBench.cpp
    LIBS Flowcore Workcore Qt5::Gui)
endif()
