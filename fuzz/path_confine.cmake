vuma_add_fuzzer(path_confine SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/path_confine.cpp
                DEPS vuma_core_base)
