# Reading pages in the site scan: the generated 2,000-page site answered from memory, no network, so
# that the figure is the scan's own cost per page. The scan's sources are compiled in, as for
# bench_site_scan.
add_executable(bench_scan_read "${CMAKE_CURRENT_LIST_DIR}/scan_read.cpp"
    "${PROJECT_SOURCE_DIR}/app/scan/site_scanner.cpp" "${PROJECT_SOURCE_DIR}/app/document/page_database.cpp"
    "${PROJECT_SOURCE_DIR}/app/document/xml_escaping.cpp" "${PROJECT_SOURCE_DIR}/app/common/helpers.cpp")
target_link_libraries(bench_scan_read PRIVATE platform_core platform_xml webread_unicode webread_uri webread_html
    support benchmark::benchmark)
