#pragma once

#include "MetaLibrary.h"

#include <QSharedPointer>
#include <QString>

#include <memory>

class BaseObject;

// A catalogue as the designer builds it (project, logic, actor, widget and
// application models with the built-in logic nodes), plus a pretend widget
// library with one type of each kind the editors have to handle:
//
//   C types       int, double, float, _Bool, char *, uint16_t, vx_argb32_t,
//                 vx_rgb32_t, vx_fixed16_t, vx_bitmap_t (library reference),
//                 void * (pointer), TestPoint (struct)
//   enums         TestAlign (plain), TestFlags (flags, with a zero value)
//   TestAllKinds  a logic type with one property of every kind above, an
//                 array with its pair list, limits on "count", slots, signals,
//                 inputs, variables, outputs and writers
//   TestCompact   a compact logic type
//   functions     TestFnVoid (no parameters, void), TestFnValue (returns int,
//                 two parameters), TestFnBuffered (buffered), TestFnInline
//                 (inline, returns int), TestUpdate
//                 (update function), TestRender (render function)
//   TestActor     an actor type with one slot and one signal
//   TestWidget    a widget with limits on a property; TestLayout a layout
//                 widget; TestStack a back-to-front layout widget
class PanelCatalogue
{
public:
    PanelCatalogue();
    ~PanelCatalogue();

    MetaLibrary* library() const { return m_Library.get(); }
    QSharedPointer<BaseObject> create(const QString& type) const;

    // The names of the synthetic types, for tables of cases.
    static QStringList syntheticTypes();

private:
    std::unique_ptr<MetaLibrary> m_Library;
};
