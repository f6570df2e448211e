#pragma once

#include "designerbrowser_export.h"

#include <QPushButton>

class QAction;
class QMenu;

// A push button in a dialog that stands for one action: it shows the
// action's text and icon and follows its visibility and enabled state.
class DESIGNERBROWSER_EXPORT ActionButton : public QPushButton
{
    Q_OBJECT

public:
    ActionButton(QAction* action, QWidget* parent);
    ~ActionButton() override;

    void sync();
    void setShowable(bool showable);

private:
    QAction* m_Action;
    bool m_MayShow = true;
    bool m_MayEnable = true;
};

// Adds the actions of `source` to `target`, sub-menus as new sub-menus of
// the same title; the actions themselves are shared, not cloned.
DESIGNERBROWSER_EXPORT void copyMenu(QMenu* target, QMenu* source);
