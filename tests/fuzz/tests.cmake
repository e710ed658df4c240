# Replays the fuzz findings and seeds of every reader under the sanitizers.
set(CORVEXA_FUZZ_MODE replay)
corvexa_include(${CMAKE_SOURCE_DIR}/fuzz/targets.cmake)
