# The headers the program and the machine link share (no sources to compile).
set(CORVEXA_SOURCES
  nodes.h
  job_blocks.h
  dravikon.h
  work_method.h
  point_command.h
  number_text.h
)
