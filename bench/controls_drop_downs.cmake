# The styled controls that drop down or list a lot: the font combo filled from fontconfig, the colour
# picker dropping down, and a page of a 1,000-node tree repainted, each beside the standard control.
add_executable(bench_controls_drop_downs "${CMAKE_CURRENT_LIST_DIR}/controls_drop_downs.cpp")
target_link_libraries(bench_controls_drop_downs PRIVATE controls platform_display benchmark::benchmark)
