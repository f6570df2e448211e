# Property browser: the rows of an object with 200 properties.
if(TARGET Fieldpane AND TARGET PanelTestKit)
  loomwright_add_benchmark(PropertyBrowserBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/PropertyBrowserBench.cpp
    LIBS Fieldpane PanelTestKit)
endif()
