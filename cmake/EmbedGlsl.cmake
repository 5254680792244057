# kyvi_embed_glsl(<target> <namespace> <file.glsl>...)
# Turns each GLSL file into a C++ constant `<namespace>::<stem>` (std::string_view)
# declared in a generated header `<target>_glsl.h`, so shader text lives in .glsl
# files but ships inside the binary.
set(KYVI_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedGlslFile.cmake)

function(kyvi_embed_glsl target ns)
  set(gen_dir ${CMAKE_CURRENT_BINARY_DIR}/glsl_gen)
  set(header ${gen_dir}/${target}_glsl.h)
  set(sources)
  set(decls "")
  foreach(file ${ARGN})
    get_filename_component(abs ${file} ABSOLUTE)
    get_filename_component(stem ${file} NAME_WE)
    set(out ${gen_dir}/${target}_${stem}.cpp)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -DIN=${abs} -DOUT=${out} -DNS=${ns} -DNAME=${stem}
              -P ${KYVI_EMBED_SCRIPT}
      DEPENDS ${abs} ${KYVI_EMBED_SCRIPT}
      COMMENT "Embedding ${file}")
    list(APPEND sources ${out})
    string(APPEND decls "extern const std::string_view ${stem};\n")
  endforeach()
  file(WRITE ${header}.in
    "// Generated: embedded GLSL sources.\n#pragma once\n#include <string_view>\nnamespace ${ns} {\n${decls}}\n")
  configure_file(${header}.in ${header} COPYONLY)
  target_sources(${target} PRIVATE ${sources})
  target_include_directories(${target} PUBLIC ${gen_dir})
endfunction()
