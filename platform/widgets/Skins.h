// Skins as the Fusion style with the program's palettes: the skin controller of the main window,
// the skins file it reads, and the chooser that lists the file's skins.
#pragma once

#include <QObject>
#include <QPalette>
#include <QStringList>

namespace bcv {

/// The built-in looks that need no skin.
enum class TLookAndFeelKind { Flat, Standard, UltraFlat, Office11 };

/// A skins file: named palettes in an ini-like text, one section per skin and one line per colour
/// role ("[Whiteprint]", "Window=#ffffff"). Reading never throws: an unreadable file lists no
/// skins, unknown roles and malformed colours are skipped.
class TSkinsFile
{
public:
    /// The skin names of a file in file order.
    static QStringList SkinNames(const QString &AFileName);
    /// Reads one skin's palette over the Fusion standard palette; false when the file lacks it.
    static bool LoadPalette(const QString &AFileName, const QString &ASkinName, QPalette &APalette);
};

/// The look of the application: native style, a built-in look, or a user skin loaded from the skins
/// file. Settings take effect on `Refresh`. Main thread; owned by the main window.
class TSkinController : public QObject
{
    Q_OBJECT

public:
    explicit TSkinController(QObject *AParent = nullptr);

    bool NativeStyle() const { return FNativeStyle; }
    void SetNativeStyle(bool AValue) { FNativeStyle = AValue; }
    bool UseSkins() const { return FUseSkins; }
    void SetUseSkins(bool AValue) { FUseSkins = AValue; }
    /// The skin drawn while skins are on ("UserSkin" once a user skin is loaded).
    QString SkinName() const { return FSkinName; }
    void SetSkinName(const QString &AValue) { FSkinName = AValue; }
    TLookAndFeelKind Kind() const { return FKind; }
    void SetKind(TLookAndFeelKind AValue) { FKind = AValue; }

    /// Loads a skin of the file as the user skin; false, with the user skin unchanged, when the file
    /// lacks the name.
    bool LoadUserSkin(const QString &AFileName, const QString &ASkinName);
    /// The palette the settings select.
    QPalette CurrentPalette() const;
    /// Applies the settings to the application's style and palette and tells listeners.
    void Refresh();

signals:
    void Refreshed();

private:
    bool FNativeStyle = false;
    bool FUseSkins = false;
    QString FSkinName;
    TLookAndFeelKind FKind = TLookAndFeelKind::Standard;
    QPalette FUserSkin;
    bool FHasUserSkin = false;
};

/// The list of skins a user chooses from; tells listeners only when the selection changes, as a
/// gallery does. Main thread.
class TSkinChooser : public QObject
{
    Q_OBJECT

public:
    explicit TSkinChooser(QObject *AParent = nullptr);

    void SetSkinNames(const QStringList &ANames) { FSkinNames = ANames; }
    const QStringList &SkinNames() const { return FSkinNames; }
    QString SelectedSkinName() const { return FSelected; }
    /// Selects a name; emits `SkinChanged` when it differs from the selection and signals are not
    /// blocked.
    void SelectSkinName(const QString &AName);

signals:
    void SkinChanged(const QString &ASkinName);

private:
    QStringList FSkinNames;
    QString FSelected;
};

} // namespace bcv
