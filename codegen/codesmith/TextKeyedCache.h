#pragma once

#include <QHash>
#include <QString>

#include <array>
#include <cstdint>

// Answers worked out once per text, for the many small questions a
// generation asks about type names. Most texts asked about are copies of a
// few (a node's type, the type an emitter returned), and copies of a text
// share its characters: a small table keyed by where those characters lie
// answers them without hashing the text. The table holds a copy of each text
// it keys, so the characters stay where they are while it refers to them.
template <typename V>
class TextKeyedCache
{
public:
    // The known answer for the text, or null.
    V const* find(QString const& text) const
    {
        Slot& slot = m_Slots[slotOf(text)];
        if (slot.value && slot.text.constData() == text.constData() && slot.text.size() == text.size())
            return slot.value;
        auto it = m_Answers.constFind(text);
        if (it == m_Answers.constEnd())
            return nullptr;
        remember(slot, text, &it.value());
        return &it.value();
    }

    // Stores the answer for a text that has none yet.
    V const& insert(QString const& text, V const& value)
    {
        V const& stored = m_Answers.insert(text, value).value();
        remember(m_Slots[slotOf(text)], text, &stored);
        return stored;
    }

private:
    struct Slot
    {
        QString text;
        V const* value = nullptr;
    };

    static constexpr size_t kSlots = 64;

    static size_t slotOf(QString const& text)
    {
        auto const address = reinterpret_cast<std::uintptr_t>(text.constData());
        return (address >> 4 ^ address >> 10) % kSlots;
    }

    // Hash values stay where they are while entries are only added.
    static void remember(Slot& slot, QString const& text, V const* value)
    {
        slot.text = text;
        slot.value = value;
    }

    QHash<QString, V> m_Answers;
    mutable std::array<Slot, kSlots> m_Slots;
};
