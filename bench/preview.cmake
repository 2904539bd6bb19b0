# The preview benchmark draws through the print-preview library.
target_link_libraries(bench_preview PRIVATE Pagora)
