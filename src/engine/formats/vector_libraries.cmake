# dxflib reads DXF files; only engine/formats/dxf/ includes its headers.
pkg_check_modules(DXFLIB IMPORTED_TARGET dxflib)
if(DXFLIB_FOUND)
  target_link_libraries(engine PUBLIC PkgConfig::DXFLIB)
else()
  target_include_directories(engine PRIVATE /usr/include/dxflib)
  target_link_libraries(engine PUBLIC dxflib)
endif()
# expat checks and plans SVG documents; zlib inflates ".svgz" files.
find_package(EXPAT REQUIRED)
find_package(ZLIB REQUIRED)
target_link_libraries(engine PUBLIC EXPAT::EXPAT ZLIB::ZLIB)
