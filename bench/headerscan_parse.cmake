# Header parser throughput: a 5,000-line annotated header and a 10 MB one
# of mostly image cell functions read into the catalogue (goal: at least
# 20 MB/s, with memory in proportion to the catalogue).
loomwright_add_benchmark(headerscan_parse_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codegen/HeaderScanBench.cpp
  LIBS Headerscan)
