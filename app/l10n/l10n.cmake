# The language tables are generated at build time from one text table per language
# (data/<code>.json) by tools/l10n_gen, which refuses tables with missing or unknown keys or
# with argument places that differ from the Turkish template. Included by app/CMakeLists.txt,
# which compiles APP_GENERATED_SOURCES into app_core.

# The UI languages, in the order of the supported-language list and of the lookup.
set(DAVAVI_L10N_LANGUAGES
  ar az bg bn cs da de el en es fa fi fil fr he hi hr hu id it ja
  ka kk ko ms nl no pt ro ru sk sr sv sw ta th tr uk ur uz vi zh)

set(DAVAVI_L10N_DATA_DIR ${CMAKE_CURRENT_LIST_DIR}/data CACHE PATH
  "Folder with keys.json and one <code>.json text table per UI language")
# The generator runs on the build machine; a cross build names a generator built for it.
set(DAVAVI_L10N_GENERATOR "" CACHE FILEPATH
  "A prebuilt l10n_gen to run instead of building one (for cross builds)")

if(DAVAVI_L10N_GENERATOR)
  set(l10n_generator ${DAVAVI_L10N_GENERATOR})
else()
  if(NOT TARGET l10n_gen)
    add_subdirectory(${PROJECT_SOURCE_DIR}/tools/l10n_gen ${CMAKE_BINARY_DIR}/tools/l10n_gen)
  endif()
  set(l10n_generator l10n_gen)
endif()

# A table added or removed re-runs the configure step, so the rule below always depends on
# the files that exist; a missing one is reported by the generator itself, by name.
file(GLOB l10n_data_files CONFIGURE_DEPENDS ${DAVAVI_L10N_DATA_DIR}/*.json)

set(l10n_out ${CMAKE_CURRENT_BINARY_DIR}/l10n)
set(l10n_outputs
  ${l10n_out}/app_localizations_keys.inc
  ${l10n_out}/app_localizations_tables.h
  ${l10n_out}/app_localizations_tables.cpp
  ${l10n_out}/app_localizations_key_calls.inc)
set(l10n_language_sources)
foreach(code ${DAVAVI_L10N_LANGUAGES})
  list(APPEND l10n_outputs
    ${l10n_out}/app_localizations_${code}.h ${l10n_out}/app_localizations_${code}.cpp)
  list(APPEND l10n_language_sources ${l10n_out}/app_localizations_${code}.cpp)
endforeach()
# A language's texts stay together, in its own file's data: merged with the other languages'
# equal texts and endings, the few a screen shows in one language lay spread over the texts
# of all 42, and a start touched pages of them all.
set_source_files_properties(${l10n_language_sources} PROPERTIES
  COMPILE_OPTIONS -fno-merge-constants)

add_custom_command(
  OUTPUT ${l10n_outputs}
  COMMAND ${l10n_generator} ${DAVAVI_L10N_DATA_DIR} ${l10n_out} ${DAVAVI_L10N_LANGUAGES}
  DEPENDS ${l10n_generator} ${l10n_data_files}
  COMMENT "Generating the language tables from ${DAVAVI_L10N_DATA_DIR}"
  VERBATIM)

# Generated headers are included as "l10n/...": the app binary folder is already a public
# include folder of app_core.
list(APPEND APP_GENERATED_SOURCES ${l10n_outputs})
