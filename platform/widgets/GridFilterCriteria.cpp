#include "platform/widgets/GridFilterCriteria.h"

namespace bcv {

TGridFilterCriteriaItem::TGridFilterCriteriaItem(TGridFilterCriteria *ACriteria, TGridFilterCriteriaItemList *AParent,
    TGridColumn *AItemLink, TGridFilterOperatorKind AOperatorKind, const Variant &AValue, const QString &ADisplayValue)
    : TGridFilterCriteriaNode(ACriteria, AParent),
      FItemLink(AItemLink),
      FOperatorKind(AOperatorKind),
      FValue(AValue),
      FDisplayValue(ADisplayValue)
{ }

void TGridFilterCriteriaItem::SetValue(const Variant &AValue)
{
    FValue = AValue;
    Criteria()->NotifyChanged();
}

void TGridFilterCriteriaItem::SetDisplayValue(const QString &ADisplayValue)
{
    FDisplayValue = ADisplayValue;
    Criteria()->NotifyChanged();
}

TGridFilterCriteriaItemList::TGridFilterCriteriaItemList(
    TGridFilterCriteria *ACriteria, TGridFilterCriteriaItemList *AParent, TGridFilterBoolOperatorKind ABoolOperatorKind)
    : TGridFilterCriteriaNode(ACriteria, AParent), FBoolOperatorKind(ABoolOperatorKind)
{ }

void TGridFilterCriteriaItemList::SetBoolOperatorKind(TGridFilterBoolOperatorKind ABoolOperatorKind)
{
    FBoolOperatorKind = ABoolOperatorKind;
    Criteria()->NotifyChanged();
}

int TGridFilterCriteriaItemList::IndexOf(const TGridFilterCriteriaNode *ANode) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[size_t(i)].get() == ANode)
            return i;
    return -1;
}

TGridFilterCriteriaItem *TGridFilterCriteriaItemList::AddItem(
    TGridColumn *AItemLink, TGridFilterOperatorKind AOperatorKind, const Variant &AValue, const QString &ADisplayValue)
{
    auto *item = new TGridFilterCriteriaItem(Criteria(), this, AItemLink, AOperatorKind, AValue, ADisplayValue);
    FItems.emplace_back(item);
    Criteria()->NotifyChanged();
    return item;
}

TGridFilterCriteriaItemList *TGridFilterCriteriaItemList::AddItemList(TGridFilterBoolOperatorKind ABoolOperatorKind)
{
    auto *list = new TGridFilterCriteriaItemList(Criteria(), this, ABoolOperatorKind);
    FItems.emplace_back(list);
    Criteria()->NotifyChanged();
    return list;
}

void TGridFilterCriteriaItemList::Delete(TGridFilterCriteriaNode *ANode)
{
    const int index = IndexOf(ANode);
    if (index < 0)
        return;
    FItems.erase(FItems.begin() + index);
    Criteria()->NotifyChanged();
}

void TGridFilterCriteriaItemList::Clear()
{
    if (FItems.empty())
        return;
    FItems.clear();
    Criteria()->NotifyChanged();
}

TGridFilterCriteria::TGridFilterCriteria(QObject *AParent)
    : QObject(AParent), FRoot(new TGridFilterCriteriaItemList(this, nullptr, fboAnd))
{ }

TGridFilterCriteria::~TGridFilterCriteria() = default;

void TGridFilterCriteria::SetActive(bool AActive)
{
    if (FActive == AActive)
        return;
    FActive = AActive;
    NotifyChanged();
}

void TGridFilterCriteria::SetIgnoreCase(bool AIgnoreCase)
{
    if (FIgnoreCase == AIgnoreCase)
        return;
    FIgnoreCase = AIgnoreCase;
    NotifyChanged();
}

void TGridFilterCriteria::BeginUpdate()
{
    ++FLockCount;
}

void TGridFilterCriteria::EndUpdate()
{
    if (FLockCount == 0 || --FLockCount > 0)
        return;
    if (FChangePending) {
        FChangePending = false;
        emit Changed();
    }
}

void TGridFilterCriteria::Clear()
{
    FRoot->Clear();
}

void TGridFilterCriteria::FreeNode(TGridFilterCriteriaNode *ANode)
{
    if (ANode && ANode->Parent())
        ANode->Parent()->Delete(ANode);
}

void TGridFilterCriteria::RemoveItemsByItemLink(const TGridColumn *AColumn)
{
    BeginUpdate();
    std::vector<TGridFilterCriteriaItemList *> lists {FRoot.get()};
    while (!lists.empty()) {
        TGridFilterCriteriaItemList *list = lists.back();
        lists.pop_back();
        for (int i = list->Count() - 1; i >= 0; --i) {
            TGridFilterCriteriaNode *node = list->Items(i);
            if (node->IsItemList())
                lists.push_back(static_cast<TGridFilterCriteriaItemList *>(node));
            else if (static_cast<TGridFilterCriteriaItem *>(node)->ItemLink() == AColumn)
                list->Delete(node);
        }
    }
    EndUpdate();
}

bool TGridFilterCriteria::HasItemLinks() const
{
    std::vector<const TGridFilterCriteriaItemList *> lists {FRoot.get()};
    while (!lists.empty()) {
        const TGridFilterCriteriaItemList *list = lists.back();
        lists.pop_back();
        for (int i = 0; i < list->Count(); ++i) {
            const TGridFilterCriteriaNode *node = list->Items(i);
            if (node->IsItemList())
                lists.push_back(static_cast<const TGridFilterCriteriaItemList *>(node));
            else if (static_cast<const TGridFilterCriteriaItem *>(node)->ItemLink())
                return true;
        }
    }
    return false;
}

void TGridFilterCriteria::NotifyChanged()
{
    if (FLockCount > 0) {
        FChangePending = true;
        return;
    }
    emit Changed();
}

} // namespace bcv
