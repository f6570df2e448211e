#pragma once

#include "PrereqChecker.h"
#include "prereqprobecore_export.h"

// Answers the set-up check's questions from this machine: the dynamic loader,
// the file system and PATH.
class PREREQPROBECORE_EXPORT SystemPrereqChecker : public PrereqChecker
{
public:
    bool libraryLoads(const QString& fileName) const override;
    bool fileExists(const QString& path) const override;
    bool folderExists(const QString& path) const override;
    bool programFound(const QString& program) const override;
};
