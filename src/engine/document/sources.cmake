set(CORVEXA_SOURCES corvexa_doc.cpp open_document.cpp open_bitmap.cpp link_loader.cpp)
