/*
 * Decoding starts at item(), which reads one marker byte and hands the rest to the matching
 * reader; lists and objects call item() again for their contents, so nesting follows the call
 * stack. The cursor only moves forward, and three tables fill up along the way for later
 * references to texts, shared values and classes. Those references count positions, so the order
 * in which entries are added is part of the format. Nodes point at class definitions owned by the
 * Reader, so it must outlive any use of def, including member().
 */
#pragma once
// A plain AMF 3 reader kept as a yardstick for decoding speed, not as a codec: one pass into plain
// vectors (texts copied into std::string, objects sharing their class definition by index, fresh
// reference tables per decode). It takes the kinds a schedule answer holds and throws on the rest.

#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace plainref {

struct ClassDef {
    std::string name;
    std::vector<std::string> members;
    bool dynamic = false;
};

struct Node;

struct Item {
    enum Kind : uint8_t { Undefined, Null, False, True, Integer, Number, Text, Date, List, Object, Bytes };
    Kind kind = Undefined;
    int32_t integer = 0;
    // Holds the value of a Number and of a Date; kind tells them apart.
    double number = 0;
    // Also carries the raw content of Bytes, which may contain zeros.
    std::string text;
    std::shared_ptr<Node> node;
};

struct Node {
    // Stays null for lists; for objects it points into the Reader's m_defs.
    const ClassDef* def = nullptr;
    // Runs parallel to def->members: sealed[i] is the value of members[i].
    std::vector<Item> sealed;
    std::vector<std::pair<std::string, Item>> named;  // dynamic members, or a list's named entries
    std::vector<Item> dense;
};

class Reader {
public:
    // Keeps pointers into the caller's buffer without copying it, so the buffer must stay alive
    // while reading.
    Reader(const uint8_t* data, size_t size) : m_p(data), m_end(data + size) { }

    Item item()
    {
        Item v;
        switch (byte()) {
        case 0x00: return v;
        case 0x01: v.kind = Item::Null; return v;
        case 0x02: v.kind = Item::False; return v;
        case 0x03: v.kind = Item::True; return v;
        case 0x04:
            v.kind = Item::Integer;
            // Sign-extends 29 bits: the left shift puts bit 28 into the sign bit and the right
            // shift copies it back down. 0x1FFFFFFF becomes 0xFFFFFFF8, then -1.
            v.integer = int32_t(u29() << 3) >> 3;
            return v;
        case 0x05:
            v.kind = Item::Number;
            v.number = number();
            return v;
        case 0x06:
            v.kind = Item::Text;
            v.text = text();
            return v;
        case 0x08: {
            const uint32_t h = u29();
            // A clear low bit means the rest is an index into m_shared, not a new value.
            if (!(h & 1))
                return shared(h >> 1);
            v.kind = Item::Date;
            v.number = number();
            m_shared.push_back(v);
            return v;
        }
        case 0x09: return list();
        case 0x0A: return object();
        case 0x0C: {
            const uint32_t h = u29();
            if (!(h & 1))
                return shared(h >> 1);
            need(h >> 1);
            v.kind = Item::Bytes;
            v.text.assign(reinterpret_cast<const char*>(m_p), h >> 1);
            m_p += h >> 1;
            m_shared.push_back(v);
            return v;
        }
        default: throw std::runtime_error("a kind the reference does not read");
        }
    }

private:
    void need(size_t n) const
    {
        // Compares with the bytes left instead of advancing m_p by n, which could form a pointer
        // beyond the buffer.
        if (size_t(m_end - m_p) < n)
            throw std::runtime_error("data ends inside a value");
    }
    uint8_t byte()
    {
        need(1);
        return *m_p++;
    }
    // Up to three bytes give 7 bits each while their top bit is set; a fourth gives all 8, making
    // 29. For example 0x81 0x00 gives (1 << 7) | 0 = 128.
    uint32_t u29()
    {
        uint32_t v = 0;
        for (int i = 0; i < 3; ++i) {
            const uint8_t b = byte();
            if (b < 0x80)
                return (v << 7) | b;
            v = (v << 7) | (b & 0x7F);
        }
        return (v << 8) | byte();
    }
    double number()
    {
        need(8);
        uint64_t u = 0;
        // Builds the bits from the most significant byte down, so the result does not depend on
        // the host's byte order.
        for (int i = 0; i < 8; ++i)
            u = (u << 8) | m_p[i];
        m_p += 8;
        double d;
        std::memcpy(&d, &u, sizeof d);
        return d;
    }
    std::string text()
    {
        const uint32_t h = u29();
        if (!(h & 1)) {
            if ((h >> 1) >= m_texts.size())
                throw std::runtime_error("text reference out of range");
            return m_texts[h >> 1];
        }
        const size_t n = h >> 1;
        need(n);
        std::string s(reinterpret_cast<const char*>(m_p), n);
        m_p += n;
        // Empty texts take no place in the table; adding them would shift the index of each later
        // text reference.
        if (n)
            m_texts.push_back(s);
        return s;
    }
    // Returns a copy of the Item, but the copy shares its Node. A reference to a list or object
    // still being read therefore sees the contents added later.
    Item shared(size_t i) const
    {
        if (i >= m_shared.size())
            throw std::runtime_error("object reference out of range");
        return m_shared[i];
    }
    void namedMembers(Node& n)
    {
        // An empty key ends the pairs, so a list without named entries still has that one empty
        // text to consume.
        for (std::string key = text(); !key.empty(); key = text())
            n.named.emplace_back(std::move(key), item());
    }
    Item list()
    {
        const uint32_t h = u29();
        if (!(h & 1))
            return shared(h >> 1);
        Item v;
        v.kind = Item::List;
        v.node = std::make_shared<Node>();
        const size_t slot = m_shared.size();
        // Takes its number before the entries are read, because nested values register themselves
        // in the same table.
        m_shared.push_back(v);
        namedMembers(*v.node);
        const size_t n = h >> 1;
        v.node->dense.reserve(n);
        for (size_t i = 0; i < n; ++i)
            v.node->dense.push_back(item());
        m_shared[slot] = v;
        return v;
    }
    Item object()
    {
        const uint32_t h = u29();
        if (!(h & 1))
            return shared(h >> 1);
        const ClassDef* def;
        // The low bits are flags: 1 inline object, 2 inline class, 4 externalizable, 8 dynamic,
        // with the member count above. 0x2B is an inline, dynamic class with 2 members; 0x05 is an
        // object of class 1.
        if (!(h & 2)) {
            if ((h >> 2) >= m_defs.size())
                throw std::runtime_error("class reference out of range");
            def = m_defs[h >> 2].get();
        } else {
            if (h & 4)
                throw std::runtime_error("externalizable classes are not read");
            auto d = std::make_unique<ClassDef>();
            d->dynamic = (h & 8) != 0;
            d->name = text();
            for (uint32_t i = 0; i < (h >> 4); ++i)
                d->members.push_back(text());
            // The unique_ptr keeps the definition at a fixed address, so def stays valid when
            // nested objects make m_defs grow.
            def = d.get();
            m_defs.push_back(std::move(d));
        }
        Item v;
        v.kind = Item::Object;
        v.node = std::make_shared<Node>();
        v.node->def = def;
        m_shared.push_back(v);  // before the members, as every reader numbers them
        v.node->sealed.reserve(def->members.size());
        for (size_t i = 0; i < def->members.size(); ++i)
            v.node->sealed.push_back(item());
        if (def->dynamic)
            namedMembers(*v.node);
        return v;
    }

    const uint8_t* m_p;
    const uint8_t* m_end;
    std::vector<std::string> m_texts;
    std::vector<Item> m_shared;
    std::vector<std::unique_ptr<ClassDef>> m_defs;
};

// The sealed member `name` of an object, null when it has none.
inline const Item* member(const Item& object, const char* name)
{
    // Needs an Item of kind Object: other kinds have no node, or a node without def. The returned
    // pointer lasts as long as the Node.
    const std::vector<std::string>& members = object.node->def->members;
    for (size_t i = 0; i < members.size(); ++i) {
        if (members[i] == name)
            return &object.node->sealed[i];
    }
    return nullptr;
}

}  // namespace plainref
