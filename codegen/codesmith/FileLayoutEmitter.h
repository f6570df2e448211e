#pragma once

#include <QSet>
#include <QString>

class GenerationState;

// The frame of both generated files: the banners, the include guard, the
// sorted include lines, the fallback definitions of the annotation macros,
// and the file ends.
class FileLayoutEmitter
{
public:
    explicit FileLayoutEmitter(GenerationState& state);

    void writeHeads();
    // headerIncludes and sourceIncludes are the include files of the types
    // the header and the source depend on; allocatesChildren tells that the
    // source allocates children at run time.
    void writeIncludes(QSet<QString> headerIncludes, QSet<QString> sourceIncludes, bool allocatesChildren);
    void writeFallbackMacros();
    void writeEnds();

private:
    // Whether a name can stand between the quotes of an include line.
    bool isValidIncludeName(QString const& name) const;

    GenerationState& s;
};
