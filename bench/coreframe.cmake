# Object trees: build, save and load a tree of 100,000 objects.
if(TARGET Coreframe)
  loomwright_add_benchmark(CoreframeTreeBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CoreframeTreeBench.cpp
    LIBS Coreframe)
endif()
