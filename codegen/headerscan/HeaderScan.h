#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <vector>

class AnnotationBuilder;
class QIODevice;
class ScanLog;
class TextPool;

// Reads the text of one header (UTF-8) line by line: strips comments
// (keeping their text as the description of the annotations they stand
// beside), finds the annotation macros among the words of each line, reads
// their name and keys, and hands each to the builder. Columns are 0-based
// positions in the line as written, counted in UTF-16 code units.
//
// A line of ASCII characters, as nearly every line of a header is, is read
// as its bytes; only a line with other characters is decoded first, and
// only texts that the catalogue keeps become strings.
class HeaderScan
{
public:
    HeaderScan(QHash<QString, int> const& keywords, AnnotationBuilder& builder, ScanLog& log, TextPool& pool);

    // Reads the header from the device, a piece at a time; false when the
    // device fails to give it.
    bool scanDevice(QIODevice& device);

private:
    template <class Char>
    friend class LineReader;

    // One annotation macro: its name as bytes, to be compared with the
    // words of a line, and as the text messages quote.
    struct Keyword
    {
        QByteArray bytes;
        QString text;
        int id;
    };

    // One line, without its line break.
    void scanLine(char const* text, int size);
    void closeLine();
    void finish();

    // The keyword table as a list: a table of some twenty names is searched
    // faster by a walk that compares lengths first than through the hash.
    std::vector<Keyword> m_Keywords;
    AnnotationBuilder& m_Builder;
    ScanLog& m_Log;
    TextPool& m_Pool;

    // What one line leaves to the next.
    int m_Line = 0;
    bool m_InComment = false;
    // Where the open block comment began: reported when the text ends
    // inside it, since it hides everything after it.
    int m_CommentLine = 0;
    int m_CommentColumn = 0;
    QString m_Description;
    bool m_DescriptionFresh = false;
};
