// In-memory stream with the same operations as a container stream. It is not
// reference counted: its owner destroys it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "kt/KTInterfaces.h"

namespace kt::engine {

class TempStream final : public KIStream {
public:
    TempStream() = default;
    ~TempStream() = default;
    KTResult QueryInterface(const KTClassId*, void** out) override;
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 0; }
    KTResult Read(void* buffer, uint32_t n, uint32_t* read) override;
    KTResult Write(const void* buffer, uint32_t n, uint32_t* written) override;
    KTResult Seek(int32_t offset, int32_t origin, uint32_t* position) override;
    KTResult SetSize(uint32_t size) override;
    KTResult CopyTo(KIStream* target, uint32_t n, uint32_t* copied) override;
    // The memory block behind the stream; -1 before the block exists.
    KTResult GetMemoryHandle(const std::vector<uint8_t>** out) const;

private:
    KTResult ensure();
    std::unique_ptr<std::vector<uint8_t>> memory_;
    uint32_t position_ = 0;
};

} // namespace kt::engine
