# Scanning generated sites served by nginx on loopback: the program's scan window against wget,
# httrack and a plain libcurl client.
pkg_check_modules(BENCH_CURL REQUIRED IMPORTED_TARGET libcurl)
add_executable(bench_site_scan "${CMAKE_CURRENT_LIST_DIR}/site_scan.cpp")
target_link_libraries(bench_site_scan PRIVATE app_lib platform_display platform_testing PkgConfig::BENCH_CURL benchmark::benchmark)
