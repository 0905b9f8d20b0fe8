#pragma once

// The remote database client's one connection, kept by the environment and
// released with it. The online service's client derives from it.
class DatabaseConnection {
public:
    virtual ~DatabaseConnection() = default;
};
