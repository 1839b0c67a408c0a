// The information panel above lists, editors and wizards: a glyph and sentences whose words can be
// links, rebuilt only when the state behind it changes; its builder list and its shared styles.
#pragma once

#include "foundation/threads/NotifyEventHandler.h"
#include "foundation/threads/StdMethodTypes.h"
#include "gui/ClassInfoPanelState.h"
#include "platform/widgets/ImageList.h"

#include <QFont>
#include <QFrame>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVector>
#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace bcv {

class TFlowLayout;
class TLinkLabel;
class TStdClock;
class TStdWinSynchronizer;

/// Builds the items of an information panel from the panel's owner's data. Main thread.
class TInfoPanel
{
public:
    enum TGlyphType { gtNone = 0, gtInfo, gtWarning, gtError, gtDeleted, gtLogo, gtHourglass, gtDone };
    /// How a label is drawn: plain text, a link, or the punctuation after a link.
    enum TLabelStyle { lsText, lsLink, lsDot };

    /// Adds a contribution's items to the panel.
    using TInfoPanelBuilder = std::function<void(TInfoPanel *AInfoPanel)>;
    struct TInfoPanelBuilderInfo {
        TInfoPanelStateBuilder InfoPanelStateBuilder;
        TInfoPanelBuilder InfoPanelBuilder;
        static TInfoPanelBuilderInfo Create(
            TInfoPanelStateBuilder AInfoPanelStateBuilder, TInfoPanelBuilder AInfoPanelBuilder)
        {
            return {std::move(AInfoPanelStateBuilder), std::move(AInfoPanelBuilder)};
        }
    };

    /// Builds in AGroup (a frame the owner placed in its layout; the panel sets its layout and fills
    /// it; the owner keeps owning it). Starts with the hourglass and "Loading...". AClock times the
    /// delayed texts and builders (default the system clock; it must outlive the panel).
    TInfoPanel(QWidget *AForm, QFrame *AGroup, TStdClock *AClock = nullptr);
    /// Drops everything queued: no delayed text, builder or click handler runs afterwards.
    ~TInfoPanel();
    TInfoPanel(const TInfoPanel &) = delete;
    TInfoPanel &operator=(const TInfoPanel &) = delete;

    /// Nestable; the outermost pair pauses drawing, then redraws and shows the panel exactly when it
    /// has items.
    void BeginUpdate();
    void EndUpdate();
    /// Removes every item and the glyph; keeps the last built state.
    void Clear(bool AUpdateLock = true);
    bool IsClear() const;
    /// Shows a glyph; a glyph can only be added to an empty panel (set it before the texts).
    void SetGlyphType(TGlyphType AGlyphType);
    TGlyphType GetGlyphType() const { return FGlyphType; }

    /// One word-wrapping label with the whole text; a link when a handler is given.
    void AddLabel(const QString &AText, const TNotifyEvent &AHandler = {});
    void AddLabel(const QString &AText, const TReferenceToProcedure &AHandler);
    /// The text word by word, so that it wraps between words and each word of a link is clickable;
    /// a link's final "," or "." becomes plain punctuation after it.
    void AddText(const QString &AText, const TNotifyEvent &AHandler = {});
    void AddText(const QString &AText, const TReferenceToProcedure &AHandler);
    /// Replaces the panel's contents with the text, unless it is the text set last.
    void SetText(const QString &AText, const TNotifyEvent &AHandler = {});
    void SetText(const QString &AText, const TReferenceToProcedure &AHandler);
    /// SetText through a 500 ms throttle: the first calls of a burst run at the next idle moment,
    /// the rest merge into one call with the latest text.
    void SetTextDelayed(const QString &AText, const TReferenceToProcedure &AHandler = {});
    /// Clear, glyph and the text word by word, unless it is the text set last.
    void SetTextAndGlyph(const QString &AText, TGlyphType AGlyphType);

    bool IsStateChanged(const TInfoPanelState &AInfoPanelState) const;
    /// When the state differs from the last one, stores it and runs the builder through the 500 ms
    /// throttle on the main thread.
    void BuildText(const TInfoPanelState &AInfoPanelState, TInfoPanelBuilder ABuilder);

    QFrame *Group() const { return FGroup; }
    QWidget *Form() const { return FForm; }
    /// The text labels in order (the glyph excluded).
    QVector<QLabel *> Labels() const;
    static TLabelStyle LabelStyle(const QLabel *ALabel);
    /// Whether a glyph picture is shown.
    bool HasGlyphImage() const;
    TStdWinSynchronizer &Synchronizer() const { return *FSynchronizer; }

private:
    struct THandler {
        TNotifyEvent Notify;
        TReferenceToProcedure Procedure;
        bool IsEmpty() const { return Notify.IsEmpty() && !Procedure; }
    };

    void SysAddLabel(const QString &AText, bool AWordWrap, const THandler &AHandler, TLabelStyle AStyle);
    void SysAddText(const QString &AText, const THandler &AHandler);
    void SysSetText(const QString &AText, const THandler &AHandler, bool AWordByWord);
    void ApplyStyle(QLabel *ALabel, TLabelStyle AStyle) const;
    void RestyleLabels();
    bool HasItems() const;

    QPointer<QWidget> FForm;
    QPointer<QFrame> FGroup;
    std::unique_ptr<TStdWinSynchronizer> FSynchronizer;
    QHBoxLayout *FRootLayout = nullptr;
    QLabel *FGlyphImageItem = nullptr;
    QWidget *FInfoPanelGroup = nullptr;
    TFlowLayout *FTextLayout = nullptr;
    int FUpdateLockCount = 0;
    TGlyphType FGlyphType = gtNone;
    bool FGlyphShown = false;
    bool FHasLinks = false;
    QString FPrevText;
    TInfoPanelState FPrevState;
    QMetaObject::Connection FStylesConnection;
};

/// Contributions to one panel, each a state builder and a panel builder, plus a greeting text.
class TInfoPanelBuilderList
{
public:
    void Add(TInfoPanelStateBuilder AInfoPanelStateBuilder, TInfoPanel::TInfoPanelBuilder AInfoPanelBuilder);
    /// Calls every panel builder in order.
    void BuildInfoPanel(TInfoPanel *AInfoPanel) const;
    /// The states of every contribution joined by line breaks.
    TInfoPanelState GetInfoPanelState() const;
    void SetGreetingText(const QString &AGreetingText) { FGreetingText = AGreetingText; }
    bool HasGreetingText() const { return !FGreetingText.isEmpty(); }
    const QString &GetGreetingText() const { return FGreetingText; }

private:
    QVector<TInfoPanel::TInfoPanelBuilderInfo> FBuilders;
    QString FGreetingText;
};

/// The glyph images and label styles of all panels; one for the process, created on first use and
/// owned by the application object. Follows DPI changes. Main thread.
class TdmInfoPanel : public QObject
{
    Q_OBJECT

public:
    static TdmInfoPanel *Instance();
    ~TdmInfoPanel() override;

    const TImageList &Glyphs() const { return ilGlyphs; }
    /// The font of link labels (bold, window-text colour) and of plain labels (unset: the form's).
    QFont LinkFont() const { return FLinkFont; }
    bool HasTextFontSize() const { return FTextFontSize > 0; }
    int TextFontSize() const { return FTextFontSize; }

signals:
    void StylesChanged();

private:
    TdmInfoPanel();
    void DpiChanged(int ADpi, double AFactor);

    TImageList ilGlyphs;
    QFont FLinkFont;
    int FTextFontSize = 0;
};

} // namespace bcv
