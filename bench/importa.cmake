# The supplier-list import's benchmark drives its window.
target_link_libraries(bench_importa PRIVATE quindaro_lists)
