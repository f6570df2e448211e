#include "MetaLogicBuiltin.h"

#include <QGuiApplication>
#include <QPalette>

MetaLogicBuiltin::MetaLogicBuiltin()
{
    // Built-ins are made during registration, after the designer installed
    // its palette, so they blend in with it.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    properties["_color"].defaultValue = window.darker(200).lighter(150);
}

MetaLogicBuiltin::MetaLogicBuiltin(const MetaLogicBuiltin& other) = default;

MetaLogicBuiltin::~MetaLogicBuiltin() = default;
