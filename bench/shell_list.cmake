# Listing a folder of 1,000, 10,000 and 20,000 files in the shell list (filled, sorted, painted), beside
# "ls -l" listing the same folder.
add_executable(bench_shell_list "${CMAKE_CURRENT_LIST_DIR}/shell_list.cpp")
target_link_libraries(bench_shell_list PRIVATE controls_shell platform_display benchmark::benchmark)
