# Source generation: a document of 200 nodes turned into header and source
# text; the goal is 2,000 documents per second.
if(TARGET Codesmith AND TARGET Headerscan)
  loomwright_add_benchmark(CodesmithGenerateBench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/codesmith/CodesmithGenerateBench.cpp
    LIBS Codesmith Headerscan Qt5::Gui)
  target_compile_definitions(CodesmithGenerateBench PRIVATE
    LOOMWRIGHT_FRAMEWORK_DIR="${PROJECT_SOURCE_DIR}/distrib/Libraries/VX_Kro_Framework")
endif()
