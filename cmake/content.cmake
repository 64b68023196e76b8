# The static data file: the builder in tools/ turns the authored sources in content/ into
# dv.dat beside the executable and a header with its SHA-256, which only data/data_digest.cpp
# includes. The header is listed among the game sources, so the game library waits for it and
# a content edit rebuilds that one file.
add_executable(dvdat_build ${DV_ROOT}/tools/dvdat_build.cpp ${DV_ROOT}/core/sha256.cpp)
target_include_directories(dvdat_build PRIVATE ${DV_ROOT})
set_target_properties(dvdat_build PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

file(GLOB DV_CONTENT_FILES CONFIGURE_DEPENDS "${DV_ROOT}/content/*.tsv")
set(DV_DATA_FILE ${CMAKE_BINARY_DIR}/dv.dat)
set(DV_DIGEST_HEADER ${CMAKE_BINARY_DIR}/generated/dv_data_digest.h)
add_custom_command(
  OUTPUT ${DV_DATA_FILE} ${DV_DIGEST_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND dvdat_build ${DV_ROOT}/content ${DV_DATA_FILE} ${DV_DIGEST_HEADER}
  DEPENDS dvdat_build ${DV_CONTENT_FILES}
  COMMENT "Building dv.dat from content/"
  VERBATIM)
add_custom_target(dv_content DEPENDS ${DV_DATA_FILE} ${DV_DIGEST_HEADER})
list(APPEND DV_GAME_SOURCES ${DV_DIGEST_HEADER})
