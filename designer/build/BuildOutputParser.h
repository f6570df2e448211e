#pragma once

#include "designerbuild_export.h"

#include <ErrorType.h>

#include <QString>

#include <functional>

// Splits what a build shows into lines for the Build output view, keeps an
// upload tool's progress indicator on one line, and turns what the tools
// write to their error stream into problem-log entries, typed by markers
// such as " error: " and " warning: " and filed under the running step's
// group. Pure text handling: the results go to the three callbacks.
class DESIGNERBUILD_EXPORT BuildOutputParser
{
public:
    struct Problem
    {
        ErrorType type = ErrorTypeError;
        QString group;
        QString message; // rich text: the tool's text escaped, with the markup around it
    };

    std::function<void(const QString& line)> showLine;
    std::function<void(const QString& text)> showProgress; // the kept part of a progress line
    std::function<void(const Problem& problem)> addProblem;

    // A build starts: nothing of an earlier build is carried over.
    void startBuild();
    // A process step starts with its problem-log group; text gathered by an
    // earlier step that never became an entry is dropped.
    void startStep(const QString& group);
    // The step's process has ended: text left without a final line feed is
    // shown as a line of its own, gathered error text becomes an entry even
    // when it ends with ":" or ",", and the group is left.
    void endStep();
    QString group() const { return m_Group; }

    // One piece of output. collectProblems: it came from a tool's error
    // stream; progressLines: it came from an upload tool, whose progress
    // indicators are redrawn in place.
    void parse(const QString& text, bool collectProblems, bool progressLines);

    // The part of a progress line that is shown: carriage returns and line
    // feeds removed, trimmed, from the last "[" before the last "%" on.
    static QString progressText(const QString& line);
    // The entry made of gathered error text; false when there is none (the
    // text is blank).
    static bool makeProblem(const QString& gathered, const QString& group, Problem& problem);

private:
    void finishProblem(bool force);

    QString m_Pending;
    QString m_ProblemText;
    QString m_Group;
    bool m_LastCollect = false;
    bool m_LastProgress = false;
};
