# dxflib reads DXF files; only engine/formats/dxf/ includes its headers.
pkg_check_modules(DXFLIB IMPORTED_TARGET dxflib)
if(DXFLIB_FOUND)
  target_link_libraries(engine PUBLIC PkgConfig::DXFLIB)
else()
  target_include_directories(engine PRIVATE /usr/include/dxflib)
  target_link_libraries(engine PUBLIC dxflib)
endif()
