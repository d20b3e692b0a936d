# Runs every case of tool_cases.txt with the native (Linux) tools, writing
# <name>.linux.png (an image, the tools write PNG names only), .out (what a
# tool printed) and .out2 into OUT_DIR, plus the inputs the cases share:
# chart.png (8 bits), chart16.png (the same at 16 bits), project.prj and
# registry.bin (a run of the filter from its menu, for the repeats). The Windows side
# (tool_output_test.cpp) runs the same cases under Wine and compares.
#   cmake -DNATIVE_DIR=<native build> -DOUT_DIR=<folder> -DCASES=<tool_cases.txt> -P linux_tool_outputs.cmake
foreach(variable NATIVE_DIR OUT_DIR CASES)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "${variable} is not set")
  endif()
endforeach()

set(render ${NATIVE_DIR}/hosts/render/huedial-render)
set(tools_render ${render})
set(tools_filter ${NATIVE_DIR}/hosts/filter/huedial-filter)
set(tools_aehost ${NATIVE_DIR}/hosts/huedial-aehost)
set(tools_pshost ${NATIVE_DIR}/hosts/huedial-pshost)
set(module_render ${NATIVE_DIR}/plugins/Huedial.aex)
set(module_aehost ${NATIVE_DIR}/plugins/Huedial.aex)
set(module_filter ${NATIVE_DIR}/plugins/Huedial.8bf)
set(module_pshost ${NATIVE_DIR}/plugins/Huedial.8bf)
foreach(file ${tools_render} ${tools_filter} ${tools_aehost} ${tools_pshost} ${module_render} ${module_filter})
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "${file} is missing: build the native tree first")
  endif()
endforeach()

# run(<command...>) or run(STDOUT <file> <command...>)
function(run)
  set(command ${ARGN})
  set(capture OUTPUT_VARIABLE output)
  list(GET command 0 first)
  if(first STREQUAL "STDOUT")
    list(POP_FRONT command first stdout_file)
    set(capture OUTPUT_FILE ${stdout_file})
  endif()
  execute_process(COMMAND ${command} RESULT_VARIABLE result ${capture} ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "failed (${result}): ${command}\n${output}${errors}")
  endif()
endfunction()

file(MAKE_DIRECTORY ${OUT_DIR})
run(${render} --write-sample ${OUT_DIR}/chart.png --size 96x54)
run(${render} --module ${module_render} --bypass --depth 16 ${OUT_DIR}/chart.png ${OUT_DIR}/chart16.png)
run(${tools_aehost} --module ${module_aehost} save ${OUT_DIR}/project.prj --Strength 45 --Angle 123 --Luminance 170)
# The scripted user turns the wheel in the editor of the menu run and closes it.
file(WRITE ${OUT_DIR}/turn.txt "wait 2\ndrag 1474 342 1550 250\nclose\n")
file(REMOVE ${OUT_DIR}/registry.bin)
# Its theme downloads find no server, and ask no other address.
run(${CMAKE_COMMAND} -E env --unset=DISPLAY HUEDIAL_EDITOR_SCRIPT=${OUT_DIR}/turn.txt
    HUEDIAL_THEME_SERVER_URL=http://127.0.0.1:9
    ${tools_pshost} --module ${module_pshost} --registry ${OUT_DIR}/registry.bin menu ${OUT_DIR}/chart.png
    ${OUT_DIR}/menu-run.png)

file(STRINGS ${CASES} lines ENCODING UTF-8)
foreach(line IN LISTS lines)
  if(line MATCHES "^#" OR line STREQUAL "")
    continue()
  endif()
  separate_arguments(words UNIX_COMMAND "${line}")
  list(POP_FRONT words name tool)
  set(arguments)
  list(GET words -1 last)
  if(last STREQUAL "{stdout}")
    list(POP_BACK words)
    set(arguments STDOUT ${OUT_DIR}/${name}.linux.out)
  endif()
  foreach(word IN LISTS words)
    string(REPLACE "{chart16}" "${OUT_DIR}/chart16.png" word "${word}")
    string(REPLACE "{chart}" "${OUT_DIR}/chart.png" word "${word}")
    string(REPLACE "{project}" "${OUT_DIR}/project.prj" word "${word}")
    string(REPLACE "{registry}" "${OUT_DIR}/registry.bin" word "${word}")
    string(REPLACE "{out2}" "${OUT_DIR}/${name}.linux.out2" word "${word}")
    string(REPLACE "{out}" "${OUT_DIR}/${name}.linux.png" word "${word}")
    list(APPEND arguments "${word}")
  endforeach()
  file(REMOVE ${OUT_DIR}/${name}.linux.png ${OUT_DIR}/${name}.linux.out ${OUT_DIR}/${name}.linux.out2)
  if(arguments MATCHES "^STDOUT;")
    list(POP_FRONT arguments marker stdout_file)
    run(STDOUT ${stdout_file} ${tools_${tool}} --module ${module_${tool}} ${arguments})
  else()
    run(${tools_${tool}} --module ${module_${tool}} ${arguments})
  endif()
endforeach()

# The PNG reader's corpus (fuzz/corpus/png_reader_fuzz, made by the fuzz seed
# writer from tests/support/png_malformed.h: files that break the format's
# rules among them), each rendered with the effect bypassed: its output, or
# its refusal (the exit status in <name>.linux.status), is what the Windows
# render tool must repeat.
if(DEFINED PNG_CORPUS)
  file(MAKE_DIRECTORY ${OUT_DIR}/png_corpus)
  file(GLOB corpus_files ${PNG_CORPUS}/*.png)
  if(NOT corpus_files)
    message(FATAL_ERROR "no PNG files in ${PNG_CORPUS}")
  endif()
  foreach(input IN LISTS corpus_files)
    get_filename_component(name ${input} NAME_WE)
    set(output ${OUT_DIR}/png_corpus/${name}.linux.png)
    file(REMOVE ${output})
    execute_process(COMMAND ${render} --module ${module_render} --bypass ${input} ${output}
      RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    file(WRITE ${OUT_DIR}/png_corpus/${name}.linux.status "${result}")
  endforeach()
endif()
