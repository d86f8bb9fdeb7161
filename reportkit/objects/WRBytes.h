// Little-endian field access over record images. Records are built and read
// field by field; nothing here copies a struct over bytes.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace wr {

using Bytes = std::vector<std::uint8_t>;

// A read-only view of a record image with bounds-checked field reads.
class ByteView {
public:
    ByteView() = default;
    ByteView(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit ByteView(const Bytes& b) : data_(b.data()), size_(b.size()) {}

    std::size_t size() const { return size_; }
    const std::uint8_t* data() const { return data_; }

    // True when [offset, offset + count) lies inside the view.
    bool contains(std::int64_t offset, std::int64_t count) const
    {
        return offset >= 0 && count >= 0 && offset <= static_cast<std::int64_t>(size_)
            && count <= static_cast<std::int64_t>(size_) - offset;
    }
    ByteView sub(std::size_t offset, std::size_t count) const { return ByteView(data_ + offset, count); }

    // Callers check contains() first; these assume the field is inside.
    std::uint16_t u16(std::size_t o) const
    {
        if constexpr (std::endian::native == std::endian::little) {
            std::uint16_t v;
            std::memcpy(&v, data_ + o, 2);
            return v;
        }
        return std::uint16_t(data_[o] | (data_[o + 1] << 8));
    }
    std::uint32_t u32(std::size_t o) const
    {
        if constexpr (std::endian::native == std::endian::little) {
            std::uint32_t v;
            std::memcpy(&v, data_ + o, 4);
            return v;
        }
        return std::uint32_t(data_[o]) | (std::uint32_t(data_[o + 1]) << 8) | (std::uint32_t(data_[o + 2]) << 16)
            | (std::uint32_t(data_[o + 3]) << 24);
    }
    std::int32_t i32(std::size_t o) const { return static_cast<std::int32_t>(u32(o)); }
    float f32(std::size_t o) const { return std::bit_cast<float>(u32(o)); }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
};

// UTF-16LE units stored in a record image: copied out, and compared with a string.
inline void CopyStoredUnits(const std::uint8_t* bytes, std::size_t units, char16_t* out)
{
    if constexpr (std::endian::native == std::endian::little) {
        if (units)
            std::memcpy(out, bytes, 2 * units);
        return;
    }
    for (std::size_t i = 0; i < units; ++i)
        out[i] = char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8));
}

inline bool StoredUnitsEqual(const std::uint8_t* bytes, std::size_t units, const char16_t* text)
{
    if constexpr (std::endian::native == std::endian::little)
        return units == 0 || std::memcmp(bytes, text, 2 * units) == 0;
    for (std::size_t i = 0; i < units; ++i)
        if (char16_t(bytes[2 * i] | (bytes[2 * i + 1] << 8)) != text[i])
            return false;
    return true;
}

// Writes fields into a zero-filled record image of fixed size.
class ByteWriter {
public:
    explicit ByteWriter(Bytes& b) : b_(b) {}
    void u16(std::size_t o, std::uint16_t v)
    {
        b_[o] = std::uint8_t(v);
        b_[o + 1] = std::uint8_t(v >> 8);
    }
    void u32(std::size_t o, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b_[o + i] = std::uint8_t(v >> (8 * i));
    }
    void i32(std::size_t o, std::int32_t v) { u32(o, static_cast<std::uint32_t>(v)); }
    void f32(std::size_t o, float v) { u32(o, std::bit_cast<std::uint32_t>(v)); }

private:
    Bytes& b_;
};

} // namespace wr
