/* Built into every target of the sanitized build (CORVEXA_SANITIZE).
 * The leak check at exit of GCC 12's AddressSanitizer misreads the dynamic TLS
 * blocks glibc 2.36 hands out to dlopen'ed libraries (the machine link, Qt's
 * plugins): it records ranges such as 0xa54..0x100001b56 and its tracer dies on
 * them ("Tracer caught signal 11"), depending only on how the heap happens to be
 * laid out. Not tracking those blocks keeps the check: a pointer held only there
 * would show as a leak, never hide one. ASAN_OPTIONS still adds to this. */
__attribute__((visibility("default"), used)) const char* __asan_default_options(void) {
    return "intercept_tls_get_addr=0";
}
