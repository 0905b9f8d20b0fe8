#pragma once

// What the document model uses of the online service.

// The remote database client's one connection, kept by the environment and
// released with it.
class DatabaseConnection {
public:
    virtual ~DatabaseConnection() = default;
};
