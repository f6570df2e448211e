#include "TextPool.h"

#include <MetaVariable.h>

namespace {

bool isWordStart(ushort c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(ushort c)
{
    return c >= '0' && c <= '9';
}

// Whether the type standardisation would return the text unchanged: words
// of letters, digits and '_' (the first character no digit) joined by single
// blanks, then optionally a blank and '*'s.
bool isStandardType(QStringView text)
{
    int const size = text.size();
    int i = 0;
    while (i < size) {
        ushort const c = text.at(i).unicode();
        if (isWordStart(c) || (i > 0 && isDigit(c))) {
            ++i;
            continue;
        }
        if (c != ' ' || i == 0 || i + 1 == size)
            return false;
        ushort const next = text.at(i + 1).unicode();
        if (next == '*') {
            i += 2;
            while (i < size && text.at(i).unicode() == '*')
                ++i;
            return i == size;
        }
        if (!isWordStart(next) && !isDigit(next))
            return false;
        ++i;
    }
    return true;
}

} // namespace

QString TextPool::intern(QStringView text)
{
    if (text.isEmpty())
        return QString(QLatin1String(""));
    if (2 * (m_Count + 1) > m_Slots.size())
        grow();
    int const mask = m_Slots.size() - 1;
    for (int i = static_cast<int>(qHash(text)) & mask;; i = (i + 1) & mask) {
        QString& slot = m_Slots[i];
        if (slot.isNull()) {
            slot = text.toString();
            ++m_Count;
            return slot;
        }
        if (slot == text)
            return slot;
    }
}

void TextPool::grow()
{
    QVector<QString> old;
    old.swap(m_Slots);
    m_Slots.resize(qMax(1024, 2 * old.size()));
    int const mask = m_Slots.size() - 1;
    for (QString& text : old) {
        if (text.isNull())
            continue;
        int i = static_cast<int>(qHash(QStringView(text))) & mask;
        while (!m_Slots[i].isNull())
            i = (i + 1) & mask;
        m_Slots[i].swap(text);
    }
}

QString TextPool::standardType(QStringView text)
{
    if (isStandardType(text))
        return intern(text);
    return intern(MetaVariable::standardizeType(text.toString()));
}
