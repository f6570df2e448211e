# The image conversion of an 800×480 PNG into every chip format, against
# decoding the same PNG twice with Qt. Goal: each conversion is faster than
# the two decodes. The tools' work is measured in process (load, encode,
# compress, as rasterkit and texsquash do it); the whole BitmapConverter
# run, with its two process starts, is measured beside it.
if(TARGET ImageTools AND TARGET BitmapConverter)
  loomwright_add_benchmark(ConvertersBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/converters/ConvertersBench.cpp
    LIBS ImageTools Qt5::Gui)
  target_compile_definitions(ConvertersBench PRIVATE BITMAPCONVERTER="$<TARGET_FILE:BitmapConverter>")
  add_dependencies(ConvertersBench BitmapConverter rasterkit texsquash)
endif()
