#include "MetaType.h"

void MetaType::setNativeFromString(QString const& text)
{
    nativeType = MetaVariable::nativeFromString(text);
}

void MetaType::setEditFromString(QString const& text)
{
    if (text.startsWith(QLatin1String("fixed"), Qt::CaseInsensitive)) {
        editType = MetaVariable::EditFixed;
        bool ok = false;
        int bits = text.mid(5).toInt(&ok);
        // A negative count of fraction bits has no meaning; treat it as none.
        fixedBits = ok && bits > 0 ? bits : 0;
        return;
    }
    editType = MetaVariable::editFromString(text);
    fixedBits = 0;
}
