# Install rules and packages.
#
# Two layouts come from the same build:
#  - component "program" (cmake --install, the .deb): executables in bin/, the read-only program
#    files in share/drellow/, desktop entry, icon, AppStream metainfo and project file type.
#    The program finds share/drellow from bin/ and writes the files it keeps beside itself into the
#    user's data folder (src/data/program_folder.h).
#  - component "portable" (the .tar.gz only): the program folder itself, executables and program
#    files side by side, with a start script; it writes beside itself.
set(DRELLOW_APP_ID com.korvanta.Drellow)
set(DRELLOW_PACKAGING_DIR ${CMAKE_CURRENT_LIST_DIR}/packaging)
set(DRELLOW_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/drellow)

# The read-only files of the program folder; the manual ("软件说明书*.pdf") when the build made it.
function(drellow_install_program_files destination component)
  set(exclude_from_all)
  if(component STREQUAL "portable")
    set(exclude_from_all EXCLUDE_FROM_ALL)
  endif()
  foreach(file IN LISTS DRELLOW_CATALOG_PAIRS)
    get_filename_component(subfolder "${file}" DIRECTORY)
    install(FILES ${DRELLOW_PROGRAM_FOLDER}/${file}
            DESTINATION ${destination}/${subfolder} COMPONENT ${component} ${exclude_from_all})
  endforeach()
  install(DIRECTORY ${DRELLOW_PROGRAM_FOLDER}/ DESTINATION ${destination}
          COMPONENT ${component} ${exclude_from_all}
          FILES_MATCHING PATTERN "软件说明书*.pdf"
          PATTERN "汇水面种类和径流系数" EXCLUDE)
endfunction()

# --- installed layout ---
install(TARGETS drellow drellow-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
drellow_install_program_files(${DRELLOW_INSTALL_DATADIR} program)
install(FILES ${DRELLOW_PACKAGING_DIR}/${DRELLOW_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT program)
install(FILES ${DRELLOW_PACKAGING_DIR}/${DRELLOW_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT program)
install(FILES ${DRELLOW_PACKAGING_DIR}/${DRELLOW_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT program)
install(FILES ${DRELLOW_PACKAGING_DIR}/${DRELLOW_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/mimetypes
        RENAME application-x-drellow-project.svg COMPONENT program)
install(FILES ${DRELLOW_PACKAGING_DIR}/drellow-mime.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${DRELLOW_APP_ID}.xml
        COMPONENT program)

# --- portable folder ---
install(TARGETS drellow drellow-cli RUNTIME DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
drellow_install_program_files(. portable)
if(NOT WIN32)   # the start script sets up Linux library paths; Windows finds the DLLs beside the program
  install(PROGRAMS ${DRELLOW_PACKAGING_DIR}/drellow.sh DESTINATION . COMPONENT portable EXCLUDE_FROM_ALL)
endif()

# --- packages: cmake --build <dir> --target package ---
set(CPACK_PACKAGE_NAME drellow)
set(CPACK_PACKAGE_VENDOR "Korvanta")
set(CPACK_PACKAGE_CONTACT "Korvanta <drellow@korvanta.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Sponge city (LID) stormwater design calculator / 海绵城市设计计算")
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_ARCHIVE_COMPONENT_INSTALL OFF)

set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so the library scan cannot see them: the window system plugins and the
# fonts that show Chinese text.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, xdg-utils")
# The summary above is the first line of the package's description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[Drellow computes stormwater source control for development sites: pick a
city and its annual runoff volume control rate table, split the site into
catchment zones with underlying surfaces and LID facilities, and get the
control volume, storage provided, achieved design rainfall and control rate,
missing storage and pollutant removal after every edit. Calculation tables
and calculation books are written as Word (.docx) documents. Includes the
command-line program drellow-cli.
.
Drellow 海绵城市设计计算：选择城市及其年径流总量控制率表，划分汇水分区，录入下垫面
和LID设施，即时算出控制容积、设施调蓄容积、实际设计降雨量与年径流总量控制率、
容积缺口和年径流污染物去除率；计算表和计算书输出为 Word (.docx) 文档。附命令行
程序 drellow-cli。]=])

# Each generator packages its own layout (read by cpack per generator).
set(DRELLOW_PORTABLE_NAME drellow-${PROJECT_VERSION}-portable-${CMAKE_SYSTEM_PROCESSOR})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/DrellowCPackOptions.cmake)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/DrellowCPackOptions.cmake CONTENT "\
if(CPACK_GENERATOR STREQUAL \"DEB\")
  set(CPACK_COMPONENTS_ALL program)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
elseif(CPACK_GENERATOR STREQUAL \"TGZ\")
  set(CPACK_COMPONENTS_ALL portable)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_PACKAGE_FILE_NAME ${DRELLOW_PORTABLE_NAME})
endif()
")
include(CPack)
