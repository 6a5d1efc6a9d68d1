#pragma once

#include <string>

// Code that includes this header names the engine layer as ::Engine: inside Vantorin, Engine now
// means this namespace.
namespace Vantorin::Engine {

// The engine's folder paths and batch-mode flag, captured once before the first scene loads and read
// from here afterwards; all settable (tests point them at their own folders).
class Application {
public:
    static void CacheRuntimeValues();

    static bool IsBatchMode();
    static void SetIsBatchMode(bool value);
    static std::string DataPath();
    static void SetDataPath(std::string value);
    static std::string PersistentDataPath();
    static void SetPersistentDataPath(std::string value);
    static std::string TemporaryCachePath();
    static void SetTemporaryCachePath(std::string value);
    static std::string StreamingAssetsPath();
    static void SetStreamingAssetsPath(std::string value);
};

}  // namespace Vantorin::Engine
