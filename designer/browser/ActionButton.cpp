/*
 * Keeps a push button in step with one QAction, whose changes reach it through sync() and whose
 * trigger() it calls on a click, and copies menu trees around shared actions.
 */
#include "ActionButton.h"

#include <QAction>
#include <QMenu>

ActionButton::ActionButton(QAction* action, QWidget* parent)
    : QPushButton(parent)
    , m_Action(action)
{
    connect(action, &QAction::changed, this, &ActionButton::sync);
    connect(this, &QPushButton::clicked, action, &QAction::trigger);
    // The changed signal reports later changes only, so the starting state is read here.
    sync();
}

ActionButton::~ActionButton() = default;

void ActionButton::sync()
{
    setIcon(m_Action->icon());
    setText(m_Action->text());
    setVisible(m_MayShow && m_Action->isVisible());
    setEnabled(m_MayEnable && m_Action->isEnabled());
}

void ActionButton::setShowable(bool showable)
{
    m_MayShow = showable;
    setVisible(m_MayShow && m_Action->isVisible());
}

void copyMenu(QMenu* target, QMenu* source)
{
    for (QAction* action : source->actions()) {
        if (QMenu* sub = action->menu()) {
            QMenu* copy = target->addMenu(sub->title());
            copyMenu(copy, sub);
        } else {
            target->addAction(action);
        }
    }
}
