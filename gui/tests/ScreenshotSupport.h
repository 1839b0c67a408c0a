// What the screenshot programs share: the program's look and a checked save of a widget to PNG.
#pragma once

#include "gui/session/GuiFoundation.h"
#include "platform/widgets/FontFaces.h"
#include "platform/widgets/Skins.h"

#include <QApplication>
#include <QDir>
#include <QWidget>
#include <cstdio>

namespace bcv::test {

/// Registers the GUI foundation and applies the standard skin and the program's 8-point font, so
/// that every screenshot shows what a user sees. Call after the QApplication exists.
inline void PrepareScreenshotLook(TSkinController &ASkin)
{
    RegisterGuiFoundation();
    ASkin.SetKind(TLookAndFeelKind::Standard);
    ASkin.Refresh();
    QApplication::setFont(ProgramFont(8));
}

/// The folder named by the first argument (created when missing), else the current one.
inline QDir ScreenshotFolder(int argc, char **argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);
    return QDir(folder);
}

/// Grabs the widget into a PNG file, printing its name; false (with a message) when it cannot be written.
inline bool SaveScreenshot(QWidget &AWidget, const QString &AFileName)
{
    QCoreApplication::processEvents();
    if (!AWidget.grab().save(AFileName)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(AFileName));
        return false;
    }
    std::printf("%s\n", qPrintable(AFileName));
    return true;
}

} // namespace bcv::test
