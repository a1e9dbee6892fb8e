# Reading pages in the site scan: the generated 2,000-page site answered from memory, no network, so
# that the figure is the scan's own cost per page.
add_executable(bench_scan_read "${CMAKE_CURRENT_LIST_DIR}/scan_read.cpp")
target_link_libraries(bench_scan_read PRIVATE app_scan platform_testing benchmark::benchmark)
