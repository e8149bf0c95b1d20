vuma_add_fuzzer(archive_file SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/archive_file.cpp
                ${PROJECT_SOURCE_DIR}/tools/arc-pack/archive_read.cpp DEPS vuma_core_base)
