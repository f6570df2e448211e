/*
 * Edits a bit mask through a combo box whose list items carry check marks. The mask is the only
 * real state: item n stands for bit n, and the check marks and the box's text are derived from it
 * after each change. Clicks and Space in the list are caught by an event filter and sent to
 * toggle, which alone emits maskChanged.
 */
#include "FlagComboBox.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStandardItemModel>
#include <QStyleOptionComboBox>
#include <QStylePainter>

FlagComboBox::FlagComboBox(QWidget* parent)
    : QComboBox(parent)
    , m_Model(new QStandardItemModel(this))
{
    setModel(m_Model);
    // Mouse events arrive at the viewport but key presses at the view itself, so both are watched.
    view()->viewport()->installEventFilter(this);
    view()->installEventFilter(this);
}

// The mask survives a change of names; the new items are checked from the bits already set.
void FlagComboBox::setNames(const QStringList& names)
{
    m_Names = names;
    m_Model->clear();
    for (const QString& name : names) {
        auto* item = new QStandardItem(name);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        m_Model->appendRow(item);
    }
    syncChecks();
}

// Emits nothing, so loading a value is not reported as a user's edit.
void FlagComboBox::setMask(int mask)
{
    m_Mask = mask;
    syncChecks();
    update();
}

void FlagComboBox::toggle(int index)
{
    // Also covers -1, the row of an invalid current index, and rows that have no bit in a 32-bit
    // mask.
    if (index < 0 || index >= m_Names.size() || index >= 32)
        return;
    // Mask 5 with index 1 becomes 7, and with index 0 becomes 4. The unsigned shift keeps bit 31
    // well defined.
    m_Mask ^= static_cast<int>(1u << index);
    syncChecks();
    update();
    emit maskChanged(m_Mask);
}

// Names A, B, C with mask 5 give "A | C". Set bits that have no name stay in the mask but are not
// shown.
QString FlagComboBox::text() const
{
    QStringList set;
    for (int i = 0; i < m_Names.size() && i < 32; ++i)
        if (static_cast<quint32>(m_Mask) & (1u << i))
            set << m_Names.at(i);
    return set.join(QStringLiteral(" | "));
}

void FlagComboBox::syncChecks()
{
    for (int i = 0; i < m_Model->rowCount(); ++i) {
        const bool on = i < 32 && (static_cast<quint32>(m_Mask) & (1u << i));
        m_Model->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
    }
}

bool FlagComboBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == view()->viewport() && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = view()->indexAt(mouse->pos());
        if (index.isValid())
            toggle(index.row());
        return true; // keep the list open
    }
    if (watched == view() && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space) {
            toggle(view()->currentIndex().row());
            return true;
        }
    }
    return QComboBox::eventFilter(watched, event);
}

void FlagComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Replaces the current item's name, which says nothing about the mask.
    option.currentText = text();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
