# Compile options of a fuzzing build (MIRAGE_FUZZ=ON): everything is built with clang for
# libFuzzer's coverage and under AddressSanitizer and UndefinedBehaviorSanitizer, so that a fault
# anywhere in the runtime stops the fuzzer (but for the raster kernels, see src/mirage/); only the
# fuzz targets link libFuzzer itself.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "MIRAGE_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
endif()
if(MIRAGE_SANITIZE)
  message(FATAL_ERROR "MIRAGE_FUZZ brings its own sanitizers; leave MIRAGE_SANITIZE off")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
  -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined)
