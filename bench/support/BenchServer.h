// The database server of the benchmarks: the one the environment names, else a throwaway one.
#pragma once

#include "testsupport/TestDatabase.h"

#include <QTemporaryDir>
#include <memory>
#include <optional>

namespace bcv::bench {

/// The server the environment names (BCV_TEST_DB_* as `./bcv test` sets them, else BCV_DB_* of a
/// developer's private server), or a throwaway one started on first use and stopped at exit.
/// Main thread; one instance per process.
class TBenchServer
{
public:
    static TBenchServer &Instance();
    ~TBenchServer();

    /// How to reach the server; nothing when none could be had (Error says why).
    const std::optional<test::TestServer> &Server() const { return FServer; }
    const QString &Error() const { return FError; }

private:
    TBenchServer();

    std::optional<test::TestServer> FServer;
    QString FError;
    std::unique_ptr<QTemporaryDir> FOwnFolder;
};

} // namespace bcv::bench
