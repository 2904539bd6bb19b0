# The document search benchmark opens the search window of the documents.
target_link_libraries(bench_ricerca_documenti PRIVATE quindaro_documents Qt6::Test)
