# Resampling, quantizing and rendering of photo-sized pictures, side by side with ImageMagick
# (single-threaded, same filter) and pngquant when they are installed.
add_executable(bench_image_proc "${CMAKE_CURRENT_LIST_DIR}/image_proc.cpp")
target_link_libraries(bench_image_proc PRIVATE image_core benchmark::benchmark)
target_compile_definitions(bench_image_proc PRIVATE TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/image/core/tests/data")
