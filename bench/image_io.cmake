# The image I/O component's JPEG and PNG paths against the reference tools (djpeg, cjpeg) and libpng's
# simplified reader on the same files in the same run.
find_package(PNG REQUIRED)
add_executable(bench_image_io "${CMAKE_CURRENT_LIST_DIR}/image_io.cpp")
target_link_libraries(bench_image_io PRIVATE image_formats PNG::PNG benchmark::benchmark)
