#pragma once

#include "designercreation_export.h"

#include <QString>

// The code editor of one C source, as "Connect method" needs it to write a
// method stub: the editor that shows the source supplies it.
class DESIGNERCREATION_EXPORT MethodStubEditor
{
public:
    virtual ~MethodStubEditor();

    // Brings the editor's tab to the front.
    virtual void bringToFront() = 0;
    virtual QString text() const = 0;
    virtual void insertAtCursor(const QString& text) = 0;
    // Inserts at the end of the last line.
    virtual void appendAtEnd(const QString& text) = 0;
    // Selects `length` characters from `position` and shows them.
    virtual void select(int position, int length) = 0;
};
