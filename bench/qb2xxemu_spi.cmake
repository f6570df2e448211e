# SPI write throughput of the emulated chip: bursts into RAM_G and appends to
# the command ring.
loomwright_add_benchmark(qb2xxemu_spi_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/emulator/SpiThroughputBench.cpp
  LIBS qb2xxemu_static)
set_target_properties(qb2xxemu_spi_bench PROPERTIES AUTOMOC OFF AUTORCC OFF AUTOUIC OFF)
