# kyvi_embed_glsl(<target> <namespace> <file.glsl>...)
# Turns each GLSL file into a C++ constant `<namespace>::<stem>` (std::string_view)
# declared in a generated header `<target>_glsl.h`, so shader text lives in .glsl
# files but ships inside the binary. Several calls for one target (from several
# folders) add to the same header.

function(kyvi_embed_glsl target ns)
  get_target_property(target_dir ${target} BINARY_DIR)
  set(gen_dir ${target_dir}/glsl_gen)
  set(header ${gen_dir}/${target}_glsl.h)
  set(sources)
  set(decls "")
  foreach(file ${ARGN})
    get_filename_component(abs ${file} ABSOLUTE)
    get_filename_component(stem ${file} NAME_WE)
    set(out ${gen_dir}/${target}_${ns}_${stem}.cpp)
    # Generated at configure time (CMake re-runs when the .glsl changes), so
    # any folder may embed into any target.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${abs})
    file(READ ${abs} text)
    file(WRITE ${out}.in "#include <string_view>\nnamespace ${ns} {\nextern const std::string_view ${stem};\nconst std::string_view ${stem} = R\"kyviglsl(${text})kyviglsl\";\n}\n")
    configure_file(${out}.in ${out} COPYONLY)
    list(APPEND sources ${out})
    string(APPEND decls "namespace ${ns} { extern const std::string_view ${stem}; }\n")
  endforeach()
  set_property(GLOBAL APPEND_STRING PROPERTY KYVI_GLSL_DECLS_${target} "${decls}")
  # The header is written once, when the whole project has been read: written
  # after each call, a re-run of CMake would first write a shorter header, then
  # the full one again, and every file including it would rebuild.
  get_property(deferred GLOBAL PROPERTY KYVI_GLSL_DEFERRED_${target})
  if(NOT deferred)
    set_property(GLOBAL PROPERTY KYVI_GLSL_DEFERRED_${target} TRUE)
    # EVAL so that the arguments are taken now; a deferred call reads variables late.
    cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]]
      CALL _kyvi_write_glsl_header [[${target}]] [[${header}]])")
  endif()
  target_sources(${target} PRIVATE ${sources})
  target_include_directories(${target} PUBLIC ${gen_dir})
endfunction()

function(_kyvi_write_glsl_header target header)
  get_property(all GLOBAL PROPERTY KYVI_GLSL_DECLS_${target})
  file(WRITE ${header}.in "// Generated: embedded GLSL sources.\n#pragma once\n#include <string_view>\n${all}")
  configure_file(${header}.in ${header} COPYONLY)
endfunction()
