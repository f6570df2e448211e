#pragma once

#include "stagepane_export.h"

#include "PropertyBrowser.h"

// The property browser of the designer's main window. A property whose C type
// names a catalogue entry (a library reference) offers the widget library's
// functions that take no parameters and return exactly that type.
class STAGEPANE_EXPORT ExtendedPropertyBrowser : public PropertyBrowser
{
    Q_OBJECT
public:
    ExtendedPropertyBrowser(const MetaLibrary* library, QWidget* parent = nullptr);
    ~ExtendedPropertyBrowser() override;

protected:
    LibraryFilter getLibraryFilter(QSharedPointer<BaseObject> object, QString name, const MetaProperty& meta) override;
};
