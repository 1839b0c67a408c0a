/*
 * Keeps one instance of each screen tip module class in a static dictionary keyed by the class's
 * meta-object. Everything else is derived from a tip's position in strRepository: the image index,
 * the combo box value and the value looked up for a hint are the same number. The state builder
 * turns each combination number into one tip with a composed picture, and FillImageList copies the
 * tips' pictures into the image list on the first request that finds tips. Tips changed after that
 * do not reach the image list.
 */
#include "gui/ClassScreenTipRepositoryDataModule.h"

#include "foundation/containers/StdRecordDictionary.h"
#include "foundation/text/TextRoutines.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPointer>

namespace bcv {

namespace {

constexpr int StateSlotSize = 16;

// Class → its single instance; an instance goes with the application object that owns it.
TStdUniquePointerKeyValDictionary<QPointer<TScreenTipRepositoryDataModule>> &Modules()
{
    static TStdUniquePointerKeyValDictionary<QPointer<TScreenTipRepositoryDataModule>> modules(32, true);
    return modules;
}

} // namespace

TScreenTipRepositoryDataModule::TScreenTipRepositoryDataModule() : QObject(QCoreApplication::instance()) { }

// The dictionary holds a QPointer, which turns null when the application object deletes the
// module, so a late request gets null instead of a dangling pointer.
TScreenTipRepositoryDataModule *TScreenTipRepositoryDataModule::FindDataModule(const QMetaObject *AClass)
{
    QPointer<TScreenTipRepositoryDataModule> module;
    Modules().TryGetValueByKey(const_cast<QMetaObject *>(AClass), module);
    return module;
}

TScreenTipRepositoryDataModule *TScreenTipRepositoryDataModule::AddDataModule(
    const QMetaObject *AClass, TScreenTipRepositoryDataModule *AModule)
{
    Modules().AddOrSetValue(const_cast<QMetaObject *>(AClass), AModule);
    return AModule;
}

void TScreenTipRepositoryDataModule::FillImageList()
{
    // A filled list is left as it is, which keeps repeated requests cheap. The second test also
    // protects the read of item 0 below.
    if (ilImageList.Count() > 0 || strRepository.Count() == 0)
        return;
    const QPixmap first = strRepository.Item(0).Header.Glyph;
    ilImageList.SetSize(first.width(), first.height());
    for (int i = 0; i < strRepository.Count(); ++i)
        ilImageList.Add(strRepository.Item(i).Header.Glyph);
}

void TScreenTipRepositoryDataModule::PopulateImageComboBoxItems(QVector<TImageComboItem> &AImageComboBoxItems) const
{
    AImageComboBoxItems.clear();
    AImageComboBoxItems.reserve(strRepository.Count());
    for (int i = 0; i < strRepository.Count(); ++i)
        AImageComboBoxItems.append({Variant(qint32(i)), i, strRepository.Item(i).Header.Text});
}

QString TScreenTipRepositoryDataModule::GetHintText(const Variant &ADisplayValue) const
{
    if (!ADisplayValue.IsInteger())
        return {};
    // The range is checked in 64 bits before the cast to int: 4294967296 cast first would become 0
    // and give the first tip's hint.
    const qint64 value = ADisplayValue.ToInt64();
    if (value < 0 || value >= strRepository.Count())
        return {};
    return strRepository.Item(int(value)).Description.Text;
}

void TScreenTipRepositoryDataModule::SetScreenTipStatePart(int AStateIndex, QVector<int> &AImageIndexes,
    int AImageIndex, QString &AText, const QString &AStateText, const QString &ASeparator)
{
    // An index outside the vector drops only the image; the text is still joined.
    if (AStateIndex >= 0 && AStateIndex < AImageIndexes.size())
        AImageIndexes[AStateIndex] = AImageIndex;
    AText = JoinWithSeparator(AStateText, AText, ASeparator);
}

void TScreenTipRepositoryDataModule::BuildStateCombinationScreenTips(const TImageList &AImageList,
    int APlaceholderImageIndex, const TStateCombinationBuilder &ABuilder, int ALastStateIndex,
    const QVector<int> &AValueCounts)
{
    strRepository.BeginUpdate();
    strRepository.Clear();
    const int states = ALastStateIndex + 1;
    // Value counts {2, 3} give 6 combinations, numbered 0 to 5. A state beyond the end of
    // AValueCounts adds no factor.
    int combinations = 1;
    for (int i = 0; i < states && i < AValueCounts.size(); ++i)
        combinations *= AValueCounts.at(i);
    const QPixmap placeholder = AImageList.GetImage(APlaceholderImageIndex);
    for (int k = 0; k < combinations; ++k) {
        QVector<int> indexes(states, APlaceholderImageIndex);
        QString text;
        ABuilder(k, indexes, text, ALastStateIndex);
        QPixmap picture(states * StateSlotSize, StateSlotSize);
        picture.fill(Qt::transparent);
        {
            // The inner block ends the painter before the picture is copied into the repository.
            QPainter painter(&picture);
            int slot = 0;
            // With three states and images {5, placeholder, 7}, image 5 is drawn at x = 0 and 7 at
            // x = 16; the loop below then fills x = 32 with the placeholder.
            for (int index : indexes)
                if (index != APlaceholderImageIndex)
                    painter.drawPixmap(
                        slot++ * StateSlotSize, 0, StateSlotSize, StateSlotSize, AImageList.GetImage(index));
            for (; slot < states; ++slot)
                painter.drawPixmap(slot * StateSlotSize, 0, StateSlotSize, StateSlotSize, placeholder);
        }
        strRepository.Add({{text, picture}, {text, QPixmap()}});
    }
    strRepository.EndUpdate();
}

} // namespace bcv
