# Saving and reading a page database of 10,000 pages of 5 KB text each.
add_executable(bench_page_database "${CMAKE_CURRENT_LIST_DIR}/page_database.cpp")
target_link_libraries(bench_page_database PRIVATE app_document webread_unicode benchmark::benchmark)
