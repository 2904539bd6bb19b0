# bench_totali times the document totals, which live in the documents folder.
target_link_libraries(bench_totali PRIVATE quindaro_documents)
