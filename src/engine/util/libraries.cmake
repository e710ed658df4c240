# SHA-256 of pictures through libcrypto.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_link_libraries(engine PRIVATE OpenSSL::Crypto)
