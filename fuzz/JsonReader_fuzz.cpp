// libFuzzer target for the SDK's JSON reader: any input either parses or is rejected with the
// reader's own error, written text reads back to itself once bytes that are not UTF-8 have become
// U+FFFD (two keys may then meet), and objects filled from the tree write out without fault. The
// normal build replays the kept corpus through it (CorpusReplay.cpp); scripts/fuzz-json fuzzes it.
#include "platform/core/Debug.h"
#include "platform/runtime/TypeRegistry.h"
#include "sdk/foundation/config/ConfigNode.h"
#include "sdk/foundation/core/FoundationTypes.h"
#include "sdk/foundation/json/Json.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

struct IPart {
    virtual ~IPart() = default;
};
struct Part : IPart {
    int size = 0;
    std::string label;
};
struct Sample {
    int count = 0;
    double ratio = 0;
    char16_t letter = 0;
    std::string text;
    std::optional<long long> big;
    std::vector<int> list;
    Engine::Array<std::string> fixed;
    std::map<std::string, double> table;
    std::vector<std::shared_ptr<IPart>> parts;
    std::shared_ptr<Vantorin::PropertyTree> raw;
};

void Register() {
    Vantorin::RegisterFoundationTypes();
    Engine::TypeRegistry::Instance().RegisterAssembly("JsonFuzz", [](Engine::TypeRegistry::Unit& unit) {
        unit.Interface<IPart>("Fuzz.IPart");
        unit.Class<Part>("Fuzz.Part").Implements<IPart>().Field("size", &Part::size).Field("label", &Part::label);
        unit.Class<Sample>("Fuzz.Sample")
            .Field("count", &Sample::count)
            .Field("ratio", &Sample::ratio)
            .Field("letter", &Sample::letter)
            .Field("text", &Sample::text)
            .Field("big", &Sample::big)
            .Field("list", &Sample::list)
            .Field("fixed", &Sample::fixed)
            .Field("table", &Sample::table)
            .Field("parts", &Sample::parts)
            .Field("raw", &Sample::raw);
    });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Engine::Debug::SetSink([](Engine::LogType, const std::string&, const Engine::Object*) {});
    Register();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<Vantorin::PropertyTree> tree;
    try {
        tree = Vantorin::Json::GetPropertyTreeFromJson(text);
    } catch (const Vantorin::InvalidJsonFormatException&) {
        return 0;
    }
    auto write = [](std::string_view json) {
        return Vantorin::Json::GetJsonFromPropertyTree(*Vantorin::Json::GetPropertyTreeFromJson(json));
    };
    const std::string written = write(Vantorin::Json::GetJsonFromPropertyTree(*tree));
    if (write(written) != written) std::abort();
    (void)Vantorin::JsonUtility::PrettyPrintJson(written);
    if (const auto sample = Vantorin::Json::DeserializeFromPropertyTree<Sample>(tree))
        (void)Vantorin::Json::SerializeToString(*sample);
    return 0;
}
