#include "PropertyDefaultTexts.h"

#include "NodeRecord.h"

#include <BaseObject.h>

QString PropertyDefaultTexts::read(BaseObject const& node, QString const& property)
{
    QString text;
    if (node.getStoredPropertyText(property, text))
        return text;
    return defaultOf(node, property);
}

void PropertyDefaultTexts::read(BaseObject const& node, QString const* properties, int count, QString* texts)
{
    constexpr int kMost = 16;
    Q_ASSERT(count <= kMost);
    bool stored[kMost];
    node.getStoredPropertyTexts(properties, count, texts, stored);
    for (int i = 0; i < count; ++i) {
        if (!stored[i])
            texts[i] = defaultOf(node, properties[i]);
    }
}

QString const& PropertyDefaultTexts::defaultOf(BaseObject const& node, QString const& property)
{
    Type& type = typeOf(node.getTypeEntry());
    for (auto const& known : type.texts) {
        if (NodeRecord::same(known.first, property))
            return known.second;
    }
    type.texts.emplace_back(property, node.getPropertyText(property));
    return type.texts.back().second;
}

PropertyDefaultTexts::Type& PropertyDefaultTexts::typeOf(MetaObject const* entry)
{
    if (m_Last < m_Types.size() && m_Types[m_Last].entry == entry)
        return m_Types[m_Last];
    for (size_t i = 0; i < m_Types.size(); ++i) {
        if (m_Types[i].entry == entry) {
            m_Last = i;
            return m_Types[i];
        }
    }
    m_Last = m_Types.size();
    m_Types.push_back(Type{entry, {}});
    return m_Types.back();
}
