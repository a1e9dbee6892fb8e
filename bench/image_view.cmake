# The image view's frames: a photo-sized picture zoomed to fit a 1000 x 750 view and scrolled one
# step at 100 %, at several picture sizes, beside the image core's own scaled drawing of the same area.
add_executable(bench_image_view "${CMAKE_CURRENT_LIST_DIR}/image_view.cpp")
target_link_libraries(bench_image_view PRIVATE image_views platform_display benchmark::benchmark)
