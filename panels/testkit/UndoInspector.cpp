/*
 * Reads a QUndoStack without changing it and treats a null stack as an empty one. The text and
 * child queries all start from last(), so after an undo they describe the command before the
 * undone one.
 */
#include "UndoInspector.h"

#include <QUndoCommand>
#include <QUndoStack>

#include <typeinfo>

#include <cxxabi.h>
#include <cstdlib>

namespace {

QString className(const QUndoCommand* command)
{
    // Dereferencing matters: typeid then gives the dynamic class, not QUndoCommand.
    const char* mangled = typeid(*command).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    // The demangler allocates its result with malloc. Freeing null after a failure is harmless.
    std::free(plain);
    const int colon = name.lastIndexOf(QLatin1String("::"));
    // Skips both colons, so "a::Move" becomes "Move".
    return colon >= 0 ? name.mid(colon + 2) : name;
}

} // namespace

int UndoInspector::count() const
{
    return m_Stack ? m_Stack->count() : 0;
}

int UndoInspector::index() const
{
    return m_Stack ? m_Stack->index() : 0;
}

const QUndoCommand* UndoInspector::last() const
{
    if (!m_Stack || m_Stack->index() == 0)
        return nullptr;
    // index() is one past the last applied command: with index 1 this reads command 0.
    return m_Stack->command(m_Stack->index() - 1);
}

QString UndoInspector::lastText() const
{
    const QUndoCommand* command = last();
    return command ? command->text() : QString();
}

int UndoInspector::lastChildCount() const
{
    const QUndoCommand* command = last();
    return command ? command->childCount() : 0;
}

QStringList UndoInspector::lastChildClasses() const
{
    QStringList names;
    const QUndoCommand* command = last();
    if (!command)
        return names;
    if (command->childCount() == 0)
        return QStringList{className(command)};
    for (int i = 0; i < command->childCount(); ++i)
        names << className(command->child(i));
    return names;
}
