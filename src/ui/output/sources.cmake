set(CORVEXA_SOURCES
  output_dialog.cpp
  destination_dialog.cpp
  copies_dialog.cpp
  path_edit_dialog.cpp
  job_preview_widget.cpp
)
