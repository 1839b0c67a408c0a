#include "platform/widgets/FontFaces.h"

#include <QFile>
#include <QFontDatabase>

namespace bcv {

namespace {

// Each face the program names, drawn by a metrically close face of a Debian package whose files are
// loaded by path, so that the same face draws whatever else fontconfig offers.
struct TFaceEntry {
    const char *Face;
    const char *Substitute;
    const char *Files[2];
    const char *Fallback; // when the substitute's package is missing
};

const TFaceEntry FaceTable[] = {
    {"Tahoma", "DejaVu Sans Condensed",
        {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed.ttf",
            "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"},
        "DejaVu Sans"},
};

bool FacesInstalled = false;

bool FamilyExists(const QString &AFamily)
{
    return QFontDatabase::families().contains(AFamily, Qt::CaseInsensitive);
}

const TFaceEntry *EntryOf(const QString &AFace)
{
    for (const TFaceEntry &entry : FaceTable)
        if (AFace.compare(QLatin1String(entry.Face), Qt::CaseInsensitive) == 0)
            return &entry;
    return nullptr;
}

QString SubstituteOf(const TFaceEntry &AEntry)
{
    const QString substitute = QString::fromLatin1(AEntry.Substitute);
    return FamilyExists(substitute) ? substitute : QString::fromLatin1(AEntry.Fallback);
}

} // namespace

void InstallFontFaces()
{
    if (FacesInstalled)
        return;
    FacesInstalled = true;
    for (const TFaceEntry &entry : FaceTable) {
        for (const char *file : entry.Files)
            if (QFile::exists(QString::fromLatin1(file)))
                QFontDatabase::addApplicationFont(QString::fromLatin1(file));
        QFont::insertSubstitution(QString::fromLatin1(entry.Face), SubstituteOf(entry));
    }
}

QString ResolveFontFace(const QString &AFace)
{
    InstallFontFaces();
    if (const TFaceEntry *entry = EntryOf(AFace))
        return SubstituteOf(*entry);
    return AFace;
}

QFont ProgramFont(int APointSize)
{
    QFont font(ResolveFontFace(QString::fromLatin1(ProgramFontFace)));
    if (APointSize > 0)
        font.setPointSize(APointSize);
    return font;
}

} // namespace bcv
