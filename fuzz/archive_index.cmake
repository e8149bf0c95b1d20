vuma_add_fuzzer(archive_index SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/archive_index.cpp DEPS vuma_core_base)
