# Flags and helpers shared by every target of the project.

add_compile_options(-ffp-contract=off -fno-fast-math)
if(WIN32)
  # SSE arithmetic so float results match the native build bit for bit.
  add_compile_options(-msse2 -mfpmath=sse)
  # The run time goes into each DLL and executable: nothing to ship beside them.
  add_link_options(-static -static-libgcc -static-libstdc++)
endif()
if(WB_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(WB_FUZZ)
  # Everything gets coverage for the fuzzer; only the fuzz targets link its main.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=vptr -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Warnings for the project's own code only, not for third-party sources.
function(wb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# wb_add_plugin(<name> SUFFIX <.wbm|.dll|.wbp> EXPORTS <symbol>...
#               [WIN32_EXPORTS <def entry>...] SOURCES <file>... [LINK <target>...]
#               [DEFINES <def>...])
# A plug-in library exports exactly EXPORTS: a version script on Linux, a
# module-definition file on Windows (WIN32_EXPORTS, when given, are the .def
# lines, e.g. "DllMain=DllMain@12", so the export names are exact).
function(wb_add_plugin name)
  cmake_parse_arguments(P "" "SUFFIX" "EXPORTS;WIN32_EXPORTS;SOURCES;LINK;DEFINES" ${ARGN})
  add_library(${name} SHARED ${P_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX "${P_SUFFIX}" OUTPUT_NAME ${name}
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name} PRIVATE ${P_LINK})
  target_compile_definitions(${name} PRIVATE ${P_DEFINES})
  wb_warnings(${name})
  if(WIN32)
    if(NOT P_WIN32_EXPORTS)
      set(P_WIN32_EXPORTS ${P_EXPORTS})
    endif()
    list(JOIN P_WIN32_EXPORTS "\n  " lines)
    set(def ${CMAKE_CURRENT_BINARY_DIR}/${name}.def)
    file(WRITE ${def} "LIBRARY ${name}${P_SUFFIX}\nEXPORTS\n  ${lines}\n")
    target_sources(${name} PRIVATE ${def})
    target_link_options(${name} PRIVATE -Wl,--enable-stdcall-fixup)
  else()
    list(JOIN P_EXPORTS "; " globals)
    set(map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
    file(WRITE ${map} "{ global: ${globals}; local: *; };\n")
    target_link_options(${name} PRIVATE -Wl,--version-script=${map})
    # clang leaves the sanitizer run time to the program that loads the library.
    if(NOT WB_FUZZ)
      target_link_options(${name} PRIVATE -Wl,--no-undefined)
    endif()
    set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${map})
  endif()
  set_property(GLOBAL APPEND PROPERTY WB_PLUGINS ${name})
  set_property(GLOBAL PROPERTY WB_PLUGIN_EXPORTS_${name} "${P_EXPORTS}")
  if(WIN32)
    set_property(GLOBAL PROPERTY WB_PLUGIN_WIN32_NAMES_${name} "${P_WIN32_EXPORTS}")
  endif()
endfunction()

# wb_kit_objects(<var> <name> SOURCES <file>... [DEFINES <def>...] [INCLUDES <dir>...])
# A kit's sources compiled once per build and per set of defines, however
# many libraries take them: an object library, so every object (the export
# among them) goes into each library in the order given. <var> gets the
# objects, for a library's source list.
function(wb_kit_objects var name)
  cmake_parse_arguments(K "" "" "SOURCES;DEFINES;INCLUDES" ${ARGN})
  if(NOT TARGET ${name})
    add_library(${name} OBJECT ${K_SOURCES})
    set_target_properties(${name} PROPERTIES
      C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
    target_compile_definitions(${name} PRIVATE ${K_DEFINES})
    target_include_directories(${name} PRIVATE ${K_INCLUDES})
    wb_warnings(${name})
  endif()
  set(${var} $<TARGET_OBJECTS:${name}> PARENT_SCOPE)
endfunction()

# Wine's line for a crash that nothing handled. A program can die that way
# and still end with status 0 (its debugger ran), so the line fails a test.
set(WB_WINE_CRASH "wine: Unhandled")

# wb_add_test(<name> SOURCES <file>... [LINK <target>...] [DEPENDS <plugin>...])
# A GoogleTest program, run by ctest (under Wine on the Windows build).
function(wb_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LINK;DEPENDS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LINK} GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  wb_warnings(${name})
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  add_test(NAME ${name} COMMAND ${name})
  if(WIN32)
    set_tests_properties(${name} PROPERTIES LABELS wine FAIL_REGULAR_EXPRESSION "${WB_WINE_CRASH}")
  endif()
endfunction()

# wb_expect_wbhost(<test name> <exit code> <regex> <wbhost arguments>...)
# Runs wbhost (under Wine on Windows) as a script would and checks its exit
# code and that its output matches the regex.
function(wb_expect_wbhost name exit match)
  set(command ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:wbhost> ${ARGN})
  list(JOIN command "|" command)
  add_test(NAME wbhost_${name}
    COMMAND ${CMAKE_COMMAND} "-DCOMMAND=${command}" -DEXIT=${exit} "-DMATCH=${match}"
            -P ${PROJECT_SOURCE_DIR}/cmake/expect.cmake)
  if(WIN32)
    set_tests_properties(wbhost_${name} PROPERTIES LABELS wine FAIL_REGULAR_EXPRESSION "${WB_WINE_CRASH}")
  endif()
endfunction()
