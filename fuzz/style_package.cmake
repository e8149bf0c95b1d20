vuma_add_fuzzer(style_package SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/style_package.cpp DEPS vuma_ui vuma_render vuma_platform_render vuma_core_app)
