// The program-wide context, which owns the one database connection.
#include "data/AppContext.h"

#include "platform/Database.h"

AppContext::AppContext() : m_conn(std::make_unique<DbConnection>()), Conn(*m_conn) {}

AppContext::~AppContext() = default;
