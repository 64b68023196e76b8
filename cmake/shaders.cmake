# The built-in shader text: the packer in tools/ joins the GLSL sources of render/shaders,
# packs them in the game's LZ format and writes a header that only render/gfx_shaders.cpp
# includes. The header is listed among the game sources, so the game library waits for it and
# a shader edit rebuilds that one file.
add_executable(shader_pack ${DV_ROOT}/tools/shader_pack.cpp ${DV_ROOT}/core/lz.cpp)
target_include_directories(shader_pack PRIVATE ${DV_ROOT})
set_target_properties(shader_pack PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

file(GLOB DV_SHADER_FILES CONFIGURE_DEPENDS "${DV_ROOT}/render/shaders/*.glsl")
set(DV_SHADER_HEADER ${CMAKE_BINARY_DIR}/generated/dv_shaders.h)
add_custom_command(
  OUTPUT ${DV_SHADER_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND shader_pack ${DV_ROOT}/render/shaders ${DV_SHADER_HEADER}
  DEPENDS shader_pack ${DV_SHADER_FILES}
  COMMENT "Packing the shader text from render/shaders/"
  VERBATIM)
add_custom_target(dv_shaders DEPENDS ${DV_SHADER_HEADER})
list(APPEND DV_GAME_SOURCES ${DV_SHADER_HEADER})
