#pragma once

#include "codesmith_export.h"

#include <QMap>
#include <QString>

// The built-in widget properties as the framework's C code holds them: the
// field of the `Vx_Kro_Widget` struct behind each, and the framework
// function that sets it. The global values have no setter; generated code
// only reads them.
class CODESMITH_EXPORT WidgetPropertyTables
{
public:
    WidgetPropertyTables();

    // Property name to the `Vx_Kro_Widget` field; empty when unknown.
    QString field(QString const& property) const { return m_Fields.value(property); }
    // Property name to the setter function; empty when there is none.
    QString setter(QString const& property) const { return m_Setters.value(property); }

    QMap<QString, QString> const& fields() const { return m_Fields; }
    QMap<QString, QString> const& setters() const { return m_Setters; }

private:
    QMap<QString, QString> m_Fields;
    QMap<QString, QString> m_Setters;
};
