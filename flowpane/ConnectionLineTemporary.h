#pragma once

#include "ConnectionLineRender.h"

// The rubber wire that follows the mouse while a wire is dragged.
class FLOWPANE_EXPORT ConnectionLineTemporary : public ConnectionLineRender
{
public:
    explicit ConnectionLineTemporary(QGraphicsItem* parent = nullptr)
        : ConnectionLineRender(parent)
    { }
};
