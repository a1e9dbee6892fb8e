# Tokenizer throughput with the links and title plugins, against gumbo on the same pages.
pkg_check_modules(GUMBO REQUIRED IMPORTED_TARGET gumbo)
add_executable(bench_html_tokenizer "${CMAKE_CURRENT_LIST_DIR}/html_tokenizer.cpp")
target_link_libraries(bench_html_tokenizer PRIVATE webread_html benchmark::benchmark PkgConfig::GUMBO)
