# The extra fields of the records are kept as JSON (nlohmann's header-only library).
target_link_libraries(engine PUBLIC nlohmann_json::nlohmann_json)
