# Scanning a 2,000-page site served by nginx on loopback: our scan against wget and httrack. The
# scan's own sources are compiled in so that the benchmark needs only the libraries they use.
add_executable(bench_site_scan "${CMAKE_CURRENT_LIST_DIR}/site_scan.cpp"
    "${PROJECT_SOURCE_DIR}/app/site_scanner.cpp" "${PROJECT_SOURCE_DIR}/app/scan_download.cpp"
    "${PROJECT_SOURCE_DIR}/app/page_database.cpp" "${PROJECT_SOURCE_DIR}/app/xml_escaping.cpp"
    "${PROJECT_SOURCE_DIR}/app/helpers.cpp")
target_link_libraries(bench_site_scan PRIVATE platform_core platform_xml platform_graphics platform_system
    platform_display webread_unicode webread_uri webread_html webread_http support benchmark::benchmark)
