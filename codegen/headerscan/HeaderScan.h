#pragma once

#include <QChar>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

class AnnotationBuilder;
class AnnotationAttributes;
class ScanLog;
class TextPool;

// Reads the text of one header line by line: strips comments (keeping their
// text as the description of the annotations they stand beside), finds the
// annotation macros among the words of each line, reads their name and
// keys, and hands each to the builder. Columns are 0-based positions in the
// line as written.
class HeaderScan
{
public:
    HeaderScan(QHash<QString, int> const& keywords, AnnotationBuilder& builder, ScanLog& log, TextPool& pool);

    void scanText(QString const& text);

private:
    // The part of a line read at a time.
    struct Word
    {
        int begin = 0;
        int length = 0;
        bool isEmpty() const { return length == 0; }
    };

    void scanLine(int begin, int end);
    void stripComments();
    void closeLine();
    // The closing quote of a C character literal opened at `begin`, or
    // `begin` when none closes there.
    int characterLiteralEnd(int begin) const;

    Word readWord();
    // A word that does not reach over the stops ',', '=' and ')': names
    // and keys end where the annotation's syntax does.
    Word readWordBeforeStop();
    QString wordText(Word const& word) const;
    QStringView wordView(Word const& word) const;
    // The keyword id of a word (KeywordNone for any other word); `text`
    // receives the keyword's name.
    int keywordOf(Word const& word, QString* text = nullptr) const;

    void handleWord(Word const& word);
    void handleEnumerationWord(Word const& word);
    void handleAnnotation(int keyword, QString const& keywordText);
    bool readName(int keyword, QString& name);
    void readAttributes(AnnotationAttributes& attributes);
    void moveToStop();
    bool atEnd() const { return m_Pos >= m_End; }
    ushort at(int pos) const { return m_Text[pos].unicode(); }

    static bool isWordChar(ushort c);
    static bool isStop(ushort c);

    // The keyword table as a list: a table of some twenty names is searched
    // faster by a walk that compares lengths first than through the hash.
    std::vector<std::pair<QString, int>> m_Keywords;
    AnnotationBuilder& m_Builder;
    ScanLog& m_Log;
    TextPool& m_Pool;

    // The text of the whole header; the line being read is
    // [m_LineBegin, m_End) of it after comments were stripped, m_Begin the
    // first position still to be read on it.
    QChar const* m_Text = nullptr;
    int m_LineBegin = 0;
    int m_Begin = 0;
    int m_End = 0;
    int m_Pos = 0;
    // The last stop met in the attribute list: ',', '=', ')' or 0 for the
    // end of the line.
    ushort m_Stop = 0;

    bool m_InComment = false;
    // Where the open block comment began: reported when the text ends
    // inside it, since it hides everything after it.
    int m_CommentLine = 0;
    int m_CommentColumn = 0;
    QString m_Description;
    bool m_DescriptionFresh = false;
};
