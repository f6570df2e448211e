/*
 * Builds the licence notices from two sources: a list of components and fixed blocks of text.
 * text() reads the list through components() and sets the blocks around it, the toolkit's notice
 * before it and the derived code, disclaimer and icons after it. The fixed blocks go through the
 * translation lookup; the component entries do not, so they appear as written in any language. The
 * library name prefixes in the entries are not printed.
 */
#include "ThirdPartyNotices.h"

#include <QCoreApplication>

namespace {

// Looks the text up under the context "MainWindow". The whole literal is the key, so after a
// change to a single character the old translation no longer matches and the source text is
// returned.
QString translated(const char* text)
{
    return QCoreApplication::translate("MainWindow", text);
}

} // namespace

// The list is built on the first call and kept for the rest of the run, so callers may hold the
// reference. A new component goes after the first entry, because text() skips index 0. Library
// prefixes need to be narrow: the dot in "libz." keeps it from matching libzstd as well.
const QList<ThirdPartyComponent>& ThirdPartyNotices::components()
{
    // Qt comes first: its notice opens the box in a block of its own.
    static const QList<ThirdPartyComponent> list = {
        {QStringLiteral("Qt 5 toolkit"), QStringLiteral("Core, Gui, Widgets, Xml and Network"),
            QStringLiteral("GNU Lesser General Public License version 3 (LGPL)"),
            QStringLiteral("Copyright (C) The Qt Company Ltd. and other contributors."), {QStringLiteral("libQt5")}},
        {QStringLiteral("QScintilla 2"), QStringLiteral("the code editor"),
            QStringLiteral("GNU General Public License version 3"),
            QStringLiteral("Copyright (C) Riverbank Computing Limited; Scintilla in it Copyright (C) Neil Hodgson, "
                           "under its MIT-style licence."),
            {QStringLiteral("libqscintilla2")}},
        {QStringLiteral("SDL 2"), QStringLiteral("the emulator's window, input and sound"),
            QStringLiteral("zlib licence"), QStringLiteral("Copyright (C) Sam Lantinga."), {QStringLiteral("libSDL2")}},
        // Linked statically into SimRunner; its run-time files are in the
        // data folder's TinyCC folder.
        {QStringLiteral("Tiny C Compiler (libtcc)"),
            QStringLiteral("compiles the live simulation; run-time files in TinyCC"),
            QStringLiteral("GNU Lesser General Public License version 2.1 or later"),
            QStringLiteral("Copyright (C) Fabrice Bellard and contributors; parts of the run-time library under the "
                           "GNU General Public License version 2 or later."),
            {}},
        {QStringLiteral("zlib"), QStringLiteral("compression in the bitmap converter and rasterkit"),
            QStringLiteral("zlib licence"), QStringLiteral("Copyright (C) Jean-loup Gailly and Mark Adler."),
            {QStringLiteral("libz.")}},
        {QStringLiteral("libsquish"), QStringLiteral("DXT1 compression in texsquash"), QStringLiteral("MIT licence"),
            QStringLiteral("Copyright (C) Simon Brown and contributors."), {QStringLiteral("libsquish")}},
        {QStringLiteral("libjpeg-turbo"),
            QStringLiteral("checks JPEG files whole in the bitmap converter and its tools"),
            QStringLiteral("IJG licence and modified BSD licence"),
            QStringLiteral("Copyright (C) the Independent JPEG Group and the libjpeg-turbo project contributors."),
            {QStringLiteral("libjpeg")}},
        // Data: the emulator's ROM fonts are drawn from them at build time.
        {QStringLiteral("DejaVu fonts"), QStringLiteral("the glyphs of the emulated ROM fonts"),
            QStringLiteral("Bitstream Vera font licence"),
            QStringLiteral("Copyright (C) Bitstream, Inc.; the DejaVu changes are in the public domain."), {}},
    };
    return list;
}

QString ThirdPartyNotices::text()
{
    const QList<ThirdPartyComponent>& list = components();
    // This block is written out instead of being taken from entry 0, so a change to that entry has
    // to be made here as well. The final empty line separates it from the list.
    QString text = translated("Qt 5 toolkit: Copyright (C) The Qt Company Ltd. and other contributors.\n"
                              "Contact: https://www.qt.io/licensing/\n"
                              "Qt is available under the GNU Lesser General Public License version 3 (LGPL).\n"
                              "\n");
    text += translated("Other components the programs link or ship:\n");
    // Entry 0 has its block above, so eight entries give seven lines.
    for (int i = 1; i < list.size(); ++i) {
        const ThirdPartyComponent& component = list.at(i);
        text += QStringLiteral("- %1 (%2): %3. %4\n")
                    .arg(component.name, component.use, component.licence, component.copyright);
    }
    // Each list line ends in a line break, so this block starts on a fresh line directly under the
    // list.
    text += translated("The libraries these use in turn are the system's, each with its own notice.\n"
                       "\n"
                       "Portions of this program are derived from the examples of the Qt toolkit, used under the "
                       "BSD licence.\n"
                       "Copyright (C) The Qt Company Ltd. Contact: https://www.qt.io/licensing/\n"
                       "\n"
                       "The problem list (ProblemLog) is Loomwright's own code, used under the BSD licence.\n"
                       "Copyright (C) 2026 Halvorn Pte Ltd. Source: https://support.halvorn.example/loomwright/source\n"
                       "\n"
                       "BSD licence disclaimer for the Qt examples and the problem list:\n"
                       "THIS SOFTWARE IS PROVIDED BY THE COPYRIGHT HOLDERS AND CONTRIBUTORS \"AS IS\" AND ANY "
                       "EXPRESS OR IMPLIED WARRANTIES, INCLUDING, BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF "
                       "MERCHANTABILITY AND FITNESS FOR A PARTICULAR PURPOSE ARE DISCLAIMED. IN NO EVENT SHALL THE "
                       "COPYRIGHT OWNER OR CONTRIBUTORS BE LIABLE FOR ANY DIRECT, INDIRECT, INCIDENTAL, SPECIAL, "
                       "EXEMPLARY, OR CONSEQUENTIAL DAMAGES ARISING IN ANY WAY OUT OF THE USE OF THIS SOFTWARE, EVEN "
                       "IF ADVISED OF THE POSSIBILITY OF SUCH DAMAGE.\n"
                       "\n"
                       "Interface icons: Copyright (C) 2026 Halvorn Pte Ltd. All rights reserved.\n"
                       "The icons are licensed under a Creative Commons Attribution 3.0 licence "
                       "<https://creativecommons.org/licenses/by/3.0/>.");
    return text;
}
