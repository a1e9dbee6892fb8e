add_executable(bench_project_save "${CMAKE_CURRENT_LIST_DIR}/project_save.cpp")
target_link_libraries(bench_project_save PRIVATE app_lib platform_display benchmark::benchmark)
