/*
 * Numbers shader property names in the order they first appear and maps the numbers back, through
 * one registry shared by the whole process.
 */
#include "platform/render/Shader.h"

#include <unordered_map>
#include <vector>

namespace Engine::Render {
namespace {
struct Registry {
    std::unordered_map<std::string, int> ids;
    std::vector<std::string> names;
};
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}
}  // namespace

int Shader::PropertyToID(std::string_view name) {
    Registry& r = TheRegistry();
    std::string key(name);
    if (auto it = r.ids.find(key); it != r.ids.end()) return it->second;
    // Ids start at 1, so id n sits at names[n - 1] and 0 belongs to no name.
    int id = static_cast<int>(r.names.size()) + 1;
    r.ids.emplace(key, id);
    // The map has taken its copy by now, so the key can be moved from.
    r.names.push_back(std::move(key));
    return id;
}

std::string Shader::NameOf(int id) {
    Registry& r = TheRegistry();
    if (id < 1 || id > static_cast<int>(r.names.size())) return {};
    return r.names[static_cast<std::size_t>(id - 1)];
}

}  // namespace Engine::Render
