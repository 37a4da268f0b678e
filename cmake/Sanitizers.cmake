if(TORVEX_SANITIZE)
  # float-cast-overflow is not part of "undefined" in g++: a float too large for its integer is undefined too.
  add_compile_options(-fsanitize=address,undefined,float-cast-overflow -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined,float-cast-overflow)
  add_link_options(-fsanitize=address,undefined,float-cast-overflow)
endif()
