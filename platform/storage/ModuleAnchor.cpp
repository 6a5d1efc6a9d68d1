namespace Engine { int storageModuleLinked = 0; }
