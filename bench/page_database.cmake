# Saving and reading a page database of 10,000 pages of 5 KB text each. The database's own sources
# are compiled in so that the benchmark needs only the libraries they use, not the whole program.
add_executable(bench_page_database "${CMAKE_CURRENT_LIST_DIR}/page_database.cpp"
    "${PROJECT_SOURCE_DIR}/app/document/page_database.cpp" "${PROJECT_SOURCE_DIR}/app/document/xml_escaping.cpp"
    "${PROJECT_SOURCE_DIR}/app/common/helpers.cpp")
target_link_libraries(bench_page_database PRIVATE platform_core platform_xml platform_graphics platform_system
    webread_unicode support benchmark::benchmark)
