// The screen-tip modules of the status kinds whose grid columns show a tip per value, built from the
// tips the data cache keeps with each status.
#pragma once

#include "datacache/StatusEnumeration.h"
#include "gui/ClassScreenTipRepositoryDataModule.h"

namespace bcv {

/// A module whose tips (index = status value) and ShowDescriptions come from a status unit's data.
/// Main thread; obtained through TScreenTipRepositoryDataModule::GetDataModule, which owns it.
class TStatusScreenTipDataModule : public TScreenTipRepositoryDataModule
{
    Q_OBJECT

public:
    bool ShowDescriptions() const override { return FShowDescriptions; }

protected:
    explicit TStatusScreenTipDataModule(const TStatusScreenTips &ATips);

private:
    bool FShowDescriptions;
};

class TdmCustomerStatus : public TStatusScreenTipDataModule
{
    Q_OBJECT
public:
    TdmCustomerStatus();
};

class TdmProspectStatus : public TStatusScreenTipDataModule
{
    Q_OBJECT
public:
    TdmProspectStatus();
};

class TdmYesNoStatus : public TStatusScreenTipDataModule
{
    Q_OBJECT
public:
    TdmYesNoStatus();
};

class TdmDeletedNonDeletedStatus : public TStatusScreenTipDataModule
{
    Q_OBJECT
public:
    TdmDeletedNonDeletedStatus();
};

class TdmEnabledOrDeletedStatus : public TStatusScreenTipDataModule
{
    Q_OBJECT
public:
    TdmEnabledOrDeletedStatus();
};

class TdmDefaultStatus : public TStatusScreenTipDataModule
{
    Q_OBJECT
public:
    TdmDefaultStatus();
};

class TdmUserStatus : public TStatusScreenTipDataModule
{
    Q_OBJECT
public:
    TdmUserStatus();
};

class TdmUserInputOrigin : public TStatusScreenTipDataModule
{
    Q_OBJECT
public:
    TdmUserInputOrigin();
};

class TdmGlInvoicePublishedStatus : public TStatusScreenTipDataModule
{
    Q_OBJECT
public:
    TdmGlInvoicePublishedStatus();
};

} // namespace bcv
