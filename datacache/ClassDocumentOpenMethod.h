// How a document stored in the database is opened: in this program's own viewer, by the desktop's
// handler for its file type, or as the user's default says.
#pragma once

#include <QtGlobal>

namespace bcv {

/// Stored as its integer.
enum TDocumentOpenMethod : quint8 {
    omBrindlecove = 0,
    omShell = 1,
    omDefault = 2,
};

} // namespace bcv
