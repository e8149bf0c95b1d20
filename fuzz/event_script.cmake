vuma_add_fuzzer(event_script SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/event_script.cpp DEPS vuma_platform)
