/*
 * Wraps one libtcc state that compiles C into memory. Paths, defines and sources go in first, then
 * relocate links them, and only after that do symbols have addresses to look up.
 */
#include "TccProgram.h"

#include <libtcc.h>

#include <QFile>

namespace {

// Debian's libtcc keeps its runtime library and headers here.
char const* const TccLibraryDir = "/usr/lib/x86_64-linux-gnu/tcc";

} // namespace

TccProgram::TccProgram()
    : m_State(tcc_new())
{
    // Registered before the other settings so that their errors are collected too; libtcc gets
    // this object's address, so the object must stay where it is.
    tcc_set_error_func(m_State, this, &TccProgram::collectError);
    tcc_set_lib_path(m_State, TccLibraryDir);
    tcc_set_output_type(m_State, TCC_OUTPUT_MEMORY);
}

TccProgram::~TccProgram()
{
    // The compiled code goes with the state, so no looked-up symbol may be used after this.
    tcc_delete(m_State);
}

void TccProgram::collectError(void* opaque, char const* message)
{
    static_cast<TccProgram*>(opaque)->m_Errors.append(QString::fromUtf8(message));
}

void TccProgram::addIncludePath(QString const& path)
{
    tcc_add_include_path(m_State, QFile::encodeName(path).constData());
}

void TccProgram::define(QString const& name)
{
    tcc_define_symbol(m_State, name.toUtf8().constData(), nullptr);
}

void TccProgram::addSymbol(char const* name, void const* address)
{
    tcc_add_symbol(m_State, name, address);
}

bool TccProgram::addFile(QString const& path)
{
    return tcc_add_file(m_State, QFile::encodeName(path).constData()) == 0;
}

bool TccProgram::relocate()
{
    return tcc_relocate(m_State, TCC_RELOCATE_AUTO) >= 0;
}

void* TccProgram::rawSymbol(char const* name) const
{
    return tcc_get_symbol(m_State, name);
}
