# Called by kyvi_embed_glsl: writes one GLSL file as a C++ string constant.
file(READ ${IN} text)
# A raw string literal keeps the text byte for byte; the delimiter cannot occur in GLSL.
file(WRITE ${OUT} "#include <string_view>\nnamespace ${NS} {\nextern const std::string_view ${NAME};\nconst std::string_view ${NAME} = R\"kyviglsl(${text})kyviglsl\";\n}\n")
