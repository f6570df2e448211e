#include "PropertyDefaultTexts.h"

#include "NodeRecord.h"

#include <BaseObject.h>

#include <algorithm>
#include <type_traits>

QString PropertyDefaultTexts::read(BaseObject const& node, QString const& property)
{
    QString text;
    if (node.getStoredPropertyText(property, text))
        return text;
    return defaultOf(node, property);
}

void PropertyDefaultTexts::read(
    BaseObject const& node, QString const* properties, int count, QString* stored, QString const** texts)
{
    // Rows and types move as more are added; their texts must stay where
    // they are, as they do when the vectors holding them are moved, not
    // copied.
    static_assert(std::is_nothrow_move_constructible<Row>::value && std::is_nothrow_move_constructible<Type>::value,
        "the default texts stay where they are");
    constexpr int kMost = 16;
    Q_ASSERT(count <= kMost);
    bool isStored[kMost];
    node.getStoredPropertyTexts(properties, count, stored, isStored);
    Row& row = rowOf(node, properties, count);
    for (int i = 0; i < count; ++i) {
        if (isStored[i]) {
            texts[i] = &stored[i];
            continue;
        }
        size_t const at = static_cast<size_t>(i);
        if (!row.known[at]) {
            // defaultOf finds the node's type where it is, and so leaves
            // the row where it is.
            row.texts[at] = defaultOf(node, properties[i]);
            row.known[at] = true;
        }
        // The rows of a type are only added to, and a row's texts are
        // never resized: they stay where they are.
        texts[i] = &row.texts[at];
    }
}

PropertyDefaultTexts::Row& PropertyDefaultTexts::rowOf(BaseObject const& node, QString const* properties, int count)
{
    Type& type = typeOf(node.getTypeEntry());
    size_t const size = static_cast<size_t>(count);
    for (Row& row : type.rows) {
        if (row.names.size() == size && std::equal(row.names.cbegin(), row.names.cend(), properties, &NodeRecord::same))
            return row;
    }
    Row made;
    made.names.assign(properties, properties + count);
    made.texts.resize(size);
    made.known.assign(size, false);
    type.rows.push_back(std::move(made));
    return type.rows.back();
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
    m_Types.push_back(Type{entry, {}, {}});
    return m_Types.back();
}
