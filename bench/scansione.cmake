# bench_scansione drives the document rows grid through its editor.
target_link_libraries(bench_scansione PRIVATE quindaro_documents Qt6::Test)
