/*
 * Pushes one command's state to its action and to a mixed list of buttons and bar items. Each
 * operation walks the list in link order, passes over controls already freed and chooses the
 * treatment by class with qobject_cast; a class it cannot serve ends the walk with an exception.
 * Captions, pictures and visibility of bar items are written only when they differ, so the view
 * can refresh often without needless repainting. The view shares the error text helper for its own
 * linking step.
 */
#include "gui/VdcActionLinkedControls.h"

#include "foundation/core/Exception.h"
#include "foundation/text/StdStringCutter.h"
#include "platform/widgets/Action.h"
#include "platform/widgets/BarManager.h"
#include "platform/widgets/Button.h"

#include <QMetaObject>

namespace bcv {

namespace {

// AOperation is the name shown in the message and may differ from the method's own:
// SetSmallImageIndex reports "SetActionSmallImageIndex". AComponent must not be null; the callers
// skip freed controls first.
[[noreturn]] void RaiseUnrecognized(const char *AOperation, const QObject *AComponent)
{
    throw Exception(UnrecognizedControlMessage(QStringLiteral("Unrecognized control class in TActionLinkedControls.")
            + QLatin1String(AOperation) + QStringLiteral(": "),
        AComponent));
}

} // namespace

// The namespace is cut off, so "bcv::TFoo" is reported as "TFoo"; 5 is the length of "bcv::". A
// class without its own Q_OBJECT macro appears under the name of its nearest base that has one.
QString UnrecognizedControlMessage(const QString &APrefix, const QObject *AComponent)
{
    QString name = QLatin1String(AComponent->metaObject()->className());
    if (name.startsWith(QLatin1String("bcv::")))
        name = name.mid(5);
    return APrefix + name;
}

TVdcActionLinkedControls::TVdcActionLinkedControls(TAction *AAction) : FAction(AAction) { }

// The class is not checked here; an unsupported control is noticed when the view binds it or when
// an operation reaches it.
void TVdcActionLinkedControls::Add(QObject *AComponent)
{
    FLinkedControls.append(AComponent);
}

// A null argument would match the entry of a freed control, so test for null before asking, as
// AddLinkedControls does.
bool TVdcActionLinkedControls::Contains(const QObject *AComponent) const
{
    for (const QPointer<QObject> &control : FLinkedControls)
        if (control == AComponent)
            return true;
    return false;
}

void TVdcActionLinkedControls::SetCaption(const QString &AActionCaption)
{
    // The hint goes together with the caption it was written for. An unchanged caption leaves a
    // hint set elsewhere in place.
    if (FAction && FAction->Caption() != AActionCaption) {
        FAction->SetCaption(AActionCaption);
        FAction->SetHint(QString());
    }
    for (const QPointer<QObject> &control : std::as_const(FLinkedControls)) {
        if (!control)
            continue;
        if (auto *button = qobject_cast<TButton *>(control)) {
            // Buttons that show only a picture stay without text.
            if (!button->text().isEmpty() && button->text() != AActionCaption) {
                button->setText(AActionCaption);
                button->setToolTip(QString());
            }
        } else if (qobject_cast<TBarLargeButton *>(control) || qobject_cast<TBarSubItem *>(control)) {
            // A large button is also a TBarButton, so it has to be caught before the next branch,
            // which would turn its caption into sentence case.
            auto *item = static_cast<TBarItem *>(control.data());
            if (item->Caption() != AActionCaption) {
                item->SetCaption(AActionCaption);
                item->SetHint(QString());
            }
        } else if (auto *item = qobject_cast<TBarButton *>(control)) {
            // The comparison uses the converted text: "Delete 3 Clients" is held as "Delete 3
            // clients", and comparing the raw caption would rewrite the item and clear its hint on
            // every refresh.
            const QString caption = TStdStringCutter::ToSentenceCase(AActionCaption, true);
            if (item->Caption() != caption) {
                item->SetCaption(caption);
                item->SetHint(QString());
            }
        } else {
            RaiseUnrecognized("SetCaption", control);
        }
    }
}

// The action is not touched here; the view's SetActionChecked sets its state before calling.
void TVdcActionLinkedControls::SetChecked(bool AChecked)
{
    for (const QPointer<QObject> &control : std::as_const(FLinkedControls)) {
        if (!control || qobject_cast<TButton *>(control) || qobject_cast<TBarSubItem *>(control))
            continue;
        if (auto *item = qobject_cast<TBarButton *>(control)) {
            item->SetButtonStyle(bsChecked);
            item->SetDown(AChecked);
        } else {
            RaiseUnrecognized("SetChecked", control);
        }
    }
}

void TVdcActionLinkedControls::SetSmallImageIndex(int ASmallImageIndex, TImageList *ASmallImageList)
{
    // An index means something only within its own list, so a picture from one list is not set
    // where another is drawn from. A null list on either side counts as a match.
    if (FAction && (!ASmallImageList || !FAction->Images() || ASmallImageList == FAction->Images()))
        FAction->SetImageIndex(ASmallImageIndex);
    for (const QPointer<QObject> &control : std::as_const(FLinkedControls)) {
        if (!control || qobject_cast<TButton *>(control))
            continue;
        if (qobject_cast<TBarButton *>(control) || qobject_cast<TBarSubItem *>(control)) {
            auto *item = static_cast<TBarItem *>(control.data());
            // The item must already belong to a bar manager, as its list decides whether the index
            // applies.
            TImageList *images = item->BarManager()->Images();
            if ((!ASmallImageList || !images || ASmallImageList == images) && item->ImageIndex() != ASmallImageIndex)
                item->SetImageIndex(ASmallImageIndex);
        } else {
            RaiseUnrecognized("SetActionSmallImageIndex", control);
        }
    }
}

void TVdcActionLinkedControls::SetLargeImageIndex(int ALargeImageIndex, TImageList *ALargeImageList)
{
    for (const QPointer<QObject> &control : std::as_const(FLinkedControls)) {
        if (!control || qobject_cast<TButton *>(control))
            continue;
        if (qobject_cast<TBarLargeButton *>(control) || qobject_cast<TBarSubItem *>(control)) {
            auto *item = static_cast<TBarItem *>(control.data());
            TImageList *images = item->BarManager()->LargeImages();
            if ((!ALargeImageList || !images || ALargeImageList == images)
                && item->LargeImageIndex() != ALargeImageIndex)
                item->SetLargeImageIndex(ALargeImageIndex);
        } else if (!qobject_cast<TBarButton *>(control)) {
            // Reached for unsupported classes only; a small bar button is passed over without an
            // error.
            RaiseUnrecognized("SetLargeImageIndexForLinkedControls", control);
        }
    }
}

void TVdcActionLinkedControls::Show(bool AShow)
{
    if (FAction)
        FAction->setVisible(AShow);
    const TBarItemVisible visible = AShow ? ivAlways : ivNever;
    for (const QPointer<QObject> &control : std::as_const(FLinkedControls)) {
        if (!control || qobject_cast<TButton *>(control))
            continue;
        if (qobject_cast<TBarButton *>(control) || qobject_cast<TBarSubItem *>(control)) {
            auto *item = static_cast<TBarItem *>(control.data());
            if (item->Visible() != visible)
                item->SetVisible(visible);
        } else {
            RaiseUnrecognized("Show", control);
        }
    }
}

void TVdcActionLinkedControls::Enable(bool AEnable)
{
    if (FAction)
        FAction->setEnabled(AEnable);
    for (const QPointer<QObject> &control : std::as_const(FLinkedControls)) {
        // Buttons received the action through SetAction when they were bound and follow its
        // enabled state. Sub-items are bound without an action, so they need the direct call.
        if (!control || qobject_cast<TButton *>(control) || qobject_cast<TBarButton *>(control))
            continue;
        if (auto *item = qobject_cast<TBarSubItem *>(control))
            item->SetEnabled(AEnable);
        else
            RaiseUnrecognized("Enable", control);
    }
}

} // namespace bcv
