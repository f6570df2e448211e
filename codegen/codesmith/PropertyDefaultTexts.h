#pragma once

#include <QString>

#include <utility>
#include <vector>

class BaseObject;
struct MetaObject;

// What node properties read as (BaseObject::getPropertyText), with the texts
// of properties a node does not store kept per catalogue entry and name:
// nodes of one type share their defaults, so the catalogue is asked once per
// type and name rather than once per node. The catalogue must not change
// while one is used (it is kept from one generation to the next while the
// catalogue is the same).
class PropertyDefaultTexts
{
public:
    QString read(BaseObject const& node, QString const& property);
    // The same for `count` properties at once, without a copy of each text:
    // `texts` points at the texts, those the node stores put in `stored`,
    // the defaults kept here (they live as long as this).
    void read(BaseObject const& node, QString const* properties, int count, QString* stored, QString const** texts);

private:
    // The defaults of a list of properties read together, such as the keys
    // of an annotation line: found by one comparison of each name, not one
    // search per name.
    struct Row
    {
        std::vector<QString> names;
        // A default is learnt from the first node that does not store the
        // property.
        std::vector<QString> texts;
        std::vector<bool> known;
    };
    struct Type
    {
        MetaObject const* entry = nullptr;
        // By property name; a type's nodes are asked about a few.
        std::vector<std::pair<QString, QString>> texts;
        // A type's nodes are read with one or two lists.
        std::vector<Row> rows;
    };

    Type& typeOf(MetaObject const* entry);
    Row& rowOf(BaseObject const& node, QString const* properties, int count);
    // What the property reads as on the node, which does not store it.
    QString const& defaultOf(BaseObject const& node, QString const& property);

    std::vector<Type> m_Types;
    // The type asked about last: runs of nodes of one type are common.
    size_t m_Last = 0;
};
