// Object records of a layer: nine records per object, children depth first.
#include <bit>
#include <climits>
#include <cstring>
#include <new>

#include "Engine.h"
#include "EngineHelpers.h"
#include "FileStorage.h"
#include "Layers.h"
#include "Objects.h"

namespace kt::engine {

namespace {

KTResult writeHeader(KIStream* s, uint16_t level, int32_t tag, uint32_t length, const void* data)
{
    uint8_t h[12] = {};
    std::memcpy(h, &level, 2);
    std::memcpy(h + 4, &tag, 4);
    std::memcpy(h + 8, &length, 4);
    uint32_t written = 0;
    KTResult r = s->Write(h, 12, &written);
    if (r == 0 && length && data)
        r = s->Write(data, length, &written);
    return r;
}

template <typename T> KTResult writeValue(KIStream* s, uint16_t level, int32_t tag, T v)
{
    return writeHeader(s, level, tag, sizeof(T), &v);
}

// The bytes per object the top-level lists are made room for before a
// stream is read. The fewest one object takes (its nine record headers,
// class id, edges, visibility and user value) is about 140, but a text
// object, the commonest kind, takes several times that with its
// properties: reckoning with the fewest made room for several times too many
// objects (a table to clear for each). Streams of smaller objects grow the
// lists as they fill.
constexpr uint32_t kReservedObjectBytes = 512;

// Object streams up to this size are read from a copy in memory.
constexpr uint32_t kHeldObjectStreamLimit = 64u << 20;

int layerNumber(const KTLayer30* layer)
{
    return layer ? layer->GetIndex() + 1 : 1;
}

// The records of an object stream, read through the stream.
class StreamRecords {
public:
    explicit StreamRecords(KIStream* stream) : s_(stream) {}
    KIStream* stream() const { return s_; }
    KTResult data(void* destination, uint32_t n) { return ReadRecordData(s_, destination, n); }
    KTResult field(void* field, uint32_t width, uint32_t n) { return ReadRecordField(s_, field, width, n); }
    KTResult text(uint32_t n, std::u16string* out) { return ReadRecordString(s_, n, out); }
    KTResult skip(uint32_t n) { return SkipRecordData(s_, n); }
    KTResult back(uint32_t n) { return s_->Seek(-int32_t(n), 1, nullptr); }
    KTResult remaining(uint32_t* out) { return StreamRemaining(s_, out); }
    KTResult tell(uint32_t* out) { return s_->Seek(0, 1, out); }
    KTResult moveTo(uint32_t position) { return s_->Seek(int32_t(position), 0, nullptr); }

private:
    KIStream* s_;
};

// The same records walked in the bytes of a held stream, with the results
// reading them through it gives (its end -100, a record cut short -19001).
// The position is the held stream's own, so that an object's library reads
// its part through the stream from where the walk stands.
class HeldRecords {
public:
    explicit HeldRecords(HeldStream* held) : h_(held) {}
    KIStream* stream() const { return h_; }

    KTResult data(void* destination, uint32_t n)
    {
        const uint32_t at = h_->position(), size = h_->size();
        if (uint64_t(at) + n > size) {
            if (at >= size)
                return -100;
            h_->moveTo(size);
            return -19001;
        }
        if (n)
            std::memcpy(destination, h_->bytes() + at, n);
        h_->moveTo(at + n);
        return 0;
    }
    KTResult field(void* field, uint32_t width, uint32_t n)
    {
        // The usual record holds just the field (four or eight bytes).
        if (n == width && n <= left()) {
            const uint8_t* p = h_->bytes() + h_->position();
            if (width == 8)
                std::memcpy(field, p, 8);
            else
                std::memcpy(field, p, 4);
            h_->moveTo(h_->position() + n);
            return 0;
        }
        if (n <= width)
            return data(field, n);
        if (left() < n)
            return -19001;
        std::memcpy(field, h_->bytes() + h_->position(), width);
        h_->moveTo(h_->position() + n);
        return 0;
    }
    // A NUL-ended UTF-16LE text of n bytes (an odd last byte is no unit).
    KTResult text(uint32_t n, std::u16string* out)
    {
        if (left() < n)
            return -19001;
        const uint8_t* p = h_->bytes() + h_->position();
        const uint32_t units = n / 2;
        uint32_t end = 0;
        // Four units at a time: a unit that is zero shows as the lowest
        // flagged one of the word (units lie in memory order here).
        if constexpr (std::endian::native == std::endian::little) {
            for (; end + 4 <= units; end += 4) {
                uint64_t w;
                std::memcpy(&w, p + 2 * end, 8);
                const uint64_t zero = (w - 0x0001000100010001ull) & ~w & 0x8000800080008000ull;
                if (zero) {
                    end += uint32_t(std::countr_zero(zero)) / 16;
                    break;
                }
            }
        }
        while (end < units && ReadLE<uint16_t>(p + 2 * end) != 0)
            ++end;
        h_->moveTo(h_->position() + n);
        if (end == units)
            return -19001; // a string without its NUL
        try {
            out->resize(end);
        } catch (const std::bad_alloc&) {
            return -5; // as the stream's own string read answers
        }
        std::memcpy(out->data(), p, size_t(end) * 2);
        return 0;
    }
    KTResult skip(uint32_t n)
    {
        if (left() < n)
            return -19001;
        h_->moveTo(h_->position() + n);
        return 0;
    }
    KTResult back(uint32_t n)
    {
        h_->moveTo(h_->position() > n ? h_->position() - n : 0);
        return 0;
    }
    KTResult remaining(uint32_t* out)
    {
        *out = left();
        return 0;
    }
    KTResult tell(uint32_t* out)
    {
        *out = h_->position();
        return 0;
    }
    KTResult moveTo(uint32_t position)
    {
        h_->moveTo(position);
        return 0;
    }

private:
    uint32_t left() const { return h_->size() > h_->position() ? h_->size() - h_->position() : 0; }
    HeldStream* h_;
};

} // namespace

KTResult KTObjects30::SaveObjects(KTFileStrg* storage, bool visibleOnly)
{
    const int n = layerNumber(owner_);
    KIStream* s = nullptr;
    KTResult r = storage->CreateStream(LayerStreamName(u"KTOBJECTS30", n).c_str(), 0, 0, &s);
    if (r != 0)
        return r;
    s->Release();
    s = nullptr;
    r = storage->CreateStream(LayerStreamName(u"KTOBJECT30", n).c_str(), 0, 0, &s);
    if (r != 0)
        return r;
    {
        std::lock_guard<std::recursive_mutex> guard(lock_);
        if (!top_.stacking.empty())
            r = WriteObjectRecords(s, top_.stacking, 0, visibleOnly);
    }
    s->Release();
    return r;
}

KTResult KTObjects30::WriteObjectRecords(KIStream* s, const std::vector<KTObject30*>& objects,
                                         uint16_t level, bool visibleOnly)
{
    for (KTObject30* o : objects) {
        if (visibleOnly && !o->visible)
            continue;
        const KTClassId id = o->classId();
        KTResult r = writeHeader(s, level, -1, 8, &id);
        if (r != 0)
            return r;
        std::u16string name;
        if (o->GetName(&name) != 0)
            return -19003;
        if (name.empty()) {
            r = writeHeader(s, level, 9002, 0, nullptr);
        } else {
            name.push_back(u'\0');
            r = writeHeader(s, level, 9002, uint32_t(name.size() * 2), name.data());
        }
        if (r != 0)
            return r;
        KTRect rect{};
        if (o->GetRect(&rect) != 0)
            return -19003;
        if ((r = writeValue(s, level, 9005, rect.left)) || (r = writeValue(s, level, 9004, rect.top)) ||
            (r = writeValue(s, level, 9007, rect.right)) || (r = writeValue(s, level, 9006, rect.bottom)) ||
            (r = writeValue(s, level, 9003, o->visible)) || (r = writeValue(s, level, 9009, o->userValue)))
            return r;
        void* p = nullptr;
        if (!o->geometry() || o->geometry()->QueryInterface(&kt::IID_KIPersistStream, &p) != 0 || !p)
            return -19003;
        auto* persist = static_cast<WIPersistStream*>(p);
        uint32_t size = 0;
        if (persist->GetSizeMax(&size) != 0) {
            persist->Release();
            return -19003;
        }
        r = writeHeader(s, level, 0, size, nullptr);
        if (r == 0 && persist->Save(s) != 0)
            r = -19003;
        persist->Release();
        if (r != 0)
            return r;
        if (!o->children.stacking.empty()) {
            r = WriteObjectRecords(s, o->children.stacking, uint16_t(level + 1), visibleOnly);
            if (r != 0)
                return r;
        }
    }
    return 0;
}

KTResult KTObjects30::LoadObjects(KTFileStrg* storage, bool missingIsEmpty)
{
    // One entry for the whole read: the objects it creates enter the engine
    // again and again, and nest inside this one; so does the collection's
    // lock, which every object's creation takes.
    EngineCall call(engine());
    std::lock_guard<std::recursive_mutex> guard(lock_);
    ClearObjects();
    const int n = layerNumber(owner_);
    KIStream* s = nullptr;
    KTResult r = storage->OpenStream(LayerStreamName(u"KTOBJECTS30", n).c_str(), 0, &s);
    if (r == 0) {
        s->Release();
        s = nullptr;
        r = storage->OpenStream(LayerStreamName(u"KTOBJECT30", n).c_str(), 0, &s);
    }
    if (r == 0) {
        // The records are many and small: they are read from the stream's
        // bytes in memory, not through the container one field at a time.
        if (HeldStream* held = storage->HoldOpenStream(s, kHeldObjectStreamLimit)) {
            ReserveForObjects(held->size() / kReservedObjectBytes);
            HeldRecords records(held);
            r = ReadObjectRecords(records, nullptr, 0, 0);
            held->Release();
        } else {
            StreamRecords records(s);
            r = ReadObjectRecords(records, nullptr, 0, 0);
        }
        s->Release();
    }
    if (r == -114 && missingIsEmpty)
        return 0;
    return r;
}

template <typename Records>
KTResult KTObjects30::ReadObjectRecords(Records& in, KTObject30* parent, uint16_t level, int depth)
{
    // Nesting is bounded: a deeper file is damaged.
    if (depth >= kMaxDepth)
        return -19001;
    int count = 0;
    KTClassId clsid{};
    std::u16string name;
    KTRect rect{};
    int32_t visibleFlag = 1;
    int32_t user = 0;
    KTObject30* last = nullptr;
    KTResult deferred = 0;
    KTResult r;
    // The four-byte fields of a block by tag, from 9002 (the name, read
    // apart) to 9009; 9008 is none of them.
    int32_t* const fields[8] = {nullptr, &visibleFlag, &rect.top, &rect.left, &rect.bottom, &rect.right,
                                nullptr, &user};
    for (;;) {
        uint8_t h[12];
        r = in.data(h, 12);
        if (r != 0)
            break;
        const uint16_t lvl = ReadLE<uint16_t>(h);
        const int32_t tag = ReadLE<int32_t>(h + 4);
        const int32_t length = ReadLE<int32_t>(h + 8);
        if (length < 0)
            return -19001;
        const uint32_t n = uint32_t(length);
        if (count == 0 && lvl != level) {
            if ((r = in.back(12)) != 0)
                return r;
            if (lvl < level)
                return deferred;
            // Children need the object they belong to.
            if (!last)
                return -19001;
            r = ReadObjectRecords(in, last, lvl, depth + 1);
            if (r == -120) {
                deferred = -120;
                continue;
            }
            if (r != 0)
                return r;
            continue;
        }
        void* field = nullptr;
        uint32_t width = 4;
        if (const uint32_t slot = uint32_t(tag) - 9002u; slot < 8) {
            field = fields[slot];
        } else if (tag == -1) {
            field = &clsid;
            width = 8;
        }
        if (field) {
            if (n && (r = in.field(field, width, n)) != 0)
                return r;
            ++count;
            continue;
        }
        if (tag == 9002) {
            if (n && (r = in.text(n, &name)) != 0)
                return r;
            ++count;
            continue;
        }
        if (tag != 0) {
            if ((r = in.skip(n)) != 0)
                return r;
            continue;
        }
        // The object's own record.
        if (count != 8)
            return -19001;
        uint32_t remaining = 0;
        uint32_t start = 0;
        if ((r = in.remaining(&remaining)) != 0 || (r = in.tell(&start)) != 0)
            return r;
        if (remaining < n || uint64_t(start) + n > uint64_t(INT_MAX))
            return -19001;
        KTObject30* object = nullptr;
        bool named = false;
        // LoadObjects holds the engine call and the collection's lock.
        r = CreateObjectHeld(parent, clsid, rect, true, &name, &object, &named);
        if (r != 0)
            return r;
        if (!named && RenameObject(object, name) != 0)
            return -19006;
        object->userValue = user;
        object->visible = visibleFlag ? 1 : 0;
        // The wrapper's own reference keeps the interface: a release of the
        // library object waits for the end of this engine call.
        WIPersistStream* persist = object->geometry() ? object->persist() : nullptr;
        if (!persist)
            return -19006;
        KTResult loaded = persist->Load(in.stream());
        if (loaded == -120) {
            deferred = -120;
            loaded = 0;
        }
        if ((r = in.moveTo(start + n)) != 0)
            return r;
        object->eventsSuppressed = 0;
        last = object;
        count = 0;
        name.clear();
        if (loaded != 0)
            return loaded;
    }
    if (r == -100)
        // A stream that ends inside an object block is damaged.
        return count == 0 ? deferred : -19001;
    return r;
}

} // namespace kt::engine
