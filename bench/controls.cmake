# The styled controls' painting: the main window repainted whole at three sizes, one tool button
# turning hot and back, and a form of styled controls against the same form of standard ones.
add_executable(bench_controls "${CMAKE_CURRENT_LIST_DIR}/controls.cpp")
target_link_libraries(bench_controls PRIVATE app_lib platform_display benchmark::benchmark)
