# A folder of 12-megapixel JPEG photographs filled into the thumbnail view on the desktop display,
# beside vipsthumbnail and ImageMagick's convert making the same thumbnails on the same cores.
add_executable(bench_thumbnails "${CMAKE_CURRENT_LIST_DIR}/thumbnails.cpp")
target_link_libraries(bench_thumbnails PRIVATE image_views platform_display)
