# The web page, built by emcmake into its own build folder. The native build in
# KDJ_HOST_BUILD provides the conversion tables (cp932_table_data.cpp), the baked fonts
# (web-fonts/) and the sample font; the page goes to KDJ_WEB_OUT.
set(KDJ_HOST_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH "the native build folder")
set(KDJ_WEB_OUT "${KDJ_HOST_BUILD}/web" CACHE PATH "where the page is written")

# Exceptions in JavaScript: wasm exceptions do not go with Asyncify here.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The codes, converted with the tables of the native build's iconv (the C library here has no
# CP932).
add_library(kdj_codes STATIC ${KDJ_CODES_SOURCES} src/codes/table_conversion.cpp
  src/codes/cp932_table.cpp ${KDJ_HOST_BUILD}/cp932_table_data.cpp)
kdj_folder_headers(kdj_codes codes)

# The FONTX2 format: the reader the font driver uses, the writer, and the exports; of the PNG
# sheet only its image (libpng is not built for the page, which encodes the PNG itself).
add_library(kdj_fontx STATIC src/fontx/font.cpp src/fontx/reader.cpp src/fontx/layout.cpp src/fontx/codes.cpp
  src/fontx/writer.cpp src/fontx/bdf.cpp src/fontx/c_header.cpp src/fontx/missing_block.cpp
  src/fontx/png_sheet.cpp src/fontx/text_drawing.cpp src/fontx/charset.cpp src/fontx/readers.cpp
  src/fontx/unicode_blocks.cpp src/fontx/header.cpp)
kdj_folder_headers(kdj_fontx fontx)
target_link_libraries(kdj_fontx PUBLIC kdj_codes kdj_result)

# The glyph library without installed fonts or FreeType: the FONTX2 files of its font list.
add_library(kdj_glyphs STATIC ${KDJ_GLYPHS_SOURCES} src/glyphs/no_system_fonts.cpp)
target_link_libraries(kdj_glyphs PUBLIC kdj_codes kdj_fontx kdj_result)
kdj_folder_headers(kdj_glyphs glyphs)

# The JSON of the page's results, as kdj-font check --json writes it.
add_library(kdj_json STATIC src/json/json.cpp)
target_link_libraries(kdj_json PUBLIC kdj_codes)
kdj_folder_headers(kdj_json json)

# What the page's tools take from kdj-font: the code spaces of `new`, the check report, and
# repair with its report.
add_library(kdj_web_tools STATIC src/fontmake/code_space.cpp src/fonttool/check_report.cpp
  src/fontx/repair.cpp src/fonttool/repair_report.cpp)
target_link_libraries(kdj_web_tools PUBLIC kdj_fontx kdj_json kdj_result)
kdj_folder_headers(kdj_web_tools fontmake)
kdj_folder_headers(kdj_web_tools fonttool)

file(GLOB KDJ_PC_SOURCES CONFIGURE_DEPENDS src/pc/*.cpp)
add_library(kdj_pc STATIC ${KDJ_PC_SOURCES})
kdj_folder_headers(kdj_pc pc)
target_link_libraries(kdj_pc PUBLIC kdj_codes kdj_glyphs kdj_paths)

kdj_system_libraries()

file(GLOB KDJ_WEB_SOURCES CONFIGURE_DEPENDS src/web/*.cpp)
list(FILTER KDJ_WEB_SOURCES EXCLUDE REGEX ".*/tools_main\\.cpp$")
add_executable(kdj-web ${KDJ_WEB_SOURCES})
target_link_libraries(kdj-web PRIVATE kdj_system kdj_host kdj_web_tools)
kdj_folder_headers(kdj-web web)
set_target_properties(kdj-web PROPERTIES OUTPUT_NAME kdj SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${KDJ_WEB_OUT})
target_link_options(kdj-web PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,stringToUTF8,lengthBytesUTF8,UTF8ToString
  -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createKdj
  -sEXPORTED_FUNCTIONS=_malloc,_free)

# The tools (check, exports, preview, new fonts): a module of their own, fetched when a tool
# is first used, so that the editor's module stays as small as it was.
add_executable(kdj-tools src/web/tools_main.cpp src/web/web_results.cpp)
target_link_libraries(kdj-tools PRIVATE kdj_web_tools kdj_host)
kdj_folder_headers(kdj-tools web)
set_target_properties(kdj-tools PROPERTIES OUTPUT_NAME kdj-tools SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${KDJ_WEB_OUT})
target_link_options(kdj-tools PRIVATE
  -sALLOW_MEMORY_GROWTH=1 -sEXPORTED_RUNTIME_METHODS=UTF8ToString,stringToUTF8,lengthBytesUTF8
  -sENVIRONMENT=web -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createKdjTools
  -sEXPORTED_FUNCTIONS=_malloc,_free)

# The page's files and fonts beside the script.
file(GLOB KDJ_PAGE_FILES CONFIGURE_DEPENDS src/web/page/*)
add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KDJ_WEB_OUT}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${KDJ_PAGE_FILES} ${KDJ_WEB_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KDJ_HOST_BUILD}/web-fonts ${KDJ_WEB_OUT}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${KDJ_HOST_BUILD}/SAMPLE16.FNT ${KDJ_WEB_OUT}/fonts
  DEPENDS ${KDJ_PAGE_FILES})

# The help: the key guide in English, made into HTML.
find_program(KDJ_NODE NAMES node nodejs REQUIRED)
add_custom_command(OUTPUT ${KDJ_WEB_OUT}/help.html
  COMMAND ${KDJ_NODE} ${CMAKE_SOURCE_DIR}/tools/keys_html.mjs ${CMAKE_SOURCE_DIR}/docs/keys.md
    ${KDJ_WEB_OUT}/help.html
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/keys.md ${CMAKE_SOURCE_DIR}/tools/keys_html.mjs)
# The replay guide the help links to, made the same way.
add_custom_command(OUTPUT ${KDJ_WEB_OUT}/replay.html
  COMMAND ${KDJ_NODE} ${CMAKE_SOURCE_DIR}/tools/keys_html.mjs ${CMAKE_SOURCE_DIR}/docs/replay.md
    ${KDJ_WEB_OUT}/replay.html
  DEPENDS ${CMAKE_SOURCE_DIR}/docs/replay.md ${CMAKE_SOURCE_DIR}/tools/keys_html.mjs)
add_custom_target(web_help ALL DEPENDS ${KDJ_WEB_OUT}/help.html ${KDJ_WEB_OUT}/replay.html)

# Every file but the pages people open asked for under a URL that changes with its contents
# (FILE?v=HASH, through index.html's import map), which a server may let browsers keep.
add_custom_target(web_versioned ALL
  COMMAND ${KDJ_NODE} ${CMAKE_SOURCE_DIR}/tools/version_web.mjs ${KDJ_WEB_OUT}
  DEPENDS kdj-web kdj-tools web_page web_help)

# Every file also gzipped and in Brotli, beside it, for servers that send them.
add_custom_target(web_compressed ALL
  COMMAND sh ${CMAKE_SOURCE_DIR}/tools/compress_web.sh ${KDJ_WEB_OUT}
  DEPENDS web_versioned)
