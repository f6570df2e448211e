# The data folder's TinyCC/ folder, laid out from Debian's tcc and libtcc
# packages: include/ with the compiler's own headers, libtcc1.a (also in
# lib/), and the emulator's public C headers (qb2xxemu.h and the flash
# header it includes) side by side in include/, where every program the
# runner compiles finds them, as an installed copy would have them.
find_path(TINYCC_RUNTIME_DIR libtcc1.a
  PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/tcc /usr/lib/x86_64-linux-gnu/tcc /usr/lib/tcc /usr/local/lib/tcc
  NO_DEFAULT_PATH)
if(NOT TINYCC_RUNTIME_DIR)
  message(FATAL_ERROR "libtcc1.a not found: install the tcc package (scripts/ensure-packages.sh)")
endif()

set(tinycc_out ${LOOMWRIGHT_DATA_DIR}/TinyCC)
file(GLOB tinycc_headers LIST_DIRECTORIES false ${TINYCC_RUNTIME_DIR}/include/*.h)
set(tinycc_inputs
  ${TINYCC_RUNTIME_DIR}/libtcc1.a
  ${PROJECT_SOURCE_DIR}/emulator/include/qb2xxemu.h
  ${PROJECT_SOURCE_DIR}/emulator/include/qb2xxemu_flash.h
  ${tinycc_headers})
set(tinycc_outputs
  ${tinycc_out}/libtcc1.a
  ${tinycc_out}/lib/libtcc1.a
  ${tinycc_out}/include/qb2xxemu.h
  ${tinycc_out}/include/qb2xxemu_flash.h)
foreach(header IN LISTS tinycc_headers)
  get_filename_component(name ${header} NAME)
  list(APPEND tinycc_outputs ${tinycc_out}/include/${name})
endforeach()

add_custom_command(
  OUTPUT ${tinycc_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${tinycc_out}/include ${tinycc_out}/lib
  COMMAND ${CMAKE_COMMAND} -E copy ${TINYCC_RUNTIME_DIR}/libtcc1.a ${tinycc_out}/libtcc1.a
  COMMAND ${CMAKE_COMMAND} -E copy ${TINYCC_RUNTIME_DIR}/libtcc1.a ${tinycc_out}/lib/libtcc1.a
  COMMAND ${CMAKE_COMMAND} -E copy ${tinycc_headers} ${tinycc_out}/include/
  COMMAND ${CMAKE_COMMAND} -E copy
    ${PROJECT_SOURCE_DIR}/emulator/include/qb2xxemu.h
    ${PROJECT_SOURCE_DIR}/emulator/include/qb2xxemu_flash.h
    ${tinycc_out}/include/
  DEPENDS ${tinycc_inputs}
  COMMENT "Data folder: TinyCC/"
  VERBATIM)
add_custom_target(TinyCCFolder ALL DEPENDS ${tinycc_outputs})
add_dependencies(DataFolder TinyCCFolder)
