vuma_add_fuzzer(format_slots SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/format_slots.cpp DEPS vuma_script_modules)
