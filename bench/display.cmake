# The program on a real X server: start to first painted frame, repaint after a resize, idle CPU,
# threads and memory, with plain framebuffer window surfaces against SDL's software OpenGL. Frames
# are seen through the server's damage reports (libxdamage); bare clients that only fill their
# windows (through shared memory, libxext, or by the server) give the floor beside them.
pkg_check_modules(BENCH_X11 REQUIRED IMPORTED_TARGET x11 xext xdamage)
add_executable(bench_display "${CMAKE_CURRENT_LIST_DIR}/display.cpp")
target_link_libraries(bench_display PRIVATE PkgConfig::BENCH_X11)
target_compile_definitions(bench_display PRIVATE FARROWDEX_PATH="$<TARGET_FILE:farrowdex>")
add_dependencies(bench_display farrowdex)
