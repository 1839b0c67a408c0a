// Where the client lists, the picker and the history reach the client editor, which is built apart:
// the editor's registration fills these routines at start-up.
#pragma once

#include <QtGlobal>
#include <functional>

namespace bcv {

/// The routines that open the client editor. Main thread. A routine left empty does nothing (the
/// commands that need it stay disabled with a hint).
struct TClientEditorHooks {
    /// Opens the editor of a new client without waiting for it.
    std::function<void()> CreateCustomer;
    /// Opens the editor of the client without waiting for it.
    std::function<void(qint64 ACustomerID)> EditCustomer;
    /// Opens the editor of a new client modally; the new client's id, 0 when nothing was saved.
    std::function<qint64()> CreateCustomerModal;
    /// Opens the editor of the client modally.
    std::function<void(qint64 ACustomerID)> EditCustomerModal;
};

/// The program's one table. Main thread.
TClientEditorHooks &ClientEditorHooks();

} // namespace bcv
