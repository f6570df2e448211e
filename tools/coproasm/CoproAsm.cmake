# coproasm_assemble(<name>
#   SOURCE <file>             the program source
#   GENERATION <1|2|3>        chip generation (encoding and the GEN constant)
#   [SYMBOL <c-name>]         name of the C array (default <name>)
#   [DEFINES NAME=VALUE ...]  constants for .if sections
#   [INCLUDE_DIRS <dir> ...]  folders searched by .include
#   [OUT_SOURCES <var>])      receives the generated .c and .h
#
# Assembles at build time into ${CMAKE_CURRENT_BINARY_DIR}/<name>.c and .h
# (the image as `const uint16_t <symbol>[]` with <symbol>_words and
# <symbol>_used), plus <name>.lst, re-running when the source or any file it
# includes changes. Add the .c to a target's sources and put
# ${CMAKE_CURRENT_BINARY_DIR} on its include path.
# Ninja rewrites the dependency file's absolute paths for us (CMP0116).
cmake_policy(PUSH)
if(POLICY CMP0116)
  cmake_policy(SET CMP0116 NEW)
endif()
function(coproasm_assemble name)
  cmake_parse_arguments(ARG "" "SOURCE;GENERATION;SYMBOL;OUT_SOURCES" "DEFINES;INCLUDE_DIRS" ${ARGN})
  if(NOT ARG_SOURCE OR NOT ARG_GENERATION)
    message(FATAL_ERROR "coproasm_assemble(${name}): SOURCE and GENERATION are required")
  endif()
  if(NOT ARG_SYMBOL)
    set(ARG_SYMBOL ${name})
  endif()
  get_filename_component(source ${ARG_SOURCE} ABSOLUTE)
  set(out_c ${CMAKE_CURRENT_BINARY_DIR}/${name}.c)
  set(out_h ${CMAKE_CURRENT_BINARY_DIR}/${name}.h)
  set(out_lst ${CMAKE_CURRENT_BINARY_DIR}/${name}.lst)
  set(out_d ${CMAKE_CURRENT_BINARY_DIR}/${name}.d)
  set(args -g ${ARG_GENERATION} --symbol ${ARG_SYMBOL})
  foreach(d IN LISTS ARG_DEFINES)
    list(APPEND args -D ${d})
  endforeach()
  foreach(dir IN LISTS ARG_INCLUDE_DIRS)
    get_filename_component(dir ${dir} ABSOLUTE)
    list(APPEND args -I ${dir})
  endforeach()
  add_custom_command(
    OUTPUT ${out_c} ${out_h} ${out_lst}
    COMMAND $<TARGET_FILE:coproasm> ${args}
            --c-source ${out_c} --c-header ${out_h} --listing ${out_lst}
            --depfile ${out_d} --stats ${source}
    DEPENDS coproasm ${source}
    DEPFILE ${out_d}
    COMMENT "Assembling coprocessor program ${name}"
    VERBATIM)
  set_source_files_properties(${out_c} ${out_h} PROPERTIES GENERATED TRUE)
  if(ARG_OUT_SOURCES)
    set(${ARG_OUT_SOURCES} ${out_c} ${out_h} PARENT_SCOPE)
  endif()
endfunction()
cmake_policy(POP)
