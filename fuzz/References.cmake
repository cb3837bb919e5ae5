# The slow references that the readers of outside input are held to, written from the reading
# rules. The fuzz targets ask them on every input and the unit tests' case tables ask them too,
# so they need neither clang nor libFuzzer nor the JSON library.
set(tovrani_reference_sources
    ${CMAKE_CURRENT_LIST_DIR}/JsonReference.cpp ${CMAKE_CURRENT_LIST_DIR}/JsonReference.h
    ${CMAKE_CURRENT_LIST_DIR}/VaultJsonReference.cpp ${CMAKE_CURRENT_LIST_DIR}/VaultJsonReference.h
    ${CMAKE_CURRENT_LIST_DIR}/ManifestReference.cpp ${CMAKE_CURRENT_LIST_DIR}/ManifestReference.h
    ${CMAKE_CURRENT_LIST_DIR}/CardReference.cpp ${CMAKE_CURRENT_LIST_DIR}/CardReference.h)
