/*
 * Resolves an image list and an index to a named theme icon by means of two constant tables, one
 * for the names and one for each list's length and pixel size. ProgramIcon looks up the name and
 * sees that the theme is installed before it asks Qt for the icon, and FillProgramImageList calls
 * it for each index of a list. An index without a picture ends as a null icon or an empty slot,
 * not as an error.
 */
#include "platform/widgets/ThemeIcons.h"

#include "platform/widgets/BarManager.h"

#include <QDir>

namespace bcv {

namespace {

struct TIconEntry {
    TProgramImageList List;
    int Index;
    const char *Name;
};

// The one table from image indexes to theme icons.
const TIconEntry IconTable[] = {
    {TProgramImageList::MessageButtons, 0, "document-save"},
    {TProgramImageList::MessageButtons, 1, "edit-delete"},
    {TProgramImageList::MessageButtons, 2, "dialog-cancel"},
    {TProgramImageList::MessageButtons, 10, "dialog-ok"},
    {TProgramImageList::MessageButtons, 30, "edit-delete-remove"},
    {TProgramImageList::MessageForms, 0, "dialog-error"},
    {TProgramImageList::MessageForms, 1, "dialog-warning"},
    {TProgramImageList::MessageForms, 2, "dialog-information"},
    {TProgramImageList::InfoPanelGlyphs, 0, "dialog-information"},
    {TProgramImageList::InfoPanelGlyphs, 1, "dialog-warning"},
    {TProgramImageList::InfoPanelGlyphs, 2, "dialog-error"},
    {TProgramImageList::InfoPanelGlyphs, 3, "user-trash"},
    {TProgramImageList::InfoPanelGlyphs, 4, "office-address-book"},
    {TProgramImageList::InfoPanelGlyphs, 5, "chronometer"},
    {TProgramImageList::InfoPanelGlyphs, 6, "emblem-success"},
    {TProgramImageList::SystemBarButtons, 0, "window-close"},
    {TProgramImageList::SystemBarButtons, 1, "help-contents"},
    {TProgramImageList::SystemBarButtons, 2, "view-refresh"},
    {TProgramImageList::SmallToolbar, 8, "help-contents"},
    {TProgramImageList::SmallToolbar, 31, "go-previous"},
    {TProgramImageList::SmallToolbar, 34, "go-next"},
    {TProgramImageList::LogFrame, 5, "process-stop"},
    {TProgramImageList::LogFrame, 6, "window-close"},
};

struct TListShape {
    TProgramImageList List;
    int Count;
    int Size;
};

// Count spans the whole index range, not just the rows of IconTable: MessageButtons has 57 slots
// and names for five of them.
const TListShape ListShapes[] = {
    {TProgramImageList::MessageButtons, 57, 32},
    {TProgramImageList::MessageForms, 3, 32},
    {TProgramImageList::InfoPanelGlyphs, 7, 32},
    {TProgramImageList::SystemBarButtons, 3, 32},
    {TProgramImageList::SmallToolbar, 35, 16},
    {TProgramImageList::LogFrame, 7, 16},
};

const TListShape &ShapeOf(TProgramImageList AList)
{
    for (const TListShape &shape : ListShapes)
        if (shape.List == AList)
            return shape;
    // Each enumerator has its row above; a value without one would take the shape of
    // MessageButtons, 57 images of 32 pixels.
    return ListShapes[0];
}

} // namespace

void InstallIconTheme()
{
    // The theme name doubles as the mark that the work is done, so a repeated call leaves the
    // search paths alone.
    if (QIcon::themeName() == QLatin1String(ProgramIconThemeName))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    const QString system = QStringLiteral("/usr/share/icons");
    // Appended at the end, so the paths already set are searched first; a directory that is listed
    // or doesn't exist isn't added.
    if (!paths.contains(system) && QDir(system).exists())
        paths.append(system);
    QIcon::setThemeSearchPaths(paths);
    QIcon::setThemeName(QString::fromLatin1(ProgramIconThemeName));
}

QString ProgramIconName(TProgramImageList AList, int AIndex)
{
    for (const TIconEntry &entry : IconTable)
        if (entry.List == AList && entry.Index == AIndex)
            return QString::fromLatin1(entry.Name);
    return {};
}

void SetThemeGlyph(TBarItem *AItem, const QString &AName, int ASize)
{
    // fromTheme searches the current theme, so the installation has to come first.
    InstallIconTheme();
    const QIcon icon = QIcon::fromTheme(AName);
    if (!icon.isNull())
        AItem->SetGlyph(icon.pixmap(ASize, ASize));
}

QIcon ProgramIcon(TProgramImageList AList, int AIndex)
{
    const QString name = ProgramIconName(AList, AIndex);
    // An index without a name returns before the theme is touched.
    if (name.isEmpty())
        return {};
    InstallIconTheme();
    return QIcon::fromTheme(name);
}

int ProgramImageCount(TProgramImageList AList)
{
    return ShapeOf(AList).Count;
}

int ProgramImageSize(TProgramImageList AList)
{
    return ShapeOf(AList).Size;
}

void FillProgramImageList(TImageList &AImageList, TProgramImageList AList)
{
    const TListShape &shape = ShapeOf(AList);
    AImageList.SetSize(shape.Size, shape.Size);
    AImageList.Clear();
    // SmallToolbar runs from 0 to 34 and has names for 8, 31 and 34 only; the other 32 indexes add
    // a null pixmap, which keeps image 31 at position 31.
    for (int i = 0; i < shape.Count; ++i) {
        const QIcon icon = ProgramIcon(AList, i);
        AImageList.Add(icon.isNull() ? QPixmap() : icon.pixmap(shape.Size, shape.Size));
    }
}

} // namespace bcv
