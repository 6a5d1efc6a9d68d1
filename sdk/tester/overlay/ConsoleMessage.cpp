/*
 * Builds console records, either one from a logged message or a whole numbered list from lines of
 * text.
 */
#include "sdk/tester/overlay/ConsoleMessage.h"

namespace Vantorin::TesterGUI {

ConsoleMessage::ConsoleMessage(std::string text, const std::string& stackTrace, ::Engine::LogMessageType logType)
    : message(std::move(text)), type(logType) {
    if (type == ::Engine::LogMessageType::Exception && !stackTrace.empty()) message += "\n" + stackTrace;
}

// The lines "a", "" and "b" become records 1, 2 and 3, each without a stack trace.
MessageList::MessageList(const std::vector<std::string>& lines) : LimitedList(0, 0) {
    std::int32_t number = 0;
    for (const auto& line : lines) {
        auto record = std::make_shared<ConsoleMessage>(line, std::string(), ::Engine::LogMessageType::Log);
        record->sequenceNumber = ++number;
        Add(std::move(record));
    }
}

}  // namespace Vantorin::TesterGUI
