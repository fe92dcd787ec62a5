# The catalog files the program expects beside its executable, written at build time in the
# program's own file encoding (GBK, CR LF) from the UTF-8 sources kept in this folder.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(DRELLOW_CATALOG_SOURCE_DIR ${CMAKE_SOURCE_DIR}/resources/catalogs)
set(DRELLOW_CATALOG_PAIRS
  "LID设施定义.txt"
  "汇水面种类和径流系数/默认.txt")
# The install rules (top level) install the same files.
set(DRELLOW_CATALOG_PAIRS ${DRELLOW_CATALOG_PAIRS} PARENT_SCOPE)

set(_drellow_catalog_args)
set(_drellow_catalog_inputs)
set(_drellow_catalog_outputs)
foreach(_file IN LISTS DRELLOW_CATALOG_PAIRS)
  list(APPEND _drellow_catalog_args ${DRELLOW_CATALOG_SOURCE_DIR}/${_file} ${DRELLOW_PROGRAM_FOLDER}/${_file})
  list(APPEND _drellow_catalog_inputs ${DRELLOW_CATALOG_SOURCE_DIR}/${_file})
  list(APPEND _drellow_catalog_outputs ${DRELLOW_PROGRAM_FOLDER}/${_file})
endforeach()

add_custom_command(
  OUTPUT ${_drellow_catalog_outputs}
  COMMAND Python3::Interpreter ${DRELLOW_CATALOG_SOURCE_DIR}/encode_gbk_crlf.py ${_drellow_catalog_args}
  DEPENDS ${_drellow_catalog_inputs} ${DRELLOW_CATALOG_SOURCE_DIR}/encode_gbk_crlf.py
  COMMENT "Writing the catalogs into the program folder (GBK, CR LF)"
  VERBATIM)
add_custom_target(drellow_program_files DEPENDS ${_drellow_catalog_outputs})
