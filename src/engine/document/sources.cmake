set(CORVEXA_SOURCES corvexa_doc.cpp doc_changes.cpp open_document.cpp open_bitmap.cpp title.cpp save_document.cpp test_card.cpp link_loader.cpp)
