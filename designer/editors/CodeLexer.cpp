/*
 * Builds a C++ lexer with one fixed-pitch font for its styles and a table of text colours laid
 * over the library's defaults. The caller attaches the result to an editor; the given parent owns
 * it.
 */
#include "CodeLexer.h"

#include <Qsci/qscilexercpp.h>

#include <QColor>
#include <QFont>

QsciLexerCPP* createCodeLexer(QObject* parent)
{
    // The second argument makes keyword matching ignore case, so "IF" is coloured like "if".
    auto* lexer = new QsciLexerCPP(parent, true);
    QFont font(QStringLiteral("Courier"), 10);
    font.setFixedPitch(true);
    // The hint lets Qt pick another monospace family where Courier is not installed.
    font.setStyleHint(QFont::Monospace);
    lexer->setDefaultFont(font);
    // One fixed-pitch font for every style: the lexer's own choice sets
    // comments in a proportional serif face, which breaks the alignment of
    // trailing comments.
    lexer->setFont(font, -1);
    lexer->setFoldComments(true);

    // One row of the table: a lexer style number and the red, green and blue of its text, each
    // from 0 to 255.
    struct StyleColour
    {
        int style;
        int r, g, b;
    };
    // A style without a row keeps the lexer's own colour, as the inactive variants used for
    // disabled preprocessor branches do. That is why plain white is spelled out for operators,
    // identifiers and others instead of being left out.
    static const StyleColour colours[] = {
        {QsciLexerCPP::Default, 255, 255, 255},
        {QsciLexerCPP::Comment, 192, 255, 192},
        {QsciLexerCPP::CommentLine, 192, 255, 192},
        {QsciLexerCPP::CommentDoc, 192, 255, 192},
        {QsciLexerCPP::CommentLineDoc, 192, 255, 192},
        {QsciLexerCPP::PreProcessorComment, 192, 255, 192},
        {QsciLexerCPP::PreProcessorCommentLineDoc, 192, 255, 192},
        {QsciLexerCPP::CommentDocKeyword, 128, 255, 192},
        {QsciLexerCPP::CommentDocKeywordError, 192, 255, 128},
        {QsciLexerCPP::PreProcessor, 128, 192, 225},
        {QsciLexerCPP::Number, 192, 192, 255},
        {QsciLexerCPP::Keyword, 128, 128, 255},
        {QsciLexerCPP::DoubleQuotedString, 255, 128, 64},
        {QsciLexerCPP::SingleQuotedString, 255, 64, 128},
        {QsciLexerCPP::UnclosedString, 255, 128, 128},
        {QsciLexerCPP::VerbatimString, 255, 128, 128},
        {QsciLexerCPP::RawString, 255, 128, 128},
        {QsciLexerCPP::TripleQuotedVerbatimString, 255, 128, 128},
        {QsciLexerCPP::HashQuotedString, 255, 128, 128},
        {QsciLexerCPP::KeywordSet2, 128, 64, 255},
        {QsciLexerCPP::GlobalClass, 128, 64, 255},
        {QsciLexerCPP::UserLiteral, 128, 255, 255},
        {QsciLexerCPP::UUID, 255, 255, 255},
        {QsciLexerCPP::Operator, 255, 255, 255},
        {QsciLexerCPP::Identifier, 255, 255, 255},
        {QsciLexerCPP::Regex, 255, 255, 255},
        {QsciLexerCPP::TaskMarker, 255, 255, 255},
        {QsciLexerCPP::EscapeSequence, 255, 255, 255},
    };
    // Each call changes the text colour of one style and leaves its font alone, so the font set
    // above survives.
    for (const StyleColour& entry : colours)
        lexer->setColor(QColor(entry.r, entry.g, entry.b, 255), entry.style);
    return lexer;
}
