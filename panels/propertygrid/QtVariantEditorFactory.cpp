/*
 * Makes the widgets that edit the rows of a QtVariantPropertyManager and moves values both ways
 * between the two. m_Editors links each open editor to its row: createEditor fills it, and a
 * change signal from the manager refreshes the matching editors through setEditorValue. User input
 * marks an editor as touched, and commitEditor hands the value of a touched editor to the manager.
 * Colours take another path, in which a click records the row and a dialog opened later writes
 * straight to the manager.
 */
#include "QtVariantEditorFactory.h"

#include "ColorEditor.h"
#include "FlagComboBox.h"
#include "IntegerSpinBox.h"
#include "Prompt.h"
#include "QtVariantProperty.h"
#include "QtVariantPropertyManager.h"
#include "RealSpinBox.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cfloat>
#include <limits>

namespace {

// Set on an editor once the user has changed it; only such an editor writes
// its value back, so a rounded or re-typed value never becomes a change.
const char* const kTouched = "propertyGridTouched";

// The mark is a dynamic property of the widget, so it goes away with the editor and needs no table
// here.
void markTouched(QWidget* editor, bool on)
{
    editor->setProperty(kTouched, on);
}

// An editor that was never marked has no such property; the invalid QVariant then reads as false.
bool isTouched(QWidget* editor)
{
    return editor->property(kTouched).toBool();
}

} // namespace

QtVariantEditorFactory::QtVariantEditorFactory(QObject* parent)
    : QtAbstractEditorFactory(parent)
{ }

QtVariantEditorFactory::~QtVariantEditorFactory() = default;

// Both signals are needed: the first keeps open editors in step with their rows, the second lets
// the factory forget pointers to rows that are going away.
void QtVariantEditorFactory::connectPropertyManager(QtAbstractPropertyManager* manager)
{
    connect(manager, &QtAbstractPropertyManager::propertyChanged, this, &QtVariantEditorFactory::propertyChanged);
    connect(manager, &QtAbstractPropertyManager::propertyDestroyed, this, &QtVariantEditorFactory::propertyDestroyed);
}

void QtVariantEditorFactory::disconnectPropertyManager(QtAbstractPropertyManager* manager)
{
    disconnect(manager, &QtAbstractPropertyManager::propertyChanged, this, &QtVariantEditorFactory::propertyChanged);
    disconnect(
        manager, &QtAbstractPropertyManager::propertyDestroyed, this, &QtVariantEditorFactory::propertyDestroyed);
}

// Returns null for a null row, for a manager of another class and for one not registered with this
// factory, so callers need just one check. The row is dereferenced and must be alive;
// propertyDestroyed drops dying rows from m_Editors and m_ColorPick for that reason.
QtVariantPropertyManager* QtVariantEditorFactory::managerOf(QtProperty* property) const
{
    if (!property)
        return nullptr;
    auto* manager = qobject_cast<QtVariantPropertyManager*>(property->propertyManager());
    if (!manager || !propertyManagers().contains(manager))
        return nullptr;
    return manager;
}

QWidget* QtVariantEditorFactory::createEditor(QtProperty* property, QWidget* parent)
{
    QtVariantPropertyManager* manager = managerOf(property);
    if (!manager || manager->isReadOnly(property))
        return nullptr;
    const int type = manager->propertyType(property);
    // Read once, when the editor is made: a later change of the attribute affects only editors
    // created after it.
    const bool immediate = !manager->waitFinished(property);
    QWidget* editor = nullptr;
    if (type == QVariant::Bool) {
        auto* box = new QCheckBox(parent);
        box->setAutoFillBackground(true);
        connect(box, &QCheckBox::toggled, this, [this, box] { editorChanged(box); });
        editor = box;
    } else if (type == QVariant::Int) {
        auto* spin = new IntegerSpinBox(parent);
        connect(spin, &IntegerSpinBox::valueChanged, this, [this, spin] { editorChanged(spin); });
        editor = spin;
    } else if (type == QVariant::Double) {
        auto* spin = new RealSpinBox(parent);
        connect(
            spin, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, [this, spin] { editorChanged(spin); });
        editor = spin;
    } else if (type == QVariant::String) {
        auto* line = new QLineEdit(parent);
        // A text is edited whole, however long (the line edit would cut it
        // at 32767 characters).
        line->setMaxLength(std::numeric_limits<int>::max());
        line->setEchoMode(manager->echoMode(property));
        // textEdited comes from user input and not from setText. It just marks the editor, so text
        // waits for commitEditor even when the row is immediate.
        connect(line, &QLineEdit::textEdited, this, [line] { markTouched(line, true); });
        editor = line;
    } else if (type == QVariant::Color) {
        auto* color = new ColorEditor(parent);
        // Runs during the click and keeps the row and the window, not the editor, because
        // pickColor runs later and must not depend on the editor still being there.
        connect(color, &ColorEditor::pickRequested, this, [this, color] {
            m_ColorPick = m_Editors.value(color);
            m_ColorPickParent = color->window();
        });
        // Queued: the dialog opens after the button's click has returned.
        connect(color, &ColorEditor::pickRequested, this, &QtVariantEditorFactory::pickColor, Qt::QueuedConnection);
        editor = color;
    } else if (type == QtVariantPropertyManager::enumTypeId()) {
        auto* combo = new QComboBox(parent);
        connect(
            combo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, combo] { editorChanged(combo); });
        editor = combo;
    } else if (type == QtVariantPropertyManager::flagTypeId()) {
        auto* flags = new FlagComboBox(parent);
        connect(flags, &FlagComboBox::maskChanged, this, [this, flags] { editorChanged(flags); });
        editor = flags;
    }
    // Group rows end up here, as no branch makes an editor for them.
    if (!editor)
        return nullptr;
    editor->setProperty("propertyGridImmediate", immediate);
    m_Editors.insert(editor, property);
    // Keyed by the typed pointer: by the time destroyed() is sent the object
    // is a bare QObject, and casting it back is undefined.
    connect(editor, &QObject::destroyed, this, [this, editor] { m_Editors.remove(editor); });
    setEditorValue(editor, property);
    return editor;
}

void QtVariantEditorFactory::setEditorValue(QWidget* editor, QtProperty* property)
{
    QtVariantPropertyManager* manager = managerOf(property);
    if (!manager)
        return;
    // Filling the widget would otherwise emit its change signal, and editorChanged would take the
    // row's own value for user input.
    const QSignalBlocker blocker(editor);
    const QVariant value = manager->value(property);
    const QVariant minimum = manager->attributeValue(property, QStringLiteral("minimum"));
    const QVariant maximum = manager->attributeValue(property, QStringLiteral("maximum"));
    const QVariant step = manager->attributeValue(property, QStringLiteral("singleStep"));
    if (auto* box = qobject_cast<QCheckBox*>(editor)) {
        box->setChecked(value.toBool());
        box->setText(manager->displayText(property));
    } else if (auto* spin = qobject_cast<IntegerSpinBox*>(editor)) {
        spin->setRange(minimum, maximum);
        spin->setSingleStep(step);
        spin->setValue(value);
    } else if (auto* dspin = qobject_cast<QDoubleSpinBox*>(editor)) {
        // The range goes in before the value because a spin box clamps to its current range: with
        // the default upper limit of 99.99, a value of 250 would be cut. A missing limit opens
        // that side to the whole double range.
        dspin->setRange(
            minimum.isValid() ? minimum.toDouble() : -DBL_MAX, maximum.isValid() ? maximum.toDouble() : DBL_MAX);
        // A missing, zero or negative step falls back to 1.0.
        dspin->setSingleStep(step.isValid() && step.toDouble() > 0 ? step.toDouble() : 1.0);
        dspin->setValue(value.toDouble());
    } else if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        // setText moves the cursor to the end and clears the undo history, so an equal text is
        // left alone.
        if (line->text() != value.toString())
            line->setText(value.toString());
    } else if (auto* color = qobject_cast<ColorEditor*>(editor)) {
        // The manager keeps a text that names no colour as a QString, so the variant's type tells
        // which of the two forms the row holds.
        if (value.userType() == QMetaType::QString)
            color->setUnreadable(value.toString());
        else
            color->setColor(value.value<QColor>());
    } else if (auto* flags = qobject_cast<FlagComboBox*>(editor)) {
        const QStringList names = manager->attributeValue(property, QStringLiteral("flagNames")).toStringList();
        if (flags->names() != names)
            flags->setNames(names);
        flags->setMask(value.toInt());
    } else if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        const QStringList names = manager->attributeValue(property, QStringLiteral("enumNames")).toStringList();
        QStringList shown;
        for (int i = 0; i < combo->count(); ++i)
            shown << combo->itemText(i);
        // The list is rebuilt only when the names differ; otherwise a refresh just moves the
        // current index.
        if (shown != names) {
            combo->clear();
            combo->addItems(names);
        }
        // An index of -1, the manager's value for no valid choice, leaves the combo box without a
        // selection.
        combo->setCurrentIndex(value.toInt());
    }
    // The editor now shows the row's value, so there is nothing of the user's left to write back.
    markTouched(editor, false);
}

QVariant QtVariantEditorFactory::editorValue(QWidget* editor, int type)
{
    if (auto* box = qobject_cast<QCheckBox*>(editor))
        return box->isChecked();
    if (auto* spin = qobject_cast<IntegerSpinBox*>(editor))
        return spin->value();
    if (auto* dspin = qobject_cast<QDoubleSpinBox*>(editor))
        return dspin->value();
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line->text();
    if (auto* color = qobject_cast<ColorEditor*>(editor))
        return color->color();
    // Tested ahead of QComboBox so that a flag editor yields its mask and not a current index,
    // whatever its base class.
    if (auto* flags = qobject_cast<FlagComboBox*>(editor))
        return flags->mask();
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        return combo->currentIndex();
    // The widget's class alone decides the result; an unknown widget gives an invalid QVariant.
    Q_UNUSED(type);
    return QVariant();
}

void QtVariantEditorFactory::editorChanged(QWidget* editor)
{
    // Must come before the commit below, since commitEditor skips an editor without the mark.
    markTouched(editor, true);
    // The label is updated here because a row with "waitFinished" is not written yet, so no
    // refresh from the manager would correct it.
    if (auto* box = qobject_cast<QCheckBox*>(editor))
        box->setText(box->isChecked() ? QtVariantPropertyManager::tr("True") : QtVariantPropertyManager::tr("False"));
    if (editor->property("propertyGridImmediate").toBool())
        commitEditor(editor);
}

// Reached from editorChanged for immediate rows and from outside when editing ends. An editor
// whose row is gone has no entry in m_Editors and is ignored.
void QtVariantEditorFactory::commitEditor(QWidget* editor)
{
    QtProperty* property = m_Editors.value(editor);
    QtVariantPropertyManager* manager = managerOf(property);
    if (!manager)
        return;
    // A typed number counts once editing is finished: taking the text in
    // emits the spin box's change, which marks the editor.
    if (auto* wide = qobject_cast<IntegerSpinBox*>(editor))
        wide->interpret();
    else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
        spin->interpretText();
    // Taking the text in can run a nested commit through editorChanged, and that write may remove
    // the row. Without this check the property pointer could be used after the row's end.
    if (!m_Editors.contains(editor))
        return;
    // Also ends the outer call after a nested commit: for an immediate row a typed 7 is written by
    // the inner call, which clears the mark. With "waitFinished" the mark is still set and the
    // write happens below.
    if (!isTouched(editor))
        return;
    // Cleared before the write, because neither the editor nor the row may be touched once
    // setValue has returned.
    markTouched(editor, false);
    // The write can rebuild the grid and release this editor; the editor is
    // then deleted later, never here.
    manager->setValue(property, editorValue(editor, manager->propertyType(property)));
}

// Several editors may show the same row, so the whole map is walked. setEditorValue blocks each
// editor's signals, so a refresh does not start a commit in the middle of the walk.
void QtVariantEditorFactory::propertyChanged(QtProperty* property)
{
    for (auto it = m_Editors.constBegin(); it != m_Editors.constEnd(); ++it)
        if (it.value() == property)
            setEditorValue(it.key(), property);
}

// The widgets themselves stay; they merely lose their row, and a later commitEditor on them does
// nothing. The pointer is only compared here, not dereferenced.
void QtVariantEditorFactory::propertyDestroyed(QtProperty* property)
{
    for (auto it = m_Editors.begin(); it != m_Editors.end();) {
        if (it.value() == property)
            it = m_Editors.erase(it);
        else
            ++it;
    }
    if (m_ColorPick == property)
        m_ColorPick = nullptr;
}

void QtVariantEditorFactory::pickColor()
{
    // The local copy is compared with m_ColorPick after the dialog closes; the member stays set
    // meanwhile so that propertyDestroyed can clear it.
    QtProperty* property = m_ColorPick;
    QtVariantPropertyManager* manager = managerOf(property);
    if (!manager)
        return;
    QColorDialog dialog(manager->value(property).value<QColor>(), m_ColorPickParent);
    dialog.setOption(QColorDialog::ShowAlphaChannel);
    dialog.setWindowTitle(tr("Select Colour"));
    const int result = Prompt::exec(&dialog);
    // The row may have gone while the dialog was open.
    if (result != QDialog::Accepted || m_ColorPick != property)
        return;
    m_ColorPick = nullptr;
    const QColor chosen = dialog.selectedColor().isValid() ? dialog.selectedColor() : dialog.currentColor();
    // Written directly and not through an editor, so neither the touched mark nor "waitFinished"
    // plays a part.
    manager->setValue(property, chosen);
}
