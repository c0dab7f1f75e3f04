// The file reader's and writer's test hooks for one scope: whatever a test sets
// through it goes back to the usual when the scope ends, also when an ASSERT
// ends the test early, so that no later test runs with it.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/data/BinaryStream.h"

namespace test {

class StreamHooks {
public:
    StreamHooks() = default;
    StreamHooks(const StreamHooks&) = delete;
    StreamHooks& operator=(const StreamHooks&) = delete;
    ~StreamHooks() {
        platform::BinaryStream::SetWriteFaultsForTests({});
        platform::BinaryStream::SetReadHookForTests(nullptr);
        platform::BinaryStream::SetMapFromForTests(0);
        platform::BinaryStream::SetReadToEndLimitForTests(0);
    }
    void WriteFaults(const platform::BinaryStream::WriteFaults& faults) const { platform::BinaryStream::SetWriteFaultsForTests(faults); }
    void ReadHook(std::function<void()> hook) const { platform::BinaryStream::SetReadHookForTests(std::move(hook)); }
    void MapFrom(std::uint64_t bytes) const { platform::BinaryStream::SetMapFromForTests(bytes); }
    void ReadToEndLimit(std::uint64_t bytes) const { platform::BinaryStream::SetReadToEndLimitForTests(bytes); }
};

} // namespace test
