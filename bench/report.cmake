# bench_report runs the report engine over the shipped invoice template.
target_link_libraries(bench_report PRIVATE quindaro_reports)
target_include_directories(bench_report PRIVATE "${PROJECT_SOURCE_DIR}/tests")
add_dependencies(bench_report quindaro_resources)
