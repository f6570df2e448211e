#pragma once

#include <QString>

// Turns compiler and program text into the HTML the designer's log shows.
class LogText
{
public:
    // UTF-8 bytes (a null pointer gives the null string), HTML-escaped.
    static QString fromProgram(char const* text);
    // A compiler diagnostic: escaped, line feeds as <br>, no carriage returns.
    static QString fromCompiler(QString const& text);
    // The kind of a compiler diagnostic: 0 error, 1 warning, 2 message.
    static int compilerMessageType(QString const& text);
};
