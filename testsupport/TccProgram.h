#pragma once

#include <QString>
#include <QStringList>

struct TCCState;

// C sources compiled in memory with libtcc, as the simulation runner
// compiles them, and their symbols looked up by name.
class TccProgram
{
public:
    TccProgram();
    ~TccProgram();
    TccProgram(TccProgram const&) = delete;
    TccProgram& operator=(TccProgram const&) = delete;

    void addIncludePath(QString const& path);
    void define(QString const& name);
    // A symbol the program may call, as the runner adds its host symbols.
    void addSymbol(char const* name, void const* address);
    // False on a compile error; errors() says which.
    bool addFile(QString const& path);
    // Links everything added; false on an error.
    bool relocate();

    template <class T>
    T symbol(char const* name) const
    {
        return reinterpret_cast<T>(rawSymbol(name));
    }
    void* rawSymbol(char const* name) const;

    QString errors() const { return m_Errors.join(QLatin1Char('\n')); }

private:
    static void collectError(void* opaque, char const* message);

    TCCState* m_State;
    QStringList m_Errors;
};
