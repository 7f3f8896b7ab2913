# zarvo_text_module(<name> <output folder>)
# The text module: the tool textbundle merges every <folder>/texts.txt and every
# <folder>/resources/dialogs.txt (dialog templates) of the source tree into one resource bundle,
# embedded as data in the shared library <name>.so in <output folder> (the program's folder). The
# build fails when two catalogues define one number.
function(zarvo_text_module name outdir)
  add_executable(textbundle
    ${CMAKE_SOURCE_DIR}/core/tools/textbundle.cpp
    ${CMAKE_SOURCE_DIR}/core/textcatalog.cpp
    ${CMAKE_SOURCE_DIR}/core/dialogsource.cpp
    ${CMAKE_SOURCE_DIR}/core/resbundle.cpp)
  target_include_directories(textbundle PRIVATE ${CMAKE_SOURCE_DIR})
  file(GLOB catalogues CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/*/texts.txt ${CMAKE_SOURCE_DIR}/*/resources/dialogs.txt)
  set(gen ${CMAKE_BINARY_DIR}/generated/${name}_bundle.cpp)
  add_custom_command(OUTPUT ${gen}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND textbundle ${gen} ${catalogues}
    DEPENDS textbundle ${catalogues}
    COMMENT "Building the text module ${name}"
    VERBATIM)
  add_library(${name} SHARED ${gen})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name}
    LIBRARY_OUTPUT_DIRECTORY ${outdir})
endfunction()
