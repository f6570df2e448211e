#pragma once

#include "designereditors_export.h"

class QObject;
class QsciLexerCPP;

// The C colouring every code editor shares: light text colours per style on
// the lexer's own paper, a 10 point fixed-pitch default font and folded
// comments.
DESIGNEREDITORS_EXPORT QsciLexerCPP* createCodeLexer(QObject* parent);
