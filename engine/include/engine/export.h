/*
 * Exports marked symbols while ENGINE_BUILDING is defined; otherwise Windows code imports them.
 */
#pragma once

#if defined(_WIN32)
#if defined(ENGINE_BUILDING)
#define ENGINE_EXPORT __declspec(dllexport)
#else
#define ENGINE_EXPORT __declspec(dllimport)
#endif
#else
#define ENGINE_EXPORT __attribute__((visibility("default")))
#endif
