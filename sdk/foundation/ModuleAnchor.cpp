namespace Vantorin { int foundationModuleLinked = 0; }
