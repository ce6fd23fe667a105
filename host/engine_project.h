#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <engine/embedding.h>

#include "wide_string.h"

// How the engine is to be started: where its assets, the ICU data and the application library
// are, which entry point runs with which arguments, and the engine's two options. A value:
// the entry point owns one and the main window keeps its own copy.
class EngineProject {
public:
    // The paths are the root followed by the fixed names inside it; a relative root counts
    // from the folder of the program file.
    explicit EngineProject(const WideString& root);

    // The engine's start description over this project. The argument pointers go into
    // `argument_storage`, which must outlive the description.
    EngineProjectDesc Describe(std::vector<const char*>& argument_storage) const;

    WideString assets_path;
    WideString icu_data_path;
    WideString app_library_path;
    // Empty: the engine's default entry point, the application's main.
    std::string entry_point;
    std::vector<std::string> entry_point_arguments;
    int32_t graphics_preference = 0;
    int32_t thread_policy = 0;
};
