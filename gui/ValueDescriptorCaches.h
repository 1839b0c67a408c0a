// Where the value descriptors of records (users, offices, clients …) find the caches they list: the
// workstation of the session, set at log-in, and the shape of a list bound to one cache.
#pragma once

#include "datacache/ClassDBC_CacheBase.h"
#include "datacache/DBC_Factory.h"
#include "gui/InputControlManager.h"

namespace bcv {

/// The workstation whose caches the descriptors list; none until set. Main thread.
void SetValueDescriptorFactory(TDBC_Factory *ADBC_Factory);
TDBC_Factory *ValueDescriptorFactory();
/// The workstation's cache of class T; throws Exception "The lists cannot be loaded: no database is
/// connected." without a workstation and the factory's message for an unregistered class.
template<class T> T *ValueDescriptorCache()
{
    TDBC_Factory *factory = ValueDescriptorFactory();
    if (!factory)
        throw Exception(QStringLiteral("The lists cannot be loaded: no database is connected."));
    return factory->GetDBC<T>();
}

/// The record of a row delivered by a cache's loader: the row itself when it is of the record class
/// (no lock taken: the loader's rows are read where they are delivered), else the cached record of
/// its identity held for the holder's lifetime; none when the cache has no such record.
template<class TRecord, class TCache> class TCachedRecordOf
{
public:
    explicit TCachedRecordOf(const TSQL_Fields *ARecord) : FRecord(dynamic_cast<const TRecord *>(ARecord))
    {
        if (!FRecord && ARecord) {
            FHolder = ValueDescriptorCache<TCache>()->GetRecordIntf(TControlData::RecordID(ARecord));
            FRecord = FHolder.GetRecord();
        }
    }
    explicit operator bool() const { return FRecord != nullptr; }
    const TRecord *operator->() const { return FRecord; }

private:
    const TRecord *FRecord;
    IDBC_CacheRecord<TRecord> FHolder;
};

/// A list data (TBase: TControlData or TInputControlData) filled from the rows of the cache TCache on
/// a build worker, and kept current by the cache's changes. Fixed extra items follow every load.
template<class TBase, class TCache> class TCacheBoundData : public TBase
{
public:
    using TBase::TBase;

    bool LaunchBuildThread(TControlView *AControlView) override { return this->LaunchDBCMTBuildThread(AControlView); }
    bool LaunchDBCMT() override
    {
        this->DBC_Loader()->SetDBC(ValueDescriptorCache<TCache>());
        this->DBC_Loader()->Load(TDBC_Base::TFilterFunction(), {});
        return true;
    }
    /// The build worker's load is already under way when its thread calls this.
    void Load(TControlData::TControlBuildThread *AThread = nullptr) override
    {
        if (!this->DBC_Loader()->IsLoading() && !this->DBC_Loader()->IsLoaded()) {
            TBase::Load(AThread);
            return;
        }
        if (this->FSortItemList)
            this->FItemList.SetSorted(true);
    }
    void LoadFinished() override
    {
        if (this->FAddExtraListItems && this->AddExtraListItems())
            this->FUniqueList = true;
    }
    /// ARecord as the cache's record class; none for a row of another kind.
    template<class TRecord> static const TRecord *As(const TSQL_Fields *ARecord)
    {
        return dynamic_cast<const TRecord *>(ARecord);
    }
};

} // namespace bcv
