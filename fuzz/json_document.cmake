vuma_add_fuzzer(json_document SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/json_document.cpp DEPS vuma_core_base)
