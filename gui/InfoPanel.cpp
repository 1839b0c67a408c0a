/*
 * Fills a given frame with one glyph on the left and a flow of text labels beside it. The public
 * text calls wrap their two kinds of handler into one THandler and end in SysAddLabel, which
 * creates the labels; flowing text becomes one label per word. Changes are bracketed by
 * BeginUpdate and EndUpdate, and only the outermost end repaints and decides visibility. Delayed
 * texts and state-driven rebuilds are throttled through FSynchronizer, as clicks are deferred
 * through it. One shared TdmInfoPanel supplies glyphs and fonts and signals the panels when sizes
 * change.
 */
#include "gui/InfoPanel.h"

#include "foundation/text/StdStringCutter.h"
#include "foundation/threads/StdWinSynchronizer.h"
#include "gui/VdcDpiManager.h"
#include "platform/widgets/FlowLayout.h"
#include "platform/widgets/FontFaces.h"
#include "platform/widgets/LinkLabel.h"
#include "platform/widgets/ThemeIcons.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace bcv {

namespace {

constexpr int ThrottlePeriodMsec = 500;
constexpr int LabelLeftPadding = 3;
constexpr int GlyphRightOffset = 7;
// The style is kept on the label itself, so RestyleLabels can apply it again without a separate
// list.
const char *const LabelStyleProperty = "bcvInfoPanelLabelStyle";

} // namespace

// ---- TInfoPanel ---------------------------------------------------------------------------------

TInfoPanel::TInfoPanel(QWidget *AForm, QFrame *AGroup, TStdClock *AClock)
    : FForm(AForm),
      FGroup(AGroup),
      FSynchronizer(std::make_unique<TStdWinSynchronizer>(QStringLiteral("InfoPanel"), AClock))
{
    // The root: no border offsets, the glyph on the left, the text beside it, both centred vertically.
    FGroup->setFrameShape(QFrame::StyledPanel);
    FRootLayout = new QHBoxLayout(FGroup);
    FRootLayout->setContentsMargins(0, 0, 0, 0);
    FRootLayout->setSpacing(0);
    FGlyphImageItem = new QLabel(FGroup);
    // The gap to the text belongs to the glyph label, so it disappears with the glyph when that is
    // hidden.
    FGlyphImageItem->setContentsMargins(0, 0, GlyphRightOffset, 0);
    FGlyphImageItem->hide();
    FRootLayout->addWidget(FGlyphImageItem, 0, Qt::AlignVCenter);
    FInfoPanelGroup = new QWidget(FGroup);
    FTextLayout = new TFlowLayout(FInfoPanelGroup);
    FRootLayout->addWidget(FInfoPanelGroup, 1, Qt::AlignVCenter);

    // With FGroup as context the connection ends with the frame. The destructor also disconnects,
    // because the frame may outlive this object, which the lambda captures.
    FStylesConnection
        = QObject::connect(TdmInfoPanel::Instance(), &TdmInfoPanel::StylesChanged, FGroup, [this] { RestyleLabels(); });
    BeginUpdate();
    Clear(false);
    // The glyph comes before the label, since SetGlyphType shows no new glyph once text is
    // present.
    SetGlyphType(gtHourglass);
    AddLabel(QStringLiteral("Loading..."));
    EndUpdate();
}

TInfoPanel::~TInfoPanel()
{
    // First, so that nothing queued runs while the rest goes.
    FSynchronizer.reset();
    QObject::disconnect(FStylesConnection);
}

// Calls nest: only the step from 0 to 1 switches painting off.
void TInfoPanel::BeginUpdate()
{
    if (FUpdateLockCount++ == 0 && FGroup)
        FGroup->setUpdatesEnabled(false);
}

void TInfoPanel::EndUpdate()
{
    // An end without a begin is ignored, so the count cannot go negative. With two begins, the
    // first end leaves 1 and returns; the second reaches 0 and goes on.
    if (FUpdateLockCount == 0 || --FUpdateLockCount > 0 || !FGroup)
        return;
    FGroup->setUpdatesEnabled(true);
    FGroup->update();
    // A frame embedded in a form is hidden while it has no content; one that is its own window
    // keeps its visibility.
    if (!FGroup->isWindow())
        FGroup->setVisible(HasItems());
}

bool TInfoPanel::HasItems() const
{
    return FGlyphShown || FTextLayout->count() > 0;
}

void TInfoPanel::Clear(bool AUpdateLock)
{
    if (AUpdateLock)
        BeginUpdate();
    // Items are taken from the end until takeAt gets index -1 and answers null. A layout item does
    // not own its widget, so both are deleted.
    while (QLayoutItem *item = FTextLayout->takeAt(FTextLayout->count() - 1)) {
        delete item->widget();
        delete item;
    }
    FGlyphImageItem->clear();
    FGlyphImageItem->hide();
    FGlyphShown = false;
    FGlyphType = gtNone;
    FPrevText.clear();
    FHasLinks = false;
    if (AUpdateLock)
        EndUpdate();
}

bool TInfoPanel::IsClear() const
{
    return !FGlyphShown && FGlyphType == gtNone && FPrevText.isEmpty() && !FHasLinks;
}

void TInfoPanel::SetGlyphType(TGlyphType AGlyphType)
{
    if (AGlyphType == FGlyphType)
        return;
    // The type is recorded even when no picture follows, and IsClear then answers false.
    FGlyphType = AGlyphType;
    const TImageList &glyphs = TdmInfoPanel::Instance()->Glyphs();
    const int index = int(AGlyphType) - 1;
    if (!glyphs.IsValidIndex(index))
        return;
    // The glyph sits beside the text, so it can only come before the first text of a rebuild.
    if (!FGlyphShown && FTextLayout->count() > 0)
        return;
    // A glyph already on show can be exchanged even with text beside it.
    FGlyphImageItem->setPixmap(glyphs.GetImage(index).copy());
    FGlyphImageItem->show();
    FGlyphShown = true;
}

void TInfoPanel::ApplyStyle(QLabel *ALabel, TLabelStyle AStyle) const
{
    const TdmInfoPanel *styles = TdmInfoPanel::Instance();
    ALabel->setProperty(LabelStyleProperty, int(AStyle));
    // The left padding separates neighbouring words; a dot gets none, so it sits directly against
    // the word before it.
    ALabel->setContentsMargins(AStyle == lsDot ? 0 : LabelLeftPadding, 0, 0, 0);
    if (AStyle == lsLink) {
        ALabel->setFont(styles->LinkFont());
        ALabel->setForegroundRole(QPalette::WindowText);
    } else if (styles->HasTextFontSize()) {
        // Plain text keeps its own font and changes only its size, and only once a size has been
        // set; links take the shared font whole.
        QFont font = ALabel->font();
        font.setPointSize(styles->TextFontSize());
        ALabel->setFont(font);
    }
}

void TInfoPanel::RestyleLabels()
{
    for (QLabel *label : Labels())
        ApplyStyle(label, LabelStyle(label));
}

void TInfoPanel::SysAddLabel(const QString &AText, bool AWordWrap, const THandler &AHandler, TLabelStyle AStyle)
{
    // The content no longer equals the last text set, so the next SetText with that same text must
    // rebuild. SysSetText and SetTextAndGlyph record their text after adding for this reason.
    FPrevText.clear();
    if (AText.isEmpty())
        return;
    BeginUpdate();
    auto *label = new TLinkLabel(AText, FInfoPanelGroup);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setToolTip(QString());
    const bool link = !AHandler.IsEmpty();
    // A handler overrides the requested style: whatever can be clicked looks like a link.
    ApplyStyle(label, link ? lsLink : AStyle);
    if (link) {
        FHasLinks = true;
        label->SetClickable(true);
        // The click runs the handler only once the click itself has been processed.
        QObject::connect(label, &TLinkLabel::Clicked, label, [this, label, AHandler] {
            // A handler may rebuild the panel and so delete the label that was clicked. Deferring
            // it lets the click finish on a living label, and the guarded pointer passes null if
            // the label is gone by the time the notification runs.
            QPointer<QLabel> sender(label);
            if (AHandler.Procedure)
                FSynchronizer->Idle(AHandler.Procedure);
            else
                FSynchronizer->Idle([sender, notify = AHandler.Notify] { notify(sender.data()); });
        });
    }
    // Wrapped text takes a full row of its own; other labels flow one after another.
    if (AWordWrap) {
        label->setWordWrap(true);
        FTextLayout->AddFullRowWidget(label);
    } else {
        FTextLayout->addWidget(label);
    }
    EndUpdate();
}

void TInfoPanel::AddLabel(const QString &AText, const TNotifyEvent &AHandler)
{
    SysAddLabel(AText, true, {AHandler, {}}, lsText);
}

void TInfoPanel::AddLabel(const QString &AText, const TReferenceToProcedure &AHandler)
{
    SysAddLabel(AText, true, {{}, AHandler}, lsText);
}

void TInfoPanel::SysAddText(const QString &AText, const THandler &AHandler)
{
    if (AText.isEmpty())
        return;
    BeginUpdate();
    static const TCharSet delimiters {u'\0', u'\n', u'\r', u' '};
    IterateDelimitedTokensEx(AText, delimiters, [&](const QString &token, bool isLast, bool &) {
        // Consecutive delimiters yield empty tokens, which add no label.
        if (token.isEmpty())
            return;
        const QChar last = token.back();
        // A closing comma or full stop stays outside the link: "Read more." with a handler gives
        // the links "Read" and "more" and a plain ".". For the text "." alone, the link part is
        // empty and adds nothing.
        if (isLast && !AHandler.IsEmpty() && (last == QLatin1Char(',') || last == QLatin1Char('.'))) {
            SysAddLabel(token.chopped(1), false, AHandler, lsText);
            SysAddLabel(QString(last), false, {}, lsDot);
        } else {
            SysAddLabel(token, false, AHandler, lsText);
        }
    });
    EndUpdate();
}

void TInfoPanel::AddText(const QString &AText, const TNotifyEvent &AHandler)
{
    SysAddText(AText, {AHandler, {}});
}

void TInfoPanel::AddText(const QString &AText, const TReferenceToProcedure &AHandler)
{
    SysAddText(AText, {{}, AHandler});
}

void TInfoPanel::SysSetText(const QString &AText, const THandler &AHandler, bool AWordByWord)
{
    // Only the text is compared, so repeating it keeps the labels and their handlers without a
    // rebuild.
    if (AText == FPrevText)
        return;
    BeginUpdate();
    Clear(false);
    if (AWordByWord)
        SysAddText(AText, AHandler);
    else
        SysAddLabel(AText, true, AHandler, lsText);
    // Set last, because Clear and SysAddLabel both empty it.
    FPrevText = AText;
    EndUpdate();
}

void TInfoPanel::SetText(const QString &AText, const TNotifyEvent &AHandler)
{
    SysSetText(AText, {AHandler, {}}, false);
}

void TInfoPanel::SetText(const QString &AText, const TReferenceToProcedure &AHandler)
{
    // Without a procedure the text flows word by word; with one it becomes a single wrapped link.
    // The TNotifyEvent overload uses a single label in either case.
    SysSetText(AText, {{}, AHandler}, !AHandler);
}

void TInfoPanel::SetTextDelayed(const QString &AText, const TReferenceToProcedure &AHandler)
{
    // Text and handler are captured by value, since the call may run after the caller has
    // returned.
    FSynchronizer->Throttle(ThrottlePeriodMsec, [this, AText, AHandler] { SetText(AText, AHandler); });
}

void TInfoPanel::SetTextAndGlyph(const QString &AText, TGlyphType AGlyphType)
{
    if (AText == FPrevText)
        return;
    BeginUpdate();
    Clear(false);
    if (AGlyphType != gtNone)
        SetGlyphType(AGlyphType);
    SysAddText(AText, {});
    FPrevText = AText;
    EndUpdate();
}

bool TInfoPanel::IsStateChanged(const TInfoPanelState &AInfoPanelState) const
{
    return !FPrevState.IsEqual(AInfoPanelState);
}

void TInfoPanel::BuildText(const TInfoPanelState &AInfoPanelState, TInfoPanelBuilder ABuilder)
{
    if (!IsStateChanged(AInfoPanelState))
        return;
    // The state is remembered when the rebuild is requested, so further calls with the same state
    // return above without queuing again.
    FPrevState.SetState(AInfoPanelState);
    FSynchronizer->Throttle(ThrottlePeriodMsec, [this, ABuilder] {
        if (ABuilder)
            ABuilder(this);
    });
}

QVector<QLabel *> TInfoPanel::Labels() const
{
    QVector<QLabel *> labels;
    for (int i = 0; i < FTextLayout->count(); ++i)
        if (auto *label = qobject_cast<QLabel *>(FTextLayout->itemAt(i)->widget()))
            labels.append(label);
    return labels;
}

TInfoPanel::TLabelStyle TInfoPanel::LabelStyle(const QLabel *ALabel)
{
    return TLabelStyle(ALabel->property(LabelStyleProperty).toInt());
}

bool TInfoPanel::HasGlyphImage() const
{
    return FGlyphShown;
}

// ---- TInfoPanelBuilderList ----------------------------------------------------------------------

void TInfoPanelBuilderList::Add(
    TInfoPanelStateBuilder AInfoPanelStateBuilder, TInfoPanel::TInfoPanelBuilder AInfoPanelBuilder)
{
    FBuilders.append(
        TInfoPanel::TInfoPanelBuilderInfo::Create(std::move(AInfoPanelStateBuilder), std::move(AInfoPanelBuilder)));
}

// Builders run in the order they were added and write to the same panel; nothing is cleared
// between them.
void TInfoPanelBuilderList::BuildInfoPanel(TInfoPanel *AInfoPanel) const
{
    for (const auto &info : FBuilders)
        if (info.InfoPanelBuilder)
            info.InfoPanelBuilder(AInfoPanel);
}

TInfoPanelState TInfoPanelBuilderList::GetInfoPanelState() const
{
    QStringList states;
    // A builder without a state function contributes an empty string, which keeps the positions
    // apart: "a", none and "b" join to "a\r\n\r\nb".
    for (const auto &info : FBuilders)
        states.append(info.InfoPanelStateBuilder ? info.InfoPanelStateBuilder().FStateString : QString());
    return {states.join(QStringLiteral("\r\n"))};
}

// ---- TdmInfoPanel -------------------------------------------------------------------------------

TdmInfoPanel *TdmInfoPanel::Instance()
{
    // The application object owns the instance. The guarded pointer turns null when it is
    // destroyed, and the next call creates a new one.
    static QPointer<TdmInfoPanel> instance;
    if (!instance)
        instance = new TdmInfoPanel();
    return instance;
}

TdmInfoPanel::TdmInfoPanel() : QObject(QCoreApplication::instance()), ilGlyphs(32, 32)
{
    FillProgramImageList(ilGlyphs, TProgramImageList::InfoPanelGlyphs);
    FLinkFont = ProgramFont(0);
    // The starting size is in pixels; DpiChanged later replaces it with a point size.
    FLinkFont.setPixelSize(11);
    FLinkFont.setBold(true);
    SubscribeDpiChanged(false, TDpiChangedHandler(this, &TdmInfoPanel::DpiChanged));
}

TdmInfoPanel::~TdmInfoPanel()
{
    // The same pair of object and method as in the constructor identifies the subscription to
    // remove.
    UnsubscribeDpiChanged(TDpiChangedHandler(this, &TdmInfoPanel::DpiChanged));
}

void TdmInfoPanel::DpiChanged(int ADpi, double AFactor)
{
    // A factor of 0 gives no usable size, so the present fonts stay.
    if (AFactor == 0.0)
        return;
    const int size = GetFontSizeForScaleFactor(ADpi != 0, AFactor);
    FLinkFont.setPointSize(size);
    FTextFontSize = size;
    // Emitted after both sizes are set, because the connected panels read them at once in
    // RestyleLabels.
    emit StylesChanged();
}

} // namespace bcv
