#pragma once

#include <QChar>
#include <QStringView>

#include <algorithm>
#include <memory>
#include <vector>

// Short texts that live as long as one generation, such as the names of the
// locals the generated functions declare: hundreds per document, each
// written into the output a few times and then forgotten. They are kept one
// after another in a few large blocks rather than as a heap string each. A
// text never moves once added, so its view stays valid until the arena is
// destroyed; nothing that outlives the arena may keep one.
class TextArena
{
public:
    TextArena() = default;
    TextArena(TextArena const&) = delete;
    TextArena& operator=(TextArena const&) = delete;

    QStringView add(QChar const* text, int length)
    {
        std::copy(text, text + length, room(length));
        return keep(length);
    }

    // Room for a text of at most `length` units, written in place before it
    // is kept (keep) or given up (by asking for room again).
    QChar* room(int length)
    {
        if (length > m_Room)
            addBlock(length);
        return m_Next;
    }
    // Keeps the first `length` units written into the room.
    QStringView keep(int length)
    {
        QChar* const at = m_Next;
        m_Next += length;
        m_Room -= length;
        return QStringView(at, length);
    }

private:
    // Enough for the locals of a few hundred nodes in one block.
    static constexpr int kBlockLength = 4096;

    void addBlock(int length)
    {
        int const size = std::max(kBlockLength, length);
        m_Blocks.emplace_back(new QChar[static_cast<size_t>(size)]);
        m_Next = m_Blocks.back().get();
        m_Room = size;
    }

    std::vector<std::unique_ptr<QChar[]>> m_Blocks;
    QChar* m_Next = nullptr;
    int m_Room = 0;
};
