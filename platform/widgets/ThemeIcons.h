// The program's image lists drawn from the free icon theme: one table maps each list's image index
// to an icon name, since no pictures of the original exist.
#pragma once

#include "platform/widgets/ImageList.h"

#include <QIcon>
#include <QString>

namespace bcv {

class TBarItem;

/// The image lists whose indexes the program's code uses.
enum class TProgramImageList {
    MessageButtons, ///< command-link buttons of the message dialog: 57 images, 32 × 32
    MessageForms, ///< window icons of the message dialog: 0 error, 1 warning, 2 information
    InfoPanelGlyphs, ///< glyphs of information panels, information to done: 7 images, 32 × 32
    SystemBarButtons, ///< the System bar of ribbon windows: 0 close, 1 help, 2 reload; 32 × 32
    SmallToolbar, ///< shared small toolbar images: 8 help, 31 previous, 34 next; 16 × 16
    LogFrame, ///< the log frame's button: 5 abort, 6 close; 7 images, 16 × 16
};

/// The theme the table's names come from. Set once on the application by `InstallIconTheme`.
inline constexpr const char *ProgramIconThemeName = "breeze";

/// Makes the icon theme the application's, so that named icons resolve. Main thread; idempotent.
void InstallIconTheme();

/// The icon name of an index of a list, or an empty text when the list has no picture there.
QString ProgramIconName(TProgramImageList AList, int AIndex);
/// The icon of an index (a null icon when there is none); installs the theme first.
QIcon ProgramIcon(TProgramImageList AList, int AIndex);
/// Gives a bar item the named theme icon as its glyph, ASize pixels square; an unknown name leaves it
/// as it is. Installs the theme first.
void SetThemeGlyph(TBarItem *AItem, const QString &AName, int ASize);
/// The number of images and their size of a list.
int ProgramImageCount(TProgramImageList AList);
int ProgramImageSize(TProgramImageList AList);
/// Fills an image list with every index of a program list (empty slots where the table has no
/// picture, so that indexes keep their meaning).
void FillProgramImageList(TImageList &AImageList, TProgramImageList AList);

} // namespace bcv
