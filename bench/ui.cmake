# Full repaint of an 800x600 form with 50 controls, and program start to first painted frame.
add_executable(bench_ui "${CMAKE_CURRENT_LIST_DIR}/ui.cpp")
target_link_libraries(bench_ui PRIVATE platform_display benchmark::benchmark)
