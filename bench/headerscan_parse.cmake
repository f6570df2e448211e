# Header parser throughput: a 5,000-line annotated header read into the
# catalogue (goal: at least 20 MB/s).
loomwright_add_benchmark(headerscan_parse_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/codegen/HeaderScanBench.cpp
  LIBS Headerscan)
