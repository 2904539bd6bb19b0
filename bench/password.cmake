# bench_password times the login's hash against OpenSSL's own PBKDF2 and the
# program's start-up, so it needs the shell and OpenSSL, and the program.
target_link_libraries(bench_password PRIVATE quindaro_shell OpenSSL::Crypto Qt6::Network)
add_dependencies(bench_password quindaro)
