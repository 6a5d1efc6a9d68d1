#pragma once

#include <string>
#include <utility>
#include <vector>

namespace Engine::Net {

// The fields of a web form, by name, in the order they were added. A name may repeat, as in a posted
// form.
class WebForm {
public:
    void AddField(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }
    void AddField(std::string name, int value) { AddField(std::move(name), std::to_string(value)); }
    const std::vector<std::pair<std::string, std::string>>& Fields() const { return fields_; }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace Engine::Net
