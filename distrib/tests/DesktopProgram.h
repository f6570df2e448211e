#pragma once

#include "LibrarySources.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// Builds a test program of programs/ with gcc against the libraries in the
// desktop flavour and the emulator library, and runs it in a folder of its
// own.
class DesktopProgram
{
public:
    explicit DesktopProgram(QString const& folder);

    // Builds with the libraries' own main (the program's source then needs
    // none) instead of the test program's.
    void setLibraryMain(bool libraryMain) { m_LibraryMain = libraryMain; }
    // Links this copy of the emulator library (with an rpath to its folder)
    // instead of the build's.
    void setEmulatorLibrary(QString const& path) { m_EmulatorLibrary = path; }
    QString binary() const { return m_Binary; }

    // gcc's output when the build failed; empty on success.
    QString build(QString const& source, QStringList const& extraArguments = {});
    // Runs the program with the arguments in the folder; false when it did
    // not end in time or failed. Its output is kept.
    bool run(QStringList const& arguments, int timeoutMs = 120000);
    QString output() const { return m_Output; }

private:
    QString m_Folder;
    QString m_Binary;
    QString m_Output;
    QString m_EmulatorLibrary;
    bool m_LibraryMain = false;
};

// A frame written as a binary PPM file.
struct Frame
{
    bool load(QString const& path);
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + static_cast<size_t>(x)]; }
    // Pixels of a box whose red, green and blue are all at least 0xC0.
    int bright(int x0, int y0, int x1, int y1) const;
    // Pixels of a box that differ from another frame's.
    int differing(Frame const& other, int x0, int y0, int x1, int y1) const;

    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

inline int channel(uint32_t rgb, int shift)
{
    return static_cast<int>((rgb >> shift) & 0xFF);
}
