/*
 * Fills a settings object from "Name = value" text. FromText creates the object with its defaults
 * and passes ReadSettingLines a table of names and field addresses, which the reader writes
 * through as it walks the text.
 */
#include "studio/common/VorlSettings.h"

#include "studio/common/Logger.h"

namespace VorlGames::Common {
namespace {

// The carriage return is stripped at the back only, which lets files with CRLF line ends read the
// same.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

}  // namespace

void ReadSettingLines(std::string_view text, std::string_view assetName,
                      std::initializer_list<std::pair<std::string_view, std::string*>> targets) {
    int lineNumber = 0;
    while (!text.empty()) {
        auto end = text.find('\n');
        auto line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank and comment lines are counted too, so a warning gives the line's position in the
        // file.
        ++lineNumber;
        if (line.empty() || line.front() == '#') continue;
        // The first '=' splits the line: "A = b = c" gives key "A" and value "b = c", and "A ="
        // stores an empty string. When a name is repeated, the last line wins.
        auto equals = line.find('=');
        auto key = Trim(line.substr(0, equals));
        auto value = equals == std::string_view::npos ? std::string_view() : Trim(line.substr(equals + 1));
        std::string* target = nullptr;
        for (const auto& [name, field] : targets)
            if (key == name) target = field;
        // A known name without '=' is warned about as well, and its field keeps its value.
        if (!target || equals == std::string_view::npos) {
            Logger::LogWarning(std::string(assetName) + " line " + std::to_string(lineNumber) + ": unknown setting '" +
                               std::string(line) + "'");
            continue;
        }
        *target = std::string(value);
    }
}

std::shared_ptr<VorlSettings> VorlSettings::FromText(std::string_view text, std::string_view name) {
    auto settings = std::make_shared<VorlSettings>();
    settings->SetName(std::string(name));
    ReadSettingLines(text, name,
                     {{"PopupsFolderInResourcesPath", &settings->PopupsFolderInResourcesPath},
                      {"SoundsFolderInResourcesPath", &settings->SoundsFolderInResourcesPath},
                      {"PanelsIdentifiersFolderPath", &settings->PanelsIdentifiersFolderPath}});
    return settings;
}

}  // namespace VorlGames::Common
