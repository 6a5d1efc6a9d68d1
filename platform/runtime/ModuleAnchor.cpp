namespace Engine { int runtimeModuleLinked = 0; }
