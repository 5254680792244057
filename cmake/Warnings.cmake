# Warnings for our own targets only (fetched or system code is not ours to fix).
function(kyvi_warnings target)
  if(MSVC)
    target_compile_options(${target} PRIVATE /W4 $<$<BOOL:${KYVI_WERROR}>:/WX>)
  else()
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow
      -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor -Wold-style-cast
      -Woverloaded-virtual $<$<BOOL:${KYVI_WERROR}>:-Werror>)
  endif()
endfunction()
