// The throwaway database of a test, reached through the data-access layer by socket or by TCP.
#pragma once

#include "platform/dataaccess/DbConnectParams.h"
#include "testsupport/TestDatabase.h"

namespace bcv::test {

class DataAccessDatabase : public TestDatabase
{
protected:
    TDbConnectParams SocketParams() const
    {
        TDbConnectParams p = TcpParams();
        p.Server.clear();
        p.Port = 0;
        p.Socket = Server().Socket;
        return p;
    }

    TDbConnectParams TcpParams() const
    {
        TDbConnectParams p;
        p.Provider = TDbProvider::MySql;
        p.Server = Server().Host;
        p.Port = Server().Port;
        p.Database = DatabaseName();
        p.User = Server().User;
        p.Password = Server().Password;
        return p;
    }
};

} // namespace bcv::test
