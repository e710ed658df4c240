set(CORVEXA_SOURCES
  output_dlg.cpp
  destination_dlg.cpp
  copies_dlg.cpp
  path_edit_dlg.cpp
  job_preview_widget.cpp
)
