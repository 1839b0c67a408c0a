// Small helpers of the project screens' tests: a dialog hook guard and a combo's item texts.
#pragma once

#include <QComboBox>
#include <QStringList>
#include <utility>

namespace bcv::test {

/// Installs a dialog's test hook (TForm::SetHook) for the lifetime of the guard.
template<class TForm> struct DialogHookGuard {
    explicit DialogHookGuard(typename TForm::THook AHook) : Previous(TForm::SetHook(std::move(AHook))) { }
    ~DialogHookGuard() { TForm::SetHook(std::move(Previous)); }
    DialogHookGuard(const DialogHookGuard &) = delete;
    DialogHookGuard &operator=(const DialogHookGuard &) = delete;
    typename TForm::THook Previous;
};

inline QStringList ComboTexts(const QComboBox &ACombo)
{
    QStringList texts;
    for (int i = 0; i < ACombo.count(); ++i)
        texts << ACombo.itemText(i);
    return texts;
}

} // namespace bcv::test
