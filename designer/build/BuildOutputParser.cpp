/*
 * Turns tool output, which may arrive in pieces cut anywhere, into shown lines, progress texts and
 * problems. Text waits in m_Pending for its line feed; complete lines also gather in m_ProblemText
 * until they form one diagnostic. A build calls startBuild once, then for each step startStep,
 * parse as often as text arrives, and endStep. Problems are collected only while a step has a
 * non-empty group.
 */
#include "BuildOutputParser.h"

namespace {

bool isProgressLine(const QString& text)
{
    return text.contains(QLatin1Char('[')) && text.contains(QLatin1Char(']')) && text.contains(QLatin1Char('%'));
}

struct Marker
{
    const char* text;
    ErrorType type;
};

// In this order: the first marker found anywhere in a message decides.
const Marker kMarkers[] = {
    {" error: ", ErrorTypeError},
    {" err: ", ErrorTypeError},
    {" warning: ", ErrorTypeWarning},
    {" wrn: ", ErrorTypeWarning},
    {" message: ", ErrorTypeMessage},
    {" info: ", ErrorTypeMessage},
    {" msg: ", ErrorTypeMessage},
};

} // namespace

void BuildOutputParser::startBuild()
{
    m_Pending.clear();
    m_ProblemText.clear();
    m_Group.clear();
}

void BuildOutputParser::startStep(const QString& group)
{
    m_ProblemText.clear();
    m_Group = group;
}

void BuildOutputParser::endStep()
{
    // A last line without a line feed would stay pending, so one is supplied, with the flags of
    // the latest parse call.
    if (!m_Pending.isEmpty())
        parse(QStringLiteral("\n"), m_LastCollect, m_LastProgress);
    finishProblem(true);
    m_Group.clear();
}

void BuildOutputParser::parse(const QString& text, bool collectProblems, bool progressLines)
{
    m_Pending += text;
    m_LastCollect = collectProblems;
    m_LastProgress = progressLines;
    const bool collect = collectProblems && !m_Group.isEmpty();
    int lineFeed;
    while ((lineFeed = m_Pending.indexOf(QLatin1Char('\n'))) >= 0) {
        QString line = m_Pending.left(lineFeed);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        m_Pending.remove(0, lineFeed + 1);
        // A complete progress line goes to showProgress instead of showLine, but is still
        // collected below.
        if (progressLines && isProgressLine(line)) {
            if (showProgress)
                showProgress(progressText(line));
        } else if (showLine) {
            showLine(line);
        }
        if (collect)
            m_ProblemText += line + QLatin1Char('\n');
    }
    // Progress is often rewritten in place without a line feed, so it is shown at once and
    // dropped, not collected.
    if (progressLines && isProgressLine(m_Pending)) {
        if (showProgress)
            showProgress(progressText(m_Pending));
        m_Pending.clear();
    }
    // Nothing pending means the piece ended with a whole line, which is taken as the end of a
    // diagnostic.
    if (collect && m_Pending.isEmpty())
        finishProblem(false);
}

void BuildOutputParser::finishProblem(bool force)
{
    if (m_Group.isEmpty() || m_ProblemText.isEmpty())
        return;
    const QString message = m_ProblemText.trimmed();
    // A trailing colon or comma, as in "In function 'main':", announces more, so the text is kept
    // for the next piece unless the step is ending.
    if (!force && (message.endsWith(QLatin1Char(':')) || message.endsWith(QLatin1Char(','))))
        return;
    Problem problem;
    if (makeProblem(m_ProblemText, m_Group, problem) && addProblem)
        addProblem(problem);
    m_ProblemText.clear();
}

QString BuildOutputParser::progressText(const QString& line)
{
    QString text = line;
    text.remove(QLatin1Char('\r'));
    text.remove(QLatin1Char('\n'));
    text = text.trimmed();
    // Keeps only the newest of several joined updates: "[ 10%] a[ 20%] b" gives "[ 20%] b".
    const int percent = text.lastIndexOf(QLatin1Char('%'));
    const int bracket = percent < 0 ? -1 : text.lastIndexOf(QLatin1Char('['), percent);
    return bracket < 0 ? text : text.mid(bracket);
}

bool BuildOutputParser::makeProblem(const QString& gathered, const QString& group, Problem& problem)
{
    const QString message = gathered.trimmed();
    // A burst of blank lines is no diagnostic.
    if (message.isEmpty())
        return false;
    problem = Problem();
    problem.group = group;
    QString location;
    for (const Marker& marker : kMarkers) {
        const int p = message.indexOf(QLatin1String(marker.text));
        if (p < 0)
            continue;
        problem.type = marker.type;
        int nameStart = message.lastIndexOf(QLatin1Char('/'), p);
        if (nameStart < 0)
            nameStart = message.lastIndexOf(QLatin1Char('\\'), p);
        const int lineStart = message.lastIndexOf(QLatin1Char('\n'), p) + 1;
        // For "/src/main.c:5:3: error: x" the location is "main.c:5:3: error: x". The line start
        // wins when the last slash belongs to an earlier line.
        const int start = std::max(nameStart + 1, lineStart);
        const int end = message.indexOf(QLatin1Char('\n'), p);
        location = message.mid(start, end < 0 ? -1 : end - start);
        break;
    }
    // The tool's text is shown as rich text: its own "<" and "&" must stay
    // text, so it is escaped before the markup goes around it.
    QString html = message.toHtmlEscaped();
    // From the first line indented by two spaces onwards the text is preformatted, which keeps
    // markers aligned under quoted code. This must come before line feeds become "<br>", as the
    // search needs them.
    const int continuation = html.indexOf(QLatin1String("\n  "));
    if (continuation >= 0) {
        html.insert(continuation + 1, QLatin1String("<pre>"));
        html.append(QLatin1String("</pre>"));
    }
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    if (!location.isEmpty())
        html = QLatin1String("<i>") + location.toHtmlEscaped() + QLatin1String("</i><br><br>") + html;
    problem.message = html;
    return true;
}
