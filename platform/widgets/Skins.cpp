/*
 * Turns ini-like sections into palettes and applies the chosen look to the application.
 * ReadSkinsFile does the parsing for both uses: SkinNames collects the section names through its
 * callback, and LoadPalette fills one palette. The controller's setters and LoadUserSkin only
 * store values; Refresh then gets a palette from CurrentPalette and sets it for the whole
 * application. The chooser just remembers a name and signals a new one.
 */
#include "platform/widgets/Skins.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>
#include <QTextStream>

namespace bcv {

namespace {

struct TRoleName {
    const char *Name;
    QPalette::ColorRole Role;
};

const TRoleName RoleNames[] = {
    {"Window", QPalette::Window},
    {"WindowText", QPalette::WindowText},
    {"Base", QPalette::Base},
    {"AlternateBase", QPalette::AlternateBase},
    {"ToolTipBase", QPalette::ToolTipBase},
    {"ToolTipText", QPalette::ToolTipText},
    {"PlaceholderText", QPalette::PlaceholderText},
    {"Text", QPalette::Text},
    {"Button", QPalette::Button},
    {"ButtonText", QPalette::ButtonText},
    {"BrightText", QPalette::BrightText},
    {"Light", QPalette::Light},
    {"Midlight", QPalette::Midlight},
    {"Mid", QPalette::Mid},
    {"Dark", QPalette::Dark},
    {"Shadow", QPalette::Shadow},
    {"Highlight", QPalette::Highlight},
    {"HighlightedText", QPalette::HighlightedText},
    {"Link", QPalette::Link},
    {"LinkVisited", QPalette::LinkVisited},
};

QPalette FusionPalette()
{
    // Created once and kept for the rest of the process; it only supplies its palette here and
    // isn't installed as the application's style.
    static QStyle *fusion = QStyleFactory::create(QStringLiteral("Fusion"));
    return fusion ? fusion->standardPalette() : QPalette();
}

// Calls AHandler(section, key, value) for each assignment line; stops when it returns false.
template<typename THandler> void ReadSkinsFile(const QString &AFileName, THandler AHandler)
{
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    QString section;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // A header is reported with an empty key, so handlers also learn of a section that has
            // no assignments.
            section = line.mid(1, line.size() - 2).trimmed();
            if (!AHandler(section, QString(), QString()))
                return;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // An eq of 0 would pass on an empty key, which handlers take for a header, so such a line
        // is dropped.
        if (eq <= 0 || section.isEmpty())
            continue;
        // The first equals sign splits the line: "a=b=c" gives the key "a" and the value "b=c".
        if (!AHandler(section, line.left(eq).trimmed(), line.mid(eq + 1).trimmed()))
            return;
    }
}

} // namespace

QStringList TSkinsFile::SkinNames(const QString &AFileName)
{
    QStringList names;
    ReadSkinsFile(AFileName, [&](const QString &section, const QString &key, const QString &) {
        if (key.isEmpty() && !names.contains(section))
            names.append(section);
        return true;
    });
    return names;
}

bool TSkinsFile::LoadPalette(const QString &AFileName, const QString &ASkinName, QPalette &APalette)
{
    bool found = false;
    // Filled apart from APalette, which stays untouched when the skin isn't found.
    QPalette palette = FusionPalette();
    ReadSkinsFile(AFileName, [&](const QString &section, const QString &key, const QString &value) {
        if (section.compare(ASkinName, Qt::CaseInsensitive) != 0)
            return !found; // a later section after the skin ends the read
        // Set already at the header, so a skin without any colour lines counts as found.
        found = true;
        if (key.isEmpty())
            return true;
        const QColor colour = QColor::fromString(value);
        if (!colour.isValid())
            return true;
        for (const TRoleName &role : RoleNames)
            if (key.compare(QLatin1String(role.Name), Qt::CaseInsensitive) == 0) {
                // All covers the disabled group too, so the three text roles then get a lighter
                // disabled colour: lighter(160) turns #646464 into #a0a0a0.
                palette.setColor(QPalette::All, role.Role, colour);
                if (role.Role == QPalette::WindowText || role.Role == QPalette::Text
                    || role.Role == QPalette::ButtonText)
                    palette.setColor(QPalette::Disabled, role.Role, colour.lighter(160));
            }
        return true;
    });
    if (found)
        APalette = palette;
    return found;
}

TSkinController::TSkinController(QObject *AParent) : QObject(AParent) { }

bool TSkinController::LoadUserSkin(const QString &AFileName, const QString &ASkinName)
{
    QPalette palette;
    if (!TSkinsFile::LoadPalette(AFileName, ASkinName, palette))
        return false;
    // Shows only after Refresh, with UseSkins on and NativeStyle off.
    FUserSkin = palette;
    FHasUserSkin = true;
    return true;
}

QPalette TSkinController::CurrentPalette() const
{
    // Native style wins over the user skin, and the skin over the built-in look. UseSkins without
    // a loaded skin falls through to the built-in look, where Office11 alone changes colours.
    if (FNativeStyle)
        return QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    if (FUseSkins && FHasUserSkin)
        return FUserSkin;
    QPalette palette = FusionPalette();
    if (FKind == TLookAndFeelKind::Office11) {
        palette.setColor(QPalette::Window, QColor(0xdd, 0xe7, 0xf5));
        palette.setColor(QPalette::Button, QColor(0xe3, 0xef, 0xff));
    }
    return palette;
}

void TSkinController::Refresh()
{
    // The cast gives null without a widget application; listeners are still told.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        // The name test avoids installing Fusion again on each refresh. The palette follows the
        // style, so the style switch doesn't have the last word on colours.
        if (!FNativeStyle && QApplication::style()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0)
            QApplication::setStyle(QStringLiteral("Fusion"));
        QApplication::setPalette(CurrentPalette());
    }
    emit Refreshed();
}

TSkinChooser::TSkinChooser(QObject *AParent) : QObject(AParent) { }

void TSkinChooser::SelectSkinName(const QString &AName)
{
    if (AName == FSelected)
        return;
    // Stored before the signal, so a listener reads the new name, and selecting it again from
    // there ends at the test above.
    FSelected = AName;
    emit SkinChanged(AName);
}

} // namespace bcv
