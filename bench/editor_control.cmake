# The editor control at 1280x1024 over large texts: full repaint, page scroll, a typed character
# with its repaint, and word-wrapping the whole text at a new width.
add_executable(bench_editor_control "${CMAKE_CURRENT_LIST_DIR}/editor_control.cpp")
target_link_libraries(bench_editor_control PRIVATE editor_control platform_display benchmark::benchmark)
