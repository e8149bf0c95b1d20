# The raster operations against pixman's nearest operations (pixman is a
# benchmark-only dependency).
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
vuma_add_bench(raster_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/raster_bench.cpp
               DEPS vuma_render PkgConfig::PIXMAN)
