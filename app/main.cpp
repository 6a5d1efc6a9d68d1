#include "platform/core/Debug.h"

int main() {
    Engine::Debug::Log("Tollmere");
    return 0;
}
