#pragma once

#include "platform/core/Debug.h"
#include "sdk/tester/overlay/Buffer.h"
#include "sdk/tester/overlay/LimitedList.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Vantorin::TesterGUI {

// One message the console received. For an exception the stack trace is part of the text.
struct ConsoleMessage {
    ConsoleMessage() = default;
    ConsoleMessage(std::string message, const std::string& stackTrace, ::Engine::LogMessageType type);

    std::string message;
    ::Engine::LogMessageType type = ::Engine::LogMessageType::Log;
    // Position in its source, from 1: the console's running count, or a replayed file's line.
    std::int32_t sequenceNumber = 0;
};

// Console histories. Records are shared: several lists may hold the same one.
class MessageList : public LimitedList<std::shared_ptr<ConsoleMessage>> {
public:
    MessageList(int capacity, int removeOverlap) : LimitedList(capacity, removeOverlap) {}
    // An unlimited list with one Log record per line, empty lines included, numbered from 1.
    explicit MessageList(const std::vector<std::string>& lines);
};

class MessageBuffer : public Buffer<std::shared_ptr<ConsoleMessage>> {
public:
    explicit MessageBuffer(int size) : Buffer(size) {}
};

}  // namespace Vantorin::TesterGUI
