/*
 * Derives the engine's file locations from a root folder and lends them out as a plain C
 * description. The description holds pointers into this project's strings, so the project must
 * stay alive and unchanged while it is used.
 */
#include "engine_project.h"

EngineProject::EngineProject(const WideString& root)
    : assets_path(root + TEXT("\\") + TEXT(ENGINE_ASSETS_FOLDER_NAME)),
      icu_data_path(root + TEXT("\\icudtl.dat")),
      app_library_path(root + TEXT("\\app.so")) {}

EngineProjectDesc EngineProject::Describe(std::vector<const char*>& argument_storage) const {
    argument_storage.clear();
    for (const std::string& argument : entry_point_arguments)
        argument_storage.push_back(argument.c_str());
    // The closing null is not counted in entry_point_argc: two arguments give three pointers and a
    // count of 2.
    argument_storage.push_back(nullptr);

    EngineProjectDesc description = {};
    description.assets_path = assets_path.c_str();
    description.icu_data_path = icu_data_path.c_str();
    description.app_library_path = app_library_path.c_str();
    description.entry_point = entry_point.c_str();
    description.entry_point_argc = static_cast<int>(entry_point_arguments.size());
    description.entry_point_argv = argument_storage.data();
    description.graphics_preference = graphics_preference;
    description.thread_policy = thread_policy;
    return description;
}
