# Filling the tree view with 10,000 and 100,000 pages: time per page at both sizes.
add_executable(bench_tree_view "${CMAKE_CURRENT_LIST_DIR}/tree_view.cpp")
target_link_libraries(bench_tree_view PRIVATE platform_display platform_stdctrls benchmark::benchmark)
