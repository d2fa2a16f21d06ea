# The web page, built by emcmake into its own build folder. The native build in
# KDJ_HOST_BUILD provides the CP932 table (cp932_table_data.cpp), the baked fonts
# (web-fonts/) and the sample font; the page goes to KDJ_WEB_OUT.
set(KDJ_HOST_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH "the native build folder")
set(KDJ_WEB_OUT "${KDJ_HOST_BUILD}/web" CACHE PATH "where the page is written")

# Exceptions in JavaScript: wasm exceptions do not go with Asyncify here.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# The FONTX2 format as far as the font driver reads it; the exports stay native.
add_library(kdj_fontx STATIC src/fontx/font.cpp src/fontx/reader.cpp src/fontx/codes.cpp)
target_include_directories(kdj_fontx PUBLIC src)

file(GLOB KDJ_PC_SOURCES CONFIGURE_DEPENDS src/pc/*.cpp)
list(FILTER KDJ_PC_SOURCES EXCLUDE REGEX ".*/font_freetype\\.cpp$")
add_library(kdj_pc STATIC ${KDJ_PC_SOURCES} ${KDJ_HOST_BUILD}/cp932_table_data.cpp)
target_include_directories(kdj_pc PUBLIC src)
target_link_libraries(kdj_pc PUBLIC kdj_fontx)
target_compile_definitions(kdj_pc PRIVATE KDJ_CP932_TABLE=1 KDJ_NO_SYSTEM_FONTS=1)

kdj_system_libraries()

file(GLOB KDJ_WEB_SOURCES CONFIGURE_DEPENDS src/web/*.cpp)
add_executable(kdj-web ${KDJ_WEB_SOURCES})
target_link_libraries(kdj-web PRIVATE kdj_system kdj_host)
set_target_properties(kdj-web PROPERTIES OUTPUT_NAME kdj SUFFIX .js
  RUNTIME_OUTPUT_DIRECTORY ${KDJ_WEB_OUT})
target_link_options(kdj-web PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1 -sINVOKE_RUN=0
  -sEXPORTED_RUNTIME_METHODS=ccall,FS,stringToUTF8,lengthBytesUTF8 -sENVIRONMENT=web -sMODULARIZE=0
  -sEXPORTED_FUNCTIONS=_malloc,_free)

# The page's files and fonts beside the script.
file(GLOB KDJ_PAGE_FILES CONFIGURE_DEPENDS src/web/page/*)
add_custom_target(web_page ALL
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KDJ_WEB_OUT}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${KDJ_PAGE_FILES} ${KDJ_WEB_OUT}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${KDJ_HOST_BUILD}/web-fonts ${KDJ_WEB_OUT}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${KDJ_HOST_BUILD}/SAMPLE16.FNT ${KDJ_WEB_OUT}/fonts
  DEPENDS ${KDJ_PAGE_FILES})
